#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "attendance/chamcong.h"
#include "home_fixture.h"
#include "session/location_provider.h"
#include "screens/webview_screen.h"
#include "shell/location_scope.h"
#include "support/fake_webview.h"

using namespace vx::test;

namespace {

class LocationScopeTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        web = installFakeWeb();
        signIn(user("1", "giamsat1"));
    }
    QWidget *top() const { return nav->widgetOf(nav->topRoute()); }
    // A page with something inside, as a module's page would be.
    static QWidget *page(QLabel **inner)
    {
        auto *p = new QWidget;
        *inner = new QLabel("nội dung", p);
        return p;
    }

    FakeWeb web;
};

} // namespace

TEST_F(LocationScopeTest, WhatTheCheckInScreenOpensSharesItsProvider)
{
    auto *launcher = new WebViewScreen;
    showHome(launcher);
    QCoreApplication::processEvents();
    launcher->handleUrlOpen("time_link", "RI Zaro");
    auto *scope = qobject_cast<LocationScope *>(top());
    ASSERT_NE(scope, nullptr);
    auto *checkIn = qobject_cast<ChamCongScreen *>(scope->page());
    ASSERT_NE(checkIn, nullptr);
    // Found by the screen's own constructor.
    ASSERT_NE(checkIn->locationProvider(), nullptr);
    QPointer<LocationProvider> provider = scope->provider();
    EXPECT_EQ(checkIn->locationProvider(), provider.data());
    EXPECT_EQ(provider->locationData()->latitude, 0.0);

    // A page pushed from it, a page pushed from that one, and a dialog over
    // the last: the same provider for each.
    QLabel *first = nullptr, *second = nullptr;
    nav->push(page(&first));
    nav->push(page(&second));
    auto *dialog = new QDialog;
    auto *field = new QPushButton("OK", dialog);
    nav->showDialog(dialog);
    EXPECT_EQ(LocationScope::of(first), provider.data());
    EXPECT_EQ(LocationScope::of(second), provider.data());
    EXPECT_EQ(LocationScope::of(field), provider.data());
    dialog->reject();
    nav->pop();
    nav->pop();

    // The launcher and what it opens outside the check-in route have none.
    nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(provider.isNull()); // gone with its route
    QLabel *outside = nullptr;
    nav->push(page(&outside));
    EXPECT_EQ(LocationScope::of(outside), nullptr);
    EXPECT_EQ(LocationScope::of(launcher), nullptr);
}

TEST_F(LocationScopeTest, ANestedNavigatorInsideTheScopeReachesItToo)
{
    showHome(new QLabel("home"));
    QLabel *inner = nullptr;
    vx::Navigator *innerNav = nullptr;
    auto *scope = new LocationScope([&](QWidget *parent) {
        innerNav = new vx::Navigator(new QLabel("inner home"), parent);
        return innerNav;
    });
    nav->push(scope);
    innerNav->push(page(&inner));
    EXPECT_EQ(LocationScope::of(inner), scope->provider());
    // A page the inner page opens on the outer navigator.
    QLabel *over = nullptr;
    nav->push(page(&over));
    EXPECT_EQ(LocationScope::of(over), scope->provider());
}
