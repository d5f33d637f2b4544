/*
 * Asks for one day in a dialog built around a DayCalendar. Taps on the calendar change m_chosen,
 * and the OK button sends it out through picked(). pick() wraps this in a coroutine: it shows the
 * dialog on a navigator, waits for the route to end and returns what picked() left behind.
 */
#include "ui/date_picker.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/navigator.h"
#include "ui/day_calendar.h"

namespace vx::ui {
namespace {

DatePickerDialog::Override &datePickerOverride()
{
    static DatePickerDialog::Override answer;
    return answer;
}

// An invalid bound leaves its side open. An invalid day becomes today and is then clamped like the
// others: in a range from the 10th to the 20th, the 25th becomes the 20th.
QDate datePickerClamp(QDate day, QDate first, QDate last)
{
    if (!day.isValid())
        day = QDate::currentDate();
    if (first.isValid() && day < first)
        day = first;
    if (last.isValid() && day > last)
        day = last;
    return day;
}

} // namespace

DatePickerDialog::DatePickerDialog(QDate first, QDate last, QDate initial, QWidget *parent)
    : BarrierDialog(parent)
    , m_chosen(datePickerClamp(initial, first, last))
{
    setObjectName(QStringLiteral("DatePickerDialog"));
    setWindowTitle(QStringLiteral("Chọn ngày"));
    auto *layout = new QVBoxLayout(this);
    m_calendar = new DayCalendar(this);
    m_calendar->setRange(first, last);
    m_calendar->setFocusedDay(m_chosen);
    // The calendar asks this again on each rebuild, so a tap just sets m_chosen and refreshes.
    m_calendar->setChosen([this](QDate day) { return day == m_chosen; });
    m_calendar->refresh();
    layout->addWidget(m_calendar);
    connect(m_calendar, &DayCalendar::daySelected, this, [this](QDate day, QDate) {
        m_chosen = day;
        m_calendar->refresh();
    });

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("dateCancel"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("dateOk"));
    ok->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Must come before accept(): pick() reads its result once the route has ended, so the day
        // has to be stored by then.
        Q_EMIT picked(m_chosen);
        accept();
    });
}

void DatePickerDialog::setOverride(Override answer)
{
    datePickerOverride() = std::move(answer);
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(
    QWidget *over, QDate first, QDate last, QDate initial)
{
    // Answered before the navigator lookup, so an override works without one.
    if (datePickerOverride())
        co_return datePickerOverride()(first, last, initial);
    QPointer<Navigator> nav(Navigator::of(over));
    if (!nav)
        co_return std::nullopt;
    // Shared by the slot and the coroutine, so the result does not depend on the dialog still
    // existing after the wait. Without a picked() it stays empty, which is the answer for a
    // cancelled dialog.
    auto result = std::make_shared<std::optional<QDate>>();
    auto *dialog = new DatePickerDialog(first, last, initial);
    connect(dialog, &DatePickerDialog::picked, dialog, [result](QDate d) { *result = d; });
    const RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
    co_return *result;
}

} // namespace vx::ui
