#pragma once

#include "ui/barrier_dialog.h"

// Reports of a project that belong to no scheduled task, by topic.
class TopicReportDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    TopicReportDialog(QString boPhan, QString nguoiDung, QWidget *parent = nullptr);

    QString boPhan() const { return m_boPhan; }
    QString nguoiDung() const { return m_nguoiDung; }

private:
    QString m_boPhan;
    QString m_nguoiDung;
};
