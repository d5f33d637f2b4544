#include "projects/timesheets/projectworker.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectWorker::ProjectWorker(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectWorker"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Chấm công - ") + m_boPhan;
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
