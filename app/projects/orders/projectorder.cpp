#include "projects/orders/projectorder.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectOrder::ProjectOrder(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectOrder"));
    QBoxLayout *body = nullptr;
    const QString heading = QStringLiteral("Đơn vật tư");
    vx::ui::addPageHeader(this, heading, &body);
    auto *label = new QLabel(heading, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
