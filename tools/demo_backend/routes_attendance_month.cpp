// Employee attendance, the month: the four monthly lists of two branches
// (MIENBAC, MIENNAM) with thirty staff between them, made up from the month
// asked for (check-ins only on the days gone by), and the drivers' standard
// days, of which /chamcongmoilx refuses giamsat1's so the program falls back
// to /chamcongmoi. All plain, as the program sends them.
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"

namespace {

using nlohmann::ordered_json;

// Answers POST requests with a month of made-up attendance data. The four monthly paths share
// monthRoute, which parses the JSON body, turns the month into numbers, picks the staff with
// monthChosen and hands both to the path's own row builder. The rows come from arithmetic on the
// day and the person's place in the chosen list, so the same request on the same day gets the same
// answer. No request changes anything; the staff list, built once and then only read, is the one
// thing they share.
struct MonthStaff {
    std::string user;
    std::string code;
    std::string name;
    std::string branch;
    std::string department;
};

// Built on the first call and kept for the life of the program, so the pointers monthChosen takes
// into it stay valid as long as nobody changes the vector afterwards.
const std::vector<MonthStaff> &monthStaff()
{
    static const std::vector<MonthStaff> staff = [] {
        std::vector<MonthStaff> out;
        const char *const family[] = { "Nguyễn", "Trần", "Lê", "Phạm", "Hoàng", "Vũ" };
        const char *const given[] = { "An", "Bình", "Chi", "Dũng", "Giang" };
        const char *const departments[] = { "Kế toán", "Kỹ thuật", "Kho vận" };
        out.push_back({ "quanly2", "NV100", "Đỗ Quản Lý", "MIENBAC", "Kế toán" });
        out.push_back({ "giamsat1", "NV101", "Lý Giám Sát", "MIENNAM", "Kỹ thuật" });
        // Starts at 2 because the two named users above hold NV100 and NV101. The name cycles of 6
        // and 5 share no factor, so no full name repeats: i = 7 gives nv07, NV107, Trần Chi,
        // MIENNAM, Kỹ thuật.
        for (int i = 2; i < 30; ++i) {
            char user[16];
            std::snprintf(user, sizeof user, "nv%02d", i);
            out.push_back({ user, "NV" + std::to_string(100 + i),
                std::string(family[i % 6]) + " " + given[i % 5], i % 2 ? "MIENNAM" : "MIENBAC",
                departments[i % 3] });
        }
        return out;
    }();
    return staff;
}

// The staff a request covers: one branch, both, or the asker alone.
std::vector<const MonthStaff *> monthChosen(const std::string &branch, const std::string &asker)
{
    std::vector<const MonthStaff *> out;
    // A branch that matches nothing, the empty one included, leaves the list empty, and the reply
    // is then an empty array, not an error.
    for (const MonthStaff &s : monthStaff())
        if (branch == "Tất cả" || s.branch == branch || (branch == "Của tôi" && s.user == asker))
            out.push_back(&s);
    return out;
}

// False when the text does not start with a year and a month from 1 to 12; days is set only on
// success. Text after the month is ignored, so 2024-05-17 reads as May 2024.
bool monthDays(const std::string &month, int &year, int &mon, int &days)
{
    if (std::sscanf(month.c_str(), "%4d-%2d", &year, &mon) != 2 || mon < 1 || mon > 12)
        return false;
    static const int lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    days = lengths[mon - 1];
    // 2024 and 2000 get 29 days, 1900 keeps 28.
    if (mon == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        days = 29;
    return true;
}

// 1 Monday … 7 Sunday.
int monthWeekday(int year, int mon, int day)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    // Noon keeps the date from slipping to a neighbouring day if mktime moves the hour for
    // daylight saving.
    tm.tm_hour = 12;
    // Called for its side effect: it works out tm_wday from the date.
    std::mktime(&tm);
    return tm.tm_wday == 0 ? 7 : tm.tm_wday;
}

std::string monthDate(int year, int mon, int day)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, mon, day);
    return buf;
}

void monthReply(httplib::Response &res, const ordered_json &body)
{
    res.status = 200;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// The handler keeps its own copy of the builder pointer, since it runs long after this call has
// returned.
void monthRoute(httplib::Server &server, const char *path,
    ordered_json (*rows)(const std::vector<const MonthStaff *> &, int, int, int))
{
    server.Post(path, [rows](const httplib::Request &req, httplib::Response &res) {
        // With exceptions turned off, malformed text gives a discarded value, which is_object then
        // turns away.
        const ordered_json body = ordered_json::parse(req.body, nullptr, false);
        int year = 0, mon = 0, days = 0;
        // is_object has to be tested first, because value() throws on anything but an object.
        if (!body.is_object() || !monthDays(body.value("month", ""), year, mon, days)) {
            res.status = 400;
            res.set_content("bad month", "text/plain; charset=utf-8");
            return;
        }
        const auto chosen = monthChosen(body.value("branch", ""), body.value("username", ""));
        monthReply(res, rows(chosen, year, mon, days));
    });
}

// The last day of the month whose check-ins have happened: none of a month
// to come, the days before today of this month, every day of one gone by.
// Today is still under way: its check-in is the user's own, at /chamcongls/.
int monthDaysGone(int year, int mon, int days)
{
    const std::time_t now = std::time(nullptr);
    std::tm today {};
    localtime_r(&now, &today);
    const int thisYear = today.tm_year + 1900, thisMonth = today.tm_mon + 1;
    if (year > thisYear || (year == thisYear && mon > thisMonth))
        return 0;
    // On the 1st this is 0, so the caller's loop from day 1 does not run at all.
    if (year == thisYear && mon == thisMonth)
        return today.tm_mday - 1;
    return days;
}

// k is the place in the chosen list, not a fixed number of the person: giamsat1 is 1 among both
// branches but 0 within MIENNAM, and so gets other rows there.
ordered_json monthCheckIns(const std::vector<const MonthStaff *> &staff, int year, int mon, int days)
{
    ordered_json out = ordered_json::array();
    const int gone = monthDaysGone(year, mon, days);
    for (size_t k = 0; k < staff.size(); ++k)
        for (int d = 1; d <= gone; ++d) {
            const int w = monthWeekday(year, mon, d);
            // No one works on Sunday, every third person works on Saturday, and each misses one
            // weekday pattern in eleven: k = 0 skips days 11 and 22, k = 4 skips 7, 18 and 29.
            if (w == 7 || (w == 6 && k % 3) || (d + int(k)) % 11 == 0)
                continue;
            // Either 0 or 3 to 32, so a late day is never 0 and the value doubles as a flag below.
            // For k = 1, day 7: 49 + 3 = 52 divides by 13, giving 3 + 8 = 11.
            const int late = (d * 7 + int(k) * 3) % 13 == 0 ? int(3 + (d + k) % 30) : 0;
            const std::string day = monthDate(year, mon, d);
            out.push_back({ { "UID", staff[k]->user + "_" + day }, { "NguoiDung", staff[k]->user },
                { "Ngay", day + "T00:00:00.000" }, { "NgayGhi", day }, { "BatDau", late ? "08:20:00" : "07:56:00" },
                { "KetThuc", w == 6 ? "12:00:00" : "17:02:00" }, { "DiemChamBatDau", "Văn phòng " + staff[k]->branch },
                { "TongDiMuonNgay", late }, { "TongCongNgay", w == 6 ? 0.5 : (late ? 0.95 : 1.0) },
                { "GhiChu", nullptr } });
        }
    return out;
}

ordered_json monthRequests(const std::vector<const MonthStaff *> &staff, int year, int mon, int days)
{
    ordered_json out = ordered_json::array();
    for (size_t k = 0; k < staff.size(); k += 2) {
        // Keeps both days inside the month: the latest first day is days - 3. With 30 days, k = 6
        // gives 3 + 30 % 25 = 8, so the request runs from the 8th to the 9th.
        const int first = int(3 + (k * 5) % (days - 5));
        // k is even here, so k % 6 is 0, 2 or 4 and the three kinds take turns.
        const char *kind = k % 6 == 0 ? "Vắng" : k % 6 == 2 ? "Nghỉ" : "Tăng ca";
        // Among the leave rows k = 2 gives Nghỉ phép and k = 8, divisible by 4, gives Nghỉ ốm.
        const char *what = k % 6 == 0 ? "Việc riêng" : k % 6 == 2 ? (k % 4 ? "Nghỉ phép" : "Nghỉ ốm") : "Tăng ca ngày thường";
        out.push_back({ { "UID", staff[k]->user + "_yc" + std::to_string(first) }, { "NguoiDung", staff[k]->user },
            { "PhanLoai", kind }, { "TruongHop", what }, { "TrangThai", k % 8 == 4 ? "Chưa xem" : "Đồng ý" },
            { "NgayBatDau", monthDate(year, mon, first) }, { "NgayKetThuc", monthDate(year, mon, first + 1) },
            { "GiaTriNgay", k % 6 == 4 ? 0.0 : 1.0 }, { "NguoiDuyet", "quanly2" } });
    }
    return out;
}

// The unnamed numbers are there to fit the signature monthRoute expects; the list is the same for
// every month.
ordered_json monthUsers(const std::vector<const MonthStaff *> &staff, int, int, int)
{
    ordered_json out = ordered_json::array();
    for (const MonthStaff *s : staff)
        out.push_back({ { "username", s->user }, { "employee_id", s->code }, { "name", s->name },
            { "branch", s->branch } });
    return out;
}

// Two rows a person, 1.0 and 0.5, the same values monthCheckIns gives a full weekday and a
// Saturday.
ordered_json monthNorms(const std::vector<const MonthStaff *> &staff, int, int, int)
{
    ordered_json out = ordered_json::array();
    for (const MonthStaff *s : staff) {
        out.push_back({ { "NguoiDung", s->user }, { "PhanLoai", "T2T6" }, { "SoCong", 1.0 },
            { "bophan", s->department } });
        out.push_back({ { "NguoiDung", s->user }, { "PhanLoai", "T7" }, { "SoCong", 0.5 },
            { "bophan", s->department } });
    }
    return out;
}

void installAttendanceMonth(httplib::Server &server, demo::Context &)
{
    monthRoute(server, "/chamcongthangb1/", monthCheckIns);
    monthRoute(server, "/chamcongthangb2/", monthRequests);
    monthRoute(server, "/chamcongthangb3/", monthUsers);
    monthRoute(server, "/chamcongthangb5/", monthNorms);

    server.Post("/chamcongmoilx", [](const httplib::Request &req, httplib::Response &res) {
        const ordered_json body = ordered_json::parse(req.body, nullptr, false);
        // Only the presence of UID is checked, and before the user, so giamsat1 without a UID gets
        // 400 and not 500.
        if (!body.is_object() || !body.contains("UID")) {
            res.status = 400;
            res.set_content("Thiếu dữ liệu", "text/plain; charset=utf-8");
            return;
        }
        if (body.value("NguoiDung", "") == "giamsat1") {
            res.status = 500;
            res.set_content("Lái xe chưa được khai báo", "text/plain; charset=utf-8");
            return;
        }
        monthReply(res, { { "ok", true } });
    });
}

// No code here uses this object by name; constructing it hands the installer over.
demo::Routes attendanceMonthRoutes("attendance_month", installAttendanceMonth);

} // namespace
