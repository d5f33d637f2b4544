#include <QImage>

#include "forms_fixture.h"
#include "hotel/forms/form_kit.h"
#include "platform/linux/zxing_scanner.h"

namespace vx::test {
namespace {

using namespace vx::forms;

class FormKitTest : public FormsTest {};

std::shared_ptr<Table> numberedTable(int rows)
{
    auto table = std::make_shared<Table>(QList<TableColumn> { fixedColumn(60), flexColumn(2), flexColumn(1) },
                                         TableStyle { 0.5, QColor(0x9E, 0x9E, 0x9E), QColor(0xEE, 0xEE, 0xEE) });
    TextStyle bold;
    bold.bold = true;
    table->addRow({ cell(QStringLiteral("Số"), bold, 4), cell(QStringLiteral("Tên hàng"), bold, 4),
                    cell(QStringLiteral("Ghi chú"), bold, 4) });
    table->setHeaderRows(1);
    for (int i = 1; i <= rows; ++i)
        table->addRow({ cell(QStringLiteral("R%1").arg(i), {}, 4), cell(QStringLiteral("Dòng thứ %1").arg(i), {}, 4),
                        cell(QString(), {}, 4) });
    return table;
}

// A table longer than a page breaks between rows, repeats its header on every
// page, loses no row, and the footer knows the page count on page 1 already.
TEST_F(FormKitTest, TableFlowsOverPagesWithHeaderAndPageCount)
{
    Document doc;
    doc.add(text(QStringLiteral("Đầu trang một"), { 14, true }));
    doc.add(numberedTable(100));
    doc.add(text(QStringLiteral("Hết bảng")));
    doc.setFooter([](int page, int count) {
        return text(QStringLiteral("Page %1 of %2").arg(page).arg(count), { 8 }, Qt::AlignRight);
    });
    const QByteArray pdf = doc.render();
    const QStringList p = pages(pdf);
    ASSERT_EQ(p.size(), doc.pageCount());
    ASSERT_EQ(p.size(), 3);
    QString all;
    for (int i = 0; i < p.size(); ++i) {
        EXPECT_TRUE(p[i].contains(QStringLiteral("Page %1 of 3").arg(i + 1))) << i;
        EXPECT_TRUE(p[i].contains(QStringLiteral("Tên hàng"))) << "header row on page " << i + 1;
        all += p[i];
    }
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("\\bR%1\\b").arg(i))), 1) << i;
    EXPECT_TRUE(p.last().contains(QStringLiteral("Hết bảng")));
    EXPECT_FALSE(p[1].contains(QStringLiteral("Đầu trang một")));
}

// A footer that is left out on the last page: the two passes settle on a
// count where every page but the last carries it.
TEST_F(FormKitTest, FooterLeftOutOnLastPage)
{
    Document doc;
    doc.add(numberedTable(60));
    doc.setFooter([](int page, int count) -> BlockPtr {
        if (page >= count)
            return nullptr;
        return text(QStringLiteral("Trang %1/%2").arg(page).arg(count), { 8 }, Qt::AlignRight);
    });
    const QStringList p = pages(doc.render());
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(p[0].contains(QStringLiteral("Trang 1/2")));
    EXPECT_FALSE(p[1].contains(QStringLiteral("Trang")));
}

// Bold and italic are drawn from the one regular face: the file embeds that
// face alone, never the system's Roboto Condensed Bold or Italic.
TEST_F(FormKitTest, OnlyTheRegularFaceIsEmbedded)
{
    Document doc;
    doc.add(text(QStringLiteral("Thường – Phiếu"), { 10 }));
    doc.add(text(QStringLiteral("Đậm: PHIẾU GIAO HÀNG"), { 16, true }));
    doc.add(text(QStringLiteral("Nghiêng: (ký, ghi rõ họ tên)"), { 8, false, true }));
    doc.add(text(QStringLiteral("Đậm nghiêng"), { 8, true, true }));
    const QByteArray pdf = doc.render();
    const QStringList rows = poppler(QStringLiteral("pdffonts"), pdf).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3) << poppler(QStringLiteral("pdffonts"), pdf).toStdString();
    EXPECT_TRUE(rows[2].contains(QStringLiteral("RobotoCondensed-Regular"))) << rows[2].toStdString();
    EXPECT_TRUE(rows[2].contains(QStringLiteral(" yes "))) << "embedded";
    EXPECT_TRUE(squeezed(pages(pdf).join(u' ')).contains(QStringLiteral("Đậm: PHIẾU GIAO HÀNG")));
}

// QR codes decode to their exact text, Vietnamese letters and "/" included.
TEST_F(FormKitTest, QrCodeDecodesToItsText)
{
    for (const QString &value : { QStringLiteral("1312-000045"), QStringLiteral("ĐH/2024/../07"),
                                  QStringLiteral("unknown") }) {
        const QImage qr = qrImage(value);
        ASSERT_EQ(qr.size(), QSize(200, 200));
        // A white margin around it, as on paper.
        QImage page(260, 260, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter(&page).drawImage(30, 30, qr);
        EXPECT_EQ(platform::ZxingScanner::decode(page), QStringList { value });
    }
}

// Pages in millimetres without margins (labels): the page has that size.
TEST_F(FormKitTest, MillimetrePageWithoutMargins)
{
    Document doc(PageSetup::millimetres(30, 30));
    doc.add(image(qrImage(QStringLiteral("1312-000045")), { 60, 60 }));
    const QByteArray pdf = doc.render();
    const QString info = poppler(QStringLiteral("pdfinfo"), pdf);
    EXPECT_EQ(pageCount(pdf), 1);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+85(\\.0\\d*)? x 85(\\.0\\d*)? pts"))))
        << info.toStdString();
}

// Rounded, framed and filled boxes, rows spread out and a faint image draw
// where they are told to (looked at by eye: print-kit.png, see keepShot).
TEST_F(FormKitTest, BoxesRowsAndImagesLayOut)
{
    BoxStyle frame;
    frame.padding = QMarginsF(8, 8, 8, 8);
    frame.borderWidth = 1;
    frame.fill = QColor(0xE3, 0xF2, 0xFD);
    frame.radius = 6;
    Document doc(PageSetup::a4(28));
    doc.add(box(column({ text(QStringLiteral("Khung bo tròn"), { 12, true }),
                         row({ naturalItem(text(QStringLiteral("Trái"))), naturalItem(text(QStringLiteral("Giữa"))),
                               naturalItem(text(QStringLiteral("Phải"))) },
                             MainAxis::SpaceBetween) }),
                frame));
    doc.setBackground([](int, int) { return image(qrImage(QStringLiteral("nền")), { 200, 200 }, 0.05); });
    const QByteArray pdf = doc.render();
    // Word boxes in points: the row spreads from the frame's left padding to its right one.
    const QString boxes = poppler(QStringLiteral("pdftotext"), pdf, { QStringLiteral("-bbox") });
    auto edges = [&](const QString &word) {
        const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>")
                                    + word + QStringLiteral("<"));
        const QRegularExpressionMatch m = re.match(boxes);
        return m.hasMatch() ? std::pair { m.captured(1).toDouble(), m.captured(2).toDouble() } : std::pair { -1.0, -1.0 };
    };
    EXPECT_NEAR(edges(QStringLiteral("Trái")).first, 36, 1.5);
    EXPECT_NEAR(edges(QStringLiteral("Phải")).second, 595.28 - 36, 2.5);
    const auto middle = edges(QStringLiteral("Giữa"));
    EXPECT_NEAR((middle.first + middle.second) / 2, 595.28 / 2, 3);
    QProcess render;
    const QString path = QDir(root()).filePath(QStringLiteral("check.pdf"));
    render.start(QStringLiteral("pdftoppm"), { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                QStringLiteral("-singlefile"), path,
                                                QDir(root()).filePath(QStringLiteral("print-kit")) });
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(QDir(root()).filePath(QStringLiteral("print-kit.png")));
    ASSERT_FALSE(page.isNull());
    keepShot(page, QStringLiteral("print-kit"));
}

} // namespace
} // namespace vx::test
