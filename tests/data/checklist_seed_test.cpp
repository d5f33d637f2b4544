/*
 * Checks how a checklist workbook becomes table rows and how a row becomes a ChecklistModel. The
 * tests build small workbooks in memory, install them with setWorkbookSource and run
 * initializeChecklistTable on the open database, often through seed(), which returns the stored
 * rows. As the initializer leaves a table with rows alone, the table has to be emptied before a
 * seeding. Further tests feed it unreadable or oversized workbooks, and one holds the worker pool
 * to see the opening wait without blocking the event loop.
 */
#include <QTimer>

#include "core/errors.h"
#include "core/off_thread.h"
#include "data/checklist.h"
#include "data/db_helper.h"
#include "data/made_workbooks.h"
#include "data/sqlite.h"
#include "support/db_test_support.h"
#include "support/held_pool.h"
#include "support/test_env.h"

using namespace vx::test;
using vx::data::DBHelper;

namespace {

// Seeds a cleared checklist from `sheet` and returns its rows in table order.
QList<QVariantMap> seed(const QList<QVariantList> &sheet, int *reads = nullptr)
{
    auto *db = run(DBHelper::instance().database());
    // Opening the database has already seeded the table, and the initializer skips a table that
    // has rows, so without this nothing would be read.
    db->exec("DELETE FROM checklist");
    const QByteArray book = makeWorkbook({sheet});
    // The source stays installed after this function returns, so it holds its own copy of the
    // workbook; `reads` is kept as a bare pointer and must outlive it.
    ChecklistInitializer::setWorkbookSource([book, reads]() -> QCoro::Task<QByteArray> {
        if (reads)
            ++*reads;
        co_return book;
    });
    run(ChecklistInitializer::initializeChecklistTable(*db));
    return db->query("SELECT * FROM checklist ORDER BY rowid");
}

} // namespace

class ChecklistSeed : public DbTest {};

TEST_F(ChecklistSeed, HeadersAreTrimmedAndUpperCasedAndDatesConverted)
{
    const auto rows = seed({
        {" duan", "Vitri ", "WEEKDAY", "NGAYBC", "TASKID", "START"},
        {QString::fromUtf8("Tòa A"), QString::fromUtf8("Sảnh"), QString::fromUtf8("Thứ 2"), 45292.75, "t1", "07:00"},
        {"B", "P", "T3", qlonglong(45292), "t2", "08:00"},
        {"C", "P", "T4", "2024-02-01", "t3", 12.5},
    });
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("DUAN").toString(), QString::fromUtf8("Tòa A"));
    EXPECT_EQ(rows[0].value("VITRI").toString(), QString::fromUtf8("Sảnh"));
    // 45292 is the Excel day number of 2024-01-01; the .75, which is 18:00, is dropped from the
    // stored text.
    EXPECT_EQ(rows[0].value("NGAYBC").toString(), "2024-01-01T00:00:00.000");
    EXPECT_EQ(rows[1].value("NGAYBC").toString(), "45292"); // a whole number stays as it is
    EXPECT_EQ(rows[2].value("NGAYBC").toString(), "2024-02-01");
    EXPECT_EQ(rows[2].value("START").toString(), "12.5");
    const auto model = ChecklistModel::fromMap(rows[0]);
    EXPECT_EQ(model.ngayBC->toIso(), "2024-01-01T00:00:00.000");
    EXPECT_EQ(model.weekday, QString::fromUtf8("Thứ 2"));
}

TEST_F(ChecklistSeed, RowShapes)
{
    const auto rows = seed({
        {"DUAN", QVariant(), "VITRI", "TASKID"}, // a blank header shifts the names to its right
        {"A", "P1", "x", "t1", "extra", "extra"},
        {},
        {QVariant(), QVariant()},
        {"B"},
    });
    // Of the four rows under the header, the empty one and the one with only blank cells are left
    // out.
    ASSERT_EQ(rows.size(), 2);
    // DUAN, VITRI and TASKID now name the columns 0, 1 and 2, so "x" becomes the task id; "t1" and
    // the extra cells have no name left and are dropped.
    EXPECT_EQ(rows[0].value("DUAN").toString(), "A");
    EXPECT_EQ(rows[0].value("VITRI").toString(), "P1");
    EXPECT_EQ(rows[0].value("TASKID").toString(), "x");
    EXPECT_EQ(rows[1].value("DUAN").toString(), "B");
    EXPECT_FALSE(rows[1].value("VITRI").isValid());
    // No TASKID cell: a fresh version-4 UUID.
    const QString id = rows[1].value("TASKID").toString();
    // Groups of 8-4-4-4-12 digits with four hyphens make 36 characters, and the version digit
    // stands at index 8 + 1 + 4 + 1 = 14.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id[14], QLatin1Char('4'));
}

TEST_F(ChecklistSeed, KeysDecideWhatReplaces)
{
    // The shared TASKID makes the second row replace the first.
    auto withIds = seed({{"DUAN", "VITRI", "WEEKDAY", "START", "TASKID", "TASK"},
                         {"A", "P", "T2", "07:00", "t1", "first"},
                         {"A", "P", "T2", "07:00", "t1", "second"}});
    ASSERT_EQ(withIds.size(), 1);
    EXPECT_EQ(withIds[0].value("TASK").toString(), "second");
    auto withoutIds = seed({{"DUAN", "VITRI", "WEEKDAY", "START", "TASK"},
                            {"A", "P", "T2", "07:00", "first"},
                            {"A", "P", "T2", "07:00", "second"}});
    // Without the column each row gets its own fresh id, so two otherwise equal rows both stay.
    EXPECT_EQ(withoutIds.size(), 2);
}

TEST_F(ChecklistSeed, LargeSheetsAndAFilledTable)
{
    for (int n : {500, 1234}) {
        QList<QVariantList> sheet{{"DUAN", "TASKID"}};
        for (int i = 0; i < n; ++i) {
            sheet.append({QString("P%1").arg(i), QString("t%1").arg(i)});
            if (i == 10)
                sheet.append(QVariantList{}); // empty rows are not counted
        }
        EXPECT_EQ(seed(sheet).size(), n);
    }
    // A table that has rows: the workbook is not even read.
    auto *db = run(DBHelper::instance().database());
    int reads = 0;
    ChecklistInitializer::setWorkbookSource([&reads]() -> QCoro::Task<QByteArray> {
        ++reads;
        co_return QByteArray();
    });
    run(ChecklistInitializer::initializeChecklistTable(*db));
    EXPECT_EQ(reads, 0);
}

TEST_F(ChecklistSeed, BadWorkbooksFail)
{
    auto *db = run(DBHelper::instance().database());
    db->exec("DELETE FROM checklist");
    ChecklistInitializer::setWorkbookSource([]() -> QCoro::Task<QByteArray> { co_return QByteArray("not a zip"); });
    // Bytes that are no zip archive fail in reading the workbook; an unknown column name gets
    // through the reader and fails at the database.
    EXPECT_THROW(run(ChecklistInitializer::initializeChecklistTable(*db)), vx::FormatError);
    EXPECT_THROW(seed({{"DUAN", "SAI COT"}, {"A", "b"}}), vx::DbError);
}

// The workbook is read on a worker thread: while it waits for one, the
// creation waits too and the window's thread goes on with its events; a
// screen asking for the database meanwhile waits for the same opening.
TEST_F(ChecklistSeed, TheWorkbookIsReadOffTheWindowsThread)
{
    const QByteArray book = makeWorkbook({ { { "DUAN", "TASKID" }, { "A", "t1" }, { "B", "t2" } } });
    ChecklistInitializer::setWorkbookSource([book]() -> QCoro::Task<QByteArray> { co_return book; });
    // The pool is held before the first opening starts; otherwise the workbook could be read
    // before the checks below.
    HeldPool pool(vx::offThreadPool());
    QList<vx::sqlite::Database *> opened;
    QStringList failures;
    // The coroutine uses its captures through this closure after it resumes, so `open` has to live
    // until both calls are done.
    const auto open = [&]() -> QCoro::Task<> {
        try {
            opened << co_await DBHelper::instance().database();
        } catch (const vx::Error &e) {
            failures << e.message();
        }
    };
    QCoro::connect(open(), qApp, [] {});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // An interval of 0 fires on each pass of the event loop, so the rising count shows that this
    // thread is not blocked.
    timer.start(0);
    ASSERT_TRUE(waitUntil([&] { return ticks >= 50; }));
    EXPECT_TRUE(opened.isEmpty());
    QCoro::connect(open(), qApp, [] {});
    ASSERT_TRUE(waitUntil([&] { return ticks >= 100; }));
    EXPECT_TRUE(opened.isEmpty());

    pool.release();
    ASSERT_TRUE(waitUntil([&] { return opened.size() + failures.size() == 2; }));
    EXPECT_EQ(failures, QStringList());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(opened[0]->query("SELECT TASKID FROM checklist ORDER BY TASKID").size(), 2);
}

// Small files that would unpack far past any checklist fail the seeding with
// the reader's own text, the table left empty.
TEST_F(ChecklistSeed, AWorkbookPastTheReadersBoundsFailsTheSeeding)
{
    auto *db = run(DBHelper::instance().database());
    db->exec("DELETE FROM checklist");
    const QByteArray noRows = R"(<cols><col min="1" max="1" width="9"/></cols>)";
    const auto same = [](int) { return 1; };
    for (const QByteArray &bad : {
             madeWorkbook(4096, same, madeSheet(128 * 1024, noRows)),
             madeWorkbook(2048, [](int n) { return n; }, madeSheet(256 * 1024, noRows)),
             madeWorkbook(1, same, madeSheet(256 * 1024 * 1024, "<row><c><v>1</v></c></row>", true)),
         }) {
        ChecklistInitializer::setWorkbookSource([bad]() -> QCoro::Task<QByteArray> { co_return bad; });
        try {
            run(ChecklistInitializer::initializeChecklistTable(*db));
            ADD_FAILURE() << "seeded from a workbook past the bounds";
        } catch (const vx::FormatError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8("Tệp Excel quá lớn để đọc"));
        }
        // The next round needs the table empty as well, or the initializer would skip it without
        // reading.
        EXPECT_EQ(db->query("SELECT COUNT(*) AS n FROM checklist").first().value("n").toLongLong(), 0);
    }
}

TEST(ChecklistModelTest, ReadsRowsStrictly)
{
    const auto m = ChecklistModel::fromMap({{"TASKID", "t"}, {"DUAN", "A"}, {"END", "08:00"}});
    EXPECT_EQ(m.end, QString("08:00"));
    EXPECT_FALSE(m.ngayBC);
    // TASKID is required and has to be text: the number 5 is not converted.
    EXPECT_THROW(ChecklistModel::fromMap({{"DUAN", "A"}}), vx::FormatError);
    EXPECT_THROW(ChecklistModel::fromMap({{"TASKID", qlonglong(5)}}), vx::FormatError);
    EXPECT_THROW(ChecklistModel::fromMap({{"TASKID", "t"}, {"NGAYBC", "45292"}}), vx::FormatError);
    EXPECT_THROW(ChecklistModel::fromMap({{"TASKID", "t"}, {"VITRI", 3.5}}), vx::FormatError);
}
