#pragma once

#include <QCoroTask>
#include <QDate>
#include "ui/barrier_dialog.h"
#include <QPair>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace vx::ui {

class DayCalendar;

using DateRange = QPair<QDate, QDate>;

// Picks a range of days between a first and a last selectable day: the
// first tap sets the start, the next tap on that day or later the end (an
// earlier tap starts again). "Lưu" confirms; a start alone is a one-day range.
class DateRangePickerDialog final : public BarrierDialog {
    Q_OBJECT
public:
    DateRangePickerDialog(
        QDate first, QDate last, std::optional<DateRange> initial, QWidget *parent = nullptr);

    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    DayCalendar *calendar() const { return m_calendar; }
    QPushButton *saveButton() const { return m_save; }
    // What a tap on `day` does to the range.
    void tap(QDate day);

    // Shows the picker over `over`'s navigator; the chosen range, or none
    // when it is left without saving.
    static QCoro::Task<std::optional<DateRange>> pick(
        QWidget *over, QDate first, QDate last, std::optional<DateRange> initial);

    // Tests answer in place of the dialog; an empty function restores it.
    using Override = std::function<std::optional<DateRange>(
        QDate first, QDate last, std::optional<DateRange> initial)>;
    static void setOverride(Override answer);

Q_SIGNALS:
    void picked(QDate start, QDate end);

private:
    void sync();

    DayCalendar *m_calendar;
    QLabel *m_summary;
    QPushButton *m_save;
    QDate m_start;
    QDate m_end;
};

} // namespace vx::ui
