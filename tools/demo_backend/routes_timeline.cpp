// The day timeline's history download: two days (today and yesterday) of the
// demo manager's field reports over several projects, with and without
// photos (served under /demo/photos/), at times spread over the day. A plain
// GET: no bearer token.
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "hotel_demand.h"

namespace {

using nlohmann::ordered_json;

// Builds a fresh JSON list of 72 reports for the one user it knows: two days, four projects, nine
// reports each. A running number picks most fields by its remainders, so UIDs and texts repeat
// from one download to the next while the dates follow the clock. Nothing is stored between
// requests.
std::string timelineDay(int back)
{
    std::time_t when = std::time(nullptr) - std::time_t(back) * 86400;
    std::tm local {};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

ordered_json timelineReports(const std::string &host)
{
    static const char *projects[] = { "Tòa nhà Sông Hồng", "Khách sạn Hoa Sen", "Trường Ánh Dương",
        "Bệnh viện Đa khoa An Bình" };
    static const char *positions[] = { "Sảnh chính", "Tầng 5", "Nhà hàng", "Khu lớp học" };
    static const char *topics[] = { "Vệ sinh", "An toàn", "Thiết bị", "Nhân sự" };
    static const char *marks[] = { "\u2714\uFE0F", "\u2714\uFE0F", "\u26A0\uFE0F", "\u274C" };
    ordered_json out = ordered_json::array();
    int n = 0;
    // Yesterday comes first, with n from 1 to 36, then today with 37 to 72. Within a project the
    // hours step by two, and each project starts one hour after the one before; only k = 8 with p
    // = 3 reaches 5 + 16 + 3 = 24 and wraps to 0.
    for (int back = 1; back >= 0; --back)
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 9; ++k) {
                ++n;
                const bool photo = n % 3 == 0;
                ordered_json r;
                r["UID"] = "TL" + std::to_string(n);
                r["TaskID"] = "T" + std::to_string(200 + n % 15);
                r["Ngay"] = timelineDay(back);
                // Today's reports lie before now.
                r["Gio"] = demo::demand::pastHourMinute(back, (5 + k * 2 + p) % 24, (n * 13) % 60);
                r["NguoiDung"] = "giamsat" + std::to_string(1 + n % 3);
                // The same remainder picks the topic and the texts, so they agree: 2 gives the
                // warning sign and a filled GiaiPhap, 3 the cross and a filled ChiTiet2.
                r["KetQua"] = marks[n % 4];
                r["ChiTiet"] = n % 4 >= 2 ? "Sàn còn vết bẩn, đã nhắc làm lại" : "Kiểm tra đạt";
                r["ChiTiet2"] = n % 4 == 3 ? "Thiếu người ca chiều" : "";
                r["ViTri"] = positions[(n + p) % 4];
                r["BoPhan"] = projects[p];
                r["PhanLoai"] = topics[n % 4];
                // n is a multiple of 3 when there is a photo, so n % 6 is 0 or 3: TL3 links to
                // 3.bmp and TL6 to 0.bmp.
                r["HinhAnh"] = photo ? ordered_json("http://" + host + "/demo/photos/"
                                   + std::to_string(n % 6) + ".bmp")
                                     : ordered_json("");
                // Both arms are wrapped, since a bare text and nullptr would join as const char*
                // and a null pointer would be read as a string.
                r["GiaiPhap"] = n % 4 == 2 ? ordered_json("Đã xử lý") : ordered_json(nullptr);
                out.push_back(std::move(r));
            }
    return out;
}

} // namespace

static demo::Routes timelineRoutes("timeline", [](httplib::Server &server, demo::Context &) {
    server.Get(
        R"(/historybaocao/([^/]+))", [](const httplib::Request &req, httplib::Response &res) {
            const std::string host
                = req.has_header("Host") ? req.get_header_value("Host") : "127.0.0.1:8765";
            // Other names get an empty array, not an error, so the reply keeps its shape.
            const bool known = req.matches[1].str() == "quanly2";
            res.set_content(
                known ? timelineReports(host).dump() : "[]", "application/json; charset=utf-8");
        });
});
