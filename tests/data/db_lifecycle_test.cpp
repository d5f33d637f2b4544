/*
 * Checks the life of the app's database file as DBHelper manages it: created on first use, then
 * kept or reset on later starts. Two stored values steer an opening, the file's user version and
 * the db_reset_v30 flag in the preferences, and checklist_seed_pending adds a retry of the
 * seeding. A test plays a new start by calling releaseConnectionForTests and then database()
 * again; without the release, the open connection would be handed back. DbLog captures the log
 * lines, whose order shows which steps ran. The last test leaves DBHelper out and checks locking
 * between two plain connections.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <latch>
#include <thread>

#include "core/errors.h"
#include "data/checklist.h"
#include "data/db_helper.h"
#include "data/made_workbooks.h"
#include "data/sqlite.h"
#include "support/db_test_support.h"
#include "support/file_modes.h"

using namespace vx::test;
using vx::data::DBHelper;

namespace {

// The key position is 0 for a column outside the primary key and counts from 1 within it, as
// SQLite's table_info reports it.
struct ExpectedTable {
    QString name;
    QList<std::tuple<QString, QString, int>> columns; // name, declared type, key position
};

// The tables, columns, declared types and keys as the schema documents them.
QList<ExpectedTable> expectedSchema()
{
    // A failed open is only noted here, since ASSERT cannot return from a function with a result;
    // the list then comes out empty and the caller's size check stops the test.
    QFile f(QStringLiteral(VX_FIXTURES_DIR "/db_schema.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<ExpectedTable> out;
    for (const auto &t : QJsonDocument::fromJson(f.readAll()).array()) {
        ExpectedTable e{t[QStringLiteral("table")].toString(), {}};
        for (const auto &c : t[QStringLiteral("columns")].toArray()) {
            const auto a = c.toArray();
            e.columns.append({a[0].toString(), a[1].toString(), a[2].toInt()});
        }
        out.append(e);
    }
    return out;
}

int countTables(vx::sqlite::Database &db)
{
    return db.query("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table'").first().value("n").toInt();
}

// Stands for the file of an earlier run: its one table, marker, shows afterwards whether the file
// was kept or replaced.
void makeMarkerFile(const QString &path, int version)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = openRaw(path);
    db->exec("CREATE TABLE marker (x INT); INSERT INTO marker VALUES (1)");
    db->setUserVersion(version);
}

} // namespace

class DbLifecycle : public DbTest {};

TEST_F(DbLifecycle, FreshFolderCreatesTheWholeSchemaSeedsAndLogsInOrder)
{
    DbLog log;
    auto *db = run(DBHelper::instance().database());
    ASSERT_NE(db, nullptr);

    EXPECT_EQ(prefs().getBool("db_reset_v30"), true);
    EXPECT_EQ(db->userVersion(), 30);

    const auto expected = expectedSchema();
    ASSERT_EQ(expected.size(), 57);
    // Rows enter sqlite_master as tables are created, so this order is the creation order and
    // table i has to match entry i of the fixture.
    const auto tables = db->query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
    ASSERT_EQ(tables.size(), 57);
    for (int i = 0; i < 57; ++i) {
        EXPECT_EQ(tables[i].value("name").toString().toStdString(), expected[i].name.toStdString()) << "table #" << i + 1;
        const auto info = db->query("SELECT name, type, pk FROM pragma_table_info(?)", {expected[i].name});
        ASSERT_EQ(info.size(), expected[i].columns.size()) << expected[i].name.toStdString();
        for (int c = 0; c < info.size(); ++c) {
            const auto &[name, type, pk] = expected[i].columns[c];
            EXPECT_EQ(info[c].value("name").toString().toStdString(), name.toStdString()) << expected[i].name.toStdString();
            EXPECT_EQ(info[c].value("type").toString().toUpper().toStdString(), type.toUpper().toStdString()) << expected[i].name.toStdString() << "." << name.toStdString();
            EXPECT_EQ(info[c].value("pk").toInt(), pk) << expected[i].name.toStdString() << "." << name.toStdString();
        }
    }

    // The packaged checklist: 4 positions x 3 weekdays x 3 slots.
    const auto seeded = db->query("SELECT * FROM checklist ORDER BY TASKID");
    ASSERT_EQ(seeded.size(), 36);
    EXPECT_EQ(seeded[0].value("TASKID").toString(), "CL-0001");
    EXPECT_EQ(seeded[0].value("DUAN").toString(), QString::fromUtf8("Tòa nhà VX Tower"));
    EXPECT_EQ(seeded[0].value("NGAYBC").toString(), "2024-01-02T00:00:00.000");
    const auto model = ChecklistModel::fromMap(seeded[0]);
    EXPECT_EQ(model.taskId, "CL-0001");
    EXPECT_EQ(model.ngayBC->at, QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::LocalTime));

    QStringList names;
    for (const auto &e : expected)
        names << e.name;
    // The reset comes first even in an empty folder, because the flag is missing there; the
    // closing list names the 57 tables in creation order.
    EXPECT_EQ(log.lines(), (QStringList{
                               "Forcing database reset for version 30...",
                               "Database reset successful",
                               "Creating database tables...",
                               "Database tables created successfully",
                               "Database opened successfully",
                               "Available tables: [" + names.join(", ") + "]",
                           }));

    // Same connection from then on.
    EXPECT_EQ(run(DBHelper::instance().database()), db);
}

TEST_F(DbLifecycle, SecondStartOnlyOpens)
{
    run(DBHelper::instance().database());
    // Drops the connection but leaves the file and the flag, so the next call is a second start
    // with nothing to create.
    DBHelper::instance().releaseConnectionForTests();
    DbLog log;
    run(DBHelper::instance().database());
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines()[0], "Database opened successfully");
    EXPECT_TRUE(log.lines()[1].startsWith("Available tables: [interaction, staffbio, checklist,"));
}

TEST_F(DbLifecycle, TheDatabaseFileIsTheUsersAloneWhateverTheUmask)
{
    // 022 takes away only the write bits of group and others, so a file made with common rights
    // would stay readable to them; 0600 can only come from rights set explicitly.
    const ScopedUmask mask(022);
    // A new file, and the file of an earlier run made under that umask.
    auto *db = run(DBHelper::instance().database());
    EXPECT_EQ(modeOf(dbPath()), 0600);
    // The journal of a write takes the database's mode.
    db->exec("BEGIN; CREATE TABLE written (x INT);");
    // Checked before COMMIT, since SQLite deletes a rollback journal when the transaction ends.
    EXPECT_EQ(modeOf(dbPath() + "-journal"), 0600);
    db->exec("COMMIT");
    DBHelper::instance().releaseConnectionForTests();
    // Loosens the mode to 0644, as an earlier run might have left it; opening has to tighten it
    // again.
    ASSERT_TRUE(QFile::setPermissions(dbPath(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    run(DBHelper::instance().database());
    EXPECT_EQ(modeOf(dbPath()), 0600);
}

TEST_F(DbLifecycle, MissingFlagReplacesTheFileAndItsCompanions)
{
    // The version is already 30 here, so the missing flag alone causes the reset.
    makeMarkerFile(dbPath(), 30);
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        QFile f(dbPath() + suffix);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }
    auto *db = run(DBHelper::instance().database());
    EXPECT_TRUE(db->query("SELECT name FROM sqlite_master WHERE name = 'marker'").isEmpty());
    EXPECT_EQ(countTables(*db), 57);
    for (const char *suffix : {"-journal", "-wal"})
        EXPECT_FALSE(QFile::exists(dbPath() + suffix)) << suffix;
    EXPECT_EQ(prefs().getBool("db_reset_v30"), true);
}

TEST_F(DbLifecycle, FlagSetKeepsTheFileAndRaisesOrLowersTheVersionTo30)
{
    struct Case {
        int stored;
    };
    // Equal to 30, lower and higher: in each case the table stays and the version ends at 30.
    for (const Case c : {Case{30}, Case{7}, Case{31}}) {
        SCOPED_TRACE(c.stored);
        // Each round needs a new file with its own version, which is why the connection is
        // released at the end of the round.
        QFile::remove(dbPath());
        makeMarkerFile(dbPath(), c.stored);
        setFlag(true);
        DbLog log;
        auto *db = run(DBHelper::instance().database());
        EXPECT_EQ(db->query("SELECT x FROM marker").size(), 1);
        EXPECT_EQ(countTables(*db), 1); // tables unchanged: no creation ran
        EXPECT_EQ(db->userVersion(), 30);
        EXPECT_EQ(log.lines(), (QStringList{"Database opened successfully", "Available tables: [marker]"}));
        DBHelper::instance().releaseConnectionForTests();
    }
}

TEST_F(DbLifecycle, FailingSeedRollsEverythingBackAndTheNextOpenSucceeds)
{
    // A header that is not a column of the checklist.
    const QByteArray bad = makeWorkbook({{{"DUAN", "KHONGCO", "TASKID"}, {"A", "x", "t1"}}});
    ChecklistInitializer::setWorkbookSource([bad]() -> QCoro::Task<QByteArray> { co_return bad; });
    DbLog log;
    EXPECT_THROW(run(DBHelper::instance().database()), vx::DbError);
    // No half-made connection is kept, so a later call to database() tries again.
    EXPECT_EQ(DBHelper::instance().openConnection(), nullptr);
    {
        // Version 0 with no tables is the state of a new file, from which the creation can run
        // again.
        auto raw = openRaw(dbPath());
        EXPECT_EQ(countTables(*raw), 0);
        EXPECT_EQ(raw->userVersion(), 0);
    }
    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], "Error initializing database: table checklist has no column named KHONGCO");
    EXPECT_TRUE(lines.last().startsWith("Stack trace: "));

    // A source that fails outright ends the same way.
    ChecklistInitializer::setWorkbookSource([]() -> QCoro::Task<QByteArray> {
        // The co_return below is never reached but makes the lambda a coroutine, so the error
        // arrives when the source is awaited and not when it is called.
        throw vx::NetworkError("Không tải được tệp");
        co_return QByteArray();
    });
    EXPECT_THROW(run(DBHelper::instance().database()), vx::NetworkError);

    // An empty source brings back the default lookup, which finds the packaged workbook of 36
    // rows.
    ChecklistInitializer::setWorkbookSource({});
    auto *db = run(DBHelper::instance().database());
    EXPECT_EQ(countTables(*db), 57);
    EXPECT_EQ(db->userVersion(), 30);
    EXPECT_EQ(db->query("SELECT * FROM checklist").size(), 36);
}

// A checklist workbook that cannot be read (each kind the reader refuses)
// fails the seeding with the reader's text, and the first start opens its
// database all the same, the checklist empty; a later start seeds it once
// the workbook reads, and the next one only opens.
TEST_F(DbLifecycle, AnUnreadableChecklistLeavesItEmptyAndALaterStartSeedsIt)
{
    const auto checklistRows = [](vx::sqlite::Database &db) {
        return db.query("SELECT COUNT(*) AS n FROM checklist").first().value("n").toInt();
    };
    QString refusal;
    for (const MadeMarkupCase &c : madeMarkupWorkbooks()) {
        if (c.refusal.isEmpty())
            continue;
        SCOPED_TRACE(c.what);
        // The connection has to go before its file does. From the second round on the flag is
        // already set, so the missing file alone leads to the creation.
        DBHelper::instance().releaseConnectionForTests();
        ASSERT_TRUE(!QFile::exists(dbPath()) || QFile::remove(dbPath()));
        const QByteArray bad = c.bytes;
        ChecklistInitializer::setWorkbookSource([bad]() -> QCoro::Task<QByteArray> { co_return bad; });
        DbLog log;
        auto *db = run(DBHelper::instance().database());
        EXPECT_EQ(countTables(*db), 57);
        EXPECT_EQ(db->userVersion(), 30);
        EXPECT_EQ(checklistRows(*db), 0);
        // Kept outside the loop: the source of the last round stays installed, and the start after
        // the loop must log the same text.
        refusal = "Error seeding checklist: " + c.refusal;
        EXPECT_TRUE(log.lines().contains(refusal)) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.lines().contains("Database opened successfully"));
        // Remembers for the next start that the checklist is still to be filled.
        EXPECT_EQ(prefs().getBool("checklist_seed_pending"), true);
    }

    // A later start whose workbook still cannot be read opens as it is.
    DBHelper::instance().releaseConnectionForTests();
    {
        DbLog log;
        auto *db = run(DBHelper::instance().database());
        EXPECT_EQ(checklistRows(*db), 0);
        // The seeding is tried again before the database counts as open, so its refusal comes
        // first; the third line lists the tables.
        ASSERT_EQ(log.lines().size(), 3);
        EXPECT_EQ(log.lines()[0], refusal);
        EXPECT_EQ(log.lines()[1], "Database opened successfully");
        EXPECT_EQ(prefs().getBool("checklist_seed_pending"), true);
    }
    // Once it reads, the checklist is seeded.
    DBHelper::instance().releaseConnectionForTests();
    ChecklistInitializer::setWorkbookSource({});
    {
        DbLog log;
        auto *db = run(DBHelper::instance().database());
        EXPECT_EQ(checklistRows(*db), 36);
        EXPECT_EQ(log.lines().size(), 2);
        // The key is removed, not set to false.
        EXPECT_EQ(prefs().getBool("checklist_seed_pending"), std::nullopt);
    }
    DBHelper::instance().releaseConnectionForTests();
    // Fails the test if it is called at all: with the key gone, the start must not seed again.
    ChecklistInitializer::setWorkbookSource([]() -> QCoro::Task<QByteArray> {
        ADD_FAILURE() << "the workbook is read again";
        co_return QByteArray();
    });
    auto *db = run(DBHelper::instance().database());
    EXPECT_EQ(checklistRows(*db), 36);
}

TEST_F(DbLifecycle, StatusCheckLogsAndNeverThrows)
{
    {
        DbLog log;
        run(DBHelper::instance().database());
        log.clear();
        run(DBHelper::instance().checkDatabaseStatus());
        EXPECT_EQ(log.lines(), (QStringList{"Task history table exists: true", "Test query successful, found 0 records"}));
    }
    DBHelper::instance().releaseConnectionForTests();
    QFile::remove(dbPath());
    // The flag is set since the opening above, so this file is kept and has no taskhistory table
    // for the query to find.
    makeMarkerFile(dbPath(), 30);
    DbLog log;
    run(DBHelper::instance().database());
    log.clear();
    run(DBHelper::instance().checkDatabaseStatus());
    EXPECT_EQ(log.lines(), (QStringList{"Task history table exists: false",
                                        "Database status check failed: no such table: taskhistory"}));
}

TEST_F(DbLifecycle, TableDiagnosticsListColumnsAndSamples)
{
    auto &h = DBHelper::instance();
    run(h.insert("kho", vx::data::ColumnMap{{"khoHangID", "K1"}}));
    run(h.insert("lohang", vx::data::ColumnMap{{"loHangID", "L1"}, {"soLuongBanDau", 5.5}, {"hanSuDung", 12}}));
    DbLog log;
    run(h.checkDatabaseTables());
    const QStringList lines = log.lines();
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "=== CHECKING LOHANG TABLE ===");
    EXPECT_EQ(lines[2], "LoHang table columns:");
    EXPECT_EQ(lines[3], "loHangID (TEXT)");
    // A column declared without a type shows empty brackets.
    EXPECT_TRUE(lines.contains("khuVucKhoID ()"));
    EXPECT_TRUE(lines.contains("=== CHECKING KHUVUCKHOCHITIET TABLE ==="));
    EXPECT_TRUE(lines.contains("dungTich (INTEGER)"));
    const auto sample = lines.indexOf("LoHang sample (1 records):");
    ASSERT_GT(sample, 0);
    EXPECT_EQ(lines[sample - 1], "=== SAMPLE DATA FROM TABLES ===");
    // Columns come in table order and unset ones are printed as null.
    EXPECT_EQ(lines[sample + 1],
              "{loHangID: L1, soLuongBanDau: 5.5, soLuongHienTai: null, ngayNhap: null, ngayCapNhat: null, "
              "hanSuDung: 12, trangThai: null, maHangID: null, khoHangID: null, khuVucKhoID: null}");
    EXPECT_TRUE(lines.contains("DSHang sample (0 records):"));
}

// A second connection's write (another process, a start-up holding its
// exclusive transaction) is waited for, not failed as "database is locked".
TEST(DbBusy, AWriteWaitsForAnotherConnectionsTransaction)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("app_database.db");
    vx::sqlite::Database::open(path)->exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    // Makes sure the other connection has its lock before this thread tries to write.
    std::latch holding(1);
    std::thread other([&] {
        auto db = vx::sqlite::Database::open(path);
        db->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        db->exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        holding.count_down();
        // Keeps the lock long enough for the insert below to run into it; without a busy timeout
        // SQLite would fail that insert at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        db->exec(QStringLiteral("COMMIT"));
    });
    holding.wait();
    auto mine = vx::sqlite::Database::open(path);
    EXPECT_NO_THROW(mine->execute(QStringLiteral("INSERT INTO t VALUES (?)"), { 2 }));
    other.join();
    // Two deleted rows prove that both inserts took effect.
    EXPECT_EQ(mine->execute(QStringLiteral("DELETE FROM t WHERE x IN (1, 2)")), 2);
}
