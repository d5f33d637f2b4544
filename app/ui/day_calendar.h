#pragma once

#include <QDate>
#include <QWidget>
#include <functional>

class QGridLayout;
class QLabel;
class QToolButton;

namespace vx::ui {

// A calendar of days with three formats (a month, two weeks, one week),
// a first and a last selectable day, today marked and the days a predicate
// names highlighted. Weeks start on Monday. Paging moves the focused day by
// a month, two weeks or a week. (QCalendarWidget knows whole months only.)
class DayCalendar final : public QWidget {
    Q_OBJECT
public:
    enum class Format { Month, TwoWeeks, Week };

    explicit DayCalendar(QWidget *parent = nullptr);

    void setRange(QDate first, QDate last);
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }
    void setToday(QDate today);
    void setFocusedDay(QDate day);
    QDate focusedDay() const { return m_focused; }
    void setFormat(Format format);
    Format format() const { return m_format; }
    // Days shown as chosen; call refresh() when its answers change.
    void setChosen(std::function<bool(QDate)> isChosen);
    // Dots under a day's number (at most MaxMarkers); call refresh() when
    // the counts change. A day button carries its count as property "markers".
    void setMarkerCount(std::function<int(QDate)> count);
    static constexpr int MaxMarkers = 4;
    void refresh();

    // The days on the page shown now, in order.
    QList<QDate> shownDays() const;
    QToolButton *dayButton(QDate day) const;
    QToolButton *previousButton() const { return m_prev; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *formatButton() const { return m_formatButton; }
    QString titleText() const;

    static QString formatLabel(Format format);

Q_SIGNALS:
    // A selectable day was tapped; `focused` is the focused day after the tap.
    void daySelected(QDate day, QDate focused);
    void focusedDayChanged(QDate day);
    void formatChanged(Format format);

private:
    void page(int direction);
    void rebuild();

    QDate m_first;
    QDate m_last;
    QDate m_today;
    QDate m_focused;
    Format m_format = Format::Month;
    std::function<bool(QDate)> m_isChosen;
    std::function<int(QDate)> m_markerCount;
    QToolButton *m_prev;
    QToolButton *m_next;
    QToolButton *m_formatButton;
    QLabel *m_title;
    QGridLayout *m_grid;
    QList<QPair<QDate, QToolButton *>> m_buttons;
};

} // namespace vx::ui
