// Every printed form's pages are exactly A4 in points, on every page.
#include "data/column_map.h"
#include "forms_fixture.h"
#include "hotel/entry/hs_ptform.h"
#include "hotel/forms/hs_pxkform.h"
#include "hotel/forms/hs_pxkform2.h"
#include "hotel/forms/hs_pycform.h"

namespace vx::test {
namespace {

using PageBoxTest = FormsTest;

// Gives each form enough rows to run onto a second page, because a wrong size could appear on
// later pages alone. All four PDFs are built before the first is checked.
TEST_F(PageBoxTest, EveryPageOfEveryFormIsExactlyA4)
{
    const QDate today(2024, 5, 10);
    const data::DonHangModel o = order(QStringLiteral("1312-000050"));
    QList<hotel::PTFormItem> slip;
    // The rows differ in name and quantity, from 0 to 79, but share one order number.
    for (int i = 0; i < 80; ++i)
        slip.append({ QStringLiteral("SP%1").arg(i), QStringLiteral("M%1").arg(i), QStringLiteral("Hàng %1").arg(i),
                      double(i), std::nullopt, QStringLiteral("1312-000050"), QStringLiteral("Khách"),
                      QStringLiteral("nv") });
    struct Case {
        const char *form;
        QByteArray pdf;
    };
    const QList<Case> cases {
        { "delivery note", hotel::ExportFormGenerator::buildPdf(manyLines(40), o, today) },
        { "purchase order", hotel::ExportFormGenerator2::buildPdf(manyLines(60), o, today) },
        { "delivery request", hotel::DeliveryRequestFormGenerator::buildPdf(manyLines(60), o, today) },
        { "picking slip", hotel::entry::renderPickingSlip(slip, QStringLiteral("nv"), QDateTime(today, QTime(8, 0))) },
    };
    for (const Case &c : cases) {
        const int count = pageCount(c.pdf);
        EXPECT_GE(count, 2) << c.form << ": the table runs over pages";
        // Without a page range pdfinfo reports the size of the first page only; with -f and -l it
        // prints one line for each page.
        const QString info = poppler(QStringLiteral("pdfinfo"), c.pdf,
                                     { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                       QString::number(count) });
        // A4 is 210 x 297 mm, and 210 / 25.4 * 72 gives 595.28 points, 297 likewise 841.89. The
        // sizes are compared as text, so a page rounded to 595 x 842 fails.
        const QRegularExpression box(QStringLiteral("Page +(\\d+) size: +([0-9.]+) x ([0-9.]+) pts"));
        int seen = 0;
        for (auto m = box.globalMatch(info); m.hasNext();) {
            const auto page = m.next();
            ++seen;
            EXPECT_EQ(page.captured(2), QStringLiteral("595.28")) << c.form << " page " << page.captured(1).toStdString();
            EXPECT_EQ(page.captured(3), QStringLiteral("841.89")) << c.form << " page " << page.captured(1).toStdString();
        }
        // If the pattern matched nothing, the loop would check nothing and pass, so the matches
        // must equal the page count.
        EXPECT_EQ(seen, count) << c.form << info.toStdString();
    }
}

} // namespace
} // namespace vx::test
