// Work reports: every user name (/userlist), the report rows of the demo
// users (/userbaocao/<user>, beside the plan rows of routes_plans.cpp), and
// new reports posted as a multipart form to /baocaocongviec, kept in memory
// for the run with their photo, which /workreportphotos/<name> serves.
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"

namespace {

using nlohmann::ordered_json;

// Keeps work reports in one in-memory store and serves them as JSON. The first use of the store
// seeds it, a signed multipart post appends a row, and each user's list is filtered from the same
// rows by author or share list. A posted photo goes into a map under a generated name, the row
// gets a link ending in that name, and the photo route looks it up again. Access after seeding
// holds the store's mutex. This column list fixes the members of a row and their order.
const char *const WorkReportDemoColumns[] = { "UID", "Ngay", "Gio", "NguoiDung", "BoPhan",
    "ChiaSe", "PhanLoai", "HinhAnh", "MoTaChung", "GiaiPhapChung", "DanhGiaNS", "GiaiPhapNS",
    "DanhGiaCL", "GiaiPhapCL", "DanhGiaVT", "GiaiPhapVT", "DanhGiaYKienKhachHang",
    "GiaiPhapYKienKhachHang", "DanhGiaMayMoc", "GiaiPhapMayMoc", "Nhom", "PhatSinh", "XetDuyet" };

// The form's field for each column, in column order ("HinhAnh" is the photo).
const char *const WorkReportDemoFields[] = { "uid", "ngay", "gio", "nguoiDung", "boPhan", "chiaSe",
    "phanLoai", nullptr, "moTaChung", "giaiPhapChung", "danhGiaNS", "giaiPhapNS", "danhGiaCL",
    "giaiPhapCL", "danhGiaVT", "giaiPhapVT", "danhGiaYKienKhachHang", "giaiPhapYKienKhachHang",
    "danhGiaMayMoc", "giaiPhapMayMoc", "nhom", "phatSinh", "xetDuyet" };

// The type is worked out from the bytes when the photo is posted and sent back unchanged when it
// is served.
struct WorkReportDemoPhoto {
    std::string bytes;
    std::string type;
};

// Handlers can run on several server threads, so the mutex covers rows, photos and the counter
// together. The counter only grows, which keeps generated photo names unique within a run.
struct WorkReportDemoStore {
    std::mutex mutex;
    std::vector<ordered_json> rows;
    std::map<std::string, WorkReportDemoPhoto> photos;
    int uploads = 0;
};

// The local day `back` days before today.
std::string workReportDemoDay(int back)
{
    std::time_t when = std::time(nullptr) - std::time_t(back) * 86400;
    std::tm local {};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Builds a seed row from the columns that differ between reports; the review columns stay empty
// unless the caller fills them afterwards.
ordered_json workReportDemoRow(const std::string &uid, int back, const std::string &gio,
    const std::string &author, const std::string &project, const std::string &share,
    const std::string &topic, const std::string &description, const std::string &solution)
{
    ordered_json row;
    // Creating every column first, as an empty string, fixes the member order: ordered_json keeps
    // insertion order, and the assignments below only replace values.
    for (const char *column : WorkReportDemoColumns)
        row[column] = "";
    row["UID"] = uid;
    row["Ngay"] = workReportDemoDay(back);
    row["Gio"] = gio;
    row["NguoiDung"] = author;
    row["BoPhan"] = project;
    row["ChiaSe"] = share;
    row["PhanLoai"] = topic;
    row["MoTaChung"] = description;
    row["GiaiPhapChung"] = solution;
    row["Nhom"] = "Báo cáo";
    row["PhatSinh"] = "Không";
    row["XetDuyet"] = "Chưa duyệt";
    return row;
}

// Returns the one store, seeded exactly once. call_once makes other threads wait until the rows
// are in place, so no caller sees a half-filled list. The seed dates are worked out at that moment
// and stay fixed for the rest of the run.
WorkReportDemoStore &workReportDemoStore()
{
    static WorkReportDemoStore store;
    static std::once_flag seeded;
    std::call_once(seeded, [] {
        ordered_json inspection = workReportDemoRow("BCCV-D1", 1, "09:15", "quanly2",
            "Tòa nhà Sông Hồng", "giamsat1", "Kiểm tra dự án", "Sảnh và hành lang tầng 1 sạch",
            "Bổ sung người ca chiều");
        inspection["DanhGiaNS"] = "Thiếu 1 công nhân ca chiều";
        inspection["GiaiPhapNS"] = "Điều người từ dự án Hoa Sen";
        store.rows = {
            inspection,
            workReportDemoRow("BCCV-D2", 1, "14:40", "quanly2", "Khách sạn Hoa Sen", "",
                "Gặp khách hàng", "Họp với quản lý khách sạn về lịch tổng vệ sinh", "."),
            workReportDemoRow("BCCV-D3", 0, "08:05", "giamsat1", "Tòa nhà Sông Hồng",
                "quanly2,dichvu4", "Họp công nhân", "Nhắc lại quy trình lau kính", "."),
            workReportDemoRow("BCCV-D4", 2, "16:20", "dichvu4", "Bệnh viện Đa khoa An Bình",
                "quanly2", "Tương tác: Vật tư", "Hết túi rác khu cấp cứu", "Đã đặt thêm 20 cuộn"),
            // Shared with " quanly2" (a blank after the comma): only giamsat1 sees it.
            workReportDemoRow("BCCV-D5", 0, "10:30", "dichvu4", "Trường Ánh Dương",
                "giamsat1, quanly2", "Đào tạo công nhân", "Hướng dẫn dùng máy chà sàn", "."),
        };
    });
    return store;
}

// Compares the user with each comma-separated part of ChiaSe, exactly and without trimming.
// "quanly2,dichvu4" matches dichvu4 on the second pass, while "giamsat1, quanly2" yields "
// quanly2" and does not match quanly2. Comparing whole parts also keeps a name from matching
// inside a longer one.
bool workReportDemoSharedWith(const ordered_json &row, const std::string &user)
{
    const std::string share = row.value("ChiaSe", "");
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = share.find(',', start);
        if (share.substr(start, comma == std::string::npos ? std::string::npos : comma - start)
            == user)
            return true;
        if (comma == std::string::npos)
            return false;
        start = comma + 1;
    }
}

// Selects rows the user wrote or was given, in stored order, so posted reports follow the seeded
// ones. From the seed, quanly2 gets D1 and D2 as author and D3 and D4 by sharing. The text is
// built before the lock is released.
std::string workReportDemoRowsOf(const std::string &user)
{
    WorkReportDemoStore &store = workReportDemoStore();
    std::lock_guard lock(store.mutex);
    ordered_json out = ordered_json::array();
    for (const ordered_json &row : store.rows)
        if (row.value("NguoiDung", "") == user || workReportDemoSharedWith(row, user))
            out.push_back(row);
    return out.dump();
}

// Looks at the leading bytes only; rfind with position 0 can match nowhere but the start. Content
// that is neither PNG nor JPEG gets the generic binary type.
std::string workReportDemoPictureType(const std::string &bytes)
{
    if (bytes.rfind("\x89PNG", 0) == 0)
        return "image/png";
    if (bytes.rfind("\xFF\xD8", 0) == 0)
        return "image/jpeg";
    return "application/octet-stream";
}

void workReportDemoJson(httplib::Response &res, const ordered_json &body, int status = 200)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

// The callback reads the store each time it runs, so reports posted later are included without
// registering anything again.
static demo::SharedPath workReportRowsManager(
    "/userbaocao/", "quanly2", [] { return workReportDemoRowsOf("quanly2"); });
static demo::SharedPath workReportRowsSupervisor(
    "/userbaocao/", "giamsat1", [] { return workReportDemoRowsOf("giamsat1"); });
static demo::SharedPath workReportRowsServices(
    "/userbaocao/", "dichvu4", [] { return workReportDemoRowsOf("dichvu4"); });

static demo::Routes workReportRoutes(
    "work_reports", [](httplib::Server &server, demo::Context &context) {
        // Every user name, signed or not: the work reports sign the request,
        // the customer editor's sharing list sends it plain.
        server.Get("/userlist", [](const httplib::Request &, httplib::Response &res) {
            // Braces around plain strings give a JSON array here, not an object.
            workReportDemoJson(res, ordered_json { "quanly2", "giamsat1", "dichvu4", "truongdv" });
        });
        server.Post(
            "/baocaocongviec", [&context](const httplib::Request &req, httplib::Response &res) {
                if (!demo::signedByClient(context, req)) {
                    res.status = 401;
                    return;
                }
                // A report needs a non-empty uid; the check comes before the store is touched, so
                // a refused post leaves no row and uses up no photo number.
                if (!req.is_multipart_form_data() || !req.has_file("uid")
                    || req.get_file_value("uid").content.empty())
                    return workReportDemoJson(res, { { "error", "Thiếu uid" } }, 400);
                WorkReportDemoStore &store = workReportDemoStore();
                // Held until the handler ends, so the photo number, the photo and the row that
                // links to it are added as one step.
                std::lock_guard lock(store.mutex);
                ordered_json row;
                for (std::size_t i = 0; i < std::size(WorkReportDemoColumns); ++i) {
                    // Columns and fields are paired by index, so both arrays must keep the same
                    // length and order. The null entry for HinhAnh is tested before has_file sees
                    // it; that column stays empty unless a photo follows.
                    const char *field = WorkReportDemoFields[i];
                    row[WorkReportDemoColumns[i]]
                        = field && req.has_file(field) ? req.get_file_value(field).content : "";
                }
                if (req.has_file("image")) {
                    const auto file = req.get_file_value("image");
                    // Our own name: the sender's file name never becomes a path.
                    const std::string type = workReportDemoPictureType(file.content);
                    // The number is raised before use, so the first photo, if a PNG, becomes
                    // workreport_1.png. The extension follows the detected type.
                    const std::string name = "workreport_" + std::to_string(++store.uploads)
                        + (type == "image/png"         ? ".png"
                                : type == "image/jpeg" ? ".jpg"
                                                       : ".bin");
                    store.photos[name] = { file.content, type };
                    // The link reuses the host the client addressed, so the client can fetch the
                    // photo the same way it reached this server.
                    row["HinhAnh"]
                        = "http://" + req.get_header_value("Host") + "/workreportphotos/" + name;
                }
                store.rows.push_back(row);
                workReportDemoJson(res, row);
            });
        // The pattern has to accept every generated name: letters, digits, underscore and dot. A
        // new naming scheme with other characters would no longer match this route.
        server.Get(R"(/workreportphotos/([A-Za-z0-9_.]+))",
            [](const httplib::Request &req, httplib::Response &res) {
                WorkReportDemoStore &store = workReportDemoStore();
                std::lock_guard lock(store.mutex);
                const auto it = store.photos.find(req.matches[1]);
                if (it == store.photos.end()) {
                    res.status = 404;
                    return;
                }
                res.set_content(it->second.bytes, it->second.type);
            });
    });
