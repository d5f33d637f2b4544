#include "projects/planning/projectworkreport.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectWorkReport::ProjectWorkReport(
    std::optional<QString> boPhan, std::optional<QString> departmentCode, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
    , m_departmentCode(std::move(departmentCode))
{
    setObjectName(QStringLiteral("ProjectWorkReport"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Báo cáo CV");
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
