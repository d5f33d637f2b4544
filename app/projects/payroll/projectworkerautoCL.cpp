#include "projects/payroll/projectworkerautoCL.h"

#include "ui/title_page.h"

ProjectWorkerAutoCL::ProjectWorkerAutoCL(QString project, QString username, QWidget *parent)
    : QWidget(parent)
    , m_project(std::move(project))
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("ProjectWorkerAutoCL"));
    vx::ui::fillWithTitle(this, QStringLiteral("Tổng hợp công lương"));
}
