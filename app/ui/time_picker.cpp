/*
 * Lets the user choose an hour and a minute, and hands the choice to a waiting coroutine. The two
 * spin boxes hold the only copy of the time: setTime writes them and time reads them back. OK
 * emits picked and then closes the dialog; pick stores the emitted value, waits for the route's
 * result and returns what was stored, or nothing when there was no OK.
 */
#include "ui/time_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

#include "core/navigator.h"

namespace vx::ui {

TimePickerDialog::TimePickerDialog(QTime start, QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("TimePickerDialog"));
    setWindowTitle(QStringLiteral("Chọn giờ"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_hour = new QSpinBox(this);
    m_hour->setObjectName(QStringLiteral("timeHour"));
    m_hour->setRange(0, 23);
    // Stepping up from 23 gives 0. The minutes wrap from 59 to 0 in the same way, without moving
    // the hour.
    m_hour->setWrapping(true);
    m_minute = new QSpinBox(this);
    m_minute->setObjectName(QStringLiteral("timeMinute"));
    m_minute->setRange(0, 59);
    m_minute->setWrapping(true);
    for (QSpinBox *box : { m_hour, m_minute }) {
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(QStringLiteral("QSpinBox { font-size: 28px; min-width: 80px; }"));
    }
    m_hour->setDisplayIntegerBase(10);
    row->addWidget(m_hour);
    auto *colon = new QLabel(QStringLiteral(":"), this);
    colon->setStyleSheet(QStringLiteral("font-size: 28px;"));
    row->addWidget(colon);
    row->addWidget(m_minute);
    layout->addLayout(row);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("timeOk"));
    ok->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Emitted before accept, so the value is already stored when closing the dialog lets pick
        // go on.
        Q_EMIT picked(time());
        accept();
    });
    setTime(start.isValid() ? start : QTime(0, 0));
}

// Seconds are not kept: a start of 14:35:50 comes back as 14:35:00.
QTime TimePickerDialog::time() const
{
    return QTime(m_hour->value(), m_minute->value());
}

void TimePickerDialog::setTime(QTime time)
{
    m_hour->setValue(time.hour());
    m_minute->setValue(time.minute());
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget *over, QTime start)
{
    QPointer<Navigator> nav(Navigator::of(over));
    if (!nav)
        co_return std::nullopt;
    // Owned jointly by this coroutine and the dialog's lambda, so it stays valid whichever of the
    // two goes first.
    auto result = std::make_shared<std::optional<QTime>>();
    auto *dialog = new TimePickerDialog(start);
    connect(dialog, &TimePickerDialog::picked, dialog, [result](QTime t) { *result = t; });
    const RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
    co_return *result;
}

} // namespace vx::ui
