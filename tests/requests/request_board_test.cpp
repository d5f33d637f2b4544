// What the request dashboards compute from the local rows.
#include <gtest/gtest.h>

#include "projects/requests/request_board.h"

namespace vx::requests {
namespace {

using data::DateTime;

// Qt::localMidnight-style values matter here because the tests compare these days with a local
// wall-clock time, so both sides must share one time zone.
DateTime day(int y, int m, int d)
{
    return DateTime::localMidnight(QDate(y, m, d));
}

// Turns a local date and time into microseconds since the epoch, the unit in which the tests pass
// "now": Qt yields milliseconds, hence the factor of 1000.
qint64 microsAt(QDate date, QTime time)
{
    return QDateTime(date, time).toMSecsSinceEpoch() * 1000;
}

// A null pointer leaves the field unset, while "" stores an empty text. The tests rely on that
// difference, so a missing site and a blank site are separate inputs.
BriskoYeuCauModel request(const char *id, std::optional<DateTime> start = {},
    const char *site = nullptr, const char *workers = nullptr)
{
    BriskoYeuCauModel r;
    if (id)
        r.giaoViecID = QString::fromUtf8(id);
    r.ngayBatDau = start;
    if (site)
        r.diaDiem = QString::fromUtf8(site);
    if (workers)
        r.listNguoiThucHien = QString::fromUtf8(workers);
    return r;
}

// As in request(), null means an absent field and "" a present but empty one. The photo counts
// must treat both as no photo.
BriskoCongViecModel job(const char *request, const char *before, const char *after)
{
    BriskoCongViecModel j;
    if (request)
        j.giaoViecID = QString::fromUtf8(request);
    if (before)
        j.hinhAnhTruoc = QString::fromUtf8(before);
    if (after)
        j.hinhAnhSau = QString::fromUtf8(after);
    return j;
}

// The account name is fixed to "ab", the same name the visibility tests pass in. An omitted site
// is unset, whereas a passed QString() is a set but blank site.
BriskoTaiKhoanModel profile(std::optional<QString> role, std::optional<QString> site = {})
{
    BriskoTaiKhoanModel p;
    p.taiKhoan = QStringLiteral("ab");
    p.phanLoai = role;
    p.diaDiem = site;
    return p;
}

// Reduces a list to its ids so that one comparison checks both membership and order. A missing id
// shows as "-" instead of vanishing.
QStringList ids(const QList<BriskoYeuCauModel> &list)
{
    QStringList out;
    for (const auto &r : list)
        out << r.giaoViecID.value_or(QStringLiteral("-"));
    return out;
}

// The chip counts whole 24-hour days from now to the end day's midnight, dropping the fraction.
// From 10:00 on 15 May, midnight of the 17th is 38 hours ahead, giving 1 day; the 16th is 14 hours
// ahead and the 15th 10 hours past, so both give 0 and read as today. The 14th is 34 hours past,
// giving 1 day overdue.
TEST(RequestBoard, DaysLeftAndBackgroundFollowTheEndDayAtTenInTheMorning)
{
    const qint64 now = microsAt(QDate(2024, 5, 15), QTime(10, 0));
    const struct {
        std::optional<DateTime> end;
        const char *text;
        QColor colour;
        QColor background;
    } cases[] = {
        { day(2024, 5, 17), "Còn 1d", colour::Green, Qt::white },
        { day(2024, 5, 16), "Hôm nay", colour::Orange, Qt::white },
        { day(2024, 5, 15), "Hôm nay", colour::Orange, QColor(0xFF, 0xEB, 0xEE) },
        { day(2024, 5, 14), "Quá hạn 1d", colour::Red, QColor(0xFF, 0xEB, 0xEE) },
        { day(2024, 5, 1), "Quá hạn 14d", colour::Red, QColor(0xFF, 0xEB, 0xEE) },
        { std::nullopt, "", QColor(), Qt::white },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Chip chip = daysLeftChip(c.end, now);
        EXPECT_EQ(chip.text, QString::fromUtf8(c.text));
        EXPECT_EQ(chip.colour, c.colour);
        BriskoYeuCauModel r;
        r.ngayKetThuc = c.end;
        // No state is set, so the end day alone decides. The 15th is already red although its chip
        // still says today, because its midnight has passed.
        EXPECT_EQ(cardBackground(r, now), c.background);
    }
}

// Rows are paired to show precedence: a finished request stays green even when overdue, and an
// overdue one turns red whatever its other state. The state word picks the colour only while the
// end day lies ahead.
TEST(RequestBoard, BackgroundPrefersFinishedThenOverdueThenTheStateWord)
{
    const qint64 now = microsAt(QDate(2024, 5, 15), QTime(10, 0));
    const struct {
        const char *state;
        bool overdue;
        QColor background;
    } cases[] = {
        { "Đã hoàn thành", true, QColor(0xE8, 0xF5, 0xE9) },
        { "Đang thực hiện", true, QColor(0xFF, 0xEB, 0xEE) },
        { "Chờ xác nhận", true, QColor(0xFF, 0xEB, 0xEE) },
        { "Đang thực hiện", false, QColor(0xFF, 0xF8, 0xE1) },
        { "Chờ xác nhận", false, QColor(0xF3, 0xE5, 0xF5) },
        { "Đã xác nhận", false, Qt::white },
    };
    for (const auto &c : cases) {
        BriskoYeuCauModel r;
        r.xacNhan = QString::fromUtf8(c.state);
        r.ngayKetThuc = c.overdue ? day(2024, 5, 10) : day(2024, 5, 20);
        EXPECT_EQ(cardBackground(r, now), c.background) << c.state << c.overdue;
    }
}

// The year printed is that of the Sunday. 31 December 2026 is a Thursday, so its week starts on 28
// December and ends on 3 January, giving 2027.
TEST(RequestBoard, WeekKeysRunFromMondayToSundayAcrossTheYearsEnd)
{
    const struct {
        QDate date;
        const char *key;
    } cases[] = {
        { QDate(2024, 1, 1), "01/01 - 07/01/2024" },
        { QDate(2024, 1, 7), "01/01 - 07/01/2024" },
        { QDate(2026, 12, 31), "28/12 - 03/01/2027" },
        { QDate(2027, 1, 3), "28/12 - 03/01/2027" },
        { QDate(2024, 5, 15), "13/05 - 19/05/2024" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(weekKey(QDateTime(c.date, QTime(0, 0))), QString::fromUtf8(c.key)) << c.key;
}

// The three numbers are total, started and finished. B has three jobs, but only the last has a
// non-empty before photo, and its after photo is empty, hence 3, 1, 0.
TEST(RequestBoard, JobStatsCountBeforePhotosAsStartedAndBothPhotosAsFinished)
{
    const JobIndex jobs(
        { job("A", "t1", "s1"), job("A", "t2", "s2"), job("A", "t3", "s3"), job("B", nullptr, "s"),
            job("B", "", "s"), job("B", "t", ""), job("", "t", nullptr), job(nullptr, "t", "s") });
    EXPECT_EQ(jobs.stats(QStringLiteral("A")), (JobStats { 3, 3, 3 }));
    // An after photo alone counts only toward the total.
    EXPECT_EQ(jobs.stats(QStringLiteral("B")), (JobStats { 3, 1, 0 }));
    // A request without an id counts the jobs whose id is empty text.
    EXPECT_EQ(jobs.stats(std::nullopt), (JobStats { 1, 1, 0 }));
    // An id with no jobs yields zeros, so callers need no separate check for it.
    EXPECT_EQ(jobs.stats(QStringLiteral("C")), (JobStats {}));
}

TEST(RequestBoard, VisibilityFollowsTheExactRole)
{
    // The rows are stored oldest first, so the admin result also proves that the output is sorted
    // newest first.
    const QList<BriskoYeuCauModel> all { request("R1", day(2024, 5, 1), "Sao Mai", "cabd,xy"),
        request("R2", day(2024, 5, 2), "Hải Âu", "xy"),
        request("R3", day(2024, 5, 3), "", nullptr) };
    const QString ab = QStringLiteral("ab");
    EXPECT_EQ(ids(visibleRequests(all, profile(QStringLiteral("Admin")), ab)),
        QStringList({ "R3", "R2", "R1" }));
    // "ab" is found inside "cabd".
    EXPECT_EQ(
        ids(visibleRequests(all, profile(QStringLiteral("Kỹ thuật")), ab)), QStringList({ "R1" }));
    // A lower-case "admin" is an ordinary account, filtered by its site.
    EXPECT_EQ(
        ids(visibleRequests(all, profile(QStringLiteral("admin"), QStringLiteral("Hải Âu")), ab)),
        QStringList({ "R2" }));
    // R3 has a blank site too, so this shows that a blank profile site matches nothing rather than
    // matching blank requests. A missing site or a missing role likewise shows nothing.
    EXPECT_TRUE(
        visibleRequests(all, profile(QStringLiteral("Nghiệm thu"), QString()), ab).isEmpty());
    EXPECT_TRUE(visibleRequests(all, profile(QStringLiteral("Nghiệm thu")), ab).isEmpty());
    EXPECT_TRUE(visibleRequests(all, BriskoTaiKhoanModel {}, ab).isEmpty());
}

// Undated requests sort last in the full list but belong to no week.
TEST(RequestBoard, WeeksKeepTheOrderOfTheirLatestRequestAndLeaveOutUndatedOnes)
{
    const QList<BriskoYeuCauModel> all { request("old", day(2024, 5, 6)), request("none"),
        request("new", day(2024, 5, 16)), request("mid", day(2024, 5, 13)),
        request("older", day(2024, 5, 7)) };
    BriskoTaiKhoanModel admin = profile(QStringLiteral("Admin"));
    const Board board = buildBoard(all,
        { job("new", "t", "s"), job("mid", "t", nullptr), job("old", nullptr, nullptr) }, admin,
        QStringLiteral("ab"));
    EXPECT_EQ(ids(board.requests), QStringList({ "new", "mid", "older", "old", "none" }));
    // This must be an ASSERT, since the lines below index both weeks and would run past the end of
    // a shorter list.
    ASSERT_EQ(board.weeks.size(), 2);
    EXPECT_EQ(board.weeks[0].key, "13/05 - 19/05/2024");
    EXPECT_EQ(ids(board.weeks[0].requests), QStringList({ "new", "mid" }));
    // Totals add up the stats of the week's requests: "new" gives 1, 1, 1 and "mid" gives 1, 1, 0,
    // making 2, 2, 1.
    EXPECT_EQ(board.weeks[0].totals, (JobStats { 2, 2, 1 }));
    EXPECT_EQ(ids(board.weeks[1].requests), QStringList({ "older", "old" }));
    EXPECT_EQ(board.weeks[1].totals, (JobStats { 1, 0, 0 }));
}

TEST(RequestBoard, StateColoursColumnsAndShortDays)
{
    // The upper-case row shows that letter case is ignored. Unknown words and an absent state fall
    // back to grey, including "Huỷ", whose tone mark sits on a different letter than in "Hủy bỏ".
    const struct {
        std::optional<QString> state;
        QColor colour;
    } states[] = {
        { QStringLiteral("Đã hoàn thành"), colour::Green },
        { QStringLiteral("ĐANG THỰC HIỆN"), colour::Orange },
        { QStringLiteral("Chưa bắt đầu"), colour::Blue },
        { QStringLiteral("Chờ xác nhận"), colour::Purple },
        { QStringLiteral("Hủy bỏ"), colour::Red },
        { QStringLiteral("Huỷ"), colour::Grey },
        { QStringLiteral("Đã xác nhận"), colour::Grey },
        { std::nullopt, colour::Grey },
    };
    for (const auto &s : states)
        EXPECT_EQ(statusColor(s.state), s.colour) << s.state.value_or("absent").toStdString();

    // Each limit belongs to the smaller column count: 600 still gives one column and 601 gives
    // two.
    const std::pair<int, int> widths[]
        = { { 600, 1 }, { 601, 2 }, { 900, 2 }, { 901, 3 }, { 1200, 3 }, { 1201, 4 } };
    for (const auto &[width, columns] : widths)
        EXPECT_EQ(columnsForWidth(width), columns) << width;

    // Day comes before month, and neither is padded with a zero.
    EXPECT_EQ(shortDay(day(2024, 1, 6)), "6/1");
    EXPECT_EQ(shortDay(std::nullopt), "N/A");
}

} // namespace
} // namespace vx::requests
