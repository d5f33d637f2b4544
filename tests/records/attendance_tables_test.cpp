/*
 * Checks the three attendance tables against a test database. Records built from fixtures go in
 * through the batch and single inserts, and come back through the lookups by user, approver and
 * UID. The history and request tables accept several rows with one UID, so updates and deletes
 * report how many rows they touched. The last test covers failures, where one bad row fails the
 * whole read or the whole batch.
 */
#include <gtest/gtest.h>

#include "data/models/attendance_models.h"
#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;
using vx::test::await;

namespace {
class AttendanceTableOps : public DbTest {
protected:
    DbLog log;
};

// Builds a history row from the fixture with four columns replaced, so rows differ just in what a
// test cares about. The states are QVariants so that a test can also pass Null.
ChamCongLSModel history(
    const QString &uid, const QString &user, const QVariant &start, const QVariant &end)
{
    QVariantMap m = fixture("attendance", "ChamCongLS");
    m["UID"] = uid;
    m["NguoiDung"] = user;
    m["TrangThaiBatDau"] = start;
    m["TrangThaiKetThuc"] = end;
    return ChamCongLSModel::fromMap(m);
}
} // namespace

TEST_F(AttendanceTableOps, RowsReadBackAsTheRecordsThatWroteThem)
{
    const auto point = ChamCongModel::fromMap(fixture("attendance", "ChamCong"));
    const auto day = ChamCongLSModel::fromMap(fixture("attendance", "ChamCongLS"));
    const auto request
        = ChamCongVangNghiTcaModel::fromMap(fixture("attendance", "ChamCongVangNghiTca"));
    await(db().batchInsertChamCong({ point }));
    await(db().batchInsertChamCongLS({ day }));
    await(db().batchInsertChamCongVangNghiTca({ request }));

    const auto points = await(db().getChamCongByNguoiDung("nv.lan"));
    ASSERT_EQ(points.size(), 1);
    // Comparing the written forms covers each column, so one lost or changed on its way through
    // the table shows up.
    EXPECT_EQ(written(points[0]), written(point));
    const auto days = await(db().getAllChamCongLS());
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].toMap(), day.toMap());
    const auto requests = await(db().getAllChamCongVangNghiTca());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].toMap(), request.toMap());

    EXPECT_TRUE(await(db().getChamCongByNguoiDung("nv.khac")).isEmpty());
    // The fixture's request is made by nv.lan and approved by ql.minh. Asking for nv.lan as
    // approver must find nothing, which would fail if the two lookups used the same column.
    EXPECT_EQ(await(db().getChamCongVangNghiTcaByNguoiDung("nv.lan")).size(), 1);
    EXPECT_EQ(await(db().getChamCongVangNghiTcaByNguoiDuyet("ql.minh")).size(), 1);
    EXPECT_TRUE(await(db().getChamCongVangNghiTcaByNguoiDuyet("nv.lan")).isEmpty());
}

TEST_F(AttendanceTableOps, ReadsGoThroughTheLoggingQuery)
{
    // The rows are not needed here; the call is made for the lines it logs.
    await(db().getChamCongVangNghiTcaByNguoiDuyet("ql.minh"));
    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains("Executing query on table: ChamCongVangNghiTca"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Where clause: NguoiDuyet = ?")) << lines.join('\n').toStdString();
}

TEST_F(AttendanceTableOps, KeylessRowsAreAddedAndUpdatedOrDeletedTogether)
{
    // Two rows share the UID LS-1 and differ in their first state, which lets the test tell which
    // one a lookup returns.
    await(db().batchInsertChamCongLS({ history("LS-1", "nv.lan", "Chưa xem", "Đồng ý"),
        history("LS-1", "nv.lan", "Đồng ý", "Đồng ý"),
        history("LS-2", "nv.lan", "Đồng ý", "Đồng ý") }));
    EXPECT_FALSE(await(db().getChamCongLSByUID("LS-9")));
    // With several rows under one UID, the lookup gives the one inserted first, whose state is
    // still "Chưa xem". An unknown UID gives an empty result and no error.
    const auto first = await(db().getChamCongLSByUID("LS-1"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->trangThaiBatDau, "Chưa xem");
    // The update reaches both LS-1 rows and returns 2. The select then confirms that LS-2 was left
    // alone.
    EXPECT_EQ(
        await(db().updateChamCongLS("LS-1", ColumnMap { { "TrangThaiBatDau", "Từ chối" } })), 2);
    EXPECT_EQ(select("SELECT * FROM ChamCongLS WHERE TrangThaiBatDau = 'Từ chối'").size(), 2);

    const auto request
        = ChamCongVangNghiTcaModel::fromMap(fixture("attendance", "ChamCongVangNghiTca"));
    await(db().insertChamCongVangNghiTca(request));
    await(db().insertChamCongVangNghiTca(request));
    EXPECT_EQ(count("ChamCongVangNghiTca"), 2);
    EXPECT_EQ(
        await(db().updateChamCongVangNghiTca("VN-0007", ColumnMap { { "TrangThai", "Đồng ý" } })),
        2);
    // Deleting an unknown UID is not an error: it reports 0 rows and leaves both requests for the
    // next call.
    EXPECT_EQ(await(db().deleteChamCongVangNghiTca("VN-0000")), 0);
    EXPECT_EQ(await(db().deleteChamCongVangNghiTca("VN-0007")), 2);
    EXPECT_EQ(count("ChamCongVangNghiTca"), 0);
}

// A row counts when either of its states is exactly "Chưa xem". For nv.lan rows 1, 2 and 3
// qualify, giving 3; adding up the two columns separately would count row 2 twice and give 4.
TEST_F(AttendanceTableOps, UnapprovedCountComparesStatesExactly)
{
    EXPECT_EQ(await(db().getUnapprovedChamCongLSCount("nv.lan")), 0);
    await(db().batchInsertChamCongLS({
        history("1", "nv.lan", "Chưa xem", "Đồng ý"), // counts
        history("2", "nv.lan", "Chưa xem", "Chưa xem"), // counts once
        history("3", "nv.lan", "Đồng ý", "Chưa xem"), // counts
        history("4", "nv.lan", "chưa xem", "Đồng ý"), // other letter case
        history("5", "nv.lan", " Chưa xem", "Chưa xem "), // blanks
        history("6", "nv.lan", Null, Null),
        history("7", "nv.khac", "Chưa xem", "Chưa xem"), // another user
    }));
    EXPECT_EQ(await(db().getUnapprovedChamCongLSCount("nv.lan")), 3);
    EXPECT_EQ(await(db().getUnapprovedChamCongLSCount("nv.khac")), 1);
    EXPECT_EQ(await(db().getUnapprovedChamCongLSCount("nv.moi")), 0);
}

TEST_F(AttendanceTableOps, AListWithOneUnreadableRowFailsWhole)
{
    await(db().batchInsertChamCongLS({ history("1", "nv.lan", "Đồng ý", "Đồng ý") }));
    // Inserted with plain SQL because the model's decimal field could not hold this text, while
    // SQLite stores it as it is. The good first row does not save the read: a list with a gap in
    // it would look complete.
    raw().execute("INSERT INTO ChamCongLS (UID, TongCongNgay) VALUES ('2', 'nửa')");
    EXPECT_THROW(run(db().getAllChamCongLS()), vx::FormatError);

    // From here the table turns down a row whose UID is "bad". It comes second in the batch, so
    // the count of 0 shows that the good row before it was undone as well.
    refuse("ChamCongVangNghiTca", "UID", "bad");
    const QVariantMap base = fixture("attendance", "ChamCongVangNghiTca");
    EXPECT_THROW(run(db().batchInsertChamCongVangNghiTca({ ChamCongVangNghiTcaModel::fromMap(base),
                     ChamCongVangNghiTcaModel::fromMap(with(base, "UID", "bad")) })),
        vx::DbError);
    EXPECT_EQ(count("ChamCongVangNghiTca"), 0);
}
