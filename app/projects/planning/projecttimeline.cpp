#include "projects/planning/projecttimeline.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectTimeline::ProjectTimeline(QString username, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("ProjectTimeline"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Dòng thời gian - ") + m_username.toUpper();
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
