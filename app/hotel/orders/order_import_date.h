#pragma once

// The expected import date of an import/export order line. The date lives
// in the line's note as "yyyy-MM-dd": setting it posts the whole line again
// with that note. Here: the two tests on a note, the request and the first
// dialog (the day calendar); the list screen runs the confirmation, progress
// and result dialogs around them.

#include <QCalendarWidget>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <chrono>
#include <optional>

#include "data/column_map.h"
#include "data/models/hotel_orders_models.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QPushButton;

namespace vx::hotel {

inline constexpr auto ImportDatePath = "/hotelchitietdonmoi";
// Silence allowed on the request before it counts as failed.
inline constexpr std::chrono::milliseconds ImportDateTimeout{60000};

// Whether the note holds four digits, "-", two digits, "-", two digits
// anywhere (not checked as a real date).
bool isDateInGhiChu(const std::optional<QString> &note);
// The first such date as "dd/MM/yyyy"; the note unchanged when it holds none
// or the match is no real date (month 13, day 32).
QString formatDateFromGhiChu(const QString &note);

// The calendar's bounds at `now`: today, and the day 365 × 24 hours on.
QDate firstImportDay(const QDateTime &now);
QDate lastImportDay(const QDateTime &now);
// A day can be chosen when it lies within those bounds and is not earlier
// than 24 hours before now.
bool isSchedulableDay(QDate day, const QDateTime &now);

// The line again, every field as read, with its note replaced by `date`
// ("yyyy-MM-dd") and the update time `sentAt`: the 22 keys in the
// backend's order, decimals as reals, absent fields as null.
data::ColumnMap importDateBody(const data::ChiTietDonModel &line, const QString &date, const QDateTime &sentAt);

struct ImportDateOutcome {
    bool ok = false;
    QString message; // the result dialog's text
};
// Posts the line with its import date; the outcome's text for the user.
// Never throws.
QCoro::Task<ImportDateOutcome> postImportDate(data::ChiTietDonModel line, QString date);

// The month calendar of the date dialog: weeks from Sunday, the chosen day
// in a dark-brown circle, today in an olive one, days that can't be chosen
// in grey.
class ImportDateCalendar final : public QCalendarWidget {
    Q_OBJECT
public:
    ImportDateCalendar(const QDateTime &now, QWidget *parent = nullptr);
    QDate chosen() const { return m_chosen; }
    // What a tap on `day` does: chooses it when it can be chosen.
    bool tap(QDate day);

Q_SIGNALS:
    void chosenChanged(QDate day);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    QDateTime m_now;
    QDate m_today;
    QDate m_chosen;
};

// "Hẹn ngày nhập": the line's goods name, the calendar, the chosen day and
// "Hủy" / "Xác nhận" (accepted with the chosen day).
class ImportDateDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    ImportDateDialog(const data::ChiTietDonModel &line, const QDateTime &now, QWidget *parent = nullptr);
    ImportDateCalendar *calendar() const { return m_calendar; }
    QDate chosen() const;

private:
    ImportDateCalendar *m_calendar;
    QLabel *m_chosenText;
};

} // namespace vx::hotel
