/*
 * Shows the days of a month, two weeks or one week around a focused day as a grid of buttons. The
 * setters store their value and call rebuild(), which discards the grid and builds it again from
 * shownDays(), so no state needs to be kept in the buttons. Paging moves m_focused and emits
 * focusedDayChanged(), while a tap emits daySelected() and leaves the focus alone. Which days are
 * chosen or marked is asked of two callbacks during a rebuild, so an owner whose selection changes
 * has to call refresh().
 */
#include "ui/day_calendar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vx::ui {
namespace {

// Monday first, in the column order that dayCalendarWeekStart() produces.
const char *const DayCalendarWeekdays[] = { "T2", "T3", "T4", "T5", "T6", "T7", "CN" };

QDate dayCalendarWeekStart(QDate day)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday (3) goes back two days, a
    // Monday stays.
    return day.addDays(1 - day.dayOfWeek());
}

// The dots of a day, painted over the lower part of its button.
class DayCalendarMarkers final : public QWidget {
public:
    DayCalendarMarkers(int count, QColor color, QWidget *parent)
        : QWidget(parent)
        , m_count(count)
        , m_color(color)
    {
        setObjectName(QStringLiteral("dayMarkers"));
        // The dots lie on top of the day's button; without this a tap on them would not reach it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        const double size = 5, gap = 2;
        // Three dots take 3 * 5 + 2 * 2 = 19 px, so on a 38 px button they start at x = 9.5.
        const double total = m_count * size + (m_count - 1) * gap;
        double x = (width() - total) / 2;
        for (int i = 0; i < m_count; ++i, x += size + gap)
            p.drawEllipse(QRectF(x, (height() - size) / 2, size, size));
    }

private:
    int m_count;
    QColor m_color;
};

} // namespace

DayCalendar::DayCalendar(QWidget *parent)
    : QWidget(parent)
    , m_first(QDate::currentDate())
    , m_last(QDate::currentDate().addDays(365))
    , m_today(QDate::currentDate())
    , m_focused(QDate::currentDate())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *header = new QHBoxLayout;
    m_prev = new QToolButton(this);
    m_prev->setObjectName(QStringLiteral("calendarPrevious"));
    m_prev->setText(QStringLiteral("‹"));
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("calendarNext"));
    m_next->setText(QStringLiteral("›"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("calendarTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_formatButton = new QToolButton(this);
    m_formatButton->setObjectName(QStringLiteral("calendarFormat"));
    m_formatButton->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid #90CAF9; border-radius: 10px; padding: 2px 10px;"
        " font-size: 13px; }"));
    for (QToolButton *b : { m_prev, m_next }) {
        b->setAutoRaise(true);
        b->setStyleSheet(QStringLiteral("QToolButton { font-size: 20px; padding: 0 8px; }"));
        b->setCursor(Qt::PointingHandCursor);
    }
    header->addWidget(m_prev);
    header->addWidget(m_title, 1);
    header->addWidget(m_formatButton);
    header->addWidget(m_next);
    layout->addLayout(header);

    m_grid = new QGridLayout;
    m_grid->setSpacing(2);
    layout->addLayout(m_grid);

    connect(m_prev, &QToolButton::clicked, this, [this] { page(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { page(1); });
    // Steps from month to two weeks to one week and back to month. formatChanged() is emitted here
    // and not by setFormat(), so a format set from code raises no signal.
    connect(m_formatButton, &QToolButton::clicked, this, [this] {
        const Format next = m_format == Format::Month ? Format::TwoWeeks
            : m_format == Format::TwoWeeks            ? Format::Week
                                                      : Format::Month;
        setFormat(next);
        Q_EMIT formatChanged(next);
    });
    rebuild();
}

QString DayCalendar::formatLabel(Format format)
{
    switch (format) {
    case Format::Month:
        return QStringLiteral("Tháng");
    case Format::TwoWeeks:
        return QStringLiteral("2 tuần");
    case Format::Week:
        return QStringLiteral("Tuần");
    }
    return {};
}

// An invalid date leaves its side open. The focused day is not moved, even if it now lies outside
// the range.
void DayCalendar::setRange(QDate first, QDate last)
{
    m_first = first;
    m_last = last;
    rebuild();
}

void DayCalendar::setToday(QDate today)
{
    m_today = today;
    rebuild();
}

void DayCalendar::setFocusedDay(QDate day)
{
    m_focused = day;
    rebuild();
}

void DayCalendar::setFormat(Format format)
{
    m_format = format;
    rebuild();
}

void DayCalendar::setChosen(std::function<bool(QDate)> isChosen)
{
    m_isChosen = std::move(isChosen);
    rebuild();
}

void DayCalendar::setMarkerCount(std::function<int(QDate)> count)
{
    m_markerCount = std::move(count);
    rebuild();
}

void DayCalendar::refresh()
{
    rebuild();
}

QString DayCalendar::titleText() const
{
    return QStringLiteral("Tháng %1 %2").arg(m_focused.month()).arg(m_focused.year());
}

QList<QDate> DayCalendar::shownDays() const
{
    QDate start;
    int count = 0;
    switch (m_format) {
    case Format::Month: {
        // Whole weeks are shown: for a month of 31 days that begins on a Wednesday, the grid
        // starts two days earlier, the last week starts on the 27th, and the count is 28 + 7 = 35
        // days or five rows.
        const QDate firstOfMonth(m_focused.year(), m_focused.month(), 1);
        start = dayCalendarWeekStart(firstOfMonth);
        const QDate lastOfMonth = firstOfMonth.addMonths(1).addDays(-1);
        count = int(start.daysTo(dayCalendarWeekStart(lastOfMonth))) + 7;
        break;
    }
    case Format::TwoWeeks:
        start = dayCalendarWeekStart(m_focused);
        count = 14;
        break;
    case Format::Week:
        start = dayCalendarWeekStart(m_focused);
        count = 7;
        break;
    }
    QList<QDate> days;
    for (int i = 0; i < count; ++i)
        days.append(start.addDays(i));
    return days;
}

// Gives nullptr for a day that is not on the grid. The button is replaced by the next rebuild, so
// don't keep the pointer.
QToolButton *DayCalendar::dayButton(QDate day) const
{
    for (const auto &entry : m_buttons)
        if (entry.first == day)
            return entry.second;
    return nullptr;
}

void DayCalendar::page(int direction)
{
    QDate target;
    switch (m_format) {
    case Format::Month:
        // addMonths() shortens the day where the month needs it: the 31st moves to the 30th in a
        // month of 30 days.
        target = m_focused.addMonths(direction);
        break;
    case Format::TwoWeeks:
        target = m_focused.addDays(14 * direction);
        break;
    case Format::Week:
        target = m_focused.addDays(7 * direction);
        break;
    }
    // A step past a bound stops at it: paging a week on from the 20th with the last day on the
    // 24th focuses the 24th. A further step changes nothing and emits no signal.
    if (m_first.isValid() && target < m_first)
        target = m_first;
    if (m_last.isValid() && target > m_last)
        target = m_last;
    if (target == m_focused)
        return;
    m_focused = target;
    rebuild();
    Q_EMIT focusedDayChanged(m_focused);
}

void DayCalendar::rebuild()
{
    // A day's tap may lead here from its own clicked signal: drop the old
    // buttons later, not under it.
    m_buttons.clear();
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // Hiding comes first because deleteLater() leaves the widget alive until control returns to
    // the event loop, and it would show among the new ones.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_title->setText(titleText());
    m_formatButton->setText(formatLabel(m_format));

    for (int c = 0; c < 7; ++c) {
        auto *name = new QLabel(QString::fromUtf8(DayCalendarWeekdays[c]), this);
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        m_grid->addWidget(name, 0, c);
    }
    const QList<QDate> days = shownDays();
    for (int i = 0; i < days.size(); ++i) {
        const QDate day = days[i];
        auto *button = new QToolButton(this);
        button->setText(QString::number(day.day()));
        button->setFixedSize(38, 34);
        const bool selectable
            = (!m_first.isValid() || day >= m_first) && (!m_last.isValid() || day <= m_last);
        // Days of the neighbouring months are greyed in the month format, yet can still be tapped
        // when they lie in the range.
        const bool outside = m_format == Format::Month && day.month() != m_focused.month();
        const bool chosen = m_isChosen && m_isChosen(day);
        button->setEnabled(selectable);
        button->setCheckable(true);
        button->setChecked(chosen);
        QString style
            = QStringLiteral("QToolButton { border-radius: 17px; font-size: 14px; border: none;");
        if (chosen)
            style += QStringLiteral(" background: #1E88E5; color: white; font-weight: bold;");
        else if (!selectable || outside)
            style += QStringLiteral(" color: #BDBDBD;");
        // Comes after the rules above so that its border and colour win over them; a chosen day
        // keeps its filled look even if it is today.
        if (day == m_today && !chosen)
            style += QStringLiteral(" border: 1px solid #1E88E5; color: #1E88E5;");
        style += QStringLiteral(" }");
        button->setStyleSheet(style);
        if (selectable)
            button->setCursor(Qt::PointingHandCursor);
        const int markers
            = m_markerCount ? std::clamp(m_markerCount(day), 0, int(MaxMarkers)) : 0;
        button->setProperty("markers", markers);
        if (markers > 0) {
            auto *dots = new DayCalendarMarkers(
                markers, chosen ? QColor(Qt::white) : QColor(0x1E, 0x88, 0xE5), button);
            // A strip 7 px high, 2 px above the lower edge: on a button 34 px high it covers y =
            // 25 to 32.
            dots->setGeometry(0, button->height() - 9, button->width(), 7);
        }
        connect(button, &QToolButton::clicked, this, [this, day, button] {
            // The click has already toggled the checkable button, so its state is put back to what
            // the callback says. This has to happen before the signal: a receiver may refresh the
            // calendar, which retires this button.
            button->setChecked(m_isChosen && m_isChosen(day));
            Q_EMIT daySelected(day, day);
        });
        // Row 0 holds the weekday names, so day 8 of the list goes to row 2, column 1.
        m_grid->addWidget(button, 1 + i / 7, i % 7, Qt::AlignCenter);
        m_buttons.append({ day, button });
    }
    // An arrow is switched off once the grid reaches the bound on its side, which includes the
    // days of neighbouring months that fill up the first and last week.
    m_prev->setEnabled(!m_first.isValid() || shownDays().first() > m_first);
    m_next->setEnabled(!m_last.isValid() || shownDays().last() < m_last);
}

} // namespace vx::ui
