/*
 * Checks the reads and writes that DBHelper offers on the open database, and the transaction and
 * error rules beneath them. Much of it works on kho, a table without a key, where repeated ids add
 * rows; stafflist and donhang have keys and show replacing and refusing. To see whether a group of
 * writes is undone as a whole, failOn() installs a trigger that refuses one chosen id, and the
 * test then counts what is left. Where exact log lines are compared, DbLog has to be created after
 * the database is opened, or the lines of the opening would be among them.
 */
#include "core/errors.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "data/tables/table_rows.h"
#include "support/db_test_support.h"

using namespace vx::test;
using vx::data::ColumnMap;
using vx::data::DBHelper;

namespace {

// Ids run from K1 to Kn, so failOn("K4") hits a list of four or more rows and leaves one of three
// alone.
QList<ColumnMap> khoRows(int n)
{
    QList<ColumnMap> rows;
    for (int i = 1; i <= n; ++i)
        rows.append(ColumnMap{{"khoHangID", QString("K%1").arg(i)}, {"tenKho", QString::fromUtf8("Kho số %1").arg(i)}});
    return rows;
}

// Makes every insert into `kho` whose id is `id` fail.
void failOn(const QString &id)
{
    // ABORT undoes only the failing statement; rows inserted before it stay unless the caller's
    // transaction is rolled back, and that is what the tests look for. The id goes into the SQL
    // text as it is, so it must not contain a quote.
    run(DBHelper::instance().rawQuery(
        "CREATE TRIGGER fail_kho BEFORE INSERT ON kho WHEN NEW.khoHangID = '" + id +
        "' BEGIN SELECT RAISE(ABORT, 'row refused'); END"));
}

} // namespace

class DbOperations : public DbTest {};

TEST_F(DbOperations, InsertReplacesOnKeyAndAddsOnKeylessTables)
{
    auto &h = DBHelper::instance();
    const ColumnMap staff{{"UID", "s1"}, {"MaNV", "NV01"}, {"NguoiDung", "an"}};
    run(h.insert("stafflist", staff));
    run(h.insert("stafflist", ColumnMap{{"UID", "s1"}, {"MaNV", "NV02"}}));
    const auto rows = run(h.query("stafflist"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("MaNV").toString(), "NV02");
    EXPECT_TRUE(rows[0].value("NguoiDung").isNull()); // replaced, not merged

    run(h.insert("kho", ColumnMap{{"khoHangID", "K1"}}));
    // Without a key the same id makes a second row; the result is the new row's rowid, 2.
    const qint64 id = run(h.insert("KHO", QVariantMap{{"KhoHangID", "K1"}})); // names in any case
    EXPECT_EQ(id, 2);
    EXPECT_EQ(count("kho"), 2);

    // A plain insert of an existing key fails instead of replacing.
    run(h.insert("donhang", ColumnMap{{"soPhieu", "P1"}}, vx::data::Conflict::None));
    EXPECT_THROW(run(h.insert("donhang", ColumnMap{{"soPhieu", "P1"}}, vx::data::Conflict::None)), vx::DbError);
}

TEST_F(DbOperations, UpdateDeleteQueryAndClear)
{
    auto &h = DBHelper::instance();
    run(h.transactionalBatchInsert("kho", khoRows(3)));
    EXPECT_EQ(run(h.update("kho", ColumnMap{{"diaChi", QString::fromUtf8("Quận 7")}}, "khoHangID = ?", {"K2"})), 1);
    EXPECT_EQ(run(h.update("kho", ColumnMap{{"diaChi", "x"}}, "khoHangID = ?", {"none"})), 0);

    DbLog log;
    const auto rows = run(h.query("kho", QString("diaChi = ?"), QVariantList{QString::fromUtf8("Quận 7")}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("khoHangID").toString(), "K2");
    run(h.query("kho"));
    EXPECT_EQ(log.lines(), (QStringList{"Executing query on table: kho", "Where clause: diaChi = ?",
                                        QString::fromUtf8("Where args: [Quận 7]"), "Executing query on table: kho",
                                        "Where clause: null", "Where args: null"}));

    EXPECT_EQ(run(h.deleteRows("kho", "khoHangID = ?", {"K1"})), 1);
    EXPECT_EQ(count("kho"), 2);
    run(h.clearTable("kho"));
    EXPECT_EQ(count("kho"), 0);

    const auto raw = run(h.rawQuery("SELECT strftime('%Y', ?) AS y", {"2024-05-01"}));
    EXPECT_EQ(raw.first().value("y").toString(), "2024");
}

TEST_F(DbOperations, QueryOnAMissingTableLogsFourLinesAndThrows)
{
    run(DBHelper::instance().database());
    DbLog log;
    EXPECT_THROW(run(DBHelper::instance().query("khongco")), vx::DbError);
    const QStringList lines = log.lines();
    // Three lines announce the query, as for one that works, and four report the failure: 3 + 4 =
    // 7.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.mid(3, 3), (QStringList{"Error executing query:", "Table: khongco", "Error: no such table: khongco"}));
    EXPECT_TRUE(lines[6].startsWith("Stack trace: "));
}

TEST_F(DbOperations, ColumnNamesFromOutsideAreCheckedBeforeAnySql)
{
    auto &h = DBHelper::instance();
    run(h.insert("kho", ColumnMap{{"khoHangID", "K1"}}));
    // One unknown name and two with a quote that would end the quoted name in the SQL; the names
    // have to be checked against the table before a statement is built from them.
    for (const QString &bad : {QString("khongCo"), QString("tenKho\") VALUES ('x'); DROP TABLE kho; --"),
                               QString("tenKho\"")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(run(h.insert("kho", ColumnMap{{"khoHangID", "K2"}, {bad, "v"}})), vx::DbError);
        EXPECT_THROW(run(h.update("kho", ColumnMap{{bad, "v"}}, "khoHangID = ?", {"K1"})), vx::DbError);
        // Replacing clears the table, so a bad name must be refused before the old rows are
        // deleted, or the deletion undone; K1 is still counted below.
        EXPECT_THROW(run(h.replaceTable("kho", {ColumnMap{{bad, "v"}}})), vx::DbError);
    }
    EXPECT_EQ(count("kho"), 1);
    EXPECT_THROW(run(h.insert("khongco", ColumnMap{{"a", 1}})), vx::DbError);
    // Values are bound, never spliced: a quote in a value is just text.
    run(h.insert("kho", ColumnMap{{"khoHangID", "K'3"}, {"tenKho", "a\"b"}}));
    EXPECT_EQ(run(h.query("kho", QString("khoHangID = ?"), QVariantList{"K'3"})).size(), 1);
}

TEST_F(DbOperations, BatchFormsWriteAllRowsOrNone)
{
    auto &h = DBHelper::instance();
    run(h.database());
    failOn("K4");
    // K1 to K3 are inserted before K4 is refused, so a count of 0 means they were rolled back.
    EXPECT_THROW(run(h.transactionalBatchInsert("kho", khoRows(6))), vx::DbError);
    EXPECT_EQ(count("kho"), 0);
    EXPECT_THROW(run(h.databaseBatchInsert("kho", khoRows(6))), vx::DbError);
    EXPECT_EQ(count("kho"), 0);

    // A batch of mixed statements is one unit too.
    auto batch = run(h.startBatch());
    batch.insert("kho", ColumnMap{{"khoHangID", "K1"}});
    batch.rawExecute("INSERT INTO kho (khoHangID) VALUES (?)", {"K2"});
    batch.update("kho", ColumnMap{{"tenKho", "x"}}, "khoHangID = ?", {"K1"});
    batch.insert("kho", ColumnMap{{"khoHangID", "K4"}});
    EXPECT_THROW(run(h.commitBatch(std::move(batch))), vx::DbError);
    EXPECT_EQ(count("kho"), 0);

    DbLog log;
    run(h.transactionalBatchInsert("kho", khoRows(3)));
    // The last argument asks for a log line with the count, written for an empty list too;
    // transactionalBatchInsert logs none.
    run(h.databaseBatchInsert("kho", {}, true));
    run(h.databaseBatchInsert("LinkLuong", {ColumnMap{{"UID", "l1"}}, ColumnMap{{"UID", "l2"}}}, true));
    EXPECT_EQ(log.lines(), (QStringList{"Batch inserted 0 kho records", "Batch inserted 2 LinkLuong records"}));
    EXPECT_EQ(count("kho"), 3);
    EXPECT_EQ(count("LinkLuong"), 2);

    auto ok = run(h.startBatch());
    ok.deleteRows("kho", "khoHangID = ?", {"K1"});
    ok.insert("kho", QVariantMap{{"khoHangID", "K9"}});
    run(h.commitBatch(std::move(ok)));
    EXPECT_EQ(count("kho"), 3);
}

TEST_F(DbOperations, ReplaceTableKeepsTheOldRowsWhenARowFails)
{
    auto &h = DBHelper::instance();
    run(h.transactionalBatchInsert("kho", khoRows(2)));
    failOn("K4");
    // Deleting the old rows and inserting K1 to K3 are undone together when K4 is refused, so the
    // table is as before.
    EXPECT_THROW(run(h.replaceTable("kho", khoRows(5))), vx::DbError);
    const auto rows = run(h.rawQuery("SELECT khoHangID FROM kho ORDER BY rowid"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value("khoHangID").toString(), "K2");

    run(h.replaceTable("kho", {ColumnMap{{"khoHangID", "N1"}}}));
    EXPECT_EQ(run(h.rawQuery("SELECT khoHangID FROM kho")).size(), 1);
}

TEST_F(DbOperations, NestedTransactionsJoinTheOuterOne)
{
    auto *db = run(DBHelper::instance().database());
    using vx::sqlite::Transaction;
    {
        Transaction outer(*db);
        // Its rows now depend on the outer transaction, although the call itself has succeeded.
        run(DBHelper::instance().transactionalBatchInsert("kho", khoRows(2))); // joins
        EXPECT_EQ(db->transactionDepth(), 1);
        // Not committed: leaving the scope rolls the joined rows back too.
    }
    EXPECT_EQ(count("kho"), 0);
    {
        Transaction outer(*db);
        try {
            // The exception ends this scope without a commit, which marks the whole transaction as
            // failed even though the error is caught here.
            Transaction inner(*db);
            db->execute("INSERT INTO kho (khoHangID) VALUES ('A')");
            throw vx::DbError("inner part failed");
        } catch (const vx::DbError &) {
        }
        EXPECT_THROW(outer.commit(), vx::DbError); // cannot commit half a unit
    }
    EXPECT_EQ(count("kho"), 0);
    {
        Transaction outer(*db);
        {
            Transaction inner(*db);
            db->execute("INSERT INTO kho (khoHangID) VALUES ('B')");
            // Ends only the inner part; the row is lasting once the outer transaction commits.
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count("kho"), 1);
}

TEST_F(DbOperations, ValuesKeepTheirKinds)
{
    auto &h = DBHelper::instance();
    run(h.insert("chamcongcn", ColumnMap{{"UID", "u"}, {"NgoaiGioThuong", 2.0}, {"NgoaiGioKhac", 2.5},
                                         {"HoTro", qlonglong(3)}, {"Gio", QVariant()}, {"MaNV", true}}));
    const auto row = run(h.query("chamcongcn")).first();
    EXPECT_EQ(row.value("NgoaiGioThuong").metaType().id(), QMetaType::LongLong); // numeric affinity
    EXPECT_EQ(row.value("NgoaiGioKhac").toDouble(), 2.5);
    EXPECT_EQ(row.value("HoTro").toLongLong(), 3);
    EXPECT_FALSE(row.value("Gio").isValid());
    // SQLite has no boolean type: true is stored as 1.
    EXPECT_EQ(row.value("MaNV").toString(), "1");
}

// A key already present is told to the user in Vietnamese with the key's
// value, whichever way the write went; SQLite's English and its code stay
// in the log (and in the failure's detail).
TEST_F(DbOperations, ADuplicateKeyIsToldInVietnameseWithItsValueAndLoggedInEnglish)
{
    auto &h = DBHelper::instance();
    run(h.insert("donhang", ColumnMap{{"soPhieu", "1312-0001"}}, vx::data::Conflict::None));
    DbLog log;
    // The key has two columns so that the message has to join several values, here with a text
    // that has a quote and a comma of its own.
    raw().exec("CREATE TABLE pair (a TEXT, b INTEGER, note TEXT, PRIMARY KEY (a, b))");
    raw().execute("INSERT INTO pair (a, b, note) VALUES (?, ?, ?)", {"O'Neil, số 7", 7, "x"});
    raw().execute("INSERT INTO pair (a, b, note) VALUES (?, ?, ?)", {"khác", -2, "y"});

    // Hands back both texts of the failure. A write that goes through gives a marker text that
    // matches no expected message, so it shows up in the comparison.
    const auto failure = [](auto &&write) -> std::pair<QString, QString> {
        try {
            write();
        } catch (const vx::DbError &e) {
            return {e.message(), e.detail()};
        }
        return {"<no failure>", {}};
    };
    const QString english = "UNIQUE constraint failed: donhang.soPhieu (1555)";
    // The writes run while this array is filled, from top to bottom, and the loop below only
    // compares. A later case therefore sees the rows an earlier one left.
    const struct {
        const char *how;
        std::pair<QString, QString> got;
        QString message;
        QString detail;
    } cases[] = {
        {"DBHelper insert",
         failure([&] { run(h.insert("donhang", ColumnMap{{"soPhieu", "1312-0001"}, {"nguoiTao", "an"}},
                                    vx::data::Conflict::None)); }),
         "Đã có bản ghi với mã “1312-0001”, không thể lưu trùng.", english},
        {"batch rows", failure([&] {
             // The first row is new and the second repeats the key stored above. The refusal of
             // the second does not take back the first: 1312-0002 is still there in the last
             // check.
             vx::data::TableRows rows("donhang", {"soPhieu", "nguoiTao"});
             rows.insertPlain();
             rows.clearNothing();
             rows.add(QString("1312-0002"));
             rows.add(QString("an"));
             rows.endRow();
             rows.add(QString("1312-0001"));
             rows.add(QString("bình"));
             rows.endRow();
             rows.store(raw());
         }),
         "Đã có bản ghi với mã “1312-0001”, không thể lưu trùng.", english},
        {"two-column key, quoted text",
         failure([&] { raw().execute("INSERT INTO pair (a, b, note) VALUES (?, ?, ?)", {"O'Neil, số 7", 7, "z"}); }),
         "Đã có bản ghi với mã “O'Neil, số 7, 7”, không thể lưu trùng.",
         "UNIQUE constraint failed: pair.a, pair.b (1555)"},
        {"update onto a key",
         failure([&] { raw().execute("UPDATE pair SET b = ?, a = ? WHERE note = ?", {-2, "khác", "x"}); }),
         "Đã có bản ghi với mã “khác, -2”, không thể lưu trùng.",
         "UNIQUE constraint failed: pair.a, pair.b (1555)"},
        {"no statement to read", failure([&] { raw().exec("INSERT INTO pair VALUES ('khác', -2, 'w')"); }),
         "Đã có bản ghi với mã này, không thể lưu trùng.",
         "UNIQUE constraint failed: pair.a, pair.b (1555)"},
    };
    // In the last case exec gets SQL with the values written into it, so there are no bound values
    // to quote and the message names none.
    for (const auto &c : cases) {
        EXPECT_EQ(c.got.first.toStdString(), c.message.toStdString()) << c.how;
        EXPECT_EQ(c.got.second.toStdString(), c.detail.toStdString()) << c.how;
        EXPECT_TRUE(log.has("SQLite: " + c.detail)) << c.how << "\n" << log.lines().join('\n').toStdString();
    }
    // Nothing of the refused rows was written.
    EXPECT_EQ(run(h.rawQuery("SELECT soPhieu, nguoiTao FROM donhang ORDER BY soPhieu")),
              (QList<QVariantMap>{{{"soPhieu", "1312-0001"}, {"nguoiTao", QVariant()}},
                                  {{"soPhieu", "1312-0002"}, {"nguoiTao", "an"}}}));
    // Faults of the program keep SQLite's own words.
    EXPECT_EQ(failure([&] { raw().execute("SELECT * FROM khongco"); }).first, "no such table: khongco");
}
