#include "projects/orders/uniformorderscreen.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

UniformOrderScreen::UniformOrderScreen(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("UniformOrderScreen"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Đặt đồng phục");
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
