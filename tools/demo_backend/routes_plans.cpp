// Work plans: the plan and report rows of the demo users, kept in memory
// for the run. Every body posted to /submitplan (a plan, an edited plan, a
// reply as a report row, an appointment as a plan) is stored as a new row,
// with the UID it carries or one of the backend's own; a UID the store
// already holds is refused.
// /submitplanchange records a decision. Several unplanned items wait for the
// manager quanly2's decision.
#include <cctype>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"

namespace {

using nlohmann::ordered_json;

// Stores work plans and reports as JSON rows in memory, and serves each demo user the rows they
// wrote or share. The first use of planStore() seeds it; /submitplan then appends rows and
// /submitplanchange sets the decision on one. This list gives the columns and their order: seeded
// and posted rows both start with all of them empty, so later code can read a column without
// testing for it. Reads and writes hold the store's mutex.
const char *const PlanColumns[] = { "UID", "Ngay", "Gio", "NguoiDung", "BoPhan", "ChiaSe",
    "PhanLoai", "HinhAnh", "MoTaChung", "GiaiPhapChung", "DanhGiaNS", "GiaiPhapNS", "DanhGiaCL",
    "GiaiPhapCL", "DanhGiaVT", "GiaiPhapVT", "DanhGiaYKienKhachHang", "GiaiPhapYKienKhachHang",
    "DanhGiaMayMoc", "GiaiPhapMayMoc", "Nhom", "PhatSinh", "XetDuyet" };

// The mutex guards both the rows and the counter, which numbers plans posted without a UID.
struct PlanStore {
    std::mutex mutex;
    std::vector<ordered_json> rows;
    int next = 1;
};

// The day `ahead` days from today, as the plan dialog sends it: midnight UTC.
std::string planDemoDay(int ahead)
{
    // Moves on by whole days of 86400 seconds; the date is then taken from local time.
    std::time_t when = std::time(nullptr) + std::time_t(ahead) * 86400;
    std::tm local {};
    localtime_r(&when, &local);
    char text[32];
    // The time and the Z are fixed text, so the local date is written unchanged, without
    // conversion to UTC.
    std::strftime(text, sizeof text, "%Y-%m-%dT00:00:00.000Z", &local);
    return text;
}

// The text parameters all have the same type, so the compiler does not notice two that are
// swapped; keep to the order given here.
ordered_json planDemoRow(const std::string &uid, int ahead, const std::string &author,
    const std::string &project, const std::string &slot, const std::string &detail,
    const std::string &share, const std::string &nhom, const std::string &phatSinh,
    const std::string &xetDuyet)
{
    ordered_json row;
    // Every column is created first, in list order, and the assignments below only fill in values.
    for (const char *column : PlanColumns)
        row[column] = "";
    row["UID"] = uid;
    row["Ngay"] = planDemoDay(ahead);
    row["Gio"] = "08:00";
    row["NguoiDung"] = author;
    row["BoPhan"] = project;
    row["ChiaSe"] = share;
    row["PhanLoai"] = slot;
    row["MoTaChung"] = detail;
    row["Nhom"] = nhom;
    row["PhatSinh"] = phatSinh;
    row["XetDuyet"] = xetDuyet;
    return row;
}

PlanStore &planStore()
{
    static PlanStore store;
    static std::once_flag seeded;
    // Seeds the store exactly once, and callers arriving meanwhile wait until it is done. That is
    // why the rows are written here without the store's mutex. The dates are counted from the day
    // of this first call and do not move afterwards.
    std::call_once(seeded, [] {
        PlanStore &s = store;
        const std::string plan = "Kế hoạch";
        s.rows = {
            planDemoRow("KH-D1", 1, "quanly2", "Tòa nhà Sông Hồng", "Sáng",
                "- Họp GS\n- Kiểm soát chất lượng DV", "giamsat1", plan, "Không", "Đồng ý"),
            planDemoRow("KH-D2", 3, "quanly2", "Khách sạn Hoa Sen", "Chiều", "- Khảo sát HDM",
                "giamsat1,dichvu4", plan, "Có", "Chưa duyệt"),
            planDemoRow("KH-D3", 0, "giamsat1", "Tòa nhà Sông Hồng", "Cả ngày",
                "- Thay thế giám sát ca chiều", "quanly2", plan, "Có", "Chưa duyệt"),
            planDemoRow("KH-D4", 2, "giamsat1", "Trường Ánh Dương", "Sáng", "- Đào tạo CN",
                "quanly2,dichvu4", plan, "Có", "Đồng ý"),
            planDemoRow("KH-D5", 1, "dichvu4", "Bệnh viện Đa khoa An Bình", "Tối",
                "- Tổng vệ sinh khu cấp cứu", "quanly2", plan, "Có", "Từ chối"),
            planDemoRow("KH-D6", 4, "dichvu4", "Khách sạn Hoa Sen", "Sáng",
                "- Yêu cầu vật tư ban đầu", "quanly2", plan, "Không", "Đồng ý"),
            planDemoRow("KH-D7", 5, "truongdv", "Tòa nhà Sông Hồng", "Chiều",
                "- Tương tác: Máy móc", "quanly2, giamsat1", plan, "Có", "Chưa duyệt"),
            planDemoRow("BC-D1", 0, "quanly2", "Tòa nhà Sông Hồng", "Phản hồi kế hoạch",
                "Báo cáo kế hoạch ngày", "giamsat1", "Báo cáo", "Có", "Chưa duyệt"),
        };
    });
    return store;
}

// Compares whole entries of the comma-separated list, so "giamsat1" is not found inside
// "giamsat12", as a plain substring search would have it.
bool planDemoSharedWith(const ordered_json &row, const std::string &user)
{
    const std::string share = row.value("ChiaSe", "");
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = share.find(',', start);
        // For "giamsat1,dichvu4" the first turn takes 8 characters and moves start to 9; the
        // second finds no comma and takes the rest. An empty list is one empty entry, which
        // matches no named user.
        if (share.substr(start, comma == std::string::npos ? std::string::npos : comma - start)
            == user)
            return true;
        if (comma == std::string::npos)
            return false;
        start = comma + 1;
    }
}

// A row is added once even if the user both wrote it and shares it. The result is finished text,
// so the lock is released before the reply is sent.
std::string planDemoRowsOf(const std::string &user)
{
    PlanStore &store = planStore();
    std::lock_guard lock(store.mutex);
    ordered_json out = ordered_json::array();
    for (const ordered_json &row : store.rows)
        if (row.value("NguoiDung", "") == user || planDemoSharedWith(row, user))
            out.push_back(row);
    return out.dump();
}

// "nguoiDung" -> "NguoiDung", "uid" -> "UID".
std::string planDemoColumn(const std::string &key)
{
    // Raising only the first letter would give "Uid", which is not the stored column name.
    if (key == "uid")
        return "UID";
    std::string column = key;
    // The cast is needed because toupper is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    if (!column.empty())
        column[0] = char(std::toupper(static_cast<unsigned char>(column[0])));
    return column;
}

} // namespace

// The lambda reads the store when it is called, so the answer includes plans posted since the
// start.
static demo::SharedPath planRowsManager(
    "/userbaocao/", "quanly2", [] { return planDemoRowsOf("quanly2"); });
static demo::SharedPath planRowsSupervisor(
    "/userbaocao/", "giamsat1", [] { return planDemoRowsOf("giamsat1"); });
static demo::SharedPath planRowsServices(
    "/userbaocao/", "dichvu4", [] { return planDemoRowsOf("dichvu4"); });

static demo::Routes planRoutes("plans", [](httplib::Server &server, demo::Context &context) {
    server.Post("/submitplan", [&context](const httplib::Request &req, httplib::Response &res) {
        if (!demo::signedByClient(context, req)) {
            res.status = 401;
            return;
        }
        const ordered_json body = ordered_json::parse(req.body, nullptr, false);
        if (!body.is_object()) {
            res.status = 400;
            res.set_content("invalid JSON", "text/plain; charset=utf-8");
            return;
        }
        PlanStore &store = planStore();
        // Held until the row is appended, so that two posts with the same UID cannot both pass the
        // check below.
        std::lock_guard lock(store.mutex);
        ordered_json row;
        for (const char *column : PlanColumns)
            row[column] = "";
        // Fields overwrite the empty defaults under their column names, and null becomes an empty
        // string like an omitted field. Keys outside the column list are kept too, after the known
        // ones.
        for (const auto &[key, value] : body.items())
            row[planDemoColumn(key)] = value.is_null() ? ordered_json("") : value;
        // Covers a UID that is absent, null or empty. The made-up ones run KH1, KH2 and so on,
        // apart from the seeded "KH-D1" style.
        if (row["UID"] == "")
            row["UID"] = "KH" + std::to_string(store.next++);
        for (const ordered_json &stored : store.rows)
            if (stored["UID"] == row["UID"]) {
                res.status = 409;
                res.set_content("duplicate UID", "text/plain; charset=utf-8");
                return;
            }
        store.rows.push_back(row);
        // Returns the UID so that the client learns the one made here.
        res.set_content(ordered_json { { "status", "ok" }, { "UID", row["UID"] } }.dump(),
            "application/json; charset=utf-8");
    });
    server.Post(
        "/submitplanchange", [&context](const httplib::Request &req, httplib::Response &res) {
            if (!demo::signedByClient(context, req)) {
                res.status = 401;
                return;
            }
            const ordered_json body = ordered_json::parse(req.body, nullptr, false);
            // The keys are the client's spelling, with a small first letter, unlike the stored UID
            // and XetDuyet.
            if (!body.is_object() || !body.contains("uid") || !body.contains("xetDuyet")) {
                res.status = 400;
                return;
            }
            PlanStore &store = planStore();
            std::lock_guard lock(store.mutex);
            // Stopping at the first match is enough, since /submitplan refuses a UID already
            // stored. Only the decision changes.
            for (ordered_json &row : store.rows)
                if (row["UID"] == body["uid"]) {
                    row["XetDuyet"] = body["xetDuyet"];
                    res.set_content(R"({"status":"ok"})", "application/json; charset=utf-8");
                    return;
                }
            // Reached only when no row has the UID.
            res.status = 404;
        });
});
