// Hotel-supply order actions: approve, send, delete and the warehouse's status
// move, and a stand-in for the hosted app-builder service's "Edit" action
// under /appbuilder. Each changes the demo order's status (or drops it); the
// hub sees the change at its next download.

#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "demo.h"
#include "hotel_order_status.h"

namespace {

struct HotelOrderState {
    std::mutex mutex;
    std::map<std::string, std::string> status;
    std::set<std::string> deleted;
};

HotelOrderState &hotelOrderState()
{
    static HotelOrderState state;
    return state;
}

const std::map<std::string, std::string> approvedFrom {{"Gửi", "Duyệt"}, {"Gửi Xuất Nội bộ", "Xuất Nội bộ xong"},
    {"Dự trù", "Dự trù đã duyệt"}, {"XNK Đặt hàng", "XNK Đặt hàng đã duyệt"}};
const std::map<std::string, std::string> sentFrom {{"Chưa xong", "Gửi"}, {"Xuất Nội bộ", "Gửi Xuất Nội bộ"}};
const std::map<std::string, std::string> movedFrom {{"Duyệt", "Cần xuất"}, {"Cần xuất", "Đang xử lý"},
    {"Đang xử lý", "Hoàn thành"}, {"Xuất Nội bộ xong", "Hoàn thành"}};

// Moves a known order by the table; false when the demo has no such order.
bool hotelMove(const std::string &number, const std::map<std::string, std::string> &table)
{
    auto &state = hotelOrderState();
    std::lock_guard lock(state.mutex);
    const auto it = state.status.find(number);
    if (it == state.status.end() || state.deleted.count(number))
        return false;
    const auto next = table.find(it->second);
    if (next != table.end())
        it->second = next->second;
    return true;
}

void installHotelOrders(httplib::Server &server, demo::Context &)
{
    const auto action = [](const std::map<std::string, std::string> *table) {
        return [table](const httplib::Request &req, httplib::Response &res) {
            const std::string number = req.matches[1];
            bool known = false;
            if (table) {
                known = hotelMove(number, *table);
            } else {
                auto &state = hotelOrderState();
                std::lock_guard lock(state.mutex);
                known = state.status.count(number) > 0;
                if (known)
                    state.deleted.insert(number);
            }
            res.status = known ? 200 : 404;
            res.set_content(known ? "OK" : "Không tìm thấy đơn hàng", "text/plain; charset=utf-8");
        };
    };
    server.Get(R"(/hoteldonhangduyet/(.+))", action(&approvedFrom));
    server.Get(R"(/hoteldonhanggui/(.+))", action(&sentFrom));
    server.Get(R"(/hoteldonhangchuyen/(.+))", action(&movedFrom));
    server.Get(R"(/hoteldonhangxoa/(.+))", action(nullptr));

    // The row value is the number alone (the order list approves) or the
    // number followed by the status key (the summaries move it on).
    server.Post(R"(/appbuilder/api/v2/apps/([^/]+)/tables/DonHang/Action)",
                [](const httplib::Request &req, httplib::Response &res) {
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (req.get_header_value("applicationAccessKey").empty() || body.is_discarded()
            || body.value("Action", "") != "Edit" || !body.contains("Rows") || !body["Rows"].is_array()) {
            res.status = 400;
            return;
        }
        for (const auto &row : body["Rows"]) {
            const std::string number = row.value("Số phiếu", "");
            const std::string value = row.value("Phương thức giao hàng", "");
            hotelMove(number, value == number ? approvedFrom : movedFrom);
        }
        res.status = 200;
        res.set_content(R"({"Rows":[]})", "application/json");
    });
}

} // namespace

namespace demo {

std::string hotelOrderStatus(const std::string &number, const std::string &base)
{
    auto &state = hotelOrderState();
    std::lock_guard lock(state.mutex);
    return state.status.emplace(number, base).first->second;
}

bool hotelOrderDeleted(const std::string &number)
{
    auto &state = hotelOrderState();
    std::lock_guard lock(state.mutex);
    return state.deleted.count(number) > 0;
}

void setHotelOrderStatus(const std::string &number, const std::string &status)
{
    auto &state = hotelOrderState();
    std::lock_guard lock(state.mutex);
    state.status[number] = status;
    state.deleted.erase(number);
}

} // namespace demo

static demo::Routes hotelOrderRoutes("hotel_orders", installHotelOrders);
