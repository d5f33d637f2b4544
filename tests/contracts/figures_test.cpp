// The derived figures of a contract month, the cost totals from the local
// tables and the generic write to the backend.
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "contracts/hd_chiphi.h"
#include "contracts/hd_moi.h"
#include "contracts_fixture.h"
#include "core/money_text.h"
#include "data/models/contract_costs_models.h"
#include "data/models/contracts_models.h"

namespace vx::test {
namespace {

using namespace vx::contracts;

// The worked example: 10 workers, 2 removed, 100 M previous revenue, …
HDMoiInputs workedExampleInputs()
{
    // Inputs are texts, as typed. comTangKhongThue is left unset and adds nothing to the results.
    // Two tests' worth of numbers hang on these values, so changing one means reworking both sets
    // of expected figures below.
    HDMoiInputs in;
    in.congNhanHopDong = QStringLiteral("10");
    in.congNhanHDTang = QStringLiteral("0");
    in.congNhanHDGiam = QStringLiteral("2");
    in.doanhThuCu = QStringLiteral("100000000");
    in.comCu = QStringLiteral("5000000");
    in.comCu10phantram = QStringLiteral("500000");
    in.comTangTinhThue = QStringLiteral("1000000");
    in.doanhThuXuatHoaDon = QStringLiteral("90000000");
    in.chiPhiGiamSat = QStringLiteral("10000000");
    in.giaNetCN = QStringLiteral("8000000");
    return in;
}

// The same inputs go in twice because the calculation feeds on its own last result: the revenue
// lost to removed workers is priced at the netCN of the run before. A fresh model has none, so the
// first pass deducts 0 and the second deducts a real amount.
TEST(ContractFigures, TheWorkedExampleTwiceFollowsThePreviousNetPerWorker)
{
    HDMoiFigures model;
    int changes = 0;
    QObject::connect(&model, &HDMoiFigures::changed, [&] { ++changes; });
    model._calculateDerivedValues(workedExampleInputs());
    HDDerivedFigures first;
    // Workers are 10 + 0 - 2 = 8. Current revenue is 100 M + 1 M taxed commission increase = 101
    // M, which is 11 M above the 90 M invoiced.
    first.congNhanDuocCo = 8;
    first.doanhThuGiamCNGia = 0;
    first.doanhThuDangThucHien = 101'000'000;
    first.doanhThuChenhLech = 11'000'000;
    // Commission is 5 M + 1 M = 6 M; its tax is the old 500,000 plus 10 % of the 1 M increase,
    // leaving 5.4 M received.
    first.comMoi = 6'000'000;
    first.phanTramThueMoi = 600'000;
    first.comThucNhan = 5'400'000;
    // The remainder is 101 M - 6 M commission - 10 M supervision = 85 M, and 85 M / 8 workers =
    // 10,625,000. Against the 8 M asking net that is 2,625,000 per worker, or 21 M over all 8.
    first.giaTriConLai = 85'000'000;
    first.netCN = 10'625'000;
    first.chenhLechGia = 2'625'000;
    first.chenhLechTong = 21'000'000;
    EXPECT_EQ(model.figures(), first);

    model._calculateDerivedValues(workedExampleInputs());
    // Starts as a copy of the first pass, so the fields not reassigned state that workers,
    // commission and tax do not depend on the previous net.
    HDDerivedFigures second = first;
    // 2 removed workers x the earlier 10,625,000 = 21,250,000, so revenue falls to 79,750,000 and
    // the remainder to 63,750,000. Divided by 8 this gives 7,968,750, now 31,250 short per worker
    // and 250,000 short in total.
    second.doanhThuGiamCNGia = 21'250'000;
    second.doanhThuDangThucHien = 79'750'000;
    second.doanhThuChenhLech = -10'250'000;
    second.giaTriConLai = 63'750'000;
    second.netCN = 7'968'750;
    second.chenhLechGia = -31'250;
    second.chenhLechTong = -250'000;
    EXPECT_EQ(model.figures(), second);
    // One signal per calculation.
    EXPECT_EQ(changes, 2);
}

TEST(ContractFigures, TaxRoundsHalvesAwayAndNoWorkersGiveNoNetFigure)
{
    // A tenth of 25 is 2.5 and becomes 3, a tenth of -25 becomes -3, and 24 gives 2.4 and so 2.
    // Rounding applies to the tenth of the increase, before the old tax of 100 is added.
    const std::pair<const char *, int> taxCases[] = { { "25", 3 }, { "-25", -3 }, { "24", 2 } };
    for (const auto &[typed, tax] : taxCases) {
        HDMoiInputs in;
        in.comCu10phantram = QStringLiteral("100");
        in.comTangTinhThue = QString::fromLatin1(typed);
        const HDDerivedFigures f = deriveContractFigures(in, {}, 0);
        EXPECT_EQ(f.phanTramThueMoi, 100 + tax) << typed;
    }

    // With every worker field empty the headcount is 0, so the division must be skipped: the net
    // is 0 even though 1000 of revenue remains. The per-worker difference is still taken, 0 - 500,
    // while the total is multiplied by 0 workers.
    HDMoiInputs none;
    none.doanhThuCu = QStringLiteral("1000");
    none.giaNetCN = QStringLiteral("500");
    const HDDerivedFigures f = deriveContractFigures(none, {}, 0);
    EXPECT_EQ(f.congNhanDuocCo, 0.0);
    EXPECT_EQ(f.netCN, 0);
    EXPECT_EQ(f.chenhLechTong, 0);
    EXPECT_EQ(f.chenhLechGia, -500);
}

TEST(ContractFigures, TextsThatAreNoNumberCountZeroAndCostsComeOffTheRemainder)
{
    // Grouping dots, trailing letters, a decimal comma, and the words inf and nan all make a field
    // count 0 as a whole; no leading digits are salvaged, so "12abc" is not 12. The money field
    // "1.5" counts 0 as well, which is why the remainder below is exactly -120.
    HDMoiInputs in;
    in.doanhThuCu = QStringLiteral("1.000.000");
    in.comCu = QStringLiteral("12abc");
    in.congNhanHopDong = QStringLiteral("1,5");
    in.congNhanHDTang = QStringLiteral("inf");
    in.congNhanHDGiam = QStringLiteral("nan");
    in.chiPhiGiamSat = QStringLiteral("1.5");
    // Totals are indexed by CostKind and the braces zero the kinds not set. Both are subtracted
    // from a revenue of 0: 0 - 100 - 20 = -120, so a negative remainder is kept, not clamped.
    CostTotals costs {};
    costs[size_t(CostKind::VatLieu)] = 100;
    costs[size_t(CostKind::Luong)] = 20;
    const HDDerivedFigures f = deriveContractFigures(in, costs, 0);
    EXPECT_EQ(f.doanhThuDangThucHien, 0);
    EXPECT_EQ(f.comMoi, 0);
    EXPECT_EQ(f.congNhanDuocCo, 0.0);
    EXPECT_EQ(f.giaTriConLai, -120);

    // A figure past what the field holds is no number: it counts 0 like one,
    // never a wrapped sum; the largest accepted figures add up exactly.
    HDMoiInputs huge;
    huge.doanhThuCu = QStringLiteral("9223372036854775807");
    huge.comTangKhongThue = QStringLiteral("9223372036854775807");
    EXPECT_EQ(deriveContractFigures(huge, {}, 0).doanhThuDangThucHien, 0);
    // This is 2^53 - 1, the end of the range in which a double holds each whole number exactly.
    // Twice it still fits qint64 with ample room.
    HDMoiInputs largest;
    largest.doanhThuCu = QStringLiteral("9007199254740991");
    largest.comTangKhongThue = QStringLiteral("9007199254740991");
    EXPECT_EQ(deriveContractFigures(largest, {}, 0).doanhThuDangThucHien, 18014398509481982);
}

TEST(ContractFigures, NearestWholeIsGuarded)
{
    // Halves go away from zero on both sides. Non-finite input gives 0, but a finite value beyond
    // qint64 sticks at the nearer end, because converting such a double to an integer directly is
    // undefined behaviour. So INFINITY and 1e300 deliberately differ.
    const struct {
        double in;
        qint64 out;
    } cases[] = {
        { 2.5, 3 },
        { -2.5, -3 },
        { 16.666, 17 },
        { 1.4999, 1 },
        { std::nan(""), 0 },
        { INFINITY, 0 },
        { -INFINITY, 0 },
        { 1e300, std::numeric_limits<qint64>::max() },
        { -1e300, std::numeric_limits<qint64>::min() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(nearestWhole(c.in), c.out) << c.in;
}

TEST(ContractFigures, ACostUpdateStoresTheTotalRecomputesAndNamesTheKey)
{
    HDMoiFigures model;
    LinkHopDongModel opened;
    opened.chiPhiMayMoc = 40;
    // Seeds the totals from the stored contract; kinds it has no amount for read as 0. The signal
    // is connected only afterwards, so the counter sees the cost update alone.
    model._initializeUpdatedCosts(opened);
    EXPECT_EQ(model.costTotal(QStringLiteral("MayMoc")), 40);
    EXPECT_EQ(model.costTotal(QStringLiteral("VatLieu")), 0);

    HDMoiInputs in;
    in.doanhThuCu = QStringLiteral("5000000");
    int changes = 0;
    QObject::connect(&model, &HDMoiFigures::changed, [&] { ++changes; });
    // One call stores the total, recomputes the figures from the inputs passed in, and returns the
    // message for the user. The remainder, 5,000,000 - 1,200,000 - 40 = 3,799,960, shows that the
    // seeded machine cost is still counted.
    EXPECT_EQ(model._onCostUpdated(QStringLiteral("VatLieu"), 1'200'000, in),
        "Chi phí VatLieu đã được cập nhật: 1.200.000 VND");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model.costTotal(QStringLiteral("VatLieu")), 1'200'000);
    EXPECT_EQ(model.figures().giaTriConLai, 5'000'000 - 1'200'000 - 40);

    // Keys are case-sensitive. An unknown one returns an empty text and emits nothing.
    EXPECT_EQ(model._onCostUpdated(QStringLiteral("vatlieu"), 5, in), "");
    EXPECT_EQ(changes, 1);
}

TEST(ContractFigures, NumberTexts)
{
    EXPECT_EQ(groupedNumber(1'234'567), "1.234.567");
    EXPECT_EQ(groupedNumber(0), "0");
    EXPECT_EQ(groupedNumber(-2000), "-2.000");
    // Whole values keep a ".0", so they still read as decimals. Plain notation runs from 0.000001
    // up to below 1e21; outside that the exponent form is used, with a sign but no zero padding.
    const struct {
        double in;
        const char *out;
    } cases[] = {
        { 2, "2.0" },
        { 0, "0.0" },
        { 0.85, "0.85" },
        { -1.5, "-1.5" },
        { 0.000001, "0.000001" },
        { 1e-7, "1e-7" },
        { 1.5e-7, "1.5e-7" },
        { 1e21, "1e+21" },
        { 1e20, "100000000000000000000.0" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(shortestDecimalText(c.in), c.out) << c.in;
}

// Adds nothing to the fixture; it only gives the cost tests a suite name of their own.
class ContractCostsTest : public ContractsTest { };

TEST_F(ContractCostsTest, ATotalSumsTheKindsColumnOverTheContractsLinesOnly)
{
    // Lines a, b and d share hd-1 but differ in month or have none, and the expected 1000 + 0 +
    // 234 = 1234 shows that the month does not filter. Line c belongs to hd-2 and must stay out.
    LinkVatTuModel a { .uid = QStringLiteral("a"), .hopDongID = QStringLiteral("hd-1"),
        .thang = QStringLiteral("2026-05-01"), .thanhTien = 1000 };
    LinkVatTuModel b { .uid = QStringLiteral("b"), .hopDongID = QStringLiteral("hd-1"),
        .thang = QStringLiteral("2026-06-01") }; // no amount: 0
    LinkVatTuModel c { .uid = QStringLiteral("c"), .hopDongID = QStringLiteral("hd-2"),
        .thanhTien = 50 };
    LinkVatTuModel d { .uid = QStringLiteral("d"), .hopDongID = QStringLiteral("hd-1"),
        .thanhTien = 234 };
    for (const LinkVatTuModel &m : { a, b, c, d })
        run(db().insertLinkVatTu(m));
    // Each kind sums its own column. The 999 is a decoy: for machines the monthly amount counts,
    // so the total must be 240.
    LinkMayMocModel machine { .uid = QStringLiteral("m"), .hopDongID = QStringLiteral("hd-1"),
        .thanhTienMay = 999, .thanhTienThang = 240 };
    run(db().insertLinkMayMoc(machine));
    LinkPhuCapModel allowance { .uid = QStringLiteral("p"), .hopDongID = QStringLiteral("hd-1") };
    allowance.thanhTienTrenThang = 70;
    run(db().insertLinkPhuCap(allowance));

    EXPECT_EQ(run(HDChiPhi::_calculateTotalCost(QStringLiteral("hd-1"), QStringLiteral("VatLieu"))), 1234);
    EXPECT_EQ(run(HDChiPhi::_calculateTotalCost(QStringLiteral("hd-2"), QStringLiteral("VatLieu"))), 50);
    EXPECT_EQ(run(HDChiPhi::_calculateTotalCost(QStringLiteral("hd-1"), QStringLiteral("MayMoc"))), 240);
    EXPECT_EQ(run(HDChiPhi::_calculateTotalCost(QStringLiteral("hd-1"), QStringLiteral("PhuCap"))), 70);
    // A kind without lines and an unknown contract both total 0 and are no error.
    EXPECT_EQ(run(HDChiPhi::_calculateTotalCost(QStringLiteral("hd-1"), QStringLiteral("Luong"))), 0);
    EXPECT_EQ(run(HDChiPhi::_calculateTotalCost(QStringLiteral("hd-9"), QStringLiteral("VatLieu"))), 0);
}

TEST_F(ContractCostsTest, TotalsStopAtTheEndsOfTheRangeInsteadOfWrapping)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // Only the final sum is limited. In "back" the running sum passes the maximum by 5 and then
    // returns to max - 5; limiting after each line would give max - 10 instead.
    const struct {
        const char *id;
        QList<qint64> amounts;
        qint64 total;
    } cases[] = {
        { "big", { max - 10, 20 }, max },
        { "back", { max, 5, -10 }, max - 5 }, // the sum itself, once it is back in range
        { "low", { min + 1, -7 }, min },
    };
    // The counter runs on across the cases so that each line gets its own uid.
    int n = 0;
    for (const auto &c : cases)
        for (qint64 amount : c.amounts) {
            LinkVatTuModel line { .uid = QString::number(++n),
                .hopDongID = QString::fromLatin1(c.id), .thanhTien = amount };
            run(db().insertLinkVatTu(line));
        }
    for (const auto &c : cases)
        EXPECT_EQ(run(HDChiPhi::_calculateTotalCost(QString::fromLatin1(c.id), QStringLiteral("VatLieu"))),
            c.total)
            << c.id;
}

TEST_F(ContractCostsTest, TheGenericWritePostsTheKeysInOrderWithoutAuthentication)
{
    backend.on("POST", "/universal", Reply::json(R"({"ok":true})"));
    LinkVatTuModel line { .uid = QStringLiteral("u1"), .hopDongID = QStringLiteral("hd-1"),
        .thang = QStringLiteral("2026-06-01"), .nguoiTao = QStringLiteral("quanly2"),
        .maKinhDoanh = QStringLiteral("KD1"), .danhMucVatTuTieuHao = QStringLiteral("Nước"),
        .nhanHieu = QStringLiteral(""), .donGiaCapKhachHang = 3, .soLuong = 2.0, .thanhTien = 6 };
    // Built from the line's own map, so the body checked below also pins the model's key names and
    // their order.
    const auto payload = costWritePayload(
        QStringLiteral("LinkVatTu"), QStringLiteral("insert"), line.toMap().toJson());
    EXPECT_TRUE(run(HDChiPhi::_sendDataToServer(payload)));

    const RecordedRequest sent = backend.requests().last();
    EXPECT_EQ(sent.requestLine, "POST /universal HTTP/1.1");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    // Compared as text, since parsing would hide what matters here: key order, SoLuong written as
    // 2.0 while whole amounts stay 3 and 6, unset fields sent as null, an empty text kept as "",
    // and "Nước" sent as plain UTF-8.
    EXPECT_EQ(QString::fromUtf8(sent.body),
        QStringLiteral(R"({"table":"LinkVatTu","action":"insert","data":{"UID":"u1",)"
                       R"("HopDongID":"hd-1","Thang":"2026-06-01","NguoiTao":"quanly2",)"
                       R"("MaKinhDoanh":"KD1","DanhMucVatTuTieuHao":"Nước","NhanHieu":"",)"
                       R"("QuyCach":null,"DonViTinh":null,"DonGiaCapKhachHang":3,)"
                       R"("SoLuong":2.0,"ThanhTien":6}})"));

    // A delete carries the uid at the top level and has no data object.
    EXPECT_EQ(QByteArray::fromStdString(
                  costDeletePayload(QStringLiteral("LinkMayMoc"), QStringLiteral("m1")).dump()),
        R"({"table":"LinkMayMoc","action":"delete","uid":"m1"})");
}

TEST_F(ContractCostsTest, OnlyA200CountsAsAccepted)
{
    const auto payload = costDeletePayload(QStringLiteral("LinkVatTu"), QStringLiteral("u1"));
    // Other success codes such as 201 and 204 are refused too, not just errors.
    for (int status : { 201, 204, 400, 500 }) {
        backend.on("POST", "/universal", Reply::json("{}", status));
        EXPECT_FALSE(run(HDChiPhi::_sendDataToServer(payload))) << status;
    }
    // No server at all.
    useSettings(QJsonObject { { "backend_url", "http://127.0.0.1:1" } });
    // A failed connection comes back as false, the same as a refusal, so callers have one result
    // to test.
    EXPECT_FALSE(run(HDChiPhi::_sendDataToServer(payload)));
}

TEST(ContractIds, NewIdsAreLowerCaseVersion4)
{
    // The fixed 4 marks the version and [89ab] the variant bits; upper-case hex would not match.
    const QRegularExpression v4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString a = HDChiPhi::_uuid();
    EXPECT_TRUE(v4.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, HDChiPhi::_uuid());
}

} // namespace
} // namespace vx::test
