#include "contracts/hd_page.h"

#include "ui/title_page.h"

HDPage::HDPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HDPage"));
    vx::ui::fillWithTitle(this, QStringLiteral("Hợp đồng của tôi"));
}
