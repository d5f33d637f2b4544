// A start over a stored session: the program's own start-up restores the
// session without the sign-in dialog, and every screen opened afterwards knows
// the user as it would right after a sign-in. Each case runs in a process of
// its own, so the remembered credentials are loaded by the start alone and
// not left over from an earlier case.
#include <QJsonObject>

#include "projects/director/director_screen.h"
#include "projects/manager/projectmanagement2.h"
#include "shell/home_tabs.h"
#include "shell/startup.h"
#include "signin_fixture.h"
#include "support/child_run.h"
#include "support/fake_webview.h"
#include "ui/page_header.h"

using namespace vx::test;

namespace {

class RestoredSessionChild : public SignInTest {
protected:
    void SetUp() override
    {
        if (!inChildRun())
            GTEST_SKIP() << "runs in a child process";
        SignInTest::SetUp();
        m_web = installFakeWeb();
        backend.on("GET", "/myrole/.*", Reply::text("VX-DV"));
        // What the last run left: the signed-in manager and the password.
        const QJsonObject user { { "username", "quanly2" }, { "name", "Trần Thị Bích Ngọc" },
            { "employee_id", "VX0202" }, { "cham_cong", "N/A" }, { "queryType", "2" } };
        prefs().setString("current_user", UserState::userJson(user));
        prefs().setBool("is_authenticated", true);
        prefs().setString("username", "quanly2");
        secure().values.insert("password", "matkhau2");
    }

    // The program's start-up, the real main screen and tabs included.
    HomeTabs *start()
    {
        StartupSteps s = defaultStartupSteps();
        s.loadSettings = nullptr; // the fixture's settings
        s.settle = nullptr;
        s.loadFileCache = nullptr;
        s.checkVersion = nullptr;
        auto build = s.buildRoot;
        s.buildRoot = [this, build] {
            QWidget *root = build();
            m_app = qobject_cast<MyApp *>(root);
            return root;
        };
        EXPECT_TRUE(await(runStartup(s)));
        if (!m_app)
            return nullptr;
        window().resize(1280, 800);
        window().show();
        MainScreen *s2 = screen();
        EXPECT_TRUE(waitUntil([&] { return s2 && s2->hasStarted(); }));
        HomeTabs *tabs = m_app->findChild<HomeTabs *>();
        EXPECT_EQ(nav().dialogCount(), 0) << "the stored session asked for a sign-in";
        return tabs;
    }

    template<class Screen>
    static QString headerTitle(Screen *screen)
    {
        auto *header = screen ? screen->template findChild<vx::ui::PageHeader *>() : nullptr;
        return header ? header->title() : QString();
    }

    FakeWeb m_web;
};

} // namespace

TEST_F(RestoredSessionChild, TheManagersDashboardOpenedFirstKnowsTheUser)
{
    HomeTabs *tabs = start();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->barButtons()[0], Qt::LeftButton);
    ProjectManagement2 *dashboard = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dashboard = tabs->findChild<ProjectManagement2 *>();
        return dashboard != nullptr;
    }));
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("/myrole/.*").isEmpty(); }));
    EXPECT_EQ(backend.requestsTo("/myrole/.*").first().path, "/myrole/quanly2");
    EXPECT_TRUE(waitUntil([&] { return headerTitle(dashboard) == "Quản lý dịch vụ QUANLY2"; }))
        << headerTitle(dashboard).toStdString();
}

TEST_F(RestoredSessionChild, TheDirectorsDashboardOpenedFirstKnowsTheUser)
{
    HomeTabs *tabs = start();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->roleButton("admin"), Qt::LeftButton);
    DirectorScreen *director = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        director = m_app->findChild<DirectorScreen *>();
        return director != nullptr;
    }));
    EXPECT_EQ(headerTitle(director), "QUẢN TRỊ HỆ THỐNG - QUANLY2");
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("/myrole/.*").isEmpty(); }));
    EXPECT_EQ(backend.requestsTo("/myrole/.*").first().path, "/myrole/quanly2");
}

TEST(RestoredSession, TheManagersDashboardOpenedFirstKnowsTheUser)
{
    const ChildResult r
        = runTestInChild(QStringLiteral("RestoredSessionChild.TheManagersDashboardOpenedFirstKnowsTheUser"));
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}

TEST(RestoredSession, TheDirectorsDashboardOpenedFirstKnowsTheUser)
{
    const ChildResult r
        = runTestInChild(QStringLiteral("RestoredSessionChild.TheDirectorsDashboardOpenedFirstKnowsTheUser"));
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}
