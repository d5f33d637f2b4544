#pragma once

#include <QCoroTask>
#include <QDate>
#include "ui/barrier_dialog.h"
#include <functional>
#include <optional>

namespace vx::ui {

class DayCalendar;

// Picks one day between a first and a last selectable day ("Hủy" / "OK").
// A tap on a day chooses it; "OK" confirms the chosen day.
class DatePickerDialog final : public BarrierDialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate first, QDate last, QDate initial, QWidget *parent = nullptr);
    QDate date() const { return m_chosen; }
    DayCalendar *calendar() const { return m_calendar; }

    // Shows the picker over `over`'s navigator; the chosen day, or none when
    // the dialog is closed without choosing. `initial` is clamped into the range.
    static QCoro::Task<std::optional<QDate>> pick(
        QWidget *over, QDate first, QDate last, QDate initial);

    // Tests replace the dialog with an answer of their own (a day or none);
    // an empty function restores the dialog.
    using Override = std::function<std::optional<QDate>(QDate first, QDate last, QDate initial)>;
    static void setOverride(Override answer);

Q_SIGNALS:
    void picked(QDate day);

private:
    DayCalendar *m_calendar;
    QDate m_chosen;
};

} // namespace vx::ui
