// A list download into a table against the fake backend: what is sent, what
// is stored, and what a failure leaves behind.
#include <QJsonObject>

#include "core/errors.h"
#include "core/http.h"
#include "data/tables/table_download.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"
#include "support/replies_without_a_record.h"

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

// A reply that is no list, or a list of which no element is a record: the
// step fails and the table keeps its rows; an empty list empties it.
TEST_F(TableDownload, AReplyWithoutOneRecordKeepsTheRowsAndAnEmptyListEmptiesThem)
{
    const struct {
        QByteArray reply;
        const char *failure; // nullptr: stored
    } cases[] = {
        { "{}", "Dữ liệu tải về không phải danh sách bản ghi." },
        { R"({"message": "x"})", "Dữ liệu tải về không phải danh sách bản ghi." },
        { R"("text")", "Dữ liệu tải về không phải danh sách bản ghi." },
        { "42", "Dữ liệu tải về không phải danh sách bản ghi." },
        { "[{}]", "Dữ liệu tải về không có bản ghi hợp lệ. Dữ liệu cũ được giữ nguyên." },
        { R"([{"message": "x"}])", "Dữ liệu tải về không có bản ghi hợp lệ. Dữ liệu cũ được giữ nguyên." },
        { R"([{"uid": null, "moTa": "x"}])", "Dữ liệu tải về không có bản ghi hợp lệ. Dữ liệu cũ được giữ nguyên." },
        { "[]", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        backend.on("GET", "/api/luong", Reply::json(c.reply));
        try {
            run(downloadIntoTable<LinkLuongModel>(url(), "LinkLuong", {}, { "uid" }));
            EXPECT_EQ(c.failure, nullptr);
            EXPECT_EQ(uids(), QStringList {});
        } catch (const vx::FormatError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.failure ? c.failure : "(stored)"));
            EXPECT_EQ(uids(), QStringList { "old" });
        }
    }
}

// In a list that holds records, each element is judged on its own: one that
// is no object, or no record of the table (without its key, or for a table
// without a key without any of its fields), is left out; the records are
// stored and nothing else, never a row of nulls.
TEST_F(TableDownload, AnElementThatIsNoRecordIsLeftOutAndTheRecordsAreStored)
{
    const QStringList key { "uid" }, noKey;
    const struct {
        const char *name;
        const QStringList *keys;
        QList<ReplyWithoutARecord> noRecords; // beside the shared ones
    } kinds[] = {
        { "a table with a key", &key, { { "the key null", R"({"uid":null,"moTa":"x"})" } } },
        { "a table without a key", &noKey,
            { { "fields of null", R"({"uid":null,"moTa":null})" } } },
    };
    const QList<QByteArray> records { R"({"uid":"l1","hopDongID":"hd","soLuong":2})",
        R"({"uid":"l2","moTa":"Ca đêm"})" };
    for (const auto &kind : kinds)
        for (const auto &element : elementsWithoutARecord() + kind.noRecords) {
            SCOPED_TRACE(std::string(kind.name) + ", " + element.name);
            run(db().insertLinkLuong(LinkLuongModel { .uid = "old", .hopDongID = "hd" }));
            backend.on("GET", "/api/luong", Reply::json(recordsAround(records, element.body)));
            EXPECT_EQ(
                run(downloadIntoTable<LinkLuongModel>(url(), "LinkLuong", {}, *kind.keys)), 2);
            QStringList rows;
            for (const auto &r :
                select("SELECT uid, hopDongID, moTa, soLuong FROM LinkLuong ORDER BY rowid"))
                rows << QStringList { r.value("uid").toString(), r.value("hopDongID").toString(),
                    r.value("moTa").toString(), r.value("soLuong").toString() }
                            .join('|');
            EXPECT_EQ(rows, (QStringList { "l1|hd||2", "l2||Ca đêm|" }));
        }
}

// Which elements count as records: with the record's key fields, those that
// carry each of them; for a table without a key, those that carry any field
// the record reads. A list passes when one of its elements does.
TEST(UsableElement, TheKeyFieldsOrForATableWithoutKeyAnyFieldOfTheRecord)
{
    const QStringList key { "uid" }, noKey;
    const struct {
        const char *name;
        const QStringList *keys;
        QByteArray list;
        qsizetype rows; // -1: fails
    } cases[] = {
        { "key carried", &key, R"([{"uid":"a"}])", 1 },
        { "one element of two carries it", &key, R"([{},{"uid":"a"}])", 1 },
        { "key empty text", &key, R"([{"uid":""}])", 1 },
        { "key null", &key, R"([{"uid":null,"moTa":"x"}])", -1 },
        { "other fields only", &key, R"([{"moTa":"x"}])", -1 },
        { "no key: a field of the record", &noKey, R"([{"moTa":"x"}])", 1 },
        { "no key: a key of null beside a field", &noKey, R"([{"uid":null,"moTa":"x"}])", 1 },
        { "no key: a number field", &noKey, R"([{"soLuong":2}])", 1 },
        { "no key: fields of null", &noKey, R"([{"moTa":null,"uid":null}])", -1 },
        { "no key: a notice", &noKey, R"([{"message":"x"}])", -1 },
        { "no key: empty objects", &noKey, "[{},{}]", -1 },
        { "empty list", &key, "[]", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rows < 0) {
            EXPECT_THROW(tableRowsFromReply<LinkLuongModel>(c.list, "LinkLuong", *c.keys), vx::FormatError);
            continue;
        }
        EXPECT_EQ(tableRowsFromReply<LinkLuongModel>(c.list, "LinkLuong", *c.keys).rowCount(), c.rows);
    }
}

// A replacement row by row: a row the table refuses is left out; when it
// takes none of them, the table keeps its old rows and the step fails.
TEST_F(TableDownload, ARowTheTableRefusesIsLeftOutAndNoneTakenKeepsTheTable)
{
    raw().exec("CREATE TRIGGER luong_refuses BEFORE INSERT ON LinkLuong"
               " WHEN NEW.uid LIKE 'bad%' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QList<LinkLuongModel> some { { .uid = "a" }, { .uid = "bad1" }, { .uid = "b" } };
    EXPECT_EQ(run(replaceSkippingRefusedRows<LinkLuongModel>("LinkLuong", some)), 1);
    EXPECT_EQ(uids(), (QStringList { "a", "b" }));

    const QList<LinkLuongModel> refused { { .uid = "bad1" }, { .uid = "bad2" } };
    EXPECT_THROW(run(replaceSkippingRefusedRows<LinkLuongModel>("LinkLuong", refused)), vx::DbError);
    EXPECT_EQ(uids(), (QStringList { "a", "b" }));
    // None given is a replacement by nothing.
    EXPECT_EQ(run(replaceSkippingRefusedRows<LinkLuongModel>("LinkLuong", {})), 0);
    EXPECT_EQ(uids(), QStringList {});
}

// The one request of a list step: its status rule, its failure text, and
// whether it carries the signed-in user's token.
TEST_F(TableDownload, TheFetchFollowsItsStepsRule)
{
    backend.on("GET", "/api/luong", Reply::json("[]", 201));
    EXPECT_EQ(run(fetchList(url(), FetchRule {})), "[]");
    FetchRule strict;
    strict.only200 = true;
    strict.refusedText = [](const vx::http::Response &r) -> QString {
        return QStringLiteral("Failed with ") + QString::number(r.status);
    };
    try {
        run(fetchList(url(), strict));
        ADD_FAILURE() << "no failure";
    } catch (const vx::HttpError &e) {
        EXPECT_EQ(e.status(), 201);
        EXPECT_EQ(e.message(), "Failed with 201");
    }
    backend.on("GET", "/api/luong", Reply::json("[]", 500));
    EXPECT_THROW(run(fetchList(url(), FetchRule {})), vx::HttpError);

    backend.clearRequests();
    backend.on("GET", "/api/luong", Reply::json("[]"));
    FetchRule plain;
    plain.anonymous = true;
    run(fetchList(url(), plain));
    run(fetchList(url(), FetchRule {}));
    const auto requests = backend.requestsTo("/api/luong");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    EXPECT_TRUE(requests[1].header("Authorization").startsWith("Bearer "));
}
