/*
 * Turns the local rows of requests, jobs and one account into what a dashboard shows, without
 * touching any widget. buildBoard filters and sorts the requests, counts the jobs by request id,
 * then groups the sorted requests by week and adds up their counts. cardFace later joins one
 * request with those counts and the current time to give the texts and colours of its card. Time
 * comparisons run on whole microseconds, and "now" is passed in by the caller, so the same input
 * gives the same output.
 */
#include "projects/requests/request_board.h"

#include <algorithm>

namespace vx::requests {
namespace {

bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Milliseconds are scaled up and the microsecond field added: 1,500 ms with microsecond 250 gives
// 1,500,250. Two times within the same millisecond therefore still compare in order.
qint64 microsOf(const data::DateTime &d)
{
    return d.at.toMSecsSinceEpoch() * 1000 + d.microsecond;
}

constexpr qint64 DayMicroseconds = 86'400'000'000LL;

} // namespace

JobStats &JobStats::operator+=(const JobStats &other)
{
    total += other.total;
    inProgress += other.inProgress;
    completed += other.completed;
    return *this;
}

JobIndex::JobIndex(const QList<BriskoCongViecModel> &jobs)
{
    // Room for about one request per four jobs, with 1 added so that an empty list still reserves
    // something. It is only a hint; the hash grows when there are more ids.
    m_byRequest.reserve(jobs.size() / 4 + 1);
    for (const BriskoCongViecModel &job : jobs) {
        // A job without a request id belongs to no request.
        if (!job.giaoViecID)
            continue;
        // The first job of a request creates its entry with zero counts. The reference is used
        // before the next insertion, which could move the entries.
        JobStats &s = m_byRequest[*job.giaoViecID];
        ++s.total;
        // An after photo counts only beside a before photo, which keeps completed <= inProgress <=
        // total.
        if (filled(job.hinhAnhTruoc)) {
            ++s.inProgress;
            if (filled(job.hinhAnhSau))
                ++s.completed;
        }
    }
}

JobStats JobIndex::stats(const std::optional<QString> &giaoViecID) const
{
    // An id that has no jobs gives zero counts, so callers need no separate check.
    return m_byRequest.value(giaoViecID.value_or(QString()));
}

QList<BriskoYeuCauModel> visibleRequests(const QList<BriskoYeuCauModel> &all,
    const BriskoTaiKhoanModel &profile, const QString &username)
{
    QList<BriskoYeuCauModel> out;
    const QString role = profile.phanLoai.value_or(QString());
    if (role == QStringLiteral("Admin")) {
        out = all;
    } else if (role == QStringLiteral("Kỹ thuật")) {
        for (const BriskoYeuCauModel &r : all)
            if (r.listNguoiThucHien.value_or(QString()).contains(username))
                out.append(r);
    } else if (filled(profile.diaDiem)) {
        for (const BriskoYeuCauModel &r : all)
            if (r.diaDiem && *r.diaDiem == *profile.diaDiem)
                out.append(r);
    }
    // Requests with equal starts keep the order they had in `all`, because the sort is stable. Two
    // requests without a valid start compare false both ways, as the sort requires of equal
    // elements.
    std::stable_sort(
        out.begin(), out.end(), [](const BriskoYeuCauModel &a, const BriskoYeuCauModel &b) {
            const bool hasA = a.ngayBatDau && a.ngayBatDau->isValid();
            const bool hasB = b.ngayBatDau && b.ngayBatDau->isValid();
            if (hasA != hasB)
                return hasA;
            if (!hasA)
                return false;
            return microsOf(*a.ngayBatDau) > microsOf(*b.ngayBatDau);
        });
    return out;
}

QString weekKey(const QDateTime &date)
{
    // Whole 24-hour spans on the date-time as it is, Monday being day 1.
    const int weekday = date.date().dayOfWeek();
    // For Wednesday 8 January 2025, weekday is 3, so two days are taken off to reach 6 January;
    // six more give 12 January and the key "06/01 - 12/01/2025".
    const QDateTime monday = date.addSecs(-qint64(weekday - 1) * 86400);
    const QDateTime sunday = monday.addSecs(6 * 86400);
    return monday.toString(QStringLiteral("dd/MM")) + QStringLiteral(" - ")
        + sunday.toString(QStringLiteral("dd/MM/yyyy"));
}

QList<WeekGroup> groupByWeek(const QList<BriskoYeuCauModel> &sorted, const JobIndex &jobs)
{
    QList<WeekGroup> groups;
    // Maps a week's key to its place in `groups`. An index stays right when append moves the
    // groups in memory, where a pointer would not.
    QHash<QString, int> position;
    for (const BriskoYeuCauModel &r : sorted) {
        if (!r.ngayBatDau || !r.ngayBatDau->isValid())
            continue;
        const QString key = weekKey(r.ngayBatDau->at);
        auto it = position.constFind(key);
        int index;
        if (it == position.constEnd()) {
            index = int(groups.size());
            position.insert(key, index);
            groups.append(WeekGroup { key, {}, {} });
        } else {
            index = *it;
        }
        // Taken after any append, which could otherwise leave the reference dangling.
        WeekGroup &group = groups[index];
        group.requests.append(r);
        group.totals += jobs.stats(r.giaoViecID);
    }
    return groups;
}

Board buildBoard(const QList<BriskoYeuCauModel> &allRequests,
    const QList<BriskoCongViecModel> &jobs, const BriskoTaiKhoanModel &profile,
    const QString &username)
{
    Board board;
    board.requests = visibleRequests(allRequests, profile, username);
    // The job index must be filled before groupByWeek, which reads it for the totals of each week.
    board.jobs = JobIndex(jobs);
    board.weeks = groupByWeek(board.requests, board.jobs);
    return board;
}

Chip daysLeftChip(const std::optional<data::DateTime> &end, qint64 nowMicroseconds)
{
    if (!end || !end->isValid())
        return {};
    // Integer division truncates toward zero, as the count of days asks.
    const qint64 days = (microsOf(*end) - nowMicroseconds) / DayMicroseconds;
    // An end 36 hours ago gives -1 and "Quá hạn 1d". An end 23 hours away in either direction
    // gives 0 and so "Hôm nay".
    if (days < 0)
        return { QStringLiteral("Quá hạn %1d").arg(-days), colour::Red };
    if (days > 0)
        return { QStringLiteral("Còn %1d").arg(days), colour::Green };
    return { QStringLiteral("Hôm nay"), colour::Orange };
}

QColor cardBackground(const BriskoYeuCauModel &request, qint64 nowMicroseconds)
{
    const QString state = request.xacNhan.value_or(QString());
    if (request.xacNhan && state == QStringLiteral("Đã hoàn thành"))
        return QColor(0xE8, 0xF5, 0xE9);
    // Tested after the finished state and before the others: a finished request stays green past
    // its end, while one in progress turns red once the end has passed.
    if (request.ngayKetThuc && request.ngayKetThuc->isValid()
        && microsOf(*request.ngayKetThuc) < nowMicroseconds)
        return QColor(0xFF, 0xEB, 0xEE);
    if (request.xacNhan && state == QStringLiteral("Đang thực hiện"))
        return QColor(0xFF, 0xF8, 0xE1);
    if (request.xacNhan && state == QStringLiteral("Chờ xác nhận"))
        return QColor(0xF3, 0xE5, 0xF5);
    return QColor(Qt::white);
}

QColor statusColor(const std::optional<QString> &state)
{
    if (!state)
        return colour::Grey;
    // The state is compared in lower case here, whereas cardBackground needs the exact spelling.
    const QString lower = state->toLower();
    if (lower == QStringLiteral("đã hoàn thành"))
        return colour::Green;
    if (lower == QStringLiteral("đang thực hiện"))
        return colour::Orange;
    if (lower == QStringLiteral("chưa bắt đầu"))
        return colour::Blue;
    if (lower == QStringLiteral("chờ xác nhận"))
        return colour::Purple;
    if (lower == QStringLiteral("hủy bỏ"))
        return colour::Red;
    return colour::Grey;
}

int columnsForWidth(int width)
{
    // The bounds are exclusive: a width of exactly 1200 gives three columns, 1201 gives four.
    if (width > 1200)
        return 4;
    if (width > 900)
        return 3;
    if (width > 600)
        return 2;
    return 1;
}

QString shortDay(const std::optional<data::DateTime> &day)
{
    if (!day || !day->isValid())
        return QStringLiteral("N/A");
    const QDate d = day->at.date();
    return QStringLiteral("%1/%2").arg(d.day()).arg(d.month());
}

RequestCardFace cardFace(const BriskoYeuCauModel &request, const JobIndex &jobs,
    qint64 nowMicroseconds, bool confirmable)
{
    RequestCardFace face;
    face.id = request.giaoViecID.value_or(QString());
    face.title = request.moTaCongViec.value_or(QStringLiteral("Không có mô tả"));
    face.badge = request.xacNhan.value_or(QStringLiteral("Chưa xác nhận"));
    face.badgeColour = statusColor(request.xacNhan);
    const JobStats stats = jobs.stats(request.giaoViecID);
    face.jobs = QStringLiteral("Công việc: %1/%2").arg(stats.completed).arg(stats.total);
    // The figure includes finished jobs, since inProgress counts every job with a before photo.
    if (stats.inProgress > 0)
        face.inProgress = QStringLiteral(" (%1 đang làm)").arg(stats.inProgress);
    face.site = request.diaDiem.value_or(QStringLiteral("N/A"));
    face.period = shortDay(request.ngayBatDau) + QStringLiteral(" - ") + shortDay(request.ngayKetThuc);
    face.daysLeft = daysLeftChip(request.ngayKetThuc, nowMicroseconds);
    face.background = cardBackground(request, nowMicroseconds);
    face.confirmable = confirmable;
    return face;
}

} // namespace vx::requests
