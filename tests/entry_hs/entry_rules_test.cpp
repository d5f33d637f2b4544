// The rules of order entry that need no screen.
#include <gtest/gtest.h>

#include "entry_hs/entry_hs_fixture.h"
#include "hotel/entry/order_entry_rules.h"

using namespace vx;
using namespace vx::hotel::entry;
using namespace vx::test;

namespace {

// Keeps the order of the results, so the tests check order as well as content. An absent uid
// becomes an empty entry and still counts.
QStringList entryRulesNames(const QList<data::KhachHangModel> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.uid.value_or(QString());
    return out;
}

} // namespace

// A customer is found when one of the searched fields contains the query, whatever its case; the
// list order is kept. An empty query finds everyone, even K3, who has no name.
TEST(EntryRules, CustomerSearchTable)
{
    // K3 lacks a name and K4 has nothing but one, so absent fields must be passed over without a
    // match. K4 is in capitals, which needs case folding for accented letters too. "0912" must
    // find K3 alone: in K1's "0909 123 456" a space stands between the 09 and the 12.
    const QList<data::KhachHangModel> all {
        EntryHsTest::customer("K1", QStringLiteral("Khách sạn Hoa Sen"),
            QStringLiteral("12 Lê Lợi, Q1"), QStringLiteral("028 1111"),
            QStringLiteral("0909 123 456")),
        EntryHsTest::customer("K2", QStringLiteral("Resort Biển Xanh"), QStringLiteral("Nha Trang"),
            QStringLiteral("0258 2222")),
        EntryHsTest::customer("K3", std::nullopt, QStringLiteral("45 Hai Bà Trưng"), std::nullopt,
            QStringLiteral("0912")),
        EntryHsTest::customer("K4", QStringLiteral("KHÁCH SẠN ĐÔNG Á")),
    };
    struct Case {
        QString query;
        QStringList expected;
    };
    const QList<Case> cases {
        { QString(), { "K1", "K2", "K3", "K4" } },
        // Found by the second telephone though the card shows sdtDuAn.
        { QStringLiteral("0909 123"), { "K1" } },
        { QStringLiteral("khách sạn"), { "K1", "K4" } },
        { QStringLiteral("KHÁCH"), { "K1", "K4" } },
        // Diacritics count: no match without them.
        { QStringLiteral("khach san"), {} },
        // Used whole: a leading space must stand before the rest.
        { QStringLiteral(" sen"), { "K1" } },
        { QStringLiteral(" hoa"), { "K1" } },
        { QStringLiteral(" khách"), {} },
        { QStringLiteral("hai bà"), { "K3" } },
        { QStringLiteral("0912"), { "K3" } },
        { QStringLiteral("zzz"), {} },
    };
    // The query is added to the message because a failure inside the loop would not tell which
    // case it was.
    for (const Case &c : cases)
        EXPECT_EQ(entryRulesNames(searchCustomers(all, c.query)), c.expected)
            << c.query.toStdString();
}

// The user name has to contain the table's entry, not equal it: "kho.hn" contains "kho" and so
// gets NT, although the name ends in "hn". When no entry fits, as for an empty user, the branch is
// HN and the prefix 9999.
TEST(EntryRules, UserTableLookup)
{
    // "nv.sg" stands before "sg" on purpose. The other way round, "sg" would catch that user first
    // and give DN.
    const UserTable branches { { "nv.sg", "SG" }, { "sg", "DN" }, { "kho", "NT" } };
    struct Case {
        QString user;
        QString branch;
        QString prefix;
    };
    const UserTable prefixes { { "nv.sg", "SG2" }, { "sg", "SG3" }, { "kho", "Kho" } };
    const QList<Case> cases {
        { "nv.sg", "SG", "SG2" },
        // Contains both "nv.sg" and "sg": the earlier entry wins.
        { "xnv.sg2", "SG", "SG2" },
        { "sg.ketoan", "DN", "SG3" },
        { "kho.hn", "NT", "Kho" },
        { "an.nguyen", "HN", "9999" },
        { "", "HN", "9999" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(branchForUser(branches, c.user), c.branch) << c.user.toStdString();
        EXPECT_EQ(prefixForUser(prefixes, c.user), c.prefix) << c.user.toStdString();
    }
}

// The number is the prefix, the date as day, month and two-digit year, and the suffix: 5 March
// 2024 gives 050324. The draws show how a 16-bit value becomes a whole number in a range without
// favouring some results.
TEST(EntryRules, OrderNumberAndDraws)
{
    EXPECT_EQ(orderNumber("SG2", QDate(2024, 3, 5), 47), QStringLiteral("SG2-050324-47"));
    EXPECT_EQ(orderNumber("9999", QDate(2025, 12, 31), 10), QStringLiteral("9999-311225-10"));
    auto random = std::make_shared<EntryScriptedRandom>();
    RandomSource::setCurrent(random);
    // 0 and 89 are the ends; 65520 and above are rejected (uneven tail).
    random->pairs = { 0, 89, 90, 65519, 65520, 65535, 5 };
    EXPECT_EQ(drawWhole(10, 99), 10);
    EXPECT_EQ(drawWhole(10, 99), 99);
    // 90 is the size of the range 10 to 99, so it wraps round to the lowest value.
    EXPECT_EQ(drawWhole(10, 99), 10);
    // 65519 is the last value accepted: 728 full rounds of 90 make 65520. 65519 % 90 is 89, so the
    // result is 99. The 16 values above it would make 10 to 25 slightly more likely.
    EXPECT_EQ(drawWhole(10, 99), 10 + 65519 % 90);
    // One call uses three queued values: 65520 and 65535 are thrown away, then 5 gives 10 + 5.
    EXPECT_EQ(drawWhole(10, 99), 15);
    random->pairs = { 9999, 60000, 12345 };
    EXPECT_EQ(drawWhole(0, 9999), 9999);
    // With 10000 numbers the limit is 6 * 10000, so 60000 is rejected, and 12345 % 10000 gives
    // 2345.
    EXPECT_EQ(drawWhole(0, 9999), 2345);
    // There is no fixture here to take the source out again, so the test does it itself; otherwise
    // later tests would draw from this queue.
    RandomSource::setCurrent(nullptr);
    EXPECT_EQ(temporaryLineUid(1709608530123, 42), QStringLiteral("TEMP-1709608530123-42"));
}

// An id joins the millisecond and a number from 0 to 9999. It must differ from the ids of the
// lines already in the order, so a clash leads to another draw, and the search has to end even
// when the draws never bring a free number.
TEST(EntryRules, NewLineIdsAreDrawnAgainWhileTaken)
{
    // Builds an order whose lines hold just the given ids, since the id is what the check for a
    // clash compares.
    const auto linesWith = [](const QStringList &uids) {
        QList<data::ChiTietDonModel> out;
        for (const QString &uid : uids) {
            data::ChiTietDonModel l;
            l.uid = uid;
            out << l;
        }
        out << data::ChiTietDonModel {}; // a line without an id takes none
        return out;
    };
    struct Case {
        const char *what;
        QStringList taken;
        std::deque<int> draws;
        QString expected;
    };
    // In the second case 5, 6 and 5 again are all taken, so the fourth draw decides. In the last
    // one 0 and 1 are taken, and the search by counting stops at 2 before it reaches the taken 3.
    const QList<Case> cases {
        { "free at once", { "TEMP-7-5" }, { 6 }, "TEMP-7-6" },
        { "drawn again twice", { "TEMP-7-5", "TEMP-7-6" }, { 5, 6, 5, 9 }, "TEMP-7-9" },
        { "another millisecond's id is no clash", { "TEMP-8-5" }, { 5 }, "TEMP-7-5" },
        // The source keeps drawing 0 (nothing queued): the next free number.
        { "draws that keep repeating", { "TEMP-7-0", "TEMP-7-1", "TEMP-7-3" }, {}, "TEMP-7-2" },
    };
    auto random = std::make_shared<EntryScriptedRandom>();
    RandomSource::setCurrent(random);
    for (const Case &c : cases) {
        // Replaces the whole queue, so draws left over from one case do not reach the next.
        random->pairs = c.draws;
        EXPECT_EQ(unusedTemporaryLineUid(7, linesWith(c.taken)), c.expected) << c.what;
    }
    // Every number of the millisecond taken: the next millisecond's.
    QStringList all;
    // Fills 0 to 9999, the full range of one millisecond. The id then carries 8 although the
    // caller passed 7, so its time part can run ahead of the clock.
    for (int n = 0; n < 10000; ++n)
        all << temporaryLineUid(7, n);
    random->pairs = {};
    EXPECT_EQ(unusedTemporaryLineUid(7, linesWith(all)), QStringLiteral("TEMP-8-0"));
    RandomSource::setCurrent(nullptr);
}

// The kind decides first: a quote or a forecast has its own status even for an internal customer.
// Only a normal order looks at the name, where "nội bộ" in either case makes it internal. The
// accents count, so "noi bo" does not, and an absent name is treated as an ordinary customer.
TEST(EntryRules, FirstStatusByKindAndCustomer)
{
    struct Case {
        QString type;
        std::optional<QString> name;
        QString status;
    };
    const QList<Case> cases {
        { OrderTypeQuote, QStringLiteral("Kho Nội Bộ SG"), "Báo giá" },
        { OrderTypeForecast, QStringLiteral("Kho Nội Bộ SG"), "Dự trù" },
        { OrderTypeNormal, QStringLiteral("Kho Nội Bộ SG"), "Xuất Nội bộ" },
        { OrderTypeNormal, QStringLiteral("xuất nội bộ"), "Xuất Nội bộ" },
        { OrderTypeNormal, QStringLiteral("Khách sạn Sen"), "Chưa xong" },
        { OrderTypeNormal, std::nullopt, "Chưa xong" },
        { OrderTypeNormal, QStringLiteral("noi bo"), "Chưa xong" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(newOrderStatus(c.type, c.name), c.status) << c.type.toStdString();
}

// The amount is quantity times price with the fraction dropped, and VAT is taken from that whole
// amount, again without its fraction. For 1.5 x 333 the product 499.5 becomes 499; 10 % of it is
// 49.9, so VAT is 49, and 8 % is 39.92, so 39.
TEST(EntryRules, LineMoneyTable)
{
    const QString qty = QStringLiteral("Số lượng yêu cầu phải lớn hơn 0");
    const QString large = QStringLiteral("Giá trị quá lớn");
    const QString number = QStringLiteral("Vui lòng nhập số hợp lệ");
    struct Case {
        QString quantity;
        QString price;
        qint64 pct;
        qint64 amount;
        qint64 vat;
        QString refusal; // of the adding form's checks; empty: accepted
    };
    // Plain truncation is not enough for every row: in binary 0.29 * 100 comes out just under 29
    // and would lose a whole unit. The limit 9007199254740991 is 2^53 - 1, up to which a double
    // holds each whole number exactly. It applies to the product as well: 4503599627370496 is 2^52
    // and fits, but twice that is 2^53, one too many. "inf", "nan" and "1e300" are refused as no
    // quantity, not as too large.
    const QList<Case> cases {
        { "1.5", "333", 10, 499, 49, {} },
        { "1.5", "333", 8, 499, 39, {} },
        { "1.5", "333", 0, 499, 0, {} },
        // Binary products just under a whole number.
        { "0.29", "100", 0, 29, 0, {} },
        { "1.15", "100", 0, 115, 0, {} },
        { "2.3", "100000", 0, 230000, 0, {} },
        { "2", "150000", 8, 300000, 24000, {} },
        { "0.5", "7", 10, 3, 0, {} },
        // A comma is no decimal sign.
        { "0,5", "100", 10, 0, 0, qty },
        { "", "100", 10, 0, 0, qty },
        { "-2", "100", 0, -200, 0, qty },
        { "0", "100", 0, 0, 0, qty },
        { "abc", "100", 0, 0, 0, qty },
        { "inf", "100", 0, 0, 0, qty },
        { "nan", "100", 0, 0, 0, qty },
        { "1e300", "100", 0, 0, 0, qty },
        // Past 9007199254740991 a quantity, a price or their amount is too
        // large for the field: the backend would keep another number.
        { "9223372036854775808", "1", 0, 0, 0, large },
        { "9223372036854774784", "1", 0, 0, 0, large },
        { "9007199254740992", "1", 0, 0, 0, large },
        { "99999999999999999999", "1", 0, 0, 0, large },
        { "9007199254740991", "1", 0, 9007199254740991LL, 0, {} },
        { "1", "99999999999999999999", 0, 0, 0, large },
        { "1", "9007199254740992", 0, 0, 0, large },
        { "1", "9007199254740991", 10, 9007199254740991LL, 900719925474099LL, {} },
        { "2", "9007199254740991", 0, 0, 0, large },
        { "4503599627370496", "2", 0, 0, 0, large },
        // A new line's price that is no whole number is refused, not read as 0.
        { "3", "abc", 10, 0, 0, number },
        { "3", "1.5", 10, 0, 0, number },
        { "3", "-5", 0, -15, 0, {} },
    };
    for (const Case &c : cases) {
        // The figures are worked out even for input the form refuses: -2 x 100 gives -200 here and
        // is turned down by the check below.
        const LineFigures f = lineFigures(c.quantity, c.price, c.pct);
        EXPECT_EQ(f.amount, c.amount) << c.quantity.toStdString() << " x " << c.price.toStdString();
        EXPECT_EQ(f.vat, c.vat) << c.quantity.toStdString() << " x " << c.price.toStdString();
        LineFormInput in;
        // The name is checked first, so it must be filled in or its message would hide the one
        // under test.
        in.name = QStringLiteral("Khăn tắm");
        in.quantity = c.quantity;
        in.price = c.price;
        in.vatPercent = c.pct;
        EXPECT_EQ(addLineCheck(LineFormMode::Order, in), c.refusal)
            << c.quantity.toStdString() << " x " << c.price.toStdString();
    }
}

// The first failed check gives the message: name before quantity, quantity before price, and for
// import/export the quote user before the quantity. Adding in the order wizard takes a price of 0
// or below, which saving an edit and the import/export form refuse. Letters as a price also get
// different messages: "not a valid number" in the wizard, "must be above 0" in the other two.
TEST(EntryRules, LineChecksByModeAndForm)
{
    struct Case {
        const char *what;
        LineFormInput input;
        QString order; // adding, order wizard
        QString edit; // saving an edit
        QString xnk; // adding, import/export
    };
    // The quote user is filled in by default, so that import/export gets past that check in the
    // cases that are about something else.
    const auto in
        = [](QString name, QString qty, QString price,
              std::optional<QString> quote = QStringLiteral("nv.sg"), QString custom = {}) {
              LineFormInput i;
              i.name = name;
              i.quantity = qty;
              i.price = price;
              i.quoteUser = quote;
              i.customQuote = custom;
              return i;
          };
    const QString ok;
    const QString name = QStringLiteral("Tên hàng không được để trống");
    const QString qty = QStringLiteral("Số lượng yêu cầu phải lớn hơn 0");
    const QString empty = QStringLiteral("Đơn giá phải không được trống");
    const QString above = QStringLiteral("Đơn giá phải lớn hơn 0");
    const QString number = QStringLiteral("Vui lòng nhập số hợp lệ");
    const QString large = QStringLiteral("Giá trị quá lớn");
    // Several cases break more than one rule on purpose, since only that shows the order of the
    // checks: without a quote user the quantity is 0 too, and import/export must still name the
    // quote user. In "amount too large" both numbers are acceptable alone, but 3 x
    // 4000000000000000 passes 9007199254740991. "Khác" is the choice that asks for a typed name.
    const QList<Case> cases {
        { "price 0", in("Khăn", "1", "0"), ok, above, above },
        { "price letters", in("Khăn", "1", "abc"), number, above, above },
        { "price too large", in("Khăn", "1", "99999999999999999999"), large, large, large },
        { "quantity too large", in("Khăn", "99999999999999999999", "5"), large, large, large },
        { "amount too large", in("Khăn", "3", "4000000000000000"), large, large, large },
        { "price -5", in("Khăn", "1", "-5"), ok, above, above },
        { "price empty", in("Khăn", "1", ""), empty, above, above },
        { "price 10", in("Khăn", "2", "10"), ok, ok, ok },
        { "name first", in("", "0", ""), name, name, name },
        { "quantity before price", in("Khăn", "0", ""), qty, qty, qty },
        { "no quote user", in("Khăn", "0", "0", std::nullopt), qty, qty,
            QStringLiteral("Vui lòng chọn báo giá") },
        { "custom quote empty", in("Khăn", "0", "0", QStringLiteral("Khác")), qty, qty,
            QStringLiteral("Vui lòng nhập báo giá tùy chỉnh") },
        { "custom quote typed",
            in("Khăn", "1", "5", QStringLiteral("Khác"), QStringLiteral("bà Lan")), ok, ok, ok },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(addLineCheck(LineFormMode::Order, c.input), c.order) << c.what;
        EXPECT_EQ(editLineCheck(c.input), c.edit) << c.what;
        EXPECT_EQ(addLineCheck(LineFormMode::ImportExport, c.input), c.xnk) << c.what;
    }
}

// A new line draws on four sources: the product gives the goods id and picture, the form the typed
// values, the context the order's number, branch and customer, and the caller the line id and
// time. The kind of order changes nothing but the line's status.
TEST(EntryRules, NewLineFieldsPerKind)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(10, 15, 30));
    // The order type stays empty here; the loop sets it for each kind.
    LineContext ctx { QStringLiteral("SG2-050324-47"), QStringLiteral("SG"),
        QStringLiteral("Khách sạn Sen"), {} };
    const data::DSHangModel towel = EntryHsTest::product("KT01 - Khăn tắm", "KT01", "Khăn tắm",
        "SKU-9", "Cái", QStringLiteral("http://img.example.vn/kt01.png"));
    LineFormInput in;
    in.name = QStringLiteral("Khăn tắm");
    in.code = QStringLiteral("KT01");
    in.unit = QStringLiteral("Cái");
    // Typed for catalogue goods as well, where it has to be dropped; the free-text line further
    // down uses the same input and must keep it.
    in.origin = QStringLiteral("bỏ qua");
    in.quantity = QStringLiteral("2");
    in.price = QStringLiteral("150000");
    in.vatPercent = 8;
    // The spaces at both ends are there to show that the note is stored untrimmed.
    in.note = QStringLiteral(" giao sớm ");
    struct Case {
        QString type;
        QString status;
    };
    for (const Case &c : QList<Case> { { OrderTypeNormal, "Nháp" }, { OrderTypeQuote, "Báo giá" },
             { OrderTypeForecast, "Dự trù" } }) {
        ctx.orderType = c.type;
        const data::ChiTietDonModel l
            = newOrderLine(LineFormMode::Order, towel, in, ctx, "TEMP-1-2", now);
        // Compared as a whole object, so a field set without reason fails as well as a missing
        // one. A new field in the model that newOrderLine() fills has to be added here.
        data::ChiTietDonModel expected;
        expected.uid = QStringLiteral("TEMP-1-2");
        expected.soPhieu = QStringLiteral("SG2-050324-47");
        expected.trangThai = c.status;
        expected.tenHang = QStringLiteral("Khăn tắm");
        expected.maHang = QStringLiteral("KT01");
        expected.donViTinh = QStringLiteral("Cái");
        expected.soLuongYeuCau = 2.0;
        expected.donGia = 150000;
        // 2 x 150000, and 8 % of that gives the VAT of 24000 below.
        expected.thanhTien = 300000;
        expected.soLuongThucGiao = 0.0;
        expected.chiNhanh = QStringLiteral("SG");
        expected.idHang = QStringLiteral("KT01 - Khăn tắm");
        expected.soLuongKhachNhan = 0.0;
        expected.duyet = QStringLiteral("Chưa xong");
        // Present but empty, which differs from absent: the optional holds a text, and the
        // comparison would tell the two apart.
        expected.xuatXuHangKhac = QString();
        expected.baoGia = QString();
        expected.hinhAnh = QStringLiteral("http://img.example.vn/kt01.png");
        expected.ghiChu = QStringLiteral(" giao sớm ");
        expected.phanTramVAT = 8;
        expected.vat = 24000;
        expected.tenKhachHang = QStringLiteral("Khách sạn Sen");
        expected.updateTime = QStringLiteral("2024-03-05 10:15:30");
        EXPECT_EQ(l, expected) << c.type.toStdString();
    }

    // Free-text goods: KHAC, no picture, the typed origin.
    ctx.orderType = OrderTypeNormal;
    in.name = QStringLiteral("Móc treo inox");
    // The goods id KHAC marks a free-text line. It comes from the product passed in, not from the
    // form, whose code is still KT01.
    const data::ChiTietDonModel free
        = newOrderLine(LineFormMode::Order, freeTextProduct(), in, ctx, "TEMP-1-3", now);
    EXPECT_EQ(free.idHang, QStringLiteral("KHAC"));
    EXPECT_EQ(free.hinhAnh, QString());
    EXPECT_EQ(free.xuatXuHangKhac, QStringLiteral("bỏ qua"));
    EXPECT_TRUE(isFreeTextLine(free));

    // Import/export: always a draft, the chosen quote user or the typed one;
    // no header gives absent header fields.
    in.quoteUser = QStringLiteral("Khác");
    in.customQuote = QStringLiteral("chị Mai");
    const data::ChiTietDonModel xnk
        = newOrderLine(LineFormMode::ImportExport, towel, in, LineContext {}, "TEMP-1-4", now);
    EXPECT_EQ(xnk.trangThai, QStringLiteral("Nháp"));
    EXPECT_EQ(xnk.baoGia, QStringLiteral("chị Mai"));
    // An empty context leaves these fields absent rather than empty, because such a line has no
    // order header to copy from.
    EXPECT_EQ(xnk.soPhieu, std::nullopt);
    EXPECT_EQ(xnk.chiNhanh, std::nullopt);
    EXPECT_EQ(xnk.duyet, QStringLiteral("Chưa xong"));
    // customQuote still holds "chị Mai", but it counts only while "Khác" is chosen, so the chosen
    // user is stored.
    in.quoteUser = QStringLiteral("kho.hn");
    EXPECT_EQ(newOrderLine(LineFormMode::ImportExport, towel, in, ctx, "T", now).baoGia,
        QStringLiteral("kho.hn"));
}

// An edit replaces what the form can change and works out the amount, VAT and time anew. What the
// form does not own, such as the id, branch, picture, delivered quantities and approval, must come
// through unchanged, or saving an edit would wipe what others recorded.
TEST(EntryRules, EditedLineKeepsItsOwnFields)
{
    // The stored values differ from those of a new line, for example 2.5 delivered instead of 0
    // and "Duyệt" instead of "Chưa xong", so a line rebuilt from scratch would be noticed. The
    // status is left absent for the first check.
    data::ChiTietDonModel stored;
    stored.uid = QStringLiteral("CT-88");
    stored.soPhieu = QStringLiteral("SG2-010324-11");
    stored.tenHang = QStringLiteral("Khăn tắm");
    stored.maHang = QStringLiteral("KT01");
    stored.donViTinh = QStringLiteral("Cái");
    stored.soLuongYeuCau = 3.0;
    stored.donGia = 100;
    stored.thanhTien = 300;
    stored.soLuongThucGiao = 2.5;
    stored.chiNhanh = QStringLiteral("DN");
    stored.idHang = QStringLiteral("KT01 - Khăn tắm");
    stored.soLuongKhachNhan = 1.0;
    stored.duyet = QStringLiteral("Duyệt");
    stored.xuatXuHangKhac = QStringLiteral("cũ");
    stored.baoGia = QStringLiteral("nv.hn");
    stored.hinhAnh = QStringLiteral("https://img.example.vn/kt01.png");
    stored.tenKhachHang = QStringLiteral("Khách sạn Sen");
    LineFormInput in;
    in.name = QStringLiteral("Khăn tắm");
    in.code = QStringLiteral("KT01");
    in.unit = QStringLiteral("Bộ");
    in.origin = QStringLiteral("mới");
    in.quantity = QStringLiteral("4");
    in.price = QStringLiteral("120");
    in.vatPercent = 10;
    const QDateTime now(QDate(2024, 3, 5), QTime(10, 15, 30));
    const data::ChiTietDonModel e = editedOrderLine(stored, in, OrderTypeNormal, now);
    EXPECT_EQ(e.uid, stored.uid);
    EXPECT_EQ(e.idHang, stored.idHang);
    EXPECT_EQ(e.chiNhanh, stored.chiNhanh);
    EXPECT_EQ(e.hinhAnh, stored.hinhAnh);
    EXPECT_EQ(e.soLuongThucGiao, 2.5);
    EXPECT_EQ(e.soLuongKhachNhan, 1.0);
    EXPECT_EQ(e.duyet, stored.duyet);
    EXPECT_EQ(e.baoGia, stored.baoGia);
    EXPECT_EQ(e.xuatXuHangKhac, QStringLiteral("cũ")); // a catalogue line keeps it
    EXPECT_EQ(e.trangThai, QStringLiteral("Nháp")); // it had none
    EXPECT_EQ(e.donViTinh, QStringLiteral("Bộ"));
    // 4 x 120, with 10 % VAT on it; the stored 300 must not survive.
    EXPECT_EQ(e.thanhTien, 480);
    EXPECT_EQ(e.vat, 48);
    EXPECT_EQ(e.updateTime, QStringLiteral("2024-03-05 10:15:30"));
    // A status that is already there stays for a normal order, while a quote sets its own over it.
    stored.trangThai = QStringLiteral("Gửi");
    EXPECT_EQ(editedOrderLine(stored, in, OrderTypeNormal, now).trangThai, QStringLiteral("Gửi"));
    EXPECT_EQ(
        editedOrderLine(stored, in, OrderTypeQuote, now).trangThai, QStringLiteral("Báo giá"));
    // Only the goods id changes, so this shows that it alone decides whether the typed origin
    // replaces the stored one.
    stored.idHang = QStringLiteral("KHAC");
    EXPECT_EQ(
        editedOrderLine(stored, in, OrderTypeNormal, now).xuatXuHangKhac, QStringLiteral("mới"));
}

// tongTien adds up the amounts, vat10 the VAT of the lines whatever their rate, and tongCong is
// the sum of both. Lines are removed by position because a new line's id is only temporary and a
// line may have none.
TEST(EntryRules, TotalsAndRemovalByPosition)
{
    const auto line
        = [](const char *name, std::optional<qint64> amount, std::optional<qint64> vat) {
              data::ChiTietDonModel l;
              l.tenHang = QString::fromUtf8(name);
              l.thanhTien = amount;
              l.vat = vat;
              return l;
          };
    QList<data::ChiTietDonModel> lines { line("a", 100, 10), line("b", 200, 0),
        line("c", 300, 30) };
    OrderTotals t = totalsOf(lines);
    // The extra brackets keep the commas of the lists from splitting the macro's arguments.
    EXPECT_EQ(
        (QList<qint64> { t.tongTien, t.vat10, t.tongCong }), (QList<qint64> { 600, 40, 640 }));
    // Positions count from 0, so this takes out "b" and leaves 100 + 300 with VAT 10 + 30.
    removePositions(lines, { 1 });
    t = totalsOf(lines);
    EXPECT_EQ(
        (QList<qint64> { t.tongTien, t.vat10, t.tongCong }), (QList<qint64> { 400, 40, 440 }));

    // Lines with an absent amount or VAT are part of the list, since totals have to count them as
    // 0.
    QList<data::ChiTietDonModel> four { line("1", 1, std::nullopt), line("2", std::nullopt, 2),
        line("3", 3, 3), line("4", 4, 4) };
    // Ticked in any order: the highest goes first, so the lower stay valid.
    removePositions(four, { 1, 3 });
    // ASSERT, because the next checks index into the list and must not run on a shorter one.
    // Removing position 1 first would have moved "4" from 3 to 2, and position 3 would no longer
    // exist.
    ASSERT_EQ(four.size(), 2);
    EXPECT_EQ(four[0].tenHang, QStringLiteral("1"));
    EXPECT_EQ(four[1].tenHang, QStringLiteral("3"));
    t = totalsOf(four);
    // Lines "1" and "3" are left: 1 + 3 for the amounts, and 3 for VAT as the first has none.
    EXPECT_EQ((QList<qint64> { t.tongTien, t.vat10, t.tongCong }), (QList<qint64> { 4, 3, 7 }));
    // Totals past 2^31.
    QList<data::ChiTietDonModel> big { line("x", 3000000000LL, 300000000LL),
        line("y", 3000000000LL, 0) };
    // A single amount of 3000000000 is already above the 32-bit limit of 2147483647, so both the
    // sums and the line fields need 64 bits.
    EXPECT_EQ(totalsOf(big).tongCong, 6300000000LL);
}

// Product search follows the customer search: part of a text is enough, case is ignored, accents
// count and an empty query returns everything in order.
TEST(EntryRules, ProductSearchAndTexts)
{
    const QList<data::DSHangModel> all { EntryHsTest::product(
                                             "P1", "KT-01", "Khăn tắm trắng", "SKU-7781"),
        EntryHsTest::product("P2", "DG-02", "Dép đi trong phòng", std::nullopt),
        EntryHsTest::product("P3", "BC-03", "Bàn chải", "sku-dg") };
    // The order of the result is kept, so the comparisons below check it too.
    const auto uids = [](const QList<data::DSHangModel> &l) {
        QStringList out;
        for (const auto &p : l)
            out << p.uid.value_or(QString());
        return out;
    };
    EXPECT_EQ(uids(searchProducts(all, "7781")), QStringList { "P1" }); // by sku, never shown
    // P2 matches by its code DG-02 and P3 by its sku "sku-dg", so one query has to look in several
    // fields and ignore case.
    EXPECT_EQ(uids(searchProducts(all, "dg")), (QStringList { "P2", "P3" }));
    EXPECT_EQ(uids(searchProducts(all, "KHĂN")), QStringList { "P1" });
    EXPECT_EQ(uids(searchProducts(all, "khan")), QStringList {});
    EXPECT_EQ(uids(searchProducts(all, "")), (QStringList { "P1", "P2", "P3" }));
    EXPECT_EQ(moneyVnd(1500000), QStringLiteral("1.500.000 VNĐ"));
    EXPECT_EQ(moneyVnd(0), QStringLiteral("0 VNĐ"));
    // A whole quantity keeps one decimal place, so 2 is written "2.0".
    EXPECT_EQ(quantityText(2), QStringLiteral("2.0"));
    EXPECT_EQ(quantityText(2.5), QStringLiteral("2.5"));
    // The text is the shortest that reads back as the same double. The sum is not exactly 0.3, so
    // its digits are shown instead of being rounded away.
    EXPECT_EQ(quantityText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}
