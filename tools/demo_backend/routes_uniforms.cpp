// Uniform orders of the supervisor's project: new orders, sent and edited
// orders, the approvers' decisions, and order lines for employees and new
// hires. What they change shows in the next supervision download.
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "demo_people.h"

namespace {

using uniform_json = nlohmann::ordered_json;

// Holds uniform orders and their lines as two JSON arrays in memory, filled with sample data on
// first use. The post routes check a body, lock the state and then append, merge or erase by UID,
// while the two shared paths dump the arrays as they stand at that moment. Orders and lines are
// separate lists, tied together by a line's OrderUID. Access to either array goes through the one
// mutex, which is taken after the body has been checked.
const char *const UniformSupervisor = "giamsat1";
const char *const UniformSite = "Tòa nhà VX Tower";

struct UniformState {
    std::mutex mutex;
    uniform_json orders = uniform_json::array();
    uniform_json lines = uniform_json::array();
};

// The columns that may be empty are passed as JSON values, so a caller can give nullptr and get a
// JSON null. Shoes and the other item are null in each line built here. Lines posted by a client
// do not pass through this function.
uniform_json uniformLine(const std::string &uid, const std::string &order, const std::string &code,
    const std::string &name, const std::string &gender, const uniform_json &issued,
    const uniform_json &shirt, const uniform_json &shirtSize, const uniform_json &trousers,
    const uniform_json &trousersSize)
{
    return uniform_json { { "UID", uid }, { "OrderUID", order }, { "MaCN", code }, { "Ten", name },
        { "GioiTinh", gender }, { "ThoiGianGanNhat", issued }, { "LoaiAo", shirt },
        { "SizeAo", shirtSize }, { "LoaiQuan", trousers }, { "SizeQuan", trousersSize },
        { "LoaiGiay", nullptr }, { "SizeGiay", nullptr }, { "LoaiKhac", nullptr },
        { "SizeKhac", nullptr }, { "GhiChu", "" } };
}

UniformState &uniformState()
{
    static UniformState s;
    // A static initializer runs once, and other threads wait for it, so the samples are complete
    // before a caller can reach the mutex; that is why the filling itself takes no lock. Doing it
    // on the first call also puts off demo::people() until then.
    static const bool filled = [] {
        const auto order = [](const char *uid, const char *kind, const char *receive,
                               const char *status, const char *month, const char *processing) {
            return uniform_json { { "UID", uid }, { "NguoiDung", UniformSupervisor },
                { "BoPhan", UniformSite }, { "PhanLoai", kind }, { "ThoiGianNhan", receive },
                { "TrangThai", status }, { "Thang", month }, { "XuLy", processing } };
        };
        s.orders.push_back(order("DP-101", "Thay thế", "2024-06-20T00:00:00.000", "Nháp",
            "2024-06-01T00:00:00.000", "Chưa xử lý"));
        s.orders.push_back(order("DP-102", "Cấp mới", "2024-05-25T00:00:00.000", "Gửi",
            "2024-05-01T00:00:00.000", "Chưa xử lý"));
        s.orders.push_back(order("DP-103", "Thay thế", "2024-04-18T00:00:00.000", "Từ chối",
            "2024-04-01T00:00:00.000", "Thiếu size giày"));
        // The samples use the first two entries of demo::people(), so that list must hold at least
        // two.
        s.lines.push_back(uniformLine("CTDP-101", "DP-101", demo::people()[1].code, demo::people()[1].name, "Nam",
            nullptr, "Áo xanh nam thêu logo", "Số 3", "Quần Nam", "Size 3"));
        s.lines.push_back(uniformLine("CTDP-102", "DP-102", demo::people()[0].code, demo::people()[0].name, "Nữ",
            "2024-03-15T00:00:00.000", "Áo nữ xanh thêu logo", "Số 2", "Quần nữ", "Size 2"));
        // A second line for DP-102, this one for a new hire: the code and name are placeholders
        // and not taken from demo::people(), and the trousers are null. DP-103 has no lines at
        // all.
        s.lines.push_back(uniformLine("CTDP-103", "DP-102", "HDM-NU-1716000000000-0",
            "Hợp đồng mới Nữ", "Nữ", nullptr, "Áo phông cam nữ", "M", nullptr, nullptr));
        return true;
    }();
    (void)filled;
    return s;
}

void uniformReply(httplib::Response &res, int status, const std::string &text)
{
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

// A body that is an object, or a JSON string holding one (the authenticated
// client sends the record's JSON text as a string).
uniform_json uniformBody(const std::string &raw, bool &wasString)
{
    // Neither parse throws: broken text, outside or inside the string, comes back as a discarded
    // value, which uniformHasText then rejects. wasString is set from the outer parse and tells
    // the caller which form arrived, even if the inner text is broken.
    auto body = uniform_json::parse(raw, nullptr, false);
    wasString = body.is_string();
    if (wasString)
        body = uniform_json::parse(body.get<std::string>(), nullptr, false);
    return body;
}

bool uniformHasText(const uniform_json &body, const char *key)
{
    // The order of the tests matters: [] on a const object requires the key to exist, so contains
    // goes first. An empty string passes, as only the type is checked.
    return body.is_object() && body.contains(key) && body[key].is_string();
}

} // namespace

// The text is made while the lock is held, so a download cannot catch an order halfway through a
// merge.
static demo::SharedPath uniformOrdersPath("/dongphuc/", UniformSupervisor, [] {
    std::lock_guard lock(uniformState().mutex);
    return uniformState().orders.dump();
});
static demo::SharedPath uniformLinesPath("/dongphuclist", "", [] {
    std::lock_guard lock(uniformState().mutex);
    return uniformState().lines.dump();
});

static demo::Routes uniformRoutes("uniforms", [](httplib::Server &server, demo::Context &context) {
    // The handler keeps a reference to the context, which must therefore live as long as the
    // server can call it.
    server.Post("/dongphucmoi", [&context](const httplib::Request &req, httplib::Response &res) {
        if (!demo::signedByClient(context, req))
            return uniformReply(res, 401, "");
        bool wasString = false;
        const auto body = uniformBody(req.body, wasString);
        // A new order has to come as a JSON string; the same record sent as a plain object is
        // answered with 400. Beyond UID and BoPhan no field is checked, and the order is stored as
        // sent.
        if (!wasString || !uniformHasText(body, "UID") || !uniformHasText(body, "BoPhan"))
            return uniformReply(res, 400, "Dữ liệu đơn không hợp lệ");
        std::lock_guard lock(uniformState().mutex);
        uniformState().orders.push_back(body);
        uniformReply(res, 200, "OK");
    });
    // Three shapes: the department's send (a plain object of all eight
    // fields, unsigned), an edit (the same object as a JSON string, signed)
    // and an approver's decision ({UID, TrangThai, NguoiDung} as a JSON
    // string, signed).
    server.Post(
        "/dongphuccapnhat", [&context](const httplib::Request &req, httplib::Response &res) {
            bool wasString = false;
            // The body is unwrapped before the signature is looked at, because its form decides
            // whether a signature is needed.
            const auto body = uniformBody(req.body, wasString);
            if (wasString && !demo::signedByClient(context, req))
                return uniformReply(res, 401, "");
            if (!uniformHasText(body, "UID") || !uniformHasText(body, "TrangThai"))
                return uniformReply(res, 400, "Thiếu UID hoặc trạng thái");
            std::lock_guard lock(uniformState().mutex);
            for (auto &order : uniformState().orders)
                if (order["UID"] == body["UID"]) {
                    // Fields are merged, not replaced as a whole, so one loop serves a full edit
                    // and a short decision. A decision on DP-101 that sends UID, TrangThai and
                    // NguoiDung leaves its PhanLoai and Thang as they were.
                    for (const auto &[key, value] : body.items())
                        order[key] = value;
                    return uniformReply(res, 200, "OK");
                }
            uniformReply(res, 404, "Không tìm thấy đơn");
        });
    server.Post("/chitietdpmoi", [](const httplib::Request &req, httplib::Response &res) {
        const auto body = uniform_json::parse(req.body, nullptr, false);
        // Both UIDs are required: UID is what the deletion route looks for, and OrderUID names the
        // order the line belongs to.
        if (!uniformHasText(body, "UID") || !uniformHasText(body, "OrderUID"))
            return uniformReply(res, 400, "Thiếu UID");
        std::lock_guard lock(uniformState().mutex);
        uniformState().lines.push_back(body);
        uniformReply(res, 200, "OK");
    });
    server.Post("/chitietdpxoa", [](const httplib::Request &req, httplib::Response &res) {
        const auto body = uniform_json::parse(req.body, nullptr, false);
        if (!uniformHasText(body, "UID"))
            return uniformReply(res, 400, "Thiếu UID");
        std::lock_guard lock(uniformState().mutex);
        auto &lines = uniformState().lines;
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if ((*it)["UID"] == body["UID"]) {
                // Erasing invalidates the iterator, so the handler must return here and not go on
                // with the loop. One request removes one line at most, the first that matches.
                lines.erase(it);
                return uniformReply(res, 200, "OK");
            }
        uniformReply(res, 404, "Không tìm thấy chi tiết");
    });
});
