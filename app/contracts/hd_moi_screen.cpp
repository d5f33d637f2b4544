#include "contracts/hd_moi_screen.h"

#include "ui/title_page.h"

HDMoiScreen::HDMoiScreen(QVariantMap arguments, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("HDMoiScreen"));
    vx::ui::fillWithTitle(
        this, isEdit() ? QStringLiteral("Chỉnh sửa hợp đồng") : QStringLiteral("Tạo hợp đồng mới"));
}

bool HDMoiScreen::isEdit() const
{
    return m_arguments.value(QStringLiteral("isEdit")).toBool();
}
