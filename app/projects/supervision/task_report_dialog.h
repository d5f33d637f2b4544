#pragma once

#include "ui/barrier_dialog.h"

// Reports on the checklist tasks of one position of a project.
class TaskReportDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    TaskReportDialog(QString viTri, QString boPhan, QString nguoiDung, QWidget *parent = nullptr);

    QString viTri() const { return m_viTri; }
    QString boPhan() const { return m_boPhan; }
    QString nguoiDung() const { return m_nguoiDung; }

private:
    QString m_viTri;
    QString m_boPhan;
    QString m_nguoiDung;
};
