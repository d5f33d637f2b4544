// Hotel supply: the goods editor's save. Every accepted body is kept for the
// run (and printed), one entry per product code, and the goods download
// serves it back in the download's own form.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "demo.h"
#include "hotel_goods_store.h"

namespace {

using goodsJson = nlohmann::ordered_json;

std::mutex goodsSavesMutex;
// In the order first saved.
std::vector<std::pair<std::string, goodsJson>> &goodsSaves()
{
    static std::vector<std::pair<std::string, goodsJson>> saves;
    return saves;
}

// The save names the columns ("UID", "TenSanPham", "HangTieuHao": 1), the
// download its own keys ("uid", "tenSanPham", "hangTieuHao": true).
goodsJson downloadForm(const goodsJson &saved)
{
    goodsJson out = goodsJson::object();
    for (const auto &[column, value] : saved.items()) {
        std::string key = column;
        if (key == "UID" || key == "SKU")
            key = column == "UID" ? "uid" : "sku";
        else if (!key.empty())
            key[0] = char(std::tolower(static_cast<unsigned char>(key[0])));
        if ((key == "hangTieuHao" || key == "coThoiHan") && value.is_number())
            out[key] = value.get<int>() != 0;
        else
            out[key] = value;
    }
    return out;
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
            auto &saves = goodsSaves();
            // Kept under the body's own uid, the one the download's rows carry.
            const std::string key = body["UID"].get<std::string>();
            const auto at = std::find_if(
                saves.begin(), saves.end(), [&](const auto &entry) { return entry.first == key; });
            if (at == saves.end())
                saves.emplace_back(key, downloadForm(body));
            else
                at->second = downloadForm(body);
        }
        std::printf("demo: goods saved under %s: %s\n", uid.c_str(), req.body.c_str());
        std::fflush(stdout);
        res.status = 200;
        res.set_content(R"({"status":"ok"})", "application/json; charset=utf-8");
    });
}

} // namespace

namespace demo::goods {

nlohmann::ordered_json withSaved(nlohmann::ordered_json list)
{
    std::lock_guard lock(goodsSavesMutex);
    for (const auto &[uid, saved] : goodsSaves()) {
        bool replaced = false;
        for (auto &row : list)
            if (row.value("uid", goodsJson()) == uid) {
                row = saved;
                replaced = true;
            }
        if (!replaced)
            list.push_back(saved);
    }
    return list;
}

} // namespace demo::goods

static demo::Routes hotelGoodsRoutes("hotel_goods", installHotelGoods);
