// The shared list download holds its table from the request to the commit: a
// local write made meanwhile waits for the commit and is not wiped by it.
#include <QJsonObject>

#include "core/detach.h"
#include "core/http.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"

using namespace vx::test;
using namespace vx::data;

namespace {

class TableDownloadLock : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
    }
    void TearDown() override
    {
        vx::http::resetConnections();
        DbTest::TearDown();
    }

    FakeBackend backend;
};

QCoro::Task<> download(QUrl url, bool &done)
{
    co_await downloadIntoTable<LinkLuongModel>(std::move(url), QStringLiteral("LinkLuong"));
    done = true;
}

// A cost line written locally the way the contract screens write theirs.
QCoro::Task<> addLine(bool &done)
{
    const TableLock lock = co_await lockTable(QStringLiteral("LinkLuong"));
    co_await DBHelper::instance().insertLinkLuong(
        LinkLuongModel { .uid = "mine", .hopDongID = "hd" });
    done = true;
}

} // namespace

TEST_F(TableDownloadLock, ALineWrittenDuringTheDownloadOutlivesItsCommit)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/api/luong", Reply::json(R"([{"uid":"l1","hopDongID":"hd"}])").heldBy(gate));
    bool downloaded = false, written = false;
    vx::detach(download(QUrl(backend.baseUrl() + "/api/luong"), downloaded));
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/api/luong").size() == 1; }));
    EXPECT_TRUE(tableLocks().isLocked("linkluong"));

    vx::detach(addLine(written));
    // The line's writer has queued on the table: it waits for the commit.
    ASSERT_TRUE(waitUntil([&] { return tableLocks().waiting("linkluong") == 1; }));
    EXPECT_FALSE(written);
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return downloaded && written; }));
    QStringList uids;
    for (const auto &r : select("SELECT uid FROM LinkLuong ORDER BY uid"))
        uids << r.value("uid").toString();
    EXPECT_EQ(uids, (QStringList { "l1", "mine" }));
    EXPECT_FALSE(tableLocks().isLocked("linkluong"));
}
