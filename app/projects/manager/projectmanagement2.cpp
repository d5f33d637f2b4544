/*
 * Runs the manager's dashboard: a title, a status line, two rows of buttons, two day boxes, a
 * department box and a statistics area. The constructor builds the widgets, and the first show
 * starts the stored user type, the department and day lists, a sync with the server and a history
 * check, the last two after short delays. State lives in members; code that changes it calls
 * rebuild, which copies it into the widgets, while a new pick also reloads the statistics. The
 * loads are coroutines, so each one checks that the dashboard still exists after a wait before
 * using it.
 */
#include "projects/manager/projectmanagement2.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "platform/preferences.h"
#include "projects/manager/manager_history.h"
#include "projects/manager/manager_sync.h"
#include "projects/manager/projectdailyview.h"
#include "projects/manager/projectmanager.h"
#include "projects/manager/projecttimeline2.h"
#include "projects/manager/projecttimeline3.h"
#include "projects/manager/projectviewscreen.h"
#include "projects/planning/projecttimeline.h"
#include "projects/planning/projectworkreport.h"
#include "ui/busy_ring.h"
#include "ui/category_pie.h"
#include "ui/elided_label.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"
#include "ui/searchable_dropdown.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcManager, "vx.manager")

using namespace std::chrono_literals;
using vx::manager::Glyph;

namespace {

const QColor DashboardErrorColour(0xF4, 0x43, 0x36);
const QColor DashboardSuccessColour(0x4C, 0xAF, 0x50);
const QColor DashboardStatusColour(0x21, 0x96, 0xF3);

// The (unity-built) library shares one translation unit among files: the
// helpers here carry the dashboard's name.

// A small raised button: a 16-px icon (or a progress ring while loading)
// beside its label, centred.
class DashboardCompactButton final : public QPushButton {
public:
    DashboardCompactButton(
        const QString &label, const QIcon &icon, const QColor &colour, QWidget *parent)
        : QPushButton(parent)
        , m_icon(vx::ui::plainLabel({}, this))
        , m_ring(new vx::ui::BusyRing(16, this))
        , m_label(vx::ui::plainLabel(label, this))
        , m_text(label)
    {
        setObjectName(QStringLiteral("compactButton"));
        // The visible text belongs to a child label and the button's own text stays empty, so
        // assistive tools need the name set here.
        setAccessibleName(label);
        setFixedHeight(36);
        setMinimumWidth(0);
        // The Ignored policy keeps the label's length out of the layout. Together with the equal
        // stretch given in buildButtonBar, it makes the buttons of a row equally wide.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        // The second colour is the first with its brightness divided by 1.25. It draws the lower
        // edge that makes the button look raised, and fills the button while it is pressed.
        setStyleSheet(QStringLiteral(
            "#compactButton { background: %1; border: none; border-radius: 6px;"
            " border-bottom: 2px solid %2; padding: 0 4px; }"
            " #compactButton:pressed { background: %2; }"
            " #compactButton:disabled { background: #E0E0E0; border-bottom-color: #BDBDBD; }"
            " QLabel { background: transparent; font-size: 12px; }")
                          .arg(colour.name(), colour.darker(125).name()));
        m_icon->setPixmap(icon.pixmap(16, 16));
        // The icon is held at 16 pixels, the size the ring is made with, so swapping one for the
        // other leaves the label in place.
        m_icon->setFixedSize(16, 16);
        m_ring->setColor(Qt::white);
        m_ring->hide();
        m_label->setTextFormat(Qt::PlainText);
        // Mouse events over the icon and the text pass through to the button, so a press there
        // counts as a press on the button.
        for (QWidget *w : { static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_label) })
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(4);
        row->addStretch(1);
        row->addWidget(m_icon);
        row->addWidget(m_ring);
        row->addWidget(m_label);
        row->addStretch(1);
        paintLabel();
    }

    QString label() const { return m_text; }

    // The label's colour comes from its own style sheet, which the button's :disabled rule does
    // not reach, so it is set again whenever the button is enabled or disabled.
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange)
            paintLabel();
    }
    bool isLoading() const { return m_loading; }
    // Swaps the icon and the ring and nothing else; updateButtons disables the button alongside.
    void setLoading(bool loading)
    {
        m_loading = loading;
        m_icon->setVisible(!loading);
        m_ring->setVisible(loading);
    }

private:
    void paintLabel()
    {
        m_label->setStyleSheet(
            QStringLiteral("color: %1;")
                .arg(isEnabled() ? QStringLiteral("white") : QStringLiteral("#9E9E9E")));
    }

    QLabel *m_icon;
    vx::ui::BusyRing *m_ring;
    QLabel *m_label;
    QString m_text;
    bool m_loading = false;
};

QLabel *dashboardBoldLabel(const QString &text, QWidget *parent, int pixelSize = 14)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// The widgets are built from top to bottom, and the two rebuild calls come last because they write
// into widgets created along the way. Loading waits for the first show.
ProjectManagement2::ProjectManagement2(QWidget *parent)
    : QWidget(parent)
    , m_baseUrl(vx::Settings::current().text(vx::setting::BackendUrl))
    , m_timesheetTimeout(vx::manager::TimesheetTimeout)
{
    setObjectName(QStringLiteral("ProjectManagement2"));
    // There may be no credentials object; the name then stays empty and no change is followed.
    if (UserCredentials *credentials = UserCredentials::current()) {
        m_username = credentials->username();
        connect(
            credentials, &UserCredentials::changed, this, &ProjectManagement2::onUsernameChanged);
    }

    QBoxLayout *body = nullptr;
    // The title starts empty and is filled by the rebuild at the end of the constructor.
    m_header = vx::ui::addPageHeader(this, QString(), &body);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    // The content follows the width of the viewport, which is why the horizontal scroll bar can be
    // switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(scroll, 1);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dashboardContent"));
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    m_statusLabel = dashboardBoldLabel(QString(), content);
    m_statusLabel->setObjectName(QStringLiteral("statusLine"));
    m_statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(DashboardStatusColour.name()));
    m_statusLabel->setWordWrap(true);
    m_statusLabel->hide();
    column->addWidget(m_statusLabel);

    column->addWidget(buildButtonBar());

    // The two days of the statistics.
    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    // Builds a caption above a box and stores the box in the member passed by reference, so the
    // connections below must come after both calls.
    const auto dateColumn = [&](const QString &caption, QComboBox *&box, const char *name) {
        auto *holder = new QVBoxLayout;
        holder->setSpacing(4);
        holder->addWidget(dashboardBoldLabel(caption, content));
        box = new QComboBox(content);
        box->setObjectName(QLatin1String(name));
        box->setMinimumHeight(36);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        holder->addWidget(box);
        dates->addLayout(holder, 1);
    };
    dateColumn(QStringLiteral("Ngày bắt đầu:"), m_startBox, "startDateBox");
    dateColumn(QStringLiteral("Ngày kết thúc:"), m_endBox, "endDateBox");
    // The activated signal comes from a choice by the user, not from setCurrentIndex or a refill.
    // fillDateBox can therefore update the boxes without setting off another pick and reload.
    connect(m_startBox, &QComboBox::activated, this,
        [this](int index) { pickStartDate(m_startBox->itemText(index)); });
    connect(m_endBox, &QComboBox::activated, this,
        [this](int index) { pickEndDate(m_endBox->itemText(index)); });
    column->addLayout(dates);

    column->addWidget(dashboardBoldLabel(QStringLiteral("Chọn Bộ Phận:"), content));
    m_departmentBox = new vx::ui::SearchableDropdown(content);
    m_departmentBox->setObjectName(QStringLiteral("departmentDropdown"));
    m_departmentBox->setHint(QStringLiteral("Chọn bộ phận"));
    connect(m_departmentBox, &vx::ui::SearchableDropdown::picked, this,
        &ProjectManagement2::pickDepartment);
    column->addWidget(m_departmentBox);

    m_summaryLabel = vx::ui::plainLabel({}, content);
    m_summaryLabel->setObjectName(QStringLiteral("summaryLine"));
    m_summaryLabel->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    m_summaryLabel->hide();
    column->addWidget(m_summaryLabel);
    m_statistics = new QWidget(content);
    m_statistics->setObjectName(QStringLiteral("statistics"));
    auto *statistics = new QVBoxLayout(m_statistics);
    statistics->setContentsMargins(0, 0, 0, 0);
    statistics->setSpacing(16);
    column->addWidget(m_statistics);
    column->addStretch(1);

    rebuild();
    rebuildStatistics();
}

ProjectManagement2::~ProjectManagement2() = default;

// The code has to match in full, so "VX-DVV" gets its own wording and not that of "VX-DV". With
// the name "AN", "VX-KT" gives "Kế toán AN"; an unset or unlisted type gives "User AN".
QString ProjectManagement2::titleFor(
    const std::optional<QString> &userType, const QString &upperName)
{
    static const QList<QPair<QString, QString>> words {
        { QStringLiteral("VX-DV"), QStringLiteral("Quản lý dịch vụ ") },
        { QStringLiteral("VX-KT"), QStringLiteral("Kế toán ") },
        { QStringLiteral("VX-NS"), QStringLiteral("Nhân sự ") },
        { QStringLiteral("VX-QA"), QStringLiteral("Nhân viên QA ") },
        { QStringLiteral("VX-CSKH"), QStringLiteral("Kinh doanh ") },
        { QStringLiteral("VX-TD"), QStringLiteral("Tuyển dụng ") },
        { QStringLiteral("VX-RD"), QStringLiteral("Nhân viên R&D ") },
        { QStringLiteral("VX-DVV"), QStringLiteral("NV DVV ") },
        { QStringLiteral("VX-HS"), QStringLiteral("Hotel Supply ") },
    };
    if (userType)
        for (const auto &[code, word] : words)
            if (*userType == code)
                return word + upperName;
    return QStringLiteral("User ") + upperName;
}

QString ProjectManagement2::title() const
{
    return m_header->title();
}

// Gives the labels of one row of the button bar as buildButtonBar recorded them, or an empty list
// for a row that does not exist.
QStringList ProjectManagement2::barLabels(int row) const
{
    return m_rows.value(row);
}

void ProjectManagement2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later show events, as on coming back from another page, must not start the opening loads
    // again.
    if (!m_opened) {
        m_opened = true;
        startOpeningSequence();
    }
}

void ProjectManagement2::startOpeningSequence()
{
    // None of these waits for the one before.
    loadUserType();
    // loadUserType has already finished at this point; this load runs on by itself from its first
    // wait.
    vx::detach(loadInitialData());
    const vx::Delay &delay = vx::Delay::current();
    // Both timers have the dashboard as context, so a dashboard destroyed before they fire starts
    // nothing.
    QTimer::singleShot(delay.scaled(100ms), this, [this] { vx::detach(loadProjects()); });
    QTimer::singleShot(delay.scaled(2s), this, [this] { vx::detach(checkAndLoadHistory()); });
}

// The signal does not say what changed, so the name is compared first and an unchanged one costs
// no rebuild. If the credentials are gone, the name becomes empty.
void ProjectManagement2::onUsernameChanged()
{
    UserCredentials *credentials = UserCredentials::current();
    const QString name = credentials ? credentials->username() : QString();
    if (name == m_username)
        return;
    m_username = name;
    rebuild();
}

// Shows the role kept by an earlier sync until loadProjects brings the current one. If reading
// fails, the type stays as it was and the title is still rebuilt.
void ProjectManagement2::loadUserType()
{
    try {
        m_userType = vx::prefs::store().getString(QLatin1String(UserTypeKey));
    } catch (const std::exception &e) {
        qCWarning(lcManager).noquote() << "Error loading user type: " + QString::fromUtf8(e.what());
    }
    rebuild();
}

QCoro::Task<> ProjectManagement2::loadInitialData()
{
    QPointer<ProjectManagement2> self(this);
    // Departments come before days because loadDateList ends by loading the statistics, and by
    // then a default department has normally been set. A failed department read is reported in
    // loadBoPhanList and does not stop the days.
    co_await loadBoPhanList();
    if (!self)
        co_return;
    co_await loadDateList();
}

// Fetches the user's role, the project list, the staff details and the staff list in turn, then
// reads the departments again. The first step that throws skips the remaining ones. A call during
// a running sync returns at once, which matters because both the opening timer and the button
// start this.
QCoro::Task<> ProjectManagement2::loadProjects()
{
    if (m_projectBusy)
        co_return;
    m_projectBusy = true;
    setStatusLine(QStringLiteral("Đang đồng bộ..."));
    updateButtons();

    QPointer<ProjectManagement2> self(this);
    // Local copies keep one name and one address for the whole sync, even if the user changes
    // while a step is waiting. The server calls take the name in lower case, while the title shows
    // it in upper case.
    const QString user = m_username.toLower();
    const QString base = m_baseUrl;
    std::exception_ptr failure;
    try {
        setStatusLine(QStringLiteral("Đang lấy thông tin người dùng..."));
        const QString role = co_await vx::manager::fetchUserRole(base, user);
        if (!self)
            co_return;
        // The role goes into the member for the title and into the preferences, where loadUserType
        // finds it at the next opening.
        m_userType = role;
        vx::prefs::setString(QLatin1String(UserTypeKey), role);
        rebuild();

        setStatusLine(QStringLiteral("Đang lấy danh sách dự án..."));
        co_await vx::manager::downloadProjectList(base, user);
        if (!self)
            co_return;

        setStatusLine(QStringLiteral("Đang lấy thông tin công nhân..."));
        co_await vx::manager::downloadStaffbio(base);
        if (!self)
            co_return;

        setStatusLine(QStringLiteral("Đang lấy danh sách công nhân..."));
        co_await vx::manager::downloadStaffList(base, user);
        if (!self)
            co_return;

        // The departments are read after the three downloads have finished, so the list is not
        // taken halfway through a sync.
        co_await loadBoPhanList();
        if (!self)
            co_return;
        showSuccess(QStringLiteral("Đồng bộ thành công"));
    } catch (...) {
        failure = std::current_exception();
    }
    // A step can also throw after the dashboard has been destroyed, so the check is needed here as
    // well as after each wait.
    if (!self)
        co_return;
    if (failure) {
        const QString text = vx::describeError(failure);
        qCWarning(lcManager).noquote() << "Error syncing: " + text;
        showError(QStringLiteral("Không thể đồng bộ: ") + text);
    }
    // Success and failure both come through here; otherwise the button would stay disabled and
    // later syncs would be turned away.
    m_projectBusy = false;
    setStatusLine(QString());
    updateButtons();
}

QCoro::Task<> ProjectManagement2::loadBoPhanList()
{
    QPointer<ProjectManagement2> self(this);
    std::exception_ptr failure;
    try {
        const QStringList names = co_await vx::data::DBHelper::instance().getUserBoPhanList();
        qCInfo(lcManager).noquote() << "Loaded BoPhan list: " + names.join(QStringLiteral(", "));
        if (!self)
            co_return;
        // The entry for all departments comes first, then each name once in the order read: A, B,
        // A becomes all, A, B. A name equal to the first entry is dropped too.
        QStringList list { allDepartments() };
        for (const QString &name : names)
            if (!list.contains(name))
                list << name;
        m_departments = list;
        // A department chosen earlier stays chosen, listed or not.
        if (!m_department)
            m_department = allDepartments();
        rebuild();
    } catch (...) {
        failure = std::current_exception();
    }
    // Failures are handled after the try block, where one test covers both the error and a
    // dashboard that has gone.
    if (!failure || !self)
        co_return;
    const QString text = vx::describeError(failure);
    qCWarning(lcManager).noquote() << "Error loading BoPhan list: " + text;
    showError(QStringLiteral("Error loading department list: ") + text);
}

QCoro::Task<> ProjectManagement2::loadDateList()
{
    QPointer<ProjectManagement2> self(this);
    std::exception_ptr failure;
    try {
        const QStringList days = co_await vx::manager::loadReportDays();
        if (!self)
            co_return;
        m_dates = days;
        // An empty table keeps the chosen days and what they show.
        if (!days.isEmpty()) {
            // Both ends take the first day of the list, so the statistics open on a single day.
            m_startDate = days.first();
            m_endDate = days.first();
        }
        // The boxes are refreshed before the wait, so the chosen day can be seen while the
        // statistics load.
        rebuild();
        if (!days.isEmpty())
            co_await loadTaskHistoryData();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    const QString text = vx::describeError(failure);
    qCWarning(lcManager).noquote() << "Error loading date list: " + text;
    showError(QStringLiteral("Error loading dates: ") + text);
}

// If no end has been chosen yet, it takes the same day, so the statistics get both ends of a
// range. The widgets are refreshed before the reload begins.
void ProjectManagement2::pickStartDate(const QString &day)
{
    m_startDate = day;
    if (!m_endDate)
        m_endDate = day;
    rebuild();
    reloadStatistics();
}

// Mirrors pickStartDate: a missing start takes the chosen end day.
void ProjectManagement2::pickEndDate(const QString &day)
{
    m_endDate = day;
    if (!m_startDate)
        m_startDate = day;
    rebuild();
    reloadStatistics();
}

void ProjectManagement2::pickDepartment(const QString &department)
{
    m_department = department;
    rebuild();
    reloadStatistics();
}

// Without a navigator around the dashboard there is nowhere to show the message and it is dropped,
// which is why the callers also write the error to the log.
void ProjectManagement2::showError(const QString &text)
{
    vx::Navigator *navigator = vx::Navigator::of(this);
    if (navigator)
        navigator->showSnackBar(text, DashboardErrorColour, 4000);
}

void ProjectManagement2::showSuccess(const QString &text)
{
    vx::Navigator *navigator = vx::Navigator::of(this);
    if (navigator)
        navigator->showSnackBar(text, DashboardSuccessColour, 4000);
}

// An unchanged text returns early, so statusLineChanged is sent for real changes only. An empty
// text hides the line and gives its space back to the layout.
void ProjectManagement2::setStatusLine(const QString &text)
{
    if (m_statusLine == text)
        return;
    m_statusLine = text;
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
    Q_EMIT statusLineChanged(text);
}

// Copies the members into the widgets and can be called after any change, since it starts no load.
// It needs the header, both day boxes and the department box to exist.
void ProjectManagement2::rebuild()
{
    m_header->setTitle(titleFor(m_userType, m_username.toUpper()));
    updateButtons();
    fillDateBox(m_startBox, m_startDate);
    fillDateBox(m_endBox, m_endDate);
    m_departmentBox->setValue(m_department.value_or(QString()));
    // The list is handed over only when it differs, so rebuilds for other reasons leave the
    // dropdown's items alone.
    if (m_departmentBox->items() != m_departments)
        m_departmentBox->setItems(m_departments);
    refreshSummary();
}

void ProjectManagement2::fillDateBox(QComboBox *box, const std::optional<QString> &chosen)
{
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // Refilling is limited to a changed list, because clearing the box also discards its current
    // entry.
    if (shown != m_dates) {
        box->clear();
        box->addItems(m_dates);
    }
    // A chosen day the list no longer holds still shows.
    const int index = chosen ? int(m_dates.indexOf(*chosen)) : -1;
    // A day missing from the list gives index -1, and a box at -1 shows its placeholder. If the
    // list holds the 1st and 2nd and the 3rd is chosen, the box still reads the 3rd; with no
    // choice it stays blank.
    box->setPlaceholderText(chosen.value_or(QString()));
    box->setCurrentIndex(index);
}

// The navigator is looked up first, so no page is created when there is nothing to push it onto.
template <class Page, class... Args> void ProjectManagement2::open(Args &&...args)
{
    vx::Navigator *navigator = vx::Navigator::of(this);
    if (!navigator)
        return;
    navigator->push(new Page(std::forward<Args>(args)...));
}

// Builds the buttons from a table of two rows and records their labels in m_rows for barLabels.
// The bar is made without a parent; the constructor places it in the column, which gives it one.
QWidget *ProjectManagement2::buildButtonBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("buttonBar"));
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    struct Entry {
        QString label;
        Glyph glyph;
        QColor colour;
        std::function<void()> action;
    };
    // Each action reads the dashboard's values when it is pressed.
    const QList<QList<Entry>> table {
        {
            { QStringLiteral("Đồng bộ"), Glyph::Sync, QColor(0x1E, 0x88, 0xE5),
                [this] { vx::detach(loadProjects()); } },
            { QStringLiteral("Nhận LS"), Glyph::History, QColor(0x00, 0x89, 0x7B),
                [this] { loadHistory(); } },
            { QStringLiteral("Chi tiết"), Glyph::Clipboard, QColor(0x39, 0x49, 0xAB),
                [this] { open<ProjectViewScreen>(m_endDate, m_department); } },
            { QStringLiteral("Timeline"), Glyph::Timeline, QColor(0x8E, 0x24, 0xAA),
                [this] { open<ProjectTimeline>(m_username.toLower()); } },
            { QStringLiteral("TV2"), Glyph::Timeline, QColor(0xF5, 0x7C, 0x00),
                [this] { open<ProjectProgressDashboard>(); } },
            { QStringLiteral("TV1"), Glyph::Timeline, QColor(0xE6, 0x4A, 0x19),
                [this] { open<ImageSlideshow>(m_username.toLower()); } },
        },
        {
            { QStringLiteral("Báo cáo"), Glyph::Briefcase, QColor(0x43, 0xA0, 0x47),
                [this] { open<ProjectWorkReport>(m_department, m_userType); } },
            { QStringLiteral("Tổng hợp"), Glyph::Analytics, QColor(0x00, 0xAC, 0xC1),
                [this] { open<ProjectDailyView>(m_startDate, m_endDate, m_department); } },
            { QStringLiteral("Xuất"), Glyph::Download, QColor(0x6D, 0x4C, 0x41),
                [this] { exportToPdf(); } },
            { QStringLiteral("Quản lý"), Glyph::Gear, QColor(0x54, 0x6E, 0x7A),
                [this] { open<ProjectManager>(); } },
        },
    };
    for (const auto &entries : table) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        QStringList labels;
        for (const Entry &e : entries) {
            // The equal stretch shares a row's width evenly, so the four buttons of the second row
            // come out wider than the six of the first.
            row->addWidget(buildCompactButton(e.label, e.glyph, e.colour, e.action), 1);
            labels << e.label;
        }
        m_rows << labels;
        rows->addLayout(row);
    }
    return bar;
}

// The label is also the key in m_buttons, so two buttons with one label would replace each other
// there. An empty action leaves the button disabled and unconnected.
QWidget *ProjectManagement2::buildCompactButton(
    const QString &label, Glyph glyph, const QColor &colour, std::function<void()> action)
{
    auto *button
        = new DashboardCompactButton(label, vx::manager::glyphIcon(glyph, Qt::white), colour, this);
    button->setEnabled(bool(action));
    if (action)
        connect(button, &QPushButton::clicked, this, [action] { action(); });
    m_buttons.insert(label, button);
    return button;
}

// Brings the two buttons that start long work in line with their busy flags: ring and disabled
// while running, icon and enabled afterwards. It has to be called after either flag changes.
void ProjectManagement2::updateButtons()
{
    const auto busy = [this](const QString &label, bool running) {
        // The cast relies on buildCompactButton storing DashboardCompactButton objects in the map.
        // A label without a button gives null and is skipped.
        if (auto *button = static_cast<DashboardCompactButton *>(m_buttons.value(label))) {
            button->setLoading(running);
            button->setEnabled(!running);
        }
    };
    // These texts must match the labels in buildButtonBar exactly; after a change in one place
    // alone, the button would no longer show that it is busy.
    busy(QStringLiteral("Đồng bộ"), m_projectBusy);
    busy(QStringLiteral("Nhận LS"), m_historyBusy);
}

