/*
 * Exercises the launcher screen inside the test navigator: which items each tab lists, how an
 * item's name or link decides what opens, and how the layout follows the window size. The fixture
 * prepares settings, a fake web view and a signed-in user, then a test builds the screen and
 * drives it by direct calls, clicks and resizes. Results are read back from the navigator's top
 * route and dialog count, the recorded external launches, the windows the fake collected, or the
 * widgets themselves. The external-link rule also has a plain table test that needs no screen.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <algorithm>

#include "attendance/chamcong.h"
#include "contracts/hd_page.h"
#include "home_fixture.h"
#include "shell/home_tabs.h"
#include "hotel/hub/hs_khachhang.h"
#include "hotel/hub/hs_page.h"
#include "shell/launcher_video.h"
#include "session/location_provider.h"
#include "shell/location_scope.h"
#include "news/floating_draggable_icon.h"
#include "news/news_section.h"
#include "platform/channels.h"
#include "platform/registry.h"
#include "projects/requests/projectmanagement4.h"
#include "screens/webview_screen.h"
#include "support/fake_webview.h"

using namespace vx::test;
using vx::platform::Registry;

namespace {

class LauncherTest : public HomeTest {
protected:
    // Settings, fake web view and session are all in place before a test builds the screen. Tests
    // that need another state change it after this and before calling open().
    void SetUp() override
    {
        HomeTest::SetUp();
        QJsonObject s{{"backend_url", backend.baseUrl()},
                      {"web_host_url", "https://web.vx.test"},
                      {"storage_url", QString(backend.baseUrl() + "/bucket/")},
                      {"link_facebook", "https://www.facebook.com/lumora"},
                      {"link_website", "https://lumora.test/"},
                      {"link_vx_link", "https://apps.builder.test/start/vxlink"}};
        useSettings(s);
        web = installFakeWeb();
        signIn(user("1", "giamsat1"));
    }

    // The event pass after showHome lets pending show and layout events run, so geometry and child
    // widgets can be read as soon as this returns.
    WebViewScreen *open()
    {
        auto *screen = new WebViewScreen;
        showHome(screen);
        QCoreApplication::processEvents();
        return screen;
    }
    // The widget of the topmost route: the launcher itself at depth 1, the opened page above it.
    // For some pages this is a LocationScope wrapper, and the real page has to be taken from its
    // page().
    QWidget *top() const { return nav->widgetOf(nav->topRoute()); }

    FakeWeb web;
};

} // namespace

TEST_F(LauncherTest, TheTwoTabsListTheTableInOrder)
{
    WebViewScreen *screen = open();
    EXPECT_EQ(screen->listedNames(1), (QStringList{"Báo cáo hàng ngày", "Robot tự động"}));
    const QStringList apps{"RI Zaro",         "RO Vediz",          "VX Brisko",       "Hợp đồng của tôi",
                           "OA Kinh Doanh",   "OA QLDV",           "VX Link",         "Đào tạo online",
                           "Tạo chữ ký email", "VX Kỹ thuật",      "Zalo Lumora",     "Facebook Lumora",
                           "Tiktok Lumora",   "Website Lumora",    "Instagram Lumora", "Youtube Lumora"};
    EXPECT_EQ(screen->listedNames(0), apps);
    // items() holds both tabs together: 16 applications plus 2 administration entries.
    EXPECT_EQ(screen->items().size(), 18);
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
    EXPECT_EQ(screen->tabs()->tabText(0), "Ứng dụng");
    EXPECT_EQ(screen->tabs()->tabText(1), "Quản trị");
    // The index counts through the whole table, not through one tab. Position 9 of the application
    // tab is "VX Kỹ thuật", while items()[9] carries the daily report link.
    EXPECT_EQ(screen->items()[9].link, "https://web.vx.test/drive/dailyreport.html");
}

TEST_F(LauncherTest, UserAccessListsCompareWithTheLowerCasedName)
{
    // The last field limits who sees an item, and leaving it as {} opens the item to everyone.
    // Only the user's name is lower-cased, not the list entry: "GIAMSAT1" becomes "giamsat1" and
    // matches the second item, but the entry "GiamSat1" in the third matches neither spelling.
    QList<LauncherItem> items{{"a.png", "Mọi người", "https://x.test", 0, {}},
                              {"b.png", "Riêng", "https://y.test", 0, QStringList{"giamsat1"}},
                              {"c.png", "Viết hoa", "https://z.test", 0, QStringList{"GiamSat1"}},
                              {"d.png", "Quản trị", "https://w.test", 1, {}}};
    auto names = [&](const QString &user, int tab) {
        QStringList out;
        for (const auto &i : WebViewScreen::filterItems(items, user, tab))
            out << i.name;
        return out;
    };
    EXPECT_EQ(names("giamsat1", 0), (QStringList{"Mọi người", "Riêng"}));
    EXPECT_EQ(names("GIAMSAT1", 0), (QStringList{"Mọi người", "Riêng"}));
    EXPECT_EQ(names("quanly2", 0), QStringList{"Mọi người"});
    // An empty user name still sees the unrestricted items and is only kept from the restricted
    // ones.
    EXPECT_EQ(names("", 0), QStringList{"Mọi người"});
    EXPECT_EQ(names("giamsat1", 1), QStringList{"Quản trị"});
}

TEST_F(LauncherTest, LayoutThresholds)
{
    // The rows at 992 and 993 pin the width limit for a window taller than it is wide: 992 x 1000
    // stays vertical, 993 x 1000 turns horizontal. 900 x 600 is horizontal although it is narrower
    // than that, and the square 700 x 700 is vertical.
    struct Case {
        int w, h;
        bool horizontal;
    } cases[] = {{800, 1000, false}, {1000, 1200, true}, {900, 600, true}, {992, 1000, false},
                 {993, 1000, true},  {700, 700, false}};
    for (const auto &c : cases)
        EXPECT_EQ(WebViewScreen::useHorizontalLayout(QSize(c.w, c.h)), c.horizontal) << c.w << "x" << c.h;

    WebViewScreen *screen = open();
    window().resize(1280, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->isHorizontal());
    // A QPointer turns null if the layout change deletes the video, so the comparison after the
    // resize fails cleanly on a replaced widget instead of reading a dangling pointer.
    QPointer<LauncherVideo> video = screen->video();
    window().resize(800, 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isHorizontal());
    // The rebuild keeps the playing video and the lists.
    EXPECT_EQ(screen->video(), video.data());
    EXPECT_EQ(screen->listedNames(1).size(), 2);
    auto *note = screen->findChild<QLabel *>("welcomeNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "Lượt vào mỗi ngày sẽ tự động chấm nếu hợp lệ");
}

TEST_F(LauncherTest, ModuleItemsRouteByNameOverTheMainScreen)
{
    WebViewScreen *screen = open();
    // The links are chosen to mislead: a Facebook address, a word that is no address, and an empty
    // string. Each page must still open, which shows that the name is looked at before the link.
    struct Case {
        QString name, link;
        const char *className;
    } cases[] = {{"RO Vediz", "https://www.facebook.com/whatever", "HSPage"},
                 {"VX Brisko", "brisko_link", "ProjectManagement4"},
                 {"Hợp đồng của tôi", "", "HDPage"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        screen->handleUrlOpen(c.link, c.name);
        // Depth 2 is the launcher plus one page. The pop at the end of each round restores depth
        // 1, so every case starts from the same stack.
        ASSERT_EQ(nav->depth(), 2);
        QWidget *page = top();
        if (auto *scope = qobject_cast<LocationScope *>(page))
            page = scope->page(); // the hub opens inside a position scope
        EXPECT_STREQ(page->metaObject()->className(), c.className);
        if (auto *hub = qobject_cast<HSPage *>(page))
            EXPECT_EQ(hub->userData()->value("username").toString(), "giamsat1");
        nav->pop();
    }
    EXPECT_TRUE(urls().launched.isEmpty());

    // "RI Zaro" twice: each check-in screen has a provider of its own.
    screen->handleUrlOpen("time_link", "RI Zaro");
    auto *first = qobject_cast<LocationScope *>(top());
    ASSERT_NE(first, nullptr);
    auto *checkIn = qobject_cast<ChamCongScreen *>(first->page());
    ASSERT_NE(checkIn, nullptr);
    EXPECT_EQ(checkIn->userData()->value("username").toString(), "giamsat1");
    EXPECT_EQ(LocationScope::of(checkIn), first->provider());
    // Kept to observe the provider's lifetime after both screens are popped, when a raw pointer
    // could no longer be examined.
    QPointer<LocationProvider> firstProvider = first->provider();
    // The launcher lies under the first screen: press its button directly.
    screen->findChild<QPushButton *>("attendanceButton")->click();
    auto *second = qobject_cast<LocationScope *>(top());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(second->provider(), firstProvider.data());
    nav->pop();
    nav->pop();
    // processEvents does not deliver deferred deletions posted at this loop level, so they are
    // sent explicitly. Without this a provider released through deleteLater would still be alive
    // at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstProvider.isNull());

    screen->findChild<QPushButton *>("customersButton")->click();
    EXPECT_NE(qobject_cast<HSKhachHangScreen *>(top()), nullptr);
}

TEST_F(LauncherTest, WebLinksOpenExternallyOrInAWebViewWindow)
{
    WebViewScreen *screen = open();
    // A link whose host is an external domain, or below one, opens outside.
    screen->handleUrlOpen("https://m.facebook.com/lumora", "Facebook Lumora");
    screen->handleUrlOpen("https://lumora.test/about", "Website Lumora");
    // An ASSERT, because the next lines index into the list and would run past its end if a launch
    // were missing.
    ASSERT_EQ(urls().launched.size(), 2);
    EXPECT_EQ(urls().launched[0].toString(), "https://m.facebook.com/lumora");
    EXPECT_EQ(urls().modes[0], vx::platform::UrlLauncher::Mode::ExternalApplication);
    EXPECT_TRUE(web.windows->opened.isEmpty());
    // One that names a domain only further on is a page of its own host.
    screen->handleUrlOpen("https://share.example.test/?next=facebook.com/x", "Bất kỳ");
    // Still the two launches from before: the domain in the query string did not count, so the
    // link went to a web view window.
    EXPECT_EQ(urls().launched.size(), 2);
    ASSERT_EQ(web.windows->opened.size(), 1);
    EXPECT_EQ(web.windows->opened[0].url.toString(), "https://share.example.test/?next=facebook.com/x");

    screen->handleUrlOpen(screen->items()[7].link, "Đào tạo online");
    ASSERT_EQ(web.windows->opened.size(), 2);
    // A reference into the fake's list, read completely before the next handleUrlOpen, since
    // another opened window could move the list's storage.
    const auto &opened = web.windows->opened[1];
    EXPECT_EQ(opened.url.toString(), "https://web.vx.test/api/index3.html");
    // The window takes its title from the item name passed to handleUrlOpen.
    EXPECT_EQ(opened.options.title, "Đào tạo online");
    EXPECT_EQ(opened.options.size, QSize(1024, 768));
    EXPECT_EQ(opened.options.position, QPoint(0, 0));
    EXPECT_EQ(opened.options.titleBarHeight, 40);
    EXPECT_EQ(opened.options.topPadding, 20);
    EXPECT_EQ(opened.options.userDataFolder, "webview_window_WebView2");
    EXPECT_FALSE(opened.options.restorePositionAndSize);
    EXPECT_FALSE(opened.options.maximized);

    // Not an address: nothing at all; an unconfigured item neither.
    screen->handleUrlOpen("không phải địa chỉ", "Lạ");
    screen->handleUrlOpen("", "OA QLDV");
    // Both totals are unchanged from the earlier steps, and no error dialog appeared either, so
    // the two calls were ignored silently.
    EXPECT_EQ(urls().launched.size(), 2);
    EXPECT_EQ(web.windows->opened.size(), 2);
    EXPECT_EQ(nav->dialogCount(), 0);
}

TEST(LauncherLinks, ExternalMeansTheHostIsTheDomainOrBelowIt)
{
    const QStringList domains{"zalo.me", "facebook.com", "lumora.test"};
    const struct {
        const char *link;
        bool external;
    } cases[] = {
        {"https://zalo.me/g/nhom", true},
        {"https://m.facebook.com/lumora", true},
        {"https://WWW.Facebook.COM/lumora", true},
        {"https://facebook.com./lumora", true},
        {"https://lumora.test/", true},
        {"https://notfacebook.com/lumora", false},
        {"https://facebook.com.example.test/", false},
        {"https://example.test/?u=https://zalo.me/g", false},
        {"https://example.test/zalo.me", false},
        {"https://example.test/#facebook.com", false},
        {"https://zalo.me@example.test/", false},
        {"zalo.me/g/nhom", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebViewScreen::isExternalLink(QUrl(QString::fromUtf8(c.link)), domains), c.external)
            << c.link;
}

TEST_F(LauncherTest, WithoutAWebViewWindowLinksShowTheErrorDialog)
{
    // Makes the web view window channel report itself as unavailable, which must lead to a dialog
    // and not to an external launch.
    Registry::instance().add(vx::platform::channel::WebViewWindow,
                             std::make_shared<vx::platform::UnavailableFacility>("none"));
    WebViewScreen *screen = open();
    screen->handleUrlOpen("https://apps.builder.test/start/vxlink", "VX Link");
    // Not the system's browser in its place.
    EXPECT_TRUE(urls().launched.isEmpty());
    ASSERT_EQ(nav->dialogCount(), 1);
    auto *dialog = qobject_cast<QDialog *>(nav->widgetOf(nav->topRoute()));
    EXPECT_EQ(dialog->windowTitle(), "Error");
    EXPECT_EQ(dialog->findChild<QLabel *>("errorText")->text(), "Webview is not available on this system.");
    auto *ok = dialog->findChild<QPushButton *>();
    EXPECT_EQ(ok->text(), "OK");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(nav->dialogCount(), 0);
}

TEST_F(LauncherTest, WithoutAUserMapTheListsAskForASignInAndTheButtonsStillWork)
{
    await(UserState::instance().clearUser());
    WebViewScreen *screen = open();
    // The message takes the place of the items, as the single entry of each tab's list.
    const QStringList message{"Bạn cần đăng nhập lại để xem các chức năng"};
    EXPECT_EQ(screen->listedNames(0), message);
    EXPECT_EQ(screen->listedNames(1), message);
    EXPECT_EQ(screen->findChild<QLabel *>("welcomeName")->text(), "Người dùng");
    QTest::mouseClick(screen->findChild<QPushButton *>("attendanceButton"), Qt::LeftButton);
    auto *scope = qobject_cast<LocationScope *>(top());
    ASSERT_NE(scope, nullptr);
    // The missing user is passed on as an empty optional: the check-in screen opens all the same
    // and has to cope without user data.
    EXPECT_FALSE(qobject_cast<ChamCongScreen *>(scope->page())->userData().has_value());
    nav->pop();
    screen->findChild<QPushButton *>("customersButton")->click();
    EXPECT_NE(qobject_cast<HSKhachHangScreen *>(top()), nullptr);

    // The lists follow the session; the welcome name was read once.
    signIn(user("1", "giamsat1"));
    EXPECT_EQ(screen->listedNames(1), (QStringList{"Báo cáo hàng ngày", "Robot tự động"}));
    EXPECT_EQ(screen->findChild<QLabel *>("welcomeName")->text(), "Người dùng");
}

TEST_F(LauncherTest, NewsBesideAndTheAssistantIconOverTheWholeTab)
{
    WebViewScreen *screen = open();
    QCoreApplication::processEvents();
    // The tolerance absorbs rounding and spacing: at a width of 1280 the news may take about 359
    // to 409 pixels.
    EXPECT_NEAR(double(screen->news()->width()) / screen->width(), 0.3, 0.02);
    // The overlay spans the whole screen, and it is the floating icon widget itself. What the user
    // sees is the smaller badge inside it, which is why the checks below measure the badge.
    EXPECT_EQ(screen->overlay()->geometry(), screen->rect());
    EXPECT_EQ(screen->overlay(), screen->floatingIcon());
    EXPECT_EQ(FloatingDraggableIcon::global(), screen->floatingIcon());
    // The badge lies clear of the news, the lists, the video and the welcome
    // block: at 70 % / 70 % it would cover a news card's title.
    FloatingDraggableIcon *icon = screen->floatingIcon();
    // Badge and widgets have different parents, so both helpers map to window coordinates before
    // the rectangles are compared.
    const auto badgeRect = [&] { return QRect(icon->badge()->mapTo(screen->window(), QPoint(0, 0)), icon->badge()->size()); };
    const auto inWindow = [&](const QWidget *w) { return QRect(w->mapTo(screen->window(), QPoint(0, 0)), w->size()); };
    const QRect placed = badgeRect();
    EXPECT_TRUE(screen->rect().contains(placed));
    const QWidget *clear[] = { screen->news(), screen->tabs(), screen->video(),
        screen->findChild<QPushButton *>("customersButton") };
    for (const QWidget *w : clear)
        EXPECT_FALSE(placed.intersects(inWindow(w))) << w->metaObject()->className();
    // The same place whatever size the window had when the badge was first
    // drawn: smaller, then back to its size (a window maximised after it showed).
    const QSize size = window().size();
    window().resize(900, 640);
    QCoreApplication::processEvents();
    EXPECT_FALSE(badgeRect().intersects(inWindow(screen->news())));
    window().resize(size);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(badgeRect(), placed);
    // Clicks beside the icon reach the launcher.
    auto *button = screen->findChild<QPushButton *>("customersButton");
    // childAt gives the topmost child that accepts the mouse at that point. As the overlay lies
    // over everything, getting the button back proves that it lets the point through.
    EXPECT_EQ(screen->childAt(button->mapTo(screen, QPoint(2, 2))), button);
}

TEST_F(LauncherTest, ComingBackToTheTabGivesAFreshLauncher)
{
    auto *tabs = new HomeTabs;
    showHome(tabs);
    auto *launcher = qobject_cast<WebViewScreen *>(tabs->currentPage());
    ASSERT_NE(launcher, nullptr);
    QPointer<LauncherVideo> video = launcher->video();
    // Moves the inner tab off its default, so that finding index 0 after the return shows a new
    // screen and not a kept one.
    launcher->tabs()->setCurrentIndex(1);

    // The name changes while the launcher is open; the rebuilt launcher must show the new one.
    await(UserState::instance().setUser(user("1", "giamsat1_moi")));
    click(tabs->barButtons()[3]);
    // Leaving the tab destroys the video at once, not only when the launcher is opened again.
    EXPECT_TRUE(video.isNull());
    click(tabs->barButtons()[1]);
    // Fetched again because the earlier pointer belongs to the page that was left.
    launcher = qobject_cast<WebViewScreen *>(tabs->currentPage());
    ASSERT_NE(launcher, nullptr);
    EXPECT_NE(launcher->video(), nullptr);
    EXPECT_EQ(launcher->tabs()->currentIndex(), 0);
    EXPECT_EQ(launcher->shownUserName(), "giamsat1_moi");
}

TEST_F(LauncherTest, TheListsScrollAndTheWindowKeepsItsSize)
{
    WebViewScreen *screen = open();
    window().resize(1280, 720);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen->isHorizontal());
    EXPECT_EQ(window().size(), QSize(1280, 720));
    // A larger minimum height would force the window to grow beyond 720, so the long list must not
    // add its full height to the hint.
    EXPECT_LE(window().minimumSizeHint().height(), 720);

    auto *scroll = screen->findChild<QScrollArea *>("launcherScroll0");
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "sixteen rows do not fit: they scroll";
    QList<QWidget *> rows;
    for (auto *row : scroll->widget()->findChildren<QWidget *>("launcherItem"))
        rows << row;
    ASSERT_EQ(rows.size(), 16);
    // findChildren returns rows in object-tree order, which need not be the order on screen.
    // Sorting by y makes neighbours in the list neighbours in the view.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->height(), 60) << i;
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1: a row at
        // y 0 with height 60 has bottom 59, and the next may start at 60.
        if (i > 0)
            EXPECT_GE(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1)
                << "rows overlap at " << i;
    }
    screenshot("launcher_1280x720");
}

TEST_F(LauncherTest, TheRightColumnHasAGreyBorderOnItsLeft)
{
    WebViewScreen *screen = open();
    window().resize(1280, 720);
    QCoreApplication::processEvents();
    auto *right = screen->findChild<QFrame *>("launcherRight");
    ASSERT_NE(right, nullptr);
    const QImage image = right->grab().toImage();
    // Sampled at half height, away from the corners. Column 0 must be grey and column 2 must not,
    // so the border is at most two pixels wide and is not simply a grey background.
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_NE(image.pixelColor(2, image.height() / 2), QColor(0xE0, 0xE0, 0xE0));
}

TEST_F(LauncherTest, TheWelcomeBlockKeepsAThirdOfTheWindowHeightInTheVerticalLayout)
{
    WebViewScreen *screen = open();
    // The heights go up and then down, so the minimum has to shrink as well as grow: 1000 gives
    // 300, 1200 gives 360, 900 gives 270. A width of 800 keeps the layout vertical throughout.
    for (int height : { 1000, 1200, 900 }) {
        window().resize(800, height);
        QCoreApplication::processEvents();
        ASSERT_FALSE(screen->isHorizontal()) << height;
        // Looked up anew in each pass, so the test does not depend on the block surviving a
        // resize.
        auto *welcome = screen->findChild<QWidget *>("welcomeSection");
        ASSERT_NE(welcome, nullptr);
        EXPECT_EQ(welcome->minimumHeight(), height * 30 / 100) << height;
        EXPECT_GE(welcome->height(), height * 30 / 100) << height;
    }
}
