/*
 * Shows the attendance sections of one project, or a notice page under "Tất cả", and runs the
 * sync, the exports and the automatic leave. The constructor starts initializeData, and the first
 * showing starts a sync if none was done within the hour. Rows come from chamcongcn through
 * queryRows, for the month or the custom range in m_rules, and become DailyRows; names follow from
 * staffbio. Exports read this same state, and those covering several projects load each project
 * into it in turn. Coroutines that touch members after a wait first test a QPointer, since the
 * screen may be closed meanwhile.
 */
#include "projects/payroll/projectworkerautoCL.h"

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "projects/payroll/attendance_rows.h"
#include "projects/payroll/export_all_projects_helper.h"
#include "projects/payroll/export_helper.h"
#include "projects/payroll/payroll_dialogs.h"
#include "projects/payroll/payroll_download.h"
#include "projects/payroll/projectworkerautoCLThang.h"
#include "projects/payroll/projectworkerphep.h"
#include "projects/payroll/summary_section.h"
#include "projects/timesheets/timesheet_store.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_overlay.h"
#include "ui/busy_ring.h"
#include "ui/day_calendar.h"
#include "ui/month_selector.h"
#include "ui/page_header.h"
#include "ui/search_pick_dialog.h"
#include "ui/plain_label.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <memory>

using vx::payroll::DailyRow;
using vx::payroll::payrollSnack;

namespace {

// Serves both as the first picker entry and as the value of m_selectedProject that means all
// projects; the queries, the page choice and the exports compare against this text.
const QString kSummaryAll = QStringLiteral("Tất cả");
const QColor kSummaryTeal(0x00, 0x96, 0x88);
const QColor kSummaryGreen(0x43, 0xA0, 0x47);

// "2024-03" becomes "03/2024"; text that does not form a date is shown as it came.
QString summaryScreenMonthText(const QString &month)
{
    const QDate d = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("MM/yyyy")) : month;
}

QPushButton *summaryScreenButton(
    QWidget *parent, const char *name, const QString &text, const QColor &background)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // The text colour follows the background: dark on the light grey 0xE0E0E0, white on any other
    // colour.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; padding: 8px 14px;"
                                    " border-radius: 4px; }")
                         .arg(background.name(),
                             background == QColor(0xE0, 0xE0, 0xE0) ? QStringLiteral("#212121")
                                                                   : QStringLiteral("white")));
    return b;
}

// A free coroutine that takes the pointer by value, so the coroutine's own frame holds the copy.
// It does nothing if the screen closed before it began.
QCoro::Task<> summaryAfterSync(QPointer<ProjectWorkerAutoCL> screen)
{
    if (screen)
        co_await screen->afterSync();
}

} // namespace

ProjectWorkerAutoCL::ProjectWorkerAutoCL(QString project, QString username, QWidget *parent)
    : QWidget(parent)
    , m_project(std::move(project))
    , m_username(std::move(username))
    , m_selectedProject(kSummaryAll)
{
    // The first selection is "Tất cả", whatever `project` holds. buildLayout must come first,
    // because refresh uses the widgets it makes.
    setObjectName(QStringLiteral("ProjectWorkerAutoCL"));
    buildLayout();
    refresh();
    // Starts the load without waiting, so the constructor returns while the spinner page is
    // showing.
    vx::detach(initializeData());
}

ProjectWorkerAutoCL::~ProjectWorkerAutoCL() = default;

// Proposes the first day of the month and the day 30 days later, 31 days in all: "2024-03" gives 1
// to 31 March, "2024-04" gives 1 April to 1 May. It is only a starting point for the dialog, which
// opens with no dates when the month cannot be read.
std::optional<QPair<QDate, QDate>> ProjectWorkerAutoCL::rangePreset(const QString &month)
{
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!first.isValid())
        return std::nullopt;
    return QPair<QDate, QDate>(first, first.addDays(30));
}

// A plain on/off switch that goes through refresh, so each call also emits stateChanged.
void ProjectWorkerAutoCL::setLoading(bool on)
{
    m_isLoading = on;
    refresh();
}

// ---------------------------------------------------------------- layout

void ProjectWorkerAutoCL::buildLayout()
{
    QBoxLayout *page = nullptr;
    m_header = vx::ui::addPageHeader(this, QString(), &page);
    m_header->setColors(kSummaryGreen, Qt::white);
    m_header->titleLabel()->hide();
    auto *pickers = new QWidget(m_header);
    auto *pick = new QHBoxLayout(pickers);
    pick->setContentsMargins(0, 0, 0, 0);
    pick->setSpacing(16);
    m_projectBox = new vx::ui::SearchPickBox(QStringLiteral("Chọn dự án"),
        QStringLiteral("Chọn dự án"), QStringLiteral("Tìm kiếm dự án..."), pickers);
    m_projectBox->setObjectName(QStringLiteral("projectSelector"));
    // As on the project summary: the list narrows one second after typing stops.
    m_projectBox->setSearchDelay(1000);
    m_projectBox->setStyleSheet(
        QStringLiteral("QPushButton { background: rgba(255,255,255,38); color: white;"
                       " border-radius: 8px; padding: 6px 12px; text-align: left; font-size: 15px; }"));
    connect(m_projectBox, &vx::ui::SearchPickBox::picked, this, &ProjectWorkerAutoCL::selectProject);
    m_monthCombo = new QComboBox(pickers);
    m_monthCombo->setObjectName(QStringLiteral("monthSelector"));
    vx::ui::styleHeaderMonthSelector(m_monthCombo);
    // `activated` fires only for a user's choice, so the setCurrentIndex call in refresh does not
    // start a load.
    connect(m_monthCombo, &QComboBox::activated, this,
        [this](int i) { selectMonth(m_monthCombo->itemData(i).toString()); });
    pick->addWidget(m_projectBox, 3);
    pick->addWidget(m_monthCombo, 2);
    static_cast<QHBoxLayout *>(m_header->layout())->insertWidget(2, pickers, 1);

    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Page 0 is the content and page 1 the spinner. refresh selects them by number, so the order
    // of the two addWidget calls matters.
    m_bodyStack = new QStackedWidget(m_body);
    bodyLayout->addWidget(m_bodyStack);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 8);
    column->setSpacing(10);

    auto *buttonArea = new QScrollArea;
    buttonArea->setObjectName(QStringLiteral("summaryButtons"));
    buttonArea->setFrameShape(QFrame::NoFrame);
    buttonArea->setWidgetResizable(true);
    buttonArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buttonArea->setFixedHeight(52);
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QColor plain(0xE0, 0xE0, 0xE0);
    const QColor amber(0xFF, 0xA0, 0x00);
    QPushButton *leave = summaryScreenButton(buttons, "leaveButton", QStringLiteral("Tạo Phép tự động"), plain);
    QPushButton *pdf = summaryScreenButton(buttons, "pdfButton", QStringLiteral("Xuất PDF"), plain);
    QPushButton *excel = summaryScreenButton(buttons, "excelButton", QStringLiteral("Xuất Excel"), plain);
    QPushButton *excelAll
        = summaryScreenButton(buttons, "excelAllButton", QStringLiteral("Xuất Excel 100%"), amber);
    QPushButton *monthly
        = summaryScreenButton(buttons, "monthlyButton", QStringLiteral("Tạo tổng hợp tháng"), amber);
    QPushButton *sync
        = summaryScreenButton(buttons, "syncButton", QStringLiteral("Đồng bộ lại 100%"), plain);
    QPushButton *period = summaryScreenButton(
        buttons, "periodButton", QStringLiteral("Xuất theo giai đoạn"), kSummaryTeal);
    for (QPushButton *b : { leave, pdf, excel, excelAll, monthly, sync, period })
        row->addWidget(b);
    row->addStretch(1);
    buttonArea->setWidget(buttons);
    connect(leave, &QPushButton::clicked, this, [this] { vx::detach(generateAutomaticLeave()); });
    connect(pdf, &QPushButton::clicked, this, [this] { vx::detach(exportPdf()); });
    connect(excel, &QPushButton::clicked, this, [this] { vx::detach(exportExcel()); });
    connect(excelAll, &QPushButton::clicked, this, [this] { vx::detach(exportExcelAllProjects()); });
    connect(monthly, &QPushButton::clicked, this, &ProjectWorkerAutoCL::openMonthlyTable);
    connect(sync, &QPushButton::clicked, this, [this] { vx::detach(syncChamCongCNThang(false)); });
    connect(period, &QPushButton::clicked, this, [this] { vx::detach(selectPeriodAndExport()); });
    column->addWidget(buttonArea);

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("syncBox"));
    box->setStyleSheet(QStringLiteral(
        "QFrame#syncBox { background: #F5F5F5; border: 1px solid #BDBDBD; border-radius: 6px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 8, 12, 8);
    auto *boxTitle = vx::ui::plainLabel(QStringLiteral("Thông tin đồng bộ:"), box);
    boxTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    boxColumn->addWidget(boxTitle);
    // r * 2 + c numbers the four labels row by row: 0 and 1 on the first line, 2 and 3 on the
    // second. refresh fills them by the same numbers, so the label at r = 1, c = 0 shows the last
    // update.
    for (int r = 0; r < 2; ++r) {
        auto *line = new QHBoxLayout;
        for (int c = 0; c < 2; ++c) {
            auto *stat = vx::ui::plainLabel({}, box);
            stat->setObjectName(QStringLiteral("stat%1").arg(r * 2 + c));
            // refresh writes the value inside bold tags, so the label has to read its text as
            // markup.
            stat->setTextFormat(Qt::RichText);
            m_stats[r * 2 + c] = stat;
            line->addWidget(stat, 1);
        }
        boxColumn->addLayout(line);
    }
    column->addWidget(box);

    // Page 0 will be the notice for "Tất cả" and page 1 the scrolled sections; refresh relies on
    // this order too.
    m_viewStack = new QStackedWidget;
    auto *notice = new QWidget;
    notice->setObjectName(QStringLiteral("allNotice"));
    auto *n = new QVBoxLayout(notice);
    n->addStretch(1);
    auto *icon = vx::ui::plainLabel(QStringLiteral("🏢"), notice);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("font-size: 48px; color: #1E88E5;"));
    auto *headline = vx::ui::plainLabel(QStringLiteral("Đã chọn \"Tất cả\" dự án"), notice);
    headline->setObjectName(QStringLiteral("allHeading"));
    headline->setAlignment(Qt::AlignCenter);
    headline->setStyleSheet(QStringLiteral("font-weight: bold; color: #1E88E5; font-size: 18px;"));
    auto *grey = vx::ui::plainLabel(QStringLiteral("Chế độ này chỉ hỗ trợ xuất báo cáo Excel tổng hợp"), notice);
    grey->setAlignment(Qt::AlignCenter);
    grey->setStyleSheet(QStringLiteral("color: #757575;"));
    auto *hint = vx::ui::plainLabel(QStringLiteral("ℹ  Để xem chi tiết từng dự án, vui lòng chọn dự án cụ thể "
                                           "từ danh sách trên"), notice);
    hint->setObjectName(QStringLiteral("allHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setMinimumWidth(360);
    hint->setMaximumWidth(640);
    hint->setStyleSheet(QStringLiteral("background: #E3F2FD; color: #1565C0; padding: 12px;"
                                       " border-radius: 6px;"));
    n->addWidget(icon);
    n->addWidget(headline);
    n->addWidget(grey);
    n->addSpacing(12);
    // Centred in a row of its own, not by an alignment: an aligned wrapped
    // label gets the height of its one-line hint and its second line is cut.
    auto *hintRow = new QHBoxLayout;
    hintRow->addStretch(1);
    // The stretch of 100 against 1 on either side gives the hint nearly the whole row until it
    // reaches its maximum of 640; the width beyond that goes to the two sides.
    hintRow->addWidget(hint, 100);
    hintRow->addStretch(1);
    n->addLayout(hintRow);
    n->addStretch(1);
    m_viewStack->addWidget(notice);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sectionsArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_sections = new QWidget;
    m_sectionsLayout = new QVBoxLayout(m_sections);
    m_sectionsLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_sections);
    m_viewStack->addWidget(scroll);
    column->addWidget(m_viewStack, 1);
    m_bodyStack->addWidget(content);

    auto *spinnerPage = new QWidget;
    auto *spin = new QVBoxLayout(spinnerPage);
    spin->addWidget(new vx::ui::BusyRing(36, spinnerPage), 0, Qt::AlignCenter);
    m_bodyStack->addWidget(spinnerPage);
    page->addWidget(m_body, 1);
    // The layer belongs to m_body, so it covers both pages but not the header, and the pickers
    // stay within reach while something loads.
    m_overlay = new vx::ui::BusyOverlay(m_body);
    m_overlay->hide();
}

// Brings the widgets in line with the members: page, counters, pickers. It starts no query, so
// operations call it after a change of state and then load separately.
void ProjectWorkerAutoCL::refresh()
{
    m_bodyStack->setCurrentIndex(m_isLoading ? 1 : 0);
    m_overlay->setVisible(m_isLoading);
    // Raised on each switch to loading, so that no sibling widget lies above it.
    if (m_isLoading)
        m_overlay->raise();
    // A missing or null entry gives the fallback text. Until the first statistics are read,
    // m_syncStats is empty and all four labels show their fallbacks.
    auto stat = [this](const char *key, const QString &fallback) {
        const QVariant v = m_syncStats.value(QLatin1String(key));
        return v.isValid() && !v.isNull() ? v.toString() : fallback;
    };
    const QString labels[4] = { QStringLiteral("Số bản ghi tháng này"), QStringLiteral("Số dự án"),
        QStringLiteral("Cập nhật lần cuối"), QStringLiteral("Nhân viên dự án hiện tại") };
    const QString values[4] = { stat("monthRecords", QStringLiteral("0")),
        stat("uniqueProjects", QStringLiteral("0")),
        stat("lastUpdate", QStringLiteral("Chưa cập nhật")),
        stat("projectStaffCount", QStringLiteral("0")) };
    // Labels and values are escaped because the text is read as markup; a value such as "<A>"
    // would otherwise vanish as a tag.
    for (int i = 0; i < 4; ++i)
        m_stats[i]->setText(labels[i].toHtmlEscaped() + QStringLiteral(": <b>")
            + values[i].toHtmlEscaped() + QStringLiteral("</b>"));
    m_viewStack->setCurrentIndex(m_selectedProject == kSummaryAll ? 0 : 1);
    m_projectBox->setItems(m_projectList);
    m_projectBox->setValue(m_selectedProject);
    // findData gives -1 when the month is not in the box, for instance before the months are
    // loaded, and that clears the choice.
    const int i = m_monthCombo->findData(m_rules.selectedMonth);
    if (i != m_monthCombo->currentIndex())
        m_monthCombo->setCurrentIndex(i);
    // Emitted on each refresh, even if nothing changed. A directly connected slot that leads back
    // into refresh would therefore recurse.
    Q_EMIT stateChanged();
}

// Rebuilds the tables from m_rules and m_staffNames; callers set both beforehand.
void ProjectWorkerAutoCL::rebuildSections()
{
    // Everything is taken out, the final stretch included, which is why it is added again at the
    // end. The stretch has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem *item = m_sectionsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With all projects selected the notice page is in front, so no tables are built.
    if (m_selectedProject == kSummaryAll)
        return;
    const QList<vx::payroll::AttendanceSection> &sections = vx::payroll::attendanceSections();
    for (int i = 0; i < sections.size(); ++i) {
        // The first entry of the list has its own builder, so its key and title are not used here.
        // Anything put in front of it would be drawn by that builder instead.
        QWidget *w = i == 0
            ? vx::payroll::SummarySection::buildChuGioThuongSection(m_rules, m_staffNames, m_sections)
            : vx::payroll::SummarySection::buildRegularSection(
                m_rules, m_staffNames, sections[i].key, sections[i].title, m_sections);
        m_sectionsLayout->addWidget(w);
    }
    m_sectionsLayout->addStretch(1);
}

void ProjectWorkerAutoCL::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes each time the widget becomes visible; the flag lets only the first one
    // start the check.
    if (!m_shownOnce) {
        m_shownOnce = true;
        didChangeDependencies();
    }
}

void ProjectWorkerAutoCL::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Language and palette changes count only after the first showing, so a change during
    // construction does not start a sync.
    if (m_shownOnce
        && (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange))
        didChangeDependencies();
}

void ProjectWorkerAutoCL::didChangeDependencies()
{
    vx::detach(checkAndAutoSync());
}

// Syncs unless the last one is less than an hour old. m_lastSyncTime is set only in afterSync, so
// a sync that does not get that far leaves the next check free to try again.
QCoro::Task<> ProjectWorkerAutoCL::checkAndAutoSync()
{
    if (m_lastSyncTime) {
        // Whole hours, cut off by the integer division: 59 minutes are 3540 / 3600 = 0 and skip
        // the sync, 60 minutes are 3600 / 3600 = 1 and allow it.
        const qint64 hours = m_lastSyncTime->secsTo(vx::Clock::current().now()) / 3600;
        if (hours < 1)
            co_return;
    }
    co_await syncChamCongCNThang(true);
}

// Leaves the work to syncPayrollRows and gives it two callbacks into this screen. `silent` is true
// for the automatic check and false for the button.
QCoro::Task<> ProjectWorkerAutoCL::syncChamCongCNThang(bool silent)
{
    QPointer<ProjectWorkerAutoCL> self(this);
    // Callbacks of their final type, built before the awaited call.
    const std::function<void(bool)> busy = [self](bool on) {
        if (self)
            self->setLoading(on);
    };
    // The lambda itself is no coroutine and only returns a task. A coroutine lambda would find its
    // captures in the lambda object, which may be gone when it resumes; the parameter of
    // summaryAfterSync is kept in the coroutine.
    const std::function<QCoro::Task<>()> afterReplace = [self]() -> QCoro::Task<> {
        return summaryAfterSync(self);
    };
    co_await vx::payroll::syncPayrollRows(this, silent, busy, afterReplace);
}

QCoro::Task<> ProjectWorkerAutoCL::afterSync()
{
    // Stamped before the wait below, so a check that comes in while the statistics are read
    // already sees the new time.
    m_lastSyncTime = vx::Clock::current().now();
    refresh();
    co_await updateSyncStats();
}

// Reads the four counters for the current month and selection. A failure is only logged, and the
// labels keep their previous numbers.
QCoro::Task<> ProjectWorkerAutoCL::updateSyncStats()
{
    QPointer<ProjectWorkerAutoCL> self(this);
    try {
        const vx::payroll::PayrollSyncStats stats
            = co_await vx::payroll::readPayrollSyncStats(m_rules.selectedMonth, m_selectedProject);
        if (!self)
            co_return;
        // The keys must match the ones refresh looks up; a key spelled differently would show its
        // fallback and raise no error.
        m_syncStats = QVariantMap { { QStringLiteral("monthRecords"), stats.monthRecords },
            { QStringLiteral("uniqueProjects"), stats.uniqueProjects },
            { QStringLiteral("lastUpdate"), stats.lastUpdate },
            { QStringLiteral("projectStaffCount"), stats.projectStaffCount } };
        refresh();
    } catch (...) {
        qDebug().noquote() << "Error updating sync stats: "
                + vx::describeError(std::current_exception());
    }
}

// ---------------------------------------------------------------- loading

void ProjectWorkerAutoCL::selectProject(const QString &project)
{
    // The following refresh turns to the notice or the tables page at once, before the new rows
    // are queried.
    m_selectedProject = project;
    refresh();
    vx::detach(loadAttendanceData());
}

void ProjectWorkerAutoCL::selectMonth(const QString &month)
{
    m_rules.selectedMonth = month;
    refresh();
    vx::detach(loadAttendanceData());
}

// Fills the pickers and makes the first load: projects from the service, then the local ones
// merged in, then the months, then the rows. A failed service call is only logged and leaves an
// empty list to merge into; later failures show a message.
QCoro::Task<> ProjectWorkerAutoCL::initializeData()
{
    QPointer<ProjectWorkerAutoCL> self(this);
    setLoading(true);
    QStringList projects;
    try {
        projects = co_await vx::timesheets::fetchProjectList(m_username);
    } catch (...) {
        qDebug().noquote() << "Project API error: " + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    m_projectList = projects;
    try {
        QStringList merged = co_await vx::payroll::mergeLocalProjects(projects);
        if (!self)
            co_return;
        // Removing before adding leaves exactly one "Tất cả", at the top: a merged list of "A",
        // "Tất cả", "B" becomes "Tất cả", "A", "B".
        merged.removeAll(kSummaryAll);
        merged.prepend(kSummaryAll);
        m_projectList = merged;
        refresh();
        const QString current
            = vx::Clock::current().now().toLocalTime().toString(QStringLiteral("yyyy-MM"));
        const QStringList months = co_await vx::payroll::loadAttendanceMonths(current);
        if (!self)
            co_return;
        m_monthList = months;
        // The first month of the list becomes the selection, so the list must hold at least one.
        m_rules.selectedMonth = m_monthList.first();
        // The month items are filled here and not in refresh, which only moves the selection.
        // Neither clear nor addItem emits `activated`, so no load starts from this.
        m_monthCombo->clear();
        for (const QString &m : m_monthList)
            m_monthCombo->addItem(summaryScreenMonthText(m), m);
        refresh();
        co_await loadAttendanceData();
        if (!self)
            co_return;
    } catch (...) {
        qDebug().noquote() << "Init error: " + vx::describeError(std::current_exception());
        if (self)
            payrollSnack(self, QStringLiteral("Không thể tải dữ liệu"), vx::payroll::kPayrollRed);
    }
    if (!self)
        co_return;
    // Reached after a reported failure too, so `initialized` says that the first attempt has
    // ended, not that it succeeded.
    setLoading(false);
    m_initialized = true;
    Q_EMIT initialized();
}

// Reads the raw rows of one project, or of all projects for "Tất cả", in the custom range if one
// is in force and otherwise in the selected month. `project` comes by value, so the coroutine has
// its own copy.
QCoro::Task<QList<QVariantMap>> ProjectWorkerAutoCL::queryRows(QString project)
{
    const bool range = m_rules.rangeInForce();
    const QString start = m_rules.customStartDate.toString(QStringLiteral("yyyy-MM-dd"));
    const QString end = m_rules.customEndDate.toString(QStringLiteral("yyyy-MM-dd"));
    QString sql = QStringLiteral("SELECT * FROM chamcongcn WHERE ");
    // Values are appended in step with the question marks, project first. For project "A" and
    // month "2024-03" the condition is "BoPhan = ? AND strftime('%Y-%m', Ngay) = ?" with the
    // values "A" and "2024-03". A condition added later has to keep this order.
    QVariantList args;
    if (project != kSummaryAll) {
        sql += QStringLiteral("BoPhan = ? AND ");
        args << project;
    }
    if (range) {
        // date() drops a time of day, so a row late on the last day still counts; BETWEEN includes
        // both end dates.
        sql += QStringLiteral("date(Ngay) BETWEEN date(?) AND date(?)");
        args << start << end;
    } else {
        sql += QStringLiteral("strftime('%Y-%m', Ngay) = ?");
        args << m_rules.selectedMonth;
    }
    // For all projects the rows are sorted by project first, so that each project's rows stand
    // together.
    sql += project == kSummaryAll ? QStringLiteral(" ORDER BY BoPhan, MaNV, Ngay")
                                  : QStringLiteral(" ORDER BY MaNV, Ngay");
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql, args);
    co_return rows;
}

QCoro::Task<> ProjectWorkerAutoCL::loadAttendanceData()
{
    co_await loadAttendance();
}

// Loads rows and names for the selection and redraws. The result is true only if both queries
// succeeded; loadOneProject depends on it, since the error itself is caught and shown here.
QCoro::Task<bool> ProjectWorkerAutoCL::loadAttendance()
{
    if (m_rules.selectedMonth.isEmpty() || m_selectedProject.isEmpty())
        co_return false;
    QPointer<ProjectWorkerAutoCL> self(this);
    setLoading(true);
    bool ok = false;
    try {
        // The selection is copied because it is needed again after the query, when a pick may have
        // changed the member.
        const QString project = m_selectedProject;
        const QList<QVariantMap> rows = co_await queryRows(project);
        if (!self)
            co_return false;
        const bool all = project == kSummaryAll;
        // "Tất cả" shows no table: keep only a sample, the exports load project by project.
        const qsizetype count = all ? std::min<qsizetype>(rows.size(), 50) : rows.size();
        // One reading of the clock serves all rows, so rows of the same load are not converted
        // with different times.
        const QTime now = vx::Clock::current().now().toLocalTime().time();
        QList<DailyRow> loaded;
        loaded.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            loaded << vx::payroll::toDailyRow(rows[i], m_username, project, now);
        // Stored before the names are fetched, because uniqueEmployees reads the worker codes out
        // of these rows.
        m_rules.attendanceData = loaded;
        refresh();
        const QStringList codes = m_rules.uniqueEmployees();
        co_await loadStaffNames(codes);
        if (!self)
            co_return false;
        ok = true;
    } catch (...) {
        qDebug().noquote() << "Error loading attendance data: "
                + vx::describeError(std::current_exception());
        if (self)
            payrollSnack(
                self, QStringLiteral("Không thể tải dữ liệu chấm công"), vx::payroll::kPayrollRed);
    }
    if (!self)
        co_return false;
    // A failure that left the screen open also comes here, so the tables show whatever rows and
    // names are held at this point and the spinner goes away.
    rebuildSections();
    setLoading(false);
    co_return ok;
}

// Looks up the names for the given codes and replaces m_staffNames as a whole. For an empty list
// it returns at once and keeps the names already held.
QCoro::Task<> ProjectWorkerAutoCL::loadStaffNames(QStringList codes)
{
    if (codes.isEmpty())
        co_return;
    QStringList marks;
    QVariantList args;
    // One question mark per code: three codes give "IN (?, ?, ?)", with the codes bound as values
    // and not written into the text.
    for (const QString &c : codes) {
        marks << QStringLiteral("?");
        args << c;
    }
    const QString sql = QStringLiteral("SELECT MaNV, Ho_ten FROM staffbio WHERE MaNV IN (")
        + marks.join(QStringLiteral(", ")) + u')';
    QPointer<ProjectWorkerAutoCL> self(this);
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql, args);
    if (!self)
        co_return;
    QHash<QString, QString> names;
    for (const QString &c : codes)
        names.insert(c, QStringLiteral("???"));
    for (const QVariantMap &r : rows) {
        const QVariant name = r.value(QStringLiteral("Ho_ten"));
        // An empty database value or one that is not text stops the whole lookup. m_staffNames is
        // assigned only after the loop, so the earlier names survive the error.
        if (name.isNull() || name.typeId() != QMetaType::QString)
            throw vx::Error(QStringLiteral("staffbio: Ho_ten trống cho ")
                + r.value(QStringLiteral("MaNV")).toString());
        // If a code has more than one row, the last one read wins.
        names.insert(r.value(QStringLiteral("MaNV")).toString(), name.toString());
    }
    m_staffNames = names;
}

// Returns a project's rows without changing the screen, unlike loadAttendance; errors go to the
// caller. Without a selected month the list is empty.
QCoro::Task<QList<DailyRow>> ProjectWorkerAutoCL::loadProjectAttendanceData(QString project)
{
    QList<DailyRow> out;
    if (m_rules.selectedMonth.isEmpty())
        co_return out;
    // Copied before the query, so the loop after the wait does not need the screen's members.
    const QString username = m_username;
    const QList<QVariantMap> rows = co_await queryRows(project);
    const QTime now = vx::Clock::current().now().toLocalTime().time();
    for (const QVariantMap &r : rows)
        out << vx::payroll::toDailyRow(r, username, project, now);
    co_return out;
}

// Lists the projects that have rows in the period. The period test is the same as in queryRows, so
// a listed project yields at least one row there if the table has not changed in between.
QCoro::Task<QStringList> ProjectWorkerAutoCL::getAllProjectsWithData()
{
    QString sql = QStringLiteral("SELECT DISTINCT BoPhan FROM chamcongcn WHERE ");
    QVariantList args;
    if (m_rules.rangeInForce()) {
        sql += QStringLiteral("date(Ngay) BETWEEN date(?) AND date(?)");
        args << m_rules.customStartDate.toString(QStringLiteral("yyyy-MM-dd"))
             << m_rules.customEndDate.toString(QStringLiteral("yyyy-MM-dd"));
    } else {
        sql += QStringLiteral("strftime('%Y-%m', Ngay) = ?");
        args << m_rules.selectedMonth;
    }
    sql += QStringLiteral(" ORDER BY BoPhan");
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql, args);
    QStringList projects;
    // Rows without a project would give a null entry, which could not be queried by name, so they
    // are left out.
    for (const QVariantMap &r : rows)
        if (!r.value(QStringLiteral("BoPhan")).isNull())
            projects << r.value(QStringLiteral("BoPhan")).toString();
    co_return projects;
}

// ---------------------------------------------------------------- exports

QCoro::Task<> ProjectWorkerAutoCL::exportExcel()
{
    QPointer<ProjectWorkerAutoCL> self(this);
    setLoading(true);
    try {
        // For all projects the work passes to exportExcelAllProjects, which catches and reports
        // its own errors.
        if (m_selectedProject == kSummaryAll) {
            co_await exportExcelAllProjects();
        } else {
            const QString project = m_selectedProject;
            const QString month = m_rules.selectedMonth;
            const QHash<QString, QString> names = m_staffNames;
            const vx::payroll::AttendanceReportOps ops = vx::payroll::AttendanceReportOps::of(m_rules);
            co_await vx::payroll::ExportHelper::exportToExcel(ops, this, project, month, names);
        }
    } catch (...) {
        const QString failure = vx::describeError(std::current_exception());
        qDebug().noquote() << "Excel export error: " + failure;
        if (self)
            payrollSnack(self, QStringLiteral("Lỗi khi xuất Excel: ") + failure, vx::payroll::kPayrollRed);
    }
    if (self)
        setLoading(false);
}

// Writes the listed projects through a helper that receives callbacks in place of data: `load`
// brings one project into this screen's state, and the other three read whatever that state holds
// when called.
QCoro::Task<> ProjectWorkerAutoCL::exportExcelAllProjects()
{
    QPointer<ProjectWorkerAutoCL> self(this);
    setLoading(true);
    try {
        const QString month = m_rules.selectedMonth;
        QStringList projects;
        // With a single project selected the list has just that one, so the same path serves both
        // cases.
        if (m_selectedProject == kSummaryAll)
            projects = co_await vx::payroll::ExportAllProjectsHelper::getAllProjectsWithData(month);
        else
            projects << m_selectedProject;
        if (!self)
            co_return;
        if (projects.isEmpty()) {
            payrollSnack(this, QStringLiteral("Không tìm thấy dự án nào có dữ liệu cho tháng ") + month,
                vx::payroll::kPayrollOrange);
            setLoading(false);
            co_return;
        }
        // loadOneProject overwrites the selection for each project, so the user's choice is kept
        // here.
        const QString remembered = m_selectedProject;
        const vx::payroll::SummaryRules *rules = &m_rules;
        // `rules` points into the screen and is valid only as long as the screen is; each callback
        // tests `self` before using it and returns an empty result otherwise.
        const vx::payroll::ExportAllProjectsHelper::SummaryOp summary = [self, rules](const QString &code) {
            return self ? rules->calculateSummary(code) : vx::payroll::SummaryMap {};
        };
        const vx::payroll::ExportAllProjectsHelper::NamesOp names
            = [self] { return self ? self->m_staffNames : QHash<QString, QString> {}; };
        const vx::payroll::ExportAllProjectsHelper::WorkersOp workers
            = [self, rules] { return self ? rules->uniqueEmployees() : QStringList {}; };
        // Throws if the screen is gone, unlike the callbacks above: an empty result could pass for
        // a project without data, while an error ends the export.
        const vx::payroll::ExportAllProjectsHelper::LoadProjectOp load = [self](QString project) -> QCoro::Task<> {
            if (!self)
                throw vx::Error(QStringLiteral("Màn hình đã đóng"));
            return self->loadOneProject(project);
        };
        co_await vx::payroll::ExportAllProjectsHelper::exportAllProjectsToSingleSheet(
            summary, this, names, workers, load, projects, month);
        if (!self)
            co_return;
        // The state now belongs to the last project exported. The choice is put back and its rows
        // are loaded again, so that the tables match the picker.
        m_selectedProject = remembered;
        refresh();
        co_await loadAttendanceData();
        if (!self)
            co_return;
    } catch (...) {
        const QString failure = vx::describeError(std::current_exception());
        qDebug().noquote() << "Excel all projects export error: " + failure;
        if (self)
            payrollSnack(self, QStringLiteral("Lỗi khi xuất Excel tất cả dự án: ") + failure,
                vx::payroll::kPayrollRed);
    }
    if (self)
        setLoading(false);
}

// Exports one PDF for the selected project or, under "Tất cả", one file per project after a
// confirmation. In the second case each project's rows pass through m_rules and m_staffNames,
// where the tables and the report find them.
QCoro::Task<> ProjectWorkerAutoCL::exportPdf()
{
    QPointer<ProjectWorkerAutoCL> self(this);
    setLoading(true);
    try {
        const QString month = m_rules.selectedMonth;
        if (m_selectedProject != kSummaryAll) {
            const QString project = m_selectedProject;
            const QHash<QString, QString> names = m_staffNames;
            const vx::payroll::AttendanceReportOps ops = vx::payroll::AttendanceReportOps::of(m_rules);
            co_await vx::payroll::ExportHelper::exportToPdf(ops, this, project, month, names);
        } else {
            // This list follows the custom range if one is in force, so the period export asks
            // only for projects with rows in it.
            const QStringList projects = co_await getAllProjectsWithData();
            if (!self)
                co_return;
            if (projects.isEmpty()) {
                payrollSnack(this, QStringLiteral("Không tìm thấy dự án nào có dữ liệu"),
                    vx::payroll::kPayrollOrange);
                setLoading(false);
                co_return;
            }
            const QString text = QStringLiteral("Sẽ tạo %1 file PDF riêng biệt cho từng dự án. Tiếp tục?")
                                     .arg(projects.size());
            const QString name = QStringLiteral("pdfAllConfirm");
            const QString title = QStringLiteral("Xuất PDF tất cả dự án");
            const bool go = co_await vx::payroll::askPayrollContinue(this, name, title, text);
            if (!self)
                co_return;
            if (!go) {
                // These early exits leave before the common end of the method, so they have to
                // switch the loading state off themselves.
                setLoading(false);
                co_return;
            }
            for (const QString &project : projects) {
                const QList<DailyRow> rows = co_await loadProjectAttendanceData(project);
                if (!self)
                    co_return;
                // The rows and names of the screen are set aside, replaced for one export and put
                // back before the loop goes on.
                const QList<DailyRow> keptRows = m_rules.attendanceData;
                const QHash<QString, QString> keptNames = m_staffNames;
                m_rules.attendanceData = rows;
                rebuildSections();
                QString failure;
                try {
                    // The codes come from the rows just swapped in, so the names looked up are
                    // those of this project's workers.
                    QStringList codes = m_rules.uniqueEmployees();
                    codes.sort();
                    co_await loadStaffNames(codes);
                    if (!self)
                        co_return;
                    const QHash<QString, QString> names = m_staffNames;
                    const vx::payroll::AttendanceReportOps ops
                        = vx::payroll::AttendanceReportOps::of(m_rules);
                    co_await vx::payroll::ExportHelper::exportToPdf(ops, this, project, month, names);
                } catch (...) {
                    // The error is kept as text and not thrown on at once, so that the lines below
                    // can first restore the rows, the names and the tables.
                    failure = vx::describeError(std::current_exception());
                }
                if (!self)
                    co_return;
                m_rules.attendanceData = keptRows;
                m_staffNames = keptNames;
                rebuildSections();
                // Thrown again once the state is restored. The outer catch reports it, the
                // remaining projects are not exported, and the message with the project count does
                // not appear.
                if (!failure.isEmpty())
                    throw vx::Error(failure);
                const std::chrono::milliseconds pause(pdfPauseMs);
                // The pause comes after each file, the last one included, and the screen may close
                // during it.
                co_await vx::Delay::current().wait(pause);
                if (!self)
                    co_return;
            }
            payrollSnack(this, QStringLiteral("Đã xuất PDF cho %1 dự án").arg(projects.size()),
                vx::payroll::kPayrollGreen);
        }
    } catch (...) {
        const QString failure = vx::describeError(std::current_exception());
        qDebug().noquote() << "PDF export error: " + failure;
        if (self)
            payrollSnack(self, QStringLiteral("Lỗi khi xuất PDF: ") + failure, vx::payroll::kPayrollRed);
    }
    if (self)
        setLoading(false);
}

// Asks first, opens ProjectWorkerPhep for the selected month and, if that returns true, reloads
// the rows before it announces success. Loading is switched on only after a yes.
QCoro::Task<> ProjectWorkerAutoCL::generateAutomaticLeave()
{
    QPointer<ProjectWorkerAutoCL> self(this);
    const QString text = QStringList {
        QStringLiteral("Quá trình này sẽ tự động tính toán và tạo phép cho nhân viên dựa trên dữ "
                       "liệu hiện có. Để đảm bảo chính xác vui lòng:"),
        QStringLiteral("1. Đồng bộ danh sách công nhân mới nhất (bước 5 chọn Có khi bấm Đồng bộ)"),
        QStringLiteral("2.Đảm bảo mã công nhân chính xác"),
        QStringLiteral("3.Hiện tại đã chấm xong ngày 28 tháng hiện tại"),
        QStringLiteral("4.Chỉ được tạo phép tự động trước ngày mùng 2 của tháng kế tiếp"),
        QStringLiteral("5.Thời gian xử lý tự động có thể hơi lâu tuỳ vào số lượng NV Tiếp tục?"),
    }.join(u'\n');
    const QString name = QStringLiteral("leaveConfirm");
    const QString title = QStringLiteral("Tạo phép tự động");
    const bool go = co_await vx::payroll::askPayrollContinue(this, name, title, text);
    if (!self || !go)
        co_return;
    setLoading(true);
    try {
        const QString month = m_rules.selectedMonth;
        // A fixed user name goes on here, not m_username; openMonthlyTable passes the same one.
        const QString user = QStringLiteral("congluong");
        const bool granted = co_await ProjectWorkerPhep::open(this, user, month);
        if (!self)
            co_return;
        if (granted) {
            co_await loadAttendanceData();
            if (!self)
                co_return;
            payrollSnack(this, QStringLiteral("Đã tạo phép tự động thành công"),
                vx::payroll::kPayrollGreen);
        }
    } catch (...) {
        const QString failure = vx::describeError(std::current_exception());
        qDebug().noquote() << "Error generating automatic leave: " + failure;
        if (self)
            payrollSnack(self, QStringLiteral("Lỗi khi tạo phép tự động: ") + failure,
                vx::payroll::kPayrollRed);
    }
    if (self)
        setLoading(false);
}

// Opens the monthly table with the current selection and month. "Tất cả" is handed on like a
// project name, and without a navigator nothing happens.
void ProjectWorkerAutoCL::openMonthlyTable()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    nav->push(new ProjectWorkerAutoCLThang(
        m_selectedProject, QStringLiteral("congluong"), m_rules.selectedMonth));
}

// Asks for a period and a format, exports, and returns to the monthly view. The period is set in
// m_rules before the export, because the export methods take no dates and the queries look there.
QCoro::Task<> ProjectWorkerAutoCL::selectPeriodAndExport()
{
    QPointer<ProjectWorkerAutoCL> self(this);
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    const QDate today = vx::Clock::current().now().toLocalTime().date();
    // Dates can be chosen from 1 January 2020 up to 365 days after today, and the dialog starts
    // with the selected month's preset.
    auto *picker = new vx::payroll::PayrollRangeDialog(
        QDate(2020, 1, 1), today.addDays(365), rangePreset(m_rules.selectedMonth), window());
    // The dates are copied out at the moment of acceptance, because the dialog need not exist any
    // more when the wait ends. The holder is shared by this coroutine and the slot; it stays empty
    // on cancel, which ends the method below.
    auto range = std::make_shared<std::optional<QPair<QDate, QDate>>>();
    connect(picker, &QDialog::accepted, picker,
        [range, picker] { *range = QPair<QDate, QDate>(picker->start(), picker->end()); });
    const vx::RouteHandle route = nav->showDialog(picker);
    co_await nav->result(route);
    if (!self || !*range)
        co_return;
    // The two dates and the flag belong together: they are set as a group here and cleared as a
    // group at the end.
    m_rules.customStartDate = (*range)->first;
    m_rules.customEndDate = (*range)->second;
    m_rules.useCustomRange = true;
    // The single-project exports use the rows already held, so the period's rows must be loaded
    // before the format is chosen.
    co_await loadAttendanceData();
    if (!self)
        co_return;
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    const QString text = QStringLiteral("Giai đoạn: ") + m_rules.customStartDate.toString(fmt)
        + QStringLiteral(" - ") + m_rules.customEndDate.toString(fmt);
    const QList<vx::payroll::PayrollDialogButton> buttons {
        { QStringLiteral("formatPdf"), QStringLiteral("PDF"), 1, QColor() },
        { QStringLiteral("formatExcel"), QStringLiteral("Excel"), 2, QColor() },
        { QStringLiteral("formatCancel"), QStringLiteral("Hủy"), 0, QColor() },
    };
    vx::ui::BarrierDialog *dialog = vx::payroll::makePayrollQuestion(
        this, QStringLiteral("exportFormatDialog"), QStringLiteral("Chọn định dạng xuất"), text, buttons);
    const int choice = co_await vx::payroll::runPayrollDialog(this, dialog);
    if (!self)
        co_return;
    // The numbers are those given to the buttons above: 1 for PDF, 2 for Excel. Cancel gives 0 and
    // exports nothing, but the cleanup below still runs.
    if (choice == 1)
        co_await exportPdf();
    else if (choice == 2)
        co_await exportExcel();
    if (!self)
        co_return;
    // With the range cleared, queryRows goes back to the month, and the reload replaces the
    // period's rows on the screen.
    m_rules.useCustomRange = false;
    m_rules.customStartDate = QDate();
    m_rules.customEndDate = QDate();
    co_await loadAttendanceData();
}

// Makes one project the screen's selection and loads it for the export of several projects. It
// returns normally only when the rows are in; any other outcome is thrown, so that the helper does
// not go on.
QCoro::Task<> ProjectWorkerAutoCL::loadOneProject(QString project)
{
    QPointer<ProjectWorkerAutoCL> self(this);
    // The member itself is changed because loadAttendance reads it; exportExcelAllProjects puts
    // the user's choice back afterwards.
    m_selectedProject = project;
    refresh();
    const bool ok = co_await loadAttendance();
    if (!self)
        throw vx::Error(QStringLiteral("Màn hình đã đóng"));
    // The previous project's rows are still loaded: they must not be
    // written under this project's name.
    if (!ok)
        throw vx::Error(QStringLiteral("Không tải được dữ liệu dự án ") + project);
    const std::chrono::milliseconds pause(sheetPauseMs);
    co_await vx::Delay::current().wait(pause);
    if (!self)
        throw vx::Error(QStringLiteral("Màn hình đã đóng"));
}

// ---------------------------------------------------------------- range dialog

namespace vx::payroll {

// A dialog with two calendars for the first and last day of a period, both limited to `first`
// through `last`. Without a preset both days start empty and saving is disabled until each has
// been chosen.
PayrollRangeDialog::PayrollRangeDialog(
    QDate first, QDate last, std::optional<QPair<QDate, QDate>> preset, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("payrollRangeDialog"));
    setWindowTitle(QStringLiteral("Chọn giai đoạn"));
    if (preset) {
        m_start = preset->first;
        m_end = preset->second;
    }
    setStyleSheet(QStringLiteral("QPushButton#rangeSave { background: #009688; color: white;"
                                 " padding: 6px 16px; border-radius: 4px; }"));
    auto *column = new QVBoxLayout(this);
    m_summary = vx::ui::plainLabel({}, this);
    m_summary->setObjectName(QStringLiteral("rangeSummary"));
    m_summary->setStyleSheet(QStringLiteral("color: #00796B; font-weight: bold; font-size: 16px;"));
    column->addWidget(m_summary);
    auto *row = new QHBoxLayout;
    // Captures by reference, which works because it is called only inside this constructor. A
    // calendar without a preset day opens at today.
    auto makeCalendar = [&](const QString &title, QDate focus) {
        auto *box = new QVBoxLayout;
        auto *label = vx::ui::plainLabel(title, this);
        label->setStyleSheet(QStringLiteral("color: #009688; font-weight: bold;"));
        box->addWidget(label);
        auto *cal = new vx::ui::DayCalendar(this);
        cal->setRange(first, last);
        cal->setFocusedDay(focus.isValid() ? focus : QDate::currentDate());
        box->addWidget(cal);
        row->addLayout(box);
        return cal;
    };
    m_startCalendar = makeCalendar(QStringLiteral("Từ ngày"), m_start);
    m_startCalendar->setObjectName(QStringLiteral("startCalendar"));
    m_endCalendar = makeCalendar(QStringLiteral("Đến ngày"), m_end);
    m_endCalendar->setObjectName(QStringLiteral("endCalendar"));
    // The calendars ask these functions which day is marked. Each reads the member when called, so
    // after a change it is enough to refresh the calendars.
    m_startCalendar->setChosen([this](QDate d) { return d == m_start; });
    m_endCalendar->setChosen([this](QDate d) { return d == m_end; });
    connect(m_startCalendar, &vx::ui::DayCalendar::daySelected, this,
        [this](QDate day, QDate) { setStart(day); });
    connect(m_endCalendar, &vx::ui::DayCalendar::daySelected, this,
        [this](QDate day, QDate) { setEnd(day); });
    column->addLayout(row);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("rangeCancel"));
    m_save = new QPushButton(QStringLiteral("Lưu"), this);
    m_save->setObjectName(QStringLiteral("rangeSave"));
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Repeats the test that enables the button, so the dialog is accepted only with two valid days
    // in order; callers can read start() and end() after that without checking them.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_start.isValid() && m_end.isValid() && m_start <= m_end)
            accept();
    });
    // Last, because it uses the summary label, the save button and both calendars.
    sync();
}

// Moves the start and pulls the end along if it would fall before it. With 5 to 10 March, a start
// of 7 gives 7 to 10, and a start of 12 gives 12 to 12. An end not chosen yet stays empty.
void PayrollRangeDialog::setStart(QDate day)
{
    m_start = day;
    if (m_end.isValid() && m_end < day)
        m_end = day;
    sync();
}

// The mirror case: with 5 to 10 March, an end of 3 moves the start as well and gives 3 to 3.
// Between them the two setters keep the start from lying after the end.
void PayrollRangeDialog::setEnd(QDate day)
{
    m_end = day;
    if (m_start.isValid() && m_start > day)
        m_start = day;
    sync();
}

// Called after each change of a day, so the text, the save button and the marks in both calendars
// agree. A day not chosen yet is shown as "…".
void PayrollRangeDialog::sync()
{
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    m_summary->setText((m_start.isValid() ? m_start.toString(fmt) : QStringLiteral("…"))
        + QStringLiteral(" - ") + (m_end.isValid() ? m_end.toString(fmt) : QStringLiteral("…")));
    m_save->setEnabled(m_start.isValid() && m_end.isValid() && m_start <= m_end);
    m_startCalendar->refresh();
    m_endCalendar->refresh();
}

} // namespace vx::payroll
