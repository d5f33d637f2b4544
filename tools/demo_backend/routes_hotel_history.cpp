// Hotel supply: the whole order history behind the business figures screen,
// longer than the hub's order download: orders over the last 120 days
// (counted back from today, so every period of the screen has some), most
// of them completed, with their lines over the demo catalogue's goods, and
// the longer completed business and quotations of hotel_demand.h.

#include <cstdio>
#include <ctime>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "hotel_customers.h"
#include "hotel_demand.h"

namespace {

using historyJson = nlohmann::ordered_json;

struct HistoryGood {
    const char *uid, *sku, *name, *unit;
    long long price;
};

// historyGood picks by `% 8`, so the number of rows and that divisor must change together.
const HistoryGood historyGoods[] = {
    {"HS001", "KD-250", "Kem đánh răng 250g", "Tuýp", 9500},
    {"HS002", "DG-30", "Dầu gội 30ml", "Chai", 4200},
    {"HS003", "XB-20", "Xà bông cục 20g", "Bánh", 2100},
    {"HS004", "BC-01", "Bàn chải đánh răng", "Cái", 3800},
    {"HS005", "KT-01", "Khăn tắm 70x140", "Cái", 98000},
    {"HS006", "DP-01", "Dép đi trong phòng", "Đôi", 12500},
    {"HS007", "GV-05", "Giấy vệ sinh cuộn lớn", "Cuộn", 18000},
    {"HS008", "NR-01", "Nước rửa tay 500ml", "Chai", 45000},
};
// These names equal `tenDuAn` of seeded customers, which is how fillOrder finds the phone, address
// and tax number for a history order.
const char *historyCustomers[] = {"Khách sạn Hoa Sen", "Khách sạn Sông Hồng", "Resort Ánh Dương"};
// Orders lie two days apart, so 60 of them reach from today back to 118 days ago.
constexpr int HistoryOrders = 60;

// The local day `daysAgo` before today and a time of day, "yyyy-MM-dd HH:mm:ss".
std::string historyTime(int daysAgo, int hour)
{
    const std::time_t now = std::time(nullptr) - std::time_t(daysAgo) * 86400;
    std::tm local {};
    localtime_r(&now, &local);
    char buf[32];
    // The hour is printed as given, and the minute comes from the day: 10 days ago gives 70 % 60,
    // minute 10.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:00", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, hour, (daysAgo * 7) % 60);
    return buf;
}

std::string historyNumber(int n) { return "LS" + std::to_string(24000 + n); }

// Stays within 5 to 44. Order 1 has the quantities 8, 15 and 22 on its three lines.
long long historyQuantity(int n, int k) { return 5 + (n * 3 + k * 7) % 40; }

// Steps of 3 around 8 goods keep the three lines of an order on different products: order 1 takes
// indexes 5, 0 and 3, that is HS006, HS001 and HS004.
const HistoryGood &historyGood(int n, int k) { return historyGoods[(n * 5 + k * 3) % 8]; }

// Builds the headers from the same historyGood and historyQuantity that historyLines uses, so
// totals and lines agree without being stored. Dates are counted from the moment of the request.
historyJson historyOrders(const std::string &user)
{
    historyJson out = historyJson::array();
    for (int n = 0; n < HistoryOrders; ++n) {
        const int daysAgo = n * 2;
        long long total = 0;
        // For order 1 this is 12500 * 8 + 9500 * 15 + 3800 * 22 = 326100.
        for (int k = 0; k < 3; ++k)
            total += historyGood(n, k).price * historyQuantity(n, k);
        historyJson o;
        o["soPhieu"] = historyNumber(n);
        o["nguoiTao"] = user;
        // The first ten characters are the date part, "yyyy-MM-dd".
        o["ngay"] = historyTime(daysAgo + 1, 8).substr(0, 10);
        o["tenKhachHang"] = historyCustomers[n % 3];
        o["thoiGianDatHang"] = historyTime(daysAgo + 1, 8);
        // The status changes the day after the order was placed, at an hour from 9 to 16.
        o["thoiGianCapNhatTrangThai"] = historyTime(daysAgo, 9 + n % 8);
        o["phuongThucThanhToan"] = "Chuyển khoản";
        demo::demand::setTotals(o, total);
        // Orders 3, 10, 17 and so on up to 59 stay at "Duyệt", 9 of the 60. historyLines repeats
        // this test, and the two must match or an order and its lines would show different
        // statuses.
        o["trangThai"] = n % 7 == 3 ? "Duyệt" : "Hoàn thành";
        out.push_back(o);
    }
    for (historyJson &o : demo::demand::orders(user))
        out.push_back(std::move(o));
    return out;
}

// Three lines for each generated order, joined to it by historyNumber(n). The line id combines
// both counters, so LSCT1_2 is the third line of order 1.
historyJson historyLines()
{
    historyJson out = historyJson::array();
    for (int n = 0; n < HistoryOrders; ++n)
        for (int k = 0; k < 3; ++k) {
            const HistoryGood &g = historyGood(n, k);
            const long long qty = historyQuantity(n, k);
            historyJson l = demo::demand::goodLine("LSCT" + std::to_string(n) + "_" + std::to_string(k),
                historyNumber(n), n % 7 == 3 ? "Duyệt" : "Hoàn thành", g, qty);
            l["chiNhanh"] = historyCustomers[n % 3];
            l["idHang"] = g.uid;
            l["phanTramVAT"] = 10;
            l["tenKhachHang"] = historyCustomers[n % 3];
            out.push_back(l);
        }
    // The list is a temporary that lives until the loop ends, so its elements can be moved out
    // instead of copied.
    for (historyJson &l : demo::demand::completedLines())
        out.push_back(std::move(l));
    return out;
}

void historyReply(httplib::Response &res, const historyJson &body)
{
    res.status = 200;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

void installHotelHistory(httplib::Server &server, demo::Context &context)
{
    const auto signedOnly = [&context](auto reply) { return demo::signedOnly(context, reply); };
    server.Get(R"(/hoteldonhangall/(.*))", signedOnly([](const httplib::Request &req, httplib::Response &res) {
        historyJson orders = historyOrders(req.matches[1]);
        // historyOrders puts a date and time in `thoiGianDatHang`; fillBranch replaces it with a
        // branch code chosen by the user in the path, who is the order's `nguoiTao`.
        for (historyJson &o : orders) {
            demo::customers::fillOrder(o);
            demo::customers::fillBranch(o);
        }
        historyReply(res, orders);
    }));
    // The path text is matched but not read here, so the generated lines are the same for every
    // user.
    server.Get(R"(/hotelchitietdonall/(.*))", signedOnly([](const httplib::Request &, httplib::Response &res) {
        historyReply(res, historyLines());
    }));
}

} // namespace

static demo::Routes hotelHistoryRoutes("hotel_history", installHotelHistory);
