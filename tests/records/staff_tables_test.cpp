/*
 * Runs the staff tables' operations against a database and checks the stored rows with direct
 * SELECTs and the read operations. The tests cover round trips, partial updates, the keys that
 * decide which row is replaced, sorting, and what remains after a failure. A download first passes
 * through readDownloaded, which turns its objects into records, and only then reaches a replace
 * call, so an unreadable object stops the work before the table is cleared. Rejected rows are
 * produced with refuse(), which must be called before the write it is meant to break.
 */
#include <gtest/gtest.h>

#include "data/models/staff_models.h"
#include "data/tables/downloaded_list.h"
#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;
using vx::test::await;

namespace {
// Holds the log that the round-trip test searches to show that certain lines are not written.
class StaffTableOps : public DbTest {
protected:
    DbLog log;
};

// Packs maps into a QVariantList, the form in which readDownloaded receives a download. The
// explicit parameter type lets callers write nested braces.
QVariantList objects(std::initializer_list<QVariantMap> maps)
{
    QVariantList out;
    for (const QVariantMap &m : maps)
        out << m;
    return out;
}

// Varies the UID, which decides replacement, and the department, which shows which of two records
// was kept.
StaffListModel worker(const QString &uid, const QString &boPhan)
{
    return StaffListModel::fromMap(
        with(with(fixture("staff", "stafflist"), "UID", uid), "BoPhan", boPhan));
}
} // namespace

TEST_F(StaffTableOps, RowsReadBackAsTheRecordsThatWroteThem)
{
    const auto bio = StaffbioModel::fromMap(fixture("staff", "staffbio"));
    const auto assignment = StaffListModel::fromMap(fixture("staff", "stafflist"));
    const auto position = PositionListModel::fromMap(fixture("staff", "positionlist"));
    const auto staffing = VTHistoryModel::fromMap(fixture("staff", "vthistory"));
    const auto project = ProjectListModel::fromBackend(fixture("staff", "projectlist"));
    await(db().batchInsertStaffbio({ bio }));
    await(db().batchInsertStaffList({ assignment }));
    await(db().batchInsertPositionList({ position }));
    await(db().batchInsertVTHistory({ staffing }));
    await(db().batchInsertProjectList({ project }));

    const auto bios = await(db().getAllStaffbio());
    ASSERT_EQ(bios.size(), 1);
    // getAllStaffbio returns plain rows, not records, so the row is read into a model before the
    // two column maps are compared.
    EXPECT_EQ(StaffbioModel::fromMap(bios[0]).toMap(), bio.toMap());
    const auto workers = await(db().getStaffListByDepartment("Tòa nhà Sông Hồng"));
    ASSERT_EQ(workers.size(), 1);
    EXPECT_EQ(StaffListModel::fromMap(workers[0]).toMap(), assignment.toMap());
    // The department has to match exactly: the same name in lower case finds nobody.
    EXPECT_TRUE(await(db().getStaffListByDepartment("tòa nhà sông hồng")).isEmpty());
    EXPECT_EQ(PositionListModel::fromMap(select("SELECT * FROM positionlist")[0]).toMap(),
        position.toMap());
    const auto history = await(db().getVTHistoryByDepartment("Tòa nhà Sông Hồng"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(VTHistoryModel::fromMap(history[0]).toMap(), staffing.toMap());
    EXPECT_EQ(history[0].value("Ngay"), "2024-05-01T00:00:00.000");
    EXPECT_EQ(select("SELECT * FROM projectlist"),
        (QList<QVariantMap> { { { "BoPhan", "Tòa nhà Sông Hồng" }, { "MaBP", "SH01" } } }));

    // The direct reads print nothing, and the database batches no count line.
    EXPECT_TRUE(log.matching("Executing query").isEmpty());
    EXPECT_TRUE(log.matching("Batch inserted").isEmpty());
}

TEST_F(StaffTableOps, EditableFieldsWriteOnlyWhatIsGiven)
{
    // Nothing given: no statement, not even the opening of the database.
    EXPECT_EQ(await(db().updateStaffbioEditableFields("SB-0042", {}, {}, {})), 0);
    // This check has to stay ahead of the first insert, which needs an open connection.
    EXPECT_EQ(db().openConnection(), nullptr);

    await(db().batchInsertStaffbio({ StaffbioModel::fromMap(fixture("staff", "staffbio")) }));
    // Only the weight is given. An empty argument means "leave as it is", not "set to null", so
    // height and date must still hold the fixture's values.
    EXPECT_EQ(await(db().updateStaffbioEditableFields("SB-0042", {}, 54.5, {})), 1);
    auto row = select("SELECT ChieuCao, CanNang, NgayCapDP FROM staffbio")[0];
    EXPECT_EQ(row.value("ChieuCao").toDouble(), 158.5);
    EXPECT_EQ(row.value("CanNang").toDouble(), 54.5);
    EXPECT_EQ(row.value("NgayCapDP"), "2024-04-02T10:15:00.000Z");

    // Now height and date are given and the weight is left out, so it must still be the 54.5 from
    // the previous update, not the fixture's 52.
    EXPECT_EQ(await(db().updateStaffbioEditableFields(
                  "SB-0042", 160.0, {}, DateTime::localMidnight(QDate(2024, 6, 1)))),
        1);
    row = select("SELECT ChieuCao, CanNang, NgayCapDP FROM staffbio")[0];
    EXPECT_EQ(row.value("ChieuCao").toDouble(), 160.0);
    EXPECT_EQ(row.value("CanNang").toDouble(), 54.5);
    EXPECT_EQ(row.value("NgayCapDP"), "2024-06-01T00:00:00.000");
    // An unknown UID changes no row and returns 0 without an exception, even though values were
    // given.
    EXPECT_EQ(await(db().updateStaffbioEditableFields("SB-0000", 1.0, 1.0, {})), 0);
}

TEST_F(StaffTableOps, KeysDecideWhatReplaces)
{
    // Profiles without UID share the empty UID: the later one stays.
    const QVariantMap bio = without(fixture("staff", "staffbio"), "UID");
    await(db().batchInsertStaffbio({ StaffbioModel::fromMap(with(bio, "Ho_ten", "Một")),
        StaffbioModel::fromMap(with(bio, "Ho_ten", "Hai")) }));
    EXPECT_EQ(select("SELECT UID, Ho_ten FROM staffbio"),
        (QList<QVariantMap> { { { "UID", "" }, { "Ho_ten", "Hai" } } }));

    // vthistory's key is UID, Ngay and Gio.
    const QVariantMap vt = fixture("staff", "vthistory");
    // Both records agree in all three key columns, so one row remains. The next insert changes
    // only Gio to 09:30 and therefore adds a second row.
    await(db().batchInsertVTHistory({ VTHistoryModel::fromMap(vt), VTHistoryModel::fromMap(vt) }));
    EXPECT_EQ(count("vthistory"), 1);
    await(db().insertVTHistory(VTHistoryModel::fromMap(with(vt, "Gio", "09:30"))));
    EXPECT_EQ(count("vthistory"), 2);
    // The key is compared on the stored text: the same day written in full is the same row.
    await(db().insertVTHistory(VTHistoryModel::fromMap(with(vt, "Ngay", "2024-05-01T00:00:00"))));
    EXPECT_EQ(count("vthistory"), 2);

    // The UID alone is the key here, so the same worker in another department overwrites the first
    // row.
    await(db().insertStaffList(worker("SL-1", "A")));
    await(db().insertStaffList(worker("SL-1", "B")));
    EXPECT_EQ(
        select("SELECT BoPhan FROM stafflist"), (QList<QVariantMap> { { { "BoPhan", "B" } } }));
    const QVariantMap pos = fixture("staff", "positionlist");
    await(db().insertPositionList(PositionListModel::fromMap(pos)));
    // Same UID with another area: the row is replaced, not doubled.
    await(db().insertPositionList(PositionListModel::fromMap(with(pos, "KhuVuc", "Tầng 2"))));
    EXPECT_EQ(select("SELECT KhuVuc FROM positionlist"),
        (QList<QVariantMap> { { { "KhuVuc", "Tầng 2" } } }));

    // Projects are keyed by MaBP, not by name. Two names under P1 leave one row with the later
    // name.
    await(db().batchInsertProjectList({ { "Dự án cũ", "P1" }, { "Dự án mới", "P1" } }));
    EXPECT_EQ(select("SELECT * FROM projectlist"),
        (QList<QVariantMap> { { { "BoPhan", "Dự án mới" }, { "MaBP", "P1" } } }));
}

TEST_F(StaffTableOps, ProjectNamesAreDistinctAndByteWiseSorted)
{
    // An empty table gives an empty list, not an error.
    EXPECT_TRUE(await(db().getUserBoPhanList()).isEmpty());
    // Seven rows give six names, since Zeta occurs under two codes. The empty name is kept, and
    // "an phú" and "An Phú" count as different.
    await(db().batchInsertProjectList({ { "Ánh Dương", "P1" }, { "an phú", "P2" }, { "Zeta", "P3" },
        { "An Phú", "P4" }, { "", "P5" }, { "Zeta", "P6" }, { "Bến Thành", "P7" } }));
    // Bytes decide the order: capitals come before small letters, so Zeta precedes "an phú", and
    // the accented Á, which starts with a byte above the ASCII range in UTF-8, comes last. A
    // language-aware sort would fail here.
    EXPECT_EQ(await(db().getUserBoPhanList()),
        (QStringList { "", "An Phú", "Bến Thành", "Zeta", "an phú", "Ánh Dương" }));
}

TEST_F(StaffTableOps, BatchesWriteAllRowsOrNone)
{
    refuse("stafflist", "UID", "bad");
    refuse("positionlist", "UID", "bad");
    // The good row stands before the refused one, so a count of 0 shows that a row already
    // accepted was taken back.
    EXPECT_THROW(
        run(db().batchInsertStaffList({ worker("SL-1", "A"), worker("bad", "A") })), vx::DbError);
    EXPECT_EQ(count("stafflist"), 0);
    const QVariantMap pos = fixture("staff", "positionlist");
    // The same check for positions: the unchanged fixture row goes first and must not remain.
    EXPECT_THROW(run(db().batchInsertPositionList({ PositionListModel::fromMap(pos),
                     PositionListModel::fromMap(with(pos, "UID", "bad")) })),
        vx::DbError);
    EXPECT_EQ(count("positionlist"), 0);
}

// A download replaces a table only when every object read and every row was
// written; otherwise the old rows stay.
TEST_F(StaffTableOps, AFailedDownloadLeavesTheTableAsItWas)
{
    await(db().batchInsertStaffList({ worker("OLD-1", "A"), worker("OLD-2", "A") }));
    // The full rows are kept, not just their number, so that a changed column would be noticed
    // too.
    const auto oldRows = select("SELECT * FROM stafflist");

    // An object that does not read: nothing is touched.
    const QVariantMap good = fixture("staff", "stafflist");
    // The first object reads well and the second has a number as MaNV. One bad object is enough to
    // reject the whole download.
    const QVariantList download
        = objects({ with(good, "UID", "NEW-1"), with(good, "MaNV", qlonglong(42)) });
    EXPECT_THROW(
        run(db().replaceStaffList(readDownloaded<StaffListModel>(download))), vx::FormatError);
    // An element that is not an object at all fails in the same way. No database call is needed to
    // show it.
    EXPECT_THROW(
        readDownloaded<StaffListModel>(QVariantList { good, QString("không phải đối tượng") }),
        vx::FormatError);
    EXPECT_EQ(select("SELECT * FROM stafflist"), oldRows);

    // A row the database refuses: the clear is rolled back with it.
    refuse("stafflist", "UID", "NEW-2");
    // NEW-1 is acceptable on its own, so its absence afterwards shows that the clear and the
    // inserts succeed or fail together.
    EXPECT_THROW(
        run(db().replaceStaffList({ worker("NEW-1", "B"), worker("NEW-2", "B") })), vx::DbError);
    EXPECT_EQ(select("SELECT * FROM stafflist"), oldRows);

    // The refusal of NEW-2 is still active but does not concern this download, so both old rows
    // give way to NEW-1.
    await(db().replaceStaffList(
        readDownloaded<StaffListModel>(objects({ with(good, "UID", "NEW-1") }))));
    EXPECT_EQ(select("SELECT UID FROM stafflist"), (QList<QVariantMap> { { { "UID", "NEW-1" } } }));
}

// Repeats the download rules for the four other staff tables. Each starts with one row marked OLD,
// which must survive a failed download and disappear after a good one.
TEST_F(StaffTableOps, EveryDownloadedTableIsReplacedWhole)
{
    const QVariantMap bio = fixture("staff", "staffbio");
    const QVariantMap pos = fixture("staff", "positionlist");
    const QVariantMap vt = fixture("staff", "vthistory");
    await(db().batchInsertStaffbio({ StaffbioModel::fromMap(with(bio, "UID", "OLD")) }));
    await(db().batchInsertPositionList({ PositionListModel::fromMap(with(pos, "UID", "OLD")) }));
    await(db().batchInsertVTHistory({ VTHistoryModel::fromMap(with(vt, "UID", "OLD")) }));
    // The fields are given in the order BoPhan, MaBP, so the marker OLD goes into the code, the
    // column by which projects are replaced.
    await(db().batchInsertProjectList({ { "Cũ", "OLD" } }));

    // Unreadable downloads change nothing.
    EXPECT_THROW(run(db().replaceStaffbio(readDownloaded<StaffbioModel>(
                     objects({ bio, with(bio, "Ngay_sinh", qlonglong(1)) })))),
        vx::FormatError);
    EXPECT_THROW(run(db().replacePositionList(
                     readDownloaded<PositionListModel>(objects({ without(pos, "UID") })))),
        vx::FormatError);
    EXPECT_THROW(run(db().replaceVTHistory(
                     readDownloaded<VTHistoryModel>(objects({ with(vt, "Ngay", "hôm qua") })))),
        vx::FormatError);
    EXPECT_THROW(run(db().replaceProjectList(readDownloaded<ProjectListModel>(
                     objects({ { { "BoPhan", "Mới" }, { "MaBP", qlonglong(7) } } }),
                     &ProjectListModel::fromBackend))),
        vx::FormatError);
    // Renaming MaBP to UID lets all four tables share one expected result; the query is printed to
    // tell which one failed.
    for (const char *sql : { "SELECT UID FROM staffbio", "SELECT UID FROM positionlist",
             "SELECT UID FROM vthistory", "SELECT MaBP AS UID FROM projectlist" })
        EXPECT_EQ(select(sql), (QList<QVariantMap> { { { "UID", "OLD" } } })) << sql;

    await(db().replaceStaffbio(readDownloaded<StaffbioModel>(objects({ bio }))));
    await(db().replacePositionList(readDownloaded<PositionListModel>(objects({ pos }))));
    await(db().replaceVTHistory(readDownloaded<VTHistoryModel>(objects({ vt }))));
    // The project reader is named explicitly because it is called fromBackend; the three calls
    // above rely on readDownloaded's default reader.
    await(db().replaceProjectList(readDownloaded<ProjectListModel>(
        objects({ fixture("staff", "projectlist") }), &ProjectListModel::fromBackend)));
    EXPECT_EQ(
        select("SELECT UID FROM staffbio"), (QList<QVariantMap> { { { "UID", "SB-0042" } } }));
    EXPECT_EQ(
        select("SELECT UID FROM positionlist"), (QList<QVariantMap> { { { "UID", "VT-0001" } } }));
    EXPECT_EQ(
        select("SELECT UID FROM vthistory"), (QList<QVariantMap> { { { "UID", "VTH-0001" } } }));
    // Reading the names also shows that the old project is gone, not merely joined by the new one.
    EXPECT_EQ(await(db().getUserBoPhanList()), QStringList { "Tòa nhà Sông Hồng" });
}
