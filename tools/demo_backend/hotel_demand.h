#pragma once

// Hotel supply: the demo's steady business, dated back from today so the
// trend, KPI and figures screens always have something to show:
// - completed orders twice a month over 14 months for the two warehouses
//   as branches (a branch's stock is found by its warehouse id), each with
//   four goods lines whose quantities rise or fall by product;
// - this month's quotations for the demo customers, with requested delivery
//   dates near and far.
// - the sales and import/export business of trends_sales_demand.h.
// Both the hub's order download and the whole history carry them, so
// whichever filled the tables last, the lines still match their orders.

#include <cstdio>
#include <iterator>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "trends_sales_demand.h"

namespace demo::demand {

using Json = nlohmann::ordered_json;

struct Good {
    const char *uid, *sku, *name, *unit;
    long long price;
    int base, slope; // quantity = base + slope · months since the first month
};

inline const Good goods[] = {
    {"HS001", "KD-250", "Kem đánh răng 250g", "Tuýp", 9500, 60, 3},
    {"HS002", "DG-30", "Dầu gội 30ml", "Chai", 4200, 120, 5},
    {"HS003", "XB-20", "Xà bông cục 20g", "Bánh", 2100, 150, -4},
    {"HS004", "BC-01", "Bàn chải đánh răng", "Cái", 3800, 80, 1},
    {"HS005", "KT-01", "Khăn tắm 70x140", "Cái", 98000, 20, 0},
    {"HS006", "DP-01", "Dép đi trong phòng", "Đôi", 12500, 70, -3},
    {"HS007", "GV-05", "Giấy vệ sinh cuộn lớn", "Cuộn", 18000, 90, 2},
    {"HS008", "NR-01", "Nước rửa tay 500ml", "Chai", 45000, 25, 1},
};
inline const char *branches[] = {"KHO1", "KHO2"};
inline const char *customers[] = {"Khách sạn Hoa Sen", "Khách sạn Sông Hồng", "Resort Ánh Dương", "Tòa nhà VX Tower"};
constexpr int Months = 14;
constexpr int LinesPerOrder = 4;

// The local time `monthsAgo` months before this month on `day` at `hour`,
// never later than now.
inline std::tm monthDay(int monthsAgo, int day, int hour)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::tm at = local;
    at.tm_mon -= monthsAgo;
    at.tm_mday = day;
    at.tm_hour = hour;
    at.tm_min = 15;
    at.tm_sec = 0;
    at.tm_isdst = -1;
    const std::time_t t = std::mktime(&at);
    if (t > now) {
        at = local;
        at.tm_min = 0;
        at.tm_sec = 0;
        if (at.tm_hour > 0)
            at.tm_hour -= 1;
    }
    return at;
}

inline std::tm daysLater(std::tm at, int days)
{
    at.tm_mday += days;
    at.tm_isdst = -1;
    std::mktime(&at);
    return at;
}

inline std::string dateText(const std::tm &t)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buf;
}

// The local day `days` before today, "yyyy-MM-dd".
inline std::string daysAgo(int days)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    local.tm_hour = 12;
    return dateText(daysLater(local, -days));
}

// "HH:mm:ss" of a moment `days` before today at that time of day; today's
// times still to come are drawn closer to midnight, in the same order, so that
// none is later than now.
inline std::string pastClock(int days, int hour, int minute, int second = 0)
{
    long secs = hour * 3600L + minute * 60L + second;
    if (days == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        const long sofar = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
        if (secs > sofar)
            secs = secs * sofar / 86400;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

// The same moment as "HH:MM".
inline std::string pastHourMinute(int days, int hour, int minute)
{
    return pastClock(days, hour, minute).substr(0, 5);
}

inline std::string timeText(const std::tm &t, char separator)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
        separator, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

struct Order {
    int index, monthsAgo, branch, half;
};

inline constexpr int OrderCount = Months * 2 * 2;

inline Order order(int i)
{
    return {i, i / 4, (i / 2) % 2, i % 2};
}

inline std::string orderNumber(int i) { return "XH" + std::to_string(25000 + i); }

inline std::tm orderTime(const Order &o) { return monthDay(o.monthsAgo, o.half ? 18 : 4 + o.branch * 2, 9 + o.branch); }

inline const Good &lineGood(const Order &o, int k) { return goods[(o.index * 3 + k * 2 + o.branch) % 8]; }

inline long long lineQuantity(const Order &o, int k)
{
    const Good &g = lineGood(o, k);
    const long long q = g.base + g.slope * (Months - 1 - o.monthsAgo) + (o.index * 7 + k * 5) % 11 - 5;
    return q < 1 ? 1 : q;
}

// The columns every order line shares, in the wire order of the line lists;
// `G` is any of the demo's goods (uid, sku, name, unit, price).
template <typename G>
Json goodLine(const std::string &uid, const std::string &number, const char *status, const G &g, long long qty)
{
    Json l;
    l["uid"] = uid;
    l["soPhieu"] = number;
    l["trangThai"] = status;
    l["tenHang"] = g.name;
    l["maHang"] = g.sku;
    l["donViTinh"] = g.unit;
    l["soLuongYeuCau"] = qty;
    l["donGia"] = g.price;
    l["thanhTien"] = g.price * qty;
    return l;
}

// An order's sum, its 10 % VAT and their total, in the order the lists carry them.
inline void setTotals(Json &order, long long total)
{
    order["tongTien"] = total;
    order["vat10"] = total / 10;
    order["tongCong"] = total + total / 10;
}

inline Json completedOrders(const std::string &user)
{
    Json out = Json::array();
    for (int i = 0; i < OrderCount; ++i) {
        const Order o = order(i);
        long long total = 0;
        for (int k = 0; k < LinesPerOrder; ++k)
            total += lineGood(o, k).price * lineQuantity(o, k);
        const std::tm at = orderTime(o);
        Json j;
        j["soPhieu"] = orderNumber(i);
        j["nguoiTao"] = user;
        j["ngay"] = dateText(at);
        j["tenKhachHang"] = customers[i % 3];
        j["thoiGianDatHang"] = timeText(at, ' ');
        j["thoiGianCapNhatTrangThai"] = timeText(at, ' ');
        j["ngayYeuCauGiao"] = dateText(daysLater(at, 3));
        j["phuongThucThanhToan"] = "Chuyển khoản";
        setTotals(j, total);
        j["trangThai"] = "Hoàn thành";
        out.push_back(j);
    }
    return out;
}

inline Json quotationLines();

// The lines of every demand order: the completed ones', the quotations' and
// the sales and import/export ones'.
inline Json completedLines()
{
    Json out = Json::array();
    for (int i = 0; i < OrderCount; ++i) {
        const Order o = order(i);
        const std::tm at = orderTime(o);
        for (int k = 0; k < LinesPerOrder; ++k) {
            const Good &g = lineGood(o, k);
            const long long qty = lineQuantity(o, k);
            Json l = goodLine("XHCT" + std::to_string(i) + "_" + std::to_string(k), orderNumber(i),
                "Hoàn thành", g, qty);
            l["soLuongThucGiao"] = qty;
            l["chiNhanh"] = branches[o.branch];
            l["idHang"] = g.uid;
            l["duyet"] = "Hoàn thành";
            l["phanTramVAT"] = 10;
            l["tenKhachHang"] = customers[i % 3];
            l["updateTime"] = timeText(at, 'T');
            out.push_back(l);
        }
    }
    for (Json &l : quotationLines())
        out.push_back(std::move(l));
    for (Json &l : sales::lines())
        out.push_back(std::move(l));
    return out;
}

// This month's quotations, one or two per customer; the second customer
// also had one two months ago, so its first quotation is not this month's.
// Each quotes three goods; its total is what its lines add up to.
struct Quote {
    int customer, monthsAgo, day, deliveryDays;
};
inline const Quote quotes[] = {
    {0, 0, 1, 20}, {1, 2, 10, 30}, {1, 0, 2, 55}, {2, 0, 1, 45}, {3, 0, 3, 15}, {0, 0, 5, 60},
};
constexpr int QuoteLines = 3;

inline std::string quoteNumber(int n) { return "BG" + std::to_string(26000 + n); }

inline const Good &quoteGood(int n, int k) { return goods[(n * 3 + k * 5) % 8]; }

inline long long quoteQuantity(int n, int k) { return 20 + (n * 11 + k * 17) % 60; }

inline Json quotations(const std::string &user)
{
    Json out = Json::array();
    for (int n = 0; n < int(std::size(quotes)); ++n) {
        const Quote &q = quotes[n];
        const std::tm at = monthDay(q.monthsAgo, q.day, 10);
        long long total = 0;
        for (int k = 0; k < QuoteLines; ++k)
            total += quoteGood(n, k).price * quoteQuantity(n, k);
        Json j;
        j["soPhieu"] = quoteNumber(n);
        j["nguoiTao"] = user;
        j["ngay"] = dateText(at);
        j["tenKhachHang"] = customers[q.customer];
        j["thoiGianDatHang"] = timeText(at, ' ');
        j["thoiGianCapNhatTrangThai"] = timeText(at, ' ');
        j["ngayYeuCauGiao"] = dateText(daysLater(at, q.deliveryDays));
        j["phuongThucThanhToan"] = "Chuyển khoản";
        setTotals(j, total);
        j["trangThai"] = "Báo giá";
        out.push_back(j);
    }
    return out;
}

// The quoted goods: no branch and no approval, so neither the branch lists
// nor the demand forecasts count them.
inline Json quotationLines()
{
    Json out = Json::array();
    for (int n = 0; n < int(std::size(quotes)); ++n)
        for (int k = 0; k < QuoteLines; ++k) {
            const Good &g = quoteGood(n, k);
            const long long qty = quoteQuantity(n, k);
            Json l = goodLine("BGCT" + std::to_string(n) + "_" + std::to_string(k), quoteNumber(n),
                "Báo giá", g, qty);
            l["idHang"] = g.uid;
            l["phanTramVAT"] = 10;
            l["tenKhachHang"] = customers[quotes[n].customer];
            out.push_back(l);
        }
    return out;
}

// Every demand order of `user`: the completed ones, then the quotations.
inline Json orders(const std::string &user)
{
    Json out = completedOrders(user);
    for (Json &q : quotations(user))
        out.push_back(std::move(q));
    for (Json &o : sales::orders(user))
        out.push_back(std::move(o));
    return out;
}

} // namespace demo::demand
