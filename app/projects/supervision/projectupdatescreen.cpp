#include "projects/supervision/projectupdatescreen.h"

#include <QBoxLayout>

#include "ui/page_header.h"

ProjectUpdateScreen::ProjectUpdateScreen(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectUpdateScreen"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Cập nhật ") + m_boPhan, &body);
    body->addStretch();
}
