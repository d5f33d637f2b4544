/*
 * Shows one day's reports, the staff and the latest position records of one department, or of all
 * of them, in three tabs, and offers a form for adding an interaction. The screen loads staff,
 * profiles, reports and positions one after the other into its members and then builds the tabs
 * from them, so nothing but spinners shows until the load ends. The report tab filters prepared
 * cards and carries their measured heights along, while the two staff tabs paint groups as flat
 * rows through DetailGroupList. The form lives beside the screen and takes department, supervisors
 * and history from it. Every coroutine that touches a widget after waiting first checks that the
 * widget still exists.
 */
#include "projects/manager/projectviewscreen.h"

#include "projects/card_list.h"
#include "projects/manager/detail_group_list.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "projects/manager/manager_detail.h"
#include "projects/manager/manager_icons.h"
#include "session/user_credentials.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcManagerDetail, "vx.manager.detail")

using vx::manager::Glyph;

namespace {

// The first three are backgrounds for detailNotice, the last two tint the done and issue icons of
// the report cards and the staff records.
const QColor DetailErrorColour(0xF4, 0x43, 0x36);
const QColor DetailSuccessColour(0x4C, 0xAF, 0x50);
const QColor DetailWarningColour(0xFF, 0x98, 0x00);
const QColor DetailDoneColour(0x43, 0xA0, 0x47);
const QColor DetailIssueColour(0xFB, 0x8C, 0x00);
// Has three uses: the title when no department is given, the first entry of the category box, and
// a department value that coversAll() reads as "no restriction".
const QString DetailAll = QStringLiteral("Tất cả");
// Compared letter for letter with TrangThai when the staff tab counts a group's staffed members.
const QString DetailStaffed = QStringLiteral("Đang làm việc");

// A column's value as text; none when the row lacks it.
std::optional<QString> detailValue(const QVariantMap &row, const QString &key)
{
    // A key that is present with a null value counts as missing. An empty text is a value and is
    // returned, so callers that want to hide empty texts test for that themselves.
    const auto it = row.constFind(key);
    if (it == row.constEnd() || it.value().isNull())
        return std::nullopt;
    return it.value().toString();
}

// The fallback replaces a missing column only; an empty text in the row stays empty.
QString detailOr(const QVariantMap &row, const QString &key, const QString &fallback)
{
    return detailValue(row, key).value_or(fallback);
}

bool detailIsDone(const QVariantMap &row)
{
    // Compares an optional with a text, so a row without KetQua is unequal and counts as an open
    // issue.
    return detailValue(row, QStringLiteral("KetQua")) == QStringLiteral("✔️");
}

// ProjectName, else BoPhan, else the fallback.
QString detailProject(const QVariantMap &row, const QString &fallback)
{
    if (auto name = detailValue(row, QStringLiteral("ProjectName")))
        return *name;
    return detailOr(row, QStringLiteral("BoPhan"), fallback);
}

// Builds a wrapping label for row data. The style sheet is set only when a colour is given, so
// other labels keep the colour of their surroundings.
QLabel *detailLabel(const QString &text, QWidget *parent, int pixelSize = 14, bool bold = false,
    const QString &colour = {})
{
    auto *label = vx::ui::plainLabel(text, parent);
    // Row data may contain characters such as < or &; as plain text they appear as stored instead
    // of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

// A scrolling column for a tab's content.
QScrollArea *detailScroll(QWidget *content)
{
    auto *scroll = new QScrollArea;
    // Lets the content follow the viewport's width, so that long labels wrap. With the horizontal
    // bar switched off, wider content could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content widget.
    scroll->setWidget(content);
    return scroll;
}

// Shows a short message through the navigator found from the widget; when there is none, the
// message is dropped.
void detailNotice(QWidget *from, const QString &text, const QColor &colour)
{
    if (vx::Navigator *nav = vx::Navigator::of(from))
        nav->showSnackBar(text, colour, 4000);
}

// The staff sheet: a bottom sheet at 90 % of the window height that its
// handle drags between 50 % and 95 %.
class DetailStaffSheet final : public vx::ui::BarrierDialog {
public:
    explicit DetailStaffSheet(QWidget *parent = nullptr)
        : BarrierDialog(parent)
    {
        setObjectName(QStringLiteral("staffSheet"));
        setWindowFlag(Qt::FramelessWindowHint);
        // The selector names this one widget, so the background is not inherited by the labels and
        // buttons inside the sheet.
        setStyleSheet(QStringLiteral("#staffSheet { background: #FAFAFA; }"));
    }
    // Limits the share and moves the sheet at once, which makes a drag visible while it goes on. A
    // request of 1.2 ends as 0.95, one of 0.3 as 0.5.
    void setFraction(double fraction)
    {
        m_fraction = std::clamp(fraction, 0.5, 0.95);
        place();
    }
    double fraction() const { return m_fraction; }
    void place()
    {
        // The sheet is measured against the window that holds its parent. It is created without a
        // parent, so until it gets one this returns without placing anything.
        QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
        if (!host)
            return;
        const QRect area = host->geometry();
        const int height = int(area.height() * m_fraction);
        setFixedSize(area.width(), height);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. For a window from 0
        // to 999 and a share of 0.9 the height is 900 and the top is 999 + 1 - 900 = 100, so the
        // sheet ends flush with the window.
        move(area.left(), area.bottom() + 1 - height);
    }

protected:
    // Places the sheet again when it is shown, since the parent's window may not have been known
    // earlier. It runs after the base handler so that this geometry is the last one set.
    void showEvent(QShowEvent *event) override
    {
        BarrierDialog::showEvent(event);
        place();
    }

private:
    // Share of the window's height; setFraction() keeps it between 0.5 and 0.95.
    double m_fraction = 0.9;
};

// Grip at the top of the sheet that turns vertical mouse movement into a new share of the window's
// height. It remembers where the drag began and leaves limits and placement to
// DetailStaffSheet::setFraction().
class DetailSheetHandle final : public QWidget {
public:
    DetailSheetHandle(DetailStaffSheet *sheet)
        : QWidget(sheet)
        , m_sheet(sheet)
    {
        setFixedHeight(16);
        setCursor(Qt::SizeVerCursor);
        auto *row = new QHBoxLayout(this);
        // The margins and the bar fill the fixed height exactly: 6 + 4 + 6 = 16.
        row->setContentsMargins(0, 6, 0, 6);
        auto *bar = new QFrame(this);
        bar->setFixedSize(40, 4);
        bar->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
        row->addWidget(bar, 0, Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Global coordinates are needed because the handle moves along with the sheet; a local
        // position would shift under a resting pointer.
        m_startY = event->globalPosition().y();
        m_startFraction = m_sheet->fraction();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Without a window of positive height there is nothing to relate the movement to, and the
        // division below would fail.
        QWidget *host = m_sheet->parentWidget() ? m_sheet->parentWidget()->window() : nullptr;
        if (!host || host->height() <= 0)
            return;
        // Upward movement is positive. From y 800 to 700 in a window 1000 high gives 0.1, so a
        // sheet at 0.8 grows to 0.9. The sum starts from the share at the press, so steps do not
        // add up rounding or clamping errors.
        const double moved = (m_startY - event->globalPosition().y()) / host->height();
        m_sheet->setFraction(m_startFraction + moved);
    }

private:
    // Also this widget's parent, so the sheet owns the handle and not the other way round.
    DetailStaffSheet *m_sheet;
    double m_startY = 0;
    double m_startFraction = 0.9;
};

} // namespace

// Builds header and tabs, then starts loading. The backend address is read from the settings once,
// so a screen that is already open keeps the address it started with.
ProjectViewScreen::ProjectViewScreen(
    std::optional<QString> date, std::optional<QString> boPhan, QWidget *parent)
    : QWidget(parent)
    , m_date(std::move(date))
    , m_boPhan(std::move(boPhan))
    , m_baseUrl(vx::Settings::current().text(vx::setting::BackendUrl))
{
    setObjectName(QStringLiteral("ProjectViewScreen"));
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(
        this, QStringLiteral("Chi tiết ") + m_boPhan.value_or(DetailAll), &body);
    auto *interact = new QPushButton(QStringLiteral("Tương tác"), header);
    interact->setObjectName(QStringLiteral("interactionButton"));
    interact->setIcon(vx::manager::glyphIcon(Glyph::Comment, Qt::white, 18));
    interact->setFlat(true);
    interact->setCursor(Qt::PointingHandCursor);
    interact->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; border: none; padding: 4px 8px; font-size: 14px; }"));
    header->addWidget(interact);
    connect(interact, &QPushButton::clicked, this, &ProjectViewScreen::showInteractionForm);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("detailTabs"));
    const QList<QPair<QString, Glyph>> tabs {
        { QStringLiteral("Kết quả báo cáo"), Glyph::Clipboard },
        { QStringLiteral("Danh sách CN"), Glyph::People },
        { QStringLiteral("Báo cáo CN"), Glyph::Analytics },
    };
    for (const auto &[title, glyph] : tabs) {
        auto *stack = new QStackedWidget(m_tabs);
        auto *spinnerPage = new QWidget(stack);
        spinnerPage->setObjectName(QStringLiteral("loadingPage"));
        auto *centre = new QVBoxLayout(spinnerPage);
        centre->addWidget(new vx::ui::BusyRing(40, spinnerPage), 0, Qt::AlignCenter);
        // Page 0 is the spinner and page 1 the content. rebuildTabs() relies on these positions.
        stack->addWidget(spinnerPage);
        stack->addWidget(new QWidget(stack));
        m_tabStacks << stack;
        m_tabs->addTab(stack, vx::manager::glyphIcon(glyph, QColor(0x39, 0x49, 0xAB), 18), title);
    }
    body->addWidget(m_tabs, 1);

    // The stacks must be complete before this starts, because the load ends by exchanging pages in
    // them.
    vx::detach(loadAllData());
    // Supervisors belong to one department. When the screen covers all of them, the request waits
    // until a department is picked in the form. Dereferencing is allowed here because coversAll()
    // is true for a missing department.
    if (!coversAll())
        vx::detach(fetchGiamSatList(*m_boPhan));
}

ProjectViewScreen::~ProjectViewScreen()
{
    // The form is created without a Qt parent, so it is removed here explicitly. deleteLater()
    // leaves the deletion to the event loop, which lets a handler of the form that is still
    // running finish.
    if (m_form)
        m_form->deleteLater();
}

bool ProjectViewScreen::coversAll() const
{
    // A missing department and the label for "all" mean the same. The order of the tests matters,
    // since the second one dereferences the value.
    return !m_boPhan || *m_boPhan == DetailAll;
}

// Turns both spellings of "all departments" into an empty filter, so the label is not passed to
// the queries as if it were a department's name.
std::optional<QString> ProjectViewScreen::queryDepartment() const
{
    if (coversAll())
        return std::nullopt;
    return m_boPhan;
}

// The fixed choices of the form's topic box; the chosen text itself is what gets posted.
QStringList ProjectViewScreen::topics()
{
    return { QStringLiteral("Chất lượng"), QStringLiteral("Nhân sự"), QStringLiteral("Vật tư"),
        QStringLiteral("Máy móc"), QStringLiteral("An toàn"), QStringLiteral("Khác") };
}

QColor ProjectViewScreen::badgeColour(int staffed, int members)
{
    // Whole numbers, so 9 of 10 is exactly 90 %.
    const qint64 percentTimesMembers = qint64(staffed) * 100;
    // Compares staffed * 100 with 90 * members, which avoids a division. For 7 of 9 that is 700
    // against 810, which fails, and then 700 against 675 below, which gives the middle colour. A
    // group without members falls through to the last colour.
    if (members > 0 && percentTimesMembers >= 90 * qint64(members))
        return QColor(0xD2, 0xEB, 0xFF);
    if (members > 0 && percentTimesMembers >= 75 * qint64(members))
        return QColor(0xFF, 0xEC, 0xCF);
    return QColor(0xFF, 0xD2, 0xCF);
}

// Loads in a fixed order: the positions are matched against m_staff, so the staff list has to come
// first. The first two steps handle their own failures; the last two throw, and the loop catches
// each separately so that failed reports do not prevent the positions from loading. The tabs are
// built in either case, with whatever arrived.
QCoro::Task<> ProjectViewScreen::loadAllData()
{
    // The screen can be destroyed while a load is suspended. The guard lives in the coroutine's
    // own frame and is tested after each wait, before a member is touched.
    QPointer<ProjectViewScreen> self(this);
    m_loading = true;
    co_await loadStaffList();
    if (!self)
        co_return;
    co_await loadStaffBioData();
    if (!self)
        co_return;
    for (int step = 0; step < 2; ++step) {
        // The exception is kept until after the catch block, so that the check for a destroyed
        // screen comes first on success and on failure alike.
        std::exception_ptr failure;
        try {
            if (step == 0)
                co_await loadTaskHistory();
            else
                co_await loadVTHistory();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            qCWarning(lcManagerDetail).noquote()
                << "Error loading data: " + vx::describeError(failure);
    }
    // Must be cleared before rebuildTabs(), which reads it to choose between spinner and content.
    m_loading = false;
    rebuildTabs();
    Q_EMIT loaded();
}

// Replaces the staff list. A failed read is logged and leaves an empty list, so the later steps
// run with no staff instead of stopping the load.
QCoro::Task<> ProjectViewScreen::loadStaffList()
{
    QPointer<ProjectViewScreen> self(this);
    std::exception_ptr failure;
    QList<QVariantMap> rows;
    try {
        rows = co_await vx::manager::loadDetailStaff(queryDepartment());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        qCWarning(lcManagerDetail).noquote()
            << "Error loading staff list: " + vx::describeError(failure);
        rows.clear();
    }
    m_staff = rows;
    qCInfo(lcManagerDetail) << "Staff rows:" << m_staff.size();
}

// Indexes the staff profiles by MaNV for the tabs and the detail sheet. A failure is logged here
// and not passed on.
QCoro::Task<> ProjectViewScreen::loadStaffBioData()
{
    QPointer<ProjectViewScreen> self(this);
    std::exception_ptr failure;
    QList<QVariantMap> rows;
    try {
        rows = co_await vx::manager::loadDetailProfiles();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Rows without a code cannot be looked up and are skipped. For a repeated code the later row
    // replaces the earlier one. After a failure the list is empty and the loop does nothing.
    for (const QVariantMap &row : rows)
        if (auto code = detailValue(row, QStringLiteral("MaNV")))
            m_profiles.insert(*code, row);
    // Profiles hold identity, insurance and bank data: only their count is logged.
    if (failure)
        qCWarning(lcManagerDetail).noquote()
            << "Error loading staff profiles: " + vx::describeError(failure);
    else
        qCInfo(lcManagerDetail) << "Staff profiles indexed:" << m_profiles.size();
}

// Has no handler of its own: a failed read leaves the earlier reports in place and is logged by
// loadAllData().
QCoro::Task<> ProjectViewScreen::loadTaskHistory()
{
    QPointer<ProjectViewScreen> self(this);
    const QList<QVariantMap> rows
        = co_await vx::manager::loadDetailReports(m_date, queryDepartment());
    if (!self)
        co_return;
    m_reports = rows;
    // Cards, row map and heights are all indexed by position in m_reports. rebuildReportList()
    // notices a new set only by a differing count, so without this clearing a new set of equal
    // size would show the old cards.
    m_reportCards.clear();
    m_shownReportRows.clear();
    m_cardHeights.clear();
    // A usable width is at least 1, so -1 matches none and forces fresh measuring.
    m_cardHeightsWidth = -1;
    qCInfo(lcManagerDetail) << "Reports of the day:" << m_reports.size();
}

// Finds the latest record of each staff member and keeps one entry per code in m_latest, in the
// order in which the codes first matched. Failures pass through to loadAllData().
QCoro::Task<> ProjectViewScreen::loadVTHistory()
{
    QPointer<ProjectViewScreen> self(this);
    // Emptied before the wait, so a failed read leaves no records from an earlier load.
    m_latest.clear();
    const QList<QVariantMap> staff = m_staff;
    // One read for every worker; each worker's row as their own read gives it.
    const std::optional<QString> department = queryDepartment();
    const vx::manager::LatestPositions latest = co_await vx::manager::loadLatestPositions(department);
    if (!self)
        co_return;
    QHash<QString, qsizetype> placed; // a code's entry: a later staff row of it takes its place
    // With staff rows A in X, B in X and A in Y, all of them with records, the result is A, B: A
    // keeps its first place but carries the record from Y. If A has no record in Y, the one from X
    // stays.
    for (const QVariantMap &row : staff) {
        const auto code = detailValue(row, QStringLiteral("MaNV"));
        const auto boPhan = detailValue(row, QStringLiteral("BoPhan"));
        if (!code || !boPhan)
            continue;
        // The key is the pair of code and department, so one person listed under two departments
        // can have two different records.
        const auto found = latest.constFind({ *code, *boPhan });
        if (found == latest.cend())
            continue;
        if (const auto at = placed.constFind(*code); at != placed.cend()) {
            m_latest[*at].second = *found;
        } else {
            placed.insert(*code, m_latest.size());
            m_latest.append({ *code, *found });
        }
    }
}

// Returns the rows to the caller and uses no member after the wait, so it needs no guard of its
// own. A failure is logged and gives an empty list, which looks to the caller like a history
// without entries.
QCoro::Task<QList<QVariantMap>> ProjectViewScreen::loadInteractionHistory()
{
    try {
        co_return co_await vx::manager::loadDetailInteractions(m_date, queryDepartment());
    } catch (...) {
        qCWarning(lcManagerDetail).noquote()
            << "Error loading interaction history: " + vx::describeError(std::current_exception());
    }
    co_return {};
}

// Fetches the supervisors of a department, stores them and announces them to an open form. The
// name is taken by value, because the coroutine still needs it after the wait, when the caller's
// string may be gone.
QCoro::Task<> ProjectViewScreen::fetchGiamSatList(QString department)
{
    // A known department is answered without a request. The signal is sent here too, since the
    // form refills its box only through it.
    if (m_supervisorCache.contains(department)) {
        m_supervisors = m_supervisorCache.value(department);
        Q_EMIT supervisorsChanged(m_supervisors);
        co_return;
    }
    QPointer<ProjectViewScreen> self(this);
    const QString base = m_baseUrl;
    std::optional<QStringList> names;
    std::exception_ptr failure;
    try {
        names = co_await vx::manager::fetchSupervisors(base, department);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failed request is logged but not cached, so choosing the department again asks the server
    // again.
    if (failure) {
        qCWarning(lcManagerDetail).noquote()
            << "Error fetching giam sat list: " + vx::describeError(failure);
        co_return;
    }
    if (!names)
        co_return;
    m_supervisorCache.insert(department, *names);
    m_supervisors = *names;
    Q_EMIT supervisorsChanged(m_supervisors);
}

// Lists the names the form offers, without repeats and in the order of the staff rows. The list is
// empty when the screen shows a single department, as the form then has no department box.
QStringList ProjectViewScreen::formDepartmentChoices() const
{
    if (!coversAll())
        return {};
    QStringList choices;
    for (const QVariantMap &row : m_staff) {
        // The same preference as in detailProject(), but a row with neither column is left out
        // here instead of getting a fallback name.
        const auto name = detailValue(row, QStringLiteral("ProjectName"))
            ? detailValue(row, QStringLiteral("ProjectName"))
            : detailValue(row, QStringLiteral("BoPhan"));
        if (name && !choices.contains(*name))
            choices << *name;
    }
    return choices;
}

// The choice is kept in the screen, so a form opened later starts with it again.
void ProjectViewScreen::chooseFormDepartment(const QString &department)
{
    m_formDepartment = department;
    vx::detach(fetchGiamSatList(department));
}

// Applies the same two filters as rebuildReportList(); a change to one has to be made in the
// other. With a category chosen, a report without PhanLoai is left out, since a missing value
// equals no text.
QList<QVariantMap> ProjectViewScreen::shownReports() const
{
    QList<QVariantMap> shown;
    for (const QVariantMap &row : m_reports) {
        if (m_category && detailValue(row, QStringLiteral("PhanLoai")) != m_category)
            continue;
        if (m_issuesOnly && detailIsDone(row))
            continue;
        shown << row;
    }
    return shown;
}

// Sets the filter from code. setCurrentIndex() does not emit activated, so the box's handler stays
// silent and the list is rebuilt here.
void ProjectViewScreen::chooseCategory(const std::optional<QString> &category)
{
    m_category = category;
    if (m_categoryBox) {
        const int index = category ? m_categoryBox->findText(*category) : 0;
        m_categoryBox->setCurrentIndex(std::max(index, 0));
    }
    rebuildReportList();
}

// Unlike the category box, the chip emits toggled when it is set from code, so its handler runs as
// well. The last call covers the cases where the chip already matches or does not exist yet.
void ProjectViewScreen::setIssuesOnly(bool on)
{
    m_issuesOnly = on;
    if (m_issuesChip && m_issuesChip->isChecked() != on)
        m_issuesChip->setChecked(on);
    rebuildReportList();
}

void ProjectViewScreen::rebuildTabs()
{
    // The order must be the same as that of the tabs in the constructor, because pages and stacks
    // are paired by index.
    const QList<QWidget *> pages { buildReportListTab(), buildStaffListTab(), buildReportTab() };
    for (int i = 0; i < m_tabStacks.size(); ++i) {
        QStackedWidget *stack = m_tabStacks[i];
        QWidget *old = stack->widget(1);
        // addWidget() appends, so the new page gets index 1 only because the old one has been
        // taken out first. removeWidget() does not delete the page, hence the deleteLater() after
        // it.
        stack->removeWidget(old);
        old->deleteLater();
        stack->addWidget(pages[i]);
        stack->setCurrentIndex(m_loading ? 0 : 1);
    }
}

// Builds the filter row and the card list anew and restores the chosen filters from m_category and
// m_issuesOnly, so they outlast a rebuild of the tabs.
QWidget *ProjectViewScreen::buildReportListTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("reportListTab"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(8);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(12);
    filters->addWidget(detailLabel(QStringLiteral("Phân loại"), page, 14, true));
    m_categoryBox = new QComboBox(page);
    m_categoryBox->setObjectName(QStringLiteral("categoryBox"));
    QStringList categories { DetailAll };
    // Collects the categories that occur, each once. mid(1) leaves the "all" entry out of the
    // comparison, so a report category with that same text still gets its own entry.
    for (const QVariantMap &row : m_reports)
        if (auto category = detailValue(row, QStringLiteral("PhanLoai"));
            category && !categories.mid(1).contains(*category))
            categories << *category;
    m_categoryBox->addItems(categories);
    // indexOf() counts without the "all" entry, so 1 is added for the box. With categories A and
    // B, a chosen B is found at 1 and selected at 2; no choice gives -1 and therefore 0.
    const int chosen = m_category ? int(categories.mid(1).indexOf(*m_category)) : -1;
    m_categoryBox->setCurrentIndex(chosen + 1);
    // activated reports choices by the user only. Entry 0 removes the filter; the others filter by
    // their text.
    connect(m_categoryBox, &QComboBox::activated, this, [this](int index) {
        m_category
            = index <= 0 ? std::nullopt : std::optional<QString>(m_categoryBox->itemText(index));
        rebuildReportList();
    });
    filters->addWidget(m_categoryBox, 1);
    m_issuesChip = new QPushButton(QStringLiteral("Chỉ hiện vấn đề"), page);
    m_issuesChip->setObjectName(QStringLiteral("issuesChip"));
    m_issuesChip->setCheckable(true);
    // Set before the handler is connected; otherwise restoring the state would trigger a rebuild
    // while m_reportList still refers to the previous tab's list.
    m_issuesChip->setChecked(m_issuesOnly);
    m_issuesChip->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 12px;"
        " background: white; }"
        " QPushButton:checked { background: #FFE0B2; border-color: #FB8C00; }"));
    connect(m_issuesChip, &QPushButton::toggled, this, [this](bool on) {
        m_issuesOnly = on;
        rebuildReportList();
    });
    filters->addWidget(m_issuesChip);
    column->addLayout(filters);

    m_reportList = new vx::projects::CardListView(page);
    m_reportList->setObjectName(QStringLiteral("reportList"));
    column->addWidget(m_reportList, 1);
    // Needs m_reportList to point at the new list, so it comes after its creation.
    rebuildReportList();
    return page;
}

// Fills the list with the cards that pass the filters. Cards are prepared once per loaded set, and
// heights already measured move with their report: they are saved under the report's index first,
// then given back under the new row numbers.
void ProjectViewScreen::rebuildReportList()
{
    if (!m_reportList)
        return;
    // loadTaskHistory() empties the cards, so the counts differ after a load and the cards are
    // made again. Changing a filter leaves the counts equal and reuses them.
    if (m_reportCards.size() != m_reports.size()) {
        m_reportCards.clear();
        m_reportCards.reserve(m_reports.size());
        for (const QVariantMap &row : m_reports)
            m_reportCards.append(reportCardRow(row));
        // One slot per report, by its index in m_reports; -1 means not measured yet.
        m_cardHeights.assign(size_t(m_reports.size()), -1);
        m_shownReportRows.clear();
    }
    // Keep the heights the list measured for the rows it shows (a closed card
    // is as tall as before at the same width), so that the rows shown again
    // are not measured again.
    vx::projects::CardListModel *model = m_reportList->cardModel();
    // The width a card really gets, with the inset taken off on both sides. It stays at least 1
    // for a list that has not been laid out.
    const int width = std::max(1, m_reportList->viewport()->width() - 2 * m_reportList->inset());
    // Heights hold for one width only, since text wraps differently at another. A new list also
    // holds none of the rows that m_shownReportRows describes, so nothing can be read back from
    // it.
    if (width != m_cardHeightsWidth || m_measuredList != m_reportList) {
        std::fill(m_cardHeights.begin(), m_cardHeights.end(), -1);
        m_cardHeightsWidth = width;
        m_measuredList = m_reportList;
    } else {
        const int shownRows = std::min(model->rowCount(), int(m_shownReportRows.size()));
        // Translates list rows to reports. If reports 0, 2 and 5 are shown, the height of list row
        // 1 is saved for report 2. An opened card is skipped, because its height includes more
        // than the closed card has.
        for (int i = 0; i < shownRows; ++i) {
            const int h = model->row(i).expanded ? -1 : model->cachedHeight(i, width);
            if (h >= 0)
                m_cardHeights[size_t(m_shownReportRows[size_t(i)])] = h;
        }
    }
    QList<vx::projects::CardRow> rows;
    // Filled again in step with the rows below, so that entry i names the report behind list row
    // i.
    m_shownReportRows.clear();
    for (qsizetype i = 0; i < m_reports.size(); ++i) {
        const QVariantMap &row = m_reports[i];
        if (m_category && detailValue(row, QStringLiteral("PhanLoai")) != m_category)
            continue;
        if (m_issuesOnly && detailIsDone(row))
            continue;
        rows.append(m_reportCards[i]);
        m_shownReportRows.push_back(i);
    }
    // The saved heights can go back only after this call, as they are stored under the row numbers
    // of the new set.
    m_reportList->setRows(std::move(rows));
    model->cachedHeight(0, width); // the model measures at this width from now on
    for (size_t i = 0; i < m_shownReportRows.size(); ++i)
        if (const int h = m_cardHeights[size_t(m_shownReportRows[i])]; h >= 0)
            model->storeHeight(int(i), width, h);
}

// Turns one report into a card: project, details and author with time as its lines, the further
// columns as its body. It depends on the row alone, so the result can be reused for every filter
// setting.
vx::projects::CardRow ProjectViewScreen::reportCardRow(const QVariantMap &row)
{
    using vx::projects::CardLine;
    static const QColor Text(0x21, 0x21, 0x21), Grey(0x75, 0x75, 0x75), Blue(0x1E, 0x88, 0xE5);
    vx::projects::CardRow card;
    card.id = detailOr(row, QStringLiteral("UID"), QString());
    card.border = QColor(0xE0, 0xE0, 0xE0);
    card.borderWidth = 1;
    card.padding = QMargins(12, 8, 12, 8);
    const bool done = detailIsDone(row);
    // Two icons shared by every card (a pixmap copy shares its data).
    static const QPixmap DoneIcon = vx::manager::glyphIcon(Glyph::CheckCircle, DetailDoneColour, 24).pixmap(24, 24);
    static const QPixmap IssueIcon = vx::manager::glyphIcon(Glyph::Warning, DetailIssueColour, 24).pixmap(24, 24);
    card.leading = done ? DoneIcon : IssueIcon;
    card.leadingName = done ? QStringLiteral("doneIcon") : QStringLiteral("issueIcon");
    // The author is StaffName, or NguoiDung when that column is missing.
    const QString staff = detailValue(row, QStringLiteral("StaffName"))
                              .value_or(detailOr(row, QStringLiteral("NguoiDung"), QString()));
    card.lines = {
        CardLine { detailProject(row, QString()), 12, true, Blue, true, QStringLiteral("reportProject") },
        CardLine { detailOr(row, QStringLiteral("ChiTiet"), QStringLiteral("No details")), 14, false, Text, true,
            QStringLiteral("reportDetails") },
        CardLine { staff + QStringLiteral(" - ") + detailOr(row, QStringLiteral("Gio"), QString()), 12, false, Grey,
            true, QStringLiteral("reportStaff") },
    };
    const QList<QPair<QString, QString>> extras {
        { QStringLiteral("Chi tiết bổ sung: "), QStringLiteral("ChiTiet2") },
        { QStringLiteral("Phân loại: "), QStringLiteral("PhanLoai") },
        { QStringLiteral("Giải pháp: "), QStringLiteral("GiaiPhap") },
    };
    // A missing column adds no line, whereas the location below is added in any case, with N/A as
    // its fallback.
    for (const auto &[label, key] : extras)
        if (auto value = detailValue(row, key))
            card.body.append(CardLine { label + *value, 13, false, Text, true });
    card.body.append(CardLine {
        QStringLiteral("Vị trí: ") + detailOr(row, QStringLiteral("ViTri"), QStringLiteral("N/A")), 13, false, Grey,
        true });
    return card;
}

// Groups the staff by project and counts in each group how many have the staffed state in their
// latest record. Name and state come from the profile and the latest record, looked up by the
// member's code.
QWidget *ProjectViewScreen::buildStaffListTab()
{
    using vx::manager::DetailGroupList;
    QMap<QString, QList<QVariantMap>> groups; // ascending by name
    for (const QVariantMap &row : m_staff)
        groups[detailProject(row, QStringLiteral("Unknown"))] << row;
    // m_latest is an ordered list; the hash allows a lookup per member without searching it each
    // time.
    QHash<QString, QVariantMap> latest;
    for (const auto &[code, record] : m_latest)
        latest.insert(code, record);

    QList<DetailGroupList::Group> shown;
    shown.reserve(groups.size());
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QList<QVariantMap> &members = it.value();
        int staffed = 0;
        for (const QVariantMap &member : members) {
            const QString code = detailOr(member, QStringLiteral("MaNV"), QString());
            if (latest.contains(code)
                && detailValue(latest.value(code), QStringLiteral("TrangThai")) == DetailStaffed)
                ++staffed;
        }
        // With 2 of 3 members staffed the badge reads "2 đủ" over "3 nhân viên", and as 200 is
        // below 75 * 3 = 225 it gets the last colour of badgeColour().
        DetailGroupList::Group group { it.key(),
            QStringLiteral("%1 đủ\n%2 nhân viên").arg(staffed).arg(members.size()),
            badgeColour(staffed, int(members.size())) };
        group.items.reserve(members.size());
        for (const QVariantMap &member : members) {
            const auto code = detailValue(member, QStringLiteral("MaNV"));
            const QVariantMap profile = code ? m_profiles.value(*code) : QVariantMap();
            DetailGroupList::Item item {
                detailOr(member, QStringLiteral("VT"), QStringLiteral("N/A")),
                detailOr(profile, QStringLiteral("Ho_ten"), QStringLiteral("Unknown")),
                { QStringLiteral("MNV: ") + code.value_or(QStringLiteral("N/A")) },
            };
            // Members without a latest record get no chip, which also makes their row shorter in
            // itemContentHeight().
            if (code && latest.contains(*code)) {
                const QVariantMap record = latest.value(*code);
                item.chip = detailOr(record, QStringLiteral("TrangThai"), QString()) + QStringLiteral(" - ")
                    + detailOr(record, QStringLiteral("Ngay"), QString());
            }
            // The whole staff row travels with the item, so a tap can open the details without
            // working back from row numbers.
            item.source = member;
            group.items.append(std::move(item));
        }
        shown.append(std::move(group));
    }
    auto *list = new DetailGroupList(DetailGroupList::Look::Staff);
    list->setObjectName(QStringLiteral("staffListTab"));
    list->setGroups(std::move(shown));
    list->onItemTap = [this](const DetailGroupList::Item &item) { showStaffDetails(item.source); };
    m_staffList = list;
    return list;
}

// Lists the latest records by project. Groups appear in the order in which m_latest first mentions
// them, not by name as in the staff tab.
QWidget *ProjectViewScreen::buildReportTab()
{
    using vx::manager::DetailGroupList;
    QHash<QString, QString> projectOf;
    // When a code occurs in several staff rows, the first one decides its project.
    for (const QVariantMap &staff : m_staff)
        if (auto code = detailValue(staff, QStringLiteral("MaNV")); code && !projectOf.contains(*code))
            projectOf.insert(*code, detailProject(staff, QStringLiteral("Unknown Project")));

    QList<DetailGroupList::Group> shown;
    // Holds positions instead of pointers, because appending to the list of groups may move the
    // groups in memory.
    QHash<QString, int> groupIndex;
    for (const auto &[code, record] : m_latest) {
        const QString group = projectOf.value(code, QStringLiteral("Unknown Project"));
        auto found = groupIndex.constFind(group);
        if (found == groupIndex.constEnd()) {
            // The size before appending is the index the new group is about to get.
            found = groupIndex.insert(group, int(shown.size()));
            shown.append(DetailGroupList::Group { group, QString(), QColor(0xE8, 0xEA, 0xF6) });
        }
        const QString state = detailOr(record, QStringLiteral("TrangThai"), QString());
        const QString ngay = detailOr(record, QStringLiteral("Ngay"), QString());
        // The first ten characters are read as yyyy-MM-dd, which drops a time that may follow. If
        // they are not a valid day, the stored text is shown unchanged.
        const QDate day = QDate::fromString(ngay.left(10), Qt::ISODate);
        DetailGroupList::Item item {
            QString(),
            detailOr(m_profiles.value(code), QStringLiteral("Ho_ten"), QStringLiteral("Unknown")),
            { QStringLiteral("Mã NV: ") + code, QStringLiteral("Trạng thái: ") + state,
                QStringLiteral("Thời gian: ") + (day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : ngay)
                    + QLatin1Char(' ') + detailOr(record, QStringLiteral("Gio"), QString()) },
        };
        const QString hoTro = detailOr(record, QStringLiteral("HoTro"), QString());
        // Missing and empty values look the same here, so neither leaves a label without content.
        // The same holds for PhuongAn below.
        if (!hoTro.isEmpty())
            item.lines << QStringLiteral("Hỗ trợ: ") + hoTro;
        const QString phuongAn = detailOr(record, QStringLiteral("PhuongAn"), QString());
        if (!phuongAn.isEmpty())
            item.lines << QStringLiteral("Phương án: ") + phuongAn;
        // Green only for "Active".
        item.icon = state == QStringLiteral("Active") ? QStringLiteral("doneIcon") : QStringLiteral("issueIcon");
        shown[*found].items.append(std::move(item));
    }
    // The badges are written last, when the groups have received all their records and the counts
    // are final.
    for (DetailGroupList::Group &group : shown)
        group.badge = QStringLiteral("%1 nhân viên").arg(group.items.size());
    auto *list = new DetailGroupList(DetailGroupList::Look::Records);
    list->setObjectName(QStringLiteral("staffReportTab"));
    list->setGroups(std::move(shown));
    m_recordList = list;
    return list;
}

// Opens the detail sheet for a staff row. It needs a profile for the row's code and a navigator,
// and otherwise returns before a widget is made. Position and department come from the staff row,
// the other values from the profile.
void ProjectViewScreen::showStaffDetails(const QVariantMap &staff)
{
    const QString code = detailOr(staff, QStringLiteral("MaNV"), QString());
    const auto found = m_profiles.constFind(code);
    if (found == m_profiles.constEnd()) {
        qCInfo(lcManagerDetail).noquote() << "No staffBio found for MaNV: " + code;
        return;
    }
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    // A reference into m_profiles. It is used only while the texts are copied into labels, before
    // the dialog is shown.
    const QVariantMap &profile = found.value();
    // Missing values appear as N/A, so each section has the same rows for everyone.
    const auto item = [](const QString &label, const std::optional<QString> &value) {
        return QPair<QString, QString>(label, value.value_or(QStringLiteral("N/A")));
    };
    const auto p = [&](const char *key) { return detailValue(profile, QLatin1String(key)); };
    const QList<QPair<QString, QList<QPair<QString, QString>>>> sections {
        { QStringLiteral("Thông tin cơ bản"),
            { item(QStringLiteral("Mã NV"), p("MaNV")),
                item(QStringLiteral("Chức vụ"), p("Chuc_vu")),
                item(QStringLiteral("Vị trí"), detailValue(staff, QStringLiteral("VT"))),
                item(QStringLiteral("Bộ phận"), detailValue(staff, QStringLiteral("BoPhan"))),
                item(QStringLiteral("Ngày vào"), p("Ngay_vao")),
                item(QStringLiteral("Loại hình"), p("Loai_hinh_lao_dong")),
                item(QStringLiteral("Tình trạng"), p("Tinh_trang")) } },
        { QStringLiteral("Thông tin cá nhân"),
            { item(QStringLiteral("Ngày sinh"), p("Ngay_sinh")),
                item(QStringLiteral("Tuổi"), p("Tuoi")),
                item(QStringLiteral("Giới tính"), p("Gioi_tinh")),
                item(QStringLiteral("CCCD"), p("Can_cuoc_cong_dan")),
                item(QStringLiteral("Ngày cấp"), p("Ngay_cap")),
                item(QStringLiteral("Nơi cấp"), p("Noi_cap")),
                item(QStringLiteral("Điện thoại"), p("SDT")),
                item(QStringLiteral("Email"), p("Email")),
                item(QStringLiteral("Dân tộc"), p("Dan_toc")),
                item(QStringLiteral("Trình độ"), p("Trinh_do")),
                item(QStringLiteral("Chuyên ngành"), p("Chuyen_nganh")) } },
        { QStringLiteral("Thông tin BHXH"),
            { item(QStringLiteral("Số BHXH"), p("So_BHXH")),
                item(QStringLiteral("Bắt đầu BHXH"), p("Bat_dau_tham_gia_BHXH")),
                item(QStringLiteral("Số thẻ BHYT"), p("So_the_BHYT")),
                item(QStringLiteral("Số thẻ BH hưu trí"), p("So_the_BH_huu_tri")) } },
        { QStringLiteral("Thông tin ngân hàng"),
            { item(QStringLiteral("Số tài khoản"), p("So_tai_khoan")),
                item(QStringLiteral("Ngân hàng"), p("Ngan_hang")),
                item(QStringLiteral("MST"), p("Ma_so_thue")) } },
        { QStringLiteral("Địa chỉ"),
            { item(QStringLiteral("Thường trú"), p("Thuong_tru")),
                item(QStringLiteral("Liên lạc"), p("Dia_chi_lien_lac")),
                item(QStringLiteral("Nguyên quán"), p("Nguyen_quan")) } },
        { QStringLiteral("Thông tin thêm"),
            { item(QStringLiteral("Ghi chú"), p("Ghi_chu")),
                item(QStringLiteral("Tình trạng hồ sơ"), p("Tinh_trang_ho_so")),
                item(QStringLiteral("Hồ sơ còn thiếu"), p("Ho_so_con_thieu")),
                item(QStringLiteral("Quá trình"), p("Qua_trinh")) } },
    };

    // Created without a parent, so the sheet's size is settled later, by place() when it is shown.
    auto *sheet = new DetailStaffSheet;
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DetailSheetHandle(sheet));
    auto *head = new QHBoxLayout;
    head->setContentsMargins(16, 4, 8, 8);
    auto *name = detailLabel(
        detailOr(profile, QStringLiteral("Ho_ten"), QStringLiteral("Unknown")), sheet, 22, true);
    name->setObjectName(QStringLiteral("sheetTitle"));
    head->addWidget(name, 1);
    auto *close = new QToolButton(sheet);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->done(0); });
    head->addWidget(close);
    column->addLayout(head);

    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 0, 16, 16);
    list->setSpacing(12);
    for (const auto &[title, rows] : sections) {
        auto *card = new QFrame(content);
        card->setObjectName(QStringLiteral("infoSection"));
        card->setAccessibleName(title);
        // The selector matches the frame's object name, so the labels inside do not get a border
        // of their own.
        card->setStyleSheet(QStringLiteral(
            "#infoSection { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
        auto *lines = new QVBoxLayout(card);
        lines->setContentsMargins(12, 10, 12, 10);
        lines->setSpacing(4);
        lines->addWidget(detailLabel(title, card, 16, true, "#3949AB"));
        for (const auto &[label, value] : rows) {
            auto *line = detailLabel(label + QStringLiteral(": ") + value, card, 13);
            line->setObjectName(QStringLiteral("infoRow"));
            lines->addWidget(line);
        }
        list->addWidget(card);
    }
    // Takes up spare height, so that the sections stay at the top with their natural height.
    list->addStretch(1);
    column->addWidget(detailScroll(content), 1);
    nav->showDialog(sheet);
}

// Opens the form and remembers it in m_form, which the destructor needs because the form is not a
// child of this screen.
void ProjectViewScreen::showInteractionForm()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *form = new InteractionForm(this);
    m_form = form;
    nav->showDialog(form);
    // The window is known only now.
    if (QWidget *host = form->parentWidget() ? form->parentWidget()->window() : nullptr)
        form->setFixedHeight(int(host->height() * 0.9));
}

// The staff tabs' painted groups.

namespace vx::manager {

namespace {

// These measures in pixels are used for the row heights as well as for painting. A sum changed in
// one place must be changed in the other, or text gets cut off or leaves gaps.
constexpr int GroupInset = 12; // the tab's margin at the left and right
constexpr int CardBorder = 1;
constexpr int CardPadX = 12;
constexpr int CardPadY = 8;
constexpr int HeaderToBody = 10;
constexpr int ItemGap = 6;
constexpr int Circle = 44;
constexpr int RecordIcon = 24;
constexpr int TextGap = 2;

// The pixmaps are made on first use and then shared. As locals they are created only once painting
// starts, when the GUI application a QPixmap needs is running.
const QPixmap &recordIcon(bool done)
{
    static const QPixmap Done = glyphIcon(Glyph::CheckCircle, DetailDoneColour, RecordIcon).pixmap(RecordIcon, RecordIcon);
    static const QPixmap Issue = glyphIcon(Glyph::Warning, DetailIssueColour, RecordIcon).pixmap(RecordIcon, RecordIcon);
    return done ? Done : Issue;
}

// The width inside a card, without margin, border and padding on both sides. A view 400 wide
// leaves 400 - 24 - 26 = 350; a very narrow one still gives 1.
int contentWidth(int width)
{
    return std::max(1, width - 2 * GroupInset - 2 * (CardBorder + CardPadX));
}

// Serves both the measured row height and the painted pill, so the two agree.
int chipHeight()
{
    return QFontMetrics(vx::projects::paint::font(11)).height() + 4;
}

} // namespace

// Connects the painted view to the groups. Each view row is looked up in m_entries, where a header
// has item -1; heights, painting, tap areas and row text all go through that table.
DetailGroupList::DetailGroupList(Look look, QWidget *parent)
    : PaintedRowsView(parent)
    , m_look(look)
{
    rowTaps = false;
    rowHeight = [this](int row, int width) { return entryHeight(row, width); };
    paintRow = [this](QPainter &p, int row, const QRect &rect, bool) { paintEntry(p, row, rect); };
    // Says which parts of a row react to a tap. Headers do in both looks, items only in the Staff
    // look, so a tap on a record has no effect.
    areas = [this](int row, const QRect &rect) {
        QList<Area> out;
        if (row < 0 || row >= m_entries.size())
            return out;
        if (m_entries[row].item < 0)
            out.append(Area { QStringLiteral("header"), headerRect(row, rect) });
        else if (m_look == Look::Staff)
            out.append(Area { QStringLiteral("member"), itemRect(row, rect) });
        return out;
    };
    // A row's content as plain text. The line break in a badge becomes a space, which keeps a
    // header on one line.
    rowText = [this](int row) -> QString {
        const Entry &e = m_entries.at(row);
        const Group &g = m_groups.at(e.group);
        if (e.item < 0)
            return g.title + QLatin1Char(' ') + QString(g.badge).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const Item &item = g.items.at(e.item);
        QStringList parts { item.title };
        parts << item.lines;
        if (!item.chip.isEmpty())
            parts << item.chip;
        return parts.join(QLatin1Char('\n'));
    };
    connect(this, &PaintedRowsView::tapped, this, [this](int row, const QString &area) {
        if (row < 0 || row >= m_entries.size())
            return;
        // A copy, because setExpanded() rebuilds m_entries and a reference into it would not
        // survive that.
        const Entry e = m_entries[row];
        // A tap on a header switches its group. For a member, the handler receives a reference
        // into m_groups, which holds only until the groups are replaced.
        if (area == QLatin1String("header"))
            setExpanded(e.group, !m_groups[e.group].expanded);
        else if (area == QLatin1String("member") && e.item >= 0 && onItemTap)
            onItemTap(m_groups[e.group].items[e.item]);
    });
}

// Replaces the content; which groups start open is taken from the groups passed in.
void DetailGroupList::setGroups(QList<Group> groups)
{
    m_groups = std::move(groups);
    rebuildEntries();
}

// Opens or closes one group. An index out of range or a state that already applies changes nothing
// and avoids a new layout.
void DetailGroupList::setExpanded(int group, bool expanded)
{
    if (group < 0 || group >= m_groups.size() || m_groups[group].expanded == expanded)
        return;
    // Opening a group keeps the rows above it where they were.
    const int scrolled = verticalScrollBar()->value();
    m_groups[group].expanded = expanded;
    rebuildEntries();
    // Lays the rows out now, so that the scroll bar has its new range before the old position is
    // set. With the outdated range the value could be cut off.
    doItemsLayout();
    verticalScrollBar()->setValue(scrolled);
}

// Finds the view row of a group's header, or -1 for an unknown group. The rows have to be
// searched, since open groups above shift it.
int DetailGroupList::headerRow(int group) const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries[row].group == group && m_entries[row].item < 0)
            return row;
    return -1;
}

// Uses the rule of rebuildEntries() that items directly follow their header. With group 0 closed
// and group 1 open, header 1 is row 1 and its item 2 is row 1 + 1 + 2 = 4. A closed group has no
// item rows and gives -1.
int DetailGroupList::itemRow(int group, int item) const
{
    const int header = headerRow(group);
    // The header test comes first because it also proves that the group index is valid for the
    // accesses after it.
    if (header < 0 || !m_groups[group].expanded || item < 0 || item >= m_groups[group].items.size())
        return -1;
    return header + 1 + item;
}

// Flattens the groups into view rows. Two groups of 2 and 3 items with only the second open give
// (0,-1), (1,-1), (1,0), (1,1), (1,2). It must run after each change to the groups or their open
// state, as the callbacks trust this table.
void DetailGroupList::rebuildEntries()
{
    m_entries.clear();
    for (int g = 0; g < m_groups.size(); ++g) {
        m_entries.append({ g, -1 });
        if (m_groups[g].expanded)
            for (int i = 0; i < m_groups[g].items.size(); ++i)
                m_entries.append({ g, i });
    }
    setRowCount(int(m_entries.size()));
    relayoutRows();
}

// Only headers have space above them: the tab's margin for the first card, 8 for the others. Items
// get their distance from the bottom gap of the row before.
int DetailGroupList::topGap(const Entry &e) const
{
    if (e.item >= 0)
        return 0;
    return e.group == 0 ? GroupInset : 8;
}

// Below the card's end: the card's padding and border, and the tab's margin
// under the last card; between items, their spacing.
int DetailGroupList::bottomGap(const Entry &e) const
{
    const Group &g = m_groups.at(e.group);
    // An open group without items is treated like a closed one, so its header row draws the end of
    // the card itself.
    const bool open = g.expanded && !g.items.isEmpty();
    const bool ends = e.item < 0 ? !open : e.item == g.items.size() - 1;
    if (!ends)
        return e.item < 0 ? HeaderToBody : ItemGap;
    // For the last group this is 8 + 1 + 12 = 21, for the groups before it 9.
    return CardPadY + CardBorder + (e.group == m_groups.size() - 1 ? GroupInset : 0);
}

// As wide as the longest line plus 8 on each side, and as high as its lines plus 4 above and
// below. An empty badge still counts as one line.
QSize DetailGroupList::badgeSize(const QString &badge) const
{
    const QFontMetrics fm(vx::projects::paint::font(12));
    int wide = 0;
    const QStringList lines = badge.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        wide = std::max(wide, fm.horizontalAdvance(line));
    return { wide + 16, int(lines.size()) * fm.height() + 8 };
}

// The title wraps in the space left by the badge and a gap of 10, and the taller of the two sets
// the height. paintEntry() computes the same title width; they have to stay equal.
int DetailGroupList::headerContentHeight(const Group &g, int width) const
{
    const QSize badge = badgeSize(g.badge);
    const int titleWidth = std::max(1, contentWidth(width) - badge.width() - 10);
    return std::max(
        badge.height(), vx::projects::paint::textHeight(g.title, vx::projects::paint::font(15, true), titleWidth, 100));
}

int DetailGroupList::itemContentHeight(const Item &item, int width) const
{
    using vx::projects::paint::font;
    using vx::projects::paint::textHeight;
    const int inner = contentWidth(width);
    if (m_look == Look::Staff) {
        // Border, padding, circle and gap are taken off: from 350 that leaves 350 - 2 - 16 - 44 -
        // 10 = 278 for the text, the same width that paintEntry() gets from its rectangles.
        const int textWidth = std::max(1, inner - 2 * CardBorder - 16 - Circle - 10);
        int texts = textHeight(item.title, font(14, true), textWidth, 100);
        for (const QString &line : item.lines)
            texts += TextGap + textHeight(line, font(12), textWidth, 100);
        if (!item.chip.isEmpty())
            texts += TextGap + chipHeight();
        // The row is at least as high as the circle. The 12 is the padding of 6 above and below
        // that paintEntry() takes off again.
        return 2 * CardBorder + 12 + std::max(Circle, texts);
    }
    // Records have a padding of 4 on each side and an icon with a gap of 6: 350 - 8 - 6 - 24 =
    // 312.
    const int textWidth = std::max(1, inner - 8 - 6 - RecordIcon);
    int texts = textHeight(item.title, font(14, true), textWidth, 100);
    for (const QString &line : item.lines)
        texts += TextGap + textHeight(line, font(12), textWidth, 100);
    return 8 + std::max(RecordIcon, texts);
}

// Adds up gap, content and gap. A closed header between other groups with content 40 high takes 8
// + (1 + 8 + 40) + 9 = 66. An unknown row has height 0.
int DetailGroupList::entryHeight(int row, int width) const
{
    if (row < 0 || row >= m_entries.size())
        return 0;
    const Entry &e = m_entries[row];
    const Group &g = m_groups.at(e.group);
    const int content = e.item < 0 ? CardBorder + CardPadY + headerContentHeight(g, width)
                                   : itemContentHeight(g.items.at(e.item), width);
    return topGap(e) + content + bottomGap(e);
}

// The header's content area for painting and taps. It starts below the same gap, border and
// padding that entryHeight() counts.
QRect DetailGroupList::headerRect(int row, const QRect &rect) const
{
    const Entry &e = m_entries.at(row);
    const int left = rect.left() + GroupInset + CardBorder + CardPadX;
    return { left, rect.top() + topGap(e) + CardBorder + CardPadY, contentWidth(rect.width()),
        headerContentHeight(m_groups.at(e.group), rect.width()) };
}

// The item's own box. It leaves out the gap beneath, so a tap between two members hits neither.
QRect DetailGroupList::itemRect(int row, const QRect &rect) const
{
    const Entry &e = m_entries.at(row);
    const int left = rect.left() + GroupInset + CardBorder + CardPadX;
    return { left, rect.top(), contentWidth(rect.width()),
        itemContentHeight(m_groups.at(e.group).items.at(e.item), rect.width()) };
}

void DetailGroupList::paintEntry(QPainter &p, int row, const QRect &rect) const
{
    using vx::projects::paint::font;
    if (row < 0 || row >= m_entries.size())
        return;
    const Entry &e = m_entries[row];
    const Group &g = m_groups.at(e.group);
    const QColor text = palette().color(QPalette::WindowText);

    // The row's slice of its group's card: the card's ends are drawn only
    // by its first and last rows.
    const bool open = g.expanded && !g.items.isEmpty();
    const bool ends = e.item < 0 ? !open : e.item == g.items.size() - 1;
    // A card that goes on beyond this row is drawn 20 further than the row. Its rounded corners,
    // with radius 8, and its cross border then fall outside the clip, and only the sides remain
    // visible.
    const int top = e.item < 0 ? rect.top() + topGap(e) : rect.top() - 20;
    // On a closing row the border and padding are added back to the bottom gap, so the card ends
    // just above the outer margin. In the last group the gap of 21 becomes 12.
    const int bottom = ends ? rect.bottom() + 1 - bottomGap(e) + CardPadY + CardBorder : rect.bottom() + 20;
    const QRect card(rect.left() + GroupInset, top, rect.width() - 2 * GroupInset, bottom - top);
    p.save();
    // Without the clip the extended card would paint over the neighbouring rows.
    p.setClipRect(rect);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.setBrush(Qt::white);
    // Moving the edges by half a pixel puts the one pixel wide line on pixel centres, which keeps
    // it sharp.
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.restore();

    if (e.item < 0) {
        const QRect head = headerRect(row, rect);
        const QSize badgeSize = this->badgeSize(g.badge);
        // The badge takes the header's full height, so it grows along with a title that wraps.
        const QRect badge(head.right() + 1 - badgeSize.width(), head.top(), badgeSize.width(), head.height());
        const QRect title(head.left(), head.top(), std::max(1, head.width() - badgeSize.width() - 10), head.height());
        const QFont titleFont = font(15, true);
        const int titleHeight = vx::projects::paint::textHeight(g.title, titleFont, title.width(), 100);
        // Centres the title when the badge is taller: a title 20 high in a header of 40 is moved
        // down by 10.
        vx::projects::paint::text(p, title.adjusted(0, (title.height() - titleHeight) / 2, 0, 0), g.title, titleFont,
            text, 100);
        p.setPen(Qt::NoPen);
        p.setBrush(g.badgeColour);
        p.drawRoundedRect(QRectF(badge), 8, 8);
        p.setFont(font(12));
        p.setPen(text);
        p.drawText(badge, Qt::AlignCenter, g.badge);
        return;
    }

    const Item &item = g.items.at(e.item);
    const QRect box = itemRect(row, rect);
    if (m_look == Look::Staff) {
        p.setPen(QPen(QColor(0xEE, 0xEE, 0xEE), 1));
        p.setBrush(QColor(0xFA, 0xFA, 0xFA));
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        // Takes off 9 at the sides and 7 above and below, matching the 2 + 16 and 2 + 12 in
        // itemContentHeight().
        const QRect inner = box.adjusted(CardBorder + 8, CardBorder + 6, -(CardBorder + 8), -(CardBorder + 6));
        const QRect circle(inner.left(), inner.top() + (inner.height() - Circle) / 2, Circle, Circle);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x39, 0x49, 0xAB));
        p.drawEllipse(circle);
        const QFont circleFont = font(10);
        p.setFont(circleFont);
        p.setPen(Qt::white);
        // A position text wider than the circle is shortened with an ellipsis.
        p.drawText(circle, Qt::AlignCenter, QFontMetrics(circleFont).elidedText(item.circle, Qt::ElideRight, Circle));
        const int textLeft = circle.right() + 1 + 10;
        const int textWidth = std::max(1, inner.right() + 1 - textLeft);
        // Runs down the text column: each line adds the gap and the height that the painting call
        // returns, in the same order in which itemContentHeight() adds them.
        int y = inner.top();
        y += vx::projects::paint::text(p, QRect(textLeft, y, textWidth, inner.height()), item.title, font(14, true),
            text, 100);
        for (const QString &line : item.lines)
            y += TextGap
                + vx::projects::paint::text(p, QRect(textLeft, y + TextGap, textWidth, inner.height()), line, font(12),
                    QColor(0x75, 0x75, 0x75), 100);
        if (!item.chip.isEmpty()) {
            const QFont chipFont = font(11);
            const QSize size = vx::projects::paint::pillSize(item.chip, chipFont, 8, 2);
            // A long chip is limited to the text column, so it cannot run past the member's box.
            vx::projects::paint::pill(p, QRect(textLeft, y + TextGap, std::min(size.width(), textWidth), chipHeight()),
                item.chip, chipFont, QColor(0x61, 0x61, 0x61), QColor(0xEE, 0xEE, 0xEE), 10);
        }
        return;
    }
    const QRect inner = box.adjusted(4, 4, -4, -4);
    const int textWidth = std::max(1, inner.width() - 6 - RecordIcon);
    int y = inner.top();
    y += vx::projects::paint::text(p, QRect(inner.left(), y, textWidth, inner.height()), item.title, font(14, true),
        text, 100);
    for (const QString &line : item.lines)
        y += TextGap
            + vx::projects::paint::text(p, QRect(inner.left(), y + TextGap, textWidth, inner.height()), line, font(12),
                text, 100);
    // The icon sits at the right edge, centred in height. Any name other than doneIcon shows the
    // issue icon.
    p.drawPixmap(inner.right() + 1 - RecordIcon, inner.top() + (inner.height() - RecordIcon) / 2,
        recordIcon(item.icon == QLatin1String("doneIcon")));
}

} // namespace vx::manager

// The interaction form.

InteractionForm::InteractionForm(ProjectViewScreen *view)
    : BarrierDialog(nullptr)
    , m_view(view)
{
    setObjectName(QStringLiteral("interactionForm"));
    setDismissible(false);
    setWindowTitle(QStringLiteral("Thêm tương tác mới"));
    setMinimumWidth(480);
    setStyleSheet(QStringLiteral("QDialog#interactionForm { background: white; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->addWidget(detailLabel(QStringLiteral("Thêm tương tác mới"), this, 18, true), 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("formClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { done(0); });
    head->addWidget(close);
    column->addLayout(head);

    // The department box exists only when the screen covers all departments. Otherwise
    // m_department is not created, and save() takes the screen's own department.
    if (view->coversAll()) {
        m_department = new QComboBox(this);
        m_department->setObjectName(QStringLiteral("formDepartment"));
        m_department->setPlaceholderText(QStringLiteral("Bộ phận"));
        m_department->addItems(view->formDepartmentChoices());
        const std::optional<QString> chosen = view->formDepartment();
        m_department->setCurrentIndex(chosen ? m_department->findText(*chosen) : -1);
        // A remembered department that the staff list does not offer is shown as the placeholder,
        // because save() uses the remembered value and not the box.
        if (chosen && m_department->currentIndex() < 0)
            m_department->setPlaceholderText(*chosen);
        connect(m_department, &QComboBox::activated, this, [this](int index) {
            if (m_view)
                m_view->chooseFormDepartment(m_department->itemText(index));
        });
        column->addWidget(detailLabel(QStringLiteral("Bộ phận"), this, 13, true));
        column->addWidget(m_department);
    }

    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    const auto captioned = [&](const QString &caption, QComboBox *box) {
        auto *holder = new QVBoxLayout;
        holder->setSpacing(4);
        holder->addWidget(detailLabel(caption, this, 13, true));
        holder->addWidget(box);
        pair->addLayout(holder, 1);
    };
    m_topic = new QComboBox(this);
    m_topic->setObjectName(QStringLiteral("topicBox"));
    m_topic->setPlaceholderText(QStringLiteral("Chủ đề"));
    m_topic->addItems(ProjectViewScreen::topics());
    // Starts without a topic, in step with the empty m_chosenTopic that save() refuses.
    m_topic->setCurrentIndex(-1);
    connect(m_topic, &QComboBox::activated, this,
        [this](int index) { chooseTopic(m_topic->itemText(index)); });
    captioned(QStringLiteral("Chủ đề"), m_topic);
    m_supervisor = new QComboBox(this);
    m_supervisor->setObjectName(QStringLiteral("supervisorBox"));
    connect(m_supervisor, &QComboBox::activated, this,
        [this](int index) { chooseSupervisor(m_supervisor->itemText(index)); });
    captioned(QStringLiteral("Giám sát"), m_supervisor);
    column->addLayout(pair);
    // Shows the names the screen already has; lists fetched later arrive through the signal
    // connected next.
    showSupervisors(view->supervisors());
    connect(view, &ProjectViewScreen::supervisorsChanged, this, &InteractionForm::showSupervisors);

    column->addWidget(detailLabel(QStringLiteral("Nội dung"), this, 13, true));
    m_content = new QPlainTextEdit(this);
    m_content->setObjectName(QStringLiteral("contentField"));
    m_content->setPlaceholderText(QStringLiteral("Nội dung"));
    const int lineHeight = m_content->fontMetrics().lineSpacing();
    m_content->setFixedHeight(lineHeight * 2 + 16);
    column->addWidget(m_content);

    m_save = new QPushButton(QStringLiteral("Lưu tương tác"), this);
    m_save->setObjectName(QStringLiteral("saveInteraction"));
    // Auto-default buttons of a dialog react to Enter; switched off, the key does not send the
    // form from another field.
    m_save->setAutoDefault(false);
    m_save->setMinimumHeight(44);
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton { background: #3949AB; color: white; border: none; border-radius: 8px;"
        " font-weight: bold; } QPushButton:disabled { background: #9FA8DA; }"));
    connect(m_save, &QPushButton::clicked, this, [this] { vx::detach(save()); });
    column->addWidget(m_save);

    column->addWidget(detailLabel(QStringLiteral("Lịch sử tương tác"), this, 16, true));
    m_history = new vx::projects::CardListView(this);
    m_history->setObjectName(QStringLiteral("historyList"));
    m_history->setSpacing(0, 6);
    m_history->setEnds(0, 0);
    column->addWidget(m_history, 1);
    // Sets up the empty list at once; loadHistory() fills it when the rows arrive.
    showHistory();

    vx::detach(loadHistory());
}

// Reads the history through the screen and shows it. Form and screen can disappear independently
// of each other, so both are guarded and checked after the wait.
QCoro::Task<> InteractionForm::loadHistory()
{
    QPointer<InteractionForm> self(this);
    QPointer<ProjectViewScreen> view = m_view;
    if (!view)
        co_return;
    const QList<QVariantMap> rows = co_await view->loadInteractionHistory();
    if (!self || !view)
        co_return;
    m_historyRows = rows;
    showHistory();
    Q_EMIT historyLoaded();
}

void InteractionForm::showHistory()
{
    using vx::projects::CardLine;
    static const QColor Text(0x21, 0x21, 0x21), Grey(0x75, 0x75, 0x75);
    QList<vx::projects::CardRow> rows;
    rows.reserve(m_historyRows.size());
    for (const QVariantMap &row : m_historyRows) {
        vx::projects::CardRow card;
        card.id = detailOr(row, QStringLiteral("UID"), QString());
        card.background = QColor(0xFA, 0xFA, 0xFA);
        card.border = QColor(0xEE, 0xEE, 0xEE);
        card.borderWidth = 1;
        card.radius = 6;
        card.padding = QMargins(10, 6, 10, 6);
        card.lines = {
            CardLine { detailOr(row, QStringLiteral("NoiDung"), QString()), 14, true, Text, true },
            CardLine { detailOr(row, QStringLiteral("ChuDe"), QString()) + QStringLiteral(" - ")
                    + detailOr(row, QStringLiteral("GiamSat"), QString()),
                12, false, Text, true },
            CardLine { detailOr(row, QStringLiteral("Ngay"), QString()) + QLatin1Char(' ')
                    + detailOr(row, QStringLiteral("Gio"), QString()),
                12, false, Grey, true },
        };
        const QString kind = detailOr(row, QStringLiteral("PhanLoai"), QString());
        // Only the exact text "ready" gets the orange tone; other kinds, and a missing one, get
        // green.
        card.trailing = CardLine { kind, 12, true,
            kind == QStringLiteral("ready") ? QColor(0xFB, 0x8C, 0x00) : QColor(0x43, 0xA0, 0x47), false,
            QStringLiteral("historyKind") };
        rows.append(std::move(card));
    }
    m_history->setRows(std::move(rows));
}

void InteractionForm::showSupervisors(const QStringList &names)
{
    m_supervisor->clear();
    m_supervisor->addItems(names);
    // A supervisor chosen earlier stays chosen, listed or not.
    const int index = m_chosenSupervisor ? m_supervisor->findText(*m_chosenSupervisor) : -1;
    // With no entry selected the box shows its placeholder. If the chosen name is not in a new
    // department's list, it is therefore still visible, and save() still uses it.
    m_supervisor->setPlaceholderText(m_chosenSupervisor.value_or(QStringLiteral("Giám sát")));
    m_supervisor->setCurrentIndex(index);
}

// The stored text is what save() sends, the box only displays it. Setting the index from code does
// not emit activated, so this does not call itself again.
void InteractionForm::chooseTopic(const QString &topic)
{
    m_chosenTopic = topic;
    m_topic->setCurrentIndex(m_topic->findText(topic));
}

// The name is stored first because showSupervisors() reads it to choose entry and placeholder.
// Without a screen the list is empty, but the name still shows.
void InteractionForm::chooseSupervisor(const QString &name)
{
    m_chosenSupervisor = name;
    showSupervisors(m_view ? m_view->supervisors() : QStringList());
}

void InteractionForm::setContent(const QString &text)
{
    m_content->setPlainText(text);
}

// Checks the fields, posts the interaction and reports the outcome. After a failure the form stays
// open with its content and can be sent again; after a success it closes with result 1.
QCoro::Task<> InteractionForm::save()
{
    // A second click while a post is under way is ignored.
    if (m_saving || !m_view)
        co_return;
    const std::optional<QString> department
        = m_view->coversAll() ? m_view->formDepartment() : m_view->boPhan();
    const QString content = m_content->toPlainText();
    if (!department || department->isEmpty() || !m_chosenTopic || content.isEmpty()
        || !m_chosenSupervisor) {
        detailNotice(this, QStringLiteral("Vui lòng điền đầy đủ thông tin"), DetailWarningColour);
        co_return;
    }
    // The time is read once, so day and minute belong together even around midnight.
    const QDateTime now = vx::Clock::current().now();
    UserCredentials *credentials = UserCredentials::current();
    // The values are given by position, so their order must match the fields of NewInteraction.
    // Without credentials the user name is empty. The object lives in the coroutine's frame and
    // stays valid during the post.
    vx::manager::NewInteraction interaction {
        now.toString(QStringLiteral("yyyy-MM-dd")),
        now.toString(QStringLiteral("HH:mm")),
        credentials ? credentials->username() : QString(),
        *department,
        content,
        *m_chosenTopic,
        *m_chosenSupervisor,
    };
    // Copied before the wait, since the screen may be gone by the time the post ends.
    const QString base = m_view->m_baseUrl;
    QPointer<InteractionForm> self(this);
    m_saving = true;
    m_save->setEnabled(false);
    std::exception_ptr failure;
    try {
        // Exists exactly as long as the post: it is released on success and on an exception, and
        // it stays if the form is destroyed meanwhile, as it belongs to the coroutine.
        const vx::RunningWrite running;
        co_await vx::manager::postInteraction(running, base, interaction);
    } catch (...) {
        failure = std::current_exception();
    }
    // A destroyed form does not undo the post; only the message and the signal are left out.
    if (!self)
        co_return;
    m_saving = false;
    m_save->setEnabled(true);
    if (failure) {
        const QString text = vx::describeError(failure);
        qCWarning(lcManagerDetail).noquote() << "Error adding interaction: " + text;
        detailNotice(this, QStringLiteral("Lỗi: ") + text, DetailErrorColour);
        Q_EMIT saveFinished(false);
        co_return;
    }
    // Message and signal come before done(1), while the form is still open and the navigator can
    // be looked up from it.
    detailNotice(this, QStringLiteral("Đã thêm tương tác mới"), DetailSuccessColour);
    Q_EMIT saveFinished(true);
    done(1);
}
