#include "projects/manager/projectdailyview.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/page_header.h"

ProjectDailyView::ProjectDailyView(std::optional<QString> startDate, std::optional<QString> endDate,
    std::optional<QString> boPhan, QWidget *parent)
    : QWidget(parent)
    , m_startDate(std::move(startDate))
    , m_endDate(std::move(endDate))
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectDailyView"));
    QBoxLayout *body = nullptr;
    const QString title = QStringLiteral("Tổng hợp theo ngày");
    vx::ui::addPageHeader(this, title, &body);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 1);
}
