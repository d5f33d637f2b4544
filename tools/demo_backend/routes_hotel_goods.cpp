// Hotel supply: the goods editor's save. Every accepted body is kept for the
// run (and printed), one entry per product code.

#include <cstdio>
#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"

namespace {

std::mutex goodsSavesMutex;
std::map<std::string, std::string> &goodsSaves()
{
    static std::map<std::string, std::string> saves;
    return saves;
}

void installHotelGoods(httplib::Server &server, demo::Context &)
{
    server.Post(R"(/hoteldshangupdate/(.+))", [](const httplib::Request &req, httplib::Response &res) {
        const auto body = nlohmann::ordered_json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("UID") || !body["UID"].is_string()) {
            res.status = 400;
            res.set_content("Dữ liệu hàng không hợp lệ", "text/plain; charset=utf-8");
            return;
        }
        const std::string uid = req.matches[1];
        {
            std::lock_guard lock(goodsSavesMutex);
            goodsSaves()[uid] = req.body;
        }
        std::printf("demo: goods saved under %s: %s\n", uid.c_str(), req.body.c_str());
        std::fflush(stdout);
        res.status = 200;
        res.set_content(R"({"status":"ok"})", "application/json; charset=utf-8");
    });
}

} // namespace

static demo::Routes hotelGoodsRoutes("hotel_goods", installHotelGoods);
