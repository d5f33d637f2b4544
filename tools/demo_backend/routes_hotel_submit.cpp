// Hotel-supply order uploads: the order wizards post a header to
// /hoteldonhangmoi and each line to /hotelchitietdonmoi, without a
// signature. Headers are kept by their order number and lines by their id
// (a second post of either replaces the first, as an edit or the orders
// list's re-post of a whole line does), and the hub's next order download
// carries them under the download's own keys. The demo also holds a few
// approved forecast orders and an approved purchase order to build on.

#include <cctype>
#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"
#include "hotel_demand.h"
#include "hotel_order_status.h"

namespace {

using Json = nlohmann::ordered_json;

struct Uploads {
    std::mutex mutex;
    std::vector<std::string> orderNumbers; // first-post order
    std::map<std::string, Json> orders;
    std::vector<std::string> lineIds;
    std::map<std::string, Json> lines;
};

Uploads &uploads()
{
    static Uploads u;
    return u;
}

// "SoPhieu" -> "soPhieu", "SDTNguoiGiaoDich" -> "sdtNguoiGiaoDich",
// "MST" -> "mst", "VAT10" -> "vat10": the leading capitals are lowered,
// except the one that starts the next word.
std::string downloadKey(const std::string &key)
{
    size_t caps = 0;
    while (caps < key.size() && std::isupper(static_cast<unsigned char>(key[caps])))
        ++caps;
    size_t lower = caps;
    if (caps < key.size() && std::islower(static_cast<unsigned char>(key[caps])) && caps > 1)
        lower = caps - 1;
    std::string out = key;
    for (size_t i = 0; i < lower; ++i)
        out[i] = char(std::tolower(static_cast<unsigned char>(out[i])));
    return out;
}

Json downloadForm(const Json &posted)
{
    Json out = Json::object();
    for (auto it = posted.begin(); it != posted.end(); ++it)
        out[downloadKey(it.key())] = it.value();
    return out;
}

// Keeps `record` under `id`; false for a body that is no object with that key.
bool keep(const std::string &body, const char *idKey, std::vector<std::string> &order,
    std::map<std::string, Json> &store, std::string *id)
{
    const Json posted = Json::parse(body, nullptr, false);
    if (posted.is_discarded() || !posted.is_object() || !posted.contains(idKey)
        || !posted[idKey].is_string())
        return false;
    *id = posted[idKey].get<std::string>();
    if (!store.count(*id))
        order.push_back(*id);
    store[*id] = downloadForm(posted);
    return true;
}

struct DemoOrder {
    const char *number, *creator;
    int daysAgo;
    const char *status, *customer, *note;
    int goods[3]; // indexes of demo::demand::goods; -1 ends
};

// Approved forecast orders of three staff members (two share a product) and
// one approved purchase order whose note names no date.
const DemoOrder demoOrders[] = {
    {"SG2-DT-0101", "giamsat1", 2, "Dự trù đã duyệt", "Đơn đặt hàng dự trù của giamsat1", "", {0, 4, 6}},
    {"1312-DT-0102", "quanly2", 4, "Dự trù đã duyệt", "Đơn đặt hàng dự trù của quanly2", "", {4, 7, -1}},
    {"13181-DT-0103", "kho.dn", 6, "Dự trù đã duyệt", "Đơn đặt hàng dự trù của kho.dn", "Giao trước Tết",
        {1, 2, 5}},
    {"SG2-XNK-0201", "giamsat1", 9, "XNK Đặt hàng đã duyệt", "XNK Đặt hàng tháng nhập khẩu",
        "Tạo từ đơn dự trù đã duyệt: SG2-DT-0090, SG3-DT-0091", {3, 5, -1}},
};

Json demoOrderLines(const DemoOrder &d)
{
    Json out = Json::array();
    for (int k = 0; k < 3 && d.goods[k] >= 0; ++k) {
        const demo::demand::Good &g = demo::demand::goods[d.goods[k]];
        const long long qty = 12 + 6 * k;
        Json l;
        l["uid"] = std::string(d.number) + "-CT" + std::to_string(k + 1);
        l["soPhieu"] = d.number;
        l["trangThai"] = "Nháp";
        l["tenHang"] = g.name;
        l["maHang"] = g.sku;
        l["donViTinh"] = g.unit;
        l["soLuongYeuCau"] = double(qty);
        l["donGia"] = g.price;
        l["thanhTien"] = g.price * qty;
        l["soLuongThucGiao"] = 0.0;
        l["chiNhanh"] = "SG";
        l["idHang"] = g.uid;
        l["soLuongKhachNhan"] = 0.0;
        l["duyet"] = "Chưa xong";
        l["phanTramVAT"] = k == 1 ? 8 : 10;
        l["vat"] = g.price * qty * (k == 1 ? 8 : 10) / 100;
        l["tenKhachHang"] = d.customer;
        l["updateTime"] = demo::demand::daysAgo(d.daysAgo) + " 09:00:00";
        out.push_back(l);
    }
    return out;
}

// The order's totals are its lines': the amounts, and the VAT of each line at its rate.
Json demoOrder(const DemoOrder &d)
{
    const std::string number = d.number, creator = d.creator, status = d.status, customer = d.customer,
                      note = d.note;
    const int daysAgo = d.daysAgo;
    long long total = 0, vat = 0;
    for (const Json &l : demoOrderLines(d)) {
        total += l["thanhTien"].get<long long>();
        vat += l["vat"].get<long long>();
    }
    Json o;
    o["soPhieu"] = number;
    o["nguoiTao"] = creator;
    o["ngay"] = demo::demand::daysAgo(daysAgo);
    o["tenKhachHang"] = customer;
    o["tenKhachHang2"] = customer;
    o["tapKH"] = "KH Truyền thống";
    o["thoiGianDatHang"] = "SG";
    o["ngayYeuCauGiao"] = demo::demand::daysAgo(daysAgo - 7);
    o["thoiGianCapNhatTrangThai"] = demo::demand::daysAgo(daysAgo) + " 09:00:00";
    o["phuongThucThanhToan"] = "Chuyển khoản";
    o["tongTien"] = total;
    o["vat10"] = vat;
    o["tongCong"] = total + vat;
    o["phuongThucGiaoHang"] = "VXGROUP";
    o["ghiChu"] = note;
    o["trangThai"] = status;
    return o;
}

void installHotelSubmit(httplib::Server &server, demo::Context &)
{
    server.Post("/hoteldonhangmoi", [](const httplib::Request &req, httplib::Response &res) {
        auto &u = uploads();
        std::string number;
        {
            std::lock_guard lock(u.mutex);
            if (!keep(req.body, "SoPhieu", u.orderNumbers, u.orders, &number)) {
                res.status = 400;
                res.set_content("Dữ liệu đơn hàng không hợp lệ", "text/plain; charset=utf-8");
                return;
            }
            const Json &o = u.orders[number];
            demo::setHotelOrderStatus(number, o.value("trangThai", std::string()));
        }
        res.status = 200;
        res.set_content("OK", "text/plain; charset=utf-8");
    });
    server.Post("/hotelchitietdonmoi", [](const httplib::Request &req, httplib::Response &res) {
        auto &u = uploads();
        std::string uid;
        std::lock_guard lock(u.mutex);
        if (!keep(req.body, "UID", u.lineIds, u.lines, &uid)) {
            res.status = 400;
            res.set_content("Dữ liệu chi tiết đơn không hợp lệ", "text/plain; charset=utf-8");
            return;
        }
        res.status = 200;
        res.set_content("OK", "text/plain; charset=utf-8");
    });
}

} // namespace

namespace demo {

bool hotelOrderUploaded(const std::string &number)
{
    auto &u = uploads();
    std::lock_guard lock(u.mutex);
    return u.orders.count(number) > 0;
}

bool hotelOrderLineUploaded(const std::string &uid)
{
    auto &u = uploads();
    std::lock_guard lock(u.mutex);
    return u.lines.count(uid) > 0;
}

nlohmann::ordered_json moreHotelOrders()
{
    Json out = Json::array();
    for (const DemoOrder &d : demoOrders)
        if (!hotelOrderUploaded(d.number))
            out.push_back(demoOrder(d));
    std::vector<Json> posted;
    {
        auto &u = uploads();
        std::lock_guard lock(u.mutex);
        for (const std::string &number : u.orderNumbers)
            posted.push_back(u.orders[number]);
    }
    for (Json &o : posted)
        out.push_back(std::move(o));
    for (Json &o : out) {
        const std::string number = o["soPhieu"].get<std::string>();
        o["trangThai"] = hotelOrderStatus(number, o.value("trangThai", std::string()));
    }
    Json kept = Json::array();
    for (Json &o : out)
        if (!hotelOrderDeleted(o["soPhieu"].get<std::string>()))
            kept.push_back(std::move(o));
    return kept;
}

nlohmann::ordered_json moreHotelOrderLines()
{
    Json out = Json::array();
    for (const DemoOrder &d : demoOrders)
        for (Json &l : demoOrderLines(d))
            if (!hotelOrderLineUploaded(l["uid"].get<std::string>()))
                out.push_back(std::move(l));
    auto &u = uploads();
    std::lock_guard lock(u.mutex);
    for (const std::string &uid : u.lineIds)
        out.push_back(u.lines[uid]);
    return out;
}

} // namespace demo

static demo::Routes hotelSubmitRoutes("hotel_submit", installHotelSubmit);
