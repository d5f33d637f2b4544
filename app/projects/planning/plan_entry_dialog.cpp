/*
 * Builds the form for a new or an existing plan from a PlanEntrySetup and posts what the user
 * entered. The constructor fills the widgets, draft() reads them back, body() turns the draft into
 * JSON and save() sends it. After a successful post it awaits the reload callback, shows a message
 * and then closes. The project is the one input kept in a member, m_chosenProject, which the
 * project pickers update; the others are read from their widgets. The dialog may be destroyed
 * during a save, so code after an await must check that it still exists.
 */
#include "projects/planning/plan_entry_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "projects/planning/plan_backend.h"
#include "ui/searchable_dropdown.h"
#include "ui/share_chip_dialog.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcPlanEntry, "vx.planning.entry")

namespace vx::planning {
namespace {

QLabel *planEntryLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(14);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

} // namespace

// m_chosenProject is initialised from the member m_setup because the parameter has already been
// moved from. Members are initialised in declaration order, so m_setup must stay declared ahead of
// m_chosenProject.
PlanEntryDialog::PlanEntryDialog(
    PlanEntrySetup setup, std::function<QCoro::Task<>()> reload, QWidget *parent)
    : BarrierDialog(parent)
    , m_setup(std::move(setup))
    , m_reload(std::move(reload))
    , m_chosenProject(m_setup.project)
{
    setObjectName(QStringLiteral("PlanEntryDialog"));
    const QString titleText = m_setup.editing ? QStringLiteral("Chi tiết kế hoạch")
                                              : QStringLiteral("Tạo kế hoạch mới");
    setWindowTitle(titleText);
    // The edited plan's own project wins over the one in the setup, and this must happen before
    // the picker below is built from it.
    if (m_setup.editing)
        m_chosenProject = m_setup.editing->boPhan;
    // The id selector keeps the white background on the dialog itself instead of passing it on to
    // every child widget.
    setStyleSheet(QStringLiteral("#PlanEntryDialog { background: white; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);

    auto *header = new QHBoxLayout;
    auto *title = planEntryLabel(titleText, this, true);
    QFont tf = title->font();
    tf.setPixelSize(20);
    title->setFont(tf);
    m_cancel = new QPushButton(QStringLiteral("Hủy"), this);
    m_cancel->setObjectName(QStringLiteral("planCancel"));
    m_save = new QPushButton(QStringLiteral("Lưu"), this);
    m_save->setObjectName(QStringLiteral("planSave"));
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1E88E5; color: white; border: none; border-radius: 6px;"
        " padding: 8px 18px; font-size: 14px; } QPushButton:disabled { background: #90CAF9; }"));
    m_cancel->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1E88E5; border: none; padding: 8px 14px; font-size: 14px; }"));
    header->addWidget(title, 1);
    header->addWidget(m_cancel);
    header->addWidget(m_save);
    outer->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("planEntryContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#planEntryContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 8, 8);
    column->setSpacing(8);

    column->addWidget(planEntryLabel(QStringLiteral("Dự án"), content));
    // Exactly one of the two pickers is created, under the same object name; code elsewhere should
    // use m_chosenProject and not rely on either pointer.
    if (m_setup.plainProject) {
        m_plainProject = new QComboBox(content);
        m_plainProject->setObjectName(QStringLiteral("planProject"));
        QStringList names = m_setup.projects;
        if (m_chosenProject && !names.contains(*m_chosenProject))
            names.prepend(*m_chosenProject); // an edited plan keeps its project
        m_plainProject->addItems(names);
        // Filling an empty combo box selects its first item, so -1 is set to show that no project
        // is chosen. With projects A and B and an edited plan on C, the list becomes C, A, B and
        // index 0 is selected.
        m_plainProject->setCurrentIndex(
            m_chosenProject ? int(names.indexOf(*m_chosenProject)) : -1);
        m_plainProject->setMinimumHeight(36);
        column->addWidget(m_plainProject);
        // activated fires only on a user's choice, so filling the box does not change
        // m_chosenProject.
        connect(m_plainProject, &QComboBox::activated, this,
            [this](int index) { m_chosenProject = m_plainProject->itemText(index); });
    } else {
        m_project = new vx::ui::SearchableDropdown(content);
        m_project->setObjectName(QStringLiteral("planProject"));
        m_project->setItems(m_setup.projects);
        m_project->setValue(m_chosenProject.value_or(QString()));
        m_project->setSearchHint(QStringLiteral("Tìm kiếm dự án..."));
        m_project->setMaxPanelHeight(350);
        column->addWidget(m_project);
        connect(m_project, &vx::ui::SearchableDropdown::picked, this, [this](const QString &name) {
            m_chosenProject = name;
            m_project->setValue(name);
        });
    }

    column->addWidget(planEntryLabel(QStringLiteral("Thời gian"), content));
    m_timeSlot = new QComboBox(content);
    m_timeSlot->setObjectName(QStringLiteral("planTimeSlot"));
    m_timeSlot->addItems(m_setup.timeSlots);
    // indexOf gives -1 when "Sáng" is not offered, and the maximum turns that into the first slot.
    // The explicit type is needed because indexOf returns qsizetype while 0 is an int.
    m_timeSlot->setCurrentIndex(
        std::max<qsizetype>(0, m_setup.timeSlots.indexOf(QStringLiteral("Sáng"))));
    m_timeSlot->setMinimumHeight(36);
    column->addWidget(m_timeSlot);

    column->addWidget(planEntryLabel(QStringLiteral("Chi tiết"), content));
    m_detail = new QPlainTextEdit(content);
    m_detail->setObjectName(QStringLiteral("planDetail"));
    // Five text lines plus 16 pixels: a line spacing of 17 gives a height of 101.
    m_detail->setFixedHeight(m_detail->fontMetrics().lineSpacing() * 5 + 16);
    column->addWidget(m_detail);

    // Without this field m_share stays unset, and draft() passes on the share list from the setup
    // unchanged.
    if (m_setup.showShare) {
        m_share = new vx::ui::ShareChipField(QStringLiteral("Chia sẻ với"),
            QStringLiteral("Chọn người chia sẻ"), QStringLiteral("Xoá chia sẻ"), content);
        m_share->setOptions(m_setup.savedUsers);
        m_share->setSelection(m_setup.share);
        column->addWidget(m_share);
    }

    column->addWidget(planEntryLabel(QStringLiteral("Công việc có sẵn:"), content, true));
    auto *templateScroll = new QScrollArea(content);
    templateScroll->setObjectName(QStringLiteral("planTemplates"));
    templateScroll->setFixedHeight(150);
    templateScroll->setWidgetResizable(true);
    templateScroll->setStyleSheet(
        QStringLiteral("#planTemplates { border: 1px solid #E0E0E0; border-radius: 6px; }"));
    auto *templateList = new QWidget(templateScroll);
    auto *templateColumn = new QVBoxLayout(templateList);
    templateColumn->setContentsMargins(8, 4, 8, 4);
    templateColumn->setSpacing(2);
    for (const QString &text : std::as_const(m_setup.templates)) {
        auto *row = new QHBoxLayout;
        row->addWidget(planEntryLabel(text, templateList), 1);
        auto *add = new QPushButton(QStringLiteral("Thêm"), templateList);
        add->setProperty("template", text);
        add->setCursor(Qt::PointingHandCursor);
        add->setStyleSheet(QStringLiteral(
            "QPushButton { color: #1E88E5; border: none; padding: 4px 8px; font-size: 13px; }"));
        // The text is captured by value, since the loop's reference must not be relied on once the
        // constructor has returned.
        connect(add, &QPushButton::clicked, this, [this, text] { addTemplate(text); });
        row->addWidget(add);
        templateColumn->addLayout(row);
        m_templateButtons.append(add);
    }
    // Takes up the spare height so that a short list stays at the top.
    templateColumn->addStretch(1);
    templateScroll->setWidget(templateList);
    column->addWidget(templateScroll);

    auto *flagRow = new QHBoxLayout;
    flagRow->addWidget(planEntryLabel(QStringLiteral("Phát sinh: "), content));
    m_planned = new QRadioButton(PlanPlanned, content);
    m_planned->setObjectName(QStringLiteral("planPlanned"));
    m_unplanned = new QRadioButton(PlanUnplanned, content);
    m_unplanned->setObjectName(QStringLiteral("planUnplanned"));
    auto *group = new QButtonGroup(this);
    group->addButton(m_planned);
    group->addButton(m_unplanned);
    // The default for a new plan; it has to precede the editing block, which may move the choice
    // to the other button.
    m_planned->setChecked(true);
    if (m_setup.editing) {
        const Plan &plan = *m_setup.editing;
        m_detail->setPlainText(plan.moTaChung);
        const qsizetype slot = m_setup.timeSlots.indexOf(plan.phanLoai);
        // A slot that is no longer offered is added as an extra entry so the plan keeps it: with
        // two slots on offer it lands at index 2, which is count() - 1. An empty slot leaves the
        // preselection made above.
        if (slot >= 0)
            m_timeSlot->setCurrentIndex(int(slot));
        else if (!plan.phanLoai.isEmpty()) {
            m_timeSlot->addItem(plan.phanLoai);
            m_timeSlot->setCurrentIndex(m_timeSlot->count() - 1);
        }
        // Checking this button unchecks the other through the exclusive group. Any value other
        // than PlanUnplanned leaves m_planned checked and is therefore sent as PlanPlanned.
        m_unplanned->setChecked(plan.phatSinh == PlanUnplanned);
    }
    flagRow->addWidget(m_planned);
    flagRow->addWidget(m_unplanned);
    flagRow->addStretch(1);
    column->addLayout(flagRow);
    column->addStretch(1);

    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The dialog goes in as a parameter, not a capture: parameters are copied into the
        // coroutine frame, while the temporary closure is gone once this statement ends, even if
        // the coroutine is still suspended.
        vx::detach([](QPointer<PlanEntryDialog> self) -> QCoro::Task<> {
            if (self)
                co_await self->save();
        }(this));
    });
}

void PlanEntryDialog::showEvent(QShowEvent *event)
{
    // Takes 90% of the parent window's width and its height less 40, capped at 760: a 1000 by 700
    // window gives 900 by 660. This runs at every show, so an earlier manual resize is not kept;
    // without a parent the size is left alone.
    if (QWidget *w = parentWidget() ? parentWidget()->window() : nullptr)
        resize(int(w->width() * 0.9), std::min(w->height() - 40, 760));
    BarrierDialog::showEvent(event);
}

// Takes the fields as they stand, without checking them: the project may be unset and the detail
// empty.
PlanDraft PlanEntryDialog::draft() const
{
    PlanDraft d;
    d.day = m_setup.day;
    d.project = m_chosenProject;
    d.timeSlot = m_timeSlot->currentText();
    d.detail = m_detail->toPlainText();
    d.share = m_share ? m_share->selection() : m_setup.share;
    d.phatSinh = m_unplanned->isChecked() ? PlanUnplanned : PlanPlanned;
    return d;
}

nlohmann::ordered_json PlanEntryDialog::body() const
{
    // An edited plan goes out as a new one: no id, the screen's day.
    return planBody(draft(), planCurrentUser());
}

void PlanEntryDialog::addTemplate(const QString &templateText)
{
    // setPlainText replaces the whole document, which also clears the undo history.
    m_detail->setPlainText(planAppendTemplate(m_detail->toPlainText(), templateText));
}

// Gives true once the plan is posted and reloaded, even if the dialog has gone by then, and false
// on a failure or while another save is running.
QCoro::Task<bool> PlanEntryDialog::save()
{
    // One request at a time: a second press while it runs would post the
    // plan twice.
    if (m_saving)
        co_return false;
    // Set before the first await, so a press handled while the post is suspended already sees it.
    m_saving = true;
    m_save->setEnabled(false);
    QPointer<PlanEntryDialog> self(this);
    // A tap outside may close the dialog while the post runs; the save still
    // reloads the screen's plans and says so on the screen's navigator.
    const std::function<QCoro::Task<>()> reload = m_reload;
    const QPointer<vx::Navigator> nav = vx::Navigator::of(this);
    QString failure;
    try {
        // The widgets are read before the first suspension, while the dialog is sure to exist.
        const nlohmann::ordered_json plan = body();
        vx::http::Response response;
        {
            // The inner scope ends the running write as soon as the post is answered, so the
            // reload is not counted as part of it.
            const vx::RunningWrite running;
            response = co_await planSubmit(running, plan);
        }
        // planSubmit returns any status, so a refusal is turned into an exception here and joins
        // the connection errors in the handler below.
        if (response.status != 200)
            throw vx::Error(QStringLiteral("Exception: Failed to save plan"));
        if (reload)
            co_await reload();
        if (nav)
            nav->showSnackBar(QStringLiteral("Kế hoạch đã được lưu thành công"));
        // From here on members may be touched only if the dialog outlived the awaits.
        if (self) {
            m_saving = false;
            accept();
        }
        co_return true;
    } catch (...) {
        // current_exception() refers to the failure only inside the handler, so its text is kept
        // for the log and the message that follow.
        failure = vx::describeError(std::current_exception());
    }
    qCWarning(lcPlanEntry).noquote() << "Error saving plan:" << failure;
    if (nav)
        nav->showSnackBar(QStringLiteral("Lỗi khi lưu kế hoạch: ") + failure);
    if (!self)
        co_return false;
    // The dialog stays open with its fields untouched, and the button is released so the user can
    // try again.
    m_saving = false;
    m_save->setEnabled(true);
    co_return false;
}

} // namespace vx::planning
