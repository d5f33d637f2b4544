#include <QApplication>
#include <functional>
#include <QDialog>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include "forms_fixture.h"
#include "hotel/forms/form_kit.h"
#include "hotel/warehouse/hs_kho_labels.h"
#include "platform/linux/qt_printer.h"
#include "support/window_input.h"

namespace vx::test {
namespace {

class QtPrinterTest : public FormsTest {};

// The print dialog's second half without a printer: every page of the
// document reaches the paged device, each as the page's picture, and bytes
// that are no PDF fail with a message.
TEST_F(QtPrinterTest, PaintsEveryPageOntoThePrinter)
{
    forms::Document doc;
    for (int i = 1; i <= 3; ++i) {
        forms::BoxStyle tall;
        tall.height = 700;
        doc.add(forms::box(forms::text(QStringLiteral("Trang số %1").arg(i), { 20, true }), tall));
    }
    const QByteArray pdf = doc.render();
    ASSERT_EQ(doc.pageCount(), 3);

    const QString out = QDir(root()).filePath(QStringLiteral("printed.pdf"));
    // A paged device as a printer is one, at a printer's resolution.
    QPdfWriter printer(out);
    printer.setResolution(150);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    EXPECT_EQ(platform::QtPrinter::paintPdf(pdf, printer, painter), 3);
    ASSERT_TRUE(painter.end());
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray printed = file.readAll();
    EXPECT_EQ(pageCount(printed), 3);
    // One picture per page ("image" rows of the listing; "smask" rows are their alpha).
    QStringList pictured;
    for (const QString &row : poppler(QStringLiteral("pdfimages"), printed, { QStringLiteral("-list") }).split(u'\n')) {
        const QStringList f = row.simplified().split(u' ');
        if (f.size() > 2 && f[2] == QLatin1String("image"))
            pictured << f[0];
    }
    EXPECT_EQ(pictured, (QStringList { "1", "2", "3" }));

    QPdfWriter other(QDir(root()).filePath(QStringLiteral("broken.pdf")));
    QPainter p2(&other);
    EXPECT_THROW(platform::QtPrinter::paintPdf("not a pdf", other, p2), vx::Error);
}

// Runs one job through the real print dialog into a PDF file, answering the
// dialog with `answer` (Enter accepts, Escape cancels) as the window system
// delivers it; `whileUp` sees the dialog once it is on screen.
QByteArray printThroughDialog(QWidget *window, const QString &out, platform::PrintJob job,
    const std::function<void(QWidget *)> &whileUp = {}, Qt::Key answer = Qt::Key_Return)
{
    platform::QtPrinter printer(window, out);
    bool done = false;
    bool printed = false;
    QString failure;
    auto run = [](platform::QtPrinter &p, platform::PrintJob j, bool &ok, bool &finished,
                   QString &error) -> QCoro::Task<> {
        try {
            ok = co_await p.print(std::move(j));
        } catch (...) {
            error = describeError(std::current_exception());
        }
        finished = true;
    };
    QCoro::Task<> task = run(printer, std::move(job), printed, done, failure);
    QPointer<QWidget> dialog;
    EXPECT_TRUE(waitUntil([&] {
        dialog = QApplication::activeModalWidget();
        if (dialog && !dialog->inherits("QPrintDialog"))
            dialog = nullptr;
        return dialog && dialog->isVisible() && dialog->windowHandle()
            && dialog->windowHandle()->isExposed();
    }));
    if (!dialog)
        return {};
    if (whileUp)
        whileUp(dialog);
    QTest::keyClick(dialog->windowHandle(), answer);
    EXPECT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(printed, answer == Qt::Key_Return) << failure.toStdString();
    EXPECT_EQ(failure, QString());
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every job keeps its own page through the dialog, whatever paper the dialog
// starts on: the 30 mm label stays a 30 mm page without margins, and a form's
// page is painted over the whole sheet (its margins are in the document), as
// one picture at 300 dpi.
TEST_F(QtPrinterTest, EveryJobKeepsTheCallersPageThroughTheDialog)
{
    forms::Document a4;
    a4.add(forms::text(QStringLiteral("Phiếu giao hàng"), { 20, true }));
    const struct {
        const char *what;
        platform::PdfPageFormat format;
        QByteArray document;
        QSizeF page;
    } cases[] = {
        { "batch label", warehouse::labels::labelFormat(),
            warehouse::labels::batchLabelPdf("LO-1003", "SP-7"), { 85.03937, 85.03937 } },
        // The paper A4, which the printer knows by name: in whole points.
        { "A4 form", platform::PdfPageFormat::a4(), a4.render(), { 595, 842 } },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = QDir(root()).filePath(QStringLiteral("job%1.pdf").arg(++n));
        const QByteArray document = c.document;
        const QByteArray pdf = printThroughDialog(&window(), out,
            { QStringLiteral("QR_LO-1003_30x30.pdf"), c.format,
                [document](const platform::PdfPageFormat &) { return document; } });
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_EQ(pageCount(pdf), 1);
        // Every page box of the file, as written (pdfinfo rounds to two decimals).
        const QRegularExpression boxes(
            QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]"));
        int seen = 0;
        for (const QRegularExpressionMatch &m : boxes.globalMatch(QString::fromLatin1(pdf))) {
            ++seen;
            EXPECT_NEAR(m.captured(1).toDouble(), c.page.width(), 0.0001)
                << m.captured(0).toStdString();
            EXPECT_NEAR(m.captured(2).toDouble(), c.page.height(), 0.0001)
                << m.captured(0).toStdString();
        }
        EXPECT_GE(seen, 1);
        QStringList ppi;
        for (const QString &row :
            poppler(QStringLiteral("pdfimages"), pdf, { QStringLiteral("-list") }).split(u'\n')) {
            const QStringList f = row.simplified().split(u' ');
            if (f.size() > 13 && f[2] == QLatin1String("image"))
                ppi << f[12] + u'x' + f[13];
        }
        EXPECT_EQ(ppi, QStringList { QStringLiteral("300x300") });
    }
}

// Printing from a dialog: the print dialog is that dialog's own window (so a
// window manager keeps it above that dialog when it is clicked) and holds it:
// a click on the dialog beneath reaches nothing while it is up.
TEST_F(QtPrinterTest, ThePrintDialogOpenedFromADialogHoldsThatDialog)
{
    QDialog beneath(&window());
    beneath.setWindowModality(Qt::WindowModal);
    beneath.resize(320, 200);
    auto *other = new QPushButton(QStringLiteral("Khác"), &beneath);
    other->setGeometry(20, 20, 120, 40);
    int pressed = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++pressed; });
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    windowClick(other);
    ASSERT_EQ(pressed, 1);

    forms::Document doc;
    doc.add(forms::text(QStringLiteral("Phiếu giao hàng"), { 20, true }));
    const QByteArray document = doc.render();
    const QByteArray pdf = printThroughDialog(&window(), QDir(root()).filePath(QStringLiteral("over.pdf")),
        { QStringLiteral("over.pdf"), platform::PdfPageFormat::a4(),
            [document](const platform::PdfPageFormat &) { return document; } },
        [&](QWidget *dialog) {
            EXPECT_EQ(dialog->parentWidget(), &beneath);
            windowClick(other);
            QCoreApplication::processEvents();
            EXPECT_EQ(pressed, 1);
        });
    EXPECT_EQ(pageCount(pdf), 1);
    windowClick(other);
    EXPECT_EQ(pressed, 2);

    // Escape cancels it: nothing is printed and the dialog beneath answers again.
    const QString cancelled = QDir(root()).filePath(QStringLiteral("cancelled.pdf"));
    printThroughDialog(&window(), cancelled,
        { QStringLiteral("cancelled.pdf"), platform::PdfPageFormat::a4(),
            [document](const platform::PdfPageFormat &) { return document; } },
        [&](QWidget *dialog) { EXPECT_EQ(dialog->parentWidget(), &beneath); }, Qt::Key_Escape);
    EXPECT_FALSE(QFile::exists(cancelled));
    windowClick(other);
    EXPECT_EQ(pressed, 3);
}

} // namespace
} // namespace vx::test
