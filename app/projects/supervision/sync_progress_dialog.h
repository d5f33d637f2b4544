#pragma once

#include "ui/barrier_dialog.h"

class QLabel;

// The progress of one step of the project download: a spinning indicator,
// "Bước n/total" and the step's title. Only the download closes it.
class SyncProgressDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    SyncProgressDialog(const QString &title, int total, int current, QWidget *parent = nullptr);

    QString counterText() const;
    QString titleText() const;

private:
    QLabel *m_counter;
    QLabel *m_title;
};
