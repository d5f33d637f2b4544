// Hotel supply: what the customer editor sends. A new or changed customer and
// its contact persons are checked for their shape and kept for the run (the
// log shows each body).

#include <httplib.h>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "demo.h"

namespace {

using editJson = nlohmann::ordered_json;

struct EditorRecord {
    std::mutex mutex;
    std::set<std::string> customers;
    std::set<std::string> contacts;
    std::vector<std::string> bodies; // in arrival order, for the log
};

EditorRecord &editorRecord()
{
    static EditorRecord record;
    return record;
}

void editorReply(httplib::Response &res, int status, const std::string &message)
{
    res.status = status;
    res.set_content(editJson { { "status", status == 200 ? "success" : "error" }, { "message", message } }.dump(),
        "application/json; charset=utf-8");
}

// A JSON object with a non-empty text `uid`, or nothing.
bool editorBody(const httplib::Request &req, editJson &out, std::string &uid)
{
    try {
        out = editJson::parse(req.body);
    } catch (const editJson::exception &) {
        return false;
    }
    if (!out.is_object() || !out.contains("uid") || !out["uid"].is_string())
        return false;
    uid = out["uid"].get<std::string>();
    return !uid.empty();
}

// A create of a uid the run has already taken is refused, so a second
// create of the same customer or contact shows.
void keep(const httplib::Request &req, httplib::Response &res, std::set<std::string> EditorRecord::*kind,
    bool create, const char *what)
{
    editJson body;
    std::string uid;
    if (!editorBody(req, body, uid))
        return editorReply(res, 400, "Dữ liệu không hợp lệ");
    EditorRecord &record = editorRecord();
    std::lock_guard<std::mutex> hold(record.mutex);
    std::set<std::string> &known = record.*kind;
    if (create && known.count(uid))
        return editorReply(res, 409, std::string(what) + " đã tồn tại");
    known.insert(uid);
    record.bodies.push_back(body.dump());
    std::printf("%s %s: %s\n", create ? "new" : "update", what, body.dump().c_str());
    std::fflush(stdout);
    editorReply(res, 200, "OK");
}

void installCustomerEdits(httplib::Server &server, demo::Context &)
{
    server.Post("/hotelkhachhangmoi", [](const httplib::Request &req, httplib::Response &res) {
        keep(req, res, &EditorRecord::customers, true, "customer");
    });
    // The demo's downloaded customers are not in the record: any uid may be updated.
    server.Post("/hotelkhachhangupdate", [](const httplib::Request &req, httplib::Response &res) {
        keep(req, res, &EditorRecord::customers, false, "customer");
    });
    server.Post("/hotelcontactmoi", [](const httplib::Request &req, httplib::Response &res) {
        keep(req, res, &EditorRecord::contacts, true, "contact");
    });
    server.Post("/hotelcontactupdate", [](const httplib::Request &req, httplib::Response &res) {
        keep(req, res, &EditorRecord::contacts, false, "contact");
    });
}

} // namespace

static demo::Routes customerEditRoutes("hotel_customer_edit", installCustomerEdits);
