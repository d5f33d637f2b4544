// The second director dashboard's history: a month of field reports of the
// demo manager's projects, dated back from today, with a few elements the
// program must skip (null, a day that is not a date), and today's issues whose
// photos are on the web host ("localhost", the demo settings' web host name)
// or on a local file: the recent images tab leaves them out, the statistic
// details show them.
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "hotel_demand.h"

namespace {

using nlohmann::ordered_json;

const char *DirectorDemoUser = "quanly2";

std::string directorDay(int back)
{
    std::time_t now = std::time(nullptr) - std::time_t(back) * 86400;
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

ordered_json directorReports(const std::string &host)
{
    static const char *projects[]
        = { "Tòa nhà Sông Hồng", "Khách sạn Hoa Sen", "Kho A", "Trường Ánh Dương", "Văn phòng VX" };
    static const char *positions[] = { "Sảnh chính", "Tầng 5", "Buồng phòng", "Kho lạnh",
        "Khu lớp học", "Lễ tân", "Thang máy", "Bãi xe" };
    static const char *topics[] = { "Vệ sinh", "An toàn", "Thiết bị", "Nhân sự", "Khách hàng" };
    static const char *details[] = { "Sàn sảnh còn vết bẩn sau ca sáng", "Thiếu biển báo sàn ướt",
        "Máy chà sàn kêu to, cần bảo dưỡng", "Thiếu một người ca chiều",
        "Khách phản ánh nhà vệ sinh", "Kiểm tra định kỳ đạt" };
    const std::string check = "\u2714\uFE0F";
    ordered_json out = ordered_json::array();
    int n = 0;
    for (int back = 29; back >= 0; --back)
        for (int k = 0; k < 10; ++k) {
            ++n;
            const bool issue = n % 4 == 0;
            ordered_json r;
            r["UID"] = "GD" + std::to_string(n);
            r["NguoiDung"] = "giamsat" + std::to_string(1 + n % 3);
            r["TaskID"] = 200 + n % 15; // a number: stored as its text
            r["KetQua"] = issue ? (n % 3 ? "❌" : "⚠️") : check;
            r["Ngay"] = directorDay(back);
            // Today's reports lie before now.
            r["Gio"] = demo::demand::pastHourMinute(back, 6 + n % 12, (n * 11) % 60);
            r["ChiTiet"] = issue ? details[n % 5] : details[5];
            r["ChiTiet2"] = issue && n % 2 ? "Đã nhắc tổ trưởng" : "";
            r["ViTri"] = positions[n % 8];
            r["BoPhan"] = projects[n % 5];
            r["PhanLoai"] = topics[n % 5];
            r["HinhAnh"] = issue ? ordered_json("http://" + host + "/demo/photos/"
                                       + std::to_string(n % 6) + ".bmp")
                                 : ordered_json(nullptr);
            if (!(issue && n % 8 == 0))
                r["GiaiPhap"] = issue ? "Đã xử lý ngay trong ca" : "";
            out.push_back(r);
        }
    // The web host serves its photos under /web/photos/ on the demo's port.
    const std::string port = host.find(':') == std::string::npos ? "" : host.substr(host.find(':'));
    const char *elsewhere[][3] = {
        { "GD-WEB1", "http://localhost{port}/web/photos/1.bmp", "Ảnh lưu trên máy chủ web" },
        // Without a scheme: asked for over https, which the demo does not speak.
        { "GD-WEB2", "localhost{port}/web/photos/2.bmp", "Ảnh trên máy chủ web, địa chỉ thiếu giao thức" },
        { "GD-FILE", "file:///etc/hostname", "Ảnh có địa chỉ tệp trên máy" },
    };
    for (const auto &e : elsewhere) {
        std::string photo = e[1];
        if (const auto at = photo.find("{port}"); at != std::string::npos)
            photo.replace(at, 6, port);
        ordered_json r = out.at(3); // an issue
        r["UID"] = e[0];
        r["Ngay"] = directorDay(0);
        r["ViTri"] = "Sảnh chính";
        r["ChiTiet"] = e[2];
        r["HinhAnh"] = photo;
        out.push_back(r);
    }
    out.push_back(nullptr);
    out.push_back(nullptr);
    ordered_json bad = out.at(0);
    bad["UID"] = "GD-BAD";
    bad["Ngay"] = "chưa rõ";
    out.push_back(bad);
    return out;
}

} // namespace

static demo::Routes directorRoutes("director", [](httplib::Server &server, demo::Context &context) {
    server.Get(R"(/historybaocao3/.*)",
        [&context](const httplib::Request &req, httplib::Response &res) {
            if (!demo::signedByClient(context, req)) {
                res.status = 401;
                return;
            }
            const std::string prefix = "/historybaocao3/";
            const std::string user
                = req.path.size() > prefix.size() ? req.path.substr(prefix.size()) : std::string();
            const std::string host
                = req.has_header("Host") ? req.get_header_value("Host") : "127.0.0.1:8765";
            res.set_content(user == DirectorDemoUser ? directorReports(host).dump() : "[]",
                "application/json; charset=utf-8");
        });
    // The web host's copies of the demo photos.
    server.Get(R"(/web/photos/(\d+)\.bmp)", [](const httplib::Request &req, httplib::Response &res) {
        res.set_redirect("/demo/photos/" + req.matches[1].str() + ".bmp");
    });
});
