// The site supervisor's data: projects, workers, positions, reports,
// profiles, uniforms, supplies and time sheets, behind the authenticated
// client's token; and the supervisor's three writes.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_people.h"
#include "timesheet_writes_store.h"

namespace {

using json = nlohmann::ordered_json;

// The one user name the per-user routes answer with data. It is also written into the NguoiDung
// field of the rows built here.
const char *const Supervisor = "giamsat1";

// The name is what other records hold in BoPhan and what timeSheets compares with a person's
// project, so changing it here alone would break those matches. The code goes into MaBP and
// decides the area in positions().
struct Site {
    std::string name;
    std::string code;
    std::vector<std::string> positions;
};

const std::vector<Site> &sites()
{
    static const std::vector<Site> list = {
        { "Tòa nhà VX Tower", "VXT", { "Sảnh chính", "Nhà vệ sinh tầng 1" } },
        { "Bệnh viện Đa khoa An Bình", "BVAB", { "Hành lang khoa Nội", "Phòng chờ tầng 2" } },
    };
    return list;
}

// Fills with zeros on the left and never cuts: pad(7) gives "07", pad(3, 3) gives "003" and
// pad(123) stays "123".
std::string pad(int n, int width = 2)
{
    std::string s = std::to_string(n);
    while (int(s.size()) < width)
        s = "0" + s;
    return s;
}

// localtime_r writes into the caller's own tm, so handlers running at the same time do not share a
// buffer as they would with localtime.
std::tm today()
{
    const std::time_t now = std::time(nullptr);
    std::tm t {};
    localtime_r(&now, &t);
    return t;
}

// Month is 1 to 12 here, unlike tm_mon. The time text is appended unchecked, so it must already
// have the form 00:00:00.000; isoDay(2024, 3, 15) gives 2024-03-15T00:00:00.000.
std::string isoDay(int year, int month, int day, const std::string &time = "00:00:00.000")
{
    return std::to_string(year) + "-" + pad(month) + "-" + pad(day) + "T" + time;
}

std::string todayIso(const std::string &time)
{
    const std::tm t = today();
    return isoDay(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, time);
}

// What the supervisor's writes change, so the next download shows them.
struct State {
    // Guards the three arrays. state() does not take it, so each handler locks it before reading
    // or changing them and holds it until its reply is built.
    std::mutex mutex;
    json staff = json::array();
    json bios = json::array();
    json staffing = json::array();
};

State &state()
{
    static State s;
    // Initialising a function-local static runs this lambda exactly once, even when the first
    // requests arrive together. s must stay declared above it, because the lambda fills s.
    static const bool filled = [] {
        // Only the supervisor's own people become staff rows, one row per person with the UID made
        // from the worker's code. /stafflist/update later changes VT in these rows.
        for (const demo::Person &p : demo::peopleOf(Supervisor))
            s.staff.push_back(json { { "UID", "SL-" + p.code }, { "MaNV", p.code },
                { "NguoiDung", Supervisor }, { "VT", p.position }, { "BoPhan", p.project } });
        // The personnel file is the company's: every demo worker's profile.
        s.bios = demo::profiles();
        return true;
    }();
    (void)filled;
    return s;
}

json positions()
{
    json out = json::array();
    // n is raised inside the UID entry and read again by the shift times further on. This works
    // because a braced list is evaluated from left to right, so the UID entry must stay first.
    // Position 1 becomes VT-001 with 06:00 to 14:00, position 2 becomes VT-002 with 13:00 to
    // 21:00.
    int n = 0;
    for (const Site &site : sites())
        for (const std::string &vt : site.positions)
            out.push_back(json { { "UID", "VT-" + pad(++n, 3) }, { "BoPhan", site.name },
                { "NguoiDung", Supervisor }, { "VT", vt },
                { "KhuVuc", site.code == "VXT" ? "Tầng trệt" : "Khu A" },
                { "Ca_batdau", n % 2 ? "06:00" : "13:00" },
                { "Ca_ketthuc", n % 2 ? "14:00" : "21:00" } });
    return out;
}

json taskHistory()
{
    json out = json::array();
    int n = 0;
    for (const Site &site : sites())
        for (const std::string &vt : site.positions) {
            // n also supplies the last digit of the minute, so the four positions give 08:11 to
            // 08:14. A tenth position would make "08:110", which is no longer a time. The third
            // record is the one with a warning and a remedy.
            ++n;
            out.push_back(
                json { { "UID", "TH-" + pad(n, 3) }, { "TaskID", n % 2 ? "CL-0001" : "CL-0002" },
                    { "Ngay", todayIso("08:1" + std::to_string(n) + ":00.000") },
                    { "Gio", "08:1" + std::to_string(n) }, { "NguoiDung", Supervisor },
                    { "KetQua", n == 3 ? "⚠️" : "✔️" },
                    { "ChiTiet", n == 3 ? "Sàn còn ướt" : "Hoàn thành" },
                    { "ChiTiet2", "06:30-07:30-Lau sàn sảnh và thảm chùi chân" }, { "ViTri", vt },
                    { "BoPhan", site.name }, { "PhanLoai", "Kiểm tra chất lượng" },
                    { "HinhAnh", nullptr }, { "GiaiPhap", n == 3 ? "Đặt biển báo" : "" } });
        }
    return out;
}

json uniforms()
{
    // The UID DP-001 is what the line in uniformLines() points to through OrderUID, so the two
    // have to change together.
    return json::array({ json { { "UID", "DP-001" }, { "NguoiDung", Supervisor },
        { "BoPhan", sites()[0].name }, { "PhanLoai", "Cấp mới" },
        { "ThoiGianNhan", isoDay(2024, 3, 15) }, { "TrangThai", "Đã duyệt" },
        { "Thang", isoDay(2024, 3, 1) }, { "XuLy", "Đã giao" } } });
}

json uniformLines()
{
    // Takes the code and name of the first person in demo::people(), so that list must not be
    // empty.
    return json::array(
        { json { { "UID", "CTDP-001" }, { "OrderUID", "DP-001" }, { "MaCN", demo::people()[0].code },
            { "Ten", demo::people()[0].name }, { "GioiTinh", "Nữ" }, { "ThoiGianGanNhat", isoDay(2023, 3, 10) },
            { "LoaiAo", "Áo đồng phục" }, { "SizeAo", "M" }, { "LoaiQuan", "Quần tây" },
            { "SizeQuan", "M" }, { "LoaiGiay", "Giày bata" }, { "SizeGiay", "38" },
            { "LoaiKhac", nullptr }, { "SizeKhac", nullptr }, { "GhiChu", "" } } });
}

json items()
{
    // Twenty items with pictures (the application's own asset) for the pickers.
    const char *const names[][5] = {
        { "Nước lau sàn 5L", "Can", "185000", "Hóa chất", "Vật tư tiêu hao" },
        { "Túi rác đen 60x80", "Kg", "42000", "Túi rác", "Vật tư tiêu hao" },
        { "Giấy vệ sinh cuộn lớn", "Cuộn", "38000", "Giấy", "Vật tư tiêu hao" },
        { "Nước rửa kính 5L", "Can", "160000", "Hóa chất", "Vật tư tiêu hao" },
        { "Nước tẩy bồn cầu", "Chai", "32000", "Hóa chất", "Vật tư tiêu hao" },
        { "Khăn lau microfiber", "Cái", "15000", "Dụng cụ", "Dụng cụ" },
        { "Cây lau nhà", "Cây", "95000", "Dụng cụ", "Dụng cụ" },
        { "Chổi quét nhà", "Cây", "45000", "Dụng cụ", "Dụng cụ" },
        { "Găng tay cao su", "Đôi", "18000", "Bảo hộ", "Dụng cụ" },
        { "Khẩu trang y tế", "Hộp", "55000", "Bảo hộ", "Vật tư tiêu hao" },
        { "Xà phòng rửa tay", "Chai", "42000", "Hóa chất", "Vật tư tiêu hao" },
        { "Giấy lau tay", "Gói", "28000", "Giấy", "Vật tư tiêu hao" },
        { "Túi rác trắng 50x60", "Kg", "40000", "Túi rác", "Vật tư tiêu hao" },
        { "Nước lau đa năng", "Can", "210000", "Hóa chất", "Vật tư tiêu hao" },
        { "Bàn chải chà sàn", "Cái", "35000", "Dụng cụ", "Dụng cụ" },
        { "Xô nhựa 20L", "Cái", "65000", "Dụng cụ", "Dụng cụ" },
        { "Gạt kính", "Cái", "120000", "Dụng cụ", "Dụng cụ" },
        { "Sáp thơm phòng", "Hộp", "25000", "Hóa chất", "Vật tư tiêu hao" },
        { "Bình xịt tưới", "Cái", "30000", "Dụng cụ", "Dụng cụ" },
        { "Biển báo sàn ướt", "Cái", "150000", "Bảo hộ", "Dụng cụ" },
    };
    json out = json::array();
    int n = 0;
    for (const auto &row : names) {
        char id[8];
        // The id comes from the row's place in the table, and orderLines() refers to VT001 to
        // VT004 by these ids with the same names and prices. Add new items at the end, or those
        // lines will point to other goods. The buffer holds two letters, up to five digits and the
        // closing zero.
        std::snprintf(id, sizeof id, "VT%03d", ++n);
        // Prices are kept as text in the table and turned into JSON numbers here. std::stoll
        // throws if a text does not start with a number.
        out.push_back(json { { "ItemId", id }, { "Ten", row[0] }, { "DonVi", row[1] },
            { "DonGia", std::stoll(row[2]) }, { "PhanLoai", row[3] }, { "PhanNhom", row[4] },
            { "HinhAnh", "assets/logo.png" } });
    }
    return out;
}

json quotas()
{
    const std::tm t = today();
    // The month is written as MM/YYYY, for example 03/2024, unlike the ISO dates in the other
    // records.
    const std::string month = pad(t.tm_mon + 1) + "/" + std::to_string(t.tm_year + 1900);
    json out = json::array();
    // One quota per site. DinhMuc is the head count times the quota per head, 8 x 350000 =
    // 2800000, and is a plain constant, so it has to be changed by hand with its factors.
    for (const Site &site : sites())
        out.push_back(json { { "BoPhan", site.name }, { "ThangDat", month },
            { "NguoiDuyet", "quanly2" }, { "NguoiDung", Supervisor }, { "MaKho", "KHO1" },
            { "TanSuat", 1 }, { "GhiChu", "" }, { "SoCongNhan", 8.0 }, { "DinhMucTCN", 350000 },
            { "CongTruKhac", 0 }, { "DinhMuc", 2800000 } });
    return out;
}

// Declared ahead because orders() uses it before its definition.
std::string lastMonthIso();

json orders()
{
    // The draft's total of 454000 is the sum of its two lines in orderLines(), 370000 + 84000. It
    // is not computed, so a changed line needs a changed total here.
    return json::array({ json { { "OrderID", "DH-0001" }, { "Ngay", todayIso("09:00:00.000") },
        { "TenDon", "Vật tư tháng này" }, { "BoPhan", sites()[0].name },
        { "NguoiDung", Supervisor }, { "TrangThai", "Nháp" }, { "GhiChu", "" },
        { "DinhMuc", 2800000 }, { "NguoiDuyet", nullptr }, { "TongTien", 454000 },
        { "PhanLoai", "Định kỳ" }, { "NgayCapNhat", todayIso("09:05:00.000") },
        { "VanDe", nullptr }, { "HinhAnh", nullptr } },
        json { { "OrderID", "DH-0000" }, { "Ngay", lastMonthIso() },
            { "TenDon", "Vật tư tháng trước" }, { "BoPhan", sites()[0].name },
            { "NguoiDung", Supervisor }, { "TrangThai", "Đồng ý" }, { "GhiChu", "" },
            { "DinhMuc", 2800000 }, { "NguoiDuyet", "quanly2" }, { "TongTien", 545000 },
            { "PhanLoai", "1. Đơn định kỳ" }, { "NgayCapNhat", lastMonthIso() },
            { "VanDe", "Không có" }, { "HinhAnh", nullptr } } });
}

// The 10th of last month at 09:00, local time.
std::string lastMonthIso()
{
    std::tm t = today();
    t.tm_mon -= 1;
    // tm_mon counts from 0, so January becomes -1 and has to turn into December of the year
    // before: any day in January 2025 gives 2024-12-10T09:00:00.000. The fixed day 10 exists in
    // every month, so no day needs adjusting.
    if (t.tm_mon < 0) {
        t.tm_mon = 11;
        t.tm_year -= 1;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-10T09:00:00.000", t.tm_year + 1900, t.tm_mon + 1);
    return text;
}

json orderLines()
{
    // Each line joins its order through OrderID and its item through ItemID. ThanhTien is SoLuong
    // times DonGia written out by hand, such as 2 x 185000 = 370000.
    return json::array({
        json { { "UID", "CT-0001" }, { "OrderID", "DH-0001" }, { "ItemID", "VT001" },
            { "Ten", "Nước lau sàn 5L" }, { "PhanLoai", "Hóa chất" }, { "GhiChu", "" },
            { "DonVi", "Can" }, { "SoLuong", 2.0 }, { "DonGia", 185000 }, { "KhachTra", 0 },
            { "ThanhTien", 370000 } },
        json { { "UID", "CT-0002" }, { "OrderID", "DH-0001" }, { "ItemID", "VT002" },
            { "Ten", "Túi rác đen 60x80" }, { "PhanLoai", "Túi rác" }, { "GhiChu", "" },
            { "DonVi", "Kg" }, { "SoLuong", 2.0 }, { "DonGia", 42000 }, { "KhachTra", 0 },
            { "ThanhTien", 84000 } },
        json { { "UID", "CT-0003" }, { "OrderID", "DH-0000" }, { "ItemID", "VT003" },
            { "Ten", "Giấy vệ sinh cuộn lớn" }, { "PhanLoai", "Giấy" }, { "GhiChu", "" },
            { "DonVi", "Cuộn" }, { "SoLuong", 10.0 }, { "DonGia", 38000 }, { "KhachTra", 0 },
            { "ThanhTien", 380000 } },
        json { { "UID", "CT-0004" }, { "OrderID", "DH-0000" }, { "ItemID", "VT004" },
            { "Ten", "Nước rửa kính 5L" }, { "PhanLoai", "Hóa chất" }, { "GhiChu", "" },
            { "DonVi", "Can" }, { "SoLuong", 1.0 }, { "DonGia", 160000 }, { "KhachTra", 0 },
            { "ThanhTien", 160000 } },
    });
}

// Last month whole and this month up to today, for every worker of both sites.
json timeSheets()
{
    json out = json::array();
    // Seven entries to match the remainder by 7 below, six worked days and one leave day.
    const std::string codes[] = { "X", "X", "X", "X", "X", "X", "P" };
    // Last month comes first, so each worker's days are in date order within a month and the
    // months follow one another.
    for (int back = 1; back >= 0; --back) {
        const std::string month = demo::monthStart(back);
        const int last = back ? demo::daysInMonth(back) : demo::dayOfMonth();
        // n starts again for each month, so a worker keeps the same number, and with it the same
        // leave pattern, as long as peopleOf returns the same order.
        int n = 0;
        for (const demo::Person &p : demo::peopleOf(Supervisor)) {
            ++n;
            // Stays empty when the person's project matches none of the sites; the row is still
            // written, with an empty MaBP.
            std::string siteCode;
            for (const Site &site : sites())
                if (site.name == p.project)
                    siteCode = site.code;
            for (int day = 1; day <= last; ++day) {
                // Leave falls where day + n leaves 6 after division by 7. Worker 1 is away on days
                // 5, 12, 19 and 26 and worker 2 on days 4, 11, 18 and 25, so neighbours in the
                // list are not absent together.
                const std::string code = codes[size_t((day + n) % 7)];
                // The cuts at 7 and 8 characters rely on month beginning with YYYY-MM-. The first
                // gives the month for the UID, the second keeps the trailing dash so the day can
                // follow directly. Worker code, month and day together make the UID unique per
                // worker and day.
                out.push_back(json {
                    { "UID", "CC-" + p.code + "-" + month.substr(0, 7) + "-" + pad(day) },
                    { "Ngay", month.substr(0, 8) + pad(day) + "T00:00:00.000" },
                    { "Gio", "17:00:00" }, { "NguoiDung", Supervisor }, { "BoPhan", p.project },
                    { "MaBP", siteCode }, { "PhanLoai", code == "P" ? "0" : "1" },
                    { "MaNV", p.code }, { "CongThuongChu", code },
                    { "NgoaiGioThuong", day % 5 == 0 ? 2.0 : 0.0 }, { "NgoaiGioKhac", 0 },
                    { "NgoaiGiox15", 0 }, { "NgoaiGiox2", 0 },
                    // One worker helps out elsewhere: the automatic leave passes over him.
                    { "HoTro", n == 2 && day == 3 ? 4 : 0 }, { "PartTime", 0 },
                    { "PartTimeSang", 0 }, { "PartTimeChieu", 0 }, { "CongLe", 0 } });
            }
        }
    }
    return out;
}

void reply(httplib::Response &res, int status, const std::string &body,
    const char *type = "application/json; charset=utf-8")
{
    // JSON is the default type because the downloads use it; the POST handlers pass text/plain for
    // their short messages.
    res.status = status;
    res.set_content(body, type);
}

using Maker = std::function<std::string(const std::string &user)>;

} // namespace

// Gives code outside this file the site names, since sites() itself is hidden in the unnamed
// namespace.
std::vector<std::string> demo::siteNames()
{
    std::vector<std::string> list;
    for (const Site &s : sites())
        list.push_back(s.name);
    return list;
}

// The manager's demo data sits under the same paths.
static demo::SharedPath supervisionUniformLinesPath(
    "/dongphuclist", "", [] { return uniformLines().dump(); });
static demo::SharedPath supervisionUniformsPath(
    "/dongphuc/", Supervisor, [] { return uniforms().dump(); });
// The lambda builds the orders anew on each call, so their dates follow the clock while the server
// runs instead of staying at the day it was started.
static demo::SharedPath supervisionOrdersPath(
    "/orderdon/", Supervisor, [] { return orders().dump(); });
static demo::SharedPath supervisionOrderLinesPath(
    "/orderchitiet/", Supervisor, [] { return orderLines().dump(); });

static demo::Routes supervisionRoutes(
    "supervision", [](httplib::Server &server, demo::Context &context) {
        // GET paths that end in "/" take the user name; only the supervisor has data.
        const std::vector<std::pair<std::string, Maker>> perUser = {
            { "/projectgs/",
                [](const std::string &) {
                    // The answer is a plain array of names, not of objects like the other lists.
                    json list = json::array();
                    for (const Site &s : sites())
                        list.push_back(s.name);
                    return list.dump();
                } },
            { "/stafflist/",
                [](const std::string &) {
                    // The lock is held until dump() has made the text. The returned string is
                    // independent of the state, so sending it needs no lock.
                    std::lock_guard lock(state().mutex);
                    return state().staff.dump();
                } },
            { "/history/", [](const std::string &) { return taskHistory().dump(); } },
            { "/orderdinhmuc/", [](const std::string &) { return quotas().dump(); } },
            { "/chamcongcn/",
                [](const std::string &) { return demo::applyTimesheetWrites(timeSheets()).dump(); } },
        };
        for (const auto &[prefix, make] : perUser) {
            // The pattern takes exactly one path segment as the user name. make is copied into the
            // handler because perUser is gone once this setup function returns, while context is
            // held by reference and must outlive the server's handlers.
            server.Get(prefix + "([^/]+)",
                [&context, make = make](const httplib::Request &req, httplib::Response &res) {
                    // The signature is checked before the user name is looked at, so an unsigned
                    // request gets 401 whatever name it asks for.
                    if (!demo::signedByClient(context, req))
                        return reply(res, 401, "");
                    const std::string user = req.matches[1];
                    // Any other user gets status 200 with an empty array, not an error, and the
                    // maker is not run. The makers ignore the name they are given, so this
                    // comparison is the only place where it matters.
                    reply(res, 200, user == Supervisor ? make(user) : "[]");
                });
        }
        const std::vector<std::pair<std::string, std::function<std::string()>>> shared = {
            { "/position", [] { return positions().dump(); } },
            { "/staffbio",
                [] {
                    std::lock_guard lock(state().mutex);
                    return state().bios.dump();
                } },
            { "/ordermathang", [] { return items().dump(); } },
        };
        for (const auto &[path, make] : shared) {
            // These paths carry no user name, so every signed client receives the same list.
            server.Get(
                path, [&context, make = make](const httplib::Request &req, httplib::Response &res) {
                    if (!demo::signedByClient(context, req))
                        return reply(res, 401, "");
                    reply(res, 200, make());
                });
        }

        server.Post("/vthistory", [](const httplib::Request &req, httplib::Response &res) {
            // With exceptions turned off, bad JSON gives a discarded value that is neither string
            // nor object. It therefore falls through to the 400 below instead of throwing.
            auto body = json::parse(req.body, nullptr, false);
            // The status tab sends the record's JSON text as a JSON string.
            if (body.is_string())
                body = json::parse(body.get<std::string>(), nullptr, false);
            // The order of the tests matters: contains() has to come before the subscript, which
            // on a non-const object would insert a null UID.
            if (!body.is_object() || !body.contains("UID") || !body["UID"].is_string())
                return reply(res, 400, "Thiếu UID", "text/plain; charset=utf-8");
            std::lock_guard lock(state().mutex);
            state().staffing.push_back(body);
            reply(res, 200, "OK", "text/plain; charset=utf-8");
        });
        server.Post("/stafflist/update", [](const httplib::Request &req, httplib::Response &res) {
            const auto body = json::parse(req.body, nullptr, false);
            // body is const, and reading a missing key of a const object is undefined, so all
            // three keys are checked before any is used.
            if (!body.is_object() || !body.contains("MaNV") || !body.contains("BoPhan")
                || !body.contains("VT"))
                return reply(res, 400, "Thiếu thông tin", "text/plain; charset=utf-8");
            std::lock_guard lock(state().mutex);
            int changed = 0;
            // A worker is matched by code and project together, so rows of the same worker at
            // another site keep their position. The loop does not stop at the first hit: each
            // matching row gets the new VT.
            for (auto &row : state().staff)
                if (row["MaNV"] == body["MaNV"] && row["BoPhan"] == body["BoPhan"]) {
                    row["VT"] = body["VT"];
                    ++changed;
                }
            // No matching row means 404 and an unchanged list; this update never adds a worker.
            reply(res, changed ? 200 : 404, changed ? "OK" : "Không tìm thấy công nhân",
                "text/plain; charset=utf-8");
        });
        server.Post("/updatebio", [](const httplib::Request &req, httplib::Response &res) {
            const auto body = json::parse(req.body, nullptr, false);
            if (!body.is_object() || !body.contains("UID"))
                return reply(res, 400, "Thiếu UID", "text/plain; charset=utf-8");
            std::lock_guard lock(state().mutex);
            for (auto &row : state().bios)
                if (row["UID"] == body["UID"]) {
                    // Only these three fields can be changed, and other keys in the body are
                    // ignored. A field left out keeps its old value, while one sent as null
                    // overwrites it with null.
                    for (const char *key : { "ChieuCao", "CanNang", "NgayCapDP" })
                        if (body.contains(key))
                            row[key] = body[key];
                    // Stops at the first profile with this UID, so the 404 after the loop is
                    // reached only when none matched.
                    return reply(res, 200, "OK", "text/plain; charset=utf-8");
                }
            reply(res, 404, "Không tìm thấy hồ sơ", "text/plain; charset=utf-8");
        });
    });
