// The table lock every download and every local write to a downloaded table
// takes: one holder per table, waiters in turn, each resumed once, and sets
// of tables taken without two writers waiting for each other crosswise.
#include "core/clock.h"
#include "core/detach.h"
#include "data/table_lock.h"
#include "support/test_env.h"

using namespace vx::test;

namespace {

struct Writer {
    int resumes = 0;
    bool release = false;
    bool done = false;
};

// Takes `tables` at once, notes its turn in `order`, holds them until its
// `release` is set.
QCoro::Task<> holdTables(QStringList tables, QString name, QStringList &order, Writer &w)
{
    vx::data::TableLocks locks = co_await vx::data::lockTables(std::move(tables));
    ++w.resumes;
    order << name;
    while (!w.release)
        co_await vx::Delay::current().wait(std::chrono::milliseconds(1));
    w.done = true;
}

class TableLocking : public AppTest { };

} // namespace

TEST_F(TableLocking, WritersOfOneTableTakeTurnsInTheOrderTheyCameEachResumedOnce)
{
    QStringList order;
    Writer download, addition, status, other;
    // The download holds the staff list; the addition, the status record
    // (which also names the staff list, in other letters) and a writer of
    // another table come after it.
    vx::detach(holdTables({ "stafflist" }, "download", order, download));
    vx::detach(holdTables({ "StaffList" }, "addition", order, addition));
    vx::detach(holdTables({ "vthistory", "stafflist" }, "status", order, status));
    vx::detach(holdTables({ "positionlist" }, "other", order, other));
    EXPECT_EQ(order, (QStringList { "download", "other" }));
    EXPECT_TRUE(vx::data::tableLocks().isLocked("stafflist"));
    EXPECT_EQ(vx::data::tableLocks().waiting("stafflist"), 2);
    // Names in order: the status record waits for the staff list before it
    // takes vthistory, so it holds nothing while it waits.
    EXPECT_FALSE(vx::data::tableLocks().isLocked("vthistory"));

    // Two releases in one turn: only the oldest waiter of the staff list
    // is handed it, and only once.
    other.release = true;
    download.release = true;
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3 && other.done; }));
    EXPECT_EQ(order, (QStringList { "download", "other", "addition" }));
    // The addition holds the staff list; the status record is still queued.
    EXPECT_TRUE(vx::data::tableLocks().isLocked("stafflist"));
    EXPECT_EQ(vx::data::tableLocks().waiting("stafflist"), 1);
    EXPECT_EQ(status.resumes, 0);

    addition.release = true;
    status.release = true;
    ASSERT_TRUE(waitUntil([&] { return status.done; }));
    EXPECT_EQ(order, (QStringList { "download", "other", "addition", "status" }));
    EXPECT_EQ((std::vector { download.resumes, addition.resumes, status.resumes, other.resumes }),
        (std::vector { 1, 1, 1, 1 }));
    for (const char *table : { "stafflist", "vthistory", "positionlist" }) {
        EXPECT_FALSE(vx::data::tableLocks().isLocked(table)) << table;
        EXPECT_EQ(vx::data::tableLocks().waiting(table), 0) << table;
    }
}

// Two writers that name the same two tables in opposite orders, one of
// them started while the other's first table is held: taken as named, the
// first would hold one table and wait for the other's.
TEST_F(TableLocking, TwoWritersOfTheSameTablesInOppositeOrdersBothFinish)
{
    QStringList order;
    Writer holder, first, second;
    vx::detach(holdTables({ "orders" }, "holder", order, holder));
    vx::detach(holdTables({ "orders", "orderchitiet" }, "first", order, first));
    vx::detach(holdTables({ "orderchitiet", "orders" }, "second", order, second));
    first.release = true;
    second.release = true;
    holder.release = true;
    ASSERT_TRUE(waitUntil([&] { return first.done && second.done; }));
    EXPECT_EQ(order, (QStringList { "holder", "first", "second" }));
    EXPECT_EQ(
        (std::vector { holder.resumes, first.resumes, second.resumes }), (std::vector { 1, 1, 1 }));
    EXPECT_FALSE(vx::data::tableLocks().isLocked("orders"));
    EXPECT_FALSE(vx::data::tableLocks().isLocked("orderchitiet"));
}
