// Time-sheet writes of the demo: the batch save, the change and creation of
// one record and its deletion. They are kept in memory and applied to the
// rows the time-sheet download serves, so a later sync shows them.
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "demo.h"
#include "timesheet_writes_store.h"

namespace {

using TimesheetJson = nlohmann::ordered_json;

// Keeps writes apart from the rows they apply to: patches for downloaded rows, whole created
// records and a set of deleted UIDs. The routes fill these containers, and applyTimesheetWrites
// lays them over the rows it is given. A UID in the deleted set is hidden whatever the other
// containers hold, until a later change or creation takes it out. The helpers that alter the state
// do not lock, because the mutex is not recursive and their callers already hold it.
struct TimesheetWrites {
    std::mutex mutex;
    std::map<std::string, TimesheetJson> changes; // UID -> fields to merge
    std::vector<std::string> createdOrder;
    std::map<std::string, TimesheetJson> created; // UID -> whole record
    std::set<std::string> deleted;
};

TimesheetWrites &timesheetWrites()
{
    static TimesheetWrites w;
    return w;
}

void timesheetReply(httplib::Response &res, int status, const std::string &body)
{
    res.status = status;
    res.set_content(body, "application/json");
}

std::string timesheetText(const TimesheetJson &record, const char *key)
{
    // A missing key and a value that is not a string both give "", so a numeric UID counts as no
    // UID in the checks built on this.
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Callers hold the mutex.
void timesheetChange(TimesheetWrites &w, const std::string &uid, const TimesheetJson &fields)
{
    // A change to a deleted UID brings it back. The UID need not be known: a patch for an unknown
    // one waits until a row with that UID is passed in.
    w.deleted.erase(uid);
    // Created records are edited in place, because patches are merged only into downloaded rows
    // and one kept for a created record would not show.
    if (const auto it = w.created.find(uid); it != w.created.end()) {
        for (const auto &[k, v] : fields.items())
            (it->second)[k] = v;
        return;
    }
    // The first change for a UID makes a null entry here, which is then turned into an object.
    // Patches add up and the newer value wins: {a: 1} followed by {a: 2, b: 3} leaves {a: 2, b:
    // 3}.
    TimesheetJson &patch = w.changes[uid];
    if (!patch.is_object())
        patch = TimesheetJson::object();
    for (const auto &[k, v] : fields.items())
        if (k != "UID")
            patch[k] = v;
}

void timesheetCreate(TimesheetWrites &w, const TimesheetJson &record)
{
    const std::string uid = timesheetText(record, "UID");
    w.deleted.erase(uid);
    // A UID enters the order list once. Creating it again, even after a deletion, replaces the
    // record but keeps its old place in the output.
    if (!w.created.count(uid))
        w.createdOrder.push_back(uid);
    w.created[uid] = record;
}

} // namespace

namespace demo {

nlohmann::ordered_json applyTimesheetWrites(nlohmann::ordered_json rows)
{
    TimesheetWrites &w = timesheetWrites();
    std::lock_guard lock(w.mutex);
    TimesheetJson out = TimesheetJson::array();
    std::set<std::string> seen;
    for (auto &row : rows) {
        const std::string uid = timesheetText(row, "UID");
        // Noted before the deletion check, so that seen covers each incoming row. The loop over
        // created records relies on it to add no UID that the rows already have; the downloaded
        // row is the one that stays.
        seen.insert(uid);
        if (w.deleted.count(uid))
            continue;
        if (const auto it = w.changes.find(uid); it != w.changes.end())
            for (const auto &[k, v] : it->second.items())
                row[k] = v;
        out.push_back(std::move(row));
    }
    for (const std::string &uid : w.createdOrder)
        if (!w.deleted.count(uid) && !seen.count(uid))
            out.push_back(w.created[uid]);
    return out;
}

} // namespace demo

static demo::Routes timesheetWriteRoutes(
    "timesheets-write", [](httplib::Server &server, demo::Context &) {
        server.Post("/chamcongbatch", [](const httplib::Request &req, httplib::Response &res) {
            const TimesheetJson body = TimesheetJson::parse(req.body, nullptr, false);
            if (body.is_discarded() || !body.is_object())
                return timesheetReply(res, 400, R"({"error":"invalid body"})");
            TimesheetWrites &w = timesheetWrites();
            // Held across both lists, so a download shows the whole batch or none of it.
            std::lock_guard lock(w.mutex);
            int updated = 0;
            int added = 0;
            TimesheetJson errors = TimesheetJson::array();
            // Handles one list of the batch; a list that is missing or not an array counts as
            // empty. A bad record is noted in errors and skipped while the others go on: two
            // updates, one of them without MaNV, give updated 1 and one error, still with status
            // 200.
            auto take = [&](const char *list, bool addition) {
                const auto it = body.find(list);
                if (it == body.end() || !it->is_array())
                    return;
                for (const auto &record : *it) {
                    const std::string uid = record.is_object() ? timesheetText(record, "UID") : "";
                    if (!record.is_object() || uid.empty()
                        || timesheetText(record, "MaNV").empty()) {
                        errors.push_back(
                            TimesheetJson { { "UID", uid }, { "error", "MaNV is required" } });
                        continue;
                    }
                    if (addition) {
                        timesheetCreate(w, record);
                        ++added;
                    } else {
                        timesheetChange(w, uid, record);
                        ++updated;
                    }
                }
            };
            // Updates go first. The other way round, an update whose UID is also among the
            // additions would be merged into the record just added.
            take("updates", false);
            take("additions", true);
            TimesheetJson reply { { "updated", updated }, { "added", added } };
            if (!errors.empty())
                reply["errors"] = errors;
            timesheetReply(res, 200, reply.dump());
        });
        server.Put(R"(/chamcongsua/(.+))", [](const httplib::Request &req, httplib::Response &res) {
            const TimesheetJson body = TimesheetJson::parse(req.body, nullptr, false);
            if (body.is_discarded() || !body.is_object())
                return timesheetReply(res, 400, R"({"error":"invalid body"})");
            TimesheetWrites &w = timesheetWrites();
            std::lock_guard lock(w.mutex);
            // The path names the record to change, so the body needs no UID, and MaNV is not
            // required as it is in the batch.
            timesheetChange(w, req.matches[1].str(), body);
            timesheetReply(res, 200, R"({"status":"updated"})");
        });
        server.Post("/chamconggui", [](const httplib::Request &req, httplib::Response &res) {
            const TimesheetJson body = TimesheetJson::parse(req.body, nullptr, false);
            if (body.is_discarded() || !body.is_object() || timesheetText(body, "UID").empty())
                return timesheetReply(res, 400, R"({"error":"invalid record"})");
            TimesheetWrites &w = timesheetWrites();
            std::lock_guard lock(w.mutex);
            timesheetCreate(w, body);
            timesheetReply(res, 200, R"({"status":"created"})");
        });
        server.Delete(
            R"(/chamcongxoa/(.+))", [](const httplib::Request &req, httplib::Response &res) {
                TimesheetWrites &w = timesheetWrites();
                std::lock_guard lock(w.mutex);
                const std::string uid = req.matches[1].str();
                // The patch is dropped, so a downloaded row that is changed again later starts
                // from its original values. A created record stays in its map and is merely
                // hidden. A UID nobody knows is marked too and gets the same reply.
                w.changes.erase(uid);
                w.deleted.insert(uid);
                timesheetReply(res, 200, R"({"status":"deleted"})");
            });
    });
