/*
 * Opens the picking slip dialog over made-up rows and checks what reaches its table, the printer
 * and the share sheet. The fixture installs a fixed clock and fakes for printing and sharing
 * before a dialog is opened, so the created date, the file name and the failures are known
 * beforehand. Printed bytes are taken from the fake printer, written to a file and read back with
 * the PDF command line tools. Clock and navigator root are process-wide, so tear-down clears both
 * before the base fixture finishes.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include "core/export_folder.h"
#include "core/navigator.h"
#include "hotel/entry/hs_ptform.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "support/db_test_support.h"
#include "support/fake_share_sheet.h"
#include "support/test_env.h"

namespace vx::test {
namespace {

using vx::hotel::PTFormItem;
using vx::hotel::entry::PTFormDialog;
using namespace vx::hotel::entry;

// Blocks until the tool ends, for 60 seconds at most, and returns its standard output only. A tool
// that cannot be started gives an empty string, so the checks on its text fail instead of the call
// itself.
QString slipTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number n goes into the id, code, name and product code, so a row can be recognised in the
// output. Customer and creator are the same in every row, and delivered stays unset unless given.
PTFormItem slipRow(int n, double requested = 2, std::optional<double> delivered = {})
{
    return PTFormItem { QStringLiteral("ID%1").arg(n), QStringLiteral("MH-%1").arg(n), QStringLiteral("Khăn tắm loại %1").arg(n),
        requested, delivered, QStringLiteral("SP-%1").arg(n), QStringLiteral("Khách sạn Hoa Sen"), QStringLiteral("quanly2") };
}

class PickingSlipTest : public AppTest {
protected:
    // The base fixture comes first because the window used below belongs to it. The fakes are
    // registered before any dialog exists, so nothing can reach a real printer or share sheet.
    void SetUp() override
    {
        AppTest::SetUp();
        Clock::setCurrent(std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7))));
        platform::Registry::instance().add(platform::channel::Printing, printer);
        platform::Registry::instance().add(platform::channel::Share, share);
        nav = new Navigator(new QWidget);
        // The window takes ownership of the navigator here, which is why the fixture keeps only a
        // guarded pointer to it.
        window().setCentralWidget(nav);
        window().resize(1100, 760);
        window().show();
        Navigator::setRoot(nav);
    }
    // Undoes the set-up while the application fixture is still alive. The navigator stops being
    // the root before it is deleted, so the global root does not point at a dead widget.
    void TearDown() override
    {
        Clock::setCurrent(nullptr);
        Navigator::setRoot(nullptr);
        delete nav.data();
        // Lets events that the deletion left behind run before the base fixture takes its own
        // things down.
        QCoreApplication::processEvents();
        AppTest::TearDown();
    }
    // The navigator shows the dialog, so dialogCount() includes it and closing it is seen there.
    PTFormDialog *open(QList<PTFormItem> items)
    {
        auto *d = new PTFormDialog(std::move(items), QStringLiteral("quanly2"), &window());
        nav->showDialog(d);
        return d;
    }
    // The PDF tools need a file. The local QFile is closed and flushed when this returns, so the
    // tool sees all the bytes.
    QString saved(const QByteArray &pdf, const QString &name)
    {
        const QString path = root() + u'/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(pdf);
        return path;
    }

    // Shared with the registry: the test sets failures and reads jobs on the same object that the
    // dialog calls.
    std::shared_ptr<platform::FakePrinter> printer = std::make_shared<platform::FakePrinter>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    QPointer<Navigator> nav;
};

TEST(PickingSlipText, QuantitiesWholeBareOthersOneDecimalHalvesUp)
{
    // 1.25 is exact in binary, so "1.3" tells halves up from halves to even. Whether a value is
    // whole is decided before rounding: 2.96 reads "3.0", not "3".
    struct Case {
        double value;
        const char *text;
    } cases[] = { { 12.0, "12" }, { 2.5, "2.5" }, { 1.25, "1.3" }, { 0.05, "0.1" }, { 0, "0" }, { 2.96, "3.0" } };
    for (const Case &c : cases)
        EXPECT_EQ(slipQuantityText(c.value), QString::fromUtf8(c.text)) << c.value;
    // Zero and no value both leave the delivered column blank, while a requested zero is written
    // as "0".
    EXPECT_EQ(slipDeliveredText(0.0), QString());
    EXPECT_EQ(slipDeliveredText(std::nullopt), QString());
    EXPECT_EQ(slipDeliveredText(1.25), QStringLiteral("1.3"));
    // Each part of the date and time is padded to two digits, so 7:08:09 becomes 070809.
    EXPECT_EQ(pickingSlipFileName(QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9))),
        QStringLiteral("phieu_tong_can_xuat_20260304_070809.pdf"));
}

TEST_F(PickingSlipTest, DialogShowsTheRowsAsGiven)
{
    // Both rows carry the same id and code. They must stay two lines and count as two products,
    // not be merged.
    PTFormDialog *d = open({ slipRow(1, 12, 0), slipRow(1, 2.5, 1.25) });
    EXPECT_EQ(d->countLabel()->text(), QStringLiteral("Tổng SP: 2"));
    EXPECT_EQ(d->createdLabel()->text(), QStringLiteral("Ngày tạo: 14/03/2026 09:05"));
    const QAbstractItemModel *t = d->table()->model();
    ASSERT_EQ(t->rowCount(), 2);
    ASSERT_EQ(t->columnCount(), 8);
    // The first cell is the running number, and the delivered quantity of 0 shows as an empty
    // fifth cell.
    const QStringList first { "1", "MH-1", "Khăn tắm loại 1", "12", "", "SP-1", "Khách sạn Hoa Sen", "quanly2" };
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(t->index(0, c).data().toString(), first.at(c)) << c;
    EXPECT_EQ(t->index(1, 3).data().toString(), QStringLiteral("2.5"));
    EXPECT_EQ(t->index(1, 4).data().toString(), QStringLiteral("1.3"));
    EXPECT_EQ(t->headerData(4, Qt::Horizontal).toString(), QStringLiteral("SL xuất"));
    QCoreApplication::processEvents();
    // The picture is for looking at only; nothing is compared with it.
    d->grab().save(QStringLiteral(VX_BINARY_DIR "/wh2-ptform.png"));
    d->closeButton()->click();
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
}

TEST_F(PickingSlipTest, TheTableIsOneModelFittedAsAFitOverEveryCellWould)
{
    // Widths come from a few candidate texts, not every cell: the widest
    // texts sit in the middle of the lines, a name that breaks its line and
    // wide capitals among narrow ones.
    QList<PTFormItem> items;
    // Every fourth row has a quantity with a fraction and every third has none delivered, so the
    // narrow columns hold texts of different widths too.
    for (int i = 1; i <= 300; ++i) {
        PTFormItem row = slipRow(i, i % 4 ? 2 : 12.25, i % 3 ? std::optional(1.0) : std::nullopt);
        if (i == 150)
            row.tenHang = QStringLiteral("Bộ chăn ga gối cao cấp màu trắng kẻ sọc cho phòng đôi hướng biển");
        if (i == 151)
            row.tenKhachHang2 = QStringLiteral("KHÁCH SẠN MƯỜNG THANH WWW");
        if (i == 152)
            row.maHang = QStringLiteral("<b>MH-ĐẶC-BIỆT-0001</b>");
        if (i == 153)
            row.nguoiTao = QStringLiteral("nguoitao\nhai dong");
        items << row;
    }
    PTFormDialog *d = open(items);
    QTableView *t = d->table();
    ASSERT_EQ(t->model()->rowCount(), 300);
    // Widths and heights are noted before the table is fitted again, because that call overwrites
    // them.
    QList<int> widths;
    for (int c = 0; c < 8; ++c)
        widths << t->columnWidth(c);
    QList<int> heights;
    for (int r = 0; r < 300; ++r)
        heights << t->rowHeight(r);

    // The full fit by Qt measures the cells themselves. With the same caps of 120, 200 and 150 on
    // columns 1, 2 and 6 it gives the widths the dialog should have chosen.
    t->resizeColumnsToContents();
    t->setColumnWidth(1, std::min(t->columnWidth(1), 120));
    t->setColumnWidth(2, std::min(t->columnWidth(2), 200));
    t->setColumnWidth(6, std::min(t->columnWidth(6), 150));
    for (int c = 0; c < 7; ++c) // the last one stretches
        EXPECT_EQ(widths.at(c), t->columnWidth(c)) << c;
    const int lines = t->fontMetrics().lineSpacing();
    // The expected height does not depend on r: every line is as high as the first, at least one
    // text line plus 8 and at most two plus 8, even for the name with a line break.
    for (int r = 0; r < 300; ++r)
        EXPECT_EQ(heights.at(r), std::min(std::max(heights.at(0), lines + 8), lines * 2 + 8)) << r;

    // Outside texts stay plain, in the cells and their tool tips.
    const QModelIndex code = t->model()->index(151, 1);
    // Model rows start at 0, so row 151 is the line made for i == 152.
    EXPECT_EQ(code.data().toString(), QStringLiteral("<b>MH-ĐẶC-BIỆT-0001</b>"));
    // Qt shows a tool tip that looks like HTML as rich text, so the markup in the code has to be
    // escaped there, but not in the cell.
    EXPECT_TRUE(code.data(Qt::ToolTipRole).toString().contains(QStringLiteral("&lt;b&gt;MH-ĐẶC-BIỆT-0001")));
    EXPECT_EQ(t->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(t->model()->index(0, 2).data(Qt::TextAlignmentRole).isValid());

    // No widget per line: the dialog holds as many for 5 lines as for 300.
    const qsizetype many = d->findChildren<QWidget *>().size();
    d->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // The dialog got its own copy of the list, so cutting this one to 5 rows gives a second dialog
    // that differs only in length.
    items.resize(5);
    PTFormDialog *few = open(items);
    EXPECT_EQ(few->findChildren<QWidget *>().size(), many);
}

TEST_F(PickingSlipTest, SixtyRowsRunOntoASecondPageWithTheHeaderAgain)
{
    QList<PTFormItem> rows;
    // Even rows ask for 1.25, which puts "1.3" on the first page. Two rows in three carry a
    // delivered zero.
    for (int i = 1; i <= 60; ++i)
        rows << slipRow(i, i % 2 ? 3 : 1.25, i % 3 ? std::optional(0.0) : std::optional(2.0));
    PTFormDialog *d = open(rows);
    run(d->printSlip());
    ASSERT_EQ(printer->jobs.size(), 1);
    EXPECT_EQ(printer->jobs[0].name, QStringLiteral("Phiếu tổng cần xuất"));
    const QString pdf = saved(printer->jobs[0].bytes, QStringLiteral("slip.pdf"));
    EXPECT_EQ(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(slipTool("pdfinfo", { pdf })).captured(1), "2");
    // Each call reads one page alone and writes to standard output, so a text can be tied to the
    // page it stands on.
    const QString page1 = slipTool("pdftotext", { "-layout", "-f", "1", "-l", "1", pdf, "-" });
    const QString page2 = slipTool("pdftotext", { "-layout", "-f", "2", "-l", "2", pdf, "-" });
    EXPECT_TRUE(page1.contains(QStringLiteral("PHIẾU TỔNG CẦN XUẤT")));
    EXPECT_TRUE(page1.contains(QStringLiteral("Ngày tạo: 14/03/2026 09:05")));
    EXPECT_TRUE(page1.contains(QStringLiteral("Tổng SP: 60")));
    // The column heads must be on the second page too, or its figures could not be read without
    // the first.
    EXPECT_TRUE(page2.contains(QStringLiteral("SL xuất"))) << page2.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("Khách hàng")));
    EXPECT_TRUE(page2.contains(QStringLiteral("MH-60")));
    // Together with the check above this shows that the last row moved on and was not printed
    // twice.
    EXPECT_FALSE(page1.contains(QStringLiteral("MH-60")));
    EXPECT_TRUE(page1.contains(QStringLiteral("1.3")));
    const QString fonts = slipTool("pdffonts", { pdf });
    EXPECT_TRUE(fonts.contains(QStringLiteral("RobotoCondensed"))) << fonts.toStdString();
    // Checks the embedded fonts by name: the regular condensed face is in use and no bold one is.
    EXPECT_FALSE(fonts.contains(QStringLiteral("Bold"))) << fonts.toStdString();
}

TEST_F(PickingSlipTest, SharesAFileNamedByTheClockAndReportsFailures)
{
    PTFormDialog *d = open({ slipRow(1) });
    run(d->shareSlip());
    // The fixed clock gives both calls the same name, and the second must not fail because the
    // file exists.
    run(d->shareSlip()); // the same second: the same file, replaced
    ASSERT_EQ(share->shares.size(), 2);
    const QString expected
        = exports::folder() + QStringLiteral("/phieu_tong_can_xuat_20260314_090507.pdf");
    EXPECT_EQ(share->shares[0].files, QStringList { expected });
    EXPECT_EQ(share->shares[1].files, QStringList { expected });
    EXPECT_EQ(share->shares[0].text, QStringLiteral("Phiếu tổng cần xuất"));
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file on disk has to be a PDF itself, not just carry the name of one.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));

    // The failure text set on the fake must reach the user behind the prefix of the action that
    // failed.
    share->failure = QStringLiteral("không mở được");
    run(d->shareSlip());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Lỗi khi chia sẻ: không mở được"));
    printer->failure = QStringLiteral("máy in bận");
    run(d->printSlip());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Lỗi khi in: máy in bận"));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    // Neither failure closes the dialog, so the user can try again from it.
    EXPECT_EQ(nav->dialogCount(), 1);
}

} // namespace
} // namespace vx::test
