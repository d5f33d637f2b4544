/*
 * Checks the dialog offered once a form file has been written, with its choices to print the file
 * again, share it or close. Most tests write a small file through writtenFile, open the dialog on
 * its path and click a button found by object name. The click leads to work that finishes later,
 * so the tests wait until the fake printer or the fake share sheet from the fixture has recorded a
 * job. Failures are provoked by removing the file and running the option directly, without the
 * dialog.
 */
#include <QLabel>

#include "core/export_folder.h"
#include "forms_fixture.h"
#include "hotel/forms/form_output.h"

namespace vx::test {
namespace {

using hotel::FormVariant;

class PrintOptionsTest : public FormsTest {
protected:
    // A written form file, as a generator leaves it.
    QString writtenFile(FormVariant variant, const QString &number, const QByteArray &bytes)
    {
        // Returns the path of the written file. The bytes need not be a real PDF, as these tests
        // only compare them.
        return hotel::writeFormFile(variant, number, bytes);
    }
};

// The printing note appears only below 600 pixels; 600 itself is wide.
TEST_F(PrintOptionsTest, MobileNoteOnlyOnNarrowWindows)
{
    // 599 and 600 lie on either side of the limit, so an off-by-one in the comparison fails one of
    // the two rounds.
    for (const auto &[width, note] : { std::pair { 599, true }, std::pair { 600, false } }) {
        QWidget *screen = showScreen(width);
        ui::BarrierDialog *dialog = hotel::makePrintOptionsDialog(screen, FormVariant::DeliveryNote);
        auto *shown = dialog->findChild<QWidget *>(QStringLiteral("mobilePrintNote"));
        EXPECT_EQ(shown != nullptr, note) << width;
        if (shown) {
            QStringList texts;
            for (auto *l : shown->findChildren<QLabel *>())
                texts << l->text();
            EXPECT_EQ(texts, (QStringList { QStringLiteral("Lưu ý khi in từ thiết bị di động:"),
                                            QStringLiteral("• Vui lòng bỏ chọn \"Vừa với trang\""),
                                            QStringLiteral("• Tỷ lệ in: chọn \"100%\""),
                                            QStringLiteral("• Chọn kích thước giấy \"A4\" hoặc \"Letter\"") }));
            // The test never shows this dialog, so it is given the size its content asks for
            // before the picture is taken.
            dialog->adjustSize();
            keepShot(dialog, QStringLiteral("print-options-narrow"));
        }
        // The dialog goes before the screen it was made for, and the next round starts with a
        // screen of the other width.
        delete dialog;
        closeScreen();
    }
}

// "In lại" prints the file's bytes as written, A4 without margins; a file
// changed meanwhile is printed as it now is, not laid out again.
TEST_F(PrintOptionsTest, ReprintSendsTheFileBytes)
{
    QWidget *screen = showScreen();
    const QString path = writtenFile(FormVariant::DeliveryRequest, QStringLiteral("R-1"), "%PDF-1.4 first");
    QFile f(path);
    // Overwrites the file with other bytes, so the job's content tells whether the file was read
    // at print time or the earlier bytes were kept.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("%PDF-1.4 as on disk");
    // Closing flushes the buffered write; before that, a reader might not find the new bytes on
    // disk.
    f.close();
    hotel::showPrintOptionsDialog(screen, FormVariant::DeliveryRequest, path, QStringLiteral("R-1"));
    ui::BarrierDialog *dialog = dialogNamed(QStringLiteral("printOptionsDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Phiếu yêu cầu giao hàng"));
    dialog->findChild<QPushButton *>(QStringLiteral("optionReprint"))->click();
    // The click only starts the printing, and the job turns up once the event loop has run.
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_EQ(printer->jobs[0].name, QStringLiteral("PYC_R-1.pdf"));
    EXPECT_EQ(printer->jobs[0].format, platform::PdfPageFormat::a4WithoutMargins());
    // A4 in points at 72 to the inch: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89.
    EXPECT_EQ(printer->jobs[0].format.size, QSizeF(595.28, 841.89));
    EXPECT_EQ(printer->jobs[0].bytes, QByteArray("%PDF-1.4 as on disk"));
    EXPECT_EQ(nav->dialogCount(), 0);
}

// "Chia sẻ" hands the one file over with the variant's text and subject.
TEST_F(PrintOptionsTest, ShareUsesVariantTexts)
{
    struct Case {
        FormVariant variant;
        QString text, subject;
    };
    for (const Case &c : { Case { FormVariant::DeliveryNote, QStringLiteral("Phiếu xuất kho mã: N-7"),
                                  QStringLiteral("Phiếu xuất kho N-7") },
                           Case { FormVariant::DeliveryRequest, QStringLiteral("Phiếu yêu cầu giao hàng mã: N-7"),
                                  QStringLiteral("Phiếu yêu cầu giao hàng N-7") } }) {
        QWidget *screen = showScreen();
        // The record carries over between rounds. Left uncleared, the first round's entry would
        // satisfy the wait below at once and its texts would be compared with the second case.
        share->shares.clear();
        const QString path = writtenFile(c.variant, QStringLiteral("N-7"), "%PDF-1.4");
        EXPECT_TRUE(path.endsWith(c.variant == FormVariant::DeliveryNote ? QStringLiteral("/PXK_N-7.pdf")
                                                                         : QStringLiteral("/PYC_N-7.pdf")));
        hotel::showPrintOptionsDialog(screen, c.variant, path, QStringLiteral("N-7"));
        ui::BarrierDialog *dialog = dialogNamed(QStringLiteral("printOptionsDialog"));
        ASSERT_TRUE(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("optionShare"))->click();
        ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 1; }));
        EXPECT_EQ(share->shares[0].files, QStringList { path });
        EXPECT_EQ(share->shares[0].text, c.text);
        EXPECT_EQ(share->shares[0].subject, c.subject);
        EXPECT_EQ(share->shares[0].mimeType, QStringLiteral("application/pdf"));
        EXPECT_TRUE(printer->jobs.isEmpty());
        closeScreen();
    }
}

// A reprint or share that fails shows a red snack bar; "Đóng" and a tap
// outside do nothing further.
TEST_F(PrintOptionsTest, FailuresAfterTheDialogShowRedSnackBar)
{
    QWidget *screen = showScreen();
    const QString path = writtenFile(FormVariant::DeliveryNote, QStringLiteral("F-1"), "%PDF-1.4");
    // With the file gone, both options must fail on reading it, before the fakes are reached; that
    // is why both records stay empty below.
    QFile::remove(path);
    await(hotel::runPrintOption(screen, hotel::OptionShare, FormVariant::DeliveryNote, path, QStringLiteral("F-1")));
    // Only the start is compared, because the rest of the message is the reason for the failure.
    EXPECT_TRUE(nav->lastSnackBarText().startsWith(QStringLiteral("Lỗi khi chia sẻ: ")));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    await(hotel::runPrintOption(screen, hotel::OptionReprint, FormVariant::DeliveryNote, path, QStringLiteral("F-1")));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith(QStringLiteral("Lỗi khi in: ")));
    EXPECT_TRUE(share->shares.isEmpty());
    EXPECT_TRUE(printer->jobs.isEmpty());

    hotel::showPrintOptionsDialog(screen, FormVariant::DeliveryNote, path, QStringLiteral("F-1"));
    ui::BarrierDialog *dialog = dialogNamed(QStringLiteral("printOptionsDialog"));
    ASSERT_TRUE(dialog);
    dialog->reject(); // a tap outside
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // One more round of events lets a print or share wrongly started by the closing show up before
    // the records are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(printer->jobs.isEmpty());
    EXPECT_TRUE(share->shares.isEmpty());
}

} // namespace
} // namespace vx::test
