#include "projects/requests/projectmanagement4kt.h"

#include <QBoxLayout>

#include "projects/requests/dashboard_back.h"
#include "ui/page_header.h"
#include "ui/title_page.h"

WorkerDashboard::WorkerDashboard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WorkerDashboard"));
    QBoxLayout *body = nullptr;
    auto *header = vx::ui::addPageHeader(this, QStringLiteral("Công việc của tôi"), &body);
    vx::requests::installDashboardBack(header, this);
    auto *content = new QWidget(this);
    vx::ui::fillWithTitle(content, QStringLiteral("Công việc của tôi"));
    body->addWidget(content, 1);
}
