/*
 * Writes report records through the database operations and checks the stored rows with direct
 * SELECTs, the read operations and the captured log. The tables follow different rules on failure:
 * a task history batch falls back to single rows and logs what it skips, while photo and
 * interaction batches throw and leave nothing behind. Calls to refuse() make the database reject
 * rows with a given column value, which is how the tests provoke a failure in the middle of a
 * batch. Replacing a table keeps its old rows unless the new ones are all read and written.
 */
#include <gtest/gtest.h>

#include "data/models/reports_models.h"
#include "data/tables/downloaded_list.h"
#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;
using vx::test::await;

namespace {
// The log member gathers the lines written during a test. Tests clear it between steps so that a
// count covers just the calls made since.
class ReportsTableOps : public DbTest {
protected:
    DbLog log;
};

// Builds a record from the fixture with its own UID. The default detail equals the fixture's text,
// so passing another one marks which of two records with the same UID was kept.
TaskHistoryModel report(const QString &uid, const QString &detail = QStringLiteral("Lau kính sảnh"))
{
    return TaskHistoryModel::fromMap(
        with(with(fixture("reports", "taskhistory"), "UID", uid), "ChiTiet", detail));
}

InteractionModel note(const QString &uid)
{
    return InteractionModel::fromBackend(with(fixture("reports", "interaction"), "UID", uid));
}
} // namespace

TEST_F(ReportsTableOps, RowsReadBackAsTheRecordsThatWroteThem)
{
    const auto task = TaskHistoryModel::fromMap(fixture("reports", "taskhistory"));
    await(db().batchInsertTaskHistory({ task }));
    const auto taskRows = select("SELECT * FROM taskhistory");
    // Stops the test here if the row is missing, as the next lines index into the list.
    ASSERT_EQ(taskRows.size(), 1);
    EXPECT_EQ(taskRows[0].value("Ngay"), "2024-05-01T00:00:00.000");
    // Comparing toMap() of both records shows that nothing is lost or changed between the column
    // map, the stored row and the reader.
    EXPECT_EQ(TaskHistoryModel::fromMap(taskRows[0]).toMap(), task.toMap());

    const auto work = BaocaoModel::fromMap(fixture("reports", "baocao"));
    await(db().insertBaocao(work));
    const auto works = await(db().getAllBaocao());
    ASSERT_EQ(works.size(), 1);
    EXPECT_EQ(works[0].toMap(), work.toMap());

    // interaction has no reader of local rows: the row is the column map.
    const auto interaction = InteractionModel::fromBackend(fixture("reports", "interaction"));
    await(db().batchInsertInteraction({ interaction }));
    // Both sides are turned into a QVariantMap, which sorts by key, so the order of the table's
    // columns does not affect the result.
    EXPECT_EQ(ColumnMap::fromVariantMap(select("SELECT * FROM interaction")[0]).toVariantMap(),
        interaction.toMap().toVariantMap());

    const auto photo = HinhAnhZaloModel::fromMap(fixture("reports", "hinhanhzalo"));
    await(db().batchInsertHinhAnhZalo({ photo }));
    const auto photos = await(db().getAllHinhAnhZalo());
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(written(photos[0]), written(photo));
    EXPECT_TRUE(log.matching("Batch inserted").isEmpty());
}

TEST_F(ReportsTableOps, TaskHistoryBatchFallsBackToOneRowAtATime)
{
    // An empty batch is valid: it adds no row and logs no error.
    await(db().batchInsertTaskHistory({}));
    EXPECT_EQ(count("taskhistory"), 0);
    EXPECT_TRUE(log.matching("Error").isEmpty());

    refuse("taskhistory", "UID", "TH-2");
    log.clear();
    // The refused TH-2 makes the batch attempt fail as a whole, which logs one batch error. The
    // records are then inserted one by one, so TH-2 fails again with its own line while the others
    // are kept. Four records end as two rows, because TH-1 occurs twice. The caller sees no
    // exception.
    EXPECT_NO_THROW(run(db().batchInsertTaskHistory(
        { report("TH-1"), report("TH-2"), report("TH-3"), report("TH-1", "Bản sau") })));
    EXPECT_EQ(log.matching("Error in batch insert task history: ").size(), 1)
        << log.lines().join('\n').toStdString();
    const QStringList single = log.matching("Error inserting individual record: ");
    ASSERT_EQ(single.size(), 1);
    EXPECT_TRUE(single[0].contains("row refused")) << single[0].toStdString();
    // The later TH-1 replaced the earlier one.
    EXPECT_EQ(select("SELECT UID, ChiTiet FROM taskhistory ORDER BY UID"),
        (QList<QVariantMap> { { { "UID", "TH-1" }, { "ChiTiet", "Bản sau" } },
            { { "UID", "TH-3" }, { "ChiTiet", "Lau kính sảnh" } } }));

    log.clear();
    // A UID repeated within one batch is no error and does not trigger the fallback; the later
    // record wins.
    await(db().batchInsertTaskHistory({ report("TH-4"), report("TH-4", "Lần hai") }));
    EXPECT_TRUE(log.matching("Error").isEmpty());
    EXPECT_EQ(select("SELECT ChiTiet FROM taskhistory WHERE UID = 'TH-4'"),
        (QList<QVariantMap> { { { "ChiTiet", "Lần hai" } } }));

    await(db().insertTaskHistory(report("TH-4", "Lần ba")));
    EXPECT_EQ(select("SELECT ChiTiet FROM taskhistory WHERE UID = 'TH-4'"),
        (QList<QVariantMap> { { { "ChiTiet", "Lần ba" } } }));
    // A single insert has no fallback, so the refusal that the batch only logged reaches the
    // caller here.
    EXPECT_THROW(run(db().insertTaskHistory(report("TH-2"))), vx::DbError);
}

TEST_F(ReportsTableOps, ReportsAreNeverReplaced)
{
    const auto work = BaocaoModel::fromMap(fixture("reports", "baocao"));
    await(db().insertBaocao(work));
    // The same record is inserted again on purpose: a repeated UID adds a second, identical row
    // instead of replacing the first.
    await(db().insertBaocao(work));
    const auto rows = select("SELECT * FROM baocao");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], rows[1]);
    // Called for its log line only; this read announces the table it queries.
    await(db().getAllBaocao());
    EXPECT_FALSE(log.matching("Executing query on table: baocao").isEmpty());
}

TEST_F(ReportsTableOps, PhotosUpdateOneAtATime)
{
    const QVariantMap base = fixture("reports", "hinhanhzalo");
    // The second photo has no date, which lets the test check later that an update leaves an unset
    // date unset.
    await(db().batchInsertHinhAnhZalo({ HinhAnhZaloModel::fromMap(base),
        HinhAnhZaloModel::fromMap(with(without(base, "Ngay"), "UID", "HA-0002")) }));
    // The result is the number of rows changed, so an unknown UID gives 0 and is not an error.
    EXPECT_EQ(await(db().updateHinhAnhZalo(
                  "HA-9999", ColumnMap { { "KhuVuc", "Bếp" }, { "QuanTrong", "0" } })),
        0);
    EXPECT_EQ(await(db().updateHinhAnhZalo(
                  "HA-0002", ColumnMap { { "KhuVuc", "Bếp" }, { "QuanTrong", "0" } })),
        1);
    const auto photos = await(db().getAllHinhAnhZalo());
    ASSERT_EQ(photos.size(), 2);
    // Only the two given columns changed in HA-0002, and the last check of this group shows that
    // HA-0001 kept its area.
    EXPECT_FALSE(photos[1].ngay);
    EXPECT_EQ(photos[1].khuVuc, "Bếp");
    EXPECT_EQ(photos[1].quanTrong, "0");
    EXPECT_EQ(photos[0].khuVuc, "Sảnh");

    refuse("hinhanhzalo", "UID", "bad");
    // The acceptable HA-0003 comes first, so a count that is still 2 proves it was undone together
    // with the refused row. Photos have no row-by-row fallback.
    EXPECT_THROW(
        run(db().batchInsertHinhAnhZalo({ HinhAnhZaloModel::fromMap(with(base, "UID", "HA-0003")),
            HinhAnhZaloModel::fromMap(with(base, "UID", "bad")) })),
        vx::DbError);
    EXPECT_EQ(count("hinhanhzalo"), 2);
}

TEST_F(ReportsTableOps, AFailedInteractionDownloadLeavesTheTableAsItWas)
{
    await(db().batchInsertInteraction({ note("OLD-1"), note("OLD-2") }));
    const auto oldRows = select("SELECT * FROM interaction");

    // Read every object before the table is touched.
    const QVariantMap good = fixture("reports", "interaction");
    const QVariantList download { with(good, "UID", "NEW-1"), without(good, "Gio") };
    // readDownloaded is evaluated as the argument, so its exception leaves before
    // replaceInteraction is entered. The second object lacks Gio, and that discards the readable
    // first one too.
    EXPECT_THROW(run(db().replaceInteraction(
                     readDownloaded<InteractionModel>(download, &InteractionModel::fromBackend))),
        vx::FormatError);
    EXPECT_EQ(select("SELECT * FROM interaction"), oldRows);

    refuse("interaction", "UID", "bad");
    // A plain batch and a replacement are both tried with a good row ahead of the bad one. A
    // leftover NEW-0 or NEW-1, or a lost old row, would break the comparison below.
    EXPECT_THROW(run(db().batchInsertInteraction({ note("NEW-0"), note("bad") })), vx::DbError);
    EXPECT_THROW(run(db().replaceInteraction({ note("NEW-1"), note("bad") })), vx::DbError);
    EXPECT_EQ(select("SELECT * FROM interaction"), oldRows);

    // The refusal of "bad" is still in force but does not match NEW-1, so this replacement
    // succeeds and both old rows go.
    await(db().replaceInteraction(readDownloaded<InteractionModel>(
        QVariantList { with(good, "UID", "NEW-1") }, &InteractionModel::fromBackend)));
    EXPECT_EQ(
        select("SELECT UID FROM interaction"), (QList<QVariantMap> { { { "UID", "NEW-1" } } }));
}
