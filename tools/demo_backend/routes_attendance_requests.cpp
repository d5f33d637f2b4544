// Absence, leave and overtime requests: a few filed both ways between the
// demo users giamsat1 and quanly2, listed to their authors and approvers,
// and the plain writes the request screens send (POST a request, PUT a
// change or a decision, DELETE a request).
#include <chrono>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "demo.h"

namespace {

using nlohmann::ordered_json;

// Keeps a list of requests in memory and serves it over four routes: GET lists a user's rows, POST
// appends one, PUT merges fields into one and DELETE removes one. The handlers reach the list
// through requestsStore, which fills it on first use, and hold its mutex while they work on it.
// Rows are JSON objects told apart by their UID field. Changes last until the program ends, when
// the next start brings the seeded rows back.
std::string requestsDay(int dayOfMonth)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char buf[32];
    // The text is 23 characters long, such as 2024-05-02T00:00:00.000, so it fits the buffer with
    // its ending zero.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT00:00:00.000", tm.tm_year + 1900, tm.tm_mon + 1,
        dayOfMonth);
    return buf;
}

// The mutex guards rows. Each row must be a JSON object, because the handlers call value() on it,
// which throws on other types; the POST check keeps to this.
struct RequestsStore {
    std::mutex mutex;
    std::vector<ordered_json> rows;
};

// call_once makes other threads wait until the rows are in place, so the seeding itself needs no
// lock. The dates are those of the month in which the first request arrives.
RequestsStore &requestsStore()
{
    static RequestsStore store;
    static std::once_flag seeded;
    std::call_once(seeded, [] {
        const auto row = [](const char *uid, const char *user, const char *kind, int from, int to,
                             const char *truongHop, const char *approver, const char *state,
                             double value, const char *note) {
            return ordered_json { { "UID", uid }, { "NguoiDung", user }, { "PhanLoai", kind },
                { "NgayBatDau", requestsDay(from) }, { "NgayKetThuc", requestsDay(to) },
                { "GhiChu", note }, { "TruongHop", truongHop }, { "NguoiDuyet", approver },
                { "TrangThai", state }, { "GiaTriNgay", value } };
        };
        // Two requests each way, so both users have rows as author and as approver. The days used,
        // 1 to 3, exist in every month.
        store.rows = {
            row("1700000000001", "giamsat1", "Nghỉ", 2, 3, "Nghỉ phép", "quanly2", "Chưa xem", 1.0,
                "Việc gia đình"),
            row("1700000000002", "giamsat1", "Vắng", 1, 1, "Vắng sáng", "quanly2", "Đồng ý", 0.5,
                "Đi khám bệnh"),
            row("1700000000003", "quanly2", "Tăng ca", 1, 1, "3", "giamsat1", "Chưa xem", 3.0,
                "Kiểm kê kho"),
            row("1700000000004", "quanly2", "Nghỉ", 1, 1, "Nghỉ bù", "giamsat1", "Chưa xem", 1.0,
                ""),
        };
    });
    return store;
}

// Returns nothing, which lets the handlers leave early with return requestsReply(...).
void requestsReply(httplib::Response &res, int status, const std::string &body)
{
    res.status = status;
    res.set_content(body, "application/json; charset=utf-8");
}

} // namespace

// The context is captured by reference in the GET handler, so it has to outlive the server.
static demo::Routes attendanceRequestRoutes(
    "attendance_requests", [](httplib::Server &server, demo::Context &context) {
        // The author's requests and those waiting for the user's decision.
        server.Get(R"(/chamconglsphep/([^/]+))",
            [&context](const httplib::Request &req, httplib::Response &res) {
                // Tested before the store is touched; a request that fails gets 401 with an empty
                // body.
                if (!demo::signedByClient(context, req))
                    return requestsReply(res, 401, "");
                const std::string user = req.matches[1];
                RequestsStore &store = requestsStore();
                std::lock_guard lock(store.mutex);
                ordered_json out = ordered_json::array();
                // One test covers both roles, so a row whose author and approver are the same user
                // is listed once.
                for (const ordered_json &r : store.rows)
                    if (r.value("NguoiDung", "") == user || r.value("NguoiDuyet", "") == user)
                        out.push_back(r);
                requestsReply(res, 200, out.dump());
            });

        server.Post("/chamconglsphep", [](const httplib::Request &req, httplib::Response &res) {
            const ordered_json body = ordered_json::parse(req.body, nullptr, false);
            // A body that failed to parse is not an object either, so it ends here with 400.
            if (!body.is_object() || !body.contains("UID"))
                return requestsReply(res, 400, R"({"error":"not a request"})");
            RequestsStore &store = requestsStore();
            std::lock_guard lock(store.mutex);
            // Appended without looking for the same UID; PUT and DELETE act on every row that
            // carries the UID they are given.
            store.rows.push_back(body);
            requestsReply(res, 201, R"({"success":true})");
        });

        server.Put(
            R"(/chamconglsphep/([^/]+))", [](const httplib::Request &req, httplib::Response &res) {
                const ordered_json body = ordered_json::parse(req.body, nullptr, false);
                if (!body.is_object())
                    return requestsReply(res, 400, R"({"error":"not an object"})");
                RequestsStore &store = requestsStore();
                std::lock_guard lock(store.mutex);
                bool found = false;
                for (ordered_json &r : store.rows)
                    if (r.value("UID", "") == req.matches[1].str()) {
                        // Only the fields sent are overwritten and the others stay, so a body with
                        // TrangThai alone records a decision and leaves the dates as they were.
                        for (const auto &[key, value] : body.items())
                            r[key] = value;
                        found = true;
                    }
                requestsReply(res, found ? 200 : 404,
                    found ? R"({"success":true})" : R"({"error":"no such request"})");
            });

        server.Delete(
            R"(/chamconglsphep/([^/]+))", [](const httplib::Request &req, httplib::Response &res) {
                RequestsStore &store = requestsStore();
                std::lock_guard lock(store.mutex);
                // Comparing the sizes tells whether anything was erased, and so whether to answer
                // 200 or 404.
                const auto before = store.rows.size();
                std::erase_if(store.rows, [&](const ordered_json &r) {
                    return r.value("UID", "") == req.matches[1].str();
                });
                const bool found = store.rows.size() != before;
                requestsReply(res, found ? 200 : 404,
                    found ? R"({"success":true})" : R"({"error":"no such request"})");
            });
    });
