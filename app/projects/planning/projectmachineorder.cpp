#include "projects/planning/projectmachineorder.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"
#include "user_credentials.h"

ProjectMachineOrder::ProjectMachineOrder(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectMachineOrder"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Đặt máy móc - ")
        + (UserCredentials::current() ? UserCredentials::current()->username().toUpper()
                                      : QString());
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
