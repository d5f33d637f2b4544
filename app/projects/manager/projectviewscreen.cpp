#include "projects/manager/projectviewscreen.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectViewScreen::ProjectViewScreen(
    std::optional<QString> date, std::optional<QString> boPhan, QWidget *parent)
    : QWidget(parent)
    , m_date(std::move(date))
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectViewScreen"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Chi tiết ") + m_boPhan.value_or(QString());
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
