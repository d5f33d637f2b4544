// Hotel-supply warehouse map: the demo's floors, rooms and shelves with fill
// levels and the batches stored on them, the fill-level save and the batch
// move. Route groups install in file-name order, so these lists answer
// before the plainer ones of routes_hotel.cpp for the same paths.

#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"
#include "warehouse_input_store.h"
#include "warehouse_stock.h"
#include "hotel_demand.h"

namespace {

using aisleJson = nlohmann::ordered_json;

struct AisleStore {
    std::mutex mutex;
    aisleJson locations = aisleJson::array();
};

AisleStore &aisles()
{
    static AisleStore store;
    return store;
}

// Every demo warehouse has floors (its storage areas): KHO1 two, KHO2 one,
// the branch warehouses HN two, HN2 one, SG two. Each floor: rooms with a few
// shelves, some split into levels, at grid positions "X-Y" of a 6 × 4 floor.
// The batches on them seed the run's stock (warehouse_stock.h).
void seedAisles(AisleStore &s)
{
    aisleJson batches = aisleJson::array();
    struct Shelf {
        const char *floor, *room, *shelf;
        int levels; // 0: the whole shelf
        const char *position;
        int fill;
    };
    const Shelf shelves[] = {
        { "KHO1-T1", "P1", "A", 3, "1-1", 35 }, { "KHO1-T1", "P1", "B", 0, "3-1", 85 },
        { "KHO1-T1", "P1", "C", 2, "5-1", 60 }, { "KHO1-T1", "P1", "D", 0, "1-3", 10 },
        { "KHO1-T1", "P2", "E", 2, "2-2", 50 }, { "KHO1-T1", "P2", "F", 0, "4-2", 95 },
        { "KHO1-T2", "P3", "G", 3, "1-1", 20 }, { "KHO1-T2", "P3", "H", 0, "2-3", 70 },
        { "KHO2-T1", "P1", "K", 2, "1-1", 40 }, { "KHO2-T1", "P1", "L", 0, "3-2", 100 },
        { "HN-A", "P1", "M", 2, "1-1", 45 }, { "HN-A", "P1", "N", 0, "3-1", 75 },
        { "HN-B", "P2", "O", 0, "2-2", 30 }, { "HN2-A", "P1", "Q", 2, "1-2", 55 },
        { "SG-A", "P1", "R", 3, "1-1", 65 }, { "SG-A", "P2", "T", 0, "4-3", 90 },
        { "SG-B", "P3", "S", 0, "2-1", 20 },
    };
    int n = 0;
    for (const Shelf &sh : shelves) {
        const int count = sh.levels == 0 ? 1 : sh.levels;
        for (int level = 1; level <= count; ++level) {
            const std::string id = std::string(sh.floor) + "-" + sh.shelf + std::to_string(level);
            aisleJson row;
            row["chiTietID"] = id;
            row["khuVucKhoID"] = sh.floor;
            const std::string floor = sh.floor;
            const std::string warehouse = floor.substr(0, floor.find('-'));
            row["tang"] = floor.substr(floor.find('-') + 1);
            row["tangSize"] = "6-4";
            row["phong"] = sh.room;
            row["ke"] = sh.shelf;
            row["tangKe"] = sh.levels == 0 ? aisleJson("Chung") : aisleJson(std::to_string(level));
            row["gio"] = "G" + std::to_string(level);
            row["noiDung"] = level == 1 ? aisleJson("Hàng tiêu hao phòng khách") : aisleJson(nullptr);
            row["viTri"] = sh.position;
            row["dungTich"] = (sh.fill + 10 * (level - 1)) % 105;
            s.locations.push_back(row);
            // One or two batches on most locations.
            for (int b = 0; b < 1 + n % 2; ++b) {
                ++n;
                aisleJson batch;
                batch["loHangID"] = "LO-" + std::to_string(1000 + n);
                const double received = 50.0 * (2 + n % 4);
                const double left = n % 7 == 0 ? 0.0 : 12.5 * (1 + n % 5);
                batch["soLuongBanDau"] = received;
                batch["soLuongHienTai"] = left;
                // Received back from today: every fourth batch past its shelf
                // life, every fourth near it, the rest fresh or lying idle.
                static const int receivedDaysAgo[] = { 300, 325, 20, 140 };
                static const int shelfMonths[] = { 6, 12, 24, 24 };
                batch["ngayNhap"] = demo::demand::daysAgo(receivedDaysAgo[n % 4] + (n % 9) * 3);
                batch["ngayCapNhat"] = demo::demand::daysAgo(n % 9) + " 09:30:00";
                batch["hanSuDung"] = shelfMonths[n % 4] + (n % 4 >= 2 ? n % 12 : 0);
                // The state follows what is left: none, a quarter of the receipt or less, more.
                batch["trangThai"] = left == 0 ? "Hết hàng"
                    : left <= received / 4     ? "Sắp hết"
                    : n % 2                    ? "Còn hàng"
                                               : "Bình thường";
                batch["maHangID"] = "HS00" + std::to_string(1 + n % 8);
                batch["khoHangID"] = warehouse;
                batch["khuVucKhoID"] = n % 3 == 0 ? aisleJson(sh.floor) : aisleJson(id);
                batches.push_back(batch);
            }
        }
    }
    demo::stock::seed(std::move(batches));
}

void aisleReply(httplib::Response &res, const aisleJson &body, int status = 200)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

static demo::Routes aisleRoutes("aisles", [](httplib::Server &server, demo::Context &context) {
    seedAisles(aisles());
    const auto signedOnly = [&context](auto reply) { return demo::signedOnly(context, reply); };
    server.Get("/hotelkhuvuckho", signedOnly([](const httplib::Request &, httplib::Response &res) {
        aisleJson out = aisleJson::array();
        for (const char *floor : { "KHO1-T1", "KHO1-T2", "KHO2-T1" })
            out.push_back({ { "khuVucKhoID", floor }, { "khoHangID", std::string(floor).substr(0, 4) } });
        for (aisleJson &a : demo::stockWarehouseAreas())
            out.push_back(std::move(a));
        aisleReply(res, out);
    }));
    server.Get("/hotelkhuvuckhochitiet", signedOnly([](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(aisles().mutex);
        aisleReply(res, aisles().locations);
    }));
    server.Get("/hotellohang/", signedOnly([](const httplib::Request &, httplib::Response &res) {
        aisleReply(res, demo::stock::batches());
    }));
    // The map's saves carry no credentials.
    server.Post(R"(/hotelaisle/([^/]+))", [](const httplib::Request &req, httplib::Response &res) {
        const std::string id = req.matches[1];
        const aisleJson body = aisleJson::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.contains("dungTich") || !body["dungTich"].is_number_integer()) {
            aisleReply(res, { { "error", "invalid body" } }, 400);
            return;
        }
        std::lock_guard lock(aisles().mutex);
        for (aisleJson &row : aisles().locations)
            if (row["chiTietID"] == id) {
                row["dungTich"] = body["dungTich"];
                aisleReply(res, row);
                return;
            }
        aisleReply(res, { { "error", "Item not found" } }, 404);
    });
    server.Post(R"(/chuyenlohang/([^/]+)/([^/]+))", [](const httplib::Request &req, httplib::Response &res) {
        const std::string batch = req.matches[1];
        const std::string target = req.matches[2];
        bool known = false;
        {
            std::lock_guard lock(aisles().mutex);
            for (const aisleJson &row : aisles().locations)
                known |= row["chiTietID"] == target;
        }
        // Any batch of the run: the map's, a branch's or one received meanwhile.
        if (known && demo::stock::move(batch, target)) {
            aisleReply(res, { { "loHangID", batch }, { "khuVucKhoID", target } });
            return;
        }
        aisleReply(res, { { "error", "not found" } }, 404);
    });
});
