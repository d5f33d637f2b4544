#pragma once

// What the request dashboards show, computed from the local rows: which
// requests an account sees and in what order, the job counts of each request,
// the week groups, and the colours and chips of a card.

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "data/models/requests_models.h"

namespace vx::requests {

struct JobStats {
    int total = 0;
    int inProgress = 0; // jobs with a before photo, finished ones included
    int completed = 0; // of those, the ones with an after photo too

    JobStats &operator+=(const JobStats &other);
    bool operator==(const JobStats &other) const = default;
};

// The jobs counted once per load, by the id of their request.
class JobIndex {
public:
    JobIndex() = default;
    explicit JobIndex(const QList<BriskoCongViecModel> &jobs);
    // A request without an id counts the jobs whose id is empty text.
    JobStats stats(const std::optional<QString> &giaoViecID) const;

private:
    QHash<QString, JobStats> m_byRequest;
};

struct WeekGroup {
    QString key;
    QList<BriskoYeuCauModel> requests;
    JobStats totals;
};

// The requests the account sees, latest start first, those without a start
// last: "Admin" sees every one, "Kỹ thuật" those listing its user name
// among the workers, any other account those of its own non-empty site.
QList<BriskoYeuCauModel> visibleRequests(const QList<BriskoYeuCauModel> &all,
    const BriskoTaiKhoanModel &profile, const QString &username);

// "dd/MM - dd/MM/yyyy", Monday to Sunday of the date's week.
QString weekKey(const QDateTime &date);
// Weeks in the order of their first request; requests without a start left out.
QList<WeekGroup> groupByWeek(const QList<BriskoYeuCauModel> &sorted, const JobIndex &jobs);

// Everything a dashboard fills from one load.
struct Board {
    QList<BriskoYeuCauModel> requests;
    JobIndex jobs;
    QList<WeekGroup> weeks;
};
Board buildBoard(const QList<BriskoYeuCauModel> &allRequests,
    const QList<BriskoCongViecModel> &jobs, const BriskoTaiKhoanModel &profile,
    const QString &username);

struct Chip {
    QString text;
    QColor colour;
};
// Whole days from now to the end, truncated toward zero: "Quá hạn Nd" red,
// "Còn Nd" green, "Hôm nay" orange; an empty chip without an end.
Chip daysLeftChip(const std::optional<data::DateTime> &end, qint64 nowMicroseconds);
QColor cardBackground(const BriskoYeuCauModel &request, qint64 nowMicroseconds);
QColor statusColor(const std::optional<QString> &state);
// Card columns of a week grid at this window width.
int columnsForWidth(int width);
// "6/1" for 6 January; "N/A" without a date.
QString shortDay(const std::optional<data::DateTime> &day);

// What one request card shows.
struct RequestCardFace {
    QString id;
    QString title; // the description, or "Không có mô tả"
    QString badge; // the state word, or "Chưa xác nhận"
    QColor badgeColour;
    QString jobs; // "Công việc: done/total"
    QString inProgress; // " (N đang làm)" in dark orange, or empty
    QString site;
    QString period; // "6/1 - 9/1"
    Chip daysLeft;
    QColor background;
    bool confirmable = false; // carries "Xác nhận"
};
RequestCardFace cardFace(const BriskoYeuCauModel &request, const JobIndex &jobs,
    qint64 nowMicroseconds, bool confirmable);

namespace colour {
inline const QColor Green { 0x4C, 0xAF, 0x50 };
inline const QColor Orange { 0xFF, 0x98, 0x00 };
inline const QColor Blue { 0x21, 0x96, 0xF3 };
inline const QColor Purple { 0x9C, 0x27, 0xB0 };
inline const QColor Red { 0xF4, 0x43, 0x36 };
inline const QColor Grey { 0x9E, 0x9E, 0x9E };
inline const QColor DarkOrange { 0xF5, 0x7C, 0x00 };
} // namespace colour

} // namespace vx::requests
