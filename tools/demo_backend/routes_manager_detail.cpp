// The manager's detail view: the supervisors of each department and the new
// interactions, which come back with the next interaction history download.
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"

namespace {

const char *DetailDemoManager = "quanly2";

// The mutex guards both the rows and the counter, since downloads and posts may run on different
// server threads. The rows live in memory only and end with the process.
struct DetailInteractions {
    std::mutex mutex;
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    int next = 0;
};

// Created on first use, so it does not depend on the order in which the static objects of
// different source files are set up.
DetailInteractions &detailInteractions()
{
    static DetailInteractions store;
    return store;
}

} // namespace

// The text is built under the lock, so a post arriving at the same time cannot change the list
// halfway through the loop.
static demo::SharedPath detailInteractionHistory("/historytuongtac/", DetailDemoManager, [] {
    DetailInteractions &store = detailInteractions();
    std::lock_guard lock(store.mutex);
    nlohmann::ordered_json mine = nlohmann::ordered_json::array();
    // Rows keep the user name that was posted. One without NguoiDung, or with another name, stays
    // stored but is left out of this download.
    for (const auto &row : store.rows)
        if (row.value("NguoiDung", "") == DetailDemoManager)
            mine.push_back(row);
    return mine.dump();
});

static demo::Routes managerDetailRoutes(
    "manager detail", [](httplib::Server &server, demo::Context &context) {
        // Two supervisors for every department, named after it.
        server.Get(
            R"(/gsbp/(.+))", [&context](const httplib::Request &req, httplib::Response &res) {
                if (!demo::signedByClient(context, req)) {
                    res.status = 401;
                    return;
                }
                // The pattern needs at least one character, so the department is not empty. The
                // reply is an array of two strings; for Kho A the second is "GS Kho A ca chiều".
                const std::string department = req.matches[1].str();
                const nlohmann::ordered_json names
                    = { "giamsat1", "GS " + department + " ca chiều" };
                res.set_content(names.dump(), "application/json; charset=utf-8");
            });
        // The body is a JSON string holding the interaction object's text.
        server.Post(
            "/tuongtacmoi", [&context](const httplib::Request &req, httplib::Response &res) {
                if (!demo::signedByClient(context, req)) {
                    res.status = 401;
                    return;
                }
                nlohmann::ordered_json object;
                try {
                    // Two parses, as the object arrives wrapped in a JSON string. A body that is a
                    // bare object fails at get<std::string>() and ends in the same 400 as broken
                    // JSON.
                    const auto outer = nlohmann::ordered_json::parse(req.body);
                    object = nlohmann::ordered_json::parse(outer.get<std::string>());
                } catch (const std::exception &) {
                    res.status = 400;
                    res.set_content("invalid interaction", "text/plain; charset=utf-8");
                    return;
                }
                // The inner text may be valid JSON of another kind, such as a list, which has no
                // named fields to copy.
                if (!object.is_object()) {
                    res.status = 400;
                    res.set_content("invalid interaction", "text/plain; charset=utf-8");
                    return;
                }
                DetailInteractions &store = detailInteractions();
                {
                    std::lock_guard lock(store.mutex);
                    // The row starts with a generated UID, TTM1 for the first post. The posted
                    // fields are copied over it, so a UID in the body replaces the generated one
                    // while the number stays used up.
                    nlohmann::ordered_json row
                        = { { "UID", "TTM" + std::to_string(++store.next) } };
                    for (const auto &[key, value] : object.items())
                        row[key] = value;
                    store.rows.push_back(row);
                }
                res.set_content("{\"status\":\"ok\"}", "application/json; charset=utf-8");
            });
    });
