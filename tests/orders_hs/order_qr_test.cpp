// The order QR label: its short code, the PDF page and its code, and the
// dialog with its one automatic print, "In" and "Lưu".
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QWindow>
#include <gtest/gtest.h>

#include "hotel/orders/order_qr.h"
#include "orders_hs/orders_hs_fixture.h"
#include "platform/linux/zxing_scanner.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "support/fake_share_sheet.h"
#include "support/held_delay.h"

using namespace vx;
using namespace vx::test;

namespace {

// Runs a poppler tool on `pdf` written into `folder`; its standard output.
QByteArray qrPoppler(const QString &folder, const QString &tool, const QByteArray &pdf, QStringList args)
{
    // The name is fixed, so each call overwrites the PDF that the call before left in the same
    // folder, and Truncate keeps no tail of a longer one. The checks here are EXPECT and not
    // ASSERT because ASSERT cannot be used in a function that returns a value.
    const QString path = QDir(folder).filePath(QStringLiteral("label.pdf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(pdf);
    file.close();
    // The tools take the options first and the input path after them, so the path is appended
    // last. pdftoppm then wants a prefix for its image and pdftotext a "-" to write to standard
    // output instead of a .txt file.
    args << path;
    if (tool == QLatin1String("pdftoppm"))
        args << QDir(folder).filePath(QStringLiteral("label"));
    if (tool == QLatin1String("pdftotext"))
        args << QStringLiteral("-");
    QProcess p;
    p.start(tool, args);
    // Waiting for the end comes before both reads below, so they see the whole output. Rendering
    // at a high resolution can be slow, hence a limit of 60 seconds.
    EXPECT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
    // A damaged file makes poppler complain while it repairs it.
    EXPECT_EQ(p.readAllStandardError(), QByteArray()) << tool.toStdString();
    return p.readAllStandardOutput();
}

} // namespace

TEST(OrderQrRules, ShortCodesAndFileNames)
{
    // The pairs show the rule: a number of one or two parts stays whole, while a longer one keeps
    // only its second and third part. "HN-100524-0001" loses its "HN", "A-B-C-D" loses both "A"
    // and "D", and an empty number gives an empty code.
    const QList<QPair<QString, QString>> codes {{"DH100524", "DH100524"},
                                               {"HN-0001", "HN-0001"},
                                               {"HN-100524-0001", "100524-0001"},
                                               {"A-B-C-D", "B-C"},
                                               {"", ""}};
    for (const auto &[number, code] : codes)
        EXPECT_EQ(hotel::orderShortCode(number), code) << number.toStdString();
    EXPECT_EQ(hotel::orderQrFileName("HN-100524-0001", 1715334067000), QStringLiteral("qr_HN-100524-0001_1715334067000.pdf"));
    // Only the file name is made safe.
    EXPECT_EQ(hotel::orderQrFileName("../HN/1", 5), QStringLiteral("qr___HN_1_5.pdf"));
}

TEST_F(OrdersHsTest, TheLabelIsOnePageOfFiftyByThirtyMillimetresWhoseCodeHoldsTheNumber)
{
    const QString number = QStringLiteral("HN-100524-0001");
    const QByteArray pdf = hotel::orderQrLabel(number);
    const QString info = QString::fromUtf8(qrPoppler(root(), "pdfinfo", pdf, {}));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    // Poppler reports points, 72 to the inch: 50 mm / 25.4 * 72 = 141.73 and 30 mm / 25.4 * 72 =
    // 85.039. The pattern leaves the further digits open because they depend on rounding.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+141\\.73\\d* x 85\\.039\\d* pts"))) << info.toStdString();
    const QString text = QString::fromUtf8(qrPoppler(root(), "pdftotext", pdf, {"-layout"}));
    EXPECT_TRUE(text.contains(QStringLiteral("100524-0001"))) << text.toStdString();
    // The layout mode may put blanks anywhere between the label and the number, so all of them are
    // removed before the text is compared.
    EXPECT_TRUE(text.simplified().remove(' ').contains(QStringLiteral("Đơn:HN-100524-0001"))) << text.toStdString();

    // With -singlefile poppler adds no page number to the prefix, so the picture is "label.png".
    // At 400 dots per inch the page is about 787 by 472 pixels, enough to read the code from it.
    qrPoppler(root(), "pdftoppm", pdf, {"-r", "400", "-png", "-singlefile"});
    const QImage render(QDir(root()).filePath(QStringLiteral("label.png")));
    ASSERT_FALSE(render.isNull());
    // Comparing with a list of one entry also proves that the page holds no second code, and that
    // the code carries the full number and not the short one printed beside it.
    EXPECT_EQ(platform::ZxingScanner::decode(render), QStringList {number});
}

// The order fixture with a fake printer, a fake share sheet and a delay that the test releases by
// hand. The fakes are registered before a test builds its screen, and the automatic print comes
// only when the test calls fireParkedTimers.
class OrderQrTest : public OrdersHsTest {
protected:
    void SetUp() override
    {
        OrdersHsTest::SetUp();
        auto &r = platform::Registry::instance();
        r.add(platform::channel::Printing, printer);
        r.add(platform::channel::Share, share);
        Delay::setCurrent(delay);
    }
    void TearDown() override
    {
        // The held delay is taken out before the base class deletes the navigator and runs the
        // remaining events.
        Delay::setCurrent(nullptr);
        OrdersHsTest::TearDown();
    }
    std::shared_ptr<platform::FakePrinter> printer = std::make_shared<platform::FakePrinter>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    std::shared_ptr<HeldDelay> delay = std::make_shared<HeldDelay>(hotel::QrAutoPrintDelay, 1.0);
};

// Goes through the life of the dialog in one run, because the job indexes build on each other: job
// 0 is the automatic print of the closed dialog, job 1 the button and job 2 the automatic print of
// the second dialog.
TEST_F(OrderQrTest, TheDialogPrintsOnceByItselfEvenWhenClosedAndPrintsOrSavesOnRequest)
{
    addOrders({{"HN-100524-0007", "an", "Gửi", "HN"}});
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    screen->showQrCode("HN-100524-0007", QString());
    ui::BarrierDialog *dialog = dialogNamed("orderQrDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(labelText(dialog, "qrTitle"), QStringLiteral("Mã QR đơn hàng"));
    EXPECT_EQ(labelText(dialog, "qrNumber"), QStringLiteral("Số phiếu: HN-100524-0007"));
    EXPECT_EQ(labelText(dialog, "qrCustomer"), QStringLiteral("Khách hàng: "));
    const QPixmap shown = dialog->findChild<QLabel *>("qrImage")->pixmap();
    EXPECT_EQ(shown.size(), QSize(250, 250));
    EXPECT_EQ(platform::ZxingScanner::decode(shown.toImage()), QStringList {"HN-100524-0007"});
    saveShot(dialog, "order_qr_dialog");

    // Closed before its time: the print still comes, once.
    press(dialog, "qrClose");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // Closing must not print by itself. The wait is still parked although its dialog is gone, so
    // firing it gives exactly one job.
    EXPECT_TRUE(printer->jobs.isEmpty());
    EXPECT_EQ(HeldDelay::fireParkedTimers(qApp), 1);
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_EQ(printer->jobs[0].name, QStringLiteral("QR_HN-100524-0007"));
    EXPECT_EQ(printer->jobs[0].format, hotel::orderQrPaper());
    EXPECT_NEAR(printer->jobs[0].format.size.width(), 141.73228346456693, 1e-9);
    EXPECT_NEAR(printer->jobs[0].format.size.height(), 85.03937007874016, 1e-9);
    EXPECT_TRUE(printer->jobs[0].format.margins.isNull());
    EXPECT_TRUE(printer->jobs[0].bytes.startsWith("%PDF"));
    // Nothing is parked any more, so the automatic print does not arm itself again.
    EXPECT_EQ(HeldDelay::fireParkedTimers(qApp), 0);

    // "In" prints the same document again; "Lưu" writes and shares a copy.
    screen->showQrCode("HN-100524-0007", QStringLiteral("KS Biển"));
    dialog = dialogNamed("orderQrDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(labelText(dialog, "qrCustomer"), QStringLiteral("Khách hàng: KS Biển"));
    // The button is pressed while the automatic print is still parked. That fixes which job is
    // which, and the next check shows that printing by hand does not cancel the automatic one.
    press(dialog, "qrPrint");
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 2; }));
    EXPECT_EQ(HeldDelay::fireParkedTimers(qApp), 1);
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 3; }));
    EXPECT_EQ(printer->jobs[1].name, QStringLiteral("QR_HN-100524-0007"));
    EXPECT_EQ(printer->jobs[1].bytes, printer->jobs[2].bytes);
    press(dialog, "qrSave");
    ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 1; }));
    EXPECT_EQ(share->shares[0].text, QStringLiteral("Mã QR đơn hàng HN-100524-0007"));
    ASSERT_EQ(share->shares[0].files.size(), 1);
    const QFileInfo saved(share->shares[0].files[0]);
    // The stamp is the fixture's fixed clock in milliseconds. It is computed from local time here,
    // so the test holds in every time zone.
    EXPECT_EQ(saved.fileName(), QStringLiteral("qr_HN-100524-0007_%1.pdf")
                                    .arg(QDateTime(QDate(2024, 5, 10), QTime(9, 41, 7)).toMSecsSinceEpoch()));
    EXPECT_TRUE(saved.size() > 0);
    EXPECT_EQ(nav->routeOf(dialog), nav->topRoute());

    // Failures: a message bar, the dialog stays.
    printer->failure = QStringLiteral("máy in lỗi");
    press(dialog, "qrPrint");
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == QStringLiteral("Lỗi: Không thể in mã QR"); }));
    share->failure = QStringLiteral("không chia sẻ được");
    press(dialog, "qrSave");
    // This message ends with the cause the share sheet gave, unlike the one for printing, which
    // leaves the cause out.
    ASSERT_TRUE(waitUntil(
        [&] { return nav->lastSnackBarText() == QStringLiteral("Lỗi: Không thể lưu mã QR. không chia sẻ được"); }));
    EXPECT_EQ(nav->routeOf(dialog), nav->topRoute());
}

TEST_F(OrderQrTest, ADoubleClickOnTheCardsQrButtonOpensOneDialogThatStaysOpen)
{
    addOrders({{"HN-100524-0008", "x", "Cần xuất", "HN"}});
    auto *screen = showScreen(new HSDonHangDailyScreen(QStringLiteral("kho_hn")), 900);
    const ShownCard card = cardOf(screen, "HN-100524-0008");
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->buttonRect(hotel::CardButtonKind::Qr).isValid());
    // Through the window, as the user's mouse: the second click lands where
    // the new dialog's barrier now lies.
    QWindow *win = card.view->window()->windowHandle();
    ASSERT_TRUE(win);
    QTest::mouseDClick(win, Qt::LeftButton, {}, card.windowPointOf(hotel::CardButtonKind::Qr));
    ui::BarrierDialog *dialog = dialogNamed("orderQrDialog");
    ASSERT_TRUE(dialog);
    // Gives the events about 200 ms to run. A close caused by the second click could arrive late,
    // and checking at once would miss it.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    EXPECT_EQ(nav->dialogCount(), 1);
    EXPECT_EQ(nav->routeOf(dialog), nav->topRoute());
    EXPECT_TRUE(dialog->isVisible());
    press(dialog, "qrClose");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // The closed dialog's print is still parked. Releasing it must give one job, which again shows
    // that one dialog was opened.
    HeldDelay::fireParkedTimers(qApp);
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 1; }));
}
