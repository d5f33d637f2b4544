// A list download into a table against the fake backend: what is sent, what
// is stored, and what a failure leaves behind.
#include <QJsonObject>

#include "core/errors.h"
#include "core/http.h"
#include "data/tables/table_download.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"

using namespace vx::test;
using namespace vx::data;

namespace {

class TableDownload : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
        run(db().insertLinkLuong(LinkLuongModel { .uid = "old", .hopDongID = "hd" }));
    }
    void TearDown() override
    {
        vx::http::resetConnections();
        DbTest::TearDown();
    }
    QUrl url() const { return QUrl(backend.baseUrl() + "/api/luong"); }
    QStringList uids()
    {
        QStringList out;
        for (const auto &r : select("SELECT uid FROM LinkLuong ORDER BY uid"))
            out << r.value("uid").toString();
        return out;
    }

    FakeBackend backend;
};

} // namespace

TEST_F(TableDownload, ReplacesTheRowsWithEveryObjectRead)
{
    backend.on("GET", "/api/luong",
        Reply::json(R"([{"uid":"l1","hopDongID":"hd","soLuong":2},{"uid":"l2","moTa":"Ca đêm"}])"));
    QList<DownloadStep> steps;
    const qint64 stored = run(
        downloadIntoTable<LinkLuongModel>(url(), "LinkLuong", [&](DownloadStep s) { steps << s; }));

    EXPECT_EQ(stored, 2);
    EXPECT_EQ(steps, (QList<DownloadStep> { DownloadStep::Fetching, DownloadStep::Saving }));
    EXPECT_EQ(uids(), (QStringList { "l1", "l2" }));
    EXPECT_EQ(run(db().getLinkLuongsByContract("hd")).first().soLuong, 2.0);
    const auto requests = backend.requestsTo("/api/luong");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].requestLine, "GET /api/luong HTTP/1.1");
    EXPECT_TRUE(requests[0].header("Authorization").startsWith("Bearer "));
    EXPECT_EQ(downloadStepText(DownloadStep::Fetching), "Đang tải dữ liệu...");
}

TEST_F(TableDownload, AFailureKeepsTheOldRowsAndNamesItsCause)
{
    const struct {
        const char *name;
        Reply reply;
        QString text;
    } cases[] = {
        { "status", Reply::json("[]", 500), "Máy chủ báo lỗi 500 khi tải dữ liệu." },
        { "not a list", Reply::json(R"({"uid":"l1"})"),
            "Dữ liệu tải về không đúng định dạng. Dữ liệu cũ được giữ nguyên." },
        { "not JSON", Reply::json("[{"),
            "Dữ liệu tải về không đúng định dạng. Dữ liệu cũ được giữ nguyên." },
        // The second object does not read (a decimal sent as text): nothing is written.
        { "bad object", Reply::json(R"([{"uid":"l1"},{"uid":"l2","soLuong":"2"}])"),
            "Dữ liệu tải về không đúng định dạng. Dữ liệu cũ được giữ nguyên." },
        { "not an object", Reply::json(R"([{"uid":"l1"},3])"),
            "Dữ liệu tải về không đúng định dạng. Dữ liệu cũ được giữ nguyên." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("GET", "/api/luong", c.reply);
        std::exception_ptr error;
        try {
            run(downloadIntoTable<LinkLuongModel>(url(), "LinkLuong"));
        } catch (...) {
            error = std::current_exception();
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(downloadFailureText(error), c.text);
        EXPECT_EQ(uids(), QStringList { "old" });
    }

    std::exception_ptr offline;
    try {
        backend.on("GET", "/api/luong", Reply::json("[]"));
        run(downloadIntoTable<LinkLuongModel>(QUrl("http://127.0.0.1:1/api/luong"), "LinkLuong"));
    } catch (...) {
        offline = std::current_exception();
    }
    ASSERT_TRUE(offline);
    EXPECT_EQ(downloadFailureText(offline),
        "Không kết nối được máy chủ. Vui lòng kiểm tra mạng và thử lại.");
    EXPECT_EQ(uids(), QStringList { "old" });
}

TEST_F(TableDownload, SeveralPagesReplaceTheirTablesTogetherOrNotAtAll)
{
    run(db().insertLinkLuong(LinkLuongModel { .uid = "old2", .hopDongID = "hd" }));
    const QString second = backend.baseUrl() + "/api/luong2";
    const auto readPage = [](const QByteArray &body) {
        std::vector<TableRows> out;
        out.push_back(tableRowsFromJson<LinkLuongModel>(body, "LinkLuong"));
        out.back().clearOnly(QStringLiteral("hopDongID = ?"), { QStringLiteral("hd") });
        return out;
    };
    backend.on("GET", "/api/luong", Reply::json(R"([{"uid":"p1","hopDongID":"hd"}])"));
    // The second page does not read: neither page is written.
    backend.on("GET", "/api/luong2", Reply::json(R"([{"uid":"p2","soLuong":true}])"));
    const QList<QUrl> pages { url(), QUrl(second) };
    EXPECT_THROW(run(downloadIntoTables(pages, readPage)), vx::FormatError);
    EXPECT_EQ(uids(), (QStringList { "old", "old2" }));

    backend.on("GET", "/api/luong2", Reply::json(R"([{"uid":"p2","hopDongID":"hd","soLuong":1.5}])"));
    // Each page clears the same rows before its insert, so only the last
    // page's rows would be left: a multi-page list clears once.
    const auto readPages = [first = true](const QByteArray &body) mutable {
        std::vector<TableRows> out;
        out.push_back(tableRowsFromJson<LinkLuongModel>(body, "LinkLuong"));
        if (!first)
            out.back().clearNothing();
        first = false;
        return out;
    };
    EXPECT_EQ(run(downloadIntoTables(pages, readPages)), 2);
    EXPECT_EQ(uids(), (QStringList { "p1", "p2" }));
    EXPECT_EQ(run(db().getLinkLuongsByContract("hd")).size(), 2);
}

// The one rule of a list step's reply: which shapes count as the records'
// list, and what the others give (a failure with a Vietnamese text, the
// reply's detail only in the log).
TEST(ListReply, OnlyAListOrTheRecordsOwnObjectCounts)
{
    ReplyForms keyed;
    keyed.objectKeys = QStringList { "uid" };
    ReplyForms nullable = keyed;
    nullable.nullIsNone = true;
    ReplyForms own = keyed;
    own.objectAccepted = [](const QVariantMap &o) { return o.value("uid") == "mine"; };
    const struct {
        const char *name;
        QByteArray body;
        const ReplyForms *forms;
        const char *list; // nullptr: fails
    } cases[] = {
        { "a list", R"( [{"uid":"a"}] )", &keyed, R"( [{"uid":"a"}] )" },
        { "an empty list", "[]", &keyed, "[]" },
        { "the record's object", "\xEF\xBB\xBF {\"uid\":\"a\",\"n\":26.0}", &keyed,
            "[{\"uid\":\"a\",\"n\":26.0}]" },
        { "an object of other keys", R"({"message":"Không có dữ liệu mới"})", &keyed, nullptr },
        { "an object whose key is null", R"({"uid":null})", &keyed, nullptr },
        { "an object where none may stand", R"({"uid":"a"})", nullptr, nullptr },
        { "an object the step refuses", R"({"uid":"other"})", &own, nullptr },
        { "the object the step accepts", R"({"uid":"mine"})", &own, R"([{"uid":"mine"}])" },
        { "null where it is none", "null", &nullable, "[]" },
        { "null elsewhere", "null", &keyed, nullptr },
        { "a bare text", R"("Không có dữ liệu mới")", &nullable, nullptr },
        { "a bare number", "42", &nullable, nullptr },
        { "not JSON", "<html>502</html>", &nullable, nullptr },
    };
    const ReplyForms none;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ReplyForms &forms = c.forms ? *c.forms : none;
        if (c.list) {
            EXPECT_EQ(listReply(c.body, forms), QByteArray(c.list));
            continue;
        }
        try {
            listReply(c.body, forms);
            ADD_FAILURE() << "no failure";
        } catch (const vx::FormatError &e) {
            EXPECT_EQ(e.message(), "Dữ liệu tải về không phải danh sách bản ghi.");
            EXPECT_NE(e.detail(), e.message());
        }
    }

    EXPECT_NO_THROW(requireUsableElement(0, 0));
    EXPECT_NO_THROW(requireUsableElement(3, 1));
    EXPECT_THROW(requireUsableElement(3, 0), vx::FormatError);
}
