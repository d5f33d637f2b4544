#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/navigator.h"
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

// A page pushed and drawn at once (a grab before the event loop runs) has its
// title beside the back arrow, not under it.
TEST(PageHeaderTest, TheTitleStandsBesideTheArrowFromTheFirstFrame)
{
    QWidget window;
    window.resize(600, 300);
    auto *nav = new vx::Navigator(new QWidget, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nav);
    window.show();
    QCoreApplication::processEvents();
    auto *page = new QWidget;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(page, QStringLiteral("Chỉ số hoạt động"));
    nav->push(page);
    (void)page->grab();
    ASSERT_TRUE(header->backButton()->isVisible());
    EXPECT_GE(header->titleLabel()->geometry().left(), header->backButton()->geometry().right());
}

} // namespace
