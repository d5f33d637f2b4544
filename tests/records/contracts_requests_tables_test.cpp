/*
 * Runs the request and contract table operations against an open test database and checks row
 * counts, returned records and log lines. Request tests start from fixture objects; contract tests
 * mostly build small records with a uid and a month and store them in batches. Each operation goes
 * through run(), which hands back its result or lets its FormatError reach the test. Many checks
 * index into the returned lists, so they rely on rows coming back in the order they were inserted.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::test;
using namespace vx::data;

namespace {

// Leaves all other properties unset, so a test sees only the values it adds itself.
LinkHopDongModel contract(const QString &uid, const QString &thang)
{
    LinkHopDongModel m;
    m.uid = uid;
    m.thang = thang;
    return m;
}

} // namespace

class RequestOps : public OpenDbTest {};

TEST_F(RequestOps, KeylessInsertsCountsUpdatesAndClears)
{
    EXPECT_EQ(run(db().getBriskoYeuCauCount()), 0);
    EXPECT_EQ(run(db().getBriskoCongViecCount()), 0);
    EXPECT_EQ(run(db().getBriskoTaiKhoanCount()), 0);

    const auto request = BriskoYeuCauModel::fromMap(fixture("requests", "Brisko_YeuCau"));
    run(db().insertBriskoYeuCau(request));
    // The same object again must add a second row: nothing in the table rejects or replaces a
    // duplicate.
    run(db().insertBriskoYeuCau(request));
    EXPECT_EQ(run(db().getBriskoYeuCauCount()), 2);
    const auto both = run(db().getAllBriskoYeuCau());
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].giaoViecID, "GV-001");
    EXPECT_EQ(both[1].giaoViecID, "GV-001");

    auto job = BriskoCongViecModel::fromMap(fixture("requests", "Brisko_CongViec"));
    run(db().insertBriskoCongViec(job));
    run(db().insertBriskoCongViec(job));
    auto other = job;
    other.lichLamViecID = "LV-002";
    run(db().insertBriskoCongViec(other));

    job.trangThai = QString::fromUtf8("Đang thực hiện");
    job.khachHangDanhGia = std::nullopt;
    // Rows are matched by lichLamViecID and every match is changed: the two copies of `job` give
    // 2, and the LV-002 row keeps its old status.
    EXPECT_EQ(run(db().updateBriskoCongViec(job)), 2);
    const auto jobs = run(db().getAllBriskoCongViec());
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs[0].trangThai, QString::fromUtf8("Đang thực hiện"));
    EXPECT_EQ(jobs[0].khachHangDanhGia, std::nullopt); // every column is written
    EXPECT_EQ(jobs[2].trangThai, QString::fromUtf8("Đã hoàn thành"));

    auto unknown = job;
    unknown.lichLamViecID = "LV-404";
    EXPECT_EQ(run(db().updateBriskoCongViec(unknown)), 0);
    unknown.lichLamViecID = std::nullopt;
    // A null id matches nothing and reports 0 instead of throwing.
    EXPECT_EQ(run(db().updateBriskoCongViec(unknown)), 0);

    run(db().insertBriskoTaiKhoan(BriskoTaiKhoanModel::fromMap(fixture("requests", "Brisko_TaiKhoan"))));
    // Created only after the inserts, because the lines are compared as a complete list that must
    // hold just the three clear messages.
    DbLog log;
    run(db().clearBriskoYeuCauTable());
    run(db().clearBriskoCongViecTable());
    run(db().clearBriskoTaiKhoanTable());
    EXPECT_EQ(log.lines(), (QStringList{"Cleared Brisko_YeuCau table", "Cleared Brisko_CongViec table",
                                        "Cleared Brisko_TaiKhoan table"}));
    EXPECT_EQ(run(db().getBriskoCongViecCount()), 0);
    EXPECT_EQ(run(db().getBriskoTaiKhoanCount()), 0);
}

class ContractOps : public OpenDbTest {};

TEST_F(ContractOps, BatchInsertAddsRowsEveryTimeAndLogsTheCount)
{
    DbLog log;
    const QList<LinkHopDongModel> list{contract("a", "2024-05"), contract("b", "2024-05")};
    run(db().batchInsertLinkHopDongs(list));
    run(db().batchInsertLinkHopDongs(list));
    run(db().batchInsertLinkHopDongs({}));
    // Batches append, so 2 + 2 + 0 = 4 rows; the empty batch is accepted and still logged.
    EXPECT_EQ(count("LinkHopDong"), 4);
    EXPECT_TRUE(log.has("Batch inserted 2 LinkHopDong records"));
    EXPECT_TRUE(log.has("Batch inserted 0 LinkHopDong records"));

    // Emptied so that the indexes below count from the first line logged by the read.
    log.clear();
    const auto all = run(db().getAllLinkHopDongs());
    EXPECT_EQ(all.size(), 4);
    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "=== DATABASE RAW DATA ===");
    EXPECT_TRUE(lines[1].startsWith("Raw map 0: "));
    // The footer at index 4 leaves indexes 1 to 3 for raw rows, although four rows are stored.
    EXPECT_EQ(lines[4], "========================");
    EXPECT_EQ(lines.count("Model TenHopDong: null"), 3); // the first three only

    run(db().clearLinkHopDongTable());
    EXPECT_TRUE(log.has("Cleared LinkHopDong table"));
    EXPECT_EQ(count("LinkHopDong"), 0);
}

TEST_F(ContractOps, AMonthOfDigitsComesBackAsTheirText)
{
    // A DATE column holding only digits is stored as a number.
    run(db().rawQuery("INSERT INTO LinkHopDong (uid, thang) VALUES ('x', 202405)"));
    // The number 202405 read from the column goes through the text form, so the month is a text
    // again.
    const auto all = run(db().getAllLinkHopDongs());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().thang, "202405");
    // A text in an INT column fails the whole read.
    run(db().rawQuery("INSERT INTO LinkHopDong (uid, comMoi) VALUES ('y', 'abc')"));
    // Row 'x' is still readable, but one bad row makes the read throw rather than return a partial
    // list.
    EXPECT_THROW(run(db().getAllLinkHopDongs()), vx::FormatError);
}

TEST_F(ContractOps, ExpiringContractsLieWithinThirtyDaysOfToday)
{
    // Pins today before the query runs. Thirty days on from 10 May is 9 June, as May has 31 days.
    // The afternoon hour checks that a contract ending today is not already treated as past.
    vx::Clock::setCurrent(std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(15, 0))));
    struct Case {
        const char *ends;
        bool listed;
    };
    // The bounds are compared as texts, where a longer text sorts after its own prefix. A midnight
    // suffix therefore pushes the last day out of the range but keeps the first day in.
    const Case cases[] = {
        {"2024-05-10", true},           // today
        {"2024-06-09", true},           // the 30th day
        {"2024-05-09", false},          // yesterday
        {"2024-06-10", false},          // the 31st day
        {"2024-06-09T00:00:00", false}, // sorts after the bare last day
        {"2024-05-10T00:00:00", true},
        {"2024-05-20", true},
    };
    QList<LinkHopDongModel> list;
    for (const Case &c : cases) {
        // The end date doubles as the uid, so a mismatch shows directly which dates were wrongly
        // listed or left out.
        auto m = contract(QString::fromLatin1(c.ends), "2024-05");
        m.thoiHanKetthuc = QString::fromLatin1(c.ends);
        list << m;
    }
    // A contract without an end date must not be listed.
    list << contract("no end", "2024-05");
    run(db().batchInsertLinkHopDongs(list));

    QStringList listed;
    for (const auto &m : run(db().getExpiringContracts()))
        listed << *m.uid;
    QStringList expected;
    for (const Case &c : cases)
        if (c.listed)
            expected << QString::fromLatin1(c.ends);
    // The expected list keeps insertion order, with 2024-06-09 ahead of 2024-05-20, so the result
    // is not sorted by end date.
    EXPECT_EQ(listed, expected);
}

TEST_F(ContractOps, MonthlySummaryCountsAMissingCostAsZero)
{
    auto a = contract("a", "2024-05");
    a.doanhThuDangThucHien = 100'000'000;
    a.chiPhiGiamSat = 10'000'000;
    a.chiPhiVatLieu = 5'000'000;
    a.chiPhiCVDinhKy = 1'000'000;
    a.chiPhiLeTetTCa = 500'000;
    a.chiPhiPhuCap = 2'000'000;
    a.chiPhiNgoaiGiao = 1'500'000;
    a.chiPhiMayMoc = 3'000'000;
    a.chiPhiLuong = 40'000'000; // 63,000,000 in all
    auto b = contract("b", "2024-05");
    b.doanhThuDangThucHien = 50'000'000;
    b.chiPhiGiamSat = 4'000'000;
    b.chiPhiVatLieu = 2'000'000; // the wage cost and the rest are missing: 6,000,000
    auto c = contract("c", "2024-05");
    c.chiPhiLuong = 1'000'000; // no revenue
    // The month is matched as an exact text, so "2024-05-01" does not belong to "2024-05"; if it
    // did, the 999 would show up in the revenue.
    auto otherDayForm = contract("d", "2024-05-01");
    otherDayForm.doanhThuDangThucHien = 999;
    auto nextMonth = contract("e", "2024-06");
    nextMonth.doanhThuDangThucHien = 7;
    run(db().batchInsertLinkHopDongs({a, b, c, otherDayForm, nextMonth}));

    const MonthlySummary s = run(db().getMonthlySummary("2024-05"));
    EXPECT_EQ(s.month, "2024-05");
    EXPECT_EQ(s.contractCount, 3);
    EXPECT_EQ(s.totalRevenue, 150'000'000);
    // 63,000,000 + 6,000,000 + 1,000,000; the missing costs of `b` and `c` must not turn the sum
    // into null. Profit is then 150,000,000 - 70,000,000.
    EXPECT_EQ(s.totalCosts, 70'000'000);
    EXPECT_EQ(s.netProfit, 80'000'000);
    ASSERT_EQ(s.contracts.size(), 3);
    EXPECT_EQ(s.contracts[0].uid, "a");
    EXPECT_EQ(s.contracts[2].uid, "c");

    // A month without contracts gives zeros and still carries the month asked for.
    const MonthlySummary none = run(db().getMonthlySummary("2023-01"));
    EXPECT_EQ(none.month, "2023-01");
    EXPECT_EQ(none.contractCount, 0);
    EXPECT_EQ(none.totalRevenue, 0);
    EXPECT_EQ(none.totalCosts, 0);
    EXPECT_EQ(none.netProfit, 0);
    EXPECT_TRUE(none.contracts.isEmpty());
}

TEST_F(ContractOps, TableCountsNameAllEightInOrder)
{
    const QStringList names{"LinkHopDong", "LinkVatTu",     "LinkDinhKy", "LinkLeTetTC",
                            "LinkPhuCap",  "LinkNgoaiGiao", "LinkMayMoc", "LinkLuong"};
    auto counts = run(db().getAllLinkTableCounts());
    ASSERT_EQ(counts.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(counts[i].first, names[i]);
        EXPECT_EQ(counts[i].second, 0);
    }
    run(db().batchInsertLinkHopDongs({contract("a", "2024-05")}));
    LinkLuongModel line;
    line.uid = "l";
    // The same line twice counts as two rows, at index 7 where LinkLuong stands.
    run(db().batchInsertLinkLuongs({line, line}));
    counts = run(db().getAllLinkTableCounts());
    EXPECT_EQ(counts[0].second, 1);
    EXPECT_EQ(counts[7].second, 2);
}

TEST_F(ContractOps, AFailedDownloadLeavesTheTableAsItWas)
{
    run(db().batchInsertLinkHopDongs({contract("old-1", "2024-04"), contract("old-2", "2024-04")}));

    // The first object is valid and the second is not, so a replacement that cleared the table or
    // stored rows before reading them all would show in the uids below.
    const QVariantList bad{QVariantMap{{"uid", "new-1"}, {"doanhThuCu", qlonglong(5)}},
                           QVariantMap{{"uid", "new-2"}, {"doanhThuCu", "12"}}}; // a text in an INT column
    EXPECT_THROW(run(db().replaceLinkHopDongs(bad)), vx::FormatError);
    // An element that is not an object fails the whole download too.
    EXPECT_THROW(run(db().replaceLinkHopDongs({QVariantMap{{"uid", "n"}}, QString("x")})), vx::FormatError);
    QStringList uids;
    for (const auto &m : run(db().getAllLinkHopDongs()))
        uids << *m.uid;
    EXPECT_EQ(uids, (QStringList{"old-1", "old-2"}));

    const QVariantList good{QVariantMap{{"uid", "new-1"}, {"doanhThuCu", 12.7}},
                            QVariantMap{{"uid", "new-2"}, {"thang", "2024-05"}}};
    run(db().replaceLinkHopDongs(good));
    const auto after = run(db().getAllLinkHopDongs());
    // Exactly two rows: a successful replacement removes the old ones instead of adding to them.
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].uid, "new-1");
    EXPECT_EQ(after[0].doanhThuCu, 12);
    EXPECT_EQ(after[1].thang, "2024-05");
}
