#include "projects/timesheets/projectworkeradmin.h"

#include "ui/title_page.h"

ProjectWorkerAdmin::ProjectWorkerAdmin(QString text, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
{
    setObjectName(QStringLiteral("ProjectWorkerAdmin"));
    vx::ui::fillWithTitle(this, QStringLiteral("Chấm công quản trị"));
}
