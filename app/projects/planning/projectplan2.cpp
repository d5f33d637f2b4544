#include "projects/planning/projectplan2.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectPlan2::ProjectPlan2(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectPlan2"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Lập kế hoạch");
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
