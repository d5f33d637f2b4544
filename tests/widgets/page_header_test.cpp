#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/page_header.h"

namespace {

// The header paints the colours it was given, on a page of its own and on a
// page whose own style sheet sets a background for every widget.
TEST(PageHeaderTest, PaintsTheColoursItWasGiven)
{
    for (const QString &pageSheet :
        { QString(), QStringLiteral("QWidget { background: #FAFAFA; }") }) {
        QWidget page;
        page.resize(400, 200);
        if (!pageSheet.isEmpty())
            page.setStyleSheet(pageSheet);
        QBoxLayout *body = nullptr;
        vx::ui::PageHeader *header = vx::ui::addPageHeader(&page, QStringLiteral("Tiêu đề"), &body);
        body->addWidget(new QLabel(QStringLiteral("nội dung")));
        header->setColors(QColor(0x7B, 0x1F, 0xA2), Qt::white);
        page.show();
        QCoreApplication::processEvents();
        const QImage image = page.grab().toImage();
        EXPECT_EQ(image.pixelColor(390, 5), QColor(0x7B, 0x1F, 0xA2)) << pageSheet.toStdString();
    }
}

} // namespace
