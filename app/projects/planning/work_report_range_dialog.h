#pragma once

#include <QCoroTask>
#include <QDate>
#include <optional>

#include "ui/barrier_dialog.h"
#include "ui/date_range_picker.h"

class QLabel;
class QPushButton;

namespace vx::planning {

// "Chọn khoảng thời gian": a start and an end day, each picked on its own
// from 1 January 2020 to today, both unset at every opening. Only "Hủy" and
// a confirmed pair of days close it; a tap outside does not.
class WorkReportRangeDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    explicit WorkReportRangeDialog(QWidget *parent = nullptr);

    std::optional<QDate> startDay() const { return m_start; }
    std::optional<QDate> endDay() const { return m_end; }

    // The entries' taps: the start from 1 January 2020 to today, opening at
    // today; the end from the start (or 1 January 2020) to today, opening at
    // the start (or today). Cancelling a picker changes nothing.
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    // "Xác nhận": closes the dialog when both days are set; otherwise the red
    // notice on the screen, and the dialog stays. True when it closed.
    bool confirm();

    QWidget *startEntry() const { return m_startEntry; }
    QWidget *endEntry() const { return m_endEntry; }
    QLabel *startText() const { return m_startText; }
    QLabel *endText() const { return m_endText; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

    // Shows a new dialog over `over`'s navigator; the confirmed days, or none
    // when it was cancelled.
    static QCoro::Task<std::optional<vx::ui::DateRange>> ask(QWidget *over);

private:
    void redraw();

    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QWidget *m_startEntry;
    QWidget *m_endEntry;
    QLabel *m_startText;
    QLabel *m_endText;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

} // namespace vx::planning
