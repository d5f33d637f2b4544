// Monthly payroll rows: the generation's upload keeps the rows by UID (a
// later upload replaces them), the removal drops the listed UIDs.
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "payroll_store.h"

namespace {

using payroll_json = nlohmann::ordered_json;

// Keeps uploaded payroll rows in memory by UID and lets other code read them through
// demo::receivedPayrollRows(). The upload handler checks the whole body, then merges each row into
// the stored one; the delete handler removes rows by UID. Both check the client's signature first,
// and every access to the map holds the state's mutex.
struct PayrollDemoState {
    std::mutex mutex;
    std::map<std::string, payroll_json> rows; // UID -> upload object
};

PayrollDemoState &payrollDemoState()
{
    static PayrollDemoState s;
    return s;
}

void payrollReply(httplib::Response &res, int status, const std::string &text)
{
    res.status = status;
    res.set_content(text, "text/plain; charset=utf-8");
}

// Local time as the program writes its change dates.
std::string payrollNow()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local {};
    // The reentrant form fills the caller's own struct, so parallel requests do not overwrite each
    // other's time.
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000", &local);
    return text;
}

} // namespace

// Copies the rows under the lock, so the caller can work on them without it. They come out sorted
// by UID, the order of the map.
nlohmann::ordered_json demo::receivedPayrollRows()
{
    std::lock_guard lock(payrollDemoState().mutex);
    payroll_json out = payroll_json::array();
    for (const auto &[uid, row] : payrollDemoState().rows)
        out.push_back(row);
    return out;
}

static demo::Routes payrollRoutes("payroll", [](httplib::Server &server, demo::Context &context) {
    server.Post(
        "/chamcongcnthangsua", [&context](const httplib::Request &req, httplib::Response &res) {
            if (!demo::signedByClient(context, req))
                return payrollReply(res, 401, "");
            const auto body = payroll_json::parse(req.body, nullptr, false);
            if (!body.is_array())
                return payrollReply(res, 400, "Dữ liệu không hợp lệ");
            // All rows are checked before the first is stored, so one bad row refuses the upload
            // and leaves the store as it was.
            for (const auto &row : body)
                if (!row.is_object() || !row.contains("UID") || !row["UID"].is_string())
                    return payrollReply(res, 400, "Thiếu UID");
            std::lock_guard lock(payrollDemoState().mutex);
            // An upload may carry only some columns (the allowance editor's
            // eight): the others keep what earlier uploads sent.
            const std::string now = payrollNow();
            for (const auto &row : body) {
                // A new UID gives a null value here, which the next check turns into an empty
                // object. A known UID gives the stored row: if it holds Tong_Cong and the upload
                // brings only UngLan1, both are there afterwards.
                payroll_json &kept = payrollDemoState().rows[row["UID"].get<std::string>()];
                if (!kept.is_object())
                    kept = payroll_json::object();
                for (const auto &[key, value] : row.items())
                    kept[key] = value;
                // Set after the copy so that the server's time wins over a NgayCapNhat in the
                // upload.
                kept["NgayCapNhat"] = now;
            }
            payrollReply(res, 200, "Đã lưu " + std::to_string(body.size()) + " dòng");
        });
    server.Delete(
        "/chamcongcnthangxoa", [&context](const httplib::Request &req, httplib::Response &res) {
            if (!demo::signedByClient(context, req))
                return payrollReply(res, 401, "");
            const auto body = payroll_json::parse(req.body, nullptr, false);
            if (!body.is_object() || !body.contains("uids") || !body["uids"].is_array())
                return payrollReply(res, 400, "Thiếu danh sách uids");
            std::lock_guard lock(payrollDemoState().mutex);
            size_t removed = 0;
            for (const auto &uid : body["uids"])
                if (uid.is_string())
                    removed += payrollDemoState().rows.erase(uid.get<std::string>());
            payrollReply(res, 200, "Đã xóa " + std::to_string(removed) + " dòng");
        });
});
