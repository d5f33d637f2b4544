// The warehouse dashboard: the month's receipts and issues, stock, expiring
// and slow-moving batches, the chart scale and texts, and the screen.

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QToolButton>

#include "hotel/trends/hs_xuhuongkho.h"
#include "hotel/trends/kho_dashboard.h"
#include "trends_screen_fixture.h"

namespace vx::test::trends {
namespace {

// The fixture's clock: 15 June 2024, 10:00.
const QDateTime khoNow(QDate(2024, 6, 15), QTime(10, 0));

// Quantity and receipt may be missing, as in a stored row. The receipt is a QString because one
// test passes Vietnamese text, which fromLatin1 would garble; the ids go through fromLatin1 and
// must stay plain ASCII.
tr::LoHangModel khoBatch(const char *id, std::optional<double> qty, std::optional<QString> received,
    std::optional<qint64> months = std::nullopt, const char *product = "P1", const char *kho = "K1")
{
    tr::LoHangModel b;
    b.loHangID = QString::fromLatin1(id);
    b.soLuongHienTai = qty;
    b.ngayNhap = received;
    b.hanSuDung = months;
    b.maHangID = QString::fromLatin1(product);
    b.khoHangID = QString::fromLatin1(kho);
    return b;
}

// The status decides the direction: "+" is a receipt and "-" an issue, and the tests below also
// pass other texts, which count as neither. The batch id is the only link to a warehouse, since a
// transaction carries none itself.
tr::GiaoDichKhoModel khoMove(
    const QString &day, const char *status, std::optional<double> qty, const char *batch)
{
    tr::GiaoDichKhoModel t;
    t.ngay = day;
    t.trangThai = QString::fromLatin1(status);
    t.soLuong = qty;
    t.loHangID = QString::fromLatin1(batch);
    return t;
}

// Days are counted from the fixed clock and not from the real date, so the limits never drift:
// khoDay(-91) is 2024-03-16.
QString khoDay(int daysFromToday)
{
    return khoNow.date().addDays(daysFromToday).toString("yyyy-MM-dd");
}

TEST(KhoDates, ReadFromTheStartAndCarryTheDayIntoTheNextMonth)
{
    // Only the leading date counts, and whatever follows it is ignored. A day past the end of its
    // month is carried over, so 29 February 2023 becomes 1 March; a text in another order gives no
    // date.
    EXPECT_EQ(tr::khoDate("2024-01-31"), QDate(2024, 1, 31));
    EXPECT_EQ(tr::khoDate("2024-01-31T08:00:00 anything"), QDate(2024, 1, 31));
    EXPECT_EQ(tr::khoDate("2023-02-29"), QDate(2023, 3, 1));
    EXPECT_FALSE(tr::khoDate("31/01/2024").has_value());
    EXPECT_FALSE(tr::khoDate("").has_value());

    // The months are added first and the surplus days then run on: 31 January plus one month is
    // "31 February", two days past the 29th in 2024, so 2 March. QDate::addMonths would stop at 29
    // February instead.
    EXPECT_EQ(tr::khoExpiryDate(QDate(2024, 1, 31), 1), QDate(2024, 3, 2));
    EXPECT_EQ(tr::khoExpiryDate(QDate(2023, 1, 31), 1), QDate(2023, 3, 3));
    EXPECT_EQ(tr::khoExpiryDate(QDate(2024, 11, 15), 3), QDate(2025, 2, 15));
    EXPECT_EQ(tr::khoExpiryDate(QDate(2024, 8, 31), 18), QDate(2026, 3, 3));

    // The list runs from the newest month to the oldest: three months ahead, the current one at
    // index 3, then twelve back, which makes 16.
    const QStringList months = tr::khoAvailableMonths(QDate(2024, 6, 15));
    ASSERT_EQ(months.size(), 16);
    EXPECT_EQ(months.first(), "2024-09");
    EXPECT_EQ(months[3], "2024-06");
    EXPECT_EQ(months.last(), "2023-06");
}

TEST(KhoTexts, QuantitiesTruncationAndFilterText)
{
    // Dots group the thousands and a comma starts the fraction, which has at most two digits and
    // no trailing zeros. Rounding comes before grouping, so 999.999 becomes "1.000", meaning one
    // thousand, and 0.004 becomes a plain "0".
    const struct {
        std::optional<double> v;
        const char *text;
    } cases[] = { { 1234567.891, "1.234.567,89" }, { std::nullopt, "0" }, { 1234.5, "1.234,5" },
        { 3, "3" }, { -2.5, "-2,5" }, { 0.004, "0" }, { 999.999, "1.000" } };
    for (const auto &c : cases)
        EXPECT_EQ(tr::khoQuantity(c.v), QString::fromLatin1(c.text)) << c.text;

    // The limit counts the kept characters without the three dots, so a name of 21 characters
    // comes out at 23, longer than it was. A name of exactly 20 is left alone.
    const QString name = QString::fromUtf8("Khăn tắm cotton 70x14"); // 21 characters
    ASSERT_EQ(name.size(), 21);
    EXPECT_EQ(tr::khoTruncate(name, 20), QString::fromUtf8("Khăn tắm cotton 70x1..."));
    EXPECT_EQ(tr::khoTruncate(name, 20).size(), 23);
    EXPECT_EQ(tr::khoTruncate(name.left(20), 20), name.left(20));

    // This row stands for all warehouses and has no id. Its name is spelled with a capital K,
    // unlike the expected "Tất cả kho", so the filter text cannot simply be copied from it.
    tr::KhoModel all, k1;
    all.tenKho = QString::fromUtf8("Tất cả Kho");
    k1.khoHangID = "K1";
    k1.tenKho = QString::fromUtf8("Kho Tân Bình");
    tr::DSHangModel p1;
    p1.uid = "P1";
    p1.tenSanPham = QString::fromUtf8("Dầu gội");
    const QList<tr::KhoModel> kho { all, k1 };
    const QList<tr::DSHangModel> products { p1 };
    // An unset filter gives the "all" wording, but an id that no row has gives an empty name. The
    // last row keeps these two cases apart.
    const struct {
        std::optional<QString> kho, product;
        const char *text;
    } filters[] = {
        { std::nullopt, std::nullopt, "(Tất cả kho, tất cả SP)" },
        { std::nullopt, "P1", "(Tất cả kho, Dầu gội)" },
        { "K1", std::nullopt, "(Kho Tân Bình, tất cả SP)" },
        { "K1", "P1", "(Kho Tân Bình, Dầu gội)" },
        { "K9", "P9", "(, )" },
    };
    for (const auto &f : filters)
        EXPECT_EQ(tr::khoStockFilterText({ "2024-06", f.kho, f.product }, kho, products),
            QString::fromUtf8(f.text));
}

TEST(KhoProcessing, MonthTotalsCountReceiptsAndIssuesOnlyButEveryDayWithAQuantity)
{
    tr::KhoInputs in;
    // The only known batch lies in K1. This lets the filtered runs below show which transactions
    // can be traced to a warehouse.
    in.allBatches = { khoBatch("B1", 10, "2024-06-01", std::nullopt, "P1", "K1") };
    in.allTransactions = {
        khoMove("2024-06-03", "+", 5, "B1"),
        khoMove("2024-06-03", "-", 2, "B1"),
        khoMove("2024-06-04", "?", 7, "B1"), // a day with empty bars
        khoMove("2024-06-05", "+", std::nullopt, "B1"), // no quantity: nowhere
        khoMove("2024-06-30", "+", 1, "B404"), // its batch is missing
        khoMove("2024-07-01", "+", 100, "B1"), // another month
        khoMove("junk", "+", 100, "B1"),
    };
    // Without a warehouse filter the batch need not be found, so B404 counts: 5 + 1 = 6 from two
    // receipts. Day 5 is absent because its quantity is missing, while day 4 is present with two
    // zeros because its status is neither receipt nor issue.
    const tr::KhoFigures all = tr::processWarehouseData(in, { "2024-06", {}, {} }, khoNow);
    EXPECT_DOUBLE_EQ(all.totalIn, 6);
    EXPECT_DOUBLE_EQ(all.totalOut, 2);
    EXPECT_EQ(all.inCount, 2);
    EXPECT_EQ(all.outCount, 1);
    EXPECT_EQ(all.dailyData.keys(), (QList<int> { 3, 4, 30 }));
    EXPECT_EQ(all.dailyData.value(3), (tr::DailyInOut { 5, 2 }));
    EXPECT_EQ(all.dailyData.value(4), (tr::DailyInOut { 0, 0 }));

    // A warehouse filter has to look up the batch to learn where it lies. B404 cannot be found, so
    // day 30 drops out and the receipts fall from 6 to 5.
    const tr::KhoFigures k1
        = tr::processWarehouseData(in, { "2024-06", QString("K1"), {} }, khoNow);
    EXPECT_DOUBLE_EQ(k1.totalIn, 5) << "the transaction without its batch is left out";
    EXPECT_EQ(k1.dailyData.keys(), (QList<int> { 3, 4 }));
    const tr::KhoFigures k2
        = tr::processWarehouseData(in, { "2024-06", QString("K2"), {} }, khoNow);
    EXPECT_TRUE(k2.dailyData.isEmpty());

    // Unknown statuses alone still give days, so the chart has columns but no height. Its scale
    // must then fall back to 10, as a top of zero would leave no range to draw in.
    tr::KhoInputs others;
    others.allTransactions
        = { khoMove("2024-06-03", "x", 5, "B1"), khoMove("2024-06-09", "", 3, "B1") };
    const tr::KhoFigures o = tr::processWarehouseData(others, { "2024-06", {}, {} }, khoNow);
    EXPECT_EQ(o.dailyData.size(), 2);
    EXPECT_DOUBLE_EQ(o.totalIn + o.totalOut, 0);
    EXPECT_DOUBLE_EQ(tr::khoChartModel(o.dailyData).maxY, 10);
}

TEST(KhoProcessing, ExpiringBatchesWithinNinetyDaysSoonestFirst)
{
    tr::KhoInputs in;
    // One month of shelf life: the receipt a month before the expiry.
    const auto expiring = [](const char *id, int expiryFromToday) {
        const QDate expiry = khoNow.date().addDays(expiryFromToday);
        return khoBatch(id, 5, expiry.addMonths(-1).toString("yyyy-MM-dd"), 1);
    };
    // The clock stands at 10:00 and an expiry counts from midnight, so each future batch has ten
    // hours less than its offset, and the part day is cut off. The cut goes towards zero: -200
    // days and 10 hours stays -200, not -201. The last three are kept out by an empty stock, an
    // unreadable receipt and a shelf life of 0 months.
    in.allBatches = {
        expiring("in91", 91), // 90 days 14 hours: 90, listed
        expiring("out92", 92), // 91: not listed
        expiring("red30", 30), // 29: red
        expiring("orange31", 31), // 30: orange
        expiring("gone200", -200),
        expiring("tomorrow", 1), // 0
        khoBatch("empty", 0, "2024-06-01", 1),
        khoBatch("unreadable", 5, "01/06/2024", 1),
        khoBatch("noShelfLife", 5, "2024-06-01", 0),
    };
    const tr::KhoFigures f = tr::processWarehouseData(in, { "2024-06", {}, {} }, khoNow);
    QStringList ids;
    QList<int> days;
    // Both optionals are read without a check, so a listed batch must carry its id and its day
    // count.
    for (const auto &b : f.expiringBatches) {
        ids << *b.batch.loHangID;
        days << *b.daysUntilExpiry;
    }
    EXPECT_EQ(ids, (QStringList { "gone200", "tomorrow", "red30", "orange31", "in91" }));
    EXPECT_EQ(days, (QList<int> { -200, 0, 29, 30, 90 }));
    // The stock is summed over all batches, listed as expiring or not: eight of them hold 5, and
    // the empty one adds nothing.
    EXPECT_DOUBLE_EQ(f.totalCurrentStock, 5 * 8);
}

TEST(KhoProcessing, SlowMovingFromTheLastIssueElseTheReceipt)
{
    tr::KhoInputs in;
    // The two issued batches have the same old receipt, so only their last issue can tell them
    // apart. The unreadable one has neither an issue nor a usable receipt, and with no date to
    // count from it is not listed.
    in.allBatches = {
        khoBatch("issued91", 5, khoDay(-400)),
        khoBatch("issued90", 5, khoDay(-400)),
        khoBatch("never100", 5, khoDay(-100)),
        khoBatch("unreadable", 5, "hôm qua"),
        khoBatch("zero", 0, khoDay(-400)),
        khoBatch("negative", -3, khoDay(-400)),
    };
    // The latest readable issue wins, whatever the order: of -200 and -91 it is -91. The receipt
    // ten days ago must not restart the count, or issued91 would vanish from the list. An idle
    // time of exactly 90 days is not yet slow, 91 is.
    in.allTransactions = {
        khoMove(khoDay(-200), "-", 1, "issued91"), khoMove(khoDay(-91), "-", 1, "issued91"),
        khoMove("not a day", "-", 1, "issued91"), khoMove(khoDay(-90), "-", 1, "issued90"),
        khoMove(khoDay(-10), "+", 1, "issued91"), // a receipt is no issue
    };
    // The goods row exists but has no name, and no warehouse rows are given at all. The two
    // fallback texts below depend on this difference.
    tr::DSHangModel p1;
    p1.uid = "P1";
    in.allProducts = { p1 };
    const tr::KhoFigures f = tr::processWarehouseData(in, { "2024-06", {}, {} }, khoNow);
    // never100 counts from its receipt 100 days ago, issued91 from its issue 91 days ago, so the
    // batch with the older date leads although its receipt is the younger one.
    ASSERT_EQ(f.slowMovingBatches.size(), 2);
    EXPECT_EQ(*f.slowMovingBatches[0].batch.loHangID, "never100")
        << "idle since the older date first";
    EXPECT_FALSE(f.slowMovingBatches[0].lastIssueDate.has_value());
    EXPECT_EQ(*f.slowMovingBatches[1].batch.loHangID, "issued91");
    EXPECT_EQ(f.slowMovingBatches[1].lastIssueDate, khoNow.date().addDays(-91));
    EXPECT_EQ(f.slowMovingBatches[1].productName, "N/A (P1)") << "a goods row without a name";
    EXPECT_EQ(f.slowMovingBatches[1].khoName, "N/A") << "no warehouse row";
    // A negative quantity is never listed as slow-moving, yet it still lowers the stock: four
    // batches of 5 less 3 make 17.
    EXPECT_DOUBLE_EQ(f.totalCurrentStock, 5 * 4 + 0 - 3);
}

TEST(KhoChart, ScaleAndLabels)
{
    QMap<int, tr::DailyInOut> daily;
    // The issue column is 13 on day 9 and zero elsewhere, so the receipts' 17 sets the top. The
    // scale adds a fifth to the larger of the two columns before rounding.
    for (int d = 1; d <= 17; ++d)
        daily.insert(d, { double(d), 13.0 * (d == 9) });
    const tr::KhoChartModel m = tr::khoChartModel(daily);
    // max 17 → round(20.4) = 20; grid every 4; step 4.
    EXPECT_DOUBLE_EQ(m.maxY, 20);
    EXPECT_DOUBLE_EQ(m.gridStep, 4);
    QStringList left;
    for (const auto &l : m.leftLabels)
        left << l.second;
    // The grid splits the top into five equal parts, which makes six labels including 0. Here each
    // part is 4 and meets the label step, so none is blank.
    EXPECT_EQ(left, (QStringList { "0", "4", "8", "12", "16", "20" }));
    ASSERT_EQ(m.bottomLabels.size(), 17);
    EXPECT_EQ(m.bottomLabels[0], " 1");
    EXPECT_EQ(m.bottomLabels[1], " 2");
    EXPECT_EQ(m.bottomLabels[2], "");
    EXPECT_EQ(m.bottomLabels[15], " 16");
    EXPECT_EQ(m.bottomLabels[16], " 17") << "the last day keeps its label";

    // Only two days exist, and the days between them get no column. The grid lines fall at 3.2,
    // 6.4, 9.6 and 12.8; none is a multiple of the step 4, so their labels stay empty while the
    // top keeps its own.
    QMap<int, tr::DailyInOut> uneven { { 2, { 13, 0 } }, { 5, { 0, 1 } } };
    const tr::KhoChartModel u = tr::khoChartModel(uneven);
    // max 13 → round(15.6) = 16; grid 3.2; step 4: only 0 and the top.
    EXPECT_DOUBLE_EQ(u.maxY, 16);
    QStringList labels;
    for (const auto &l : u.leftLabels)
        labels << l.second;
    EXPECT_EQ(labels, (QStringList { "0", "", "", "", "", "16" }));
    EXPECT_EQ(u.bottomLabels, (QStringList { " 2", " 5" }));
}

class KhoScreen : public TrendScreenTest {
protected:
    // The row is looked up afresh on each call, so the text is right even if the content was
    // rebuilt after a filter change. A missing row gives a marker text, which makes the comparison
    // fail with a readable message instead of crashing.
    QString rowValue(HSXuHuongKHOScreen *s, const char *row)
    {
        QWidget *w = s->content()->findChild<QWidget *>(QString::fromLatin1(row));
        return w ? w->findChild<QLabel *>("summaryValue")->text() : QString("(no row)");
    }
};

TEST_F(KhoScreen, EmptyTablesShowZerosAndEmptyTexts)
{
    auto *screen = new HSXuHuongKHOScreen;
    showPage(screen);
    // Loading ends after the page is shown, so the labels may be read only once this flag has
    // dropped. The other screen tests wait in the same way.
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
    EXPECT_TRUE(screen->refreshButton()->isEnabled());
    EXPECT_EQ(rowValue(screen, "totalInRow"), "0 (0 GD)");
    EXPECT_EQ(rowValue(screen, "totalOutRow"), "0 (0 GD)");
    EXPECT_EQ(rowValue(screen, "changeRow"), "0");
    EXPECT_EQ(rowValue(screen, "stockRow"), "0");
    // Each empty section shows a label of its own in place of the chart or table, so finding the
    // label proves that the empty branch was taken.
    EXPECT_NE(screen->content()->findChild<QLabel *>("noDailyData"), nullptr);
    EXPECT_NE(screen->content()->findChild<QLabel *>("noExpiring"), nullptr);
    EXPECT_NE(screen->content()->findChild<QLabel *>("noSlowMoving"), nullptr);
    // With no warehouse rows the box still holds the entry for all of them, so there is always
    // something to choose.
    EXPECT_EQ(screen->content()->findChild<QComboBox *>("khoBox")->count(), 1);
    EXPECT_EQ(screen->content()->findChild<QComboBox *>("khoBox")->itemText(0), "Tất cả Kho");
    EXPECT_EQ(
        screen->content()->findChild<QComboBox *>("productBox")->itemText(0), "Tất cả Sản phẩm");
    EXPECT_EQ(screen->content()->findChild<QComboBox *>("monthBox")->currentText(), "2024-06");
}

TEST_F(KhoScreen, AFailedReadIsToldAndEndsTheLoading)
{
    sql("ALTER TABLE lohang RENAME TO lohang_gone");
    auto *screen = new HSXuHuongKHOScreen;
    showPage(screen);
    // The flag must drop on failure too. If it stayed set, this wait would fail and the refresh
    // button could not be used to try again.
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi tải dữ liệu ban đầu: "))
        << nav->lastSnackBarText().toStdString();
    EXPECT_TRUE(screen->refreshButton()->isEnabled());
}

TEST_F(KhoScreen, FiltersRecomputeWithoutReadingAgain)
{
    sql("INSERT INTO kho (khoHangID, tenKho) VALUES ('K1', 'Kho Tân Bình'), ('K2', 'Kho Long "
        "Biên')");
    sql("INSERT INTO dshang (uid, TenSanPham) VALUES ('P1', 'Khăn tắm cotton 70x140 loại dày'), "
        "('P2', 'Dầu gội')");
    // B1 expires on 20 June, a month after its receipt, and so lands in the expiring table. B2 is
    // good for 24 months, until January 2026, and stays out of it, which leaves B1 in row 0.
    sql("INSERT INTO lohang (loHangID, soLuongHienTai, ngayNhap, hanSuDung, maHangID, khoHangID) "
        "VALUES "
        "('B1', 120.5, '2024-05-20', 1, 'P1', 'K1'), ('B2', 40, '2024-01-02', 24, 'P2', 'K2')");
    sql("INSERT INTO giaodikhkho (giaoDichID, ngay, trangThai, loHangID, soLuong) VALUES "
        "('G1', '2024-06-03', '+', 'B1', 1000.25), ('G2', '2024-06-04', '-', 'B2', 10), "
        "('G3', '2024-06-04', '-', 'B1', 3)");
    auto *screen = new HSXuHuongKHOScreen;
    showPage(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
    // Issues of both batches add up, 10 + 3 = 13, and the change is 1000.25 - 13 = 987.25. The
    // stock comes from the batches' own quantities, 120.5 + 40, and not from the transactions.
    EXPECT_EQ(rowValue(screen, "totalInRow"), "1.000,25 (1 GD)");
    EXPECT_EQ(rowValue(screen, "totalOutRow"), "13 (2 GD)");
    EXPECT_EQ(rowValue(screen, "changeRow"), "987,25");
    EXPECT_EQ(rowValue(screen, "stockRow"), "160,5");
    auto *expiring = screen->content()->findChild<QTableView *>("expiringTable");
    ASSERT_NE(expiring, nullptr);
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return expiring->model()->index(row, column).data(role);
    };
    EXPECT_EQ(cell(0, 0).toString(), "Khăn tắm cotton 70x1...");
    // The tooltip is rich text, so it is turned back into plain text before comparing; markup or
    // escapes in it would otherwise break the match.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(cell(0, 0, Qt::ToolTipRole).toString()).toPlainText(),
        "Khăn tắm cotton 70x140 loại dày")
        << "the whole name, shown as written";
    EXPECT_EQ(cell(0, 5).toString(), "20/06/2024");
    // From 15 June at 10:00 to midnight on 20 June is 4 days and 14 hours, shown as 4. That is
    // below 30, so the figure is red and bold.
    EXPECT_EQ(cell(0, 6).toString(), "4");
    EXPECT_EQ(cell(0, 6, Qt::ForegroundRole).value<QBrush>().color(), QColor(0xF4, 0x43, 0x36));
    EXPECT_TRUE(cell(0, 6, Qt::FontRole).value<QFont>().bold());
    ASSERT_NE(screen->content()->findChild<QChartView *>("dailyChart"), nullptr);
    screenshot("kho_dashboard");

    // Nothing is read again: a row added now stays unseen until a refresh.
    sql("INSERT INTO giaodikhkho (giaoDichID, ngay, trangThai, loHangID, soLuong) VALUES "
        "('G4', '2024-06-05', '+', 'B2', 7)");
    screen->chooseKho(QString("K2"));
    EXPECT_EQ(rowValue(screen, "totalInRow"), "0 (0 GD)");
    EXPECT_EQ(rowValue(screen, "totalOutRow"), "10 (1 GD)");
    EXPECT_EQ(screen->content()
                  ->findChild<QWidget *>("stockRow")
                  ->findChild<QLabel *>("summarySubText")
                  ->text(),
        "(Kho Long Biên, tất cả SP)");
    // No transaction lies in May, so the totals drop to zero, while the stock stays at the 40 of
    // B2.
    screen->chooseMonth("2024-05");
    EXPECT_EQ(rowValue(screen, "totalOutRow"), "0 (0 GD)");
    EXPECT_EQ(rowValue(screen, "stockRow"), "40") << "the month does not change the stock";

    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
    // The month goes back to June so that the new receipt can show. K2 must still be chosen:
    // without that filter the total would be 1.007,25 from two receipts.
    screen->chooseMonth("2024-06");
    EXPECT_EQ(rowValue(screen, "totalInRow"), "7 (1 GD)") << "the filters survive a refresh";
}

} // namespace
} // namespace vx::test::trends

TEST_F(KhoScreen, BatchTablesFitTheirColumnsAsAFitOverEveryCellWould)
{
    // The names are picked for width, not length: a row of W is wider than a longer row of i, so a
    // fit that goes by character count would choose the wrong cell. The flower lies outside the
    // basic plane and takes two QChars.
    sql("INSERT INTO kho (khoHangID, tenKho) VALUES ('K1', 'Kho Tân Bình'), ('K2', 'ĐÔNG ANH MMM')");
    sql("INSERT INTO dshang (uid, TenSanPham) VALUES ('P1', 'Dầu gội'), ('P2', 'WWWWWWWWWWWWWWWWWWWWWW'), "
        "('P3', 'iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii'), ('P4', 'Khăn 🌸')");
    // Each round adds one batch per table. B expires on 20 June and was received too recently to
    // be slow; S has been idle for 165 days but keeps until 2026. The single wide quantity sits in
    // the middle, at 21, so measuring only the first or last rows would miss it.
    for (int i = 0; i < 40; ++i)
        sql(QString("INSERT INTO lohang (loHangID, soLuongHienTai, ngayNhap, hanSuDung, maHangID,"
                    " khoHangID) VALUES ('B%1', %2, '2024-05-20', 1, 'P%3', 'K%4'), ('S%1', 5,"
                    " '2024-01-02', 24, 'P%3', 'K%4')")
                .arg(i)
                .arg(i == 21 ? 1234567.5 : 5)
                .arg(i % 4 + 1)
                .arg(i % 2 + 1));
    auto *screen = new HSXuHuongKHOScreen;
    showPage(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
    // Layout work may still be queued when loading ends, so it is run before the sizes are taken.
    QCoreApplication::processEvents();
    for (const char *name : { "expiringTable", "slowMovingTable" }) {
        auto *t = screen->content()->findChild<QTableView *>(name);
        ASSERT_NE(t, nullptr) << name;
        ASSERT_EQ(t->model()->rowCount(), 40) << name;
        // The screen's own sizes are stored before the reference fit runs on the same table, so
        // that fit cannot alter what is compared.
        const TableSizes fitted = tableSizes(t);
        EXPECT_EQ(fitted, tableSizesFittedByQt(t, false)) << name;
        EXPECT_EQ(fitted.heights[0], t->verticalHeader()->defaultSectionSize()) << name;
    }
    auto *expiring = screen->content()->findChild<QTableView *>("expiringTable");
    expiring->parentWidget()->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/kho_fitted_expiring.png"));
}

TEST_F(KhoScreen, BatchTablesHoldTheSameWidgetsForFiveOrFiveHundredBatches)
{
    sql("INSERT INTO kho (khoHangID, tenKho) VALUES ('K1', 'Kho Tân Bình')");
    sql("INSERT INTO dshang (uid, TenSanPham) VALUES ('P1', 'Dầu gội')");
    // Each call empties the batch table and opens a new screen, so two calls differ only in the
    // number of batches. The checks inside are EXPECT because ASSERT returns without a value and
    // would not compile in a lambda that returns a count; a missing table is answered with -1.
    const auto widgetsFor = [&](int batches) {
        sql("DELETE FROM lohang");
        for (int i = 0; i < batches; ++i)
            sql(QString("INSERT INTO lohang (loHangID, soLuongHienTai, ngayNhap, hanSuDung, maHangID,"
                        " khoHangID) VALUES ('B%1', 5, '2024-05-20', 1, 'P1', 'K1'), ('S%1', 5,"
                        " '2024-01-02', 24, 'P1', 'K1')")
                    .arg(i));
        auto *screen = new HSXuHuongKHOScreen;
        showPage(screen);
        EXPECT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
        QCoreApplication::processEvents();
        auto *expiring = screen->content()->findChild<QTableView *>("expiringTable");
        auto *slow = screen->content()->findChild<QTableView *>("slowMovingTable");
        EXPECT_TRUE(expiring && slow);
        if (!expiring || !slow)
            return qsizetype(-1);
        EXPECT_EQ(expiring->model()->rowCount(), batches);
        EXPECT_EQ(slow->model()->rowCount(), batches);
        // The last row is checked because it is the one most likely to lie outside the visible
        // part. Its colour must come from the model, with no widget made for the cell.
        EXPECT_EQ(slow->model()->index(batches - 1, 5).data(Qt::ForegroundRole).value<QBrush>().color(),
            QColor(0x60, 0x7D, 0x8B));
        // All widgets below the screen are counted, not just those of the tables, so a widget per
        // row or cell would show up wherever it was attached.
        return screen->findChildren<QWidget *>().size();
    };
    // The small count is the yardstick. With one widget per row, 500 batches would add 495 to each
    // table.
    const qsizetype few = widgetsFor(5);
    EXPECT_EQ(widgetsFor(500), few);
}
