/*
 * Checks which copy of the checklist workbook fills the checklist table when the database is first
 * created. Each test prepares the sources and then asks DBHelper for its database; that call
 * creates the tables and seeds them, so the sources must be in place before it. The first test
 * puts a workbook in the assets folder and expects no request. The second takes the packaged copy
 * away and lets a fake server first refuse and later serve the file.
 */
#include <QDir>
#include <QFile>

#include "core/errors.h"
#include "data/db_helper.h"
#include "support/db_test_support.h"
#include "session/multifile.h"
#include "support/fake_backend.h"

using namespace vx::test;
using vx::data::DBHelper;

namespace {

QByteArray workbook(const QStringList &tasks)
{
    QList<QVariantList> rows { { "DUAN", "VITRI", "TASKID" } };
    for (const QString &task : tasks)
        rows.append({ "Sân bay", "Sảnh A", task });
    return makeWorkbook({ rows });
}

QStringList seededTasks(vx::sqlite::Database &db)
{
    QStringList out;
    for (const QVariantMap &row : db.query("SELECT TASKID FROM checklist ORDER BY TASKID"))
        out << row.value("TASKID").toString();
    return out;
}

} // namespace

// The seeding reads its workbook through the data-file cache; the packaged
// copy (36 rows) is only the third source.
class ChecklistThroughCache : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        useSettings(QJsonObject { { "storage_url", QString(backend.baseUrl() + "/bucket/") } });
    }
    QString localCopy() const
    {
        return MultiFileAccessUtility::getAssetsDirectory() + "/checklist_data.xlsx";
    }

    FakeBackend backend;
};

TEST_F(ChecklistThroughCache, TheLocalCopyInTheDocumentsFolderWins)
{
    MultiFileAccessUtility::ensureDirectoryExists(MultiFileAccessUtility::getAssetsDirectory());
    QFile f(localCopy());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(workbook({ "t1", "t2" }));
    f.close();
    auto *db = run(DBHelper::instance().database());
    EXPECT_EQ(seededTasks(*db), (QStringList { "t1", "t2" }));
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(ChecklistThroughCache, WithoutLocalOrPackagedCopyItIsDownloadedOrTheCreationFails)
{
    // With no asset roots the packaged copy cannot be found, so only the download is left.
    MultiFileAccessUtility::setAssetRoots({});
    backend.on("GET", "/bucket/DocumentApp/checklist_data.xlsx", Reply::text("", 404));
    try {
        run(DBHelper::instance().database());
        ADD_FAILURE() << "the creation went on without a workbook";
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), "Failed to retrieve file content: Unable to retrieve file content");
    }
    EXPECT_EQ(backend.count(), 1);
    {
        // A separate connection looks at the file: the failed creation has left no table and
        // version 0, so the next call starts from scratch.
        auto raw = openRaw(dbPath());
        EXPECT_EQ(raw->query("SELECT name FROM sqlite_master WHERE type = 'table'").size(), 0);
        EXPECT_EQ(raw->userVersion(), 0);
    }

    // Once the bucket has the file, the next creation downloads and keeps it.
    const QByteArray served = workbook({ "t9" });
    Reply book = Reply::text(served);
    book.contentType = "application/octet-stream";
    backend.on("GET", "/bucket/DocumentApp/checklist_data.xlsx", book);
    auto *db = run(DBHelper::instance().database());
    EXPECT_EQ(seededTasks(*db), QStringList { "t9" });
    // The count runs over the whole test: one request answered with 404, one with the workbook.
    EXPECT_EQ(backend.count(), 2);
    QFile saved(localCopy());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), served);
}
