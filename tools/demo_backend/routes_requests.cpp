// The cleaning work-request service: accounts, jobs and requests of one
// client site for any user, with dates around today, and the workers'
// photos under /images/worker_images/.
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "demo.h"
#include "requests_store.h"

namespace {

using ordered = nlohmann::ordered_json;

// Builds the accounts, requests and jobs of one site afresh for each download, with dates counted
// from today. The fixed table of requests is the source: each entry becomes one request row and is
// expanded into one job per day and worker. Rows posted during the run are then appended, and
// stored updates are laid over the whole list last, so an update also reaches a posted row. The
// user name in the path is not read, so everyone gets the same lists.
const char *const Site = "Khách sạn Sao Mai";
const char *const Address = "12 Trần Phú, Nha Trang";

// A negative offset lies in the past. The clock is read on each call, so a server left running
// past midnight moves all the table's dates along.
std::string day(int offset)
{
    std::time_t now = std::time(nullptr) + std::time_t(offset) * 86400;
    std::tm local {};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

// Photo links point back to the host the client used; a request without a Host header falls back
// to the local address.
std::string photoBase(const httplib::Request &req)
{
    const std::string host = req.get_header_value("Host");
    return "http://" + (host.empty() ? std::string("127.0.0.1:8765") : host)
        + "/images/worker_images/";
}

// Site, address, position and status are the same for all accounts; only the arguments and the
// mail address built from the name differ.
ordered account(
    const char *uid, const char *name, const char *role, const char *group, const char *phone)
{
    return ordered { { "UID", uid }, { "Username", name }, { "PhanLoai", role }, { "SDT", phone },
        { "Email", std::string(name) + "@vxgroup.vn" }, { "DiaChi", Address },
        { "TrangThai", "Hoạt động" }, { "DinhVi", "12.2388,109.1967" }, { "LoaiDinhVi", "GPS" },
        { "DiaDiem", Site }, { "HinhAnh", "" }, { "Nhom", group }, { "Admin", "Active" } };
}

ordered accounts()
{
    return ordered::array({
        account("TK001", "dichvu4", "Admin", "Quản lý", "0905000004"),
        account("TK002", "giamsat1", "Nghiệm thu", "Khách hàng", "0905000001"),
        account("TK003", "quanly2", "Kỹ thuật", "Nhóm A", "0905000002"),
        account("TK004", "kythuat01", "Kỹ thuật", "Nhóm A", "0905000011"),
        account("TK005", "kythuat02", "Kỹ thuật", "Nhóm B", "0905000012"),
    });
}

// An entry stands for length times workers jobs. The two photo counts say how many of these, from
// the earliest on, are finished and how many after them are merely started; the rest stay
// untouched.
struct DemoRequest {
    const char *id;
    int start; // days from today
    int length; // days
    int workers;
    const char *state;
    const char *description;
    const char *area;
    const char *team; // who carries it out
    int photosDone; // jobs finished (both photos)
    int photosStarted; // further jobs with the before photo only
};

// YCEF56GH7802 runs 5 days with 1 worker, so 5 jobs: 3 finished, 1 started, 1 not begun. Keep the
// sum of both counts within length times workers, since a surplus has no job to land on. Team
// names are separated by bare commas, and no team is written as an empty string, not null, because
// the pointer is read directly.
const DemoRequest Requests[] = {
    { "YCAB12CD3401", -9, 3, 2, "Đã hoàn thành", "Tổng vệ sinh sảnh chính", "Sảnh tầng 1",
        "quanly2,kythuat01", 6, 0 },
    { "YCEF56GH7802", -6, 5, 1, "Đang thực hiện", "Lau kính mặt tiền", "Mặt tiền", "kythuat01", 3,
        1 },
    { "YCIJ90KL1203", -4, 2, 2, "Đã xác nhận", "Giặt thảm hành lang tầng 3", "Tầng 3",
        "quanly2,kythuat02", 0, 0 },
    { "YCMN34OP5604", -1, 3, 1, "Đang thực hiện", "Vệ sinh nhà hàng sau tiệc", "Nhà hàng",
        "quanly2", 1, 1 },
    { "YCQR78ST9005", 0, 1, 2, "Chờ xác nhận", "Đánh bóng sàn đá sảnh", "Sảnh tầng 1", "", 0, 0 },
    { "YCUV12WX3406", 2, 4, 1, "Chờ xác nhận", "Vệ sinh hồ bơi", "Hồ bơi", "", 0, 0 },
    { "YCYZ56AB7807", 4, 2, 3, "Chưa bắt đầu", "Khử khuẩn phòng gym", "Phòng gym",
        "kythuat01,kythuat02,quanly2", 0, 0 },
    { "YCCD90EF1208", -12, 2, 1, "Huỷ", "Vệ sinh kho lạnh", "Kho", "", 0, 0 },
};

// The end date includes the first day, hence the minus one: a start of -9 with length 3 ends at
// -7, and a one-day request starts and ends on the same date. The assignment kind is filled in
// only when the team text has a first character.
ordered requestJson(const DemoRequest &r)
{
    return ordered {
        { "GiaoViecID", r.id },
        { "NguoiTao", "dichvu4" },
        { "NguoiNghiemThu", "giamsat1" },
        { "DiaDiem", Site },
        { "DiaChi", Address },
        { "DinhVi", "12.2388,109.1967" },
        { "LapLai", r.length > 1 ? "Nhiều lần" : "Một lần" },
        { "NgayBatDau", day(r.start) },
        { "NgayKetThuc", day(r.start + r.length - 1) },
        { "HinhThucNghiemThu", "Nghiệm thu trực tiếp" },
        { "MoTaCongViec", r.description },
        { "SoNguoiThucHien", r.workers },
        { "KhuVucThucHien", r.area },
        { "KhoiLuongCongViec", 120 },
        { "YeuCauCongViec", "Sạch, khô, không để lại vết" },
        { "ThoiGianBatDau", "08:00" },
        { "ThoiGianKetThuc", "11:30" },
        { "LoaiMaySuDung", "Máy chà sàn, Máy hút bụi" },
        { "CongCuSuDung", "Cây lau, Khăn microfiber" },
        { "HoaChatSuDung", "Chất tẩy đa năng" },
        { "GhiChu", "" },
        { "XacNhan", r.state },
        { "ChiDinh", *r.team ? "Cá nhân" : "" },
        { "HuongDan", "" },
        { "NhomThucHien", "" },
        { "CaNhanThucHien", r.team },
        { "ListNguoiThucHien", r.team },
    };
}

// Empty items are dropped, so an empty list gives an empty vector rather than one blank name.
// Blanks around a name are kept.
std::vector<std::string> split(const std::string &list)
{
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty())
            out.push_back(item);
    return out;
}

// Walks each request day by day and, within a day, worker by worker, using up the photo counts as
// it goes. That order is what puts finished jobs on the earliest dates.
ordered jobs(const std::string &photos)
{
    ordered out = ordered::array();
    for (const DemoRequest &r : Requests) {
        const std::vector<std::string> team = split(r.team);
        // Working copies, because the table is constant and must give the same result on the next
        // download.
        int finished = r.photosDone, started = r.photosStarted;
        for (int d = 0; d < r.length; ++d) {
            const std::string date = day(r.start + d);
            for (int n = 1; n <= r.workers; ++n) {
                // The date is parsed back into numbers so that the id carries day and month
                // without leading zeros: 2 March 2025, second worker, ends in "_232025_2". tm_mon
                // counts from 0 and tm_year from 1900, hence the additions.
                std::tm parts {};
                strptime(date.c_str(), "%Y-%m-%d", &parts);
                const std::string id = std::string(r.id) + "_" + std::to_string(parts.tm_mday)
                    + std::to_string(parts.tm_mon + 1) + std::to_string(parts.tm_year + 1900) + "_"
                    + std::to_string(n);
                // Places are dealt out in turn: with two names, worker 1 gets the first, worker 2
                // the second, and a third would get the first again. The empty test also prevents
                // a remainder by zero.
                const std::string worker = team.empty() ? "" : team[size_t(n - 1) % team.size()];
                std::string state = "Chưa có", before, after, startMark, endMark;
                int rating = 0;
                // Finished jobs are used up before started ones. A job reaching neither branch
                // keeps empty photos and marks, and the QR code and description below are left
                // blank by testing those photos.
                if (finished > 0) {
                    --finished;
                    state = "Đã hoàn thành";
                    before = photos + "truoc_demo.jpg";
                    after = photos + "sau_demo.jpg";
                    startMark = date + " 08:05:12.000";
                    endMark = date + " 11:20:40.000";
                    rating = 5;
                } else if (started > 0) {
                    --started;
                    state = "Đang thực hiện";
                    before = photos + "truoc_demo.jpg";
                    startMark = date + " 08:10:03.000";
                }
                out.push_back(ordered {
                    { "LichLamViecID", id },
                    { "GiaoViecID", r.id },
                    { "Ngay", date },
                    { "NguoiThucHien", worker },
                    { "XacNhan", state },
                    { "QRcode", before.empty() ? "" : "QR-SAOMAI-01" },
                    { "MocBatDau", startMark },
                    { "HinhAnhTruoc", before },
                    { "MocKetThuc", endMark },
                    { "HinhAnhSau", after },
                    { "ThucHienDanhGia", rating },
                    { "MoTaThucHien", after.empty() ? "" : "Đã làm sạch" },
                    { "KhachHang", "" },
                    { "KhachHangDanhGia", 0 },
                    { "ThoiGianDanhGia", "" },
                    { "KhachHangMoTa", "" },
                    { "KhachHangChupAnh", "" },
                    { "TrangThai", "" },
                });
            }
        }
    }
    return out;
}

// Copies the posted rows under the lock of their store. The lock is gone on return, so it is never
// held together with the one the update store takes next.
void appendCreated(ordered &out, bool jobRows)
{
    demo::CreatedRequests &store = demo::createdRequests();
    std::lock_guard lock(store.mutex);
    for (const ordered &row : jobRows ? store.jobs : store.requests)
        out.push_back(row);
}

void sendJson(httplib::Response &res, const ordered &body)
{
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

static demo::Routes requestRoutes("requests", [](httplib::Server &server, demo::Context &context) {
    server.Get(R"(/cleanrole/([^/]+))",
        [](const httplib::Request &, httplib::Response &res) { sendJson(res, accounts()); });
    server.Get(
        R"(/cleancongviec/([^/]+))", [](const httplib::Request &req, httplib::Response &res) {
            ordered list = jobs(photoBase(req));
            // Appending comes before applying: the other way round, an update to a job created in
            // this run would not show.
            appendCreated(list, true);
            demo::requests_store::applyJobs(list);
            sendJson(res, list);
        });
    server.Get(R"(/cleanyeucau/([^/]+))", [](const httplib::Request &, httplib::Response &res) {
        ordered out = ordered::array();
        for (const DemoRequest &r : Requests)
            out.push_back(requestJson(r));
        appendCreated(out, false);
        demo::requests_store::applyRequests(out);
        sendJson(res, out);
    });
    // The handler keeps a reference to the context, which must therefore outlive the server. The
    // name is a single path segment, and whatever file it finds is sent as image/jpeg regardless
    // of its extension.
    server.Get(R"(/images/worker_images/([A-Za-z0-9_.-]+))",
        [&context](const httplib::Request &req, httplib::Response &res) {
            std::ifstream file(
                context.dataDir + "/worker_images/" + req.matches[1].str(), std::ios::binary);
            if (!file) {
                res.status = 404;
                return;
            }
            std::stringstream bytes;
            bytes << file.rdbuf();
            res.set_content(bytes.str(), "image/jpeg");
        });
});
