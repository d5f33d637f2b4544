/*
 * Checks the main screen's tab bar, role buttons and corner ribbon, and the project area chosen
 * for each role. A typical test signs a user in, builds HomeTabs, shows it as the home page of a
 * new root navigator and then clicks. A click on the bar swaps the current page inside HomeTabs,
 * while a role button pushes a route on the navigator. The sign-in comes first because the role in
 * UserState decides which tabs and buttons the new screen has. Layout and drawing are checked on
 * grabbed images and widget geometry.
 */
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <algorithm>

#include "home_fixture.h"
#include "shell/home_tabs.h"
#include "ui/corner_ribbon.h"
#include "maps/map_project.h"
#include "news/vxai_screen.h"
#include "shell/projectrouter.h"
#include "projects/director/projectdirector.h"
#include "projects/director/projectdirector2.h"
#include "projects/manager/projectmanagement2.h"
#include "projects/requests/projectmanagement4.h"
#include "projects/supervision/projectmanagement.h"
#include "screens/intro_screen.h"
#include "screens/webview_screen.h"

using namespace vx::test;

namespace {

QStringList labels(const HomeTabs &tabs)
{
    QStringList out;
    for (auto *b : tabs.barButtons())
        out << b->text();
    return out;
}

class HomeTabsTest : public HomeTest {};

} // namespace

TEST_F(HomeTabsTest, RoleTableDecidesTabsButtonsAndTheTabShownAfterSignIn)
{
    const QStringList all{"Dự án", "Công việc", "VX AI", "Hướng dẫn"};
    const QStringList buttons{"admin", "saban", "airport"};
    struct Case {
        QString role;
        QStringList tabs;
        QStringList buttons;
        // The tab's own index, not its place in the bar; shownTabs() maps a place to an index.
        // With one tab shown the two agree at 0, and with all four they agree everywhere.
        int highlightedIndex;
    } cases[] = {
        {"0", {"Dự án"}, {}, 0},
        {"1", all, {}, 1},
        {"2", all, buttons, 1},
        {"3", {"Dự án"}, {}, 0},
        {"4", all, {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        signIn(user(c.role));
        auto *tabs = new HomeTabs;
        showHome(tabs);
        EXPECT_EQ(labels(*tabs), c.tabs);
        EXPECT_EQ(tabs->shownRoleButtons(), c.buttons);
        // Asks for all three keys under each role, so a button the role lacks must come back as
        // null: role "1" expects null three times.
        for (const QString &key : buttons)
            EXPECT_EQ(tabs->roleButton(key) != nullptr, c.buttons.contains(key));
        const int position = tabs->highlightedPosition();
        EXPECT_EQ(tabs->shownTabs().value(position), c.highlightedIndex);
        EXPECT_TRUE(tabs->barButtons().value(position)->isChecked());
        if (c.highlightedIndex == 1) {
            EXPECT_NE(qobject_cast<WebViewScreen *>(tabs->currentPage()), nullptr);
        } else {
            // Any other role: the one tab, and its page is empty.
            auto *router = qobject_cast<ProjectRouter *>(tabs->currentPage());
            ASSERT_NE(router, nullptr);
            EXPECT_EQ(router->page(), nullptr);
        }
        // The root is unset before the navigator dies, so it does not point at a deleted object.
        // nav is a QPointer and turns null by itself, which lets the next case, or TearDown, start
        // from nothing.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
    }
}

TEST_F(HomeTabsTest, TheRouterOpensTheProjectAreaOfTheRole)
{
    // A null class name means that the router makes no page. The empty role and the unlisted "5"
    // must behave like "0" rather than fall into one of the project areas.
    struct Case {
        QString role;
        const char *className;
    } cases[] = {{"1", "ProjectManagement"}, {"2", "ProjectManagement2"}, {"4", "ProjectManagement4"},
                 {"0", nullptr},            {"", nullptr},                {"5", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        signIn(user(c.role));
        ProjectRouter router(UserState::instance());
        if (c.className) {
            ASSERT_NE(router.page(), nullptr);
            // The class is compared by its exact name, so a page of a derived class with a
            // meta-object of its own fails here, where qobject_cast would accept it.
            EXPECT_STREQ(router.page()->metaObject()->className(), c.className);
        } else {
            EXPECT_EQ(router.page(), nullptr);
        }
    }
}

TEST_F(HomeTabsTest, ATabSwitchDestroysTheOldPageAndBuildsANewOne)
{
    signIn(user("1"));
    auto *tabs = new HomeTabs;
    showHome(tabs);
    // A QPointer turns null when its widget is destroyed, which is how the test sees that the old
    // page is gone and not merely hidden.
    QPointer<QWidget> launcher = tabs->currentPage();
    ASSERT_NE(qobject_cast<WebViewScreen *>(launcher.data()), nullptr);

    // Role "1" sees all four tabs, so place 3 in the bar is also tab index 3.
    click(tabs->barButtons()[3]);
    EXPECT_TRUE(launcher.isNull());
    EXPECT_EQ(tabs->selectedIndex(), 3);
    EXPECT_NE(qobject_cast<IntroScreen *>(tabs->currentPage()), nullptr);

    click(tabs->barButtons()[0]);
    auto *router = qobject_cast<ProjectRouter *>(tabs->currentPage());
    ASSERT_NE(router, nullptr);
    QPointer<QWidget> firstProjects = router->page();
    EXPECT_NE(qobject_cast<ProjectManagement *>(firstProjects.data()), nullptr);

    click(tabs->barButtons()[3]);
    EXPECT_TRUE(firstProjects.isNull());
    click(tabs->barButtons()[0]);
    // The router is fetched again because the earlier one was destroyed together with its tab; the
    // old pointer must not be used any more.
    router = qobject_cast<ProjectRouter *>(tabs->currentPage());
    ASSERT_NE(router, nullptr);
    EXPECT_NE(qobject_cast<ProjectManagement *>(router->page()), nullptr);
    // Exactly one page lives at a time.
    EXPECT_EQ(tabs->findChildren<IntroScreen *>().size(), 0);
    EXPECT_EQ(tabs->findChildren<ProjectRouter *>().size(), 1);

    click(tabs->barButtons()[2]);
    EXPECT_NE(qobject_cast<VXAIScreen *>(tabs->currentPage()), nullptr);

    // The sign-in puts the user back on "Công việc".
    tabs->setSelectedIndex(HomeTabs::DefaultIndex);
    EXPECT_NE(qobject_cast<WebViewScreen *>(tabs->currentPage()), nullptr);
}

TEST_F(HomeTabsTest, ASelectedTabTheRoleDoesNotSeeFallsBackToTheFirst)
{
    signIn(user("1"));
    auto *tabs = new HomeTabs;
    showHome(tabs);
    click(tabs->barButtons()[3]);
    // The role changes; the screen shows it at its next redraw.
    signIn(user("0"));
    // Signing in alone does not touch the built screen: it still has the four tabs of role "1"
    // until redraw() reads the role again.
    EXPECT_EQ(tabs->shownTabs().size(), 4);
    tabs->redraw();
    // Index 3 was selected, but role "0" sees only index 0. The selection is not in the list, so
    // the first shown tab takes over.
    EXPECT_EQ(tabs->shownTabs(), QList<int>{0});
    EXPECT_EQ(tabs->highlightedPosition(), 0);
    EXPECT_NE(qobject_cast<ProjectRouter *>(tabs->currentPage()), nullptr);
}

TEST_F(HomeTabsTest, RoleButtonsPushTheirPagesOverTheMainScreen)
{
    signIn(user("2", "quanly2"));
    auto *tabs = new HomeTabs;
    showHome(tabs);
    // Selects a tab other than the one shown at the start, so that coming back to it proves the
    // selection was kept and not reset.
    click(tabs->barButtons()[3]);

    struct Case {
        const char *key;
        const char *className;
    } cases[] = {{"admin", "ProjectDirectorScreen"},
                 {"saban", "MapProjectScreen"},
                 {"airport", "ProjectDirector2Screen"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        click(tabs->roleButton(c.key));
        ASSERT_EQ(nav->depth(), 2);
        QWidget *top = nav->widgetOf(nav->topRoute());
        EXPECT_STREQ(top->metaObject()->className(), c.className);
        // For the other two screens the cast gives null and the name check is skipped.
        if (auto *map = qobject_cast<MapProjectScreen *>(top))
            EXPECT_EQ(map->username(), "quanly2");
        nav->pop();
        QCoreApplication::processEvents();
        // Back on the main screen, with the tab that was selected.
        EXPECT_EQ(nav->widgetOf(nav->topRoute()), tabs);
        EXPECT_NE(qobject_cast<IntroScreen *>(tabs->currentPage()), nullptr);
    }
}

TEST_F(HomeTabsTest, TheMapListGetsTheEmptyTextWithoutAUserName)
{
    // This user has no "username" key at all, which is a different input from an empty name.
    signIn(QJsonObject{{"name", "Không tên"}, {"queryType", "2"}});
    auto *tabs = new HomeTabs;
    showHome(tabs);
    click(tabs->roleButton("saban"));
    auto *map = qobject_cast<MapProjectScreen *>(nav->widgetOf(nav->topRoute()));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->username(), "");
}

TEST_F(HomeTabsTest, TheCleaningAreaReplacesTheWholeMainScreenThroughTheRootNavigator)
{
    signIn(user("4", "dichvu4"));
    auto *tabs = new HomeTabs;
    showHome(tabs);
    QPointer<HomeTabs> guard(tabs);
    click(tabs->barButtons()[0]);
    auto *router = qobject_cast<ProjectRouter *>(tabs->currentPage());
    ASSERT_NE(router, nullptr);
    auto *area = qobject_cast<ProjectManagement4 *>(router->page());
    ASSERT_NE(area, nullptr);

    auto *dashboard = new QLabel(QStringLiteral("dashboard"));
    // The area sits inside the router and HomeTabs, so the route that holds it is the navigator's
    // home route. That route gets the dashboard in place of the whole main screen, and the depth
    // stays 1 because nothing is pushed.
    ASSERT_TRUE(ProjectRouter::replaceHoldingRoute(area, dashboard));
    EXPECT_EQ(nav->widgetOf(nav->homeRoute()), dashboard);
    EXPECT_EQ(nav->depth(), 1);
    // Runs the pending deleteLater() calls now; without this the guard could still point at the
    // old screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());

    // Outside any route nothing is replaced and the page is not leaked.
    QPointer<QLabel> stray = new QLabel;
    QWidget loose;
    // The call owns the new page even when it returns false: stray is null right after it, with no
    // events run in between. A caller must not use or delete the page afterwards.
    EXPECT_FALSE(ProjectRouter::replaceHoldingRoute(&loose, stray));
    EXPECT_TRUE(stray.isNull());
}

TEST_F(HomeTabsTest, TheRibbonSitsInTheTopRightCorner)
{
    signIn(user("1"));
    auto *tabs = new HomeTabs;
    showHome(tabs);
    QCoreApplication::processEvents();
    // QRect::right() is left + width - 1, so a ribbon flush with the edge of a 1280 pixel wide
    // screen ends at 1279.
    EXPECT_EQ(tabs->ribbon()->geometry().right(), tabs->width() - 1);
    EXPECT_EQ(tabs->ribbon()->y(), 0);
    // Clicks pass through the ribbon to whatever lies below it.
    EXPECT_TRUE(tabs->ribbon()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(HomeTabsTest, TheRibbonIsWholeAndCoversNoButtonOfAPageHeader)
{
    // The supervisor's projects (its header's "Đồng bộ") and the guide with
    // the signed-in user ("Đăng xuất"), at a narrow and a wide window.
    const struct {
        int position;
        const char *button;
        const char *picture;
    } pages[] = { { 0, "syncButton", "home_ribbon_projects" }, { 3, "logoutButton", "home_ribbon_guide" } };
    const QColor ribbon(0xF4, 0x36, 0x36);
    for (const int width : { 1280, 700 })
        for (const auto &page : pages) {
            SCOPED_TRACE(std::string(page.button) + " " + std::to_string(width));
            signIn(user("1"));
            auto *tabs = new HomeTabs;
            showHome(tabs);
            window().resize(width, 800);
            click(tabs->barButtons().value(page.position));
            QAbstractButton *button = nullptr;
            // The page may build its button late, so the lookup is repeated on each try until the
            // button exists and is visible.
            ASSERT_TRUE(waitUntil([&] {
                button = tabs->findChild<QAbstractButton *>(page.button);
                return button && button->isVisible();
            }));
            QCoreApplication::processEvents();
            const QImage shot = tabs->grab().toImage();
            if (width == 1280)
                screenshot(page.picture);
            // Button position in the coordinates of tabs, which are also those of the grabbed
            // image as long as one logical pixel is one device pixel.
            const QRect area(button->mapTo(tabs, QPoint(0, 0)), button->size());
            int covered = 0;
            // bottom() and right() are the last row and column inside the rectangle, hence <= in
            // both loops.
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    covered += shot.pixelColor(x, y) == ribbon;
            EXPECT_EQ(covered, 0);
            // The ribbon lies whole in the corner, its text and all: every
            // pixel a ribbon draws with nothing near it is on the screen.
            EXPECT_TRUE(tabs->ribbon()->isVisible());
            // A ribbon drawn by itself serves as the reference. It needs the font of the one on
            // screen, or its text and size could differ and the pixels would not line up.
            vx::ui::CornerRibbon alone(QStringLiteral("VX GROUP"), ribbon);
            alone.setFont(tabs->ribbon()->font());
            QImage drawn(alone.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            // Empty render flags leave out the window background, so pixels the ribbon does not
            // paint stay transparent and are not compared.
            alone.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
            const QPoint corner = tabs->ribbon()->pos();
            int opaque = 0, missing = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (qAlpha(drawn.pixel(x, y)) == 255) {
                        ++opaque;
                        missing += shot.pixel(corner + QPoint(x, y)) != drawn.pixel(x, y);
                    }
            // Only fully opaque pixels are compared, since smoothed edges mix with what lies below
            // them. The lower bound keeps a blank reference, which would have no missing pixels
            // either, from passing.
            EXPECT_GT(opaque, 600);
            EXPECT_EQ(missing, 0);
            vx::Navigator::setRoot(nullptr);
            delete nav.data();
            QCoreApplication::processEvents();
        }
}

TEST_F(HomeTabsTest, TappingTheSelectedTabAgainKeepsItsPage)
{
    signIn(user("1"));
    auto *tabs = new HomeTabs;
    showHome(tabs);
    // Place 1 is the tab shown from the start, so even its first click is on a selected tab; place
    // 3 is selected by the first click and tapped again by the second.
    for (int position : { 1, 3 }) {
        click(tabs->barButtons()[position]);
        QPointer<QWidget> page = tabs->currentPage();
        click(tabs->barButtons()[position]);
        EXPECT_EQ(tabs->currentPage(), page.data()) << position;
        EXPECT_FALSE(page.isNull()) << position;
    }
}

TEST_F(HomeTabsTest, RoleButtonsDockOverTheBarWithWholeLabelsAndWhiteIcons)
{
    signIn(user("2", "quanly2"));
    auto *tabs = new HomeTabs;
    showHome(tabs);
    window().resize(1280, 720);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    auto *bar = tabs->findChild<QFrame *>("bottomBar");
    ASSERT_NE(bar, nullptr);
    // geometry() is relative to the parent. The comparisons with tabs' own coordinates hold only
    // while the bar's wrapper and the button row are laid out directly in tabs.
    const int barTop = bar->parentWidget()->geometry().top();
    // The page reaches down to the bar: no row of its own for the buttons.
    EXPECT_EQ(
        tabs->currentPage()->mapTo(tabs, QPoint(0, tabs->currentPage()->height())).y(), barTop);
    auto *row = tabs->findChild<QWidget *>("roleButtons");
    ASSERT_NE(row, nullptr);
    // The row's centre lies on the bar's top edge, so half of it covers the page and half the bar.
    // One pixel is allowed for because centres are rounded to whole pixels.
    EXPECT_LE(std::abs(row->geometry().center().y() - barTop), 1);
    EXPECT_LE(std::abs(row->geometry().center().x() - tabs->width() / 2), 1);

    for (const QString &key : { "admin", "saban", "airport" }) {
        SCOPED_TRACE(key.toStdString());
        QAbstractButton *button = tabs->roleButton(key);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(86, 86));
        // Style sheet fonts are applied when a widget is polished; before that font() could give
        // the default size.
        button->ensurePolished();
        EXPECT_EQ(button->font().pixelSize(), 16);
        const QFontMetrics metrics(button->font());
        const QStringList lines = button->text().split('\n');
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 86 - 8) << line.toStdString();
        // The 35 pixel icon leaves 51 of the 86 for text, so a label of two lines fits only if a
        // line is at most 25 pixels high.
        EXPECT_LE(35 + lines.size() * metrics.height(), 86) << "icon and label fit the height";
        const QImage icon
            = button->icon().pixmap(35, 35).toImage().convertToFormat(QImage::Format_ARGB32);
        int drawn = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                // Faint edge pixels say little about the icon's colour and are left out; for the
                // rest even the darkest channel must be nearly full, which means white.
                if (c.alpha() < 128)
                    continue;
                ++drawn;
                EXPECT_GE(std::min({ c.red(), c.green(), c.blue() }), 250) << x << "," << y;
            }
        // A blank icon has no pixel that could fail the colour check, so it has to be caught here.
        EXPECT_GT(drawn, 100) << "an icon is drawn";
    }
    screenshot("home_role2_1280x720");
}

TEST_F(HomeTabsTest, EachTabHasAnIconOfItsOwn)
{
    signIn(user("1"));
    auto *tabs = new HomeTabs;
    showHome(tabs);
    QList<QImage> icons;
    for (QAbstractButton *b : tabs->barButtons()) {
        const QImage off = b->icon().pixmap(24, 24, QIcon::Normal, QIcon::Off).toImage();
        const QImage on = b->icon().pixmap(24, 24, QIcon::Normal, QIcon::On).toImage();
        EXPECT_FALSE(off.isNull()) << b->text().toStdString();
        EXPECT_NE(off, on) << "the selected tab's icon is coloured: " << b->text().toStdString();
        // Each icon is compared with those before it, which for four tabs makes 0 + 1 + 2 + 3 = 6
        // pairs.
        for (const QImage &other : icons)
            EXPECT_NE(off, other) << b->text().toStdString();
        icons << off;
    }
}

namespace {

// What a tap at the centre of each shown role button reaches.
QStringList roleButtonsHit(HomeTabs &tabs)
{
    // An empty list is the good result, but it is also what a role without buttons gives, so the
    // caller must sign in as one that has them.
    QStringList failures;
    for (const QString &key : tabs.shownRoleButtons()) {
        QAbstractButton *button = tabs.roleButton(key);
        if (!button || !button->isVisible()) {
            failures << key + ": not shown";
            continue;
        }
        const QPoint centre
            = button->mapTo(tabs.window(), QPoint(button->width() / 2, button->height() / 2));
        // childAt() gives the deepest visible child at the point and passes over widgets that are
        // transparent for the mouse, so the ribbon does not count as a cover. The point has to be
        // in window coordinates because the search starts at the window.
        QWidget *hit = tabs.window()->childAt(centre);
        if (hit != button)
            failures << key + ": covered by "
                    + (hit ? QString::fromLatin1(hit->metaObject()->className()) + " "
                              + hit->objectName()
                           : QStringLiteral("nothing"));
    }
    return failures;
}

} // namespace

TEST_F(HomeTabsTest, TheManagersButtonsStayOnTopOnEveryTabAndAfterAPushedPage)
{
    signIn(user("2", "quanly2"));
    auto *tabs = new HomeTabs;
    showHome(tabs);
    ASSERT_TRUE(waitUntil([&] { return roleButtonsHit(*tabs).isEmpty(); }))
        << roleButtonsHit(*tabs).join(", ").toStdString();

    // Every change of tab builds a new page; the buttons stay over each one.
    for (int position : { 0, 1, 2, 3, 1, 0, 3 }) {
        // The screen starts on tab 1 and no place follows itself in the list, so each step is a
        // real change; 0, 1 and 3 are also visited a second time.
        SCOPED_TRACE(position);
        click(tabs->barButtons()[position]);
        ASSERT_TRUE(waitUntil([&] { return tabs->highlightedPosition() == position; }));
        EXPECT_TRUE(waitUntil([&] { return roleButtonsHit(*tabs).isEmpty(); }))
            << roleButtonsHit(*tabs).join(", ").toStdString();
    }

    // A page pushed over the main screen and popped again.
    for (const char *key : { "saban", "admin" }) {
        SCOPED_TRACE(key);
        click(tabs->roleButton(key));
        ASSERT_EQ(nav->depth(), 2);
        nav->pop();
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1 && tabs->isVisible(); }));
        EXPECT_TRUE(waitUntil([&] { return roleButtonsHit(*tabs).isEmpty(); }))
            << roleButtonsHit(*tabs).join(", ").toStdString();
        // In the first round this leaves tab 3 and builds a new page; in the second, tab 1 is
        // already selected and keeps its page. The buttons must stay on top in both cases.
        click(tabs->barButtons()[1]);
        EXPECT_TRUE(waitUntil([&] { return roleButtonsHit(*tabs).isEmpty(); }))
            << roleButtonsHit(*tabs).join(", ").toStdString();
    }
    screenshot("home_role2_after_tab_changes");
}
