#include "projects/manager/projectmanager.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectManager::ProjectManager(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectManager"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Quản lý hệ thống");
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
