#include "projects/manager/projecttimeline3.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectProgressDashboard::ProjectProgressDashboard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectProgressDashboard"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Tiến độ dự án");
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
