#include "projects/orders/dongphucmanager.h"

#include "ui/title_page.h"

DongPhucManager::DongPhucManager(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DongPhucManager"));
    vx::ui::fillWithTitle(this, QStringLiteral("Quản lý đơn đồng phục"));
}
