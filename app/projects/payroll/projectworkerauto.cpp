/*
 * Builds the screen that shows one project's attendance for one month as a column of summary
 * sections, with buttons for exports, leave and allowances. The constructor lays out the widgets
 * and starts initializeData, which gets projects, then months, then rows; later picks go straight
 * to loadAttendanceData. Results land in m_rules and m_staffNames; refresh copies the selection
 * and lists into the pickers, and rebuildSections recreates the tables. The screen can be closed
 * while a coroutine waits, so they test a QPointer after the wait before touching members. An
 * operation counter and a load flag together decide when the body is hidden.
 */
#include "projects/payroll/projectworkerauto.h"

#include <QComboBox>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/json_list.h"
#include "data/record_rules.h"
#include "session/http_client.h"
#include "projects/payroll/attendance_rows.h"
#include "projects/payroll/export_helper.h"
#include "projects/payroll/payroll_allowance.h"
#include "projects/payroll/projectworkerpc.h"
#include "projects/payroll/projectworkerphep.h"
#include "projects/payroll/summary_section.h"
#include "ui/busy_overlay.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"
#include "ui/search_pick_dialog.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcProjectSummary, "vx.payroll.summary.project")

namespace {

const QColor kAutoPurple(0x6A, 0x1B, 0x9A);

// `column` is the key handed to the section builder and `title` the heading shown for it.
struct AutoRegularSection {
    const char *column;
    const char *title;
};
// The order here is the order on screen, below the section that rebuildSections builds separately.
// Titles hold Vietnamese letters and must go through fromUtf8; the keys are plain ASCII, so
// QLatin1String is enough for them.
constexpr AutoRegularSection kAutoRegularSections[] = {
    { "HoTro", "Hỗ trợ" },
    { "PartTime", "Part time" },
    { "PartTimeSang", "PT sáng" },
    { "PartTimeChieu", "PT chiều" },
    { "NgoaiGioKhac", "NG khác" },
    { "NgoaiGiox15", "NG x1.5" },
    { "NgoaiGiox2", "NG x2" },
    { "CongLe", "Công lễ" },
};

// what() gives bare bytes. Reading them as UTF-8 keeps Vietnamese messages whole in the log and in
// the message shown to the user.
QString autoErrorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

ProjectWorkerAuto::ProjectWorkerAuto(QString project, QString username, QWidget *parent)
    : QWidget(parent)
    , m_selectedProject(std::move(project))
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("ProjectWorkerAuto"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the white rule on the next line has no effect.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ProjectWorkerAuto { background: white; }"));
    QBoxLayout *content = nullptr;
    // The call has to set `content`: the body is added to that layout further down without a null
    // test.
    m_header = vx::ui::addPageHeader(this, QString(), &content);
    m_header->setColors(kAutoPurple, Qt::white);
    // The title is hidden but stays in the header's layout, because its position is the anchor
    // where the pickers are inserted.
    m_header->titleLabel()->hide();
    auto *pickers = new QWidget(m_header);
    auto *pickerRow = new QHBoxLayout(pickers);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(16);
    m_projectBox = new vx::ui::SearchPickBox(QStringLiteral("Chọn dự án"),
        QStringLiteral("Chọn dự án"), QStringLiteral("Tìm kiếm dự án..."), pickers);
    m_projectBox->setObjectName(QStringLiteral("projectPicker"));
    m_projectBox->setSearchDelay(1000);
    m_projectBox->setMinimumHeight(40);
    m_projectBox->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255, 255, 255, 38); color: white; border: none; "
        "border-radius: 8px; padding: 6px 12px; text-align: left; }"));
    m_monthBox = new QComboBox(pickers);
    m_monthBox->setObjectName(QStringLiteral("monthPicker"));
    m_monthBox->setMinimumHeight(40);
    m_monthBox->setStyleSheet(QStringLiteral(
        "QComboBox { color: white; background: transparent; border: none; font-size: 16px; }"
        " QComboBox QAbstractItemView { background: #6A1B9A; color: white; }"));
    pickerRow->addWidget(m_projectBox, 3);
    pickerRow->addWidget(m_monthBox, 2);
    // The pickers go right after the hidden title and take the free width. If the title were not
    // in the layout, indexOf would give -1, and -1 + 1 = 0 would put them at the front.
    if (auto *bar = qobject_cast<QHBoxLayout *>(m_header->layout()))
        bar->insertWidget(bar->indexOf(m_header->titleLabel()) + 1, pickers, 1);
    connect(m_projectBox, &vx::ui::SearchPickBox::picked, this,
        [this](const QString &p) { pickProject(p); });
    // `activated` comes only from a user's choice, not from setCurrentIndex, so refresh can set
    // the index without starting another load. The item data holds the "yyyy-MM" key, while the
    // visible text is "MM/yyyy".
    connect(m_monthBox, &QComboBox::activated, this,
        [this](int i) { pickMonth(m_monthBox->itemData(i).toString()); });

    // This holder is the parent of both the body and the busy layer. Hiding m_content therefore
    // leaves the layer visible, and the pickers, which sit in the header, stay usable during a
    // load.
    m_busyHolder = new QWidget(this);
    content->addWidget(m_busyHolder, 1);
    auto *holder = new QVBoxLayout(m_busyHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(m_busyHolder);
    holder->addWidget(m_content, 1);
    auto *body = new QVBoxLayout(m_content);
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(10);

    auto *buttonScroll = new QScrollArea(m_content);
    buttonScroll->setFrameShape(QFrame::NoFrame);
    buttonScroll->setWidgetResizable(true);
    // With the vertical bar off and a fixed height, a window too narrow for the buttons scrolls
    // them sideways.
    buttonScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buttonScroll->setFixedHeight(56);
    auto *buttonHolder = new QWidget(buttonScroll);
    buttonHolder->setObjectName(QStringLiteral("summaryButtons"));
    buttonHolder->setAttribute(Qt::WA_StyledBackground);
    // The selector names the one widget, so the background does not spread to the buttons inside
    // it.
    buttonHolder->setStyleSheet(QStringLiteral("QWidget#summaryButtons { background: white; }"));
    auto *buttons = new QHBoxLayout(buttonHolder);
    buttons->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char *, const char *> buttonNames[] = {
        { "autoLeave", "Tạo Phép tự động" },
        { "allowances", "Tạo phụ cấp" },
        { "exportPdf", "Xuất PDF" },
        { "exportExcel", "Xuất Excel" },
    };
    // The names set here are the ones findChild looks up below. A name changed in one place only
    // makes findChild return null, and that button then does nothing.
    for (const auto &[name, text] : buttonNames) {
        auto *b = new QPushButton(QString::fromUtf8(text), buttonHolder);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(40);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #6A1B9A; color: white; "
                                        "border-radius: 6px; padding: 6px 16px; }"));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttonScroll->setWidget(buttonHolder);
    body->addWidget(buttonScroll);
    // The click does not wait for the task. QCoro::connect takes it over with this widget as
    // context, and the empty callback is there because the coroutine reports its own outcome.
    connect(buttonHolder->findChild<QPushButton *>("autoLeave"), &QPushButton::clicked, this,
        [this] { QCoro::connect(generateAutomaticLeave(), this, [] {}); });
    connect(buttonHolder->findChild<QPushButton *>("allowances"), &QPushButton::clicked, this,
        [this] { openAllowances(); });
    connect(buttonHolder->findChild<QPushButton *>("exportPdf"), &QPushButton::clicked, this,
        [this] { QCoro::connect(exportPdf(), this, [] {}); });
    connect(buttonHolder->findChild<QPushButton *>("exportExcel"), &QPushButton::clicked, this,
        [this] { QCoro::connect(exportExcel(), this, [] {}); });

    m_heading = vx::ui::plainLabel({}, m_content);
    m_heading->setObjectName(QStringLiteral("summaryHeading"));
    QFont hf = m_heading->font();
    hf.setPixelSize(18);
    hf.setBold(true);
    m_heading->setFont(hf);
    body->addWidget(m_heading);

    auto *scroll = new QScrollArea(m_content);
    scroll->setObjectName(QStringLiteral("sectionScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_sections = new QWidget(scroll);
    m_sections->setObjectName(QStringLiteral("sections"));
    m_sections->setAttribute(Qt::WA_StyledBackground);
    m_sections->setStyleSheet(QStringLiteral("QWidget#sections { background: white; }"));
    m_sectionList = new QVBoxLayout(m_sections);
    m_sectionList->setContentsMargins(0, 0, 0, 0);
    m_sectionList->setSpacing(16);
    // This stretch keeps the sections at the top. It must stay the last item, since
    // rebuildSections inserts before it and stops clearing when only it is left.
    m_sectionList->addStretch(1);
    scroll->setWidget(m_sections);
    body->addWidget(scroll, 1);

    m_overlay = new vx::ui::BusyOverlay(m_busyHolder);
    // refresh uses the pickers, the heading, the body and the overlay, so it can run only once all
    // of them exist. The same holds for initializeData, which runs at once up to its first wait
    // and calls refresh through setBusy.
    refresh();
    QCoro::connect(initializeData(), this, [] {});
}

ProjectWorkerAuto::~ProjectWorkerAuto() = default;

// The month key of the clock's current date, for example "2024-03" for 5 March 2024. refresh
// relies on this form when it adds "-01" to make a date.
QString ProjectWorkerAuto::currentMonthKey() const
{
    return vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM"));
}

void ProjectWorkerAuto::snackFailure(const QString &text)
{
    vx::ui::showScreenSnack(this, text, vx::ui::SnackTone::Failure);
}

// Counts running operations, because they can overlap: an export begun during the first load makes
// 2, the end of either makes 1, and the body returns at 0. The floor of 0 keeps an extra "off"
// from reaching -1, which would make the next "on" look idle.
void ProjectWorkerAuto::setBusy(bool on)
{
    m_opBusy = std::max(0, m_opBusy + (on ? 1 : -1));
    refresh();
}

void ProjectWorkerAuto::refresh()
{
    m_projectBox->setItems(m_projectList);
    m_projectBox->setValue(m_selectedProject);
    // A new list is recognised by its length or its first month; otherwise the items stay as they
    // are. first() is reached only when the counts match and are above zero, so the list cannot be
    // empty there.
    if (m_monthBox->count() != m_monthList.size()
        || (m_monthBox->count() > 0 && m_monthBox->itemData(0).toString() != m_monthList.first())) {
        m_monthBox->clear();
        // The key "2024-03" becomes the date 2024-03-01 and is shown as "03/2024"; the key itself
        // is stored as the item's data for pickMonth.
        for (const QString &m : m_monthList)
            m_monthBox->addItem(QDate::fromString(m + QStringLiteral("-01"), Qt::ISODate)
                                    .toString(QStringLiteral("MM/yyyy")),
                m);
    }
    // A month that is not in the list gives -1, which leaves the box with nothing selected.
    m_monthBox->setCurrentIndex(int(m_monthList.indexOf(m_rules.selectedMonth)));
    m_heading->setText(QStringLiteral("Chế độ xem dữ liệu - ") + m_selectedProject);
    const bool busy = isLoading();
    m_content->setVisible(!busy);
    m_overlay->setVisible(busy);
}

// Throws away the section widgets and builds new ones from m_rules and m_staffNames, so both
// should be up to date before the call.
void ProjectWorkerAuto::rebuildSections()
{
    // Stops at one item, which is the trailing stretch.
    while (m_sectionList->count() > 1) {
        QLayoutItem *item = m_sectionList->takeAt(0);
        // takeAt only unlinks the item from the layout. The widget still belongs to m_sections and
        // would stay on screen if it were not deleted as well.
        if (QWidget *w = item->widget())
            delete w;
        delete item;
    }
    using vx::payroll::SummarySection;
    // `at` moves forward with each insertion: the first section goes to 0 and the eight from the
    // table to 1 through 8, which pushes the stretch to 9.
    int at = 0;
    m_sectionList->insertWidget(
        at++, SummarySection::buildChuGioThuongSection(m_rules, m_staffNames, m_sections));
    for (const AutoRegularSection &s : kAutoRegularSections)
        m_sectionList->insertWidget(at++,
            SummarySection::buildRegularSection(m_rules, m_staffNames, QLatin1String(s.column),
                QString::fromUtf8(s.title), m_sections));
}

// Works in two stages with different failure rules. A failed project request is only logged, and
// the local projects are still merged with an empty remote list; a failure in the second stage is
// shown to the user.
QCoro::Task<> ProjectWorkerAuto::initializeData()
{
    QPointer<ProjectWorkerAuto> self(this);
    setBusy(true);
    QStringList remote;
    try {
        // The user name becomes part of the path, so it is encoded; a slash or a space in it would
        // otherwise change the address.
        const QUrl url
            = vx::backendUrl(QByteArray("/projectgs/") + vx::http::encodeComponent(m_username));
        vx::http::Headers headers { { "Content-Type", "application/json" } };
        const vx::http::Response res = co_await AuthenticatedHttpClient::get(url, headers);
        if (!self)
            co_return;
        // A status other than 200 raises no error; it just leaves `remote` empty.
        if (res.status == 200) {
            // A body that is not a list is turned into an error here, which the catch below logs
            // before the local stage goes on.
            if (!vx::data::json::opensList(res.body))
                throw vx::FormatError(QStringLiteral("Danh sách dự án không đúng định dạng."),
                    QStringLiteral("The project list is not a JSON array"));
            const QVariantList list = vx::data::json::readValues(res.body);
            for (const QVariant &v : list)
                remote << vx::data::value::textForm(v);
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcProjectSummary).noquote()
            << QString(QStringLiteral("Project API error: ") + autoErrorText(e));
    }
    try {
        m_projectList = co_await vx::payroll::mergeLocalProjects(remote);
        if (!self)
            co_return;
        m_monthList = co_await vx::payroll::loadAttendanceMonths(currentMonthKey());
        if (!self)
            co_return;
        // A month the user picked while the list was loading stays chosen.
        if (!m_monthPicked)
            m_rules.selectedMonth = m_monthList.first();
        refresh();
        co_await loadAttendanceData();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcProjectSummary).noquote() << QString(QStringLiteral("Init error: ") + autoErrorText(e));
        snackFailure(QStringLiteral("Không thể tải dữ liệu"));
    }
    if (!self)
        co_return;
    // Success and a reported failure both arrive here, so the count taken at the start is given
    // back once. The earlier returns happen only when the widget is gone.
    setBusy(false);
}

// Loads the rows, then the names of the workers in them, and swaps in the result only if no newer
// load has begun. With no project or no month it returns without touching the busy flag or the
// ticket.
QCoro::Task<> ProjectWorkerAuto::loadAttendanceData()
{
    if (m_rules.selectedMonth.isEmpty() || m_selectedProject.isEmpty())
        co_return;
    QPointer<ProjectWorkerAuto> self(this);
    // Only the latest selection's load may change what is shown.
    const quint64 ticket = ++m_loadTicket;
    // Copies, because a pick during the waits below can change the members, and this load must
    // keep asking for the selection it began with.
    const QString project = m_selectedProject;
    const QString month = m_rules.selectedMonth;
    // A flag is enough here, unlike the operation counter: only the newest load clears it, so an
    // older one that ends first cannot bring the body back early.
    m_loadBusy = true;
    refresh();
    // The sections are built once, when rows and names are both in (the body
    // stays hidden behind the busy layer until then).
    bool replaced = false;
    try {
        QList<vx::payroll::DailyRow> rows
            = co_await vx::payroll::loadAttendanceRows(project, month, m_username);
        if (!self)
            co_return;
        // Say March is load 4 and the user then picks April, load 5. If March's rows arrive late,
        // 4 no longer equals 5 and they are dropped.
        if (ticket == m_loadTicket) {
            m_rules.attendanceData = rows;
            replaced = true;
        }
        // The worker codes come from a local rules object filled with this load's rows, since
        // m_rules may already belong to a newer load.
        vx::payroll::SummaryRules loaded;
        loaded.selectedMonth = month;
        loaded.attendanceData = rows;
        const QStringList codes = loaded.uniqueEmployees();
        const QHash<QString, QString> names = co_await vx::payroll::loadPayrollStaffNames(codes);
        if (!self)
            co_return;
        // When the rows hold no workers, the names already held are kept.
        if (ticket == m_loadTicket && !codes.isEmpty())
            m_staffNames = names;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcProjectSummary).noquote()
            << QString(QStringLiteral("Error loading attendance data: ") + autoErrorText(e));
        // A failure of an outdated load is logged but not shown, since the user has moved on to
        // another selection.
        if (ticket == m_loadTicket)
            snackFailure(QStringLiteral("Không thể tải dữ liệu chấm công"));
    }
    if (ticket == m_loadTicket) {
        // `replaced` is still false if the rows failed, so nothing is rebuilt. If only the names
        // failed, the new rows are drawn with the names held before.
        if (replaced)
            rebuildSections();
        m_loadBusy = false;
        refresh();
    }
}

// Picking again during a load is allowed; both loads run, and the ticket decides which one counts.
void ProjectWorkerAuto::pickProject(const QString &project)
{
    m_selectedProject = project;
    refresh();
    QCoro::connect(loadAttendanceData(), this, [] {});
}

void ProjectWorkerAuto::pickMonth(const QString &month)
{
    // Set before the load starts, so that an initializeData still waiting for its month list finds
    // it and leaves the choice alone.
    m_monthPicked = true;
    m_rules.selectedMonth = month;
    refresh();
    QCoro::connect(loadAttendanceData(), this, [] {});
}

QCoro::Task<> ProjectWorkerAuto::exportExcel()
{
    // Not a coroutine itself: it hands the caller the task of exportReport, which does the busy
    // handling and the error message.
    return exportReport(false);
}

QCoro::Task<> ProjectWorkerAuto::exportPdf()
{
    return exportReport(true);
}

QCoro::Task<> ProjectWorkerAuto::exportReport(bool asPdf)
{
    QPointer<ProjectWorkerAuto> self(this);
    const QString kind = asPdf ? QStringLiteral("PDF") : QStringLiteral("Excel");
    setBusy(true);
    try {
        // The export works on a copy, which lives as long as it does.
        const vx::payroll::SummaryRules rules = m_rules;
        vx::payroll::AttendanceReportOps ops = vx::payroll::AttendanceReportOps::of(rules);
        // Taken before the wait, so a pick made while the export runs cannot change the project,
        // month or names it was given.
        QString project = m_selectedProject;
        QString month = m_rules.selectedMonth;
        QHash<QString, QString> names = m_staffNames;
        if (asPdf) {
            co_await vx::payroll::ExportHelper::exportToPdf(ops, this, project, month, names);
        } else {
            co_await vx::payroll::ExportHelper::exportToExcel(ops, this, project, month, names);
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcProjectSummary).noquote()
            << QString(kind + QStringLiteral(" export error: ") + autoErrorText(e));
        snackFailure(QStringLiteral("Lỗi khi xuất ") + kind + QStringLiteral(": ") + autoErrorText(e));
    }
    if (!self)
        co_return;
    setBusy(false);
}

QString ProjectWorkerAuto::automaticLeaveText()
{
    return QStringList {
        QStringLiteral("Quá trình này sẽ tự động tính toán và tạo phép cho nhân viên dựa trên dữ "
                       "liệu hiện có. Để đảm bảo chính xác vui lòng:"),
        QStringLiteral("1. Đồng bộ danh sách công nhân mới nhất (bước 5 chọn Có khi bấm Đồng bộ)"),
        QStringLiteral("2.Đảm bảo mã công nhân chính xác"),
        QStringLiteral("3.Hiện tại đã chấm xong ngày 28 tháng hiện tại"),
        QStringLiteral("4.Chỉ được tạo phép tự động trước ngày mùng 2 của tháng kế tiếp"),
        QStringLiteral("5.Thời gian xử lý tự động có thể hơi lâu tuỳ vào số lượng NV Tiếp tục?"),
    }
        .join(QLatin1Char('\n'));
}

// Asks first, lets ProjectWorkerPhep do the work, and reloads the rows only when that reports
// true.
QCoro::Task<> ProjectWorkerAuto::generateAutomaticLeave()
{
    QPointer<ProjectWorkerAuto> self(this);
    const bool yes = co_await vx::ui::askQuestion(this, QStringLiteral("autoLeaveConfirm"),
        QStringLiteral("Tạo phép tự động"), automaticLeaveText(), QStringLiteral("Hủy"),
        QStringLiteral("Tiếp tục"));
    if (!self || !yes)
        co_return;
    // Busy begins only after a yes, so a declined question has nothing to undo.
    setBusy(true);
    try {
        const bool created = co_await ProjectWorkerPhep::open(this, m_username, m_rules.selectedMonth);
        if (!self)
            co_return;
        if (created) {
            // The rows on screen were read before the leave was created, so they are read again
            // before success is announced.
            co_await loadAttendanceData();
            if (!self)
                co_return;
            vx::ui::showScreenSnack(
                this, QStringLiteral("Đã tạo phép tự động thành công"), vx::ui::SnackTone::Success);
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcProjectSummary).noquote()
            << QString(QStringLiteral("Error generating automatic leave: ") + autoErrorText(e));
        snackFailure(QStringLiteral("Lỗi khi tạo phép tự động: ") + autoErrorText(e));
    }
    // No test is needed here: each wait above is followed by one that returns if the widget is
    // gone.
    setBusy(false);
}

void ProjectWorkerAuto::openAllowances()
{
    // Without a navigator above this widget the button does nothing.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->push(new ProjectWorkerPC(m_username));
}
