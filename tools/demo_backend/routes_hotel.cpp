// Hotel supply: the hub's ten table downloads with a small demo business
// (orders and their lines, goods, two warehouses with areas and locations,
// batches, stock, transactions and deliveries). Every list is the whole
// table, whatever stamp the program sends.

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

#include "delivery_store.h"
#include "demo.h"
#include "hotel_customers.h"
#include "hotel_demand.h"
#include "hotel_goods_store.h"
#include "hotel_order_status.h"
#include "warehouse_input_store.h"

namespace {

using hotelJson = nlohmann::ordered_json;

// The pointers refer to string literals, which live for the whole run, so rows can be passed by
// reference and never need freeing.
struct HotelGood {
    const char *uid, *sku, *name, *brand, *unit;
    long long price;
};

// The row order matters: orders and lines pick goods by (n + k) % 8, and hotelGoodsList() matches
// its category, colour and supplier arrays by position. A new row needs an entry in each of those
// arrays and a new modulus.
const HotelGood hotelGoods[] = {
    {"HS001", "KD-250", "Kem đánh răng 250g", "Sao Mai", "Tuýp", 9500},
    {"HS002", "DG-30", "Dầu gội 30ml", "Hoa Sen", "Chai", 4200},
    {"HS003", "XB-20", "Xà bông cục 20g", "Hoa Sen", "Bánh", 2100},
    {"HS004", "BC-01", "Bàn chải đánh răng", "Sao Mai", "Cái", 3800},
    {"HS005", "KT-01", "Khăn tắm 70x140", "Bông Việt", "Cái", 98000},
    {"HS006", "DP-01", "Dép đi trong phòng", "Bông Việt", "Đôi", 12500},
    {"HS007", "GV-05", "Giấy vệ sinh cuộn lớn", "Trúc Xanh", "Cuộn", 18000},
    {"HS008", "NR-01", "Nước rửa tay 500ml", "Trúc Xanh", "Chai", 45000},
};

// Picked by n % 3 in both the orders and their lines, so order 1 belongs to the second name and
// order 3 to the first.
const char *hotelCustomers[] = {"Khách sạn Hoa Sen", "Khách sạn Sông Hồng", "Resort Ánh Dương"};
// Picked by n % 6: order 1 starts as "Duyệt" and order 6 wraps round to "Gửi".
const char *hotelStatuses[] = {"Gửi", "Duyệt", "Dự trù", "Hoàn thành", "Gửi Xuất Nội bộ", "Xuất Nội bộ xong"};

void hotelReply(httplib::Response &res, const hotelJson &body)
{
    res.status = 200;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Joins four sources: six fixed orders, the demand history, further orders and the warehouse's
// pending ones. The deleted and uploaded checks apply to the first two here; the other two are
// appended as they come.
hotelJson hotelOrders(const std::string &user)
{
    hotelJson out = hotelJson::array();
    for (int n = 1; n <= 6; ++n) {
        long long total = 0;
        // The goods and quantities must follow the same formula as hotelOrderLines(), or an
        // order's total stops matching its lines. Order 1 is 10 x 4200 + 11 x 2100 + 12 x 3800 =
        // 110700.
        for (int k = 0; k < 3; ++k)
            total += hotelGoods[(n + k) % 8].price * (10 * n + k);
        hotelJson o;
        o["soPhieu"] = "DH2024" + std::to_string(100 + n);
        o["nguoiTao"] = user;
        o["ngay"] = "2024-05-" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        o["tenKhachHang"] = hotelCustomers[n % 3];
        o["sdtKhachHang"] = "09000000" + std::to_string(10 + n);
        o["diaChi"] = "Số " + std::to_string(n) + " Đường Lê Lợi";
        o["thoiGianDatHang"] = o["ngay"].get<std::string>() + "T08:30:00";
        o["thoiGianCapNhatTrangThai"] = o["ngay"].get<std::string>() + "T09:00:00";
        o["phuongThucThanhToan"] = "Chuyển khoản";
        demo::demand::setTotals(o, total);
        // The table's status is just the starting value handed over with the order number; the
        // reply carries whatever hotelOrderStatus returns.
        o["trangThai"] = demo::hotelOrderStatus(o["soPhieu"].get<std::string>(), hotelStatuses[n % 6]);
        const std::string number = o["soPhieu"].get<std::string>();
        if (!demo::hotelOrderDeleted(number) && !demo::hotelOrderUploaded(number))
            out.push_back(o);
    }
    // The last fourteen months' orders, which the summaries list by branch.
    for (hotelJson &o : demo::demand::orders(user)) {
        demo::customers::fillBranch(o);
        const std::string number = o["soPhieu"].get<std::string>();
        o["trangThai"] = demo::hotelOrderStatus(number, o["trangThai"].get<std::string>());
        if (!demo::hotelOrderDeleted(number) && !demo::hotelOrderUploaded(number))
            out.push_back(std::move(o));
    }
    for (hotelJson &o : demo::moreHotelOrders())
        out.push_back(std::move(o));
    for (hotelJson &o : demo::warehousePendingOrders(user))
        out.push_back(std::move(o));
    // This pass comes last so that fillOrder reaches the orders of all four sources. A source
    // appended after it would be missed.
    for (hotelJson &o : out)
        demo::customers::fillOrder(o);
    return out;
}

// Takes no user: every caller gets the same lines. They refer to the orders through the "DH2024"
// number, built the same way as in hotelOrders().
hotelJson hotelOrderLines()
{
    hotelJson out = hotelJson::array();
    for (int n = 1; n <= 6; ++n)
        for (int k = 0; k < 3; ++k) {
            // The modulus wraps at the end of the table: order 6 with k = 2 gives index 0, so line
            // CT6_2 is 62 pieces of HS001.
            const HotelGood &g = hotelGoods[(n + k) % 8];
            const int qty = 10 * n + k;
            hotelJson l = demo::demand::goodLine("CT" + std::to_string(n) + "_" + std::to_string(k),
                "DH2024" + std::to_string(100 + n), hotelStatuses[n % 6], g, qty);
            l["chiNhanh"] = hotelCustomers[n % 3];
            l["idHang"] = g.uid;
            l["phanTramVAT"] = 10;
            l["tenKhachHang"] = hotelCustomers[n % 3];
            // Checked by the line's own uid, not by its order number, so one line can be left out
            // while its neighbours stay.
            if (!demo::hotelOrderLineUploaded(l["uid"].get<std::string>()))
                out.push_back(l);
        }
    for (hotelJson &l : demo::demand::completedLines())
        if (!demo::hotelOrderLineUploaded(l["uid"].get<std::string>()))
            out.push_back(std::move(l));
    for (hotelJson &l : demo::moreHotelOrderLines())
        out.push_back(std::move(l));
    for (hotelJson &l : demo::warehousePendingLines())
        out.push_back(std::move(l));
    return out;
}

// `pictureBase` is the demo backend's own address: every other product has a
// picture there (routes_hotel_entry.cpp draws them).
hotelJson hotelGoodsList(const std::string &pictureBase)
{
    // These three arrays run parallel to hotelGoods, one entry per good in the same order; the
    // index is not checked.
    static const char *categories[] = {"Vệ sinh cá nhân", "Vệ sinh cá nhân", "Vệ sinh cá nhân", "Vệ sinh cá nhân",
        "Đồ vải", "Đồ phòng", "Giấy", "Hóa chất"};
    static const char *colours[] = {"Trắng", "Xanh dương", "Trắng", "Xanh lá cây", "Trắng", "Nâu", "Trắng", "Cam"};
    static const char *suppliers[] = {"Công ty Minh Phát", "Công ty Hòa Bình", "Công ty Hòa Bình", "Công ty Minh Phát",
        "Dệt may Thành Công", "Dệt may Thành Công", "Công ty Minh Phát", "Công ty Hòa Bình"};
    hotelJson out = hotelJson::array();
    int counter = 1;
    for (const HotelGood &g : hotelGoods) {
        // The zero-based index is taken before counter is raised below, so it still points at this
        // good's entries.
        const int at = counter - 1;
        hotelJson d;
        d["uid"] = g.uid;
        d["sku"] = g.sku;
        // The field gets the old value, but the tests further down already see the next one. For
        // HS001 the field is 1 and counter is then 2.
        d["counter"] = counter++;
        d["maNhapKho"] = std::string("NK-") + g.sku;
        d["tenSanPham"] = g.name;
        d["thuongHieu"] = g.brand;
        d["donVi"] = g.unit;
        d["xuatXu"] = "Việt Nam";
        d["phanLoai1"] = categories[at];
        d["mauSac"] = colours[at];
        d["nhaCungCap"] = suppliers[at];
        d["chatLieu"] = at == 4 ? "Cotton" : "";
        // With the raised counter, the first, third, fifth and seventh goods are true here.
        d["hangTieuHao"] = counter % 2 == 0;
        // Counter is 3, 6 and 9 for HS002, HS005 and HS008, so those three have a shelf life and
        // the text below goes with them.
        d["coThoiHan"] = counter % 3 == 0;
        d["thoiHanSuDung"] = counter % 3 == 0 ? "24 tháng" : "";
        // Even indexes are HS001, HS003, HS005 and HS007. The other goods have no hinhAnh key at
        // all, rather than an empty one.
        if (at % 2 == 0)
            d["hinhAnh"] = pictureBase + "/hotel-goods-pictures/" + g.uid + ".png";
        out.push_back(d);
    }
    return out;
}

void installHotel(httplib::Server &server, demo::Context &context)
{
    // Binds the context once for the handlers below. The parameter is auto because each handler
    // lambda has a type of its own.
    const auto signedOnly = [&context](auto reply) { return demo::signedOnly(context, reply); };
    // The captured rest of the path is the user name, which becomes the creator of the fixed
    // orders and is passed on to the demand and pending ones.
    server.Get(R"(/hoteldonhang/(.+))", signedOnly([](const httplib::Request &req, httplib::Response &res) {
        hotelReply(res, hotelOrders(req.matches[1]));
    }));
    server.Get(R"(/hotelchitietdon/(.+))", signedOnly([](const httplib::Request &, httplib::Response &res) {
        hotelReply(res, hotelOrderLines());
    }));
    server.Get("/hoteldshang/", signedOnly([](const httplib::Request &req, httplib::Response &res) {
        // The picture addresses use the Host the client asked for, so they lead back to the same
        // address it reached the demo by.
        hotelReply(res, demo::goods::withSaved(hotelGoodsList("http://" + req.get_header_value("Host"))));
    }));
    server.Get("/hotelkho/", signedOnly([](const httplib::Request &, httplib::Response &res) {
        hotelJson out = hotelJson::array({
            {{"khoHangID", "KHO1"}, {"tenKho", "Kho Tân Bình"}, {"diaChi", "12 Cộng Hòa, TP.HCM"}},
            {{"khoHangID", "KHO2"}, {"tenKho", "Kho Long Biên"}, {"diaChi", "5 Nguyễn Văn Cừ, Hà Nội"}},
        });
        for (hotelJson &k : demo::stockWarehouses())
            out.push_back(std::move(k));
        hotelReply(res, out);
    }));
    server.Get("/hotelkhuvuckho", signedOnly([](const httplib::Request &, httplib::Response &res) {
        hotelJson out = hotelJson::array();
        // Yields four areas, KHO1-A to KHO2-B. The locations and batches below build the same
        // identifiers by hand, so a change of form must be made in all three.
        for (const char *kho : {"KHO1", "KHO2"})
            for (const char *area : {"A", "B"})
                out.push_back({{"khuVucKhoID", std::string(kho) + "-" + area}, {"khoHangID", kho}});
        hotelReply(res, out);
    }));
    server.Get("/hotelkhuvuckhochitiet", signedOnly([](const httplib::Request &, httplib::Response &res) {
        hotelJson out = hotelJson::array();
        for (const char *kho : {"KHO1", "KHO2"})
            for (const char *area : {"A", "B"})
                for (int ke = 1; ke <= 2; ++ke) {
                    // The area identifier is both the parent key and the start of the location's
                    // own: KHO1-A-K1 and KHO1-A-K2, eight locations in all, with capacities 100
                    // and 200.
                    const std::string areaId = std::string(kho) + "-" + area;
                    out.push_back({{"chiTietID", areaId + "-K" + std::to_string(ke)}, {"khuVucKhoID", areaId},
                                   {"tang", "1"}, {"tangSize", "3"}, {"phong", area}, {"ke", std::to_string(ke)},
                                   {"tangKe", "2"}, {"gio", "4"}, {"noiDung", "Hàng tiêu hao"},
                                   {"viTri", areaId + " kệ " + std::to_string(ke)}, {"dungTich", 100 * ke}});
                }
        hotelReply(res, out);
    }));
    server.Get("/hotellohang/", signedOnly([](const httplib::Request &, httplib::Response &res) {
        hotelJson out = hotelJson::array();
        int n = 0;
        for (const HotelGood &g : hotelGoods) {
            ++n;
            // Odd batches go to KHO1 and even ones to KHO2, while n % 4 picks the area: batches 1
            // to 4 land in KHO1-A, KHO2-B, KHO1-B and KHO2-A, and 5 to 8 repeat that.
            const std::string kho = n % 2 ? "KHO1" : "KHO2";
            // The day is a single digit, since 1 + n % 9 runs from 2 to 9 for these eight goods;
            // the fixed "0" before it relies on that.
            out.push_back({{"loHangID", "LO" + std::to_string(n)}, {"soLuongBanDau", 500 * n},
                           {"soLuongHienTai", 400 * n}, {"ngayNhap", "2024-04-0" + std::to_string(1 + n % 9)},
                           {"ngayCapNhat", "2024-05-01"}, {"hanSuDung", 720}, {"trangThai", "Bình thường"},
                           {"maHangID", g.uid}, {"khoHangID", kho}, {"khuVucKhoID", kho + (n % 4 < 2 ? "-A" : "-B")}});
        }
        hotelReply(res, out);
    }));
    server.Get("/hoteltonkho/", signedOnly([](const httplib::Request &, httplib::Response &res) {
        hotelJson out = hotelJson::array();
        int n = 0;
        for (const HotelGood &g : hotelGoods) {
            ++n;
            // Warehouse and quantity follow the batch list above: good n has 400 x n in the same
            // warehouse as its one batch. Change both together to keep stock and batches equal.
            out.push_back({{"tonKhoID", "TK" + std::to_string(n)}, {"maHangID", g.uid},
                           {"khoHangID", n % 2 ? "KHO1" : "KHO2"}, {"soLuongHienTai", 400 * n},
                           {"soLuongDuTru", 50 * n}, {"soLuongCanXuat", 20 * n}});
        }
        hotelReply(res, out);
    }));
    server.Get("/hotelgiaodichkho/", signedOnly([](const httplib::Request &, httplib::Response &res) {
        // Three groups follow: eight fixed transactions on batches LO1 to LO8, the recent daily
        // movements, and the receipts taken in during the run. The prefixes GD, GDN, GDX and GDY
        // keep the identifiers of the first two apart.
        hotelJson out = hotelJson::array();
        for (int n = 1; n <= 8; ++n)
            out.push_back({{"giaoDichID", "GD" + std::to_string(n)}, {"ngay", "2024-05-0" + std::to_string(n)},
                           {"gio", "09:1" + std::to_string(n % 10) + ":00"}, {"nguoiDung", "kho1"}, {"trangThai", "Hoàn thành"},
                           {"loaiGiaoDich", n % 2 ? "Nhập" : "Xuất"}, {"maGiaoDich", "PX" + std::to_string(n)},
                           {"loHangID", "LO" + std::to_string(n)}, {"soLuong", 100 * n}, {"ghiChu", ""},
                           {"thucTe", 100 * n}});
        // The last five weeks: a receipt every other day and an issue every
        // day, on the warehouse map's batches (routes_aisles.cpp).
        for (int d = 0; d < 35; ++d) {
            // Only the first character of sign is tested: "+" makes a receipt at hour 8, anything
            // else an issue at hour 15. The sign itself is also sent as trangThai.
            const auto movement = [&](const char *sign, const char *prefix, int batch, int quantity) {
                // A day can have up to three movements, so the prefix is what makes the identifier
                // unique within it.
                const std::string id = prefix + std::to_string(d);
                out.push_back({{"giaoDichID", id}, {"ngay", demo::demand::daysAgo(d)},
                               {"gio", demo::demand::pastClock(d, *sign == '+' ? 8 : 15, 10 + d % 50, (d * 17) % 60)},
                               {"nguoiDung", "kho1"}, {"trangThai", sign},
                               {"loaiGiaoDich", *sign == '+' ? "Nhập" : "Xuất"}, {"maGiaoDich", id},
                               {"loHangID", "LO-" + std::to_string(1001 + batch)}, {"soLuong", quantity},
                               {"ghiChu", ""}, {"thucTe", quantity}});
            };
            // Batches stay within 0 to 32 and quantities within 20 to 49. For d = 2 this is GDN2:
            // batch 10, sent as LO-1011, with 34 pieces.
            if (d % 2 == 0)
                movement("+", "GDN", (d * 5) % 33, 20 + (d * 7) % 30);
            // Multiples of three modulo 12 give just 0, 3, 6 and 9, so the daily issues keep
            // drawing on LO-1001, LO-1004, LO-1007 and LO-1010.
            movement("-", "GDX", (d * 3) % 12, 10 + (d * 11) % 25);
            // The batch alternates between 28 and 29: d = 0 takes 5 pieces from LO-1029 and d = 4
            // takes 9 from LO-1030.
            if (d % 4 == 0) // the second warehouse's batches are the last ones
                movement("-", "GDY", 28 + (d / 4) % 2, 5 + d % 10);
        }
        for (hotelJson &t : demo::receivedTransactions())
            out.push_back(std::move(t));
        hotelReply(res, out);
    }));
    server.Get("/hotelgiaohang/", signedOnly([](const httplib::Request &, httplib::Response &res) {
        // The fixed deliveries belong to orders DH2024101 to DH2024103, each dated the day after
        // its order.
        hotelJson out = hotelJson::array();
        for (int n = 1; n <= 3; ++n)
            out.push_back({{"uid", "GH" + std::to_string(n)}, {"soPhieu", "DH2024" + std::to_string(100 + n)},
                           {"nguoiGiao", "taixe1"}, {"ngay", "2024-05-0" + std::to_string(n + 1)},
                           {"gio", "14:00:00"}, {"ghiChu", "Đã giao đủ"}, {"hinhAnh", ""}, {"hinhAnh2", ""},
                           {"dinhVi", "Sai vi tri"}});
        // The loop works on the returned copy, which lives until the loop ends, so moving rows out
        // is fine. Proofs carry the same nine keys as the fixed rows; a key added to one belongs
        // in the other.
        for (auto &row : demo::delivery_store::confirmedProofs())
            out.push_back(std::move(row));
        hotelReply(res, out);
    }));
}

} // namespace

// Constructed during static initialisation, which is how installHotel, local to this file, gets
// handed over; nothing here calls it directly.
static demo::Routes hotelRoutes("hotel", installHotel);
