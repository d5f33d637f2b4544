#pragma once
// Shared by the trend screen tests: the test's own database and preferences,
// a navigator in a window, a clock at a known moment and a steady random
// source.

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "core/clock.h"
#include "core/navigator.h"
#include "hotel/trends/trend_card_list.h"
#include "hotel/trends/trend_chart_view.h"
#include "hotel/trends/trend_engine.h"
#include "hotel/trends/trend_views.h"
#include "support/db_test_support.h"
#include "support/held_delay.h"
#include "trends_fixture.h"

namespace vx::test::trends {

// Every draw the middle of its range, every coin tails.
class SteadyTrendRandom final : public vx::hotel::trends::TrendRandom {
public:
    double uniform() override
    {
        ++draws;
        return value;
    }
    bool coin() override
    {
        ++draws;
        return false;
    }
    double value = 0.5;
    int draws = 0;
};

// A table's column widths and row heights.
struct TableSizes {
    QList<int> widths;
    QList<int> heights;
    bool operator==(const TableSizes &) const = default;
};
inline TableSizes tableSizes(const QTableView *t)
{
    TableSizes s;
    for (int c = 0; c < t->model()->columnCount(); ++c)
        s.widths << t->columnWidth(c);
    for (int r = 0; r < t->model()->rowCount(); ++r)
        s.heights << t->rowHeight(r);
    return s;
}
// What Qt's own fitting over every cell gives the same table (it looks at
// 1,000 rows at the most).
inline TableSizes tableSizesFittedByQt(QTableView *t, bool rows)
{
    t->resizeColumnsToContents();
    if (rows)
        t->resizeRowsToContents();
    return tableSizes(t);
}
inline std::ostream &operator<<(std::ostream &out, const TableSizes &s)
{
    out << "widths";
    for (int w : s.widths)
        out << ' ' << w;
    out << " heights";
    for (int h : s.heights)
        out << ' ' << h;
    return out;
}

class TrendScreenTest : public OpenDbTest {
protected:
    void SetUp() override
    {
        OpenDbTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
        Clock::setCurrent(clock);
        delay = std::make_shared<HeldDelay>(std::chrono::milliseconds(500), 1000.0);
        Delay::setCurrent(delay);
        random = std::make_shared<SteadyTrendRandom>();
        vx::hotel::trends::setTrendChartAnimations(false);
    }
    void TearDown() override
    {
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        Delay::setCurrent(nullptr);
        Clock::setCurrent(nullptr);
        OpenDbTest::TearDown();
    }

    Navigator *showPage(QWidget *page)
    {
        auto *home = new QWidget;
        nav = new Navigator(home);
        window().setCentralWidget(nav);
        window().resize(900, 1000);
        window().show();
        Navigator::setRoot(nav);
        nav->push(page);
        return nav;
    }
    // The window, or a widget of its own (a dialog is a window apart).
    void screenshot(const QString &name, QWidget *of = nullptr)
    {
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        (of ? of : &window())
            ->grab()
            .save(QStringLiteral(VX_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png"));
    }
    // The body's product card list (none when the body shows none).
    static vx::hotel::trends::TrendCardListView *cardList(QWidget *body)
    {
        return body->findChild<vx::hotel::trends::TrendCardListView *>(
            QStringLiteral("trendCardList"));
    }
    static int cardCount(QWidget *body)
    {
        auto *list = cardList(body);
        return list ? list->cards()->rowCount() : 0;
    }
    // A left click on the middle of a painted card.
    static void clickCard(QWidget *body, int row)
    {
        auto *list = cardList(body);
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->cards()->rowCount());
        list->scrollTo(list->cards()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(row).center());
    }
    void sql(const QString &statement, const QVariantList &args = {})
    {
        run(db().rawQuery(statement, args));
    }

    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<HeldDelay> delay;
    std::shared_ptr<SteadyTrendRandom> random;
    QPointer<Navigator> nav;
};

} // namespace vx::test::trends
