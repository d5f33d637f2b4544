#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "forms_fixture.h"
#include "hotel/forms/form_kit.h"
#include "platform/linux/qt_printer.h"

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

} // namespace
} // namespace vx::test
