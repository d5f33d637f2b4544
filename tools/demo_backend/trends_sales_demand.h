#pragma once

// Hotel supply: the demo's sales and import/export business behind the
// sales and import/export dashboards (routes_trends_sales.cpp), dated back
// from today like the rest of hotel_demand.h, which serves it with its own.

#include <nlohmann/json.hpp>
#include <string>

namespace demo::sales {

// Completed orders of three creators (one of them written in two ways) over
// the last twelve months, and this and the last three months' approved
// import/export orders of `user`.
nlohmann::ordered_json orders(const std::string &user);
// Their lines: the completed orders' goods, some unknown to the catalogue,
// and the import/export commitments of the sales persons with their
// committed import dates.
nlohmann::ordered_json lines();

} // namespace demo::sales
