// Hotel-supply goods issue: the changed batch posted after each issue, kept
// for the next batch downloads, and the northern branch's stock (HN and HN2)
// that the whole-order issue draws on.

#include <httplib.h>
#include <mutex>
#include <string>
#include <vector>

#include "demo.h"
#include "hotel_demand.h"
#include "warehouse_stock.h"

namespace demo::stock {

namespace {

struct KeptStock {
    std::mutex mutex;
    StockJson batches = StockJson::array(); // in the order first posted
};

KeptStock &kept()
{
    static KeptStock store;
    return store;
}

StockJson branchBatch(const char *id, const char *item, const char *kho, double qty, int months, int daysAgo)
{
    return { { "loHangID", id }, { "soLuongBanDau", qty + 20.0 }, { "soLuongHienTai", qty },
        { "ngayNhap", demand::daysAgo(daysAgo) }, { "ngayCapNhat", demand::daysAgo(daysAgo) + " 08:00:00" },
        { "hanSuDung", months }, { "trangThai", "Bình thường" }, { "maHangID", item }, { "khoHangID", kho },
        { "khuVucKhoID", std::string(kho) + "-A" } };
}

const char *const BatchKeys[] = { "loHangID", "soLuongBanDau", "soLuongHienTai", "ngayNhap", "ngayCapNhat",
    "hanSuDung", "trangThai", "maHangID", "khoHangID", "khuVucKhoID" };

void stockReply(httplib::Response &res, int status, const StockJson &body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

StockJson withKeptBatches(StockJson batches)
{
    // One product in both warehouses: the shorter shelf life sits in HN2.
    for (const StockJson &b : { branchBatch("HN-LO-001", "HS005", "HN", 30, 24, 60),
             branchBatch("HN-LO-002", "HS005", "HN", 12, 12, 200), branchBatch("HN2-LO-001", "HS005", "HN2", 8, 6, 90),
             branchBatch("HN2-LO-002", "HS002", "HN2", 140, 18, 45), branchBatch("HN-LO-003", "HS002", "HN", 60, 18, 10) })
        batches.push_back(b);
    std::lock_guard lock(kept().mutex);
    for (const StockJson &change : kept().batches) {
        bool found = false;
        for (StockJson &row : batches)
            if (row.value("loHangID", StockJson()) == change["loHangID"]) {
                row = change;
                found = true;
            }
        if (!found)
            batches.push_back(change);
    }
    return batches;
}

void keep(const StockJson &batch)
{
    std::lock_guard lock(kept().mutex);
    for (StockJson &row : kept().batches)
        if (row["loHangID"] == batch["loHangID"]) {
            row = batch;
            return;
        }
    kept().batches.push_back(batch);
}

} // namespace demo::stock

// The issue's posts carry no credentials, as the program sends them.
static demo::Routes warehouseOutputRoutes("warehouse-output", [](httplib::Server &server, demo::Context &) {
    server.Post(R"(/hotelupdatelohang/(.+))", [](const httplib::Request &req, httplib::Response &res) {
        using demo::stock::StockJson;
        const std::string id = req.matches[1];
        const StockJson body = StockJson::parse(req.body, nullptr, false);
        bool complete = body.is_object() && body.size() == std::size(demo::stock::BatchKeys);
        for (const char *key : demo::stock::BatchKeys)
            complete = complete && body.contains(key);
        if (!complete || body["loHangID"] != id || !body["soLuongHienTai"].is_number()) {
            demo::stock::stockReply(res, 400, { { "error", "invalid batch" } });
            return;
        }
        demo::stock::keep(body);
        demo::stock::stockReply(res, 200, { { "status", "success" }, { "loHangID", id } });
    });
});
