// Supply orders: the norm look-up and the order writes of the supply screens.

#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"

namespace {

using ordersJson = nlohmann::ordered_json;

// Answers the norm look-up with fixed figures and acknowledges order writes without storing them.
// installOrders() registers every route, and the handlers send status and body together through
// ordersReply(). The look-up keeps a reference to the context, which must therefore outlive the
// server's handlers.
void ordersReply(httplib::Response &res, int status, const std::string &body)
{
    res.status = status;
    res.set_content(body, "application/json; charset=utf-8");
}

void installOrders(httplib::Server &server, demo::Context &context)
{
    // The pattern takes the whole rest of the path, slashes included, and the reply echoes it as
    // BoPhan.
    server.Get(R"(/dinhmuc/(.+))", [&context](const httplib::Request &req, httplib::Response &res) {
        if (!demo::signedByClient(context, req))
            return ordersReply(res, 401, "");
        ordersReply(res, 200, ordersJson{{"BoPhan", std::string(req.matches[1])}, {"DinhMuc", 2800000},
                                         {"NguoiDuyet", "quanly2"}}
                                  .dump());
    });
    // The writes answer 200 to any JSON body; the program keeps its own copy.
    for (const char *path : {"/ordervtmoi", "/ordervtgui", "/ordervtsua", "/ordervtthemct", "/ordervtxoa",
                             "/ordervtxoact"}) {
        server.Post(path, [](const httplib::Request &req, httplib::Response &res) {
            const auto body = ordersJson::parse(req.body, nullptr, false);
            // Only unparsable text, an empty body included, is refused; an array or a bare number
            // passes.
            if (body.is_discarded())
                return ordersReply(res, 400, R"({"error":"JSON không hợp lệ"})");
            ordersReply(res, 200, R"({"status":"OK"})");
        });
    }
}

static demo::Routes ordersRoutes("orders", installOrders);

} // namespace
