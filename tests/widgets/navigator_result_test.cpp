#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

#include "core/navigator.h"
#include "support/test_env.h"

namespace {

QCoro::Task<> keepResult(vx::Navigator *nav, vx::RouteHandle route, QVariant *out, int *resumed)
{
    const QVariant value = co_await nav->result(route);
    *out = value;
    ++*resumed;
}

// Two dialogs closed in one turn of the event loop: each waiter wakes once,
// with its own dialog's result, and a route already closed answers at once.
TEST(NavigatorResultTest, RoutesClosedInOneTurnWakeEachWaiterOnce)
{
    vx::Navigator nav(new QLabel(QStringLiteral("home")));
    const vx::RouteHandle first = nav.showDialog(new QDialog);
    const vx::RouteHandle second = nav.showDialog(new QDialog);
    QVariant firstValue, secondValue;
    int firstResumed = 0, secondResumed = 0;
    auto a = keepResult(&nav, first, &firstValue, &firstResumed);
    auto b = keepResult(&nav, second, &secondValue, &secondResumed);
    nav.close(second, QStringLiteral("two"));
    nav.close(first, QStringLiteral("one"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return firstResumed && secondResumed; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(firstResumed, 1);
    EXPECT_EQ(secondResumed, 1);
    EXPECT_EQ(firstValue, QStringLiteral("one"));
    EXPECT_EQ(secondValue, QStringLiteral("two"));

    QVariant late = QStringLiteral("unset");
    int lateResumed = 0;
    auto c = keepResult(&nav, first, &late, &lateResumed);
    EXPECT_EQ(lateResumed, 1);
    EXPECT_FALSE(late.isValid());
}

} // namespace
