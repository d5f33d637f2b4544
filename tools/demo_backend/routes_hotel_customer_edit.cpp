// Hotel supply: what the customer editor sends. A new or changed customer and
// its contact persons are checked for their shape and kept for the run, so
// the next customer download serves them (the log shows each body).

#include <httplib.h>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "hotel_customers.h"

namespace {

using editJson = nlohmann::ordered_json;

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

// A create of a uid the run already holds is refused, so a second create
// of the same customer or contact shows.
void keep(const httplib::Request &req, httplib::Response &res, bool (*store)(const editJson &, bool), bool create,
    const char *what)
{
    editJson body;
    std::string uid;
    if (!editorBody(req, body, uid))
        return editorReply(res, 400, "Dữ liệu không hợp lệ");
    if (!store(body, create))
        return editorReply(res, 409, std::string(what) + " đã tồn tại");
    std::printf("%s %s: %s\n", create ? "new" : "update", what, body.dump().c_str());
    std::fflush(stdout);
    editorReply(res, 200, "OK");
}

void installCustomerEdits(httplib::Server &server, demo::Context &)
{
    server.Post("/hotelkhachhangmoi", [](const httplib::Request &req, httplib::Response &res) {
        keep(req, res, &demo::customers::keepCustomer, true, "customer");
    });
    // An update of a uid the run does not hold yet adds it.
    server.Post("/hotelkhachhangupdate", [](const httplib::Request &req, httplib::Response &res) {
        keep(req, res, &demo::customers::keepCustomer, false, "customer");
    });
    server.Post("/hotelcontactmoi", [](const httplib::Request &req, httplib::Response &res) {
        keep(req, res, &demo::customers::keepContact, true, "contact");
    });
    server.Post("/hotelcontactupdate", [](const httplib::Request &req, httplib::Response &res) {
        keep(req, res, &demo::customers::keepContact, false, "contact");
    });
}

} // namespace

static demo::Routes customerEditRoutes("hotel_customer_edit", installCustomerEdits);
