#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include "home_fixture.h"
#include "screens/webview_screen.h"
#include "shell/home_tabs.h"
#include "support/fake_webview.h"
#include "ui/page_header.h"
#include "platform/linux/json_preferences.h"
#include "ui/title_page.h"

using namespace vx::test;
using vx::ui::PageHeader;

namespace {

enum class Back { Arrow, AltLeft, MouseButton };

// Runs one back gesture on the page the way a user would.
void goBack(QWidget *page, Back how)
{
    auto *header = page->findChild<PageHeader *>();
    switch (how) {
    case Back::Arrow:
        QTest::mouseClick(header->backButton(), Qt::LeftButton);
        break;
    case Back::AltLeft:
        QTest::keyClick(header->titleLabel(), Qt::Key_Left, Qt::AltModifier);
        break;
    case Back::MouseButton:
        QTest::mouseClick(header->titleLabel(), Qt::BackButton);
        break;
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BackNavigationTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        web = installFakeWeb();
    }
    QWidget *top() const { return nav->widgetOf(nav->topRoute()); }

    FakeWeb web;
};

} // namespace

TEST_F(BackNavigationTest, EveryPageOpenedFromTheMainScreenComesBackToTheTabItLeft)
{
    signIn(user("2", "quanly2"));
    auto *tabs = new HomeTabs;
    showHome(tabs);

    // How the page is opened: a launcher row by its name, a launcher button or
    // a role button by its object name.
    enum class From { LauncherRow, LauncherButton, RoleButton };
    struct Case {
        int tab;
        From from;
        QString what, title;
        Back back;
    } cases[] = {
        { 1, From::LauncherRow, "RI Zaro", "⌛ ", Back::Arrow },
        { 1, From::LauncherRow, "RO Vediz", "Hotel Supply Dashboard", Back::AltLeft },
        { 1, From::LauncherRow, "VX Brisko", "", Back::MouseButton },
        { 1, From::LauncherRow, "Hợp đồng của tôi", "", Back::Arrow },
        { 1, From::LauncherButton, "attendanceButton", "⌛ ", Back::AltLeft },
        { 1, From::LauncherButton, "customersButton", "DS khách hàng", Back::MouseButton },
        { 3, From::RoleButton, "admin", "QUẢN TRỊ HỆ THỐNG - ", Back::Arrow },
        { 0, From::RoleButton, "saban", "Bản đồ dự án", Back::AltLeft },
        { 2, From::RoleButton, "airport", "QUẢN TRỊ HỆ THỐNG - ", Back::MouseButton },
    };
    // The hotel-supply hub's daily download has run today: it opens no progress dialog.
    prefs().setString("last_sync_date", QDate::currentDate().toString("yyyy-MM-dd"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        tabs->setSelectedIndex(c.tab);
        QCoreApplication::processEvents();
        QPointer<QWidget> tabPage = tabs->currentPage();

        if (c.from == From::RoleButton) {
            click(tabs->roleButton(c.what));
        } else if (c.from == From::LauncherButton) {
            click(tabPage->findChild<QPushButton *>(c.what));
        } else {
            QWidget *row = nullptr;
            for (auto *label : tabPage->findChildren<QLabel *>("itemName"))
                if (label->text() == c.what)
                    row = label->parentWidget();
            ASSERT_NE(row, nullptr);
            QTest::mouseClick(row, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(nav->depth(), 2);
        QPointer<QWidget> page = top();
        auto *header = page->findChild<PageHeader *>();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->title(), c.title);
        EXPECT_TRUE(header->backButton()->isVisible());
        if (c.what == "RO Vediz") // for a look at the page as its user sees it
            page->grab().save(QString(VX_BINARY_DIR) + "/placeholder_page.png");

        goBack(page, c.back);
        EXPECT_EQ(nav->depth(), 1);
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(top(), tabs);
        EXPECT_EQ(tabs->selectedIndex(), c.tab);
        ASSERT_FALSE(tabPage.isNull()); // the tab was not rebuilt
        EXPECT_EQ(tabs->currentPage(), tabPage.data());
    }
}

TEST_F(BackNavigationTest, TheHomePageDialogsAndThePagesOwnHandlerDecide)
{
    auto *home = new QWidget;
    PageHeader *homeHeader = vx::ui::fillWithTitle(home, "Trang chủ");
    showHome(home);
    QCoreApplication::processEvents();
    // The home page has no back arrow, and no gesture removes it.
    EXPECT_FALSE(homeHeader->backButton()->isVisible());
    goBack(home, Back::AltLeft);
    goBack(home, Back::MouseButton);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(nav->goBack());

    // A dialog over a page: the gesture in the dialog leaves the page alone.
    auto *page = new QWidget;
    PageHeader *header = vx::ui::fillWithTitle(page, "Trang con");
    nav->push(page);
    auto *dialog = new QDialog;
    auto *field = new QPushButton("OK", dialog);
    nav->showDialog(dialog);
    QCoreApplication::processEvents();
    QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(nav->depth(), 3);
    EXPECT_FALSE(nav->goBack()); // a dialog is on top
    dialog->reject();
    QCoreApplication::processEvents();
    ASSERT_EQ(nav->depth(), 2);

    // A page that must confirm leaving: its handler runs instead of the pop,
    // for the arrow and the gestures alike.
    int asked = 0;
    header->setBackHandler([&asked] { ++asked; });
    goBack(page, Back::Arrow);
    goBack(page, Back::AltLeft);
    goBack(page, Back::MouseButton);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(nav->depth(), 2);
}

TEST_F(BackNavigationTest, ANestedNavigatorGoesBackBeforeTheOneAroundIt)
{
    showHome(new QLabel("home"));
    auto *outerPage = new QWidget;
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(outerPage, "Ngoài", &body);
    auto *innerHome = new QLabel("inner home");
    auto *inner = new vx::Navigator(innerHome);
    body->addWidget(inner);
    nav->push(outerPage);
    auto *innerPage = new QWidget;
    PageHeader *innerHeader = vx::ui::fillWithTitle(innerPage, "Trong");
    inner->push(innerPage);
    QCoreApplication::processEvents();
    EXPECT_TRUE(innerHeader->backButton()->isVisible());

    // Inside the inner page: the inner navigator pops first, then the outer.
    QTest::keyClick(innerHeader->titleLabel(), Qt::Key_Left, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(inner->depth(), 1);
    EXPECT_EQ(nav->depth(), 2);
    QTest::keyClick(innerHome, Qt::Key_Left, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->depth(), 1);
}
