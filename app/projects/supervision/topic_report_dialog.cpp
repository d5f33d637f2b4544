#include "projects/supervision/topic_report_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

TopicReportDialog::TopicReportDialog(QString boPhan, QString nguoiDung, QWidget *parent)
    : BarrierDialog(parent)
    , m_boPhan(std::move(boPhan))
    , m_nguoiDung(std::move(nguoiDung))
{
    setObjectName(QStringLiteral("topicReportDialog"));
    setMinimumSize(420, 240);
    auto *l = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Báo cáo theo chủ đề"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);
    l->addStretch();
}
