/*
 * Shows the allowance class and two money amounts of the payroll rows for one project and month,
 * and lets the user edit, save and sync them. The screen owns the shared state: m_rows is what is
 * shown, m_modified holds copies of changed rows, and m_controllers and m_invalid hold typed money
 * text by cell. The model reads these containers through pointers, and the cell editors report
 * each change straight to the screen instead of through the model. initializeData fetches the
 * projects, fills the months and runs the first load; a later pick loads again once unsaved edits
 * are settled. Saving writes the changed rows locally, then uploads them. The coroutines hold a
 * QPointer to the screen and test it after a co_await before touching members, since the screen
 * may close meanwhile.
 */
#include "projects/payroll/projectworkerpc.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "data/json_list.h"
#include "data/record_rules.h"
#include "projects/payroll/payroll_allowance.h"
#include "projects/payroll/payroll_download.h"
#include "session/http_client.h"
#include "ui/busy_overlay.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/question_dialog.h"
#include "ui/search_pick_dialog.h"
#include "ui/write_guard.h"

Q_LOGGING_CATEGORY(lcAllowanceScreen, "vx.payroll.allowance.screen")

namespace vx::payroll {

namespace {

const QString kPcUid = QStringLiteral("UID");
const QString kPcClass = QStringLiteral("PhanLoaiDacBiet");
const QString kPcTruyLinh = QStringLiteral("TruyLinh");
const QString kPcTruyThu = QStringLiteral("TruyThu");

// The stored text goes into the drop-down as item data and into the row, while the shown text is
// display only. Both are read as UTF-8 when the editor is filled.
struct PcClassChoice {
    const char *stored;
    const char *shown;
};
constexpr PcClassChoice kPcClasses[] = { { "", "Không" }, { "A", "A" }, { "B", "B" }, { "C", "C" } };

// Identifies one cell in both m_controllers and m_invalid: UID "17" and field "TruyLinh" give
// "17-TruyLinh". The model builds the same key to find typed text and the invalid mark, so the
// form must stay the same for writer and reader.
QString pcControllerKey(const QString &uid, const QString &field)
{
    return uid + QLatin1Char('-') + field;
}

// Green for a positive amount, red for a negative one, black for zero. It is given the row's
// value, not the typed text, so while the text does not read the colour still follows the last
// amount that did.
QColor pcSignColor(const QVariant &stored)
{
    switch (allowanceSignOf(stored)) {
    case AllowanceSign::Positive:
        return QColor(0x38, 0x8E, 0x3C);
    case AllowanceSign::Negative:
        return QColor(0xD3, 0x2F, 0x2F);
    case AllowanceSign::Zero:
        break;
    }
    return QColor(Qt::black);
}

// The cells: the code over the name, the class drop-down and the two money
// fields; editors are made only for the cell being edited.
class AllowanceDelegate final : public QStyledItemDelegate {
public:
    AllowanceDelegate(ProjectWorkerPC *screen, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_screen(screen)
    {
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const bool modified = index.data(AllowanceTableModel::ModifiedRole).toBool();
        QColor background = index.row() % 2 == 0 ? QColor(Qt::white) : QColor(0xFA, 0xFA, 0xFA);
        // The modified tint replaces the row stripe. Its alpha of 51 out of 255 is 20 percent,
        // which keeps the tint pale.
        if (modified)
            background = QColor(0xFF, 0xEB, 0x3B, 51);
        p->fillRect(option.rect, background);
        // With the 52 pixel row height, the 4 pixel margins leave 44, so the code and the name
        // below get 22 pixels each.
        const QRect r = option.rect.adjusted(6, 4, -6, -4);
        if (index.column() == AllowanceTableModel::CodeColumn) {
            QFont bold = option.font;
            bold.setBold(true);
            bold.setPixelSize(14);
            p->setFont(bold);
            p->setPen(Qt::black);
            const QRect top(r.left(), r.top(), r.width(), r.height() / 2);
            p->drawText(top, Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
            QFont small = option.font;
            small.setItalic(true);
            small.setPixelSize(12);
            p->setFont(small);
            p->setPen(QColor(0x61, 0x61, 0x61));
            const QRect bottom(r.left(), r.top() + r.height() / 2, r.width(), r.height() / 2);
            p->drawText(bottom, Qt::AlignLeft | Qt::AlignTop,
                index.data(AllowanceTableModel::NameRole).toString());
        } else {
            // An amount that does not read outranks the modified mark: its border is red and 2
            // pixels wide, where a modified row has a 1 pixel amber one and others a grey one.
            const bool invalid = index.data(AllowanceTableModel::InvalidRole).toBool();
            p->setPen(QPen(invalid ? QColor(0xD3, 0x2F, 0x2F)
                               : modified ? QColor(0xF9, 0xA8, 0x25)
                                          : QColor(0xBD, 0xBD, 0xBD),
                invalid ? 2 : 1));
            p->setBrush(Qt::white);
            p->drawRoundedRect(r, 4, 4);
            QFont f = option.font;
            f.setPixelSize(14);
            if (index.column() != AllowanceTableModel::ClassColumn) {
                f.setBold(true);
                p->setPen(pcSignColor(index.data(AllowanceTableModel::StoredRole)));
            } else {
                p->setPen(Qt::black);
            }
            p->setFont(f);
            p->drawText(r.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                index.data(Qt::DisplayRole).toString());
        }
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return { 140, 52 };
    }

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The handlers below keep this row number for the life of the editor. That holds because a
        // load resets the model after swapping the rows, and a reset closes open editors.
        const int row = index.row();
        QPointer<ProjectWorkerPC> screen(m_screen);
        if (index.column() == AllowanceTableModel::ClassColumn) {
            auto *box = new QComboBox(parent);
            box->setObjectName(QStringLiteral("classEditor"));
            for (const PcClassChoice &c : kPcClasses)
                box->addItem(QString::fromUtf8(c.shown), QString::fromUtf8(c.stored));
            const QVariant stored = index.data(AllowanceTableModel::StoredRole);
            const int at = box->findData(vx::data::value::isNull(stored) ? QString() : stored.toString());
            // A null class leaves the drop-down without a choice, although the cell itself shows
            // "Không", so opening the editor does not suggest that a class was stored.
            box->setCurrentIndex(vx::data::value::isNull(stored) ? -1 : at);
            // activated comes from a user's pick and not from the setCurrentIndex above, so
            // opening the editor changes nothing. The pick is written to the row at once.
            QObject::connect(box, &QComboBox::activated, box, [screen, box, row](int i) {
                if (screen)
                    screen->updateRecordValue(row, kPcClass, box->itemData(i).toString());
            });
            return box;
        }
        const QString field = AllowanceTableModel::fieldOf(index.column());
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("moneyEditor"));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // textEdited is sent for typing but not for setText, so putting the formatted text back
        // does not call this handler again. The cursor goes to the end because formatting can
        // change the length of the text, and the screen then receives the formatted form, not the
        // raw keystrokes.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [screen, edit, row, field](const QString &typed) {
            const QString shown = CurrencyInputFormatter::formatEditUpdate(QString(), typed);
            if (shown != typed)
                edit->setText(shown);
            edit->setCursorPosition(int(shown.size()));
            if (screen)
                screen->handleValueChange(row, field, shown);
        });
        // createEditor is const but installEventFilter takes a non-const object, hence the cast.
        // The filter is what lets Enter move on to the next cell.
        edit->installEventFilter(const_cast<AllowanceDelegate *>(this));
        return edit;
    }

    // Fills money editors only; a drop-down gets its choice in createEditor. The view calls this
    // again for an open editor when its row reports a change, so EditRole must already return the
    // text just typed, or typing would be overwritten.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(index.data(Qt::EditRole).toString());
    }

    // The screen already holds every change.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

protected:
    // Enter closes the editor and asks the view to edit the next cell, for example going from "Phụ
    // cấp" to "Trừ". No commit is needed first because the screen took the value while it was
    // typed. Returning true stops the editor from handling the key too; other keys keep the
    // standard delegate behaviour.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *editor = qobject_cast<QWidget *>(object);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    ProjectWorkerPC *m_screen;
};

} // namespace

// ---------------------------------------------------------------- model

int AllowanceTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0; so does a model whose rows pointer is
    // not set yet.
    return parent.isValid() || !rows ? 0 : int(rows->size());
}

int AllowanceTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

// Static so that the delegate and the save check can map columns to row keys as well. The code
// column falls into the default branch and maps to "MaNV".
QString AllowanceTableModel::fieldOf(int column)
{
    switch (column) {
    case ClassColumn:
        return kPcClass;
    case TruyLinhColumn:
        return kPcTruyLinh;
    case TruyThuColumn:
        return kPcTruyThu;
    default:
        return QStringLiteral("MaNV");
    }
}

// Serves the custom roles before the display text. The modified pointer is followed without a null
// test, so it must be set whenever rows is; names, invalid and controllers may be absent.
QVariant AllowanceTableModel::data(const QModelIndex &index, int role) const
{
    if (!rows || !index.isValid() || index.row() >= rows->size())
        return {};
    const QVariantMap &row = rows->at(index.row());
    const QString uid = row.value(kPcUid).toString();
    const QString field = fieldOf(index.column());
    if (role == ModifiedRole) {
        // The mark belongs to the row, not the cell: one match on UID in the changed rows tints
        // all four columns.
        for (const QVariantMap &m : *modified)
            if (m.value(kPcUid).toString() == uid)
                return true;
        return false;
    }
    if (role == StoredRole)
        return row.value(field);
    if (role == InvalidRole)
        return invalid && invalid->contains(pcControllerKey(uid, field));
    if (role == NameRole)
        return names ? names->value(row.value(QStringLiteral("MaNV")).toString()) : QString();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case CodeColumn: {
        const QVariant code = row.value(QStringLiteral("MaNV"));
        return vx::data::value::isNull(code) ? QString() : vx::data::value::textForm(code);
    }
    case ClassColumn: {
        const QVariant stored = row.value(kPcClass);
        // The display falls back in steps: null shows "Không", a known class shows its label, and
        // an unknown stored class shows as it is, so unexpected data stays visible.
        if (vx::data::value::isNull(stored))
            return QStringLiteral("Không");
        for (const PcClassChoice &c : kPcClasses)
            if (stored.toString() == QLatin1String(c.stored))
                return QString::fromUtf8(c.shown);
        return stored.toString();
    }
    default: {
        const QString key = pcControllerKey(uid, field);
        // Typed text wins over the row's value, so text that does not read stays on show instead
        // of jumping back to the last good amount. A null amount without typed text shows "0".
        if (controllers && controllers->contains(key))
            return controllers->value(key);
        const QVariant stored = row.value(field);
        return vx::data::value::isNull(stored) ? QStringLiteral("0") : vx::data::value::textForm(stored);
    }
    }
}

QVariant AllowanceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = { "Mã NV / Tên", "Phân loại", "Phụ cấp", "Trừ" };
    return section >= 0 && section < 4 ? QString::fromUtf8(titles[section]) : QVariant();
}

Qt::ItemFlags AllowanceTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Leaves the code column read-only, which matters because the table opens editors on any
    // trigger.
    if (index.column() != CodeColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

void AllowanceTableModel::reset()
{
    // Nothing changes between the two calls: the screen has already altered the containers behind
    // the pointers. Call this straight after such a change, with no co_await between, or the view
    // may still count the old rows.
    beginResetModel();
    endResetModel();
}

void AllowanceTableModel::rowChanged(int row)
{
    // Reports all four columns although one cell changed, because the modified tint spans the row.
    Q_EMIT dataChanged(index(row, 0), index(row, 3));
}

// ---------------------------------------------------------------- screen

ProjectWorkerPC::ProjectWorkerPC(QString user, QWidget *parent)
    : QWidget(parent)
    , m_user(std::move(user))
{
    setObjectName(QStringLiteral("ProjectWorkerPC"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ProjectWorkerPC { background: white; }"));
    QBoxLayout *content = nullptr;
    m_header = vx::ui::addPageHeader(this, QStringLiteral("Phụ cấp công nhân dự án"), &content);
    m_header->setBackHandler([this] { QCoro::connect(goBack(), this, [] {}); });
    m_saveIcon = m_header->addAction(
        style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Lưu thay đổi"));
    m_saveIcon->setObjectName(QStringLiteral("saveIcon"));
    connect(m_saveIcon, &QToolButton::clicked, this,
        [this] { QCoro::connect(saveChanges(), this, [] {}); });

    auto *bodyWidget = new QWidget(this);
    content->addWidget(bodyWidget, 1);
    auto *body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(10);

    auto *pickers = new QHBoxLayout;
    auto *projectColumn = new QVBoxLayout;
    projectColumn->addWidget(vx::ui::plainLabel(QStringLiteral("Dự án"), bodyWidget));
    m_projectBox = new vx::ui::SearchPickBox(QStringLiteral("Chọn dự án"),
        QStringLiteral("Chọn dự án"), QStringLiteral("Tìm kiếm dự án..."), bodyWidget);
    m_projectBox->setObjectName(QStringLiteral("projectPicker"));
    m_projectBox->setMinimumHeight(36);
    projectColumn->addWidget(m_projectBox);
    pickers->addLayout(projectColumn, 1);
    auto *monthColumn = new QVBoxLayout;
    monthColumn->addWidget(vx::ui::plainLabel(QStringLiteral("Kỳ"), bodyWidget));
    m_monthBox = new QComboBox(bodyWidget);
    m_monthBox->setObjectName(QStringLiteral("monthPicker"));
    m_monthBox->setMinimumHeight(36);
    monthColumn->addWidget(m_monthBox);
    pickers->addLayout(monthColumn, 1);
    body->addLayout(pickers);
    connect(m_projectBox, &vx::ui::SearchPickBox::picked, this,
        [this](const QString &p) { QCoro::connect(pickProject(p), this, [] {}); });
    // activated is sent for user picks only, so the setCurrentIndex in refresh does not start
    // another load. The item data carries the month key, while the label is just its display form.
    connect(m_monthBox, &QComboBox::activated, this, [this](int i) {
        const QString month = m_monthBox->itemData(i).toString();
        QCoro::connect(pickMonth(month), this, [] {});
    });

    auto *buttons = new QHBoxLayout;
    auto *syncButton = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
        QStringLiteral("Đồng bộ dữ liệu"), bodyWidget);
    // saveChanges finds this button and the save button by object name to hold them during an
    // upload. A name changed here must change there too.
    syncButton->setObjectName(QStringLiteral("syncData"));
    auto *saveButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
        QStringLiteral("Lưu thay đổi"), bodyWidget);
    saveButton->setObjectName(QStringLiteral("saveChanges"));
    for (QPushButton *b : { syncButton, saveButton }) {
        b->setMinimumHeight(40);
        buttons->addWidget(b, 1);
    }
    body->addLayout(buttons);
    connect(syncButton, &QPushButton::clicked, this,
        [this] { QCoro::connect(syncData(), this, [] {}); });
    connect(saveButton, &QPushButton::clicked, this,
        [this] { QCoro::connect(saveChanges(), this, [] {}); });

    m_syncLine = vx::ui::plainLabel({}, bodyWidget);
    m_syncLine->setObjectName(QStringLiteral("lastSync"));
    m_syncLine->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    body->addWidget(m_syncLine);

    auto *headingRow = new QHBoxLayout;
    auto *heading = vx::ui::plainLabel(QStringLiteral("Dữ liệu phụ cấp"), bodyWidget);
    QFont hf = heading->font();
    hf.setPixelSize(18);
    hf.setBold(true);
    heading->setFont(hf);
    headingRow->addWidget(heading);
    headingRow->addStretch(1);
    m_badge = vx::ui::plainLabel(QStringLiteral("Có thay đổi chưa lưu"), bodyWidget);
    m_badge->setObjectName(QStringLiteral("unsavedBadge"));
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: #FFEB3B; color: black; "
                                          "font-weight: bold; padding: 4px 8px; border-radius: 4px; }"));
    headingRow->addWidget(m_badge);
    body->addLayout(headingRow);

    m_model = new AllowanceTableModel(this);
    // The model gets addresses of the screen's own containers, not copies. Assigning new contents
    // to m_rows keeps the address valid, but the model learns of it only through reset or
    // rowChanged.
    m_model->rows = &m_rows;
    m_model->names = &m_names;
    m_model->modified = &m_modified;
    m_model->controllers = &m_controllers;
    m_model->invalid = &m_invalid;
    m_table = new QTableView(bodyWidget);
    m_table->setObjectName(QStringLiteral("allowanceTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new AllowanceDelegate(this, m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(52);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Editing starts as soon as a cell becomes current, without a double click. With selection
    // switched off, the current cell alone drives the editors.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    body->addWidget(m_table, 1);
    m_empty = vx::ui::plainLabel(QStringLiteral("Không có dữ liệu"), bodyWidget);
    m_empty->setObjectName(QStringLiteral("noData"));
    m_empty->setAlignment(Qt::AlignCenter);
    body->addWidget(m_empty, 1);

    m_overlay = new vx::ui::BusyOverlay(bodyWidget);
    // Must come after the widgets are built, since refresh uses them without null tests. The same
    // holds for initializeData: a QCoro task starts running at once, and its first step is
    // setBusy, which refreshes.
    refresh();
    QCoro::connect(initializeData(), this, [] {});
}

ProjectWorkerPC::~ProjectWorkerPC() = default;

void ProjectWorkerPC::snack(const QString &text, int tone)
{
    vx::ui::showScreenSnack(this, text, static_cast<vx::ui::SnackTone>(tone));
}

// Counts nested work rather than keeping a flag. At start-up initializeData raises it to 1 and the
// load inside to 2; the load's end brings it back to 1, so the overlay does not flicker off before
// the start-up is done. Each true needs one matching false, and the lower bound of 0 absorbs a
// surplus one.
void ProjectWorkerPC::setBusy(bool on)
{
    m_loading = std::max(0, m_loading + (on ? 1 : -1));
    refresh();
}

// Brings the widgets in line with the members and may be called at any time. It does not touch the
// model, so changed rows also need reset or rowChanged.
void ProjectWorkerPC::refresh()
{
    m_saveIcon->setVisible(hasPendingEdits());
    m_badge->setVisible(hasPendingEdits());
    m_projectBox->setItems(m_projectList);
    m_projectBox->setValue(m_selectedProject.value_or(QString()));
    // The months are rebuilt only when their number differs, which spares the drop-down on the
    // frequent calls during typing. A key such as "2024-05" gets "-01" added to parse as a date,
    // is shown as "05/2024" and stays as item data. A new list of equal length would not be picked
    // up.
    if (m_monthBox->count() != m_monthList.size()) {
        m_monthBox->clear();
        for (const QString &m : m_monthList)
            m_monthBox->addItem(
                QDate::fromString(m + QStringLiteral("-01"), Qt::ISODate).toString(QStringLiteral("MM/yyyy")),
                m);
    }
    // With no month chosen, or one that is not in the list, the index is -1 and the box shows no
    // choice.
    m_monthBox->setCurrentIndex(m_selectedMonth ? int(m_monthList.indexOf(*m_selectedMonth)) : -1);
    m_syncLine->setVisible(m_lastSyncTime.has_value());
    if (m_lastSyncTime)
        m_syncLine->setText(QStringLiteral("Đồng bộ lần cuối: ")
            + m_lastSyncTime->toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    m_table->setVisible(!m_rows.isEmpty());
    m_empty->setVisible(m_rows.isEmpty());
    m_overlay->setVisible(isLoading());
}

// Typed text and invalid marks share their keys and must go together. Old text left behind after a
// load would hide the new amounts, because the model prefers it over the row.
void ProjectWorkerPC::clearControllers()
{
    m_controllers.clear();
    m_invalid.clear();
}

QString ProjectWorkerPC::controllerText(const QString &uid, const QString &field, const QVariant &stored)
{
    const QString key = pcControllerKey(uid, field);
    if (!m_controllers.contains(key))
        m_controllers.insert(key,
            vx::data::value::isNull(stored) ? QStringLiteral("0") : vx::data::value::textForm(stored));
    return m_controllers.value(key);
}

// Runs in two stages with separate error handling, so a failed project request still leaves the
// months filled. Without a project, loadAllowanceData returns at once and the table stays empty.
QCoro::Task<> ProjectWorkerPC::initializeData()
{
    QPointer<ProjectWorkerPC> self(this);
    setBusy(true);
    try {
        const QUrl url = vx::backendUrl(QByteArray("/projectgs/") + vx::http::encodeComponent(m_user));
        vx::http::Headers headers { { "Content-Type", "application/json" } };
        const vx::http::Response res = co_await AuthenticatedHttpClient::get(url, headers);
        if (!self)
            co_return;
        if (res.status == 200) {
            // The body is checked to be a list before it is read, so a reply of another shape ends
            // in the error message instead of passing as an empty project list.
            if (!vx::data::json::opensList(res.body))
                throw vx::FormatError(QStringLiteral("Danh sách dự án không đúng định dạng."),
                    QStringLiteral("The project list is not a JSON array"));
            const QVariantList list = vx::data::json::readValues(res.body);
            QStringList projects;
            for (const QVariant &v : list)
                projects << vx::data::value::textForm(v);
            m_projectList = projects;
            if (!m_projectList.isEmpty())
                m_selectedProject = m_projectList.first();
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcAllowanceScreen).noquote() << QString(QStringLiteral("Project API error: ") + QString::fromUtf8(e.what()));
        snack(QStringLiteral("Không thể tải dữ liệu dự án"), int(vx::ui::SnackTone::Failure));
    }
    try {
        m_monthList = allowanceMonthList(vx::Clock::current().now().date());
        // Needs at least one month in the list; the first becomes the choice at start-up.
        m_selectedMonth = m_monthList.first();
        refresh();
        co_await loadAllowanceData();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcAllowanceScreen).noquote() << QString(QStringLiteral("Init error: ") + QString::fromUtf8(e.what()));
        snack(QStringLiteral("Không thể tải dữ liệu"), int(vx::ui::SnackTone::Failure));
    }
    if (!self)
        co_return;
    setBusy(false);
}

// Reads the rows and the staff names, then swaps them in together. If a step fails, the rows and
// edits shown before stay as they were.
QCoro::Task<> ProjectWorkerPC::loadAllowanceData()
{
    if (!m_selectedProject || !m_selectedMonth)
        co_return;
    QPointer<ProjectWorkerPC> self(this);
    // The latest load decides what is shown.
    const quint64 ticket = ++m_loadTicket;
    // Copies are taken because the user can pick another project or month while the reads below
    // are waiting.
    const QString project = *m_selectedProject;
    const QString month = *m_selectedMonth;
    setBusy(true);
    try {
        const bool exists = co_await payrollTableExists();
        if (!self)
            co_return;
        if (!exists) {
            qCWarning(lcAllowanceScreen) << "Table ChamCongCNThang does not exist!";
            snack(QStringLiteral("Bảng dữ liệu ChamCongCNThang không tồn tại"),
                int(vx::ui::SnackTone::Failure));
            setBusy(false);
            co_return;
        }
        QList<QVariantMap> rows = co_await loadAllowanceRows(project, month);
        if (!self)
            co_return;
        QStringList codes;
        // Collects each worker code once and skips null codes, so the name lookup is not asked for
        // duplicates or blanks.
        for (const QVariantMap &r : rows) {
            const QString code = vx::data::value::textForm(r.value(QStringLiteral("MaNV")));
            if (!vx::data::value::isNull(r.value(QStringLiteral("MaNV"))) && !codes.contains(code))
                codes << code;
        }
        const QHash<QString, QString> names = co_await loadPayrollStaffNames(codes);
        if (!self)
            co_return;
        // If project A is loading with ticket 1 and B is picked, B takes ticket 2. Should A finish
        // last, it finds 2 in m_loadTicket and drops its rows, but still reaches setBusy(false),
        // so the busy count stays even.
        if (ticket == m_loadTicket) {
            if (!codes.isEmpty())
                m_names = names;
            clearControllers();
            m_rows = rows;
            m_modified.clear();
            m_hasUnsavedChanges = false;
            // Comes last so that the view reads the new rows with typed text and marks already
            // cleared. The setBusy(false) below then updates the badge and the empty label.
            m_model->reset();
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcAllowanceScreen).noquote()
            << QString(QStringLiteral("Error loading allowance data: ") + QString::fromUtf8(e.what()));
        snack(QStringLiteral("Không thể tải dữ liệu phụ cấp: ") + QString::fromUtf8(e.what()),
            int(vx::ui::SnackTone::Failure));
    }
    setBusy(false);
}

// Receives money text on each edit and splits it in two: the text goes to m_controllers, and the
// parsed amount goes to the row through updateRecordValue. Other fields have no text stage and go
// straight there.
void ProjectWorkerPC::handleValueChange(int index, const QString &field, const QString &typed)
{
    if (field != kPcTruyLinh && field != kPcTruyThu) {
        updateRecordValue(index, field, typed);
        return;
    }
    if (index < 0 || index >= m_rows.size())
        return;
    const QString uid = m_rows[index].value(kPcUid).toString();
    const QString key = pcControllerKey(uid, field);
    // Stored before any change is reported, because rowChanged makes the view refill the open
    // editor from this entry.
    m_controllers.insert(key, typed);
    const std::optional<qint64> n = parseAllowanceMoney(typed);
    if (!n) {
        // Kept as typed and refused at save, rather than stored as 0.
        m_invalid.insert(key, typed);
        m_model->rowChanged(index);
        refresh();
        return;
    }
    // updateRecordValue returns without a refresh when the amount equals the row's. If a row holds
    // 5 and the text turns unreadable and then back to "5", this refresh is what updates the save
    // icon and badge.
    if (m_invalid.remove(key))
        refresh();
    updateRecordValue(index, field, QVariant::fromValue(*n));
}

void ProjectWorkerPC::updateRecordValue(int index, const QString &field, const QVariant &value)
{
    if (index < 0 || index >= m_rows.size()) {
        qCWarning(lcAllowanceScreen) << "Invalid index:" << index;
        return;
    }
    QVariantMap copy = m_rows[index];
    // An equal value does not mark the row, so retyping the same amount creates nothing to save.
    // The row is still repainted, as its typed text or invalid mark may have changed.
    if (allowanceValuesEqual(copy.value(field), value)) {
        m_model->rowChanged(index);
        return;
    }
    copy.insert(field, value);
    m_rows[index] = copy;
    const QString uid = copy.value(kPcUid).toString();
    bool replaced = false;
    // Keeps one entry per UID holding the latest full row: typing 1, 15 and 150 leaves a single
    // entry with 150. The value from before the edit is not kept, so typing it back leaves the row
    // marked.
    for (QVariantMap &m : m_modified)
        if (m.value(kPcUid).toString() == uid) {
            m = copy;
            replaced = true;
        }
    if (!replaced)
        m_modified.append(copy);
    m_hasUnsavedChanges = true;
    qCInfo(lcAllowanceScreen).noquote() << "Updated record: field=" + field + ", value="
            + vx::data::value::textForm(value)
            + QStringLiteral(", _hasUnsavedChanges=true, modified records=%1").arg(m_modified.size());
    m_model->rowChanged(index);
    refresh();
}

QCoro::Task<bool> ProjectWorkerPC::saveChanges()
{
    // Both save buttons and the sync are held from the press to the end of
    // the upload; a second press meanwhile does nothing.
    QList<QWidget *> writers { m_saveIcon };
    for (const QString &name : { QStringLiteral("saveChanges"), QStringLiteral("syncData") })
        for (QPushButton *b : findChildren<QPushButton *>(name))
            writers << b;
    // Tested before the hold is taken, since afterwards the buttons would look held by this very
    // call. A refused press returns false, which also keeps goBack from closing the screen.
    for (const QWidget *w : writers)
        if (w && vx::ui::isHeld(w))
            co_return false;
    // Lives in the coroutine's frame, so it lasts across the co_awaits below and ends at whichever
    // co_return is reached.
    vx::ui::WriteGuard hold;
    for (QWidget *w : writers)
        if (w)
            hold.add(w);
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    m_table->setCurrentIndex({});
    if (!m_invalid.isEmpty()) {
        // Name the worker whose amount does not read and bring the cell into view.
        QString key = m_invalid.keys().first();
        QString who = key;
        QModelIndex cell;
        // QHash has no useful order, so the rows are walked to find the first bad cell as the user
        // sees them, the "Phụ cấp" column before "Trừ". One such cell refuses the whole save, even
        // if other rows are fine. The hash's first key only serves when no row matches.
        for (int i = 0; i < m_rows.size() && !cell.isValid(); ++i) {
            const QString uid = m_rows[i].value(kPcUid).toString();
            for (int column : { AllowanceTableModel::TruyLinhColumn, AllowanceTableModel::TruyThuColumn }) {
                const QString k = pcControllerKey(uid, AllowanceTableModel::fieldOf(column));
                if (m_invalid.contains(k)) {
                    key = k;
                    who = m_rows[i].value(QStringLiteral("MaNV")).toString();
                    cell = m_model->index(i, column);
                    break;
                }
            }
        }
        if (cell.isValid())
            m_table->scrollTo(cell);
        snack(QStringLiteral("Số tiền không hợp lệ của ") + who + QStringLiteral(": ")
                + m_invalid.value(key),
            int(vx::ui::SnackTone::Failure));
        co_return false;
    }
    // Nothing to save counts as success, so goBack may go on to close the screen.
    if (m_modified.isEmpty()) {
        snack(QStringLiteral("Không có thay đổi để lưu"), int(vx::ui::SnackTone::Plain));
        co_return true;
    }
    QPointer<ProjectWorkerPC> self(this);
    setBusy(true);
    // A copy, because m_modified can change while the upload waits; it also serves below to tell
    // which rows were sent in their present state.
    const QList<QVariantMap> sending = m_modified;
    bool saved = false;
    try {
        // The local rows and their upload, also when the screen closes meanwhile.
        const vx::RunningWrite running;
        // The local write comes first. If it throws, no upload is tried and the marks stay for
        // another attempt.
        co_await saveAllowanceRows(sending, vx::Clock::current().now().date());
        const PayrollUploadResult up = co_await uploadAllowanceRows(running, sending);
        if (!self)
            co_return up.ok;
        saved = up.ok;
        if (up.ok) {
            // Rows changed again during the upload keep their marks.
            QList<QVariantMap> left;
            // Whole rows are compared, not UIDs. If a row was sent with 100 and became 1000 during
            // the upload, it no longer equals the sent copy and stays marked for the next save.
            for (const QVariantMap &m : m_modified)
                if (!sending.contains(m))
                    left << m;
            m_modified = left;
            m_hasUnsavedChanges = !m_modified.isEmpty();
            snack(QStringLiteral("Lưu thay đổi thành công"), int(vx::ui::SnackTone::Success));
        } else {
            // The local rows stand; the marks stay so the next save resends them.
            snack(QStringLiteral("Lỗi khi đồng bộ với máy chủ: ") + up.error,
                int(vx::ui::SnackTone::Failure));
        }
        m_model->reset();
    } catch (const std::exception &e) {
        if (!self)
            co_return false;
        qCWarning(lcAllowanceScreen).noquote()
            << QString(QStringLiteral("Error saving changes: ") + QString::fromUtf8(e.what()));
        snack(QStringLiteral("Lỗi khi lưu thay đổi: ") + QString::fromUtf8(e.what()),
            int(vx::ui::SnackTone::Failure));
    }
    setBusy(false);
    co_return saved;
}

// The sync itself runs in syncPayrollRows; this method supplies the two callbacks that tie it to
// the screen. Both test the QPointer because they can be called after the screen has closed.
QCoro::Task<> ProjectWorkerPC::syncData()
{
    QPointer<ProjectWorkerPC> self(this);
    const std::function<void(bool)> busy = [self](bool on) {
        if (self)
            self->setBusy(on);
    };
    // The captured pointer lives in the lambda object, not in the frame of the coroutine it
    // starts, so the object must outlive that task. Keeping it as a named local of syncData, which
    // awaits the sync, ensures this.
    const std::function<QCoro::Task<>()> after = [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        self->m_lastSyncTime = vx::Clock::current().now();
        self->m_hasUnsavedChanges = false;
        self->m_modified.clear();
        self->refresh();
        co_await self->loadAllowanceData();
    };
    co_await syncPayrollRows(this, false, busy, after);
}

// True means the caller may go on. The marks are dropped, but m_rows still holds the edited
// values, so the caller must load again afterwards.
QCoro::Task<bool> ProjectWorkerPC::discardChangesFor(QString questionName, QString text)
{
    if (!hasPendingEdits())
        co_return true;
    QPointer<ProjectWorkerPC> self(this);
    const QString title = QStringLiteral("Thay đổi chưa lưu");
    const QString no = QStringLiteral("Hủy");
    const QString yes = QStringLiteral("Tiếp tục");
    const bool go = co_await vx::ui::askQuestion(this, questionName, title, text, no, yes);
    if (!self)
        co_return false;
    if (!go) {
        // The picker may already show the refused choice; refresh sets it back to the selected
        // project and month.
        refresh();
        co_return false;
    }
    m_modified.clear();
    m_hasUnsavedChanges = false;
    co_return true;
}

QCoro::Task<> ProjectWorkerPC::pickProject(QString project)
{
    QPointer<ProjectWorkerPC> self(this);
    const bool go = co_await discardChangesFor(QStringLiteral("unsavedProject"),
        QStringLiteral("Bạn có thay đổi chưa lưu. Thay đổi dự án sẽ mất các thay đổi này."));
    if (!self || !go)
        co_return;
    // Set only after the question is settled, so a refusal leaves the selection and the rows in
    // step. Quick picks may start overlapping loads, which m_loadTicket sorts out.
    m_selectedProject = project;
    refresh();
    QCoro::connect(loadAllowanceData(), this, [] {});
}

QCoro::Task<> ProjectWorkerPC::pickMonth(QString month)
{
    QPointer<ProjectWorkerPC> self(this);
    const bool go = co_await discardChangesFor(QStringLiteral("unsavedMonth"),
        QStringLiteral("Bạn có thay đổi chưa lưu. Thay đổi kỳ sẽ mất các thay đổi này."));
    if (!self || !go)
        co_return;
    m_selectedMonth = month;
    refresh();
    QCoro::connect(loadAllowanceData(), this, [] {});
}

// Closes at once when nothing is pending. Otherwise answer 0 stays on the screen, 2 saves first,
// and the remaining answer closes without saving.
QCoro::Task<> ProjectWorkerPC::goBack()
{
    QPointer<ProjectWorkerPC> self(this);
    if (!hasPendingEdits()) {
        closeScreen();
        co_return;
    }
    const int answer = co_await vx::ui::askChoice(this, QStringLiteral("unsavedBack"),
        QStringLiteral("Thay đổi chưa lưu"),
        QStringLiteral("Bạn có thay đổi chưa lưu. Bạn có muốn lưu lại không?"),
        QStringLiteral("Không lưu"), QStringLiteral("Lưu"));
    if (!self || answer == 0)
        co_return;
    if (answer == 2) {
        // A refused or failed save keeps the screen and its edits; its message says why.
        const bool saved = co_await saveChanges();
        if (!self || !saved)
            co_return;
    }
    if (self)
        closeScreen();
}

// A screen opened through the navigator is closed by its route. Without a navigator, or when it
// has no route for this widget, the plain widget close is used.
void ProjectWorkerPC::closeScreen()
{
    if (vx::Navigator *nav = vx::Navigator::of(this)) {
        const vx::RouteHandle route = nav->routeOf(this);
        if (!route.isNull()) {
            nav->close(route);
            return;
        }
    }
    close();
}

} // namespace vx::payroll
