/*
 * Builds the launcher tab: a video, a welcome block and two tabbed lists of links on the left, the
 * news panel on the right, and a floating icon above both. The constructor makes the parts that
 * live as long as the screen (news, video, icon), then rebuild() makes the rest and repeats that
 * whenever the user changes or the window's shape asks for the other arrangement. Clicks on rows
 * and on the attendance button meet in handleUrlOpen(), which pushes a built-in page, hands the
 * link to an outside application or opens it in a web view window. rebuild() uses the news panel,
 * the video and the icon without checking them, so they must exist before its first call.
 */
#include "screens/webview_screen.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "attendance/chamcong.h"
#include "contracts/hd_page.h"
#include "core/http.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "hotel/hub/hs_khachhang.h"
#include "hotel/hub/hs_page.h"
#include "news/floating_draggable_icon.h"
#include "news/news_section.h"
#include "platform/registry.h"
#include "platform/url_launcher.h"
#include "platform/web_view.h"
#include "projects/requests/projectmanagement4.h"
#include "shell/launcher_video.h"
#include "shell/location_scope.h"
#include "ui/barrier_dialog.h"
#include "ui/tinted_icon.h"
#include "session/user_state.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcLauncher, "vx.launcher")

using vx::platform::Registry;

namespace {

// Settings holding the addresses outside the web host.
namespace link_setting {
constexpr auto OaKinhDoanh = "link_oa_kinh_doanh";
constexpr auto OaQldv = "link_oa_qldv";
constexpr auto VxLink = "link_vx_link";
constexpr auto VxKyThuat = "link_vx_ky_thuat";
constexpr auto Zalo = "link_zalo";
constexpr auto Facebook = "link_facebook";
constexpr auto Tiktok = "link_tiktok";
constexpr auto Website = "link_website";
constexpr auto Instagram = "link_instagram";
constexpr auto Youtube = "link_youtube";
} // namespace link_setting

QString settingText(const char *key) { return vx::Settings::current().text(QString::fromLatin1(key)); }

// Joins a path to the configured web host. Without a host the result is an empty string, not a
// bare path, so the row is still created but handleUrlOpen() ignores a click on it.
QString webHost(const char *path)
{
    const QString base = settingText(vx::setting::WebHostUrl);
    return base.isEmpty() ? QString() : vx::http::join(base, path).toString();
}

// A list row that acts as one big button. The callback is called without a check, so it must not
// be empty.
class ClickableRow final : public QFrame {
public:
    ClickableRow(std::function<void()> onClick, QWidget *parent) : QFrame(parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The click counts on release and only inside the row, so a user who pressed by mistake
        // can drag the pointer off the row and let go without opening anything.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

WebViewScreen::WebViewScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WebViewScreen"));
    // The items, with the addresses taken from the settings, are fetched once here; rebuild() does
    // not fetch them again. A changed link setting therefore shows in the rows of a newly made
    // screen, not after a mere rebuild.
    m_items = builtInItems();

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *launcher = new QWidget(this);
    m_launcherLayout = new QVBoxLayout(launcher);
    m_launcherLayout->setContentsMargins(0, 0, 0, 0);
    root->addWidget(launcher, 7);
    m_news = new NewsSection(this);
    root->addWidget(m_news, 3);

    m_video = new LauncherVideo(launcher);
    // Must come before rebuild(), because the welcome block takes its greeting from m_userName.
    loadUserInfo();

    // The assistant icon floats over launcher and news alike.
    m_icon = new FloatingDraggableIcon(this);
    m_overlay = m_icon;

    connect(&UserState::instance(), &UserState::changed, this, &WebViewScreen::rebuild);
    // A new session or another tab is a fresh look at the Work tab: the news
    // panel decides again whether to download (a settled resize too, by the
    // panel itself).
    connect(&UserState::instance(), &UserState::changed, m_news, &NewsSection::workTabActivated);
    // Last step of the constructor: it reparents m_video, connects the new tab bar to m_news and
    // ends by placing m_icon, so all three have to be set by now.
    rebuild();
}

WebViewScreen::~WebViewScreen() = default;

// The order here is the order on screen. The number is the tab: 0 for the first list, 1 for the
// second; the closing {} means no restriction by user. The first four links are mere markers
// without a scheme: handleUrlOpen() recognises these entries by their name, so renaming one here
// without changing it there turns its row into a dead one.
QList<LauncherItem> WebViewScreen::builtInItems()
{
    using namespace link_setting;
    return {
        {"assets/timelogo.png", "RI Zaro", "time_link", 0, {}},
        {"assets/hotellogo.png", "RO Vediz", "hotel_link", 0, {}},
        {"assets/logobrisko.png", "VX Brisko", "brisko_link", 0, {}},
        {"assets/hopdonglogo.png", "Hợp đồng của tôi", "hopdong_link", 0, {}},
        {"assets/zaloviplogo.png", "OA Kinh Doanh", settingText(OaKinhDoanh), 0, {}},
        {"assets/zaloviplogo.png", "OA QLDV", settingText(OaQldv), 0, {}},
        {"assets/linklogo.png", "VX Link", settingText(VxLink), 0, {}},
        {"assets/logoonline.png", "Đào tạo online", webHost("/api/index3.html"), 0, {}},
        {"assets/emaillogo.png", "Tạo chữ ký email", webHost("/api/indexsignature.html"), 0, {}},
        {"assets/dblogo.png", "Báo cáo hàng ngày", webHost("/drive/dailyreport.html"), 1, {}},
        {"assets/dblogo.png", "Robot tự động", webHost("/drive/dailyrobot.html"), 1, {}},
        {"assets/logokt.png", "VX Kỹ thuật", settingText(VxKyThuat), 0, {}},
        {"assets/zalologo.png", "Zalo Lumora", settingText(Zalo), 0, {}},
        {"assets/fblogo.png", "Facebook Lumora", settingText(Facebook), 0, {}},
        {"assets/tiktoklogo.png", "Tiktok Lumora", settingText(Tiktok), 0, {}},
        {"assets/weblogo.png", "Website Lumora", settingText(Website), 0, {}},
        {"assets/iglogo.png", "Instagram Lumora", settingText(Instagram), 0, {}},
        {"assets/ytlogo.png", "Youtube Lumora", settingText(Youtube), 0, {}},
    };
}

QStringList WebViewScreen::externalDomains()
{
    QStringList domains{QStringLiteral("zalo.me"), QStringLiteral("facebook.com"),
                        QStringLiteral("tiktok.com"), QStringLiteral("instagram.com"),
                        QStringLiteral("youtube.com")};
    // The company web site's own host, when it is configured.
    const QString site = QUrl(settingText(link_setting::Website)).host();
    if (!site.isEmpty())
        domains << site;
    return domains;
}

bool WebViewScreen::isExternalLink(const QUrl &link, const QStringList &domains)
{
    // QUrl gives the host in lower case; a trailing dot names the same host.
    QString host = link.host();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.isEmpty())
        return false;
    // Each domain is a copy, so it can be trimmed, lowered and freed of its trailing dot to match
    // the form of the host without touching the caller's list.
    for (QString domain : domains) {
        domain = domain.trimmed().toLower();
        if (domain.endsWith(QLatin1Char('.')))
            domain.chop(1);
        if (domain.isEmpty())
            continue;
        if (host == domain || host.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

// Keeps the items of one tab that the user may see, in their given order. An item without an
// access list is open to everyone; one with an empty list is shown to nobody.
QList<LauncherItem> WebViewScreen::filterItems(const QList<LauncherItem> &items, const QString &username, int tab)
{
    QList<LauncherItem> out;
    // Only the user name is lowered, not the access lists, so their entries have to be written in
    // lower case to match.
    const QString lower = username.toLower();
    for (const auto &item : items) {
        if (item.tab != tab)
            continue;
        if (item.userAccess && !item.userAccess->contains(lower))
            continue;
        out << item;
    }
    return out;
}

bool WebViewScreen::useHorizontalLayout(QSize window)
{
    // Wide windows count as horizontal even when they are taller than wide: 1000x1400 is
    // horizontal because 1000 > 992, and 800x600 because 800 > 600. 900x900 is vertical, since
    // both comparisons are strict.
    return window.width() > window.height() || window.width() > 992;
}

void WebViewScreen::loadUserInfo()
{
    try {
        m_userName = UserState::instance().currentUserValue(QStringLiteral("username"));
    } catch (const std::exception &e) {
        // A failed look-up is logged and leaves the name empty; the welcome block then greets with
        // a general word instead, and the screen still opens.
        qCWarning(lcLauncher).noquote() << "Error loading user info: " + QString::fromLocal8Bit(e.what());
        m_userName.clear();
    }
}

// Takes ownership of the page. The root navigator comes first, the one around this screen second;
// if neither exists the page is deleted here, so callers must not use the pointer afterwards.
void WebViewScreen::push(QWidget *page)
{
    vx::Navigator *nav = vx::Navigator::root();
    if (!nav)
        nav = vx::Navigator::of(this);
    if (!nav) {
        delete page;
        return;
    }
    nav->push(page);
}

// The name is tested before the link. The built-in pages ignore `link` altogether, which is why
// the attendance button can open the same screen as the "RI Zaro" row by passing that name.
void WebViewScreen::handleUrlOpen(const QString &link, const QString &name)
{
    const auto &user = UserState::instance().currentUser();
    if (name == QLatin1String("RI Zaro")) {
        // A provider of its own for each opened check-in screen.
        push(
            new LocationScope([&user](QWidget *scope) { return new ChamCongScreen(user, scope); }));
        return;
    }
    if (name == QLatin1String("RO Vediz")) {
        // One provider for the hub: its order look-up reads the position from it.
        push(new LocationScope([&user](QWidget *scope) { return new HSPage(user, scope); }));
        return;
    }
    if (name == QLatin1String("VX Brisko")) {
        push(new ProjectManagement4);
        return;
    }
    if (name == QStringLiteral("Hợp đồng của tôi")) {
        push(new HDPage);
        return;
    }

    const QUrl url(link, QUrl::StrictMode);
    // Drops what cannot be opened: an empty link from an unset setting, an address that strict
    // parsing rejects, or text without a scheme such as "time_link".
    if (link.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    if (isExternalLink(url, externalDomains())) {
        auto launcher = Registry::find<vx::platform::UrlLauncher>();
        if (launcher && launcher->canLaunch(url))
            launcher->launch(url, vx::platform::UrlLauncher::Mode::ExternalApplication);
        // Returns even if no launcher is registered or it declines the address: an external link
        // does not fall back to the web view window.
        return;
    }
    showWebViewDialog(this, link, name);
}

void WebViewScreen::openCustomers() { push(new HSKhachHangScreen); }

// With a web view window registered, the page opens there and `context` plays no part. Otherwise
// an error dialog is shown through the navigator around `context`, or through the root one if
// `context` is null; `title` is not used in that case.
void WebViewScreen::showWebViewDialog(QWidget *context, const QString &url, const QString &title)
{
    if (auto windows = Registry::find<vx::platform::WebViewWindow>()) {
        vx::platform::WebViewWindow::Options options;
        options.title = title;
        windows->open(QUrl(url), options);
        return;
    }

    vx::Navigator *nav = context ? vx::Navigator::of(context) : vx::Navigator::root();
    // Checked before the dialog is created, since without a navigator nothing would take the
    // dialog over.
    if (!nav)
        return;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("webviewError"));
    dialog->setWindowTitle(QStringLiteral("Error"));
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Error"), dialog);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    auto *text = vx::ui::plainLabel(QStringLiteral("Webview is not available on this system."), dialog);
    text->setObjectName(QStringLiteral("errorText"));
    layout->addWidget(text);
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    nav->showDialog(dialog);
}

QWidget *WebViewScreen::buildAppBar()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("launcherAppBar"));
    bar->setFixedHeight(48);
    // The selector names this one frame, so the gradient does not spread to the button inside it.
    bar->setStyleSheet(QStringLiteral("QFrame#launcherAppBar { background: qlineargradient(x1:0, y1:0, x2:1, "
                                      "y2:0, stop:0 #1565C0, stop:1 #42A5F5); }"));
    auto *layout = new QHBoxLayout(bar);
    layout->addStretch();
    auto *refresh = new QPushButton(QStringLiteral("⟳"), bar);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setFixedSize(32, 32);
    refresh->setStyleSheet(QStringLiteral("border-radius: 16px; background: white;"));
    connect(refresh, &QPushButton::clicked, this, [] { qCInfo(lcLauncher) << "Refresh button pressed!"; });
    layout->addWidget(refresh);
    return bar;
}

// Both arrangements get the same greeting and buttons; `vertical` only picks the text of the note.
// The block has no parent yet and belongs to whichever layout the caller adds it to.
QWidget *WebViewScreen::buildWelcomeSection(bool vertical)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("welcomeSection"));
    auto *layout = new QVBoxLayout(block);
    layout->addWidget(vx::ui::plainLabel(QStringLiteral("Chào mừng đến với VX Group"), block));
    auto *name = vx::ui::plainLabel(m_userName.isEmpty() ? QStringLiteral("Người dùng") : m_userName, block);
    name->setObjectName(QStringLiteral("welcomeName"));
    QFont f = name->font();
    f.setBold(true);
    f.setPixelSize(18);
    name->setFont(f);
    layout->addWidget(name);
    auto *buttons = new QHBoxLayout;
    const QColor iconColour(0x21, 0x96, 0xF3);
    auto *attendance
        = new QPushButton(vx::ui::tintedIcon(QStringLiteral(":/assets/shell_icons/hourglass.svg"),
                              iconColour, QSize(18, 18)),
            QStringLiteral("Chấm công"), block);
    attendance->setObjectName(QStringLiteral("attendanceButton"));
    connect(attendance, &QPushButton::clicked, this,
            [this] { handleUrlOpen(QStringLiteral("time_link"), QStringLiteral("RI Zaro")); });
    buttons->addWidget(attendance);
    auto *customers
        = new QPushButton(vx::ui::tintedIcon(QStringLiteral(":/assets/shell_icons/library.svg"),
                              iconColour, QSize(18, 18)),
            QStringLiteral("Khách hàng"), block);
    customers->setObjectName(QStringLiteral("customersButton"));
    connect(customers, &QPushButton::clicked, this, &WebViewScreen::openCustomers);
    buttons->addWidget(customers);
    layout->addLayout(buttons);
    auto *note = vx::ui::plainLabel(vertical ? QStringLiteral("Lượt vào mỗi ngày sẽ tự động chấm nếu hợp lệ")
                                     : QStringLiteral("Chọn Báo/Duyệt khác từ mục Chấm công để báo nghỉ/ vắng"), block);
    note->setObjectName(QStringLiteral("welcomeNote"));
    note->setStyleSheet(QStringLiteral("color: grey; font-size: 11px;"));
    note->setWordWrap(true);
    layout->addWidget(note);
    return block;
}

QWidget *WebViewScreen::buildListItem(const LauncherItem &item)
{
    // Copies for the click handler, which runs long after the reference to `item` may have gone.
    const QString link = item.link, name = item.name;
    auto *row = new ClickableRow([this, link, name] { handleUrlOpen(link, name); }, nullptr);
    row->setObjectName(QStringLiteral("launcherItem"));
    row->setFixedHeight(60);
    auto *layout = new QHBoxLayout(row);
    auto *icon = vx::ui::plainLabel({}, row);
    icon->setFixedSize(32, 32);
    QPixmap pixmap(QStringLiteral(":/") + item.icon);
    // A missing resource gives a null pixmap; the style's file link icon stands in so that the
    // names stay aligned. Item paths lack the ":/" prefix, so "assets/fblogo.png" is looked up as
    // ":/assets/fblogo.png".
    if (pixmap.isNull())
        pixmap = style()->standardIcon(QStyle::SP_FileLinkIcon).pixmap(32, 32);
    icon->setPixmap(pixmap.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(icon);
    auto *label = vx::ui::plainLabel(item.name, row);
    label->setObjectName(QStringLiteral("itemName"));
    layout->addWidget(label, 1);
    layout->addWidget(vx::ui::plainLabel(QStringLiteral("›"), row));
    return row;
}

// Makes the list for one tab from the session as it is at this moment. Nothing in it follows later
// changes, so a sign-in or sign-out has to go through rebuild() to be seen.
QWidget *WebViewScreen::buildList(int tab)
{
    // The rows keep their height and scroll: sixteen of them are higher than
    // most windows.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("launcherScroll%1").arg(tab));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("launcherList%1").arg(tab));
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    // Without a signed-in user the list holds just a message. Its object name matters:
    // listedNames() looks for it to tell this state from a list of rows.
    if (!UserState::instance().currentUser()) {
        auto *message = vx::ui::plainLabel(QStringLiteral("Bạn cần đăng nhập lại để xem các chức năng"), page);
        message->setObjectName(QStringLiteral("signInMessage"));
        message->setAlignment(Qt::AlignCenter);
        layout->addWidget(message);
        return scroll;
    }
    const QString user = UserState::instance().currentUserValue(QStringLiteral("username"));
    const auto shown = filteredGridItems(user, tab);
    for (int i = 0; i < shown.size(); ++i) {
        // Dividers go between rows, not before the first: sixteen rows get fifteen of them.
        if (i > 0) {
            auto *divider = new QFrame(page);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
            layout->addWidget(divider);
        }
        layout->addWidget(buildListItem(shown[i]));
    }
    // Takes up the spare height, so a short list stays at the top with its rows together.
    layout->addStretch();
    return scroll;
}

// Throws away the current arrangement and makes the one that fits the window. What must outlast
// this is saved first: the chosen tab as an index, the video by taking it out of the old content.
// Pointers to the old tab bar, lists or welcome block are invalid afterwards.
void WebViewScreen::rebuild()
{
    const QSize windowSize = window() ? window()->size() : size();
    m_horizontal = useHorizontalLayout(windowSize);
    // Read before m_content is deleted, because the old tab bar goes with it.
    if (m_tabs)
        m_tabIndex = m_tabs->currentIndex();

    // The video lives on across rebuilds; everything else is made anew.
    m_video->setParent(nullptr);
    // Deletes the old tab bar, lists and welcome block along with it. The video sat in the same
    // tree, and had it not been detached just before, it would be destroyed too.
    delete m_content;
    m_content = new QWidget;
    m_content->setObjectName(m_horizontal ? QStringLiteral("horizontalLayout") : QStringLiteral("verticalLayout"));
    m_launcherLayout->addWidget(m_content);

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("launcherTabs"));
    m_tabs->setExpanding(true);
    m_tabs->addTab(QStringLiteral("Ứng dụng"));
    m_tabs->addTab(QStringLiteral("Quản trị"));
    m_lists = new QStackedWidget;
    m_lists->addWidget(buildList(0));
    m_lists->addWidget(buildList(1));
    connect(m_tabs, &QTabBar::currentChanged, m_lists, &QStackedWidget::setCurrentIndex);
    connect(m_tabs, &QTabBar::currentChanged, m_news, &NewsSection::workTabActivated);
    // Restoring tab 1 emits currentChanged, so the news panel is told as if the user had switched.
    // Restoring tab 0 emits nothing, as the first tab added is already current.
    m_tabs->setCurrentIndex(m_tabIndex);
    m_lists->setCurrentIndex(m_tabIndex);

    // Wraps a column in a scroll area that takes ownership of it. Being resizable, the column
    // fills a large viewport, and it scrolls once its minimum height no longer fits.
    auto scrolled = [](QWidget *inner) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(inner);
        return scroll;
    };

    if (m_horizontal) {
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *left = new QWidget;
        auto *leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->addWidget(buildAppBar());
        auto *column = new QWidget;
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->addWidget(m_video);
        m_welcome = buildWelcomeSection(false);
        columnLayout->addWidget(m_welcome);
        columnLayout->addSpacing(100);
        columnLayout->addStretch();
        leftLayout->addWidget(scrolled(column), 1);
        // 6 to 4 here, inside a launcher that has 7 of 10 parts of the screen: roughly 42 % for
        // video and welcome, 28 % for the lists and 30 % for the news, as far as minimum widths
        // allow.
        row->addWidget(left, 6);
        auto *right = new QFrame;
        right->setObjectName(QStringLiteral("launcherRight"));
        // A frame draws a style sheet's border only with a frame shape of its own.
        right->setFrameShape(QFrame::StyledPanel);
        right->setStyleSheet(QStringLiteral(
            "QFrame#launcherRight { border: none; border-left: 1px solid #E0E0E0; }"));
        auto *rightLayout = new QVBoxLayout(right);
        // The one pixel on the left leaves the border line free; the tab bar and lists would
        // otherwise cover it.
        rightLayout->setContentsMargins(1, 0, 0, 0);
        rightLayout->addWidget(m_tabs);
        rightLayout->addWidget(m_lists, 1);
        row->addWidget(right, 4);
    } else {
        auto *outer = new QVBoxLayout(m_content);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->addWidget(buildAppBar());
        layout->addWidget(m_tabs);
        layout->addWidget(m_video);
        QWidget *welcome = buildWelcomeSection(true);
        m_welcome = welcome;
        layout->addWidget(welcome);
        // Room for a few rows; beyond that the lists scroll within themselves.
        m_lists->setMinimumHeight(3 * 60);
        layout->addWidget(m_lists, 1);
        outer->addWidget(scrolled(column));
    }
    m_built = true;
    // These two come last because they work on the welcome block, tab bar and lists just made.
    fitWelcome();
    placeOverlay();
}

void WebViewScreen::fitWelcome()
{
    // At least 30 % of the window's height, whatever the window does.
    if (m_welcome && !m_horizontal) {
        const QSize windowSize = window() ? window()->size() : size();
        // Multiplies before dividing, as 30 / 100 alone is 0 in whole numbers: a height of 900
        // gives 270. It is a minimum, so longer content can still make the block taller.
        m_welcome->setMinimumHeight(windowSize.height() * 30 / 100);
    }
}

// Reads the names back from the widgets of a tab, found by their object names, so it tells what is
// really listed. Signed out, the message is the single entry; before the first build, or for a tab
// that does not exist, the result is empty.
QStringList WebViewScreen::listedNames(int tab) const
{
    QStringList out;
    if (!m_lists)
        return out;
    QWidget *page = m_lists->widget(tab);
    if (!page)
        return out;
    if (auto *message = page->findChild<QLabel *>(QStringLiteral("signInMessage")))
        return {message->text()};
    for (auto *label : page->findChildren<QLabel *>(QStringLiteral("itemName")))
        out << label->text();
    return out;
}

// Has to run again after each rebuild, since the icon would otherwise keep the pointers of deleted
// widgets, and after each change of size.
void WebViewScreen::placeOverlay()
{
    // The icon covers the tab and lets clicks beside its badge through; its
    // badge keeps clear of the news, the lists and the welcome block.
    m_icon->keepClearOf({ m_news, m_tabs, m_lists, m_video, m_welcome });
    m_icon->placeInParent();
    m_icon->raise();
}

bool WebViewScreen::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void WebViewScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize windowSize = window() ? window()->size() : size();
    // Rebuilds only when the arrangement flips, so dragging a window edge normally just adjusts
    // the existing widgets. rebuild() does the fitting and placing itself, hence the else.
    if (m_built && useHorizontalLayout(windowSize) != m_horizontal) {
        rebuild();
    } else {
        fitWelcome();
        placeOverlay();
    }
}

void WebViewScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QSize windowSize = window() ? window()->size() : size();
    // The screen may have been built before it was put into its final window, so the choice made
    // then is checked against the real window size now.
    if (useHorizontalLayout(windowSize) != m_horizontal)
        rebuild();
    placeOverlay();
}
