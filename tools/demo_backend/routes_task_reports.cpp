// The supervisor's task and topic reports: POST /taskhistory as JSON or as a
// form with the picture under "HinhAnh"; received pictures are kept in
// memory and served under /uploads/.
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"

namespace {

// Takes in task reports, keeps them in one in-process state and hands stored pictures back by URL.
// A multipart post has its picture typed by the leading bytes, stored under a numbered name and
// replaced in the report by a link; a JSON post is stored as sent. The handlers run against the
// same state, so each one locks its mutex before touching the containers.
struct TaskReportsState {
    std::mutex mutex;
    std::vector<nlohmann::ordered_json> reports;
    std::map<std::string, std::pair<std::string, std::string>> files; // name -> bytes, type
    int uploads = 0;
};

TaskReportsState &taskReportsState()
{
    static TaskReportsState s;
    return s;
}

void taskReportsJson(httplib::Response &res, const nlohmann::ordered_json &body, int status = 200)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

std::string pictureType(const std::string &bytes)
{
    // rfind with position 0 can match only at the start, which makes this a prefix test. Content
    // shorter than the signature, even empty, falls through to the generic type.
    if (bytes.rfind("\x89PNG", 0) == 0)
        return "image/png";
    if (bytes.rfind("\xFF\xD8", 0) == 0)
        return "image/jpeg";
    return "application/octet-stream";
}

const char *const ReportFields[] = { "UID", "NguoiDung", "TaskID", "KetQua", "Ngay", "Gio",
    "ChiTiet", "ChiTiet2", "ViTri", "BoPhan", "PhanLoai", "GiaiPhap" };

static demo::Routes taskReportRoutes("task_reports", [](httplib::Server &server, demo::Context &) {
    server.Post("/taskhistory", [](const httplib::Request &req, httplib::Response &res) {
        auto &state = taskReportsState();
        if (req.is_multipart_form_data()) {
            if (!req.has_file("HinhAnh") || !req.has_file("UID"))
                return taskReportsJson(res, { { "error", "Thiếu HinhAnh hoặc UID" } }, 400);
            nlohmann::ordered_json report;
            // Each listed field ends up in the report, as "" when the form lacks it. HinhAnh is
            // not in the list because it receives the URL further down, not the bytes.
            for (const char *field : ReportFields)
                report[field] = req.has_file(field) ? req.get_file_value(field).content : "";
            const auto file = req.get_file_value("HinhAnh");
            std::lock_guard lock(state.mutex);
            // Our own name: the sender's file name never becomes a path.
            const std::string type = pictureType(file.content);
            // The counter rises under the lock, so two uploads at once cannot get the same name. A
            // first PNG becomes report_1.png and a JPEG after it report_2.jpg. The characters used
            // must stay within the pattern of the /uploads/ route.
            const std::string name = "report_" + std::to_string(++state.uploads)
                + (type == "image/png"         ? ".png"
                        : type == "image/jpeg" ? ".jpg"
                                               : ".bin");
            state.files[name] = { file.content, type };
            const std::string url = "http://" + req.get_header_value("Host") + "/uploads/" + name;
            report["HinhAnh"] = url;
            state.reports.push_back(report);
            return taskReportsJson(res, { { "imageUrl", url } });
        }
        const auto body = nlohmann::ordered_json::parse(req.body, nullptr, false);
        // Bad JSON gives a discarded value and no exception, and is_object turns it away. contains
        // must come before [], which on a const object requires the key to exist.
        if (!body.is_object() || !body.contains("UID") || !body["UID"].is_string())
            return taskReportsJson(res, { { "error", "Thiếu UID" } }, 400);
        std::lock_guard lock(state.mutex);
        state.reports.push_back(body);
        taskReportsJson(res, { { "status", "OK" } });
    });
    server.Get(
        R"(/uploads/([A-Za-z0-9_.]+))", [](const httplib::Request &req, httplib::Response &res) {
            auto &state = taskReportsState();
            std::lock_guard lock(state.mutex);
            const auto it = state.files.find(req.matches[1]);
            if (it == state.files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second.first, it->second.second);
        });
});

} // namespace
