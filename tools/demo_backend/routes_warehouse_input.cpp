// Goods receipt: POST /hotelnewlohang/<batch id> and /hotelnewgiaodich/<id>,
// each with the record as JSON. The records are kept for the next downloads
// (the batches with the run's others, warehouse_stock.h).
// A transaction whose note holds "[500]" is answered 500 (and not kept), so
// the program's "saved locally, not synced" path can be tried by hand.

#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "warehouse_input_store.h"
#include "warehouse_stock.h"

namespace {

using inputJson = nlohmann::ordered_json;

// The mutex guards the array, since the HTTP server may run handlers on several threads at once.
// Transactions are only ever appended, not matched by id, so their order is the order of arrival.
struct InputStore {
    std::mutex mutex;
    inputJson transactions = inputJson::array();
};

// The function-local static is built on the first call, which C++ makes thread-safe, so it does
// not matter which file's static objects are initialised first.
InputStore &inputStore()
{
    static InputStore store;
    return store;
}

void inputReply(httplib::Response &res, int status, const std::string &message)
{
    res.status = status;
    res.set_content(inputJson { { "message", message } }.dump(), "application/json; charset=utf-8");
}

// The record of a POST whose id (decoded from the path) is under `key`.
bool readRecord(const httplib::Request &req, const char *key, inputJson &record)
{
    // With exceptions switched off, a malformed or empty body parses to a discarded value. That is
    // not an object, so the check below returns false and the route answers 400.
    record = inputJson::parse(req.body, nullptr, false);
    // The order of the tests matters: operator[] on a non-const object would insert a null under a
    // missing key, so contains() has to come first. The id must be a JSON string equal to the
    // path's: a post to /hotelnewlohang/LO-7 needs "loHangID": "LO-7", and a numeric id is
    // refused.
    return record.is_object() && record.contains(key) && record[key].is_string()
        && record[key].get<std::string>() == std::string(req.matches[1]);
}

} // namespace

namespace demo {

nlohmann::ordered_json receivedTransactions()
{
    // The returned copy is made before the lock is released, so callers can change or serialise it
    // without holding the mutex.
    std::lock_guard lock(inputStore().mutex);
    return inputStore().transactions;
}

namespace {

struct PendingOrder {
    const char *number, *customer, *status, *branch; // branch: nullptr for none
};

// Every waiting order asks for towels and shampoo, ten and two and a half
// times its place in the list.
constexpr long long TowelPrice = 98000, ShampooPrice = 4200;
// Quantities are doubles because shampoo comes in halves: the first order asks for 10 towels and
// 2.5 shampoos, the second for 20 and 5.
double towels(int n) { return 10.0 * n; }
double shampoo(int n) { return 2.5 * n; }

// The position in this array is data: both functions below count it from 1 to get the quantities,
// and the lines also build their uid from it. A row inserted in the middle changes the amounts and
// uids of all rows after it, so append new ones.
const PendingOrder pendingOrders[] = {
    { "1312-140326-07", "Khách sạn Hoa Sen", "Cần xuất", "HN" },
    { "1312-140326-45", "Resort Ánh Dương", "0", "HN" },
    { "1312-150326-3", "Khách sạn Sông Hồng", "Xuất Nội bộ xong", "HN" },
    { "2201-140326-12", "Khách sạn Sông Hồng", "Cần xuất", "HN2" },
    { "SG2-140326-88", "Resort Ánh Dương", "Cần xuất", "SG" },
    { "DN-140326-21", "Khách sạn Hoa Sen", "0", "ĐN" },
    { "9999-140326-5", "Khách sạn Hoa Sen", "Cần xuất", nullptr },
};

} // namespace

// Totals are computed from the same prices and quantities as warehousePendingLines(), so an
// order's tongTien equals the sum of its two lines' thanhTien. Change the goods in both functions
// together.
nlohmann::ordered_json warehousePendingOrders(const std::string &user)
{
    inputJson out = inputJson::array();
    int n = 0;
    for (const PendingOrder &p : pendingOrders) {
        ++n;
        const double total = TowelPrice * towels(n) + ShampooPrice * shampoo(n);
        inputJson o;
        o["soPhieu"] = p.number;
        o["nguoiTao"] = user;
        o["ngay"] = "2026-03-14";
        o["tenKhachHang"] = p.customer;
        o["tenKhachHang2"] = std::string(p.customer) + " (kho)";
        // Without a branch the key is left out rather than set to null. The test is also needed
        // because a JSON string cannot be built from a null pointer.
        if (p.branch)
            o["thoiGianDatHang"] = p.branch;
        o["diaChiGiaoHang"] = "Số 5 Đường Trần Phú";
        o["phuongThucGiaoHang"] = "VXGROUP";
        o["nguoiNhanHang"] = "Lễ tân";
        // For the first order: 98000 * 10 + 4200 * 2.5 = 990500, tax of a tenth 99050, and 1089550
        // together.
        o["tongTien"] = total;
        o["vat10"] = total / 10;
        o["tongCong"] = total + total / 10;
        o["trangThai"] = p.status;
        out.push_back(o);
    }
    return out;
}

// Gives two lines per order, tied to it by soPhieu and told apart by the uid's ending. The third
// order gets KX3_1 with 30 towels for 2940000 and KX3_2 with 7.5 shampoos for 31500.
nlohmann::ordered_json warehousePendingLines()
{
    inputJson out = inputJson::array();
    int n = 0;
    for (const PendingOrder &p : pendingOrders) {
        ++n;
        out.push_back({ { "uid", "KX" + std::to_string(n) + "_1" }, { "soPhieu", p.number }, { "trangThai", p.status },
            { "tenHang", "Khăn tắm 70x140" }, { "maHang", "KT-01" }, { "donViTinh", "Cái" },
            { "soLuongYeuCau", towels(n) }, { "donGia", TowelPrice }, { "thanhTien", TowelPrice * towels(n) },
            { "idHang", "HS005" } });
        out.push_back({ { "uid", "KX" + std::to_string(n) + "_2" }, { "soPhieu", p.number }, { "trangThai", p.status },
            { "tenHang", "Dầu gội 30ml" }, { "maHang", "DG-30" }, { "donViTinh", "Chai" },
            { "soLuongYeuCau", shampoo(n) }, { "donGia", ShampooPrice }, { "thanhTien", ShampooPrice * shampoo(n) },
            { "idHang", "HS002" } });
    }
    return out;
}

nlohmann::ordered_json stockWarehouses()
{
    return inputJson::array({
        { { "khoHangID", "HN" }, { "tenKho", "Kho Hà Nội" }, { "diaChi", "18 Phạm Hùng, Hà Nội" } },
        { { "khoHangID", "HN2" }, { "tenKho", "Kho Hà Nội 2" }, { "diaChi", "3 Lĩnh Nam, Hà Nội" } },
        { { "khoHangID", "SG" }, { "tenKho", "Kho Sài Gòn" }, { "diaChi", "40 Quang Trung, TP.HCM" } },
    });
}

nlohmann::ordered_json stockWarehouseAreas()
{
    inputJson out = inputJson::array();
    for (const char *area : { "HN-A", "HN-B", "HN2-A", "SG-A", "SG-B" }) {
        const std::string id = area;
        // The warehouse id is the part before the first dash, so "HN2-A" belongs to "HN2" and
        // "SG-B" to "SG". A new area must start with the khoHangID of a warehouse in
        // stockWarehouses().
        out.push_back({ { "khuVucKhoID", id }, { "khoHangID", id.substr(0, id.find('-')) } });
    }
    return out;
}

} // namespace demo

static demo::Routes warehouseInputRoutes("warehouse_input", [](httplib::Server &server, demo::Context &) {
    // The receipt's posts carry no credentials.
    server.Post(R"(/hotelnewlohang/(.+))", [](const httplib::Request &req, httplib::Response &res) {
        inputJson record;
        if (!readRecord(req, "loHangID", record))
            return inputReply(res, 400, "Dữ liệu lô hàng không hợp lệ");
        // Posting the same batch again replaces its row, whereas a repeated transaction is
        // appended a second time.
        demo::stock::receive(record);
        inputReply(res, 200, "Đã tạo lô hàng");
    });
    server.Post(R"(/hotelnewgiaodich/(.+))", [](const httplib::Request &req, httplib::Response &res) {
        inputJson record;
        if (!readRecord(req, "giaoDichID", record))
            return inputReply(res, 400, "Dữ liệu giao dịch không hợp lệ");
        // A missing note gives null here, and the is_string() test then passes over it and over
        // notes of another type, so get() cannot throw. The marker may stand anywhere in the text.
        const auto note = record.value("ghiChu", inputJson());
        if (note.is_string() && note.get<std::string>().find("[500]") != std::string::npos)
            return inputReply(res, 500, "Lỗi máy chủ (thử nghiệm)");
        // Taken only once the record is accepted, so refused posts do not touch the store. The
        // mutex is not recursive: calling receivedTransactions() while it is held would deadlock.
        std::lock_guard lock(inputStore().mutex);
        inputStore().transactions.push_back(record);
        inputReply(res, 200, "Đã tạo giao dịch");
    });
});
