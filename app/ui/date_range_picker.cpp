/*
 * Asks for a range of days through a calendar, a summary line and a save button. The state is the
 * pair m_start and m_end, where an invalid date means not chosen yet. After construction tap()
 * alone changes the pair, and sync() then brings the label, the button and the calendar in line
 * with it. pick() shows the dialog on a navigator and returns the saved range once the route has
 * ended.
 */
#include "ui/date_range_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/navigator.h"
#include "ui/day_calendar.h"

namespace vx::ui {
namespace {

DateRangePickerDialog::Override &dateRangeOverride()
{
    static DateRangePickerDialog::Override answer;
    return answer;
}

} // namespace

DateRangePickerDialog::DateRangePickerDialog(
    QDate first, QDate last, std::optional<DateRange> initial, QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("DateRangePickerDialog"));
    setWindowTitle(QStringLiteral("Chọn khoảng ngày"));
    // An end without a valid start is ignored, so m_end is never set alone.
    if (initial && initial->first.isValid()) {
        m_start = initial->first;
        m_end = initial->second;
    }
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("dateRangeSummary"));
    QFont f = m_summary->font();
    f.setPixelSize(16);
    f.setBold(true);
    m_summary->setFont(f);
    layout->addWidget(m_summary);

    m_calendar = new DayCalendar(this);
    m_calendar->setRange(first, last);
    // Just the day the calendar opens at is brought into the range; m_start and m_end stay as
    // given.
    QDate focus = m_start.isValid() ? m_start : QDate::currentDate();
    if (first.isValid() && focus < first)
        focus = first;
    if (last.isValid() && focus > last)
        focus = last;
    m_calendar->setFocusedDay(focus);
    // Marks nothing without a start, the start alone while the end is open, and otherwise the days
    // from start to end, both included.
    m_calendar->setChosen([this](QDate day) {
        if (!m_start.isValid())
            return false;
        if (!m_end.isValid())
            return day == m_start;
        return day >= m_start && day <= m_end;
    });
    layout->addWidget(m_calendar);
    connect(m_calendar, &DayCalendar::daySelected, this, [this](QDate day, QDate) { tap(day); });

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("dateRangeCancel"));
    m_save = new QPushButton(QStringLiteral("Lưu"), this);
    m_save->setObjectName(QStringLiteral("dateRangeSave"));
    m_save->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_start.isValid())
            return;
        // An open end is sent as the start, so receivers get two valid dates: the 10th alone
        // arrives as the 10th to the 10th.
        Q_EMIT picked(m_start, m_end.isValid() ? m_end : m_start);
        accept();
    });
    sync();
}

void DateRangePickerDialog::tap(QDate day)
{
    // From a start on the 10th, a tap on the 15th closes the range and one on the 5th starts again
    // there. A tap on the 10th itself closes a one-day range. Once a range is complete, the next
    // tap opens a new one, even on a day inside it.
    if (!m_start.isValid() || m_end.isValid() || day < m_start) {
        m_start = day;
        m_end = QDate();
    } else {
        m_end = day;
    }
    sync();
}

// Call after each change of m_start or m_end: the calendar holds just a predicate over them and
// does not notice the change by itself.
void DateRangePickerDialog::sync()
{
    const auto text = [](QDate d) {
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("…");
    };
    m_summary->setText(m_start.isValid() ? text(m_start) + QStringLiteral(" - ") + text(m_end)
                                         : QStringLiteral("Chọn ngày bắt đầu"));
    m_save->setEnabled(m_start.isValid());
    m_calendar->refresh();
}

void DateRangePickerDialog::setOverride(Override answer)
{
    dateRangeOverride() = std::move(answer);
}

QCoro::Task<std::optional<DateRange>> DateRangePickerDialog::pick(
    QWidget *over, QDate first, QDate last, std::optional<DateRange> initial)
{
    // An override takes the arguments as they came, before a navigator is looked for or a dialog
    // is built.
    if (dateRangeOverride())
        co_return dateRangeOverride()(first, last, initial);
    QPointer<Navigator> nav(Navigator::of(over));
    if (!nav)
        co_return std::nullopt;
    // Held by the slot as well as by this coroutine, so it outlives the dialog; it stays empty
    // when the dialog is left without saving.
    auto result = std::make_shared<std::optional<DateRange>>();
    auto *dialog = new DateRangePickerDialog(first, last, initial);
    connect(dialog, &DateRangePickerDialog::picked, dialog,
        [result](QDate s, QDate e) { *result = DateRange(s, e); });
    const RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
    co_return *result;
}

} // namespace vx::ui
