#include "news/vxai_screen.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/navigator.h"
#include "news/chat_window.h"

VXAIScreen::VXAIScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VXAIScreen"));
    m_chat = new ChatWindow([this] { closeChat(); }, this);
}

void VXAIScreen::closeChat()
{
    // Returns from the screen this page was pushed as; on the home screen's
    // tab there is nothing beneath, and the home screen stays.
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    const vx::RouteHandle route = nav->routeOf(this);
    if (!route.isNull() && route != nav->homeRoute())
        nav->close(route);
}

void VXAIScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x3D, 0x2F, 0xA8));
    gradient.setColorAt(1, QColor(0x3F, 0xA9, 0xF5));
    painter.fillRect(rect(), gradient);
}

void VXAIScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize wanted = m_chat->sizeHint().boundedTo(size());
    m_chat->setGeometry(QRect(QPoint((width() - wanted.width()) / 2, (height() - wanted.height()) / 2), wanted));
}
