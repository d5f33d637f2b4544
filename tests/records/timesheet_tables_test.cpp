/*
 * Takes timesheet maps through the database and back: a fixture becomes a model, a table operation
 * writes it, and a plain SELECT reads the row for comparison. The cases cover the round trip,
 * replacing a row by UID as against updating named columns, and batches that store all their rows
 * or none.
 */
#include <gtest/gtest.h>

#include "data/models/timesheet_models.h"
#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;
using vx::test::await;

namespace {
class TimesheetTableOps : public DbTest {
protected:
    DbLog log;
};
} // namespace

TEST_F(TimesheetTableOps, RowsReadBackAsTheRecordsThatWroteThem)
{
    const auto first = ChamCongCNModel::fromMap(fixture("timesheet", "chamcongcn"));
    await(db().insertChamCongCN(first));
    const auto rows = select("SELECT * FROM chamcongcn");
    ASSERT_EQ(rows.size(), 1);
    // NgoaiGiox2 0.0 and CongLe 1.0 come back from the DECIMAL columns as whole numbers ...
    EXPECT_EQ(rows[0].value("CongLe").metaType().id(), QMetaType::LongLong);
    // ... and read as decimals again.
    EXPECT_EQ(ChamCongCNModel::fromMap(rows[0]).toMap(), first.toMap());

    // No table operation: subsystem code writes the summaries with its own SQL.
    const auto month = ChamCongCNThangModel::fromMap(fixture("timesheet", "ChamCongCNThang"));
    await(db().insert("ChamCongCNThang", month.toMap()));
    await(db().insert("ChamCongCNThang", month.toMap()));
    const auto monthRows = select("SELECT * FROM ChamCongCNThang");
    ASSERT_EQ(monthRows.size(), 2); // no key: stored twice
    EXPECT_EQ(ChamCongCNThangModel::fromMap(monthRows[1]).toMap(), month.toMap());
}

TEST_F(TimesheetTableOps, InsertReplacesByUidAndUpdateChangesOnlyTheGivenColumns)
{
    QVariantMap in = fixture("timesheet", "chamcongcn");
    await(db().insertChamCongCN(ChamCongCNModel::fromMap(in)));
    in["CongThuongChu"] = "P";
    // Same UID as the first insert, so the row is overwritten, not added: still one row, now
    // holding "P".
    await(db().insertChamCongCN(ChamCongCNModel::fromMap(in)));
    auto rows = select("SELECT * FROM chamcongcn");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("CongThuongChu"), "P");

    // The result is the number of rows changed: 0 for a UID that is not stored, 1 for CC-0001.
    EXPECT_EQ(await(db().updateChamCongCN("CC-9999", ColumnMap { { "CongThuongChu", "X" } })), 0);
    EXPECT_EQ(await(db().updateChamCongCN(
                  "CC-0001", ColumnMap { { "CongThuongChu", "1/2" }, { "HoTro", 0 } })),
        1);
    rows = select("SELECT * FROM chamcongcn");
    EXPECT_EQ(rows[0].value("CongThuongChu"), "1/2");
    EXPECT_EQ(rows[0].value("HoTro").toLongLong(), 0);
    // MaNV was not in the ColumnMap and so keeps its value.
    EXPECT_EQ(rows[0].value("MaNV"), "NV0042");
}

TEST_F(TimesheetTableOps, BatchInsertWritesAllRowsOrNone)
{
    const QVariantMap base = fixture("timesheet", "chamcongcn");
    QList<ChamCongCNModel> list;
    for (const char *uid : { "A", "B", "C" })
        list << ChamCongCNModel::fromMap(with(base, "UID", uid));
    await(db().batchInsertChamCongCN({}));
    EXPECT_EQ(count("chamcongcn"), 0);

    // C is the last of the three, so A and B would stay behind if the batch were not undone as a
    // whole.
    refuse("chamcongcn", "UID", "C");
    EXPECT_THROW(run(db().batchInsertChamCongCN(list)), vx::DbError);
    EXPECT_EQ(count("chamcongcn"), 0);

    // The refusal of C still stands; without C the same list goes through.
    list.removeLast();
    await(db().batchInsertChamCongCN(list));
    EXPECT_EQ(select("SELECT UID FROM chamcongcn").size(), 2);
}
