#include "projects/supervision/task_report_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

TaskReportDialog::TaskReportDialog(
    QString viTri, QString boPhan, QString nguoiDung, QWidget *parent)
    : BarrierDialog(parent)
    , m_viTri(std::move(viTri))
    , m_boPhan(std::move(boPhan))
    , m_nguoiDung(std::move(nguoiDung))
{
    setObjectName(QStringLiteral("taskReportDialog"));
    setMinimumSize(420, 240);
    auto *l = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Báo cáo công việc"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);
    l->addStretch();
}
