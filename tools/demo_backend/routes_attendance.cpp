// Employee attendance: the role of the attendance demo users (plain text),
// abnormal days for quanly2 to approve, their attendance points (one within range of the desktop's fixed position
// 0,0, one far away), their work schedule, their day records with a few past
// days, and the check-in writes (JSON or multipart with a photo). Reads need
// the authenticated client's token; the writes are plain, as the program
// sends them.
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "demo.h"

namespace {

using nlohmann::ordered_json;

// quanly2's role comes from the manager routes.
const std::map<std::string, std::string> &attendanceRoles()
{
    // The role route's pattern lists these same names, so its at() lookup cannot throw. A new user
    // has to be added in both places.
    static const std::map<std::string, std::string> roles = {
        { "giamsat1", "VX-KS" },
        { "dichvu4", "VX-DVV" },
    };
    return roles;
}

// Shifts the current time by whole days of 86400 seconds and formats the local date, so -1 gives
// yesterday as YYYY-MM-DD. localtime_r fills the caller's own tm, which matters because handlers
// run on several threads.
std::string attendanceDay(int daysFromToday)
{
    const std::time_t now = std::time(nullptr) + std::time_t(daysFromToday) * 86400;
    std::tm tm {};
    localtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Everything the attendance routes remember, held in memory for the run only. The mutex guards all
// the other members.
struct AttendanceStore {
    std::mutex mutex;
    std::vector<ordered_json> records; // in the order written
    // Image bytes by the file name used in the photo's URL.
    std::map<std::string, std::string> photos;
    // Number of photos stored so far, which gives each new one a distinct name.
    int uploads = 0;
    bool seeded = false;
};

// Returns the one store, filling it with demo records on the first call, so the seeded dates count
// back from that day. It locks the mutex itself and releases it on return: call it before taking
// the lock, since calling it with the lock held would deadlock, and lock again before touching the
// records.
AttendanceStore &attendanceStore()
{
    static AttendanceStore store;
    std::lock_guard lock(store.mutex);
    if (!store.seeded) {
        store.seeded = true;
        const char *users[] = { "giamsat1", "quanly2", "dichvu4" };
        for (const char *user : users) {
            // 35 days back lies in an earlier month on any date, so the history reaches past the
            // current month.
            for (int back : { 1, 2, 3, 35 }) {
                const std::string day = attendanceDay(-back);
                // The day before yesterday is the late one: 08:25:10 against a start of 08:00:00
                // gives 25 minutes. That is about 0.05 of the 480-minute day, hence the total of
                // 0.95 below.
                const bool late = back == 2;
                // User and day offset make the UID unique, as in giamsat1_seed2. The distance of
                // 445 fits the position 0,0 and the office point at 0,0.004 that the /chamcong/
                // route returns.
                store.records.push_back({ { "UID", std::string(user) + "_seed" + std::to_string(back) },
                    { "NguoiDung", user }, { "Ngay", day }, { "BatDau", late ? "08:25:10" : "07:55:02" },
                    { "PhanLoaiBatDau", "Công thường" }, { "DiemChamBatDau", "Văn phòng VX" },
                    { "DinhViBatDau", "0.0,0.0" }, { "KhoangCachBatDau", 445 },
                    { "HopLeBatDau", "Hợp lệ" }, { "HinhAnhBatDau", "" }, { "TrangThaiBatDau", "OK" },
                    { "NguoiDuyetBatDau", "quanly2" }, { "GioLamBatDau", "08:00:00" },
                    { "DiMuonBatDau", late ? 25 : 0 }, { "KetThuc", "17:05:40" },
                    { "PhanLoaiKetThuc", "Công thường" }, { "DiemChamKetThuc", "Văn phòng VX" },
                    { "DinhViKetThuc", "0.0,0.0" }, { "KhoangCachKetThuc", 445 },
                    { "HopLeKetThuc", "Hợp lệ" }, { "HinhAnhKetThuc", "" }, { "TrangThaiKetThuc", "OK" },
                    { "NguoiDuyetKetThuc", "quanly2" }, { "GioLamKetThuc", "17:00:00" },
                    { "DiMuonKetThuc", 0 }, { "Ngay2", day }, { "TongDiMuonNgay", late ? 25 : 0 },
                    { "TongCongNgay", late ? 0.95 : 1.0 } });
            }
        }
        // Abnormal days waiting for quanly2: a check-in away from any point,
        // and a whole day checked in abnormally.
        store.records.push_back({ { "UID", "giamsat1_abnormal4" }, { "NguoiDung", "giamsat1" },
            { "Ngay", attendanceDay(-4) }, { "BatDau", "08:10:00" },
            { "PhanLoaiBatDau", "Chấm bất thường" }, { "DiemChamBatDau", "Kho A" },
            { "HopLeBatDau", "Sai vị trí" }, { "TrangThaiBatDau", "Chưa xem" },
            { "NguoiDuyetBatDau", "quanly2" }, { "KetThuc", "17:00:00" },
            { "PhanLoaiKetThuc", "Công thường" }, { "DiemChamKetThuc", "Văn phòng VX" },
            { "HopLeKetThuc", "Hợp lệ" }, { "TrangThaiKetThuc", "OK" },
            { "NguoiDuyetKetThuc", "quanly2" }, { "Ngay2", attendanceDay(-4) },
            { "TongDiMuonNgay", 10 }, { "TongCongNgay", 1.0 } });
        // Both halves are still open here, where the record before has only its start half open.
        // Each half carries its own type, place, state and approver.
        store.records.push_back({ { "UID", "dichvu4_abnormal5" }, { "NguoiDung", "dichvu4" },
            { "Ngay", attendanceDay(-5) }, { "BatDau", "07:58:00" },
            { "PhanLoaiBatDau", "Chấm bất thường" }, { "DiemChamBatDau", "Khách hàng B" },
            { "HopLeBatDau", "Sai vị trí" }, { "TrangThaiBatDau", "Chưa xem" },
            { "NguoiDuyetBatDau", "quanly2" }, { "KetThuc", "16:55:00" },
            { "PhanLoaiKetThuc", "Chấm bất thường" }, { "DiemChamKetThuc", "Khách hàng B" },
            { "HopLeKetThuc", "Sai vị trí" }, { "TrangThaiKetThuc", "Chưa xem" },
            { "NguoiDuyetKetThuc", "quanly2" }, { "Ngay2", attendanceDay(-5) },
            { "TongDiMuonNgay", 0 }, { "TongCongNgay", 0.9 } });
    }
    return store;
}

void attendanceReply(httplib::Response &res, int status, const std::string &body, const char *type)
{
    res.status = status;
    res.set_content(body, type);
}

// The fields of a JSON body or of a multipart form, in the order sent.
ordered_json attendanceFields(const httplib::Request &req)
{
    // A malformed body gives a discarded value instead of an exception; attendanceWrite turns it
    // away with 400 because it is not an object.
    if (!req.is_multipart_form_data())
        return ordered_json::parse(req.body, nullptr, false);
    ordered_json out = ordered_json::object();
    for (const auto &[name, part] : req.files)
        if (part.filename.empty())
            out[name] = part.content;
    return out;
}

// Stores the uploaded photo and returns its URL, or an empty string when the request has none. The
// caller must hold the store's mutex, since the counter and the map change here.
std::string attendanceSavePhoto(const httplib::Request &req, AttendanceStore &store)
{
    if (!req.is_multipart_form_data() || !req.has_file("photo"))
        return {};
    // The name has to fit the pattern of the /attendancephotos/ route, checkin_ with digits and
    // .jpg, or the photo could not be fetched again.
    const std::string name = "checkin_" + std::to_string(++store.uploads) + ".jpg";
    store.photos[name] = req.get_file_value("photo").content;
    // Built from the Host header, so the URL uses the address and port the client itself reached
    // the server by.
    return "http://" + req.get_header_value("Host") + "/attendancephotos/" + name;
}

// Creates a record when uid is empty, else merges the fields into the record of that UID. Columns
// not sent keep their values, so the start and the end of a day can arrive in separate posts. A
// new record gets its UID only from the fields sent.
void attendanceWrite(const httplib::Request &req, httplib::Response &res, const std::string &uid)
{
    const char *json = "application/json; charset=utf-8";
    const ordered_json fields = attendanceFields(req);
    if (!fields.is_object())
        return attendanceReply(res, 400, R"({"error":"not an object"})", json);
    // Fetched before the lock below, because attendanceStore takes the same mutex.
    AttendanceStore &store = attendanceStore();
    std::lock_guard lock(store.mutex);
    const std::string photo = attendanceSavePhoto(req, store);
    ordered_json *row = nullptr;
    // An empty uid matches nothing, which leaves row null for the create case. The loop runs to
    // the end, so the last of several records with one UID is the one changed.
    for (ordered_json &r : store.records)
        if (!uid.empty() && r.value("UID", "") == uid)
            row = &r;
    if (!row) {
        if (!uid.empty())
            return attendanceReply(res, 404, R"({"error":"no such record"})", json);
        store.records.push_back(ordered_json::object());
        // Taken after the push_back, which may move the records. The pointer stays valid below
        // because nothing more is added while the lock is held.
        row = &store.records.back();
    }
    for (const auto &[key, value] : fields.items()) {
        // An empty photo field keeps the photo an earlier half stored.
        const bool emptyPhoto = key.rfind("HinhAnh", 0) == 0 && value.is_string()
            && value.get<std::string>().empty() && row->contains(key);
        if (!emptyPhoto)
            (*row)[key] = value;
    }
    // Set after the fields are copied, so the stored photo's URL replaces whatever they held in
    // that column. A KetThuc field marks the post as the end half; without one the photo belongs
    // to the start.
    if (!photo.empty())
        (*row)[fields.contains("KetThuc") ? "HinhAnhKetThuc" : "HinhAnhBatDau"] = photo;
    ordered_json reply = { { "success", true } };
    // Only multipart posts get a photoUrl, which is null when no photo came with them.
    if (req.is_multipart_form_data())
        reply["photoUrl"] = photo.empty() ? ordered_json() : ordered_json(photo);
    attendanceReply(res, 200, reply.dump(), json);
}

} // namespace

static demo::Routes attendanceRoutes("attendance", [](httplib::Server &server, demo::Context &context) {
    // The handlers copy these pointers. They outlive this function because string literals last
    // for the whole run.
    const char *json = "application/json; charset=utf-8";
    const char *text = "text/plain; charset=utf-8";

    server.Get(R"(/myrole/(giamsat1|dichvu4))",
        [&context, text](const httplib::Request &req, httplib::Response &res) {
            if (!demo::signedByClient(context, req))
                return attendanceReply(res, 401, "", text);
            attendanceReply(res, 200, attendanceRoles().at(req.matches[1]), text);
        });

    server.Get(R"(/chamcong/([^/]+))", [&context, json](const httplib::Request &req, httplib::Response &res) {
        if (!demo::signedByClient(context, req))
            return attendanceReply(res, 401, "", json);
        const std::string user = req.matches[1];
        // The same two points are returned for any user name.
        ordered_json out = ordered_json::array();
        // 0.004 degrees of longitude at the equator: about 445 m from 0,0.
        out.push_back({ { "NguoiDung", user }, { "PhanLoai", "Công thường" },
            { "TenGoi", "Văn phòng VX" }, { "DinhVi", "0,0.004" } });
        out.push_back({ { "NguoiDung", user }, { "PhanLoai", "Công thường" },
            { "TenGoi", "Kho A" }, { "DinhVi", "10.8231,106.6297" } });
        attendanceReply(res, 200, out.dump(), json);
    });

    server.Get(R"(/chamconggio/([^/]+)/(T2T6|T7|CN))",
        [&context, json](const httplib::Request &req, httplib::Response &res) {
            if (!demo::signedByClient(context, req))
                return attendanceReply(res, 401, "", json);
            const std::string type = req.matches[2];
            ordered_json out = ordered_json::array();
            if (type == "T2T6")
                out.push_back({ { "GioBatDau", "08:00" }, { "GioKetThuc", "17:00" }, { "SoPhut", 480 },
                    { "SoCong", 1.0 }, { "PhanLoai", "Công thường" } });
            else if (type == "T7")
                out.push_back({ { "GioBatDau", "08:00" }, { "GioKetThuc", "12:00" }, { "SoPhut", 240 },
                    { "SoCong", 0.5 }, { "PhanLoai", "Công thường" } });
            attendanceReply(res, 200, out.dump(), json);
        });

    // The outer optional group takes the slash together with the day, so the bare day is group 3.
    // Without a day that group is unmatched and reads as an empty string, which the filter below
    // takes as no day limit.
    server.Get(R"(/chamcongls/([^/]+)(/(\d{4}-\d{2}-\d{2}))?)",
        [&context, json](const httplib::Request &req, httplib::Response &res) {
            if (!demo::signedByClient(context, req))
                return attendanceReply(res, 401, "", json);
            const std::string user = req.matches[1];
            const std::string day = req.matches[3];
            AttendanceStore &store = attendanceStore();
            std::lock_guard lock(store.mutex);
            ordered_json out = ordered_json::array();
            // For example, quanly2 without a day gets the own records and also those of giamsat1
            // and dichvu4 that name quanly2 as approver; with a day, only the own record of that
            // date. A record lacking a column reads as empty and so does not match.
            for (const ordered_json &r : store.records)
                // A user's own days; the list without a day also carries the
                // days the user approves a half of.
                if ((r.value("NguoiDung", "") == user
                        || (day.empty()
                            && (r.value("NguoiDuyetBatDau", "") == user
                                || r.value("NguoiDuyetKetThuc", "") == user)))
                    && (day.empty() || r.value("Ngay", "") == day))
                    out.push_back(r);
            attendanceReply(res, 200, out.dump(), json);
        });

    // The empty uid asks attendanceWrite for a new record.
    server.Post("/chamcongmoi",
        [](const httplib::Request &req, httplib::Response &res) { attendanceWrite(req, res, {}); });
    // The pattern needs at least one character, so an update can never turn into a create; an
    // unknown UID gets 404.
    server.Post(R"(/chamcongupdate/([^/]+))", [](const httplib::Request &req, httplib::Response &res) {
        attendanceWrite(req, res, req.matches[1]);
    });

    // Acknowledges the post with zero counts; neither the body nor the path is read, and nothing
    // is stored.
    server.Post(R"(/chamconglsnhomwrite/([^/]+)/(\d{4}-\d{2}-\d{2}))",
        [json](const httplib::Request &, httplib::Response &res) {
            attendanceReply(res, 200,
                R"({"recordsProcessed":0,"recordsAdded":0,"recordsUpdated":0})", json);
        });

    server.Get(R"(/attendancephotos/(checkin_\d+\.jpg))",
        [](const httplib::Request &req, httplib::Response &res) {
            AttendanceStore &store = attendanceStore();
            // Held until the bytes are copied into the response, as a check-in on another thread
            // may be adding a photo.
            std::lock_guard lock(store.mutex);
            const auto it = store.photos.find(req.matches[1]);
            if (it == store.photos.end())
                return attendanceReply(res, 404, "", "text/plain");
            attendanceReply(res, 200, it->second, "image/jpeg");
        });
});
