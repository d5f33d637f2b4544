// Map reports and schedules of the demo map "Tòa A": /mapreport dated as the
// real backend writes them (a report of today carries the day before at
// 17:00Z), their photos under /bucket/mapreports/, and /maplich/<map name>.
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "demo.h"

namespace {

using mapReportJson = nlohmann::ordered_json;

// The local date `daysBack` days before today, "yyyy-MM-dd".
std::string mapReportDay(int daysBack)
{
    // Steps back in units of 86400 seconds from the current moment, then converts to local time.
    std::time_t now = std::time(nullptr) - std::time_t(daysBack) * 86400;
    std::tm tm {};
    localtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// How the backend writes a report of `daysBack` days ago: the day before, 17:00Z.
std::string mapReportStamp(int daysBack)
{
    // 17:00Z is midnight of the next day at UTC+7, so the stamp marks the start of the report's
    // own day there. A report of 2025-03-14 is written as 2025-03-13T17:00:00.000Z.
    return mapReportDay(daysBack + 1) + "T17:00:00.000Z";
}

// The base is the scheme and host put in front of photo paths. The rows are rebuilt on each call,
// so "today" moves along with the clock.
mapReportJson mapReportRows(const std::string &base)
{
    const auto row = [&](const char *uid, const char *user, const char *result, int daysBack,
                         const char *time, const char *position, const char *department,
                         const char *photo, const char *details, const char *solution) {
        // An empty photo name gives an empty HinhAnh; otherwise the base and the bucket path are
        // put before it, which leads to the photo route below. TaskID and ChiTiet2 are the same
        // for all rows and so are not parameters.
        return mapReportJson { { "UID", uid }, { "NguoiDung", user }, { "TaskID", "" },
            { "KetQua", result }, { "Ngay", mapReportStamp(daysBack) }, { "Gio", time },
            { "ChiTiet", details }, { "ChiTiet2", "" }, { "ViTri", position },
            { "BoPhan", department },
            { "HinhAnh", *photo ? base + "/bucket/mapreports/" + photo : std::string() },
            { "GiaiPhap", solution } };
    };
    // The 0 and 1 are days back: mr_003 is yesterday's report, so its stamp carries the date of
    // two days ago. The call to array() states outright that a list is meant, as nlohmann::json
    // can read some nested braces as an object.
    return mapReportJson::array({
        row("mr_001", "nv01", "Sạch sẽ", 0, "08:05:00", "Sảnh 1", "Vệ sinh", "sau_demo.jpg",
            "Lau sàn sảnh chính", ""),
        row("mr_002", "giamsat1", "Cần xử lý", 0, "08:55:00", "Sảnh 1", "Vệ sinh", "truoc_demo.jpg",
            "Vết bẩn gần cửa", "Lau lại bằng dung dịch"),
        row("mr_003", "nv01", "Đạt", 1, "14:10:00", "WC nam", "Vệ sinh", "", "", ""),
        row("mr_004", "giamsat1", "Máy chạy tốt", 0, "14:00:00", "VP 201", "Máy móc", "",
            "Máy chà sàn đã kiểm tra", ""),
    });
}

mapReportJson mapScheduleRows()
{
    const auto task = [](const char *id, const char *position, const char *weekday,
                          const char *start, const char *end, const char *text) {
        // The project is fixed to the one map that the schedule route knows. The week, month and
        // date fields stay empty, as these tasks repeat by WEEKDAY alone.
        return mapReportJson { { "TASKID", id }, { "DUAN", "Tòa A" }, { "VITRI", position },
            { "WEEKDAY", weekday }, { "START", start }, { "END", end }, { "TASK", text },
            { "TUAN", "" }, { "THANG", "" }, { "NGAYBC", "" } };
    };
    // WEEKDAY holds either a named weekday or, as in lich_03, the text for daily.
    return mapReportJson::array({
        task("lich_01", "Sảnh 1", "Thứ 2", "07:30", "08:30", "Lau sàn sảnh chính"),
        task("lich_02", "Sảnh 1", "Thứ 4", "13:00", "14:00", "Lau kính cửa ra vào"),
        task("lich_03", "WC nam", "Hằng ngày", "09:00", "09:30", "Vệ sinh bồn rửa và sàn"),
        task("lich_04", "VP 201", "Thứ 6", "16:00", "17:00", "Chạy máy chà sàn văn phòng"),
    });
}

} // namespace

static demo::Routes mapReportRoutes(
    "map_reports", [](httplib::Server &server, demo::Context &context) {
        server.Get("/mapreport", [&context](const httplib::Request &req, httplib::Response &res) {
            if (!demo::signedByClient(context, req)) {
                res.status = 401;
                return;
            }
            // Uses the host of this request, so the photo links lead back to the address the
            // client has just reached.
            res.set_content(mapReportRows("http://" + req.get_header_value("Host")).dump(),
                "application/json; charset=utf-8");
        });
        server.Get(
            R"(/maplich/(.+))", [&context](const httplib::Request &req, httplib::Response &res) {
                if (!demo::signedByClient(context, req)) {
                    res.status = 401;
                    return;
                }
                // The name has to match exactly, accents included. Another map gets an empty array
                // with status 200.
                const mapReportJson rows
                    = req.matches[1].str() == "Tòa A" ? mapScheduleRows() : mapReportJson::array();
                res.set_content(rows.dump(), "application/json; charset=utf-8");
            });
        // The pattern admits letters, digits and underscores before one ".jpg". A slash or a
        // second dot does not match, so the name stays a plain file inside worker_images.
        server.Get(R"(/bucket/mapreports/([A-Za-z0-9_]+\.jpg))",
            [&context](const httplib::Request &req, httplib::Response &res) {
                // Binary mode passes the image bytes on unchanged, without newline conversion on
                // systems that have it.
                std::ifstream in(
                    context.dataDir + "/worker_images/" + req.matches[1].str(), std::ios::binary);
                // A file that is missing or cannot be opened ends here as 404.
                if (!in) {
                    res.status = 404;
                    return;
                }
                std::ostringstream bytes;
                bytes << in.rdbuf();
                res.set_content(bytes.str(), "image/jpeg");
            });
    });
