#include "projects/timesheets/projectworker2.h"

#include "ui/title_page.h"

ProjectWorker2::ProjectWorker2(QString project, QWidget *parent)
    : QWidget(parent)
    , m_project(std::move(project))
{
    setObjectName(QStringLiteral("ProjectWorker2"));
    vx::ui::fillWithTitle(this, QStringLiteral("Kiểm tra chấm công"));
}
