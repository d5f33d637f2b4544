// Updates of work requests and their jobs: whole records, stored by id.
#include <map>
#include <mutex>
#include <string>

#include "demo.h"
#include "requests_store.h"

namespace demo::requests_store {
namespace {

using ordered = nlohmann::ordered_json;

// Holds changes to requests and jobs by id and lays them over a freshly built list. A whole record
// replaces the row with its id, while a patch changes single columns. An id sits in either the
// whole jobs or the patches, not in both: patching a stored job edits that record, and storing a
// whole job drops its patch. Changes whose id is not in the list add no row. All entry points lock
// the one mutex, and the helpers rely on that.
struct Store {
    std::mutex mutex;
    std::map<std::string, ordered> requests;
    std::map<std::string, ordered> jobs;
    std::map<std::string, ordered> jobPatches; // columns over the download's row
};

Store &store()
{
    static Store s;
    return s;
}

// A missing or non-string id gives an empty string instead of an exception.
std::string idOf(const ordered &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void apply(ordered &list, std::map<std::string, ordered> &changes, const char *key)
{
    for (ordered &element : list) {
        const auto it = changes.find(idOf(element, key));
        if (it != changes.end())
            element = it->second;
    }
}

} // namespace

void putRequest(const ordered &request)
{
    std::lock_guard lock(store().mutex);
    store().requests[idOf(request, "GiaoViecID")] = request;
}

void putJob(const ordered &job)
{
    std::lock_guard lock(store().mutex);
    const std::string id = idOf(job, "LichLamViecID");
    store().jobs[id] = job;
    // Without this, columns patched earlier would overwrite the newer whole record on the next
    // download.
    store().jobPatches.erase(id);
}

void patchJob(const std::string &id, const ordered &columns)
{
    std::lock_guard lock(store().mutex);
    const auto whole = store().jobs.find(id);
    // The reference must bind to the map entry itself, so that the loop edits stored data. A first
    // patch creates a null value, which becomes an object on its first assignment; with no columns
    // it stays null and changes nothing.
    ordered &target = whole != store().jobs.end() ? whole->second : store().jobPatches[id];
    for (const auto &[key, value] : columns.items())
        target[key] = value;
}

void applyRequests(ordered &list)
{
    std::lock_guard lock(store().mutex);
    apply(list, store().requests, "GiaoViecID");
}

void applyJobs(ordered &list)
{
    std::lock_guard lock(store().mutex);
    apply(list, store().jobs, "LichLamViecID");
    // Patches name only some columns, so the others keep the values from the download.
    for (ordered &element : list) {
        const auto it = store().jobPatches.find(idOf(element, "LichLamViecID"));
        if (it != store().jobPatches.end())
            for (const auto &[key, value] : it->second.items())
                element[key] = value;
    }
}

} // namespace demo::requests_store

namespace {

// The checks run in this order because reading a member of a constant JSON value requires that it
// exists. The key must be the one the given put function files the record under.
void demoStoreUpdate(const httplib::Request &req, httplib::Response &res, const char *key,
    void (*put)(const nlohmann::ordered_json &))
{
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains(key) || !body[key].is_string()) {
        res.status = 400;
        res.set_content(std::string("missing ") + key, "text/plain; charset=utf-8");
        return;
    }
    put(body);
    res.set_content(R"({"message":"updated"})", "application/json; charset=utf-8");
}

} // namespace

static demo::Routes requestUpdateRoutes(
    "requests-update", [](httplib::Server &server, demo::Context &) {
        server.Post("/cleanyeucauupdate", [](const httplib::Request &req, httplib::Response &res) {
            demoStoreUpdate(req, res, "GiaoViecID", &demo::requests_store::putRequest);
        });
        server.Post(
            "/cleancongviecupdate", [](const httplib::Request &req, httplib::Response &res) {
                demoStoreUpdate(req, res, "LichLamViecID", &demo::requests_store::putJob);
            });
    });
