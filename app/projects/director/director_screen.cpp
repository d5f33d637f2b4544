/*
 * Builds the director's page and keeps its data: filters, report rows and recent photos. Two
 * downloads fill the local tables, one for projects and staff, one for report history; other
 * coroutines then read those tables back into members. Each change of state ends in redraw(),
 * which hands it to the header, the status line and both tabs. The work starts when the page is
 * first shown, and a timer repeats the downloads. Coroutines hold a guarded pointer to the screen,
 * because it may be closed while they wait.
 */
#include "projects/director/director_screen.h"

#include <QLabel>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <chrono>
#include <optional>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "data/table_lock.h"
#include "data/tables/list_fetch.h"
#include "news/floating_draggable_icon.h"
#include "platform/registry.h"
#include "platform/video.h"
#include "projects/director/director_analytics.h"
#include "projects/director/director_download.h"
#include "projects/director/director_images.h"
#include "projects/manager/manager_icons.h"
#include "session/http_client.h"
#include "session/user_credentials.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/title_page.h"
#include "ui/video_view.h"

Q_LOGGING_CATEGORY(lcDirector, "vx.director")

namespace {

const QColor DirectorErrorColour(0xF4, 0x43, 0x36);
const QColor DirectorSuccessColour(0x4C, 0xAF, 0x50);
const QColor DirectorAccent(0x0D, 0x47, 0xA1);
constexpr auto DirectorVideoUrl = "qrc:/assets/appbarvideo.mp4";
constexpr int DirectorTabBarHeight = 48;

// The header's background until the video plays: a gradient with a small
// progress ring in its centre.
class DirectorVideoPlaceholder final : public QWidget {
public:
    explicit DirectorVideoPlaceholder(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("appBarPlaceholder"));
        auto *layout = new QVBoxLayout(this);
        auto *ring = new vx::ui::BusyRing(20, this);
        ring->setObjectName(QStringLiteral("appBarProgress"));
        ring->setColor(Qt::white);
        layout->addWidget(ring, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(0x1A, 0x23, 0x7E));
        g.setColorAt(1, QColor(0x00, 0x83, 0x8F));
        p.fillRect(rect(), g);
    }
};

// A translucent coloured layer over the header background.
class DirectorOverlay final : public QWidget {
public:
    explicit DirectorOverlay(QWidget *parent)
        : QWidget(parent)
    {
        // The layer covers the whole bar, so mouse events are let through to what lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor c = DirectorAccent;
        // Less than half opaque, so the gradient or the video stays visible under the accent
        // colour.
        c.setAlphaF(0.45);
        p.fillRect(rect(), c);
    }
};

QString directorErrorText(const std::exception_ptr &failure)
{
    return vx::describeError(failure);
}

// A director request: 200 only, a refusal told as "Exception: " and the step's text.
vx::data::FetchRule directorRule(const char *what)
{
    vx::data::FetchRule rule;
    rule.only200 = true;
    // The lambda keeps the bare pointer, so the text must outlive the rule; the callers pass
    // literals. "Failed to load projects: " with status 500 reads "Exception: Failed to load
    // projects: 500".
    rule.refusedText = [what](const vx::http::Response &response) {
        return QStringLiteral("Exception: %1%2").arg(QLatin1String(what)).arg(response.status);
    };
    return rule;
}

} // namespace

namespace vx::director {

// Builds the text and its arguments side by side: each added "?" needs its value appended in the
// same order. Values are bound, not pasted into the SQL, so quotes in a department name do no
// harm.
HistoryQuery historyQuery(
    const QString &start, const QString &end, const QString &boPhan, const QString &phanLoai)
{
    HistoryQuery q;
    // SQLite's date() gives null for a day it cannot read, so such rows drop out. Both ends belong
    // to the range, and a start later than the end matches nothing.
    q.sql = QStringLiteral("SELECT * FROM taskhistory WHERE date(Ngay) IS NOT NULL"
                           " AND date(Ngay) BETWEEN ? AND ?");
    q.args = { start, end };
    // The "all" entry stands for no condition. With a department chosen and all topics, the query
    // ends with three placeholders and three arguments.
    if (boPhan != DirectorScreen::all()) {
        q.sql += QStringLiteral(" AND BoPhan = ?");
        q.args << boPhan;
    }
    if (phanLoai != DirectorScreen::all()) {
        q.sql += QStringLiteral(" AND PhanLoai = ?");
        q.args << phanLoai;
    }
    return q;
}

// A choice already made wins, then the configured name if the list has it, then the first real
// department. With the list all, X, Y, a configured Y gives Y, while an unknown Z gives X. A list
// holding just the "all" entry leaves it selected.
QString preselectedDepartment(
    const QString &selected, const QStringList &list, const QString &configured)
{
    if (selected != DirectorScreen::all())
        return selected;
    if (!configured.isEmpty() && list.contains(configured))
        return configured;
    for (const QString &name : list)
        if (name != DirectorScreen::all())
            return name;
    return DirectorScreen::all();
}

} // namespace vx::director

DirectorScreen::DirectorScreen(Variant variant, QWidget *parent)
    : QWidget(parent)
    , m_variant(variant)
    , m_selectedBoPhan(all())
    , m_boPhanList { all() }
    , m_selectedPhanLoai(all())
    , m_phanLoaiList { all() }
    , m_lastImageLoad(vx::Clock::current().now())
{
    // A random suffix makes the keys differ between two screens open at once.
    for (const char *name : { "phanLoaiChart", "issueResolutionChart", "issueTypeChart",
             "projectPerformanceChart", "dailyReportChart" })
        m_chartKeys << QLatin1String(name) + u':'
                + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (UserCredentials *credentials = UserCredentials::current())
        connect(credentials, &UserCredentials::changed, this, &DirectorScreen::onUsernameChanged);
    m_shownUser = username();
    // redraw() writes to the header, buttons and labels without checking them, so the frame must
    // exist first. Nothing is loaded yet; that waits for showEvent().
    buildFrame();
    redraw();
}

DirectorScreen::~DirectorScreen()
{
    // dispose: the player and both timers go with the screen.
    if (m_syncTimer)
        m_syncTimer->stop();
    if (m_historyTimer)
        m_historyTimer->stop();
    // Deleted here, ahead of the child widgets that the base class destroys, so the player goes
    // before the view showing it. With no player this deletes null, which does nothing.
    delete m_player.data();
}

QString DirectorScreen::username() const
{
    UserCredentials *credentials = UserCredentials::current();
    return credentials ? credentials->username() : QString();
}

// Changes just the title. The downloads ask username() afresh when they start, so a new name
// counts from the next one.
void DirectorScreen::onUsernameChanged()
{
    m_shownUser = username();
    redraw();
}

QString DirectorScreen::title() const
{
    return m_header->title();
}

// The children of the app bar are in no layout: resizeEvent() places them. Their order of creation
// is their stacking order, so background, coloured layer and tabs must be made in this sequence.
void DirectorScreen::buildFrame()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The app bar: header background (placeholder or video), its coloured
    // layer, the page header and the tab bar at its bottom.
    m_appBar = new QWidget(this);
    m_appBar->setObjectName(QStringLiteral("appBar"));
    m_appBar->setFixedHeight(vx::ui::PageHeader::kHeight + DirectorTabBarHeight);
    m_placeholder = new DirectorVideoPlaceholder(m_appBar);
    m_video = new vx::ui::VideoView(m_appBar);
    m_video->setObjectName(QStringLiteral("appBarVideo"));
    m_video->hide();
    m_overlay = new DirectorOverlay(m_appBar);
    m_tabs = new QTabBar(m_appBar);
    m_tabs->setObjectName(QStringLiteral("directorTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar { background: transparent; }"
        " QTabBar::tab { background: transparent; color: rgba(255,255,255,180); font-size: 14px;"
        " height: 44px; padding: 0 12px; border: none; border-bottom: 3px solid transparent; }"
        " QTabBar::tab:selected { color: white; font-weight: bold;"
        " border-bottom: 3px solid white; }"));
    m_tabs->addTab(vx::manager::glyphIcon(vx::manager::Glyph::Image, Qt::white, 20),
        QStringLiteral("Hình ảnh gần đây"));
    m_tabs->addTab(vx::manager::glyphIcon(vx::manager::Glyph::Analytics, Qt::white, 20),
        QStringLiteral("Phân tích chi tiết"));
    column->addWidget(m_appBar);

    // The page header, a direct child of the page, lies over the app bar's top.
    m_header = new vx::ui::PageHeader(QString(), this);
    m_header->setColors(DirectorAccent, Qt::white);
    m_header->setStyleSheet(QStringLiteral("#pageHeader { background: transparent; }"
                                           " #pageTitle { color: white; font-weight: bold; }"
                                           " QToolButton { color: white; border: none; }"));
    // The icons are left empty here, since redraw() chooses them by whether a download is running.
    m_projectButton = m_header->addAction(QIcon(), QStringLiteral("Đồng bộ dự án"));
    m_projectButton->setObjectName(QStringLiteral("syncProjectsButton"));
    m_historyButton = m_header->addAction(QIcon(), QStringLiteral("Đồng bộ lịch sử"));
    m_historyButton->setObjectName(QStringLiteral("syncHistoryButton"));
    connect(m_projectButton, &QToolButton::clicked, this, [this] { vx::detach(loadProjects()); });
    connect(m_historyButton, &QToolButton::clicked, this, [this] { vx::detach(loadHistory()); });

    m_statusLabel = vx::ui::plainLabel({}, this);
    m_statusLabel->setObjectName(QStringLiteral("syncStatus"));
    // The status is shown literally, so no part of it is read as markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setStyleSheet(QStringLiteral(
        "QLabel { background: #E3F2FD; color: #1565C0; font-size: 13px; font-weight: bold;"
        " padding: 6px 12px; }"));
    m_statusLabel->hide();
    column->addWidget(m_statusLabel);

    m_pages = new QStackedWidget(this);
    m_images = new vx::director::DirectorImagesTab(this, m_pages);
    m_pages->addWidget(m_images);
    m_pages->addWidget(buildAnalyticsTab());
    // Tab and page are matched by index alone: photos 0, analysis 1. A new tab needs its page
    // added at the same position.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    column->addWidget(m_pages, 1);

    // Above everything: the assistant's icon.
    m_assistant = new FloatingDraggableIcon(this);
    m_assistant->raise();
}

void DirectorScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Placeholder, video and layer fill the same rectangle in the bar's own coordinates; the
    // header below is placed in the screen's coordinates instead.
    const QRect bar(QPoint(0, 0), m_appBar->size());
    m_placeholder->setGeometry(bar);
    m_video->setGeometry(bar);
    m_overlay->setGeometry(bar);
    m_tabs->setGeometry(0, bar.height() - DirectorTabBarHeight, bar.width(), DirectorTabBarHeight);
    m_header->setGeometry(0, 0, width(), vx::ui::PageHeader::kHeight);
    // The header is raised over the app bar, and the assistant after it, so the icon ends on top
    // of everything.
    m_header->raise();
    m_assistant->placeInParent();
    m_assistant->raise();
}

// Brings every widget in line with the members, so it can be called after any change and repeated
// without effect. Code that changes a shown member must call it, or the page keeps the old state.
void DirectorScreen::redraw()
{
    m_header->setTitle(QStringLiteral("QUẢN TRỊ HỆ THỐNG - ") + m_shownUser.toUpper());
    const QColor fg(Qt::white);
    m_projectButton->setIcon(vx::manager::glyphIcon(
        m_isLoadingProjects ? vx::manager::Glyph::Sync : vx::manager::Glyph::Download, fg, 22));
    m_projectButton->setEnabled(!m_isLoadingProjects);
    m_historyButton->setIcon(vx::manager::glyphIcon(
        m_isLoadingHistory ? vx::manager::Glyph::Sync : vx::manager::Glyph::History, fg, 22));
    m_historyButton->setEnabled(!m_isLoadingHistory);
    m_statusLabel->setText(m_syncStatus);
    m_statusLabel->setVisible(!m_syncStatus.isEmpty());
    // Exactly one of video and placeholder is visible, so the bar is not left without a
    // background.
    const bool video = m_isVideoReady && m_player;
    m_video->setVisible(video);
    m_placeholder->setVisible(!video);
    if (m_analytics)
        m_analytics->refresh();
    if (m_images)
        m_images->refresh();
}

QWidget *DirectorScreen::buildAnalyticsTab()
{
    m_analytics = new vx::director::DirectorAnalyticsTab(this, m_pages);
    return m_analytics;
}

const vx::ReportFigures &DirectorScreen::figures() const
{
    // The figures are computed on first use and kept until the history generation moves on, so
    // several charts can share one calculation. The returned reference should not be held across a
    // reload, because the next call may replace the object.
    if (!m_figures || m_figuresGeneration != m_taskHistoryGeneration) {
        m_figures.emplace(m_taskHistoryData);
        m_figuresGeneration = m_taskHistoryGeneration;
    }
    return *m_figures;
}

// An empty text hides the label. Both downloads write to this one line, so it shows whichever step
// was set last.
void DirectorScreen::setSyncStatus(const QString &text)
{
    m_syncStatus = text;
    redraw();
    // The label shows each step even when the next one follows before the
    // event loop runs again (the table writes).
    if (m_statusLabel->isVisible())
        m_statusLabel->repaint();
    Q_EMIT syncStatusChanged(text);
}

void DirectorScreen::showMessage(const QString &text, bool success)
{
    // Without a navigator around the screen the message is dropped.
    if (vx::Navigator *navigator = vx::Navigator::of(this))
        navigator->showSnackBar(text, success ? DirectorSuccessColour : DirectorErrorColour);
}

void DirectorScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be hidden and shown many times; the flag makes the start happen once.
    if (!m_started) {
        m_started = true;
        initState();
    }
}

void DirectorScreen::initState()
{
    // The first synchronisation comes from initScreen(), after the stored data is read; the timer
    // below covers the later ones.
    vx::detach(initScreen());
    initAppBarVideo();
    using namespace std::chrono_literals;
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(
        vx::Delay::current().scaled(std::chrono::seconds(SyncIntervalSeconds)));
    connect(m_syncTimer, &QTimer::timeout, this, &DirectorScreen::triggerSyncSequence);
    m_syncTimer->start();
}

// Shows what is already stored before asking the network. The departments come first, because
// loading them may preselect one and the history query started by loadDateRange() uses that
// selection.
QCoro::Task<> DirectorScreen::initScreen()
{
    QPointer<DirectorScreen> self(this);
    co_await loadBoPhanList();
    // Each wait may outlast the screen, so the pointer is tested again before any member is used.
    if (!self)
        co_return;
    co_await loadPhanLoaiList();
    if (!self)
        co_return;
    co_await loadDateRange();
    if (!self)
        co_return;
    triggerSyncSequence();
    vx::detach(loadRecentImages());
}

void DirectorScreen::triggerSyncSequence()
{
    // The history is started by time, not by the end of the project download, so the two can
    // overlap. Each has its own busy flag.
    vx::detach(loadProjects());
    if (!m_historyTimer) {
        m_historyTimer = new QTimer(this);
        m_historyTimer->setSingleShot(true);
        connect(m_historyTimer, &QTimer::timeout, this, [this] { vx::detach(loadHistory()); });
    }
    // One timer is reused: a new sequence during the wait starts the delay again instead of
    // queuing a second history download.
    m_historyTimer->stop();
    m_historyTimer->start(vx::Delay::current().scaled(std::chrono::seconds(HistoryDelaySeconds)));
}

bool DirectorScreen::historyStartPending() const
{
    return m_historyTimer && m_historyTimer->isActive();
}

void DirectorScreen::initAppBarVideo()
{
    // The video is decoration. If no player can be made, the exception stops here and the gradient
    // stays.
    try {
        auto &engine = vx::platform::Registry::get<vx::platform::VideoPlayer>();
        m_player = engine.createPlayer(
            vx::platform::MediaPlayer::Options { .muted = true, .loop = true }, this);
        m_video->setPlayer(m_player);
        connect(m_player, &vx::platform::MediaPlayer::opened, this, [this] {
            // Volume and looping are set again on opening, in addition to the options given at
            // creation.
            m_player->setVolume(0);
            m_player->setLooping(true);
            // An engine that started on opening may not report it again.
            if (m_player->isPlaying())
                markVideoPlaying();
            else
                m_player->play();
        });
        connect(m_player, &vx::platform::MediaPlayer::failed, this, &DirectorScreen::onVideoFailed);
        // Together with the check on opening this covers engines that report playing early or
        // late; markVideoPlaying() ignores the second report.
        connect(m_player, &vx::platform::MediaPlayer::playingChanged, this, [this](bool playing) {
            if (playing)
                markVideoPlaying();
        });
        m_player->open(QUrl(QString::fromLatin1(DirectorVideoUrl)), true);
    } catch (const std::exception &) {
        onVideoFailed(vx::describeError(std::current_exception()));
    }
}

void DirectorScreen::markVideoPlaying()
{
    // Playing reported while the page is hidden is not recorded, so the flag stays false and a
    // later report can still bring the video in.
    if (m_isVideoReady || !isVisible())
        return;
    m_isVideoReady = true;
    redraw();
}

void DirectorScreen::onVideoFailed(const QString &error)
{
    // The first failure is logged and further ones are ignored. The user gets no message.
    if (m_videoFailed)
        return;
    m_videoFailed = true;
    qCWarning(lcDirector).noquote() << "Error initializing app bar video: " + error;
}

// ------------------------------------------------------------ downloads

QCoro::Task<> DirectorScreen::loadProjects()
{
    // The buttons, the timer and the first start all lead here; a call during a running download
    // ends at once.
    if (m_isLoadingProjects)
        co_return;
    QPointer<DirectorScreen> self(this);
    // Makes the next loadRecentImages() query the table instead of using its cached photos.
    m_needsImageReload = true;
    m_isLoadingProjects = true;
    setSyncStatus(QStringLiteral("Đang đồng bộ dự án..."));
    // The failure is kept and handled after the try block, since C++ allows no co_await in a
    // handler and the screen must first be checked for still being there.
    std::exception_ptr failure;
    try {
        const QString user = username().toLower();
        setSyncStatus(QStringLiteral("Đang lấy thông tin người dùng..."));
        const QUrl roleUrl = vx::director::directorUrl(vx::director::MyRolePath, user);
        const vx::http::Response role = co_await AuthenticatedHttpClient::get(roleUrl);
        if (!self)
            co_return;
        // Nothing but the status of this reply decides: other than 200 ends the download before
        // either table is touched. The body is used for the error alone.
        if (role.status != 200)
            throw vx::HttpError(role.status, role.body,
                QStringLiteral("Exception: Failed to load user role: %1").arg(role.status));

        setSyncStatus(QStringLiteral("Đang lấy danh sách dự án..."));
        std::exception_ptr projectFailure;
        try {
            // Taken before the request and held to the end of this block, so it covers both the
            // download and the replacement of the table.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("projectlist"));
            const QUrl url = vx::director::directorUrl(vx::director::ProjectListPath, user);
            const QByteArray projects
                = co_await vx::data::fetchList(url, directorRule("Failed to load projects: "));
            vx::data::TableRows rows
                = vx::director::directorProjectRows(projects, QStringLiteral("Danh sách dự án"));
            std::vector<vx::data::TableRows> tables;
            tables.push_back(std::move(rows));
            // Reached only when the reply was fetched and turned into rows, so a failed download
            // leaves the stored projects as they were. The write does not depend on the screen
            // still being open.
            co_await vx::data::replaceTables(std::move(tables));
        } catch (...) {
            projectFailure = std::current_exception();
        }
        if (projectFailure) {
            qCWarning(lcDirector).noquote()
                << "ERROR in Project list fetching: " + directorErrorText(projectFailure);
            // Passed on to the outer handler, which skips the staff list and tells the user. The
            // log thus names the failed step first and the failed synchronisation second.
            std::rethrow_exception(projectFailure);
        }
        if (!self)
            co_return;

        setSyncStatus(QStringLiteral("Đang lấy danh sách nhân viên..."));
        vx::data::TableLock staffLock = co_await vx::data::lockTable(QStringLiteral("stafflist"));
        const QUrl staffUrl = vx::director::directorUrl(vx::director::StaffListPath, user);
        // Stays empty when the server refuses the list, which is how the code below knows to leave
        // the table alone.
        std::optional<QByteArray> staff;
        try {
            staff = co_await vx::data::fetchList(
                staffUrl, directorRule("Failed to load staff list: "));
        } catch (const vx::HttpError &) {
            // Another status keeps the old staff list and is not reported: the
            // projects are stored and the download goes on to its green end.
        }
        if (staff) {
            // Outside the inner try block: a staff reply that arrives but cannot be turned into
            // rows fails the whole synchronisation, unlike a refused one.
            vx::data::TableRows rows
                = vx::director::directorStaffRows(*staff, QStringLiteral("Danh sách nhân viên"));
            std::vector<vx::data::TableRows> tables;
            tables.push_back(std::move(rows));
            co_await vx::data::replaceTables(std::move(tables));
        }
        // Released before the departments are read back, so the lock is not held through that
        // reading and the redraws.
        staffLock.unlock();
        if (!self)
            co_return;

        // The new tables may bring other departments, so the filter is rebuilt before success is
        // reported.
        co_await loadBoPhanList();
        if (!self)
            co_return;
        showMessage(QStringLiteral("Đồng bộ dự án thành công"), true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const QString text = directorErrorText(failure);
        qCWarning(lcDirector).noquote() << "Error syncing projects: " + text;
        showMessage(QStringLiteral("Không thể đồng bộ dự án: ") + text, false);
    }
    // Success and failure meet here as long as the screen lives. Without this line the button
    // would stay disabled and later downloads would return at once.
    m_isLoadingProjects = false;
    setSyncStatus(QString());
}

QCoro::Task<> DirectorScreen::loadHistory()
{
    // A flag of its own, so a history download is turned away by another history download but not
    // by a project one.
    if (m_isLoadingHistory)
        co_return;
    QPointer<DirectorScreen> self(this);
    m_needsImageReload = true;
    m_isLoadingHistory = true;
    setSyncStatus(QStringLiteral("Đang đồng bộ lịch sử..."));
    std::exception_ptr failure;
    try {
        const QString user = username().toLower();
        setSyncStatus(QStringLiteral("Đang lấy lịch sử báo cáo..."));
        // Held through request, conversion and writing, so the table is not handed to another
        // holder of the lock halfway through.
        vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("taskhistory"));
        const QUrl url = vx::director::directorUrl(m_variant.historyPath, user);
        const QByteArray body
            = co_await vx::data::fetchList(url, directorRule("Failed to load task history: "));
        if (!self)
            co_return;
        const QDate today = vx::Clock::current().now().date();
        vx::director::HistoryReading reading
            = vx::director::readHistory(body, today, QStringLiteral("Lịch sử báo cáo"));
        setSyncStatus(QStringLiteral("Processing %1 records...").arg(reading.elements));

        // Holds the guarded pointer rather than the screen, so conversion and writing can report
        // progress after the page is closed; the text is then dropped.
        const std::function<void(const QString &)> status = [self](const QString &text) {
            if (self)
                self->setSyncStatus(text);
        };
        // A wait of one millisecond returns to the event loop, which keeps the window responsive
        // during long runs of records. The lambda captures nothing, so its coroutine depends on no
        // captured object.
        const std::function<QCoro::Task<>()> pause = []() -> QCoro::Task<> {
            co_await vx::Delay::current().wait(std::chrono::milliseconds(1));
        };
        vx::director::HistoryRows converted
            = co_await vx::director::convertHistory(std::move(reading), status, pause);
        // Records are written whether or not the screen is still open: the
        // tables stay whole either way. A reply of which no element is a
        // usable record keeps the stored history; an empty list clears it.
        const int valid = int(converted.rows.rowCount());
        // Three cases: 120 usable of 125 elements replaces the table, 0 of 125 leaves it, and 0 of
        // 0 writes the empty set.
        if (valid > 0 || converted.elements == 0)
            co_await vx::director::replaceHistoryInRuns(std::move(converted.rows), status, pause);
        // Given back before the lists and rows are read again below.
        lock.unlock();
        if (!self)
            co_return;
        if (valid == 0) {
            showMessage(QStringLiteral("Không có bản ghi hợp lệ để đồng bộ"), false);
        } else {
            co_await vx::Delay::current().wait(std::chrono::milliseconds(1));
            if (!self)
                co_return;
            // Resets the chosen dates to the full span of the stored history and waits for the
            // rows of that span, so success is reported after the new data has been asked for and
            // handled.
            co_await loadDateRange();
            if (!self)
                co_return;
            co_await loadPhanLoaiList();
            if (!self)
                co_return;
            // Usable records against elements received, for example 120/125; a gap between the two
            // shows how many were skipped.
            showMessage(QStringLiteral("Đồng bộ lịch sử thành công: %1/%2 records processed")
                            .arg(valid)
                            .arg(converted.elements),
                true);
            // Not awaited: the photos load on their own while the busy state is cleared below.
            vx::detach(loadRecentImages());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const QString text = directorErrorText(failure);
        qCWarning(lcDirector).noquote() << "Error syncing history: " + text;
        showMessage(QStringLiteral("Không thể đồng bộ lịch sử: ") + text, false);
    }
    m_isLoadingHistory = false;
    setSyncStatus(QString());
}

// ------------------------------------------------------------ filter lists

QCoro::Task<> DirectorScreen::loadBoPhanList()
{
    QPointer<DirectorScreen> self(this);
    std::exception_ptr failure;
    try {
        const QStringList names = co_await vx::data::DBHelper::instance().getUserBoPhanList();
        if (!self)
            co_return;
        // The "all" entry comes first, then the names in database order without repeats. The list
        // is built aside and swapped in whole, so a failed query keeps the former one.
        QStringList list { all() };
        for (const QString &name : names)
            if (!list.contains(name))
                list << name;
        m_boPhanList = list;
        // Runs after the new list is in place, because the choice is checked against it. Variants
        // without preselection keep the selection untouched.
        if (m_variant.preselectsDepartment) {
            const QString configured
                = vx::Settings::current().text(QLatin1String(PreselectedBoPhanKey));
            m_selectedBoPhan
                = vx::director::preselectedDepartment(m_selectedBoPhan, m_boPhanList, configured);
        }
        redraw();
        Q_EMIT filtersChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    // Shared end for success and for a closed screen; only a failure with the page still there
    // goes on to the message.
    if (!failure || !self)
        co_return;
    const QString text = directorErrorText(failure);
    qCWarning(lcDirector).noquote() << "Error loading BoPhan list: " + text;
    showMessage(QStringLiteral("Error loading department list: ") + text, false);
}

QCoro::Task<> DirectorScreen::loadPhanLoaiList()
{
    QPointer<DirectorScreen> self(this);
    std::exception_ptr failure;
    try {
        qCInfo(lcDirector) << "Loading PhanLoai list...";
        const QString sql = QStringLiteral("SELECT DISTINCT PhanLoai FROM taskhistory"
                                           " WHERE PhanLoai IS NOT NULL AND PhanLoai != ''");
        // Topics come from the stored reports themselves, so the filter offers no topic without a
        // report.
        const auto rows = co_await vx::data::DBHelper::instance().rawQuery(sql);
        if (!self)
            co_return;
        QStringList values;
        for (const QVariantMap &row : rows) {
            const QString value = vx::data::value::textForm(row.value(QStringLiteral("PhanLoai")));
            if (!value.isEmpty())
                values << value;
        }
        qCInfo(lcDirector).noquote() << "PhanLoai raw results: " << rows.size() << " rows";
        qCInfo(lcDirector).noquote()
            << "Extracted PhanLoai values: " + values.join(QStringLiteral(", "));
        QStringList list { all() };
        // DISTINCT compares stored values while the list holds their text forms, so repeats are
        // checked once more here.
        for (const QString &value : values)
            if (!list.contains(value))
                list << value;
        m_phanLoaiList = list;
        qCInfo(lcDirector).noquote() << "Updated _phanLoaiList: " + list.join(QStringLiteral(", "));
        redraw();
        Q_EMIT filtersChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    const QString text = directorErrorText(failure);
    qCWarning(lcDirector).noquote() << "Error loading PhanLoai list: " + text;
    showMessage(QStringLiteral("Error loading category list: ") + text, false);
}

QCoro::Task<> DirectorScreen::loadDateRange()
{
    QPointer<DirectorScreen> self(this);
    std::exception_ptr failure;
    try {
        const QString sql
            = QStringLiteral("SELECT MIN(date(Ngay)) AS min_date, MAX(date(Ngay)) AS max_date"
                             " FROM taskhistory WHERE date(Ngay) IS NOT NULL");
        // An aggregate query without grouping returns one row even for an empty table, with both
        // values null. The null check below then keeps the former dates and rows.
        const auto rows = co_await vx::data::DBHelper::instance().rawQuery(sql);
        if (!self)
            co_return;
        if (!rows.isEmpty()) {
            const QVariant min = rows.first().value(QStringLiteral("min_date"));
            const QVariant max = rows.first().value(QStringLiteral("max_date"));
            if (!vx::data::value::isNull(min) && !vx::data::value::isNull(max)) {
                // Overwrites dates the user picked, since the range follows the stored data.
                m_startDate = min.toString();
                m_endDate = max.toString();
                redraw();
                Q_EMIT filtersChanged();
                // Awaited, so whoever waits for the date range also waits for its rows. Errors of
                // that query are reported there and do not reach this handler.
                co_await loadTaskHistoryData();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    const QString text = QStringLiteral("Error loading date range: ") + directorErrorText(failure);
    qCWarning(lcDirector).noquote() << text;
    showMessage(text, false);
}

QCoro::Task<> DirectorScreen::loadTaskHistoryData()
{
    // The query needs both ends; with one cleared, the rows already shown stay.
    if (!m_startDate || !m_endDate)
        co_return;
    QPointer<DirectorScreen> self(this);
    // A newer query wins over one still running.
    const int generation = ++m_queryGeneration;
    Q_EMIT taskHistoryReloadStarted();
    std::exception_ptr failure;
    try {
        const vx::director::HistoryQuery query = vx::director::historyQuery(
            *m_startDate, *m_endDate, m_selectedBoPhan, m_selectedPhanLoai);
        const auto rows = co_await vx::data::DBHelper::instance().rawQuery(query.sql, query.args);
        // If query 4 is still running when query 5 starts, the counter stands at 5 and the rows of
        // 4 are dropped, whichever finishes first. The same test below silences errors of an
        // outdated query.
        if (!self || generation != m_queryGeneration)
            co_return;
        m_taskHistoryData = rows;
        // Counts stored results, unlike the query counter, which counts starts. figures() compares
        // it to know when its calculation is out of date.
        ++m_taskHistoryGeneration;
        redraw();
        Q_EMIT taskHistoryDataChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || generation != m_queryGeneration)
        co_return;
    qCWarning(lcDirector).noquote() << "Error loading task history: " + directorErrorText(failure);
    showMessage(QStringLiteral("Error loading task history data"), false);
}

// The member is set before the loads start, because both read the filters from the screen. The
// flag makes the photo load pass over its cache, which belongs to the former filter.
void DirectorScreen::setSelectedBoPhan(const QString &boPhan)
{
    m_selectedBoPhan = boPhan;
    m_needsImageReload = true;
    redraw();
    Q_EMIT filtersChanged();
    vx::detach(loadTaskHistoryData());
    vx::detach(loadRecentImages());
}

// Works as the department filter does: rows and photos both depend on the topic.
void DirectorScreen::setSelectedPhanLoai(const QString &phanLoai)
{
    m_selectedPhanLoai = phanLoai;
    m_needsImageReload = true;
    redraw();
    Q_EMIT filtersChanged();
    vx::detach(loadTaskHistoryData());
    vx::detach(loadRecentImages());
}

// Reloads the rows but not the photos, whose query takes no dates. Either end may be empty.
void DirectorScreen::setDateRange(
    const std::optional<QString> &start, const std::optional<QString> &end)
{
    m_startDate = start;
    m_endDate = end;
    redraw();
    Q_EMIT filtersChanged();
    vx::detach(loadTaskHistoryData());
}

// Changes one end and hands the other back unchanged, so all date changes go through
// setDateRange().
void DirectorScreen::setStartDate(const QString &day)
{
    setDateRange(day, m_endDate);
}

void DirectorScreen::setEndDate(const QString &day)
{
    setDateRange(m_startDate, day);
}

QCoro::Task<> DirectorScreen::loadRecentImages()
{
    // Sent even when the cache answers or a load is already running, so it does not promise a new
    // query.
    Q_EMIT recentImagesReloadStarted();
    const QDateTime now = vx::Clock::current().now();
    // The cache serves for less than five full minutes, counted in whole minutes: after 299
    // seconds the division gives 4 and it is used, after 300 it gives 5 and the table is read. An
    // empty result does not count as a cache.
    if (!m_needsImageReload && !m_isLoadingImages && !m_cachedImages.isEmpty()
        && m_lastImageLoad.secsTo(now) / 60 < 5) {
        m_recentImages = m_cachedImages;
        // Marks the photos as changed, so a view that remembers the last generation it drew can
        // tell that it must draw again.
        ++m_imagesGeneration;
        redraw();
        co_return;
    }
    if (m_isLoadingImages)
        co_return;
    QPointer<DirectorScreen> self(this);
    m_isLoadingImages = true;
    // Moves at the start as well as at the end, so entering the loading state also counts as a
    // change.
    ++m_imagesGeneration;
    redraw();
    std::exception_ptr failure;
    try {
        const vx::director::ImageQuery query = vx::director::recentImagesQuery(
            vx::director::WebHost::fromSettings().host, m_selectedBoPhan, m_selectedPhanLoai);
        const auto rows = co_await vx::data::DBHelper::instance().rawQuery(query.sql, query.args);
        if (!self)
            co_return;
        qCInfo(lcDirector).noquote()
            << QStringLiteral("Raw query returned %1 records").arg(rows.size());
        // Uses the time after the query, since it decides which day counts as yesterday for
        // records without a valid one.
        const QList<QVariantMap> records
            = vx::director::imageRecords(rows, vx::Clock::current().now());
        // The members change together and only after success. A failure keeps the former photos
        // and leaves the reload flag set, so the next call queries again.
        m_recentImages = records;
        m_cachedImages = records;
        m_lastImageLoad = vx::Clock::current().now();
        m_needsImageReload = false;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the redraw, or the page would go on showing the loading state.
    m_isLoadingImages = false;
    ++m_imagesGeneration;
    if (failure) {
        const QString text = directorErrorText(failure);
        qCWarning(lcDirector).noquote() << "Error loading recent images: " + text;
        // A hidden page logs the failure without bothering the user.
        if (isVisible())
            showMessage(QStringLiteral("Error loading images: ") + text, false);
    }
    redraw();
}

// Gives no colour, so the navigator's own is used; meant for notices that are neither success nor
// failure, such as the photo strip's.
void DirectorScreen::showPlainMessage(const QString &text)
{
    if (vx::Navigator *navigator = vx::Navigator::of(this))
        navigator->showSnackBar(text);
}

void DirectorScreen::selectDepartmentFromDetails(const QString &boPhan)
{
    // Dates and topic stay; both tabs reload for the department.
    setSelectedBoPhan(boPhan);
}

// Null until the page is first shown, and also when no player could be created.
vx::platform::MediaPlayer *DirectorScreen::appBarPlayer() const
{
    return m_player.data();
}
