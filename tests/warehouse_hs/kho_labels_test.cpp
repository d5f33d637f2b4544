// The warehouse's 30 × 30 mm labels: the codes and cuts they print, the
// page, the job handed to the print dialog, and a QR code that reads back.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include "hotel/warehouse/hs_kho_labels.h"
#include "hotel/warehouse/hs_kho_order.h"
#include "kho_fixture.h"
#include "platform/linux/zxing_scanner.h"
#include "platform/printer.h"

using namespace vx::warehouse;
using namespace vx::test;
using vx::test::KhoTest;

namespace {

// pdftotext, pdfinfo or pdftoppm on a PDF written to `dir`.
QString khoLabelPoppler(const QString &dir, const QByteArray &pdf, const QString &tool, QStringList args)
{
    // Each call overwrites the same label.pdf in `dir`, so the file left behind belongs to the
    // last PDF passed in; khoLabelDecode relies on finding it there.
    const QString path = dir + QStringLiteral("/label.pdf");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess p;
    // The poppler tools take options first, then the input file and then an optional output. The
    // path therefore has to follow the caller's options and come before the "-" below.
    args << path;
    // With "-" as its output name pdftotext writes to standard output, which is what gets
    // returned. Without it the text would go to a file beside the PDF.
    if (tool == QLatin1String("pdftotext"))
        args << QStringLiteral("-");
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Renders the label to an image and returns the texts of the codes the scanner reads in it, so a
// test checks the printed QR code rather than the string that went into it.
QStringList khoLabelDecode(const QString &dir, const QByteArray &pdf)
{
    // Called only to get label.pdf written for pdftoppm; the page information it returns is
    // dropped.
    khoLabelPoppler(dir, pdf, QStringLiteral("pdfinfo"), {});
    // At 600 dots per inch the 30 mm page becomes about 709 pixels wide (30 / 25.4 × 600).
    // -singlefile keeps the page number out of the output name, so the image is exactly label.png.
    QProcess::execute(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-singlefile"),
            dir + QStringLiteral("/label.pdf"), dir + QStringLiteral("/label") });
    const QImage image(dir + QStringLiteral("/label.png"));
    return vx::platform::ZxingScanner::decode(image);
}

} // namespace

TEST(KhoLabels, CodesAndCuts)
{
    struct Case {
        QString number, shortCode, counter;
    };
    // The short code is the second and third dash-separated parts, so "A-B-C-D" gives "B-C"; a
    // number with fewer than three parts stays whole. The counter is the last two characters of
    // the last part, padded on the left with "0": "7" gives "07", "12345" gives "45", and the
    // empty part of "X-" gives nothing.
    const QList<Case> cases {
        { "A-140326-7", "140326-7", "07" },
        { "1312-140326-45", "140326-45", "45" },
        { "1312-140326-12345", "140326-12345", "45" },
        { "A-B-C-D", "B-C", "0D" },
        { "DH2024101", "DH2024101", "01" },
        { "X-", "X-", "" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(labels::shortOrderCode(c.number), c.shortCode) << c.number.toStdString();
        EXPECT_EQ(labels::counterCode(c.number), c.counter) << c.number.toStdString();
    }
    // The limit counts the characters kept, not the dots added. Twelve characters pass unchanged,
    // while thirteen become the first twelve plus "...", fifteen in all.
    EXPECT_EQ(labels::cut(QStringLiteral("kinhdoanh123"), 12), "kinhdoanh123");
    EXPECT_EQ(labels::cut(QStringLiteral("kinhdoanh1234"), 12), "kinhdoanh123...");
    EXPECT_EQ(labels::cut(QStringLiteral("1312-140326-123"), 15), "1312-140326-123");
    EXPECT_EQ(labels::cut(QStringLiteral("1312-140326-1234"), 15), "1312-140326-123...");
    // The sizes are in PDF points, 72 to the inch, so 30 mm is 30 × 72 / 25.4 = 85.03937. The
    // other three are 1 mm, 16 mm and 22 mm by the same sum.
    EXPECT_NEAR(labels::PageSide, 85.03937, 1e-5);
    EXPECT_NEAR(labels::Margin, 2.83465, 1e-5);
    EXPECT_NEAR(labels::OrderQrSide, 45.35433, 1e-5);
    EXPECT_NEAR(labels::BatchQrSide, 62.36220, 1e-5);
}

TEST_F(KhoTest, TheOrderLabelPrintsItsCutsAndAWholeQrCode)
{
    auto printer = std::make_shared<vx::platform::FakePrinter>();
    vx::platform::Registry::instance().add(vx::platform::channel::Printing, printer);
    // Both the number (16 characters against 15) and the last field (13 against 12) are one over
    // their limits. The second order stays within both, so its label must show no dots.
    addOrder({ "1312-140326-1234", "0", "HN", "Khách", "kinhdoanh1234" });
    addOrder({ "A-140326-7", "0", "HN", "Khách", "kinhdoanh12" });
    auto *screen = openScreen();
    ASSERT_EQ(screen->filteredOrders().size(), 2);

    // "Hủy" in the print dialog printed nothing: no word of success.
    printer->cancel = true;
    // A known text goes up first, so that finding it unchanged proves the cancelled print showed
    // no message.
    nav->showSnackBar(QStringLiteral("-"));
    run(screen->printOrderQRCode(screen->filteredOrders()[0]));
    EXPECT_EQ(snack(), "-");
    printer->cancel = false;
    run(screen->printOrderQRCode(screen->filteredOrders()[0]));
    EXPECT_EQ(snack(), "Đã gửi lệnh in mã QR thành công");
    EXPECT_EQ(snackColour(), QColor(0x38, 0x8E, 0x3C));
    // The fake records the cancelled attempt as well, so the two runs leave two jobs. Both are for
    // the same order, and either would serve as `first()`.
    ASSERT_EQ(printer->jobs.size(), 2);
    const auto &job = printer->jobs.first();
    EXPECT_EQ(job.name, "ORDER_QR_1312-140326-1234_30x30.pdf");
    EXPECT_NEAR(job.format.size.width(), 85.04, 0.01);
    EXPECT_NEAR(job.format.size.height(), 85.04, 0.01);
    EXPECT_TRUE(job.format.margins.isNull());

    const QString info = khoLabelPoppler(root(), job.bytes, QStringLiteral("pdfinfo"), {});
    // [\s\S]* is used because "." does not match a line break by default, and pdfinfo puts the
    // page count and the page size on different lines.
    const QRegularExpressionMatch page =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)[\\s\\S]*Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(page.hasMatch()) << info.toStdString();
    EXPECT_EQ(page.captured(1), "1");
    // The PDF page itself is written in whole points.
    EXPECT_NEAR(page.captured(2).toDouble(), 85.04, 0.5);
    EXPECT_NEAR(page.captured(3).toDouble(), 85.04, 0.5);
    const QString text = khoLabelPoppler(root(), job.bytes, QStringLiteral("pdftotext"), {});
    EXPECT_TRUE(text.contains(QStringLiteral("KINHDOANH123..."))) << text.toStdString();
    // "34" can come only from the counter: the cut number ends at "123" and the cut name holds no
    // "34" either.
    EXPECT_TRUE(text.contains(QStringLiteral("34"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1312-140326-123..."))) << text.toStdString();
    // The QR code carries the whole number, although the text printed beside it is cut.
    EXPECT_EQ(khoLabelDecode(root(), job.bytes), QStringList { "1312-140326-1234" });

    run(screen->printOrderQRCode(screen->filteredOrders()[1]));
    const QString second = khoLabelPoppler(root(), printer->jobs.last().bytes, QStringLiteral("pdftotext"), {});
    EXPECT_TRUE(second.contains(QStringLiteral("KINHDOANH12"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("...")));
    EXPECT_TRUE(second.contains(QStringLiteral("07")));

    // The failure text set on the fake must come back at the end of the error message, unchanged.
    printer->failure = QStringLiteral("máy in hỏng");
    run(screen->printOrderQRCode(screen->filteredOrders()[1]));
    EXPECT_EQ(snack(), "Lỗi khi in mã QR: máy in hỏng");
}

TEST_F(KhoTest, TheQrDialogShowsTheShortCodeAndPrintsFromIt)
{
    auto printer = std::make_shared<vx::platform::FakePrinter>();
    vx::platform::Registry::instance().add(vx::platform::channel::Printing, printer);
    addOrder({ "1312-140326-45", "0", "HN" });
    // An order without a number still gets a card, which is what makes the refusal further down
    // reachable by a click.
    addOrder({ "", "0", "HN" });
    auto *screen = openScreen();
    clickCard(screen, 0, CardAction::Qr);
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
    QWidget *dialog = nav->widgetOf(nav->topRoute());
    EXPECT_EQ(dialog->findChild<QLabel *>("orderShortCode")->text(), "140326-45");
    EXPECT_EQ(dialog->findChild<QLabel *>("orderQrCaption")->text(), "Đơn hàng: 1312-140326-45");
    const QImage qr = dialog->findChild<QLabel *>("orderQrImage")->pixmap().toImage();
    EXPECT_EQ(qr.size(), QSize(200, 200));
    // The number is read back from the pixels on show, so the image must hold the full number
    // while the heading shows the short one.
    EXPECT_EQ(vx::platform::ZxingScanner::decode(qr), QStringList { "1312-140326-45" });
    shot(dialog, "kho-qr-dialog");
    dialog->findChild<QPushButton *>("printButton")->click();
    EXPECT_TRUE(waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_EQ(nav->dialogCount(), 1); // the dialog stays
    dialog->findChild<QPushButton *>("closeButton")->click();
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // An empty number is refused before a dialog opens, hence the count of zero after the message.
    clickCard(screen, 1, CardAction::Qr);
    EXPECT_TRUE(waitUntil([&] { return snack() == "Không thể tạo mã QR: Số phiếu không hợp lệ"; }));
    EXPECT_EQ(nav->dialogCount(), 0);
}

TEST_F(KhoTest, PxkHandsTheOrderWithItsLinesToTheDeliveryNote)
{
    auto printer = std::make_shared<vx::platform::FakePrinter>();
    vx::platform::Registry::instance().add(vx::platform::channel::Printing, printer);
    addOrder({ "HN-1", "Cần xuất", "HN" });
    addLine("HN-1", "L1", "Khăn tắm loại lớn", 5, "Cái");
    auto *screen = openScreen();
    clickCard(screen, 0, CardAction::Pxk);
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_EQ(printer->jobs.first().name, "PXK_HN-1.pdf");
    const QString text = khoLabelPoppler(root(), printer->jobs.first().bytes, QStringLiteral("pdftotext"), {});
    EXPECT_TRUE(text.contains(QStringLiteral("Khăn tắm loại lớn"))) << text.toStdString();
    // The busy state has to be over once the job is handed on, or the screen would stay blocked
    // after a print.
    EXPECT_FALSE(screen->isBusy());

    // A default order has no number. It is refused with its own message, and the job count stays
    // at one.
    run(screen->generatePXK(vx::data::DonHangModel {}));
    EXPECT_EQ(snack(), "Không thể tạo phiếu xuất kho: Số phiếu không hợp lệ");
    EXPECT_EQ(printer->jobs.size(), 1);
}

TEST_F(KhoTest, TheQrDialogShowsAnOrderNumberFromOutsideAsWritten)
{
    auto *screen = openScreen();
    // Each number would change if treated as more than plain text: tags and "&" in a rich text
    // label, and "%2" as a place marker in QString::arg.
    for (const QString &number : { QStringLiteral("1312-<b>14</b>-45"), QStringLiteral("SG-%2-R&D"),
             QStringLiteral("HN-1 < 2 > 3") }) {
        SCOPED_TRACE(number.toStdString());
        vx::data::DonHangModel order;
        order.soPhieu = number;
        QWidget *dialog = showOrderQrDialog(screen, order);
        ASSERT_NE(dialog, nullptr);
        auto *code = dialog->findChild<QLabel *>("orderShortCode");
        auto *caption = dialog->findChild<QLabel *>("orderQrCaption");
        // Qt's default, AutoText, guesses from the content, so "<b>14</b>" would be shown as bold
        // text without its tags. Plain text has to be set explicitly.
        EXPECT_EQ(code->textFormat(), Qt::PlainText);
        EXPECT_EQ(code->text(), labels::shortOrderCode(number));
        EXPECT_EQ(caption->textFormat(), Qt::PlainText);
        EXPECT_EQ(caption->text(), "Đơn hàng: " + number);
        // The dialog must be gone before the next number opens its own.
        nav->close(nav->topRoute());
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    }
}
