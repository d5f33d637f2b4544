/*
 * Builds a planning page with a day calendar above two tables, one with the user's own plans and
 * one with those shared with them, plus the model and cell painter behind both tables. The first
 * show starts loading the project names and the plans. Each answer that is read goes through
 * showPlans() to redraw(), which picks the rows, rebuilds the filter bar and fills the models.
 * Taps on a day, a row or a painted button open dialogs or send a decision, and a successful write
 * reloads the plans instead of patching them in place. Coroutines hold a QPointer to the page and
 * check it after each wait, since the page can be destroyed meanwhile.
 */
#include "projects/planning/projectplan.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <numeric>
#include <optional>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "platform/preferences.h"
#include "projects/planning/plan_backend.h"
#include "projects/planning/plan_entry_dialog.h"
#include "projects/planning/plan_reply_dialog.h"
#include "projects/planning/plan_rules.h"
#include "projects/planning/plan_table_cells.h"
#include "ui/table_fit.h"
#include "ui/barrier_dialog.h"
#include "ui/date_range_picker.h"
#include "ui/day_calendar.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcPlan, "vx.planning.plan")

namespace {

const QColor PlanBlue(0x1E, 0x88, 0xE5);
const QColor PlanRed(0xE5, 0x39, 0x35);
const QColor PlanGrey(0x9E, 0x9E, 0x9E);
// Entry 0 of the author list. Its position, not its text, is what means "no author filter".
const QString PlanAll = QStringLiteral("Tất cả");

// The check-box mark of a row: red for an unplanned item.
QPixmap planCheckMark(const QColor &color, int size = 20)
{
    // The tick's points are fractions of the size, so the mark scales as a whole: at 20 they fall
    // on (5.6, 10.4), (8.6, 13.4) and (14.6, 7). The box keeps a margin of 2 pixels on each side.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), 3, 3);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({ QPointF(size * 0.28, size * 0.52), QPointF(size * 0.43, size * 0.67),
        QPointF(size * 0.73, size * 0.35) }));
    return pm;
}

// A curve ending in a left-pointing arrowhead, drawn in code on a transparent 16 by 16 pixmap, the
// same size as IconSize in the cell painter.
QIcon planReplyIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(PlanBlue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(14, 13);
    path.cubicTo(13, 8, 10, 6, 6, 6);
    p.drawPath(path);
    p.drawPolyline(QPolygonF({ QPointF(9, 2.5), QPointF(5, 6), QPointF(9, 9.5) }));
    return QIcon(pm);
}

QIcon planRangeIcon()
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x42, 0x42, 0x42), 1.5));
    p.drawRoundedRect(QRectF(2, 3.5, 14, 12.5), 2, 2);
    p.drawLine(QPointF(2, 7), QPointF(16, 7));
    p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 4.5));
    p.drawLine(QPointF(12.5, 1.5), QPointF(12.5, 4.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x42, 0x42, 0x42));
    // Three day squares, each 2 wide and 3.5 apart: their left edges are at 4.5, 8 and 11.5.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(4.5 + i * 3.5, 10, 2, 2));
    return QIcon(pm);
}

// Two crossing strokes, used both for the button that clears the filters and for the one that
// closes the details dialog.
QIcon planClearIcon()
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x61, 0x61, 0x61), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(14, 14));
    p.drawLine(QPointF(14, 4), QPointF(4, 14));
    return QIcon(pm);
}

// Sets the size in pixels on the label's own font, so the other properties of the inherited font
// stay as they are.
QLabel *planPixelLabel(const QString &text, int px, QWidget *parent, bool bold = false)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

} // namespace

// Delegates with the department flag off, which gives the plan with filters, saved users and the
// sharing choice.
ProjectPlan::ProjectPlan(std::optional<QString> departmentCode, QWidget *parent)
    : ProjectPlan(std::move(departmentCode), false, parent)
{
}

// Builds all widgets, models and delegates but loads nothing; that waits for the first
// showEvent(). The order matters in places: the models must exist before the tables, and the
// delegates need both the tables and the column numbers of the models.
ProjectPlan::ProjectPlan(std::optional<QString> departmentCode, bool department, QWidget *parent)
    : QWidget(parent)
    , m_departmentCode(std::move(departmentCode))
    , m_department(department)
{
    setObjectName(QStringLiteral("ProjectPlan"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Lập kế hoạch"), &body);

    // The department plan ignores its code: always the services department.
    const std::optional<QString> code = m_department
        ? std::optional<QString>(vx::planning::PlanDepartmentCode)
        : m_departmentCode;
    // The code chosen above drives both the default recipients and the templates, so the two
    // always belong to the same department.
    m_defaultShare = vx::planning::planDefaultRecipients(code);
    // The stored user list is read only outside department mode; an absent preference becomes an
    // empty list.
    if (!m_department)
        m_savedUsers = vx::prefs::store()
                           .getStringList(QString::fromLatin1(vx::planning::PlanUserListPref))
                           .value_or(QStringList());
    m_templates = vx::planning::planTemplates(code);

    auto *calendarBox = new QWidget(this);
    auto *calendarLayout = new QVBoxLayout(calendarBox);
    calendarLayout->setContentsMargins(12, 8, 12, 4);
    m_calendar = new vx::ui::DayCalendar(calendarBox);
    m_calendar->setObjectName(QStringLiteral("planCalendar"));
    // Today comes from the application's clock, converted to local time before the date is taken.
    // Around midnight a UTC date could be a day off.
    const QDate today = vx::Clock::current().now().toLocalTime().date();
    m_calendar->setToday(today);
    // The lower end is the same weekMonday() that tapDay() checks, so the calendar and the check
    // agree on the earliest day for a plan.
    m_calendar->setRange(weekMonday(), QDate(2030, 12, 31));
    m_calendar->setFocusedDay(today);
    // Asked of the page at call time instead of being stored in the calendar, so a change of
    // m_selectedDay needs no second copy to be kept in step.
    m_calendar->setChosen([this](QDate day) { return m_selectedDay && *m_selectedDay == day; });
    // Looks the day up with constFind, which neither inserts an entry for a day without plans nor
    // detaches the map. Such a day counts as 0.
    m_calendar->setMarkerCount([this](QDate day) {
        const auto it = m_plansByDay.constFind(day);
        return it == m_plansByDay.constEnd() ? 0 : int(it->size());
    });
    calendarLayout->addWidget(m_calendar);
    body->addWidget(calendarBox);
    connect(m_calendar, &vx::ui::DayCalendar::daySelected, this, [this](QDate day, QDate focused) {
        tapDay(day);
        Q_UNUSED(focused)
    });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("planTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 10px 24px; font-size: 14px; color: #616161; }"
        " QTabBar::tab:selected { color: #1E88E5; border-bottom: 2px solid #1E88E5; }"));

    // Gives both tables the same look and behaviour. Selection, focus and editing are off, since a
    // row serves only as something to tap; clicked() is still emitted without a selection.
    const auto makeTable = [](QWidget *parent, vx::planning::PlanTableModel *model) {
        auto *table = new QTableView(parent);
        table->setModel(model);
        table->verticalHeader()->setVisible(false);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setFocusPolicy(Qt::NoFocus);
        table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->setWordWrap(true);
        table->horizontalHeader()->setStretchLastSection(false);
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        table->setStyleSheet(QStringLiteral(
            "QTableView { border: none; font-size: 13px; gridline-color: #EEEEEE; }"
            " QHeaderView::section { background: #FAFAFA; border: none; border-bottom: 1px solid"
            " #E0E0E0; padding: 8px; font-weight: bold; font-size: 13px; }"));
        return table;
    };
    m_mineModel = new vx::planning::PlanTableModel(true, m_department, this);
    m_sharedModel = new vx::planning::PlanTableModel(false, m_department, this);

    auto *minePage = new QWidget(m_tabs);
    auto *mineLayout = new QVBoxLayout(minePage);
    mineLayout->setContentsMargins(0, 0, 0, 0);
    m_mineTable = makeTable(minePage, m_mineModel);
    m_mineTable->setObjectName(QStringLiteral("planMineTable"));
    mineLayout->addWidget(m_mineTable);
    m_tabs->addTab(minePage, QStringLiteral("Của tôi"));

    auto *sharedPage = new QWidget(m_tabs);
    auto *sharedLayout = new QVBoxLayout(sharedPage);
    sharedLayout->setContentsMargins(0, 0, 0, 0);
    sharedLayout->setSpacing(0);
    auto *bar = new QWidget(sharedPage);
    bar->setObjectName(QStringLiteral("planFilterBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    barLayout->setSpacing(10);
    m_total = planPixelLabel(QString(), 14, bar, true);
    m_total->setObjectName(QStringLiteral("planTotal"));
    barLayout->addWidget(m_total);
    barLayout->addStretch(1);
    barLayout->addWidget(planPixelLabel(QStringLiteral("Người dùng"), 13, bar));
    m_author = new QComboBox(bar);
    m_author->setObjectName(QStringLiteral("planAuthor"));
    m_author->setMinimumWidth(140);
    barLayout->addWidget(m_author);
    m_rangeChip = new QToolButton(bar);
    m_rangeChip->setObjectName(QStringLiteral("planRange"));
    m_rangeChip->setIcon(planRangeIcon());
    m_rangeChip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_rangeChip->setCursor(Qt::PointingHandCursor);
    m_rangeChip->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 10px;"
        " font-size: 13px; background: #F5F5F5; }"));
    barLayout->addWidget(m_rangeChip);
    m_clearFilter = new QToolButton(bar);
    m_clearFilter->setObjectName(QStringLiteral("planClearFilter"));
    m_clearFilter->setToolTip(QStringLiteral("Xóa bộ lọc"));
    m_clearFilter->setIcon(planClearIcon());
    m_clearFilter->setAutoRaise(true);
    m_clearFilter->setCursor(Qt::PointingHandCursor);
    barLayout->addWidget(m_clearFilter);
    sharedLayout->addWidget(bar);
    // The bar is hidden in department mode but still built, because redraw() writes to its total,
    // author list and range chip in either mode.
    bar->setVisible(!m_department);
    m_sharedTable = makeTable(sharedPage, m_sharedModel);
    m_sharedTable->setObjectName(QStringLiteral("planSharedTable"));
    sharedLayout->addWidget(m_sharedTable, 1);
    m_tabs->addTab(sharedPage, QStringLiteral("Được chia sẻ"));
    body->addWidget(m_tabs, 1);

    // activated() fires only for a choice made by the user, so the refilling of the list in
    // redraw() cannot come back here as a new filter. Index 0, or -1 for no entry, clears the
    // author.
    connect(m_author, &QComboBox::activated, this, [this](int index) {
        setAuthorFilter(
            index <= 0 ? std::nullopt : std::optional<QString>(m_author->itemText(index)));
    });
    connect(m_rangeChip, &QToolButton::clicked, this, [this] { vx::detach(pickDateRange()); });
    connect(m_clearFilter, &QToolButton::clicked, this, [this] { clearFilters(); });
    // Each table is paired with its own model, because a row number has meaning only in the model
    // that shows it. The row is checked against the current count before the plan is looked up.
    for (QTableView *table : { m_mineTable, m_sharedTable }) {
        vx::planning::PlanTableModel *model = table == m_mineTable ? m_mineModel : m_sharedModel;
        connect(table, &QTableView::clicked, this, [this, model](const QModelIndex &index) {
            if (index.row() >= 0 && index.row() < model->rowCount())
                showPlanDetailsDialog(model->plan(index.row()));
        });
    }
    // Both delegates get the marks in the order grey, red, which is the order paint() indexes them
    // in.
    m_mineCells = new vx::planning::PlanTableCells(
        m_mineTable, planCheckMark(PlanGrey), planCheckMark(PlanRed), planReplyIcon());
    // The user's own plans have no column with decision buttons, hence -1.
    m_mineCells->setColumns(m_mineModel->leadColumn(), -1);
    m_sharedCells = new vx::planning::PlanTableCells(
        m_sharedTable, planCheckMark(PlanGrey), planCheckMark(PlanRed), planReplyIcon());
    m_sharedCells->setColumns(m_sharedModel->leadColumn(), m_sharedModel->decisionColumn());
    // A tap on a painted reply area arrives as a row number and leads straight to the reply
    // dialog, without the details dialog in between.
    for (vx::planning::PlanTableCells *cells : { m_mineCells, m_sharedCells }) {
        vx::planning::PlanTableModel *model = cells == m_mineCells ? m_mineModel : m_sharedModel;
        connect(cells, &vx::planning::PlanTableCells::replyTapped, this, [this, model](int row) {
            if (row >= 0 && row < model->rowCount())
                showReportDialog(model->plan(row));
        });
    }
    // updatePlanStatus() takes the plan and the decision by value, so the request keeps its own
    // copies even if the model is reset while the answer is awaited.
    connect(m_sharedCells, &vx::planning::PlanTableCells::decisionTapped, this,
        [this](int row, const QString &decision) {
            if (row >= 0 && row < m_sharedModel->rowCount())
                vx::detach(updatePlanStatus(m_sharedModel->plan(row), decision));
        });
    // Gives the total, the author list and the range chip their first texts, so the page is
    // complete before any plan has been read.
    redraw();
}

// Computed anew at each call, so a page left open over a week's end uses the new Monday in
// tapDay().
QDate ProjectPlan::weekMonday() const
{
    return vx::planning::planWeekMonday(vx::Clock::current().now().toLocalTime().date());
}

// Starts both loads at the first show only. Later shows, such as coming back to the page, return
// early and keep the rows already read.
void ProjectPlan::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    // Set before the loads start, so another show event during them does not start them again.
    m_opened = true;
    vx::detach(loadProjects());
    vx::detach(loadPlans());
}

// Does nothing when no navigator is found for this widget, so callers need not check for one.
void ProjectPlan::notify(const QString &text)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text);
}

QCoro::Task<> ProjectPlan::loadProjects()
{
    // The page may be deleted while the request runs. The pointer turns null then, and the
    // coroutine ends without touching a member.
    QPointer<ProjectPlan> self(this);
    try {
        const QStringList names = co_await vx::data::DBHelper::instance().getUserBoPhanList();
        if (!self)
            co_return;
        // The first name becomes the preselected project only if none is selected yet, so an
        // existing choice survives. An empty list leaves the selection unset.
        m_projects = names;
        if (!m_projects.isEmpty() && !m_selectedProject)
            m_selectedProject = m_projects.first();
    } catch (...) {
        // Only logged, with no message to the user; the plan dialog then opens with whatever
        // project list the page holds. No member is used here, so the pointer needs no check.
        qCWarning(lcPlan).noquote()
            << "Error loading projects: " + vx::describeError(std::current_exception());
    }
}

// Fetches the current user's rows and replaces the shown plans in one step. It runs at the first
// show, after a decision and from the dialogs' callbacks.
QCoro::Task<> ProjectPlan::loadPlans()
{
    QPointer<ProjectPlan> self(this);
    QString failure;
    try {
        const QString user = vx::planning::planCurrentUser();
        // Stays empty when the inner catch swallows an HTTP error, and the check below then
        // returns with the old plans still on screen. Other failures, including one thrown while
        // the answer is being read, reach the outer catch and are reported.
        std::optional<QByteArray> body;
        try {
            body = co_await vx::planning::planFetchRows(user, QString());
        } catch (const vx::HttpError &) {
            // Another status changes nothing and shows nothing.
        }
        if (!self || !body)
            co_return;
        QList<Plan> plans = vx::planning::planReadAnswer(*body);
        showPlans(std::move(plans));
        co_return;
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    // The page can be gone on the failure path too, so the pointer is checked again before
    // notify() uses the widget.
    if (!self)
        co_return;
    qCWarning(lcPlan).noquote() << "Error loading plans: " + failure;
    notify(QStringLiteral("Error loading plans: ") + failure);
}

// The single place where read plans enter the page. The table rows, the calendar's markers and the
// author list all derive from m_plans, so they change together here.
void ProjectPlan::showPlans(QList<Plan> plans)
{
    m_plans = std::move(plans);
    // Must grow before redraw(), which compares it with m_selectedRead. Without the step redraw()
    // would keep the rows picked from the previous read.
    ++m_plansRead;
    m_plansByDay = vx::planning::planByDay(m_plans);
    redraw();
}

// Sends one decision for a plan and reloads the plans when the answer has status 200. The table
// itself is not changed here, so the new status appears only once the reload has been shown.
QCoro::Task<> ProjectPlan::updatePlanStatus(Plan plan, QString decision)
{
    // A second tap on the same plan is dropped while its first decision is under way, even if it
    // asks for the opposite one. Other plans can be decided in parallel.
    if (m_deciding.contains(plan.uid))
        co_return;
    m_deciding.insert(plan.uid);
    QPointer<ProjectPlan> self(this);
    QString failure;
    try {
        // Lives until the try block is left, so it spans the whole wait for the answer.
        const vx::RunningWrite running;
        const vx::http::Response response
            = co_await vx::planning::planSubmitDecision(running, plan.uid, decision);
        if (!self)
            co_return;
        // Released before the status is looked at, so the plan can be decided again whatever the
        // server answered. The path after the catch does the same for a request that threw.
        m_deciding.remove(plan.uid);
        if (response.status != 200)
            co_return;
        notify(QStringLiteral("Đã cập nhật trạng thái"));
        vx::detach(loadPlans());
        co_return;
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    m_deciding.remove(plan.uid);
    qCWarning(lcPlan).noquote() << "Error updating plan status: " + failure;
    notify(QStringLiteral("Lỗi: ") + failure);
}

// Refuses days before the Monday of the current week and opens the plan dialog for the others.
// Days of this week that have already passed are still accepted: if weekMonday() is the 10th and
// today the 12th, the 9th is refused and the 10th is taken.
void ProjectPlan::tapDay(QDate day)
{
    if (day < weekMonday()) {
        notify(QStringLiteral("Không thể tạo kế hoạch cho thời gian đã qua"));
        return;
    }
    // Set before the calendar's focus moves, because the calendar's chosen-day callback reads it,
    // and before showPlanDialog(), which returns nullptr when there is neither a day nor a plan to
    // edit.
    m_selectedDay = day;
    m_calendar->setFocusedDay(day);
    showPlanDialog();
}

// Opens the entry dialog for a new plan on the selected day, or for an existing one when editing
// is given. The dialog gets copies of the page's lists in its setup, so a later load does not
// change a dialog already open. Returns nullptr if nothing was opened.
vx::planning::PlanEntryDialog *ProjectPlan::showPlanDialog(std::optional<Plan> editing)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav || (!m_selectedDay && !editing))
        return nullptr;
    vx::planning::PlanEntrySetup setup;
    // When a plan is edited without a day having been tapped, this is an invalid QDate.
    setup.day = m_selectedDay.value_or(QDate());
    setup.plainProject = m_department;
    setup.showShare = !m_department;
    setup.editing = std::move(editing);
    setup.projects = m_projects;
    setup.project = m_selectedProject;
    setup.share = m_defaultShare;
    setup.savedUsers = m_savedUsers;
    setup.timeSlots = vx::planning::planTimeSlots();
    setup.templates = m_templates;
    QPointer<ProjectPlan> self(this);
    // The callback returns a task that ends when loadPlans() does, so the dialog can await the
    // refreshed plans. If the page is gone, it completes at once.
    auto *dialog = new vx::planning::PlanEntryDialog(std::move(setup), [self]() -> QCoro::Task<> {
        if (self)
            co_await self->loadPlans();
    });
    nav->showDialog(dialog);
    return dialog;
}

// Shows the plan read-only, with buttons leading to the reply and, under conditions, to the entry
// dialog. The values are copied into labels, so a reload does not alter an open dialog.
QWidget *ProjectPlan::showPlanDetailsDialog(const Plan &plan)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("PlanDetailsDialog"));
    dialog->setWindowTitle(QStringLiteral("Chi tiết kế hoạch"));
    dialog->setStyleSheet(QStringLiteral("#PlanDetailsDialog { background: white; }"));
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(20, 16, 20, 16);
    auto *header = new QHBoxLayout;
    header->addWidget(planPixelLabel(QStringLiteral("Chi tiết kế hoạch"), 20, dialog, true), 1);
    auto *close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("planDetailsClose"));
    close->setIcon(planClearIcon());
    close->setAutoRaise(true);
    header->addWidget(close);
    outer->addLayout(header);

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("planDetailsContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#planDetailsContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 8, 8);
    column->setSpacing(12);
    // A bold grey label above its value; highlighted: red; multi-line: in a shaded box.
    const auto detailRow = [&](const QString &label, const QString &value, bool highlighted = false,
                               bool multiLine = false) {
        // The lambda captures by reference and adds to the column being built, so it is usable
        // only within this method, and the order of its calls is the order of the rows.
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        auto *name = planPixelLabel(label, 13, content, true);
        name->setStyleSheet(QStringLiteral("color: #757575;"));
        box->addWidget(name);
        auto *text = planPixelLabel(value, 15, content);
        // The name is built from the visible label, for example planDetail_Ngày, so changing a
        // label also changes the name by which its value is found.
        text->setObjectName(QStringLiteral("planDetail_") + label);
        // Entered text is shown as typed; with automatic detection, something like <b> in it could
        // be taken for rich text.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (multiLine)
            text->setStyleSheet(
                QStringLiteral("background: #F5F5F5; border-radius: 6px; padding: 10px;"));
        // This style sheet replaces the multi-line one instead of adding to it. No row below asks
        // for both.
        if (highlighted) {
            text->setStyleSheet(QStringLiteral("color: #E53935; font-weight: bold;"));
            auto *row = new QHBoxLayout;
            auto *mark = vx::ui::plainLabel({}, content);
            mark->setPixmap(planCheckMark(PlanRed));
            row->addWidget(mark);
            row->addWidget(text, 1);
            box->addLayout(row);
        } else {
            box->addWidget(text);
        }
        column->addLayout(box);
    };
    detailRow(QStringLiteral("Người tạo"), plan.nguoiDung);
    detailRow(
        QStringLiteral("Ngày"), vx::planning::planDay(plan).toString(QStringLiteral("dd/MM/yyyy")));
    detailRow(QStringLiteral("Thời gian"), plan.phanLoai);
    detailRow(QStringLiteral("Dự án"), plan.boPhan);
    detailRow(QStringLiteral("Chi tiết"), plan.moTaChung, false, true);
    // Unplanned items stand out only outside department mode, in line with the table model, which
    // gives department rows no mark.
    detailRow(QStringLiteral("Phát sinh"), plan.phatSinh,
        !m_department && plan.phatSinh == vx::planning::PlanUnplanned);
    detailRow(QStringLiteral("Trạng thái"), plan.xetDuyet);
    detailRow(QStringLiteral("Chia sẻ với"), plan.chiaSe);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPointer<ProjectPlan> self(this);
    // Editing is offered only in department mode, only to the plan's creator and only until the
    // plan is approved.
    if (m_department && plan.nguoiDung == vx::planning::planCurrentUser()
        && plan.xetDuyet != vx::planning::PlanApproved) {
        auto *edit = new QPushButton(QStringLiteral("Chỉnh sửa"), dialog);
        edit->setObjectName(QStringLiteral("planDetailsEdit"));
        edit->setStyleSheet(QStringLiteral(
            "QPushButton { color: #1E88E5; border: 1px solid #1E88E5; border-radius: 6px;"
            " padding: 8px 18px; font-size: 14px; background: white; }"));
        actions->addWidget(edit);
        // The plan is captured by value, because the click comes long after this method has
        // returned and the caller's reference may point into a model that has been reset since.
        // This dialog is closed before the next one opens.
        connect(edit, &QPushButton::clicked, dialog, [self, dialog, plan] {
            dialog->accept();
            if (self)
                self->showPlanDialog(plan);
        });
    }
    auto *reply = new QPushButton(QStringLiteral("Phản hồi"), dialog);
    reply->setObjectName(QStringLiteral("planDetailsReply"));
    reply->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1E88E5; color: white; border: none; border-radius: 6px;"
        " padding: 8px 18px; font-size: 14px; }"));
    actions->addWidget(reply);
    outer->addLayout(actions);

    // Takes 90% of the window's width and at most 640 in height, leaving 40 free in a low window.
    // A window of 1000 by 600 gives 900 by 560, one of 1000 by 900 gives 900 by 640.
    if (QWidget *w = window())
        dialog->resize(int(w->width() * 0.9), std::min(w->height() - 40, 640));
    connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    connect(reply, &QPushButton::clicked, dialog, [self, dialog, plan] {
        dialog->accept();
        if (self)
            self->showReportDialog(plan);
    });
    nav->showDialog(dialog);
    return dialog;
}

// Department mode uses the short reply dialog, the other mode the full one. Both get the same
// reload callback, which does nothing once the page has been destroyed.
QWidget *ProjectPlan::showReportDialog(const Plan &plan)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    QPointer<ProjectPlan> self(this);
    const auto reload = [self] {
        if (self)
            vx::detach(self->loadPlans());
    };
    QDialog *dialog = nullptr;
    if (m_department)
        dialog = new vx::planning::PlanShortReplyDialog(plan, reload);
    else
        dialog = new ReportDialogContent(plan, reload);
    nav->showDialog(dialog);
    return dialog;
}

// An empty optional lifts the author filter. The date range in m_filter is left alone, so both
// filters can apply together.
void ProjectPlan::setAuthorFilter(std::optional<QString> author)
{
    m_filter.author = std::move(author);
    redraw();
}

QCoro::Task<> ProjectPlan::pickDateRange()
{
    QPointer<ProjectPlan> self(this);
    // The picker starts from the current range only if both ends are set; otherwise it gets no
    // range at all.
    std::optional<vx::ui::DateRange> current;
    if (m_filter.start && m_filter.end)
        current = vx::ui::DateRange(*m_filter.start, *m_filter.end);
    const QDate first(2020, 1, 1);
    const QDate last(2030, 1, 1);
    const std::optional<vx::ui::DateRange> picked
        = co_await vx::ui::DateRangePickerDialog::pick(this, first, last, current);
    // Closing the picker without a range keeps the current filter; it does not clear it.
    if (!self || !picked)
        co_return;
    m_filter.start = picked->first;
    m_filter.end = picked->second;
    redraw();
}

void ProjectPlan::clearFilters()
{
    // Drops the author and the date range together; redraw() then resets the author list and the
    // chip's text from the empty filter.
    m_filter = {};
    redraw();
}

// Returns what the table shows, in its order, not all plans that were read.
QList<ProjectPlan::Plan> ProjectPlan::mineRows() const
{
    return m_mineModel->shownPlans();
}

QList<ProjectPlan::Plan> ProjectPlan::sharedRows() const
{
    return m_sharedModel->shownPlans();
}

// Brings the filter bar, both tables and the calendar in line with m_plans and m_filter. It can be
// called after any change, since fillTable() skips a table whose rows are the same as before.
void ProjectPlan::redraw()
{
    // Each tab's plans are chosen and ordered once per read; a filter then
    // only picks among the shared ones.
    const QString user = vx::planning::planCurrentUser();
    // The user is part of the key as well, because the same plans are divided differently for
    // another user. When both match, m_mineRows and m_sharedAll keep their data buffers, which is
    // what lets setRows() recognise them.
    if (m_selectedRead != m_plansRead || m_selectedUser != user) {
        m_selectedRead = m_plansRead;
        m_selectedUser = user;
        m_mineRows = vx::planning::planSelection(m_plans, user, true);
        m_sharedAll = vx::planning::planSelection(m_plans, user, false);
    }
    // The user's own plans are not filtered, so their picks are simply 0, 1, 2 and so on up to the
    // last one.
    QList<int> mine(m_mineRows.size());
    std::iota(mine.begin(), mine.end(), 0);
    // Positions in m_sharedAll, not plans: a filter change passes on the same list with other
    // picks.
    QList<int> shared = vx::planning::planFilteredRows(m_sharedAll, m_filter);

    m_total->setText(QStringLiteral("Tổng số: ") + QString::number(shared.size()));
    // Taken from all shared plans, not the filtered ones, so the other authors stay on offer while
    // one is chosen.
    QStringList authors = vx::planning::planAuthors(m_sharedAll);
    // After a reload the filtered author may have no plans left. Without this line indexOf() would
    // give -1, the index below would become 0, and the list would show the entry for everyone
    // while the filter still applied.
    if (m_filter.author && !authors.contains(*m_filter.author))
        authors << *m_filter.author;
    {
        // Clearing and refilling changes the current index several times; the blocker holds back
        // the signals until the block ends.
        const QSignalBlocker block(m_author);
        m_author->clear();
        m_author->addItem(PlanAll);
        m_author->addItems(authors);
        // Shifted by one because entry 0 stands for everyone: the author at position 2 in the list
        // is entry 3 in the box.
        m_author->setCurrentIndex(m_filter.author ? int(authors.indexOf(*m_filter.author)) + 1 : 0);
    }
    m_rangeChip->setText(vx::planning::planRangeText(m_filter));

    fillTable(m_mineTable, m_mineModel, m_mineRows, std::move(mine));
    fillTable(m_sharedTable, m_sharedModel, m_sharedAll, std::move(shared));
    // The marker counts come from m_plansByDay through a callback, so the calendar has to be told
    // to ask again.
    m_calendar->refresh();
}

void ProjectPlan::fillTable(QTableView *table, vx::planning::PlanTableModel *model,
    const QList<Plan> &plans, QList<int> shown)
{
    // Unchanged rows end the work here, which also saves measuring the columns again and keeps the
    // widths as they are.
    if (!model->setRows(plans, std::move(shown)))
        return;
    const int detail = model->detailColumn();
    vx::ui::fitTableToTexts(table, true, { { detail, 320 } });
    // The painted cells have no text to rank rows by: their width is the
    // delegate's for a row that shows all it paints.
    const int decision = model->decisionColumn();
    if (decision >= 0 && model->rowCount() > 0) {
        // Prefers a row that really shows the two buttons, since other rows report a smaller size.
        // If there is none, -1 is raised to 0 and the first row is measured; the row count checked
        // above makes that row exist.
        const int row = std::max(model->rowWithDecisions(), 0);
        int width = table->sizeHintForIndex(model->index(row, decision)).width();
        // The grid line takes one pixel of the column, which the delegate's size does not include.
        if (table->showGrid())
            width += 1;
        // Never narrower than the heading needs, which matters when no row has buttons to show.
        table->setColumnWidth(decision, std::max(width, table->horizontalHeader()->sectionSizeHint(decision)));
    }
}

namespace vx::planning {

// A table model whose columns follow from the headings put together here. Outside department mode
// the user's own plans get 7 columns and the shared ones 9, with the author near the front and the
// decisions at the end; department mode adds one at the front. A change of order here must be
// matched in text() and in the column numbers the model hands out.
PlanTableModel::PlanTableModel(bool mine, bool department, QObject *parent)
    : QAbstractTableModel(parent)
    , m_mine(mine)
    , m_department(department)
{
    if (m_department)
        m_headings << QString(); // the selection check boxes
    m_headings << QString();
    if (!m_mine)
        m_headings << QStringLiteral("Người dùng");
    m_headings << QStringLiteral("Ngày") << QStringLiteral("Thời gian") << QStringLiteral("Dự án")
               << QStringLiteral("Chi tiết") << QStringLiteral("Phát sinh")
               << QStringLiteral("Trạng thái");
    if (!m_mine)
        m_headings << QStringLiteral("Xét duyệt");
}

// Takes the plans and the positions in them to show, and tells whether anything changed. Each
// position must be valid in the given list, as the other methods look plans up through it.
bool PlanTableModel::setRows(const QList<Plan> &plans, QList<int> shown)
{
    // The same list (shared, not copied) and the same picks: nothing to show anew.
    if (m_set && plans.constData() == m_plans.constData() && plans.size() == m_plans.size()
        && shown == m_shown)
        return false;
    m_set = true;
    // Both members change between begin and end, so a view never combines the old picks with the
    // new plans.
    beginResetModel();
    m_plans = plans;
    m_shown = std::move(shown);
    endResetModel();
    return true;
}

QList<Plan> PlanTableModel::shownPlans() const
{
    QList<Plan> out;
    out.reserve(m_shown.size());
    for (int i : m_shown)
        out.append(m_plans.at(i));
    return out;
}

// Gives the first shown row whose plan awaits a decision, or -1 if there is none or the table
// holds the user's own plans, which have no decision column.
int PlanTableModel::rowWithDecisions() const
{
    if (m_mine)
        return -1;
    for (int r = 0; r < m_shown.size(); ++r)
        if (planNeedsDecision(plan(r)))
            return r;
    return -1;
}

int PlanTableModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children, so a valid parent has to report none, as Qt expects of a table
    // model.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int PlanTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QString PlanTableModel::text(const Plan &plan, int column) const
{
    // Counts the columns from the one after the lead column; the shared table takes off one more
    // for the author. With the lead at 0, the date is column 1 in the user's own table (1 - 0 - 1
    // = 0) and column 2 in the shared one (1, then 0). The lead and decision columns match no case
    // and give an empty text.
    int c = column - leadColumn() - 1;
    if (!m_mine) {
        if (c == 0)
            return plan.nguoiDung;
        --c;
    }
    switch (c) {
    case 0:
        return planDay(plan).toString(QStringLiteral("dd/MM/yyyy"));
    case 1:
        return plan.phanLoai;
    case 2:
        return plan.boPhan;
    case 3:
        return plan.moTaChung;
    case 4:
        return plan.phatSinh;
    case 5:
        return plan.xetDuyet;
    default:
        return {};
    }
}

QVariant PlanTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const Plan &row = plan(index.row());
    const int column = index.column();
    // Answered before the columns are told apart, so the status tint also covers the check box and
    // the painted cells.
    if (role == Qt::BackgroundRole)
        return QBrush(m_mine ? QColor(Qt::transparent) : planStatusTint(row.xetDuyet));
    if (m_department && column == 0)
        return role == Qt::CheckStateRole ? QVariant(int(Qt::Unchecked)) : QVariant();
    // The lead cell has no text; it only tells the delegate which mark to paint: 0 for none, 1 for
    // grey, 2 for red. Department rows have no mark.
    if (column == leadColumn()) {
        if (role != PlanMarkRole)
            return {};
        return m_department ? 0 : row.phatSinh == PlanUnplanned ? 2 : 1;
    }
    // The cell offers no text either, only whether the delegate should paint the two buttons for
    // this plan.
    if (column == decisionColumn())
        return role == PlanDecisionRole ? QVariant(planNeedsDecision(row)) : QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text(row, column);
    return {};
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The bounds are checked because the section number comes from outside and at() requires a
    // valid one.
    return section >= 0 && section < m_headings.size() ? QVariant(m_headings.at(section)) : QVariant();
}

Qt::ItemFlags PlanTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The check box is shown, never ticked by a tap: a tap on it is the row's.
    if (m_department && index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace vx::planning

namespace vx::planning {

namespace {

const QColor ReplyBlue(0x1E, 0x88, 0xE5);
const QColor ApproveGreen(0x43, 0xA0, 0x47);
const QColor RejectRed(0xE5, 0x39, 0x35);
const QString ReplyText = QStringLiteral("Trả lời");
const QString ReplyTip = QStringLiteral("Phản hồi kế hoạch");

// Shared by areaIn(), paint() and sizeHint(). What is painted, what reacts to a tap and how wide
// the column becomes agree only while all three use the same values.
constexpr int LeadMargin = 6, LeadGap = 4, MarkSize = 20, IconSize = 16, IconGap = 4, ButtonPad = 4;
constexpr int DecisionMargin = 4, DecisionPadX = 6, DecisionGap = 6, MinHeight = 28;

// One fixed pixel size for measuring and painting, so the widths computed from the font metrics
// fit the drawn text.
QFont cellFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(13);
    return f;
}

int replyWidth(const QFontMetrics &fm)
{
    // With a text 50 pixels wide this gives 4 + 16 + 4 + 50 + 4 = 78.
    return ButtonPad + IconSize + IconGap + fm.horizontalAdvance(ReplyText) + ButtonPad;
}

int decisionWidth(const QFontMetrics &fm, const QString &text)
{
    return fm.horizontalAdvance(text) + 2 * DecisionPadX;
}

} // namespace

// Paints the buttons as part of the cells and handles their taps itself, which spares a widget per
// row. It filters the viewport's events, since that is where mouse events for the cells arrive.
// The table is its parent and so owns it.
PlanTableCells::PlanTableCells(QTableView *table, QPixmap greyMark, QPixmap redMark, QIcon replyIcon)
    : QStyledItemDelegate(table)
    , m_table(table)
    , m_viewport(table->viewport())
    , m_marks { std::move(greyMark), std::move(redMark) }
    , m_reply(std::move(replyIcon))
{
    table->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hovering.
    table->viewport()->setMouseTracking(true);
}

void PlanTableCells::setColumns(int lead, int decision)
{
    // The previous columns go back to the table's default delegate first; otherwise they would
    // keep this one after the columns have moved. -1 stands for no such column.
    for (int c : { m_lead, m_decision })
        if (c >= 0)
            m_table->setItemDelegateForColumn(c, nullptr);
    m_lead = lead;
    m_decision = decision;
    for (int c : { m_lead, m_decision })
        if (c >= 0)
            m_table->setItemDelegateForColumn(c, this);
}

// The one source for where a button lies, used by painting and hit testing alike. Returns a null
// rectangle, which contains no point, when the cell does not have the asked area.
QRect PlanTableCells::areaIn(const QRect &cell, const QModelIndex &index, Area area) const
{
    const QFontMetrics fm(cellFont(m_table->font()));
    // At least 24 high, but kept 4 below the cell's height. With a font height of 16, a cell 40
    // high gives 24, starting 8 below its top; a cell 20 high gives 16, starting 2 below.
    const int h = std::min(cell.height() - 4, std::max(fm.height() + 8, 24));
    const int top = cell.top() + (cell.height() - h) / 2;
    if (area == Reply && index.column() == m_lead) {
        // The reply area starts 6 pixels in, or 6 + 20 + 4 = 30 when a mark stands before it.
        int x = cell.left() + LeadMargin;
        if (index.data(PlanMarkRole).toInt() > 0)
            x += MarkSize + LeadGap;
        return QRect(x, top, replyWidth(fm), h);
    }
    if ((area == Approve || area == Reject) && index.column() == m_decision
        && index.data(PlanDecisionRole).toBool()) {
        const int approve = decisionWidth(fm, PlanApproved);
        if (area == Approve)
            return QRect(cell.left() + DecisionMargin, top, approve, h);
        // The reject area depends on the width of the approve text, so it starts at 4 + approve +
        // 6 from the cell's left edge.
        return QRect(cell.left() + DecisionMargin + approve + DecisionGap, top, decisionWidth(fm, PlanRejected), h);
    }
    return {};
}

QString PlanTableCells::areaText(Area area)
{
    switch (area) {
    case Reply:
        return ReplyText;
    case Approve:
        return PlanApproved;
    case Reject:
        return PlanRejected;
    default:
        return {};
    }
}

// Gives the area in viewport coordinates as the table is scrolled now, so the result should be
// used at once and not kept. An unknown row or a column that is not set yields a null rectangle.
QRect PlanTableCells::areaRect(int row, Area area) const
{
    const int column = area == Reply ? m_lead : m_decision;
    if (column < 0 || row < 0 || row >= m_table->model()->rowCount())
        return {};
    const QModelIndex index = m_table->model()->index(row, column);
    return areaIn(m_table->visualRect(index), index, area);
}

// Finds the cell under the point and tries its areas in turn. The row is written only on a hit, so
// callers set their own default beforehand.
PlanTableCells::Area PlanTableCells::areaAt(const QPoint &pos, int *row) const
{
    const QModelIndex index = m_table->indexAt(pos);
    if (!index.isValid())
        return None;
    const QRect cell = m_table->visualRect(index);
    for (Area a : { Reply, Approve, Reject })
        if (areaIn(cell, index, a).contains(pos)) {
            if (row)
                *row = index.row();
            return a;
        }
    return None;
}

void PlanTableCells::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The item's tint first, as any other cell of the row.
    QStyledItemDelegate::paint(p, option, index);
    // The state is saved because the view goes on to paint other cells with the same painter.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QFont font = cellFont(option.font);
    p->setFont(font);
    const QRect cell = option.rect;
    if (index.column() == m_lead) {
        const int mark = index.data(PlanMarkRole).toInt();
        if (mark > 0) {
            // Mark 1 takes the grey pixmap at index 0, mark 2 the red one at index 1.
            const QPixmap &pm = m_marks[mark > 1 ? 1 : 0];
            p->drawPixmap(cell.left() + LeadMargin, cell.top() + (cell.height() - MarkSize) / 2, pm);
        }
        const QRect reply = areaIn(cell, index, Reply);
        const QRect icon(reply.left() + ButtonPad, reply.top() + (reply.height() - IconSize) / 2, IconSize, IconSize);
        m_reply.paint(p, icon);
        p->setPen(ReplyBlue);
        // QRect::right() is the last pixel inside, hence the + 1. For a reply area from 0 to 77
        // the icon ends at 19, and the text starts at 24 with a width of 77 - 19 - 4 = 54: the 50
        // of the text plus the right padding.
        p->drawText(QRect(icon.right() + 1 + IconGap, reply.top(), reply.right() - icon.right() - IconGap, reply.height()),
            Qt::AlignLeft | Qt::AlignVCenter, ReplyText);
    } else if (index.column() == m_decision && index.data(PlanDecisionRole).toBool()) {
        p->setPen(ApproveGreen);
        p->drawText(areaIn(cell, index, Approve), Qt::AlignCenter, PlanApproved);
        p->setPen(RejectRed);
        p->drawText(areaIn(cell, index, Reject), Qt::AlignCenter, PlanRejected);
    }
    p->restore();
}

// Reports the space paint() needs, built from the same constants as areaIn(). Decision cells
// without buttons fall through to the base class, which is why fillTable() looks for a row that
// has them.
QSize PlanTableCells::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics fm(cellFont(option.font));
    const int h = std::max(MinHeight, fm.height() + 12);
    if (index.column() == m_lead) {
        // With a reply text of 50 this is 6 + 78 + 6 = 90, and 114 when a mark is shown.
        int w = LeadMargin + replyWidth(fm) + LeadMargin;
        if (index.data(PlanMarkRole).toInt() > 0)
            w += MarkSize + LeadGap;
        return { w, h };
    }
    if (index.column() == m_decision && index.data(PlanDecisionRole).toBool())
        return { 2 * DecisionMargin + decisionWidth(fm, PlanApproved) + DecisionGap + decisionWidth(fm, PlanRejected),
            h };
    return QStyledItemDelegate::sizeHint(option, index);
}

// Turns presses and releases on the painted areas into signals and keeps those presses from the
// table, so a tap on a button does not also open the row's details. Returning true ends the
// event's handling here, false passes it on.
bool PlanTableCells::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        int row = -1;
        const Area area = areaAt(e->position().toPoint(), &row);
        // Remembered until the release, which has to know whether the table ever saw the press.
        m_areaPressed = area != None;
        if (area == None)
            return false;
        // A hit area takes its own press: the row's tap does not follow.
        if (event->type() == QEvent::MouseButtonPress)
            m_taps.press(e->button() == Qt::LeftButton ? row : -1, area);
        else
            m_taps.doublePress(e->button() == Qt::LeftButton ? row : -1, area);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        int row = -1;
        const Area area = areaAt(e->position().toPoint(), &row);
        // Read and cleared in one step. A press on an area that is let go outside all areas is
        // swallowed as well, since the table did not get its press; if the press was outside too,
        // the release goes on to the table.
        const bool pressed = std::exchange(m_areaPressed, false);
        if (area == None) {
            m_taps.release(-1, None);
            return pressed;
        }
        // Only a left-button release that m_taps accepts for this row and area emits a signal; any
        // other release on an area is consumed without effect.
        if (e->button() != Qt::LeftButton || !m_taps.release(row, area))
            return true;
        if (area == Reply)
            Q_EMIT replyTapped(row);
        else
            Q_EMIT decisionTapped(row, area == Approve ? PlanApproved : PlanRejected);
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const bool over = areaAt(e->position().toPoint()) != None;
        m_table->viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The move still goes on to the table; only the cursor has been changed here.
        return false;
    }
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        int row = -1;
        // Only the reply area has a tip; the approve and reject areas show their full meaning as
        // text. Passing the area's rectangle makes Qt hide the tip once the cursor leaves it.
        if (areaAt(help->pos(), &row) == Reply) {
            QToolTip::showText(help->globalPos(), ReplyTip, m_table->viewport(), areaRect(row, Reply));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace vx::planning
