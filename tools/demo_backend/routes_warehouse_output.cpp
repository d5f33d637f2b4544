// Hotel-supply goods issue: the changed batch posted after each issue,
// applied by id to the run's batches (warehouse_stock.h), and the northern
// branch's stock (HN and HN2) that the whole-order issue draws on.

#include <httplib.h>
#include <mutex>
#include <string>
#include <vector>

#include "demo.h"
#include "hotel_demand.h"
#include "warehouse_stock.h"

namespace demo::stock {

namespace {

// The flag and the rows share one mutex, so they are read and changed together.
struct Store {
    std::mutex mutex;
    bool seeded = false;
    StockJson batches = StockJson::array(); // in the order first known
};

Store &store()
{
    static Store s;
    return s;
}

// The starting quantity is set 20 above the current one, so a batch with 30 left began with 50.
// Received and updated dates fall on the same day, and the row has the same ten keys as BatchKeys.
StockJson branchBatch(const char *id, const char *item, const char *kho, const char *location, double qty,
    int months, int daysAgo)
{
    return { { "loHangID", id }, { "soLuongBanDau", qty + 20.0 }, { "soLuongHienTai", qty },
        { "ngayNhap", demand::daysAgo(daysAgo) }, { "ngayCapNhat", demand::daysAgo(daysAgo) + " 08:00:00" },
        { "hanSuDung", months }, { "trangThai", "Bình thường" }, { "maHangID", item }, { "khoHangID", kho },
        { "khuVucKhoID", location } };
}

// Caller holds the mutex.
StockJson *rowOf(const StockJson &id)
{
    // A row without an id compares as null and so does not match a string id. The pointer leads
    // into the array and may dangle after a push_back, so use it before adding rows and before
    // releasing the mutex.
    for (StockJson &row : store().batches)
        if (row.value("loHangID", StockJson()) == id)
            return &row;
    return nullptr;
}

// The exact key set of a batch: the issue route below checks posted bodies against it, so a field
// added to the batches has to be added here too, or those posts are answered 400.
const char *const BatchKeys[] = { "loHangID", "soLuongBanDau", "soLuongHienTai", "ngayNhap", "ngayCapNhat",
    "hanSuDung", "trangThai", "maHangID", "khoHangID", "khuVucKhoID" };

void stockReply(httplib::Response &res, int status, const StockJson &body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

StockJson batches()
{
    std::lock_guard lock(store().mutex);
    return store().batches;
}

void seed(StockJson mapBatches)
{
    std::lock_guard lock(store().mutex);
    // Test and set happen under one lock, so two simultaneous first calls cannot both seed.
    if (store().seeded)
        return;
    store().seeded = true;
    store().batches = std::move(mapBatches);
    // One product in both northern warehouses: the shorter shelf life sits in HN2.
    for (const StockJson &b : { branchBatch("HN-LO-001", "HS005", "HN", "HN-A-M1", 30, 24, 60),
             branchBatch("HN-LO-002", "HS005", "HN", "HN-A-N1", 12, 12, 200),
             branchBatch("HN2-LO-001", "HS005", "HN2", "HN2-A-Q1", 8, 6, 90),
             branchBatch("HN2-LO-002", "HS002", "HN2", "HN2-A-Q2", 140, 18, 45),
             branchBatch("HN-LO-003", "HS002", "HN", "HN-B-O1", 60, 18, 10) })
        store().batches.push_back(b);
}

void receive(const StockJson &batch)
{
    std::lock_guard lock(store().mutex);
    // The whole row is replaced, location included, unlike in applyIssue(). The batch must hold
    // loHangID, because operator[] on a const object may not be given a missing key; the receipt
    // route has checked that.
    if (StockJson *row = rowOf(batch["loHangID"]))
        *row = batch;
    else
        store().batches.push_back(batch);
}

void applyIssue(const StockJson &batch)
{
    std::lock_guard lock(store().mutex);
    StockJson *row = rowOf(batch["loHangID"]);
    if (!row) {
        // An unknown id has no location to protect, so the batch is stored whole.
        store().batches.push_back(batch);
        return;
    }
    // Merges field by field, and keys the batch lacks keep their value. If a batch was moved to
    // HN-B-O1 and an issue still posts HN-A-N1 with quantity 9, the row ends with quantity 9 at
    // HN-B-O1.
    for (const auto &[key, value] : batch.items())
        if (key != "khuVucKhoID")
            (*row)[key] = value;
}

bool move(const std::string &batch, const std::string &location)
{
    std::lock_guard lock(store().mutex);
    StockJson *row = rowOf(batch);
    if (!row)
        return false;
    (*row)["khuVucKhoID"] = location;
    return true;
}

} // namespace demo::stock

// The issue's posts carry no credentials, as the program sends them.
static demo::Routes warehouseOutputRoutes("warehouse-output", [](httplib::Server &server, demo::Context &) {
    server.Post(R"(/hotelupdatelohang/(.+))", [](const httplib::Request &req, httplib::Response &res) {
        using demo::stock::StockJson;
        const std::string id = req.matches[1];
        const StockJson body = StockJson::parse(req.body, nullptr, false);
        // Equal size plus the presence of each listed key means exactly these keys: one missing or
        // one extra makes the body invalid.
        bool complete = body.is_object() && body.size() == std::size(demo::stock::BatchKeys);
        for (const char *key : demo::stock::BatchKeys)
            complete = complete && body.contains(key);
        // The completeness test must stand first, since the lookups after it need an object that
        // holds both keys.
        if (!complete || body["loHangID"] != id || !body["soLuongHienTai"].is_number()) {
            demo::stock::stockReply(res, 400, { { "error", "invalid batch" } });
            return;
        }
        demo::stock::applyIssue(body);
        demo::stock::stockReply(res, 200, { { "status", "success" }, { "loHangID", id } });
    });
});
