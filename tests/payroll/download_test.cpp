// The payroll rows download: conversion of the backend's objects, the
// replace in one transaction, the four figures and the screen step.
#include <gtest/gtest.h>

#include "payroll_b_fixture.h"
#include "projects/payroll/payroll_download.h"

#include <QLabel>
#include <nlohmann/json.hpp>

using payroll_b::PayrollBTest;
using vx::test::Reply;
using vx::test::run;

namespace {

// One backend object: a minimal valid row with the given members laid over it.
nlohmann::ordered_json downloadObject(const std::string &uid, const char *overrides = "{}")
{
    // A complete row to start from, so that a test names only the members it varies. The ordered
    // type keeps the members in the order written here.
    nlohmann::ordered_json o
        = { { "UID", uid }, { "NgayCapNhat", "2024-05-03T08:15:00" }, { "GiaiDoan", "2024-05-01" },
              { "MaNV", "VX01" }, { "BoPhan", "Tòa A" }, { "Tong_Cong", 26 } };
    // Malformed text in overrides throws here and fails the test at once.
    const nlohmann::ordered_json laid = nlohmann::ordered_json::parse(overrides);
    // A member that exists is replaced, such as MaNV for a second worker. A new one is added at
    // the end.
    for (const auto &[k, v] : laid.items())
        o[k] = v;
    return o;
}

// The explicit array() matters for an empty list, which then dumps as "[]". A default json value
// would dump as "null".
QByteArray downloadArray(const std::vector<nlohmann::ordered_json> &objects)
{
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto &o : objects)
        a.push_back(o);
    return QByteArray::fromStdString(a.dump());
}

class PayrollDownloadTest : public PayrollBTest {
protected:
    // Ordering by rowid gives the order of insertion, which lets the conversion test match row i
    // with case i.
    QList<QVariantMap> rows() { return select("SELECT * FROM ChamCongCNThang ORDER BY rowid"); }
    // The old row arrives through a real download, so the tests that start from it also show that
    // a good answer is stored.
    void seedOldRow()
    {
        backend.on(
            "GET", "/chamcongcnthangfull", Reply::json(downloadArray({ downloadObject("old") })));
        run(vx::payroll::downloadPayrollRows());
        ASSERT_EQ(count("ChamCongCNThang"), 1);
    }
};

} // namespace

TEST_F(PayrollDownloadTest, ConversionTable)
{
    // The member and its JSON text become the one override of a row, and column names the field
    // read back. An invalid stored value means that NULL is expected.
    struct Case {
        const char *member;
        const char *json;
        const char *column;
        QVariant stored;
    };
    // Numbers sent as text are accepted, so "12.5" is stored as 12.5. A whole-number column takes
    // the real 1500000.0 as 1500000 but turns 1500000.5 and the text "1500000.0" into NULL. Dates
    // come out with a "T" and a time, so "2024-05-01" gains "T00:00:00.000", while the six
    // decimals and the "Z" of a longer stamp are kept.
    const QList<Case> cases {
        { "Tong_Cong", R"("12.5")", "Tong_Cong", 12.5 },
        { "TongLuong", "1500000", "TongLuong", qint64(1500000) },
        { "TongLuong", R"("1500000")", "TongLuong", qint64(1500000) },
        // Our own uploads write whole pay figures as reals.
        { "TongLuong", "1500000.0", "TongLuong", qint64(1500000) },
        { "TongLuong", "1500000.5", "TongLuong", QVariant() },
        { "UngLan1", R"("1500000.0")", "UngLan1", QVariant() },
        { "CongChuanToiDa", R"("abc")", "CongChuanToiDa", QVariant() },
        { "Tuan_1va2", "13", "Tuan_1va2", 13.0 },
        { "Phep_1va2", "1", "Phep_1va2", 1.0 },
        { "GiaiDoan", R"("2024-05-01")", "GiaiDoan", "2024-05-01T00:00:00.000" },
        { "NgayCapNhat", R"("2024-05-03 08:15:00.123456Z")", "NgayCapNhat",
            "2024-05-03T08:15:00.123456Z" },
        { "GhiChu", "null", "GhiChu", QVariant() },
    };
    std::vector<nlohmann::ordered_json> objects;
    // Case 0 becomes {"Tong_Cong":"12.5"} laid over the row with UID "u0", and so on down the
    // list.
    for (int i = 0; i < cases.size(); ++i)
        objects.push_back(downloadObject("u" + std::to_string(i),
            (std::string("{\"") + cases[i].member + "\":" + cases[i].json + "}").c_str()));
    // Two rows with one UID are both kept; unknown members are ignored.
    objects.push_back(downloadObject("u0", R"({"Khong_Co":1})"));
    backend.on("GET", "/chamcongcnthangfull", Reply::json(downloadArray(objects)));
    // The result is the number of rows stored: twelve cases and the repeated "u0" make 13.
    EXPECT_EQ(run(vx::payroll::downloadPayrollRows()), cases.size() + 1);
    const QList<QVariantMap> stored = rows();
    // An ASSERT, because the loop below indexes into the rows and must not run on a shorter list.
    ASSERT_EQ(stored.size(), cases.size() + 1);
    for (int i = 0; i < cases.size(); ++i) {
        const QVariant got = stored[i].value(QLatin1String(cases[i].column));
        const QString what = QStringLiteral("%1 = %2").arg(cases[i].member, cases[i].json);
        // NULL is checked on its own because as text it would look the same as "". The other
        // values are compared as text, so 13.0 matches whether the database hands back a real or
        // an integer.
        if (!cases[i].stored.isValid()) {
            EXPECT_TRUE(got.isNull())
                << what.toStdString() << " got " << got.toString().toStdString();
        } else {
            EXPECT_EQ(got.toString(), cases[i].stored.toString()) << what.toStdString();
        }
    }
    EXPECT_EQ(stored.last().value("UID").toString(), "u0");

    // The download has to go out with a bearer token and a timestamp header.
    const auto req = backend.requestsTo("/chamcongcnthangfull").value(0);
    EXPECT_EQ(req.requestLine, "GET /chamcongcnthangfull HTTP/1.1");
    EXPECT_EQ(req.header("Content-Type"), "application/json");
    EXPECT_TRUE(req.header("Authorization").startsWith("Bearer "));
    EXPECT_FALSE(req.header("X-Timestamp").isEmpty());
}

TEST_F(PayrollDownloadTest, BadAnswersKeepTheOldRows)
{
    seedOldRow();
    // Unlike the NULL cases of the conversion table, these answers fail the whole download. In the
    // first one "n1" is good and only "n2" is bad, which shows that no part of a list is kept. The
    // 500 comes with a valid empty list, so the status has to be checked before the body is used.
    const QList<QPair<QByteArray, int>> bad {
        { downloadArray({ downloadObject("n1"), downloadObject("n2", R"({"Tong_Phep":""})") }),
            200 },
        { downloadArray({ downloadObject("n1", R"({"MaNV":12})") }), 200 },
        { downloadArray({ downloadObject("n1", R"({"GiaiDoan":"01/05/2024"})") }), 200 },
        { "[1]", 200 },
        { R"({"UID":"x"})", 200 },
        { "not json", 200 },
        { "[]", 500 },
        { "{}", 200 },
        { R"({"message": "x"})", 200 },
        { R"("text")", 200 },
        { "42", 200 },
        { "[{}]", 200 },
        { R"([{"message": "x"}])", 200 },
    };
    // Registering the path again swaps the answer for each round. The old row has to survive every
    // round, since it is seeded only once.
    for (const auto &[body, status] : bad) {
        backend.on("GET", "/chamcongcnthangfull", Reply::json(body, status));
        EXPECT_ANY_THROW(run(vx::payroll::downloadPayrollRows())) << body.toStdString();
        const auto left = rows();
        ASSERT_EQ(left.size(), 1) << body.toStdString();
        EXPECT_EQ(left[0].value("UID").toString(), "old");
    }
}

TEST_F(PayrollDownloadTest, RetriesOnceAfter401)
{
    // Counts the requests, so the test can tell one retry from none or several.
    int calls = 0;
    backend.on("GET", "/chamcongcnthangfull", [&](const vx::test::RecordedRequest &) {
        return ++calls == 1 ? Reply::json("", 401)
                            : Reply::json(downloadArray({ downloadObject("a") }));
    });
    EXPECT_EQ(run(vx::payroll::downloadPayrollRows()), 1);
    EXPECT_EQ(calls, 2);
    const auto sent = backend.requestsTo("/chamcongcnthangfull");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_NE(sent[0].header("X-Timestamp"), QByteArray());
}

TEST_F(PayrollDownloadTest, Figures)
{
    // An empty list is a valid answer and gives an empty table, for which the figures are zeros
    // and a fixed text in place of a date.
    backend.on("GET", "/chamcongcnthangfull", Reply::json("[]"));
    run(vx::payroll::downloadPayrollRows());
    auto empty = run(vx::payroll::readPayrollSyncStats("2024-05", "Tòa A"));
    EXPECT_EQ(empty.monthRecords, 0);
    EXPECT_EQ(empty.uniqueProjects, 0);
    EXPECT_EQ(empty.projectStaffCount, 0);
    EXPECT_EQ(empty.lastUpdate, "Chưa có dữ liệu");

    // Rows a, b and c fall in May and d in June, so May has 3 records. They cover two projects,
    // and "Tòa A" has two workers in that month, VX01 and VX02. Row c has the latest NgayCapNhat,
    // shown with the day first as 02/06/2024 21:05.
    backend.on("GET", "/chamcongcnthangfull",
        Reply::json(downloadArray({ downloadObject("a"), downloadObject("b", R"({"MaNV":"VX02"})"),
            downloadObject("c", R"({"BoPhan":"Kho B","NgayCapNhat":"2024-06-02T21:05:00"})"),
            downloadObject("d", R"({"GiaiDoan":"2024-06-01"})") })));
    run(vx::payroll::downloadPayrollRows());
    const auto may = run(vx::payroll::readPayrollSyncStats("2024-05", "Tòa A"));
    EXPECT_EQ(may.monthRecords, 3);
    EXPECT_EQ(may.uniqueProjects, 2);
    EXPECT_EQ(may.projectStaffCount, 2);
    EXPECT_EQ(may.lastUpdate, "02/06/2024 21:05");
    // "Tất cả" gives no staff count: it does not add up the projects.
    const auto all = run(vx::payroll::readPayrollSyncStats("2024-05", "Tất cả"));
    EXPECT_EQ(all.projectStaffCount, 0);
    // With no month the three counts are 0, but the last update remains because it does not depend
    // on the month.
    const auto none = run(vx::payroll::readPayrollSyncStats("", "Tòa A"));
    EXPECT_EQ(none.monthRecords, 0);
    EXPECT_EQ(none.uniqueProjects, 0);
    EXPECT_EQ(none.projectStaffCount, 0);
    EXPECT_EQ(none.lastUpdate, "02/06/2024 21:05");
}

TEST_F(PayrollDownloadTest, ScreenStepAsksAndReports)
{
    openNavigator();
    auto *screen = new QWidget;
    nav->push(screen);
    backend.on("GET", "/chamcongcnthangfull", Reply::json(downloadArray({ downloadObject("a") })));
    QList<bool> busy;
    int after = 0;
    // A coroutine lambda reaches its captures through the lambda object, so that object has to
    // live until the task ends.
    auto afterHook = [&]() -> QCoro::Task<> {
        ++after;
        co_return;
    };

    // "Hủy": nothing sent.
    bool declined = true;
    bool done = false;
    QCoro::connect(vx::payroll::syncPayrollRows(
                       screen, false, [&](bool b) { busy << b; }, afterHook),
        screen, [&](bool r) {
            declined = r;
            done = true;
        });
    // The sync is now waiting at its dialog, so the question can be read before the answer is
    // clicked.
    QWidget *dialog = dialogNamed("payrollSyncConfirm");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("questionText")->text(),
        "Quá trình này sẽ đồng bộ toàn bộ dữ liệu tổng hợp chấm công từ máy chủ. Tiếp tục?");
    ASSERT_TRUE(click("payrollSyncConfirm", "answerNo"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return done; }));
    EXPECT_FALSE(declined);
    // Nothing may go out before the question is answered with yes.
    EXPECT_EQ(backend.count(), 0);
    EXPECT_TRUE(busy.isEmpty());

    // "Tiếp tục": busy on and off, the hook, then the green message.
    done = false;
    // Starts as false for the same reason: only the callback can make it true.
    bool replaced = false;
    QCoro::connect(vx::payroll::syncPayrollRows(
                       screen, false, [&](bool b) { busy << b; }, afterHook),
        screen, [&](bool r) {
            replaced = r;
            done = true;
        });
    ASSERT_TRUE(click("payrollSyncConfirm", "answerYes"));
    ASSERT_TRUE(vx::test::waitUntil([&] { return done; }));
    EXPECT_TRUE(replaced);
    // Exactly one on and one off, in that order. The declined run above added nothing to the list.
    EXPECT_EQ(busy, (QList<bool> { true, false }));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ dữ liệu thành công");

    // One confirmed download of the sheets; `replaced` holds its answer.
    const auto confirmedSync = [&]() -> bool {
        // The flag is shared with the runs above and has to be cleared before each new one. The
        // result says only that the dialog was answered and the task ended. Whether rows were
        // replaced is in `replaced`.
        done = false;
        QCoro::connect(vx::payroll::syncPayrollRows(screen, false), screen, [&](bool r) {
            replaced = r;
            done = true;
        });
        return click("payrollSyncConfirm", "answerYes") && vx::test::waitUntil([&] { return done; });
    };

    // A refused answer: red with the status.
    backend.on("GET", "/chamcongcnthangfull", Reply::json("", 503));
    ASSERT_TRUE(confirmedSync());
    EXPECT_FALSE(replaced);
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi đồng bộ dữ liệu: 503");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    // The row from the confirmed sync is still there.
    EXPECT_EQ(count("ChamCongCNThang"), 1);

    // No list, or a list without one sheet: red, the rows kept.
    for (const QByteArray &reply :
        { QByteArray("{}"), QByteArray(R"({"message": "x"})"), QByteArray(R"("text")"),
            QByteArray("42"), QByteArray("[{}]"), QByteArray(R"([{"message": "x"}])") }) {
        SCOPED_TRACE(reply.toStdString());
        backend.on("GET", "/chamcongcnthangfull", Reply::json(reply));
        ASSERT_TRUE(confirmedSync());
        EXPECT_FALSE(replaced);
        // Only the start is compared, because the rest of the message depends on the kind of
        // failure.
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi đồng bộ dữ liệu: "))
            << nav->lastSnackBarText().toStdString();
        EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
        EXPECT_EQ(count("ChamCongCNThang"), 1);
    }
    // An empty list holds no sheets: the table empties.
    backend.on("GET", "/chamcongcnthangfull", Reply::json("[]"));
    // An empty list counts as a success and clears the table, while "{}" and "[{}]" above are
    // errors that keep it.
    ASSERT_TRUE(confirmedSync());
    EXPECT_TRUE(replaced);
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ dữ liệu thành công");
    EXPECT_EQ(count("ChamCongCNThang"), 0);
}

TEST_F(PayrollDownloadTest, SilentWithBackendDown)
{
    openNavigator();
    auto *screen = new QWidget;
    nav->push(screen);
    // A copy of the settings with an address where no backend is expected to answer, so the
    // request fails.
    QJsonObject down = settings;
    down["backend_url"] = "http://127.0.0.1:1";
    useSettings(down);
    QList<bool> busy;
    // The second argument makes the sync silent. There is no dialog to click, so the task can be
    // awaited directly. A failure then shows only in the returned false.
    const bool replaced
        = vx::test::await(vx::payroll::syncPayrollRows(screen, true, [&](bool b) { busy << b; }));
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(busy.isEmpty());
    EXPECT_EQ(nav->lastSnackBarText(), QString());
    EXPECT_EQ(nav->dialogCount(), 0);
}
