#include "news/floating_draggable_icon.h"

#include <QLabel>
#include <QVBoxLayout>

FloatingDraggableIcon::FloatingDraggableIcon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FloatingDraggableIcon"));
    // Lies over other screens: only the icon itself takes clicks.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(QStringLiteral("AI"), this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(56, 56);
    icon->setStyleSheet(QStringLiteral("background: #6A5ACD; color: white; border-radius: 28px; "
                                       "font-weight: bold;"));
    layout->addWidget(icon);
    setFixedSize(56, 56);
    globalSlot() = this;
}

FloatingDraggableIcon::~FloatingDraggableIcon()
{
    if (globalSlot() == this)
        globalSlot() = nullptr;
}

FloatingDraggableIcon *FloatingDraggableIcon::global() { return globalSlot(); }

QPointer<FloatingDraggableIcon> &FloatingDraggableIcon::globalSlot()
{
    static QPointer<FloatingDraggableIcon> slot;
    return slot;
}
