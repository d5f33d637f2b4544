#include "projects/orders/projectorder2.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectOrder2::ProjectOrder2(QString title, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
{
    setObjectName(QStringLiteral("ProjectOrder2"));
    QBoxLayout *body = nullptr;
    const QString heading = QStringLiteral("Đơn vật tư");
    vx::ui::addPageHeader(this, heading, &body);
    auto *label = new QLabel(heading, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
