// The manager's history download: a week of field reports (with photos
// served from here), staffing, uniform orders, interactions, time sheets and
// supply orders of the demo manager's projects, dated back from today.
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_people.h"
#include "machine_reports.h"
#include "slideshow_reports.h"
#include "hotel_demand.h"

namespace {

using nlohmann::ordered_json;

const char *HistoryJson = "application/json; charset=utf-8";
const char *HistoryDemoUser = "quanly2";

// The pointers refer to string literals, so nothing here owns or frees text.
struct HistoryProject {
    const char *name, *code;
    std::vector<const char *> positions;
};

// The builders below number their rows by walking this list, so its order and size shape their
// data. It holds 5 projects with 3 + 2 + 2 + 2 + 1 = 10 positions, hence 70 rows for a week of
// reports or staffing. The names are also the keys for looking up workers, and adding or moving an
// entry shifts the row numbers after it.
const std::vector<HistoryProject> &historyProjects()
{
    static const std::vector<HistoryProject> list = {
        { "Tòa nhà Sông Hồng", "SH01", { "Sảnh chính", "Tầng 5", "Thang máy" } },
        { "Khách sạn Hoa Sen", "HS02", { "Buồng phòng", "Nhà hàng" } },
        { "Kho A", "KA03", { "Kho lạnh", "Bãi xe" } },
        { "Trường Ánh Dương", "AD04", { "Khu lớp học", "Sân trường" } },
        { "Văn phòng VX", "VP05", { "Lễ tân" } },
    };
    return list;
}

// "yyyy-MM-dd" of `back` days before today (local time).
std::string historyDay(int back)
{
    std::time_t now = std::time(nullptr) - std::time_t(back) * 86400;
    std::tm local {};
    // localtime_r fills the caller's own struct, so requests on several threads do not share one
    // buffer.
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// A worker of the project, chosen by `n`.
std::string historyWorkerAt(const std::string &project, int n)
{
    // A project without workers gives an empty code; the check also keeps the remainder from
    // dividing by zero. Numbers past the end wrap round: with 3 workers, n = 4 picks the second.
    const std::vector<demo::Person> workers = demo::peopleAt(project);
    return workers.empty() ? std::string() : workers[size_t(n) % workers.size()].code;
}

// Expects a path that begins with the prefix, as the route patterns ensure; nothing after it gives
// an empty name.
std::string historyUser(const httplib::Request &req, const std::string &prefix)
{
    return req.path.size() > prefix.size() ? req.path.substr(prefix.size()) : std::string();
}

// A small 24-bit BMP: a diagonal blend in a colour of its own per number.
std::string historyPhoto(int number)
{
    // BMP rows are padded to a multiple of 4 bytes. A width of 320 needs 960 bytes, already a
    // multiple; 321 would need 963 and be rounded up to 964.
    const int w = 320, h = 200, row = (w * 3 + 3) & ~3;
    const int size = 54 + row * h;
    std::string out(size_t(size), '\0');
    // BMP numbers are stored lowest byte first, whatever the machine's own order. The size 192054
    // becomes the bytes 36 EE 02 00 in hex.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; ++i)
            out[size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    // The pixels start after the 14-byte file header and the 40-byte info header, whose own size
    // comes next.
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A positive height means that rows are stored from the bottom up, so y = 0 below is the
    // lowest line of the picture.
    put32(22, h);
    // One colour plane and 24 bits per pixel. Both are 16-bit fields whose upper bytes stay zero
    // from the string's initial fill.
    out[26] = 1;
    out[28] = 24;
    put32(34, row * h);
    const int hue[][3] = { { 66, 165, 245 }, { 102, 187, 106 }, { 255, 167, 38 }, { 171, 71, 188 },
        { 38, 166, 154 }, { 239, 83, 80 } };
    // The remainder keeps the index within the six colours, so photos 2 and 8 look the same.
    const int *c = hue[number % 6];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The shade runs from 60 at one corner to 60 + 518 * 140 / 520 = 199 at the opposite
            // one. It stays below the divisor 200, so a scaled colour never exceeds 255 and fits
            // its byte.
            const int shade = 60 + (x + y) * 140 / (w + h);
            const size_t at = size_t(54 + y * row + x * 3);
            // The table holds red, green, blue, while BMP pixels are stored blue, green, red;
            // hence the reversed indices.
            out[at] = char(c[2] * shade / 200);
            out[at + 1] = char(c[1] * shade / 200);
            out[at + 2] = char(c[0] * shade / 200);
        }
    return out;
}

// Gives one report per position and day, oldest day first. The running number n drives the varying
// fields, so the set stays the same from call to call apart from the dates and hours.
ordered_json historyTaskReports(const std::string &host)
{
    static const char *topics[] = { "Vệ sinh", "An toàn", "Thiết bị", "Nhân sự", "Khách hàng" };
    static const char *details[] = { "Sàn sảnh còn vết bẩn sau ca sáng", "Thiếu biển báo sàn ướt",
        "Máy chà sàn kêu to, cần bảo dưỡng", "Thiếu một người ca chiều",
        "Khách phản ánh nhà vệ sinh", "Kiểm tra định kỳ đạt" };
    const std::string check = "\u2714\uFE0F";
    ordered_json out = ordered_json::array();
    int n = 0;
    for (int back = 6; back >= 0; --back)
        for (const HistoryProject &p : historyProjects())
            for (const char *position : p.positions) {
                // Counts across days and projects, so UIDs are unique within this list: TH1 to
                // TH10 fall six days ago, TH61 to TH70 today.
                ++n;
                // Every third report is an issue. Odd ones get the cross and even ones the warning
                // sign: n = 3 is a cross, n = 6 a warning.
                const bool issue = n % 3 == 0;
                ordered_json r;
                r["UID"] = "TH" + std::to_string(n);
                r["NguoiDung"] = "giamsat" + std::to_string(1 + n % 3);
                r["TaskID"] = "T" + std::to_string(100 + n % 12);
                r["KetQua"] = issue ? (n % 2 ? "❌" : "⚠️") : check;
                r["Ngay"] = historyDay(back);
                // Today's reports lie before now.
                r["Gio"] = demo::demand::pastHourMinute(back, 7 + n % 10, (n * 7) % 60);
                // Issues use the first five details only, with the same remainder as the topic, so
                // the two texts agree: n = 3 pairs the missing afternoon worker with the staffing
                // topic. The sixth detail is the passed check for the other rows.
                r["ChiTiet"] = issue ? details[n % 5] : details[5];
                r["ChiTiet2"] = issue && n % 2 ? "Đã nhắc tổ trưởng" : "";
                r["ViTri"] = position;
                r["BoPhan"] = p.name;
                r["PhanLoai"] = topics[n % 5];
                // Only issues have a photo. The number is kept to 0 to 5 and the link leads to the
                // photo route registered at the end of this file.
                r["HinhAnh"] = issue ? ordered_json("http://" + host + "/demo/photos/"
                                   + std::to_string(n % 6) + ".bmp")
                                     : ordered_json(nullptr);
                // Issues with n divisible by 12 count as solved; the other rows carry an empty
                // text, not null.
                r["GiaiPhap"] = issue && n % 4 == 0 ? "Đã xử lý ngay trong ca" : "";
                out.push_back(r);
            }
    return out;
}

ordered_json historyStaffing()
{
    // Repeating the working state weights the choice, so three of six remainders mean present. The
    // positions in this table matter: index 4 is the state that fills HoTro below, and index 5 the
    // one that fills PhuongAn.
    static const char *states[]
        = { "Đang làm việc", "Đang làm việc", "Đang làm việc", "Nghỉ", "Đi hỗ trợ", "Thiếu" };
    ordered_json out = ordered_json::array();
    int n = 0;
    for (int back = 6; back >= 0; --back)
        for (const HistoryProject &p : historyProjects())
            for (const char *position : p.positions) {
                ++n;
                out.push_back({ { "UID", "VT" + std::to_string(n) }, { "Ngay", historyDay(back) },
                    { "Gio", "07:00" }, { "NguoiDung", HistoryDemoUser }, { "BoPhan", p.name },
                    { "ViTri", position }, { "NhanVien", historyWorkerAt(p.name, n) },
                    { "TrangThai", states[n % 6] },
                    { "HoTro", n % 6 == 4 ? "Nguyễn Văn Hùng" : "" },
                    { "PhuongAn", n % 6 == 5 ? "Điều người từ Kho A" : "" } });
            }
    return out;
}

ordered_json historyUniformOrders()
{
    ordered_json out = ordered_json::array();
    int n = 0;
    // The braces are evaluated from left to right, so the increment in UID happens before the
    // later fields read n. The first order is DP1, received yesterday and approved. Thang is the
    // first day of the current month: 2025-03-14 is cut to "2025-03-" and gets "01".
    for (const HistoryProject &p : historyProjects())
        out.push_back({ { "UID", "DP" + std::to_string(++n) }, { "NguoiDung", HistoryDemoUser },
            { "BoPhan", p.name }, { "PhanLoai", "Cấp mới" }, { "ThoiGianNhan", historyDay(n) },
            { "TrangThai", n % 2 ? "Đã duyệt" : "Chờ duyệt" },
            { "Thang", historyDay(0).substr(0, 8) + "01" }, { "XuLy", "" } });
    return out;
}

ordered_json historyUniformLines()
{
    ordered_json out = ordered_json::array();
    const std::vector<demo::Person> workers = demo::peopleOf(HistoryDemoUser);
    for (int n = 1; n <= 10; ++n) {
        // Wraps round when the manager has fewer than ten workers, so a worker may then appear on
        // several lines.
        const demo::Person &w = workers[size_t(n - 1) % workers.size()];
        // The order numbers run from DP1 to DP5, two lines each, to match the five orders above: n
        // = 1 goes to DP2 and n = 5 to DP1. A change in the number of projects has to be followed
        // here.
        out.push_back({ { "UID", "CTDP" + std::to_string(n) },
            { "OrderUID", "DP" + std::to_string(1 + n % 5) },
            { "MaCN", w.code }, { "Ten", w.name },
            { "GioiTinh", w.woman ? "Nữ" : "Nam" }, { "ThoiGianGanNhat", historyDay(30) },
            { "LoaiAo", "Áo đồng phục" }, { "SizeAo", n % 2 ? "M" : "L" },
            { "LoaiQuan", "Quần tây" }, { "SizeQuan", "M" }, { "LoaiGiay", "Giày bảo hộ" },
            { "SizeGiay", "40" }, { "LoaiKhac", "" }, { "SizeKhac", "" }, { "GhiChu", "" } });
    }
    return out;
}

ordered_json historyInteractions()
{
    ordered_json out = ordered_json::array();
    int n = 0;
    for (int back = 6; back >= 0; --back)
        for (const HistoryProject &p : historyProjects()) {
            // The counter moves on even for skipped pairs. As there are five projects, an odd
            // number, the kept ones alternate: the oldest day has the second and fourth project,
            // the next day the first, third and fifth.
            if ((++n) % 2)
                continue;
            out.push_back({ { "UID", "TT" + std::to_string(n) }, { "Ngay", historyDay(back) },
                { "Gio", "10:30" }, { "NguoiDung", HistoryDemoUser }, { "BoPhan", p.name },
                { "GiamSat", "giamsat1" },
                { "NoiDung", "Trao đổi với ban quản lý về lịch vệ sinh kính" },
                { "ChuDe", "Khách hàng" }, { "PhanLoai", "ready" } });
        }
    return out;
}

// The day value a time sheet keeps in PhanLoai for a day code, in the text
// form the time-sheet screens write: the monthly summaries and the payroll
// add these up.
const char *historyDayValue(const std::string &code)
{
    if (code == "X" || code == "P")
        return "1.0";
    if (code == "X/2")
        return "0.5";
    // Codes other than the three above add nothing to the sums.
    return "0.0";
}

// Last month whole and this month up to today, for the workers of each project.
ordered_json historyTimesheets()
{
    ordered_json out = ordered_json::array();
    int n = 0;
    // Last month comes first, so the rows and their numbers run in date order.
    for (int back = 1; back >= 0; --back) {
        const std::string month = demo::monthStart(back);
        // The current month stops at today, so no sheet is dated in the future.
        const int last = back ? demo::daysInMonth(back) : demo::dayOfMonth();
        for (int day = 1; day <= last; ++day) {
            char date[16];
            // The first eight characters of the month's start are the year and month with their
            // dashes, such as "2025-03-"; the two-digit day completes the date.
            std::snprintf(date, sizeof date, "%s%02d", month.substr(0, 8).c_str(), day);
            for (const HistoryProject &p : historyProjects())
                for (const demo::Person &w : demo::peopleAt(p.name)) {
                    ++n;
                    // The test for 7 comes first: n = 7 is "P", n = 13 is "X/2", and n = 91,
                    // divisible by both, is "P". The number counts workers, so a change in the
                    // staff list shifts the codes of later rows.
                    const std::string code = n % 7 ? (n % 13 ? "X" : "X/2") : "P";
                    out.push_back({ { "UID", "CC" + std::to_string(n) }, { "Ngay", date },
                        { "Gio", "07:30" }, { "NguoiDung", HistoryDemoUser }, { "BoPhan", p.name },
                        { "MaBP", p.code }, { "PhanLoai", historyDayValue(code) },
                        { "MaNV", w.code },
                        { "CongThuongChu", code },
                        { "NgoaiGioThuong", n % 4 ? 0.0 : 1.5 }, { "NgoaiGioKhac", 0.0 },
                        { "NgoaiGiox15", 0.0 }, { "NgoaiGiox2", 0.0 }, { "HoTro", 0 },
                        { "PartTime", 0 }, { "PartTimeSang", 0 }, { "PartTimeChieu", 0 },
                        { "CongLe", 0.0 } });
                }
        }
    }
    return out;
}

// Writes one order per project, DH1 to DH5, dated one to five days back. Odd numbers are approved
// and name an approver; even ones are only sent and leave NguoiDuyet empty. The total grows with
// the number: DH2 comes to 1700000, below the DinhMuc of 2000000, and DH3 to 2550000, above it.
ordered_json historyOrders()
{
    ordered_json out = ordered_json::array();
    int n = 0;
    for (const HistoryProject &p : historyProjects()) {
        ++n;
        out.push_back({ { "OrderID", "DH" + std::to_string(n) }, { "Ngay", historyDay(n) },
            { "TenDon", std::string("Vật tư tháng - ") + p.name }, { "BoPhan", p.name },
            { "NguoiDung", HistoryDemoUser }, { "TrangThai", n % 2 ? "Đã duyệt" : "Gửi" },
            { "GhiChu", "" }, { "DinhMuc", 2000000 }, { "NguoiDuyet", n % 2 ? "giamdoc1" : "" },
            { "TongTien", 850000 * n }, { "PhanLoai", "Vật tư" }, { "NgayCapNhat", historyDay(0) },
            { "VanDe", "" }, { "HinhAnh", "" } });
    }
    return out;
}

// The lines are spread over DH1 to DH5, the numbers that the orders above use. ItemID and the name
// share one remainder, so a given MH number always means the same item. ThanhTien repeats the
// quantity formula and must change with it: n = 2 has 4 units at 45000, which makes 180000.
ordered_json historyOrderLines()
{
    static const char *items[] = { "Nước lau sàn", "Khăn lau", "Túi rác", "Găng tay" };
    ordered_json out = ordered_json::array();
    for (int n = 1; n <= 12; ++n)
        out.push_back(
            { { "UID", "CT" + std::to_string(n) }, { "OrderID", "DH" + std::to_string(1 + n % 5) },
                { "ItemID", "MH" + std::to_string(n % 4) }, { "Ten", items[n % 4] },
                { "PhanLoai", "Vật tư" }, { "GhiChu", "" }, { "DonVi", n % 2 ? "Can" : "Gói" },
                { "SoLuong", 2 + n % 3 }, { "DonGia", 45000 }, { "KhachTra", 0 },
                { "ThanhTien", 45000 * (2 + n % 3) } });
    return out;
}

} // namespace

// Supervision's demo data sits under the same paths.
static demo::SharedPath historyUniformLinesPath(
    "/dongphuclist", "", [] { return historyUniformLines().dump(); });
// The rows are built when this function is called, not at registration, so their dates follow the
// current day.
static demo::SharedPath historyOrdersPath(
    "/orderdon/", HistoryDemoUser, [] { return historyOrders().dump(); });
// New interactions (the detail view's demo routes) join these.
static demo::SharedPath historyInteractionsPath(
    "/historytuongtac/", HistoryDemoUser, [] { return historyInteractions().dump(); });
// These rows refer to the orders of the path above by OrderID.
static demo::SharedPath historyOrderLinesPath(
    "/orderchitiet/", HistoryDemoUser, [] { return historyOrderLines().dump(); });

static demo::Routes managerHistoryRoutes(
    "manager history", [](httplib::Server &server, demo::Context &context) {
        using Build = ordered_json (*)();
        // The user's rows for a path ending in the user name, or the shared list.
        const auto serve = [&server, &context](const std::string &path, bool perUser, Build build) {
            const std::string pattern = perUser ? path + ".*" : path;
            // The handler runs long after this call has returned, so it keeps its own copy of the
            // path; only the context is held by reference.
            server.Get(pattern,
                [&context, path, perUser, build](
                    const httplib::Request &req, httplib::Response &res) {
                    if (!demo::signedByClient(context, req)) {
                        res.status = 401;
                        return;
                    }
                    // A user other than the demo manager gets an empty array with status 200, not
                    // an error. For a shared list the name is not looked at.
                    const bool known = !perUser || historyUser(req, path) == HistoryDemoUser;
                    res.set_content(known ? build().dump() : "[]", HistoryJson);
                });
        };
        // The report-image slideshow asks for this path with the plain client,
        // without the bearer token; the history downloads sign it.
        server.Get(
            R"(/historybaocao2/.*)", [](const httplib::Request &req, httplib::Response &res) {
                const bool known = historyUser(req, "/historybaocao2/") == HistoryDemoUser;
                // The photo links are absolute and use the host that the client itself asked for;
                // the fixed local address only stands in when the header is absent.
                const std::string host
                    = req.has_header("Host") ? req.get_header_value("Host") : "127.0.0.1:8765";
                ordered_json rows = ordered_json::array();
                if (known) {
                    rows = historyTaskReports(host);
                    // The returned array lives until the loop ends, so its rows can be moved into
                    // the reply instead of copied.
                    for (auto &row : demo::slideshowReports(host))
                        rows.push_back(std::move(row));
                    for (auto &row : demo::machineReports(host))
                        rows.push_back(std::move(row));
                }
                res.set_content(rows.dump(), HistoryJson);
            });
        // The path keeps its closing slash, because what follows it is taken as the user name.
        serve("/historyvitri/", true, &historyStaffing);
        serve("/dongphucql/", true, &historyUniformOrders);
        // Asked for without the bearer token.
        server.Get(R"(/chamcongqldv/.*)", [](const httplib::Request &req, httplib::Response &res) {
            const bool known = historyUser(req, "/chamcongqldv/") == HistoryDemoUser;
            res.set_content(known ? historyTimesheets().dump() : "[]", HistoryJson);
        });
        server.Get(
            R"(/demo/photos/(\d+)\.bmp)", [](const httplib::Request &req, httplib::Response &res) {
                // The pattern lets through digits only, so the number is never negative and its
                // remainder is a valid colour index.
                res.set_content(historyPhoto(std::stoi(req.matches[1].str())), "image/bmp");
            });
    });
