#pragma once

#include <QCoroTask>
#include "ui/barrier_dialog.h"
#include <QTime>
#include <optional>

class QSpinBox;

namespace vx::ui {

// Picks an hour and a minute ("Hủy" / "OK").
class TimePickerDialog final : public BarrierDialog {
    Q_OBJECT
public:
    explicit TimePickerDialog(QTime start, QWidget *parent = nullptr);
    QTime time() const;
    void setTime(QTime time);

    // Shows the picker over `over`'s navigator; the picked time, or none.
    static QCoro::Task<std::optional<QTime>> pick(QWidget *over, QTime start);

Q_SIGNALS:
    void picked(QTime time);

private:
    QSpinBox *m_hour;
    QSpinBox *m_minute;
};

} // namespace vx::ui
