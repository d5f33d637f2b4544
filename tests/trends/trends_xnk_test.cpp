// The import/export commitment dashboard: the months offered, the sold
// quantities behind each commitment row, the totals and rates with their
// colours, the daily chart and the screen.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <stdexcept>

#include "hotel/trends/hs_xuhuongxnk.h"
#include "trends_screen_fixture.h"

namespace vx::test::trends {
namespace {

const QColor XnkGreen(0x4C, 0xAF, 0x50);
const QColor XnkOrange(0xFF, 0x98, 0x00);
const QColor XnkRed(0xF4, 0x43, 0x36);

// A Qt message handler is a plain function and cannot capture, so the collected lines and the
// previous handler live at namespace scope. Whoever collects must clear the list first, since it
// outlives a single test.
QStringList xnkConsole;
QtMessageHandler xnkPrevious = nullptr;
// Keeps the text of the dashboard's own logging category and hands everything else to the handler
// that was installed before, so unrelated messages still reach the test log.
void xnkCollect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The category is a C string that may be null, hence the check first; wrapping it in
    // QByteArray compares the characters instead of the pointers.
    if (context.category && QByteArray(context.category) == "vx.hotel.trends.xnk")
        xnkConsole << text;
    else if (xnkPrevious)
        xnkPrevious(type, context, text);
}

TEST(XnkMonths, NineteenMonthsNewestFirstAndTheSalesMonthsAfterThem)
{
    // Nineteen is six months ahead, the month of the given day and twelve months back. From June
    // 2024 that runs from December 2024 down to June 2023, which puts the current month at index
    // 6.
    const QStringList months = tr::xnkAvailableMonths(QDate(2024, 6, 15));
    ASSERT_EQ(months.size(), 19);
    EXPECT_EQ(months.first(), "2024-12");
    EXPECT_EQ(months[6], "2024-06");
    EXPECT_EQ(months.last(), "2023-06");
    EXPECT_EQ(tr::xnkFormattedMonth("2024-12", 0), "12/2024");
    // The second argument is an offset in months, and it has to carry into the next year: December
    // 2024 plus 1 is 01/2025.
    EXPECT_EQ(tr::xnkFormattedMonth("2024-12", 1), "01/2025");
    EXPECT_EQ(tr::xnkFormattedMonth("2024-12", 2), "02/2025");
    EXPECT_EQ(tr::xnkFormatDate(QDate(2024, 7, 5)), "05/07/2024");

    tr::ChiTietDonModel a, b, c, none, empty;
    a.baoGia = "minh";
    b.baoGia = "Lan";
    c.baoGia = "minh";
    empty.baoGia = QString();
    // Neither the model left as constructed nor the one with a null name adds an entry. "Lan"
    // comes before "minh" because the capital L (76) has a lower code than m (109).
    EXPECT_EQ(tr::xnkSaleAgents({ a, b, c, none, empty }), (QStringList { "Lan", "minh" }))
        << "repeats by exact text, sorted by character code";
}

TEST(XnkRates, RowRatesTheirColoursAndWholeParts)
{
    // The rate is committed over sold, not the other way round: 50 committed against 40 sold gives
    // 125.0%. With nothing sold the division is impossible and the rate is 0, even though 5 were
    // committed.
    const struct {
        double committed, sold;
        const char *text;
        QColor colour;
    } cases[] = { { 50, 40, "125.0%", XnkGreen }, { 40, 40, "100.0%", XnkGreen },
        { 20, 40, "50.0%", XnkOrange }, { 5, 0, "0.0%", XnkRed }, { 0, 7, "0.0%", XnkRed } };
    for (const auto &c : cases) {
        tr::XNKItemData row;
        // Just the first sales month is filled in, because the rate is measured against that month
        // alone. The dashboard row with 50 committed and 40, 30 and 12.7 sold likewise shows
        // 125.0%.
        row.committedQuantity = c.committed;
        row.actualMonth0 = c.sold;
        const double rate = tr::xnkRowRate(row);
        EXPECT_EQ(tr::xnkRateText(rate), c.text) << c.committed << "/" << c.sold;
        EXPECT_EQ(tr::xnkRateColour(rate), c.colour) << c.text;
    }
    EXPECT_EQ(tr::xnkWhole(12.7), "12");
    // The fraction is cut off towards zero, not rounded, and a result of zero carries no minus
    // sign.
    EXPECT_EQ(tr::xnkWhole(-0.5), "0");
    EXPECT_EQ(tr::xnkWhole(1234567), "1234567");
    // A quantity past 64 bits shows its own digits, never a wrapped number.
    EXPECT_EQ(tr::xnkWhole(1e20), "100000000000000000000");
    EXPECT_EQ(tr::xnkWhole(-1e20), "-100000000000000000000");
    // 1e300 has no exact double, so the digits of the nearest one stop being zeros part of the way
    // along. The text must be those exact digits, not a 1 padded with zeros.
    EXPECT_TRUE(tr::xnkWhole(1e300).startsWith("1000000000000000052504760255204420248704468"));
    // Infinity has no digits to show and falls back to 0.
    EXPECT_EQ(tr::xnkWhole(std::numeric_limits<double>::infinity()), "0");

    // Each bar is labelled with the day part of its date. The axis ends a fifth above the highest
    // bar, 30 × 1.2 = 36, while its labels stop at 30.
    const tr::XnkBarModel m = tr::xnkBarModel({ { "2024-07-20", 30 }, { "2024-07-05", 10 } });
    EXPECT_EQ(m.bottomLabels, (QStringList { "20", "05" })) << "in the order first met";
    EXPECT_EQ(m.values, (QList<double> { 30, 10 }));
    EXPECT_DOUBLE_EQ(m.maxY, 36);
    QStringList left;
    for (const auto &[v, text] : m.leftLabels)
        left << text;
    EXPECT_EQ(left, (QStringList { "0 SP", "10 SP", "20 SP", "30 SP" }));
}

// Writes orders and their lines straight into the tables the dashboard reads, so each test decides
// exactly which spellings, dates and gaps the calculation meets.
class XnkData : public TrendScreenTest {
protected:
    // The two dates serve different sides: ngay places a commitment order in its month, while the
    // status time, at, places a finished sales order. Without at the column is bound as NULL.
    void order(const char *number, const char *creator, const char *status, const char *ngay,
        const char *at = nullptr)
    {
        sql("INSERT INTO donhang (soPhieu, nguoiTao, trangThai, ngay, thoiGianCapNhatTrangThai) "
            "VALUES (?, ?, ?, ?, ?)",
            { QString::fromLatin1(number), QString::fromUtf8(creator), QString::fromUtf8(status),
                QString::fromLatin1(ngay), at ? QVariant(QString::fromLatin1(at)) : QVariant() });
    }
    // The product, quantity, agent and note can each be left out, which stores NULL. Sales lines
    // name no agent here; their seller is the creator of the order.
    void line(const char *uid, const char *number, const char *idHang, std::optional<double> qty,
        const char *agent = nullptr, const char *note = nullptr)
    {
        const auto text = [](const char *s) {
            return s ? QVariant(QString::fromUtf8(s)) : QVariant();
        };
        sql("INSERT INTO chitietdon (uid, soPhieu, idHang, soLuongYeuCau, baoGia, ghiChu) VALUES "
            "(?, ?, ?, ?, ?, ?)",
            { QString::fromLatin1(uid), QString::fromLatin1(number), text(idHang),
                qty ? QVariant(*qty) : QVariant(), text(agent), text(note) });
    }

    // December 2024's commitments of "Lan" and "Minh", and what "lan" sold
    // (written in three ways) in December, January and February.
    void december()
    {
        // P1 is the one product in the goods table. P2 is missing from it, so Minh's row has to
        // fall back to the name for an unknown product.
        sql("INSERT INTO dshang (uid, TenSanPham, ThuongHieu) VALUES ('P1', 'Khăn tắm', 'Bông "
            "Việt')");
        order("C1", "LAN", "Hoàn thành", "2024-12-01", "2024-12-05 10:00:00");
        line("C1a", "C1", "P1", 40);
        line("C1b", "C1", "p1", 99); // another product id
        // The status is in capitals with Vietnamese accents, so it matches only if case is folded
        // for all of Unicode; SQLite's built-in lower() folds ASCII letters alone. The order
        // counts for January, the second sales month.
        order("C2", "lan", "HOÀN THÀNH", "2025-01-02", "2025-01-10T08:00:00");
        line("C2a", "C2", "P1", 30);
        // The status time is in the compact form without dashes or colons, and must still be read
        // as 3 February, the third sales month.
        order("C3", "Lan", "hoàn thành", "2025-02-01", "20250203T090000");
        line("C3a", "C3", "P1", 12.7);
        order("C4", "lan", "Hoàn thành", "2025-03-01", "2025-03-01 00:00:00"); // too late
        line("C4a", "C4", "P1", 1000);
        // A quotation is not a finished sale. Its 1000 pieces fall in the first sales month and
        // would swamp the expected 40 if the status were ignored.
        order("C5", "lan", "Báo giá", "2024-12-01", "2024-12-05 10:00:00");
        line("C5a", "C5", "P1", 1000);

        order("X1", "quanly", "XNK Đặt hàng đã duyệt", "2024-12-01");
        line("X1a", "X1", "P1", 50, "Lan", "2024-12-20 ghi chú");
        line("X1b", "X1", "P1", 20, "Lan", "2024-12-05");
        // The promised date lies in January, yet the line belongs to December's figures, because
        // the order's date picks the month and not the date in the note.
        line("X1c", "X1", "P2", 10, "Minh", "2025-01-15");
        line("X1d", "X1", "P1", 5, "Lan", "");
        // A note that does not start with a date gives no committed date, so this line yields no
        // row.
        line("X1e", "X1", "P1", 5, "Lan", "giao sau Tết");
        line("X1f", "X1", nullptr, 5, "Lan", "2024-12-07"); // no product: skipped
        line("X1g", "X1", "P1", 5, "", "2024-12-07");
        line("X1h", "X1", "P1", std::nullopt, "Lan", "2024-12-07");
        // This order has no lines but still counts as approved. Its lower-case status and compact
        // date on the last day of December test both comparisons.
        order("X2", "quanly", "xnk đặt hàng đã duyệt", "20241231T0800");
        order("X3", "quanly", "XNK Đặt hàng đã duyệt", "2025-01-01");
        line("X3a", "X3", "P1", 7, "Lan", "2025-01-02");
        // One second before December starts: together with X3 on 1 January it marks both ends of
        // the month.
        order("X4", "quanly", "XNK Đặt hàng đã duyệt", "2024-11-30T23:59:59");
        order("X5", "quanly", "XNK Đặt hàng", "2024-12-10");
        line("X5a", "X5", "P1", 7, "Lan", "2024-12-11");
    }
};

TEST_F(XnkData, CommitmentsAgainstWhatTheSameSalesPersonSold)
{
    december();
    xnkConsole.clear();
    // Installed around this single calculation and put back before the checks, so the list holds
    // what that run logged and nothing later.
    xnkPrevious = qInstallMessageHandler(xnkCollect);
    tr::SalesTables tables;
    tr::XnkFigures f;
    run(tr::xnkCalculateStats(tables, "2024-12", QString("Tất cả"), f));
    qInstallMessageHandler(xnkPrevious);

    EXPECT_EQ(f.approvedOrderCount, 2);
    ASSERT_EQ(f.xnkItems.size(), 3);
    const tr::XNKItemData &early = f.xnkItems[0], &late = f.xnkItems[1], &minh = f.xnkItems[2];
    EXPECT_EQ(early.committedDate, QDate(2024, 12, 5)) << "rows by committed date";
    EXPECT_EQ(late.committedDate, QDate(2024, 12, 20)) << "the note after the date is ignored";
    EXPECT_EQ(minh.committedDate, QDate(2025, 1, 15));
    EXPECT_DOUBLE_EQ(late.actualMonth0, 40) << "the agent in any case, the product id exactly";
    EXPECT_DOUBLE_EQ(late.actualMonth1, 30);
    EXPECT_DOUBLE_EQ(late.actualMonth2, 12.7);
    EXPECT_EQ(tr::xnkWhole(late.actualMonth2), "12");
    EXPECT_EQ(late.productName, "Khăn tắm");
    EXPECT_EQ(late.brand, QString("Bông Việt"));
    EXPECT_EQ(late.saleAgent, "Lan");
    EXPECT_EQ(minh.productName, "Không rõ sản phẩm");
    EXPECT_FALSE(minh.brand.has_value());
    EXPECT_DOUBLE_EQ(minh.actualMonth0, 0);

    // 50 and 20 for Lan and 10 for Minh. The lines of X3 and X5, 7 pieces each, stay out.
    EXPECT_DOUBLE_EQ(f.totalCommitted, 80);
    EXPECT_DOUBLE_EQ(f.totalActual, 80) << "each of the two rows adds the same 40";
    EXPECT_DOUBLE_EQ(f.completionRate, 100);
    // The chart's days keep the order in which the lines were read, so 20 December from X1a comes
    // first, unlike the rows above, which are sorted by date.
    EXPECT_EQ(f.dailyCommitted.keys(), (QStringList { "2024-12-20", "2024-12-05", "2025-01-15" }));
    EXPECT_EQ(xnkConsole, (QStringList { "Skipping XNK line X1f of order X1: no idHang" }));
    EXPECT_EQ(f.skippedLines, 1) << "the skipped line is counted for the screen";

    // One sales person, exactly as written: nothing was sold of the product.
    run(tr::xnkCalculateStats(tables, "2024-12", QString("Minh"), f));
    // The number of approved orders does not depend on the chosen sales person; the rows and
    // totals do.
    EXPECT_EQ(f.approvedOrderCount, 2);
    ASSERT_EQ(f.xnkItems.size(), 1);
    EXPECT_DOUBLE_EQ(f.totalActual, 0);
    EXPECT_DOUBLE_EQ(f.completionRate, 0) << "nothing sold gives 0 whatever was committed";
    // The filter on the sales person compares case exactly, although the sold quantities are
    // matched to a seller in any case.
    run(tr::xnkCalculateStats(tables, "2024-12", QString("minh"), f));
    EXPECT_TRUE(f.xnkItems.isEmpty());
    run(tr::xnkCalculateStats(tables, "2024-12", std::nullopt, f));
    EXPECT_TRUE(f.xnkItems.isEmpty());

    // A month without approved orders.
    run(tr::xnkCalculateStats(tables, "2024-10", QString("Tất cả"), f));
    // The same figures object is used again and still holds 2 approved orders from the run before,
    // so the calculation has to reset it.
    EXPECT_EQ(f.approvedOrderCount, 0);
    EXPECT_TRUE(f.dailyCommitted.isEmpty());
    EXPECT_DOUBLE_EQ(f.totalCommitted + f.totalActual + f.completionRate, 0);
}

// Can fail the next reads of every line.
class FlakyLineTables final : public tr::SalesTables {
public:
    int failLines = 0;
    // The exception leaves through the coroutine and reaches the caller when it awaits the task.
    // The counter goes down first, so later reads work again.
    QCoro::Task<QList<tr::ChiTietDonModel>> lines() override
    {
        if (failLines > 0) {
            --failLines;
            throw std::runtime_error("database is locked");
        }
        co_return co_await tr::SalesTables::lines();
    }
};

class XnkScreen : public XnkData {
protected:
    HSXuHuongXNKScreen *open(std::shared_ptr<FlakyLineTables> tables = {})
    {
        auto *screen = new HSXuHuongXNKScreen(tables);
        showPage(screen);
        // Waiting for the end of loading alone could succeed before the first load has begun; a
        // selected sales person shows that the first load has got through.
        EXPECT_TRUE(waitUntil(
            [&] { return !screen->state().isLoading && screen->state().selectedSaleAgent; }));
        return screen;
    }
    // A missing row gives a readable text instead of a null pointer, so the comparison fails with
    // a message and the test goes on.
    QString value(HSXuHuongXNKScreen *s, const char *row)
    {
        auto *w = s->content()->findChild<QWidget *>(QString::fromLatin1(row));
        return w ? w->findChild<QLabel *>("summaryValue")->text() : QString("(no row)");
    }
};

TEST_F(XnkScreen, TheMonthsTableWithItsSalesMonthsAndRates)
{
    december();
    HSXuHuongXNKScreen *s = open();
    // No commitment falls in June 2024, so the first checks see the empty dashboard: zeros, and
    // placeholders in place of the chart and the table.
    EXPECT_EQ(s->state().selectedMonth, "2024-06");
    EXPECT_EQ(value(s, "approvedRow"), "0");
    EXPECT_EQ(value(s, "rateRow"), "0.0%");
    EXPECT_EQ(value(s, "committedRow"), "0 SP");
    EXPECT_NE(s->content()->findChild<QLabel *>("noCommittedChart"), nullptr);
    EXPECT_NE(s->content()->findChild<QLabel *>("noItems"), nullptr);
    EXPECT_EQ(s->content()->findChild<QLabel *>("skippedLines"), nullptr);
    auto *agents = s->content()->findChild<QComboBox *>("agentBox");
    QStringList items;
    for (int i = 0; i < agents->count(); ++i)
        items << agents->itemText(i);
    // The list of sales persons covers all the months: Lan and Minh are offered although the month
    // on show has no rows.
    EXPECT_EQ(items, (QStringList { "Tất cả", "Lan", "Minh" }));
    auto *months = s->content()->findChild<QComboBox *>("monthBox");
    EXPECT_EQ(months->currentText(), "06/2024");

    s->chooseMonth("2024-12");
    ASSERT_TRUE(waitUntil([&] { return !s->state().isLoading; }));
    EXPECT_EQ(value(s, "approvedRow"), "2");
    EXPECT_EQ(value(s, "committedRow"), "80 SP");
    EXPECT_EQ(value(s, "actualRow"), "80 SP");
    EXPECT_EQ(value(s, "rateRow"), "100.0%");
    auto *skipped = s->content()->findChild<QLabel *>("skippedLines");
    ASSERT_NE(skipped, nullptr) << "the screen says a line was left out";
    EXPECT_EQ(skipped->text(), "1 dòng cam kết không xác định được sản phẩm đã được bỏ qua.");
    auto *t = s->content()->findChild<QTableView *>("itemsTable");
    ASSERT_NE(t, nullptr);
    QAbstractItemModel *m = t->model();
    ASSERT_EQ(m->rowCount(), 3);
    const auto text = [m](int r, int c) { return m->index(r, c).data().toString(); };
    const auto colour = [m](int r, int c) {
        return m->index(r, c).data(Qt::ForegroundRole).value<QColor>();
    };
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
        (QStringList { "Mã Đơn", "Sản phẩm", "Người bán", "Cam kết nhập\n(Ngày)",
            "Cam kết nhập\n(Lượng)", "Tổng bán\n(12/2024)", "Tổng bán\n(01/2025)",
            "Tổng bán\n(02/2025)", "Tỷ lệ thực hiện\n(%)" }));
    // Row 1 is the commitment of 20 December, after the one of 5 December. Its 12.7 pieces sold in
    // February appear as 12.
    QStringList second;
    for (int c = 0; c < m->columnCount(); ++c)
        second << text(1, c);
    EXPECT_EQ(second,
        (QStringList { "X1", "Khăn tắm\n(Bông Việt)", "Lan", "20/12/2024", "50", "40", "30", "12",
            "125.0%" }));
    EXPECT_EQ(colour(1, 8), XnkGreen);
    EXPECT_TRUE(m->index(1, 8).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(text(0, 8), "50.0%");
    EXPECT_EQ(colour(0, 8), XnkOrange);
    EXPECT_EQ(text(2, 1), "Không rõ sản phẩm\n(N/A)");
    EXPECT_EQ(colour(2, 8), XnkRed);
    EXPECT_GE(t->viewport()->height(), 3 * t->rowHeight(0)) << "the page scrolls, not the table";
    EXPECT_GE(t->rowHeight(0), 2 * QFontMetrics(m->index(0, 1).data(Qt::FontRole).value<QFont>())
                                       .lineSpacing())
        << "room for the product over its brand";
    EXPECT_NE(s->content()->findChild<QChartView *>("committedChart"), nullptr);
    screenshot("tr5-xnk");
    screenshot("tr5-xnk-content", s->content());

    s->chooseSaleAgent("Minh");
    ASSERT_TRUE(waitUntil([&] { return !s->state().isLoading; }));
    EXPECT_EQ(s->content()->findChild<QTableView *>("itemsTable")->model()->rowCount(), 1);
    EXPECT_EQ(value(s, "rateRow"), "0.0%");
    EXPECT_EQ(s->content()->findChild<QLabel *>("skippedLines"), nullptr)
        << "Lan's line without a product is not one of Minh's";
}

TEST_F(XnkScreen, FailedReadsKeepEverySalesPersonOrTellTheError)
{
    december();
    auto tables = std::make_shared<FlakyLineTables>();
    // The first read of the lines is spent on the list of sales persons, so the reads for the
    // figures succeed. The dashboard must then fall back to everyone instead of selecting nobody.
    tables->failLines = 1; // the sales persons' read
    HSXuHuongXNKScreen *s = open(tables);
    EXPECT_EQ(s->state().availableSaleAgents, (QStringList { "Tất cả" }));
    EXPECT_EQ(s->state().selectedSaleAgent, QString("Tất cả"));
    s->chooseMonth("2024-12");
    ASSERT_TRUE(waitUntil([&] { return !s->state().isLoading; }));
    EXPECT_EQ(s->state().figures.xnkItems.size(), 3) << "the rows are not filtered away";

    tables->failLines = 1;
    QTest::mouseClick(s->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !s->state().isLoading; }));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi tải dữ liệu: database is locked");
    // The rows shown before the failed refresh must go, so old figures do not stand beside the
    // error. The button stays usable for another try.
    EXPECT_TRUE(s->state().figures.xnkItems.isEmpty());
    EXPECT_NE(s->content()->findChild<QLabel *>("noItems"), nullptr);
    EXPECT_TRUE(s->refreshButton()->isEnabled());
}

} // namespace
} // namespace vx::test::trends
