#include "projects/payroll/projectworkerauto.h"

#include "ui/title_page.h"

ProjectWorkerAuto::ProjectWorkerAuto(QString project, QString username, QWidget *parent)
    : QWidget(parent)
    , m_project(std::move(project))
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("ProjectWorkerAuto"));
    vx::ui::fillWithTitle(this, QStringLiteral("Tổng hợp tháng"));
}
