/*
 * Checks where the file cache takes its content from and what it leaves on disk. A read tries
 * memory, then the local copy, then a packaged asset, and downloads from the bucket last; a
 * download is saved as the local copy, and its Last-Modified time goes into a JSON index. The
 * tests plant files with different contents in these places, so the returned text tells which
 * source was used. The rest covers error texts, unreadable dates, a damaged index and a bucket
 * that does not answer in time.
 */
#include <QDir>
#include <QFile>

#include "core/errors.h"
#include "session/multifile.h"
#include "session/session_fixture.h"

using namespace vx::test;

namespace {
// Creates the parent folders first, since QFile does not. The bytes are flushed when f goes out of
// scope, so the file is complete once this returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// A file that cannot be opened reads as empty, so tests that expect no file check for its
// existence instead.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class CacheTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Packaged copies come from a folder of the test's own, so that the
        // application's real assets do not decide the outcome.
        assets = root() + "/packaged";
        QDir().mkpath(assets + "/assets");
        MultiFileAccessUtility::setAssetRoots({assets});
    }
    QString docs() const { return MultiFileAccessUtility::getBaseDirectory(); }
    // Mirrors the place where the cache looks for, and saves, its local copies.
    QString localCopy(const QString &name) const { return docs() + "/assets/" + name; }
    QString assets;
};

TEST_F(CacheTest, SourceOrderMemoryLocalAssetDownload)
{
    // lookup_data exists only as a package, schedule_data in both places and staff_data in
    // neither, so each key must end at a different source.
    writeFile(assets + "/assets/lookup_data.xlsx", "packaged lookup");
    writeFile(localCopy("schedule_data.xlsx"), "local schedule");
    writeFile(assets + "/assets/schedule_data.xlsx", "packaged schedule");
    backend.on("GET", "/bucket/DocumentApp/.*", Reply::text("downloaded"));

    // Asset copy, no request.
    EXPECT_EQ(await(MultiFileAccessUtility::getFileContent("lookup_data")), "packaged lookup");
    // Local copy wins over the asset copy, with no time in the index.
    EXPECT_EQ(await(MultiFileAccessUtility::getFileContent("schedule_data")), "local schedule");
    EXPECT_EQ(backend.count(), 0);

    // Neither: one download, saved as the local copy, then served from memory.
    EXPECT_EQ(await(MultiFileAccessUtility::getFileContent("staff_data")), "downloaded");
    EXPECT_EQ(readFile(localCopy("staff_data.xlsx")), "downloaded");
    // With the local copy gone and no packaged one, later reads can come only from memory or from
    // a second download, and the request count below rules out the download.
    QFile::remove(localCopy("staff_data.xlsx"));
    // Memory keeps its copy however often it is read.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(await(MultiFileAccessUtility::getFileContent("staff_data")), "downloaded") << i;
    ASSERT_EQ(backend.count(), 1);
    const auto seen = backend.requests()[0];
    EXPECT_EQ(seen.path, "/bucket/DocumentApp/staff_data.xlsx");
    EXPECT_TRUE(seen.query.contains("v"));
    bool ok = false;
    const int v = seen.query.value("v").toInt(&ok);
    // The number is checked by range, 0 to 99999, because its value is random.
    EXPECT_TRUE(ok && v >= 0 && v < 100000);
    // The bucket is read without the program's token.
    EXPECT_FALSE(seen.hasHeader("Authorization"));
    // No Last-Modified: the index is not written.
    EXPECT_FALSE(QFile::exists(docs() + "/file_metadata.json"));
}

TEST_F(CacheTest, EveryReadDrawsItsOwnCacheBustingNumber)
{
    // The entry holds the plain address; url() adds the number at each call, so a URL that has
    // been kept does not get a new one.
    const auto info = *MultiFileAccessUtility::entry("checklist_data");
    EXPECT_EQ(info.sourceAddress, QString(backend.baseUrl() + "/bucket/DocumentApp/checklist_data.xlsx"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString url = info.url();
        EXPECT_TRUE(url.startsWith(info.sourceAddress + "?v=")) << url.toStdString();
        seen.insert(url);
    }
    // Random draws may repeat, so 20 different values cannot be demanded; more than one is enough
    // to show that the number is not fixed.
    EXPECT_GT(seen.size(), 1);
}

TEST_F(CacheTest, ErrorTexts)
{
    try {
        await(MultiFileAccessUtility::getFileContent("nothing"));
        // Reached only if nothing was thrown. FAIL() returns from the test rather than throwing,
        // so the handler below cannot swallow it.
        FAIL();
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), "File key not found: nothing");
    }
    backend.on("GET", "/bucket/.*", Reply::text("gone", 404));
    try {
        await(MultiFileAccessUtility::getFileContent("staff_data"));
        FAIL();
    } catch (const vx::Error &e) {
        // The outer prefix is added to the text of the inner failure, while an unknown key is
        // reported without it.
        EXPECT_EQ(e.message(), "Failed to retrieve file content: Unable to retrieve file content");
    }
    // The unknown key caused no request, and the 404 was not tried again.
    EXPECT_EQ(backend.count(), 1);
    // The body of an error answer must not be saved, or the next read would take "gone" for the
    // file.
    EXPECT_FALSE(QFile::exists(localCopy("staff_data.xlsx")));
}

TEST_F(CacheTest, LastModifiedIsRecordedInTheIndexBeforeTheFileIsWritten)
{
    Reply reply = Reply::text("fresh");
    reply.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Wed, 01 May 2024 01:30:05 GMT")));
    backend.on("GET", "/bucket/DocumentApp/staff_data.xlsx", reply);
    EXPECT_EQ(await(MultiFileAccessUtility::getFileContent("staff_data")), "fresh");
    // The index is compared byte for byte: it lists all four keys in a set order, with null for
    // those without a time. The header's GMT time is stored as ISO text in UTC with milliseconds.
    EXPECT_EQ(readFile(docs() + "/file_metadata.json"),
              R"({"lookup_data":{"lastModified":null,"fileName":"lookup_data.xlsx"},)"
              R"("checklist_data":{"lastModified":null,"fileName":"checklist_data.xlsx"},)"
              R"("staff_data":{"lastModified":"2024-05-01T01:30:05.000Z","fileName":"staff_data.xlsx"},)"
              R"("schedule_data":{"lastModified":null,"fileName":"schedule_data.xlsx"}})");
}

TEST_F(CacheTest, AnUnreadableLastModifiedCountsAsAFailedDownload)
{
    Reply reply = Reply::text("fresh");
    reply.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("yesterday")));
    backend.on("GET", "/bucket/.*", reply);
    EXPECT_THROW(await(MultiFileAccessUtility::getFileContent("staff_data")), vx::Error);
    // Although the body arrived, nothing is saved, so a file whose time could not be recorded does
    // not become a local copy.
    EXPECT_FALSE(QFile::exists(localCopy("staff_data.xlsx")));
}

TEST_F(CacheTest, IndexLoadingSkipsUnknownAndNullAndStopsAtAnError)
{
    // Entries are taken in the order of the text. The unknown key is passed over despite its bad
    // date, null sets nothing, schedule_data is loaded, and the bad date of staff_data ends the
    // loading. Sorted keys would put checklist_data first and load it, and the last check would
    // fail.
    writeFile(docs() + "/file_metadata.json",
              R"({"other":{"lastModified":"bad"},"lookup_data":{"lastModified":null},)"
              R"("schedule_data":{"lastModified":"2024-04-30T10:00:00.000Z","fileName":"schedule_data.xlsx"},)"
              R"("staff_data":{"lastModified":"not a date"},)"
              R"("checklist_data":{"lastModified":"2024-04-30T11:00:00.000Z"}})");
    await(MultiFileAccessUtility::initialize());
    EXPECT_FALSE(MultiFileAccessUtility::entry("lookup_data")->lastModified);
    EXPECT_EQ(MultiFileAccessUtility::entry("schedule_data")->lastModified,
              QDateTime(QDate(2024, 4, 30), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(MultiFileAccessUtility::entry("staff_data")->lastModified);
    EXPECT_FALSE(MultiFileAccessUtility::entry("checklist_data")->lastModified); // after the error

    // Text that is not JSON at all must be tolerated too, as a damaged index should not stop the
    // program from starting.
    writeFile(docs() + "/file_metadata.json", "not json");
    await(MultiFileAccessUtility::initialize()); // never fails
}

// The application's own resources: packaged copies are found by file name,
// whichever resource file carries them.
TEST_F(CacheTest, PackagedCopiesOfTheApplicationAreFoundByName)
{
    // ":/" is the root of Qt's resource system, so this test leaves the fixture's folder and reads
    // what is built into the program.
    MultiFileAccessUtility::setAssetRoots({":/"});
    const QByteArray bytes = await(MultiFileAccessUtility::getFileContent("lookup_data"));
    EXPECT_TRUE(bytes.startsWith("PK")); // a zip: the XLSX container
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(CacheTest, AStalledBucketGivesUpRatherThanHoldingTheStepForEver)
{
    // Thirty seconds without a byte become 300 ms; the bucket answers only
    // long after that, however slow the machine.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100));
    backend.on("GET", "/bucket/.*", Reply::text("late").heldBy(ReplyGate::late()));
    try {
        await(MultiFileAccessUtility::getFileContent("staff_data"));
        FAIL() << "the late answer was waited for";
    } catch (const vx::Error &e) {
        // Only the prefix is compared, which is enough to show that the wait ended as a failed
        // download.
        EXPECT_TRUE(e.message().startsWith("Failed to retrieve file content: "))
            << e.message().toStdString();
    }
    // Giving up must leave no partial local copy, which later reads would prefer to a new
    // download.
    EXPECT_FALSE(QFile::exists(localCopy("staff_data.xlsx")));
}
