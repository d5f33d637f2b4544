#include "hotel/hub/hs_khachhang.h"

#include "ui/title_page.h"

HSKhachHangScreen::HSKhachHangScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HSKhachHangScreen"));
    vx::ui::fillWithTitle(this, QStringLiteral("Khách hàng"));
}
