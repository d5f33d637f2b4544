// The payroll office's project list: the account "congluong" sees every demo
// project. Registered before the supervision routes (file order), so this
// exact path answers before their "/projectgs/<user>" pattern.
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"

static demo::Routes payrollCRoutes("payroll_c", [](httplib::Server &server, demo::Context &context) {
    server.Get("/projectgs/congluong", [&context](const httplib::Request &req, httplib::Response &res) {
        if (!demo::signedByClient(context, req)) {
            res.status = 401;
            return;
        }
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const std::string &name : demo::siteNames())
            list.push_back(name);
        res.status = 200;
        res.set_content(list.dump(), "application/json; charset=utf-8");
    });
});
