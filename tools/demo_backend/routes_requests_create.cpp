// New cleaning work requests and their jobs: both posts keep their rows so
// the next download of the request area shows them.
#include <nlohmann/json.hpp>

#include "demo.h"
#include "requests_store.h"

// Accepts posted requests and jobs as JSON objects and keeps them for the run in one shared store,
// created on first use. Both routes go through the same function, where a flag picks the list, and
// the download routes read these lists under the same mutex.
demo::CreatedRequests &demo::createdRequests()
{
    static CreatedRequests store;
    return store;
}

namespace {

void storeCreatedRow(const httplib::Request &req, httplib::Response &res, bool job)
{
    // With exceptions turned off, a body that does not parse gives a discarded value, which is not
    // an object and so ends in the 400 below.
    nlohmann::ordered_json row = nlohmann::ordered_json::parse(req.body, nullptr, false);
    if (!row.is_object()) {
        res.status = 400;
        res.set_content("invalid JSON", "text/plain; charset=utf-8");
        return;
    }
    demo::CreatedRequests &store = demo::createdRequests();
    {
        // The inner block frees the lock before the reply is written.
        std::lock_guard lock(store.mutex);
        (job ? store.jobs : store.requests).push_back(std::move(row));
    }
    res.set_content(R"({"status":"ok"})", "application/json; charset=utf-8");
}

} // namespace

static demo::Routes requestCreateRoutes(
    "requests_create", [](httplib::Server &server, demo::Context &) {
        server.Post("/cleanyeucaumoi/", [](const httplib::Request &req, httplib::Response &res) {
            storeCreatedRow(req, res, false);
        });
        server.Post("/cleancongviecmoi/", [](const httplib::Request &req, httplib::Response &res) {
            storeCreatedRow(req, res, true);
        });
    });
