/*
 * Checks the plain rules behind an issue, without dialog, database or backend: the order in which
 * batches are offered, the quantity and status left after an issue, the transaction id, the texts
 * for batches and places, and the warehouses a bulk issue draws on. Most tests run a table of
 * cases through one function and compare exact results. The time is passed in as an argument, so
 * no clock has to be replaced.
 */
#include <gtest/gtest.h>

#include "hotel/warehouse/hs_kho_output.h"

namespace vx::test {
namespace {

using data::KhuVucKhoChiTietModel;
using data::LoHangModel;
using namespace vx::warehouse;

// A life of 0 and an absent life are separate inputs here, but the ordering treats both as no
// life.
LoHangModel issueLot(const char *id, std::optional<qint64> life, std::optional<QString> received, double qty = 5)
{
    LoHangModel b;
    b.loHangID = QString::fromUtf8(id);
    b.hanSuDung = life;
    b.ngayNhap = received;
    b.soLuongHienTai = qty;
    return b;
}

QStringList lotIds(const QList<LoHangModel> &batches)
{
    QStringList out;
    for (const LoHangModel &b : batches)
        out << *b.loHangID;
    return out;
}

// Two batches are compared by life if both have one, otherwise by receipt date. That relation is
// not transitive, so the result depends on the moves made: in the last case L3 would precede L12,
// but it meets NONE first, whose date 2025-06-01 is earlier than 2026-01-01, and stays behind it.
TEST(IssueRules, BatchesAreOfferedShortestLifeThenOldestReceipt)
{
    struct Case {
        const char *what;
        QList<LoHangModel> in;
        QStringList expected;
    } cases[] = {
        { "12 vs 6 months: the 6 first whatever the dates",
            { issueLot("L12", 12, "2024-01-01"), issueLot("L6", 6, "2026-01-01") }, { "L6", "L12" } },
        { "equal lives tie: input order, dates not read",
            { issueLot("NEW", 6, "2026-02-01"), issueLot("OLD", 6, "2024-02-01") }, { "NEW", "OLD" } },
        { "a life against none: receipt dates decide",
            { issueLot("LIFE", 6, "2026-02-01"), issueLot("NONE", 0, "2025-02-01"), issueLot("ABSENT", {}, "2025-06-01") },
            { "NONE", "ABSENT", "LIFE" } },
        { "nothing to compare: input order", { issueLot("A", {}, {}), issueLot("B", 0, {}), issueLot("C", {}, {}) }, { "A", "B", "C" } },
        // The 3-month batch cannot pass the dated batch without a life.
        { "mixed: a move stops at the first batch it does not precede",
            { issueLot("L12", 12, "2025-01-01"), issueLot("NONE", {}, "2025-06-01"), issueLot("L3", 3, "2026-01-01") },
            { "L12", "NONE", "L3" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(lotIds(offerOrder(c.in)), c.expected) << c.what;
    // The result is 0 in spite of dates two years apart, which is what lets equal lives keep their
    // input order.
    EXPECT_EQ(compareBatches(issueLot("A", 6, "2026-01-01"), issueLot("B", 6, "2024-01-01")), 0);
}

TEST(IssueRules, IssuedBatchSettlesItsQuantityAndStatus)
{
    const QDateTime now(QDate(2026, 3, 14), QTime(9, 5, 7));
    struct Case {
        double current;
        QList<double> issued;
        double left;
        const char *status;
    } cases[] = {
        { 4, { 4 }, 0, "Đã hết" },
        { 8, { 5 }, 3, "Bình thường" },
        { 0.3, { 0.1, 0.2 }, 0, "Đã hết" }, // 0.3 - 0.1 - 0.2 is 2.8e-17 in plain arithmetic
        { 1, { 0.7 }, 0.3, "Bình thường" },
    };
    for (const Case &c : cases) {
        LoHangModel b = issueLot("L", 6, "2026-01-01", c.current);
        // Each issue starts from the batch the previous one returned, so rounding errors would add
        // up here if they were not removed.
        for (double q : c.issued)
            b = batchAfterIssue(b, q, now);
        // Exact comparison is intended: 1 - 0.7 gives 0.30000000000000004 in plain arithmetic, and
        // a leftover like 2.8e-17 would keep an empty batch from getting the status for empty.
        EXPECT_EQ(*b.soLuongHienTai, c.left) << c.current;
        EXPECT_EQ(*b.trangThai, QString::fromUtf8(c.status)) << c.current;
        EXPECT_EQ(*b.ngayCapNhat, QStringLiteral("2026-03-14 09:05:07"));
        // Only the update time moves; the receipt date must survive, since the offer order reads
        // it.
        EXPECT_EQ(*b.ngayNhap, QStringLiteral("2026-01-01"));
    }
    // The random part is padded to four digits, 42 becoming 0042, while the time is written
    // without padding.
    EXPECT_EQ(issueTransactionId(1773479107000, 42), QStringLiteral("GDOUT-1773479107000-0042"));
    EXPECT_EQ(issueTransactionId(5, 9999), QStringLiteral("GDOUT-5-9999"));
}

TEST(IssueRules, LocationTexts)
{
    // Builds a found location record; an absent value and an empty text are both tried because
    // both must drop their part from the text.
    const auto place = [](std::optional<QString> id, std::optional<QString> level, std::optional<QString> room,
                           std::optional<QString> shelf, std::optional<QString> basket) {
        KhuVucKhoChiTietModel l;
        l.chiTietID = id;
        l.tangKe = level;
        l.phong = room;
        l.ke = shelf;
        l.gio = basket;
        l.tang = QStringLiteral("9"); // the floor is not part of the text
        return std::optional(l);
    };
    struct Case {
        std::optional<KhuVucKhoChiTietModel> found;
        const char *expected;
    } cases[] = {
        { place("C1", "2", "P1", "A3", "4"), "Tầng 2 - Phòng P1 - Kệ A3 - Giỏ 4" },
        { place("C1", "2", "", "A3", "4"), "Tầng 2 - Kệ A3 - Giỏ 4" },
        { place("C1", "", {}, "", {}), "Vị trí: C1" },
        { place({}, {}, {}, {}, {}), "Vị trí: N/A" },
        { std::nullopt, "Vị trí: KEY" }, // an area id as a receipt writes it finds no location
    };
    // KEY is used just when no record was found. A record without any id gives N/A instead, even
    // though a key was passed.
    for (const Case &c : cases)
        EXPECT_EQ(locationText(c.found, QStringLiteral("KEY")), QString::fromUtf8(c.expected));

    LoHangModel b = issueLot("LO-1", 6, "2026-01-01", 4);
    b.khuVucKhoID = QStringLiteral("A-1");
    EXPECT_EQ(batchItemText(b, QStringLiteral("Tầng 2")), QStringLiteral("LO-1 | SL: 4.0 | HSD: 6 tháng | Tầng 2"));
    // Without a location text the item falls back to the area id of the batch, under another
    // label.
    EXPECT_EQ(batchItemText(b, std::nullopt), QStringLiteral("LO-1 | SL: 4.0 | HSD: 6 tháng | Khu vực: A-1"));
    EXPECT_EQ(batchItemTooltip(b, QStringLiteral("Tầng 2")), QStringLiteral("LO-1\nSố lượng: 4.0 | HSD: 6 tháng\nTầng 2"));
    // With an empty area id, a life of 0 and no quantity, the item drops the place and the life
    // but still shows the quantity, as 0.0.
    b.khuVucKhoID = QString();
    b.hanSuDung = 0;
    b.soLuongHienTai.reset();
    EXPECT_EQ(batchItemText(b, std::nullopt), QStringLiteral("LO-1 | SL: 0.0"));
}

TEST(IssueRules, BulkWarehousesAndTheirNames)
{
    // SG has no name, which the last check needs to show the id in its place.
    const QList<data::KhoModel> both { { "HN", "Kho Hà Nội", {} }, { "HN2", "Kho Hà Nội 2", {} }, { "SG", {}, {} } };
    const QList<data::KhoModel> hnOnly { { "HN", "Kho Hà Nội", {} } };
    // Issuing from HN also draws on HN2, but the reverse does not hold: HN2 stands alone below.
    EXPECT_EQ(bulkWarehouseIds("HN", both), (QStringList { "HN", "HN2" }));
    EXPECT_EQ(warehouseNames({ "HN", "HN2" }, both), QStringLiteral("Kho Hà Nội và Kho Hà Nội 2"));
    // HN2 is drawn on only where the user may issue from it.
    EXPECT_EQ(bulkWarehouseIds("HN", hnOnly), QStringList { "HN" });
    EXPECT_EQ(bulkWarehouseIds("HN2", both), QStringList { "HN2" });
    // SG is listed without a name and XX is not listed at all; both appear by their id.
    EXPECT_EQ(warehouseNames({ "SG", "XX" }, both), QStringLiteral("SG và XX"));
}

} // namespace
} // namespace vx::test
