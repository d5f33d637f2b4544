// Payroll rows from the time sheets: the row rules, the plan of a run, the
// local write and the uploads to the fake backend.
#include <gtest/gtest.h>

#include "projects/payroll/payroll_generation.h"
#include "projects/payroll/payroll_generator.h"
#include "projects/payroll/payroll_rows.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

using vx::data::ColumnMap;
using vx::payroll::computePayrollRow;
using vx::payroll::planPayroll;
using vx::test::FakeBackend;
using vx::test::Reply;

namespace {

// The UID joins worker, department, day and code, so two rows that agree in all four would get the
// same UID. MaBP repeats the department, and PhanLoai is handed over as text, which the row rules
// must read as a number of days.
QVariantMap sheetRow(const QString &maNV, const QString &bp, const QString &day,
    const QString &code, const QString &phanLoai, double ngoaiGio = 0)
{
    const QString uid = maNV + bp + day + code;
    return QVariantMap { { "UID", uid }, { "Ngay", QString(day + "T00:00:00.000") },
        { "MaNV", maNV }, { "BoPhan", bp }, { "MaBP", bp }, { "CongThuongChu", code },
        { "PhanLoai", phanLoai }, { "NgoaiGioThuong", ngoaiGio } };
}

// Makes 28 rows: days 23 to 25 are left out, day 15 is leave and the other 27 are worked. Of
// those, 14 lie before the 15th, 7 from the 16th to the 22nd and 6 from the 26th on. Day 26 also
// carries 4 overtime hours. Many expected figures below come from these counts, so a change here
// changes them too.
QList<QVariantMap> marchGolden(const QString &maNV = "W1", const QString &bp = "Tòa A")
{
    QList<QVariantMap> rows;
    for (int d = 1; d <= 31; ++d) {
        if (d >= 23 && d <= 25)
            continue;
        const QString day = QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0'));
        rows << sheetRow(maNV, bp, day, d == 15 ? "P" : "X", "1", d == 26 ? 4 : 0);
    }
    return rows;
}

// A null or a text that is no number also reads as 0, so an expected 0 alone does not prove that
// the column was computed.
double num(const ColumnMap &m, const char *key)
{
    return m.value(QLatin1String(key)).toDouble();
}

} // namespace

TEST(PayrollRows, StandardWorkdaysAndMarchGolden)
{
    // February 2026 has 28 days with 4 Sundays and March has 31 with 5, which agrees with 24 and
    // 26 as the days less the Sundays.
    EXPECT_EQ(vx::payroll::congChuanToiDa(2026, 2), 24);
    EXPECT_EQ(vx::payroll::congChuanToiDa(2026, 3), 26);
    const ColumnMap m = computePayrollRow("u1", "2026-03", "W1", "Tòa A", 26, marchGolden());
    ASSERT_EQ(m.size(), 31u);
    // The first and last keys pin the column order, which the upload text in a later test depends
    // on.
    EXPECT_EQ(m.keys().first(), "UID");
    EXPECT_EQ(m.keys().last(), "GhiChu");
    EXPECT_EQ(m.value("GiaiDoan").toString(), "2026-03-01");
    EXPECT_EQ(m.value("MaBP").toString(), "Tòa A");
    // The 14 worked days up to the 15th count here, while the leave on the 15th goes to Phep_1va2
    // alone.
    EXPECT_EQ(num(m, "Tuan_1va2"), 14);
    EXPECT_EQ(num(m, "Phep_1va2"), 1);
    EXPECT_EQ(num(m, "UngLan1"), 1700000);
    // Days 16 to 22 give the 7. The 6 worked days from the 26th on belong to neither period and
    // enter only the monthly total.
    EXPECT_EQ(num(m, "Tuan_3va4"), 7);
    EXPECT_EQ(num(m, "UngLan2"), 1600000);
    EXPECT_EQ(num(m, "Tong_Cong"), 26);
    // The 27 worked days exceed the standard 26 by one, which turns into 8 hours: 8 + 4 = 12. The
    // leave day stays out of this sum; with it, two days would be over and the result would be 20.
    EXPECT_EQ(num(m, "Tong_NgoaiGio"), 12);
    EXPECT_EQ(m.value("GhiChu").toString(), "");
}

TEST(PayrollRows, AdvancesCapAndDayCodes)
{
    // The pairs bracket the steps of both advances. In the first period 9.5 days give nothing, 10
    // and 12.5 give 1,500,000 and 13 gives 1,700,000. In the second, 5.5 gives nothing, 6 and 7.5
    // give 1,600,000 and 8 gives 1,800,000.
    struct Case {
        const char *days12;
        const char *days34;
        double ung1, ung2;
    } cases[] = { { "12.5", "6", 1500000, 1600000 }, { "9.5", "7.5", 0, 1600000 },
        { "13", "8", 1700000, 1800000 }, { "10", "5.5", 1500000, 0 } };
    for (const auto &c : cases) {
        // One row carries all the days of its period, the 2nd for the first period and the 20th
        // for the second, so each advance depends on a single number.
        const QList<QVariantMap> rows { sheetRow("W", "A", "2026-03-02", "X", c.days12),
            sheetRow("W", "A", "2026-03-20", "X", c.days34) };
        const ColumnMap m = computePayrollRow("u", "2026-03", "W", "A", 26, rows);
        EXPECT_EQ(num(m, "UngLan1"), c.ung1) << c.days12;
        EXPECT_EQ(num(m, "UngLan2"), c.ung2) << c.days34;
    }
    // 27.5 days over 26: 1.5 days become 12 hours; exactly 26 stays.
    QList<QVariantMap> over { sheetRow("W", "A", "2026-03-02", "X", "27.5", 2) };
    ColumnMap m = computePayrollRow("u", "2026-03", "W", "A", 26, over);
    EXPECT_EQ(num(m, "Tong_Cong"), 26);
    // The row's own 2 overtime hours are added to the 12 converted ones.
    EXPECT_EQ(num(m, "Tong_NgoaiGio"), 14);
    over = { sheetRow("W", "A", "2026-03-02", "X", "26") };
    m = computePayrollRow("u", "2026-03", "W", "A", 26, over);
    EXPECT_EQ(num(m, "Tong_Cong"), 26);
    EXPECT_EQ(num(m, "Tong_NgoaiGio"), 0);

    // Every row counts, also two on one day; codes by their starts and ends.
    QList<QVariantMap> codes { sheetRow("W", "A", "2026-03-01", "P+P", "2"),
        sheetRow("W", "A", "2026-03-01", "P/2", "0.5"),
        sheetRow("W", "A", "2026-03-03", "HV+P", "1"),
        sheetRow("W", "A", "2026-03-04", "3HV+P/2", "1"),
        sheetRow("W", "A", "2026-03-17", "2XĐ", "1"), sheetRow("W", "A", "2026-03-18", "HT", "1"),
        sheetRow("W", "A", "2026-03-27", "CĐ", "1") };
    QVariantMap extra = sheetRow("W", "A", "2026-03-28", "X", "1", 4);
    // These values are text, as a loosely typed column may return them. The three overtime fields
    // hold 4, 4 and 8, yet the expected Tong_NgoaiGio is 8 and not 16, so they are not simply
    // added up.
    extra["NgoaiGioKhac"] = "4";
    extra["NgoaiGiox2"] = "8";
    extra["CongLe"] = "8";
    codes << extra;
    m = computePayrollRow("u", "2026-03", "W", "A", 26, codes);
    // One term for each leave code in the order of the rows: P+P gives 2, P/2 gives 0.5, HV+P
    // gives 1 and 3HV+P/2 gives 0.5.
    EXPECT_EQ(num(m, "Phep_1va2"), 2 + 0.5 + 1 + 0.5);
    EXPECT_EQ(num(m, "Tuan_1va2"), 0.5);
    EXPECT_EQ(num(m, "Tong_HV"), 3);
    EXPECT_EQ(num(m, "Tong_Dem"), 2);
    EXPECT_EQ(num(m, "HT_3va4"), 1);
    EXPECT_EQ(num(m, "Tong_HT"), 1);
    EXPECT_EQ(num(m, "Tong_CD"), 1);
    EXPECT_EQ(num(m, "Tong_NgoaiGio"), 8);
    EXPECT_EQ(num(m, "Tong_Le"), 8);
}

TEST(PayrollRows, UploadObjectMembers)
{
    const ColumnMap m = computePayrollRow("u1", "2026-03", "W1", "Tòa A", 26, marchGolden());
    const std::string text = vx::payroll::payrollUploadObject(m).dump();
    // Compared as text, because a parsed comparison would miss the order of the members and the
    // form of the numbers. The period columns swap their halves on the way out (Tuan_1va2 becomes
    // 1va2_Tuan), computed amounts keep their ".0" and the fields left at a plain 0 are written
    // without it.
    EXPECT_EQ(text,
        "{\"UID\":\"u1\",\"GiaiDoan\":\"2026-03-01\",\"MaNV\":\"W1\",\"BoPhan\":\"Tòa "
        "A\",\"MaBP\":\"Tòa "
        "A\",\"CongChuanToiDa\":26,\"1va2_Tuan\":14.0,\"1va2_Phep\":1.0,\"1va2_HT\":0.0,\"3va4_"
        "Tuan\":7.0,"
        "\"3va4_Phep\":0.0,\"3va4_HT\":0.0,\"Tong_Cong\":26.0,\"Tong_Phep\":1.0,\"Tong_Le\":0.0,"
        "\"Tong_NgoaiGio\":12.0,\"Tong_HV\":0.0,\"Tong_Dem\":0.0,\"Tong_CD\":0.0,\"Tong_HT\":0.0,"
        "\"TongLuong\":0,\"UngLan1\":1700000.0,\"UngLan2\":1600000.0,\"ThanhToan3\":0,\"TruyLinh\":"
        "0,"
        "\"TruyThu\":0,\"Khac\":0,\"MucLuongThang\":0,\"MucLuongNgoaiGio\":0,\"MucLuongNgoaiGio2\":"
        "0,"
        "\"GhiChu\":\"\"}");
    const QString uid = vx::payroll::generatePayrollUuid();
    // The 4 that opens the third group is the UUID version for random ids, and 8, 9, a or b at the
    // start of the fourth is the standard variant.
    EXPECT_TRUE(
        QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
            .match(uid)
            .hasMatch())
        << uid.toStdString();
}

TEST(PayrollRows, PlanReusesUidsAndDeletesOrphans)
{
    QList<QVariantMap> sheets = marchGolden("W1", "A") + marchGolden("W2", "B");
    // One row lacks the worker and the other the department. Neither yields a payroll row, as the
    // sizes checked below show.
    sheets << sheetRow("", "A", "2026-03-03", "X", "1")
           << sheetRow("W9", "", "2026-03-03", "X", "1");
    // Stored rows are matched by worker and department together. W2 does have sheets, but under B,
    // so w2-other under A matches nothing and is planned for deletion like the row of W3.
    const QList<QVariantMap> existing {
        { { "UID", "old-w1" }, { "MaNV", "W1" }, { "BoPhan", "A" } },
        { { "UID", "later-w1" }, { "MaNV", "W1" }, { "BoPhan", "A" } }, // the later duplicate wins
        { { "UID", "orphan" }, { "MaNV", "W3" }, { "BoPhan", "C" } },
        { { "UID", "w2-other" }, { "MaNV", "W2" }, { "BoPhan", "A" } },
    };
    // The counter is shared by the plans. That the second plan receives "new-1" shows that the
    // first one, which only updated, drew no id.
    int n = 0;
    auto uids = [&n] { return QStringLiteral("new-%1").arg(++n); };
    // One project chosen: rows for it only, deletions over all projects.
    auto plan = planPayroll(sheets, existing, "2026-03", "A", uids);
    ASSERT_EQ(plan.updated.size(), 1);
    EXPECT_EQ(plan.updated[0].value("UID").toString(), "later-w1");
    EXPECT_TRUE(plan.created.isEmpty());
    EXPECT_EQ(plan.deleted, (QStringList { "orphan", "w2-other" }));
    // With all projects chosen, W2 in B also gets its row, and as no stored row has that pair, it
    // counts as created.
    plan = planPayroll(sheets, existing, "2026-03", "Tất cả", uids);
    ASSERT_EQ(plan.created.size(), 1);
    EXPECT_EQ(plan.created[0].value("UID").toString(), "new-1");
    EXPECT_EQ(plan.created[0].value("MaNV").toString(), "W2");
    // A day that is no date fails the whole plan.
    sheets << sheetRow("W1", "A", "2026-03-xx", "X", "1");
    // The bad row is one among many good ones. The exception matters because a plan that skipped
    // the row would pay too few days without a word.
    EXPECT_THROW(planPayroll(sheets, existing, "2026-03", "A", uids), std::runtime_error);
}

class PayrollRunTest : public vx::test::OpenDbTest {
protected:
    // Both routes accept by default. A test that wants a refusal registers the same route again,
    // and the later answer is the one that counts. The base SetUp comes first, as the database has
    // to be open before rows are put in.
    void SetUp() override
    {
        OpenDbTest::SetUp();
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu" } });
        backend.on("POST", "/chamcongcnthangsua", Reply::json(R"({"ok":true})"));
        backend.on("DELETE", "/chamcongcnthangxoa", Reply::json(R"({"ok":true})"));
    }
    void putSheets(const QList<QVariantMap> &rows)
    {
        for (const auto &r : rows)
            vx::test::run(db().insert("chamcongcn", r));
    }
    FakeBackend backend;
};

TEST_F(PayrollRunTest, RegenerationKeepsUidAndClassAndUploads)
{
    putSheets(marchGolden("W1", "A"));
    // The three stored rows each have a fate of their own. keep-1 matches the sheets and is
    // rewritten under its UID, gone-1 has no sheets in March and is deleted although its project B
    // was not chosen, and feb-1 belongs to another month and stays.
    vx::test::run(db().insert("ChamCongCNThang",
        QVariantMap { { "UID", "keep-1" }, { "GiaiDoan", "2026-03-01" }, { "MaNV", "W1" },
            { "BoPhan", "A" }, { "PhanLoaiDacBiet", "Tổ trưởng" }, { "TruyLinh", 500 },
            { "GhiChu", "cũ" } }));
    vx::test::run(db().insert("ChamCongCNThang",
        QVariantMap { { "UID", "gone-1" }, { "GiaiDoan", "2026-03-01" }, { "MaNV", "W5" },
            { "BoPhan", "B" } }));
    vx::test::run(db().insert("ChamCongCNThang",
        QVariantMap { { "UID", "feb-1" }, { "GiaiDoan", "2026-02-01" }, { "MaNV", "W5" },
            { "BoPhan", "B" } }));
    const auto result = vx::test::run(vx::payroll::runPayrollGeneration("2026-03", "A"));
    EXPECT_EQ(result.created, 0);
    EXPECT_EQ(result.updated, 1);
    EXPECT_EQ(result.deleted, 1);
    EXPECT_TRUE(result.uploadsOk());
    const auto rows = select("SELECT * FROM ChamCongCNThang ORDER BY UID");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("UID").toString(), "feb-1");
    EXPECT_EQ(rows[1].value("UID").toString(), "keep-1");
    EXPECT_EQ(rows[1].value("PhanLoaiDacBiet").toString(), "Tổ trưởng");
    // The rewrite resets the seeded 500 and the note to the computed defaults; of the seeded
    // extras only PhanLoaiDacBiet is carried over.
    EXPECT_EQ(rows[1].value("TruyLinh").toInt(), 0);
    EXPECT_EQ(rows[1].value("GhiChu").toString(), "");
    EXPECT_EQ(rows[1].value("Tong_Cong").toDouble(), 26);

    const auto posts = backend.requestsTo("/chamcongcnthangsua");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_TRUE(posts[0].header("Authorization").startsWith("Bearer "));
    EXPECT_FALSE(posts[0].header("X-Timestamp").isEmpty());
    EXPECT_EQ(posts[0].header("Content-Type"), "application/json");
    const auto body = nlohmann::ordered_json::parse(posts[0].body.toStdString());
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0]["UID"], "keep-1");
    // Checked on the raw body, since a comparison of parsed numbers would accept 14 as well as
    // 14.0.
    EXPECT_TRUE(posts[0].body.contains("\"1va2_Tuan\":14.0"));
    const auto dels = backend.requestsTo("/chamcongcnthangxoa");
    ASSERT_EQ(dels.size(), 1);
    // The deletion travels as a list of UIDs in the body of one request, apart from the upload of
    // the rows.
    EXPECT_EQ(dels[0].body, R"({"uids":["gone-1"]})");
    EXPECT_TRUE(dels[0].header("Authorization").startsWith("Bearer "));
}

TEST_F(PayrollRunTest, RefusedUploadKeepsLocalRowsAndReportsStatus)
{
    // Replaces the accepting answer from SetUp for this test only.
    backend.on("POST", "/chamcongcnthangsua", Reply::text("hỏng", 500));
    putSheets(marchGolden("W1", "A"));
    const auto result = vx::test::run(vx::payroll::runPayrollGeneration("2026-03", "A", true));
    EXPECT_EQ(result.created, 1);
    EXPECT_FALSE(result.uploadsOk());
    EXPECT_EQ(result.upload.status, 500);
    EXPECT_TRUE(result.uploadProblem().contains("500")) << result.uploadProblem().toStdString();
    // The rows are stored whatever the backend answers: a refused upload is reported in the result
    // but does not undo the local write.
    EXPECT_EQ(count("ChamCongCNThang"), 1);
}

// A day that SQLite reads as March but that is no date text (a Julian day
// number) fails the run before any write: the old rows stay and nothing is sent.
TEST_F(PayrollRunTest, BadDayChangesAndSendsNothing)
{
    putSheets(marchGolden("W1", "A"));
    QVariantMap bad = sheetRow("W2", "A", "2026-03-05", "X", "1");
    bad["Ngay"] = 2461105.0; // 5 March 2026 for strftime
    putSheets({ bad });
    // A run that got through would delete this row, as W9 has no sheets. Its survival therefore
    // shows that the failure came before the deletions, not just before the inserts.
    vx::test::run(db().insert("ChamCongCNThang",
        QVariantMap { { "UID", "orphan" }, { "GiaiDoan", "2026-03-01" }, { "MaNV", "W9" },
            { "BoPhan", "A" } }));
    EXPECT_THROW(vx::test::run(vx::payroll::runPayrollGeneration("2026-03", "A")), std::exception);
    const auto rows = select("SELECT UID FROM ChamCongCNThang");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("UID").toString(), "orphan");
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(PayrollRunTest, EmptyMonthSendsNothing)
{
    // With neither sheets nor stored rows there is nothing to write or delete, and even an empty
    // list must not be sent.
    const auto result = vx::test::run(vx::payroll::runPayrollGeneration("2026-03", "Tất cả"));
    EXPECT_EQ(result.created + result.updated + result.deleted, 0);
    EXPECT_TRUE(backend.requests().isEmpty());
}

namespace {

// The generation runs with recorded messages and a scripted confirmation.
struct GenerationProbe {
    QStringList messages;
    QList<vx::payroll::PayrollGeneration::Tone> tones;
    QStringList finished;
    QStringList confirmed;
    int reloads = 0;
    // Read at the moment of each confirmation, so a test can change it between two runs of the
    // same probe.
    bool answer = true;
    std::unique_ptr<vx::payroll::PayrollGeneration> gen;

    // The hooks capture this, so the probe has to stay where it was built; after a move they would
    // still write to the old object. gen is declared last and so is destroyed first, while the
    // lists its hooks fill still exist.
    GenerationProbe()
    {
        vx::payroll::PayrollGeneration::Hooks h;
        h.confirm = [this](QString title, QString) -> QCoro::Task<bool> {
            confirmed << title;
            co_return answer;
        };
        h.message = [this](QString text, vx::payroll::PayrollGeneration::Tone tone) {
            messages << text;
            tones << tone;
        };
        h.finished = [this](QString title, QString content) { finished << title + "|" + content; };
        h.reload = [this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        };
        gen = std::make_unique<vx::payroll::PayrollGeneration>(std::move(h));
        // Without this the batch run would wait between two projects and slow the test down.
        gen->pauseBetweenProjectsMs = 0;
        gen->canEdit = true;
        gen->selectedMonth = "2026-03";
    }
};

} // namespace

TEST_F(PayrollRunTest, GenerationMessages)
{
    using Tone = vx::payroll::PayrollGeneration::Tone;
    putSheets(marchGolden("W1", "A"));
    GenerationProbe p;
    // The closed month is reported before the question is asked, which is why confirmed stays
    // empty. The same probe serves all the steps below, so its lists grow from step to step and
    // the later checks look at the last entry.
    p.gen->canEdit = false;
    vx::test::run(p.gen->createAutoData());
    EXPECT_EQ(p.messages, QStringList { "Không thể tạo dữ liệu sau ngày 8 của tháng tiếp theo" });
    EXPECT_TRUE(p.confirmed.isEmpty());

    p.gen->canEdit = true;
    p.answer = false;
    vx::test::run(p.gen->createAutoData());
    EXPECT_EQ(p.confirmed, QStringList { "Tạo dữ liệu tự động" });
    // A refused confirmation ends the run before any write.
    EXPECT_EQ(count("ChamCongCNThang"), 0);

    p.answer = true;
    p.gen->selectedProject = "Tất cả";
    vx::test::run(p.gen->createAutoData());
    EXPECT_EQ(p.messages.last(), "Cập nhật thành công: 1 mới, 0 cập nhật, 0 xóa");
    EXPECT_EQ(p.tones.last(), Tone::Success);
    EXPECT_EQ(p.reloads, 1);
    EXPECT_FALSE(p.gen->isLoading);

    // A refused upload: red, with the status; the local row stays.
    backend.on("POST", "/chamcongcnthangsua", Reply::text("từ chối", 403));
    vx::test::run(p.gen->createAutoData());
    EXPECT_EQ(p.tones.last(), Tone::Failure);
    EXPECT_TRUE(p.messages.last().contains("403")) << p.messages.last().toStdString();
    // This run meets the row that the previous one stored, so the same worker now counts as
    // updated instead of new.
    EXPECT_TRUE(p.messages.last().contains("0 mới, 1 cập nhật")) << p.messages.last().toStdString();
    EXPECT_EQ(count("ChamCongCNThang"), 1);

    p.gen->selectedMonth.clear();
    vx::test::run(p.gen->createAutoData());
    EXPECT_EQ(p.messages.last(), "Vui lòng chọn tháng");
    // Leaving early must also clear the loading flag, or the screen would stay busy.
    EXPECT_FALSE(p.gen->isLoading);
}

TEST_F(PayrollRunTest, BatchRunNamesFailedProjects)
{
    putSheets(marchGolden("W1", "A"));
    putSheets({ sheetRow("W2", "B", "2026-03-02", "X", "1") });
    // Project B's upload is refused.
    backend.on("POST", "/chamcongcnthangsua", [](const vx::test::RecordedRequest &req) {
        return req.body.contains("\"BoPhan\":\"B\"") ? Reply::text("lỗi", 500) : Reply::json("{}");
    });
    GenerationProbe p;
    p.gen->selectedProject = "A";
    // The entry for all projects is not run as a project, so four entries make 3 in the final
    // message. C has no sheets and still counts as processed without an error.
    p.gen->projectList = { "Tất cả", "A", "B", "C" };
    vx::test::run(p.gen->createAutoDataForAllProjects());
    EXPECT_EQ(p.confirmed, QStringList { "Tạo dữ liệu tự động cho tất cả dự án" });
    ASSERT_EQ(p.finished.size(), 1);
    EXPECT_EQ(p.finished[0], "Hoàn thành|Đã xử lý xong tất cả 3 dự án.\nLỗi ở 1 dự án: B");
    // The batch works through the projects one by one, yet the user's own choice is unchanged at
    // the end.
    EXPECT_EQ(p.gen->selectedProject, "A");
    EXPECT_FALSE(p.gen->isBatchRunning);
    // One row for A and one for B: the refusal of B's upload leaves its local row in place.
    EXPECT_EQ(count("ChamCongCNThang"), 2);

    // No month: stopped before the loop, nothing sent.
    backend.clearRequests();
    p.gen->selectedMonth.clear();
    vx::test::run(p.gen->createAutoDataForAllProjects());
    EXPECT_EQ(p.messages.last(), "Vui lòng chọn tháng");
    // Still the single entry of the first batch, so the stopped one did not announce an end.
    EXPECT_EQ(p.finished.size(), 1);
    EXPECT_TRUE(backend.requests().isEmpty());
}
