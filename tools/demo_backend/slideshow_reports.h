#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace demo {

// The demo manager's photo reports of today and the two days before, their
// photos drawn and served by this backend under /demo/slides/ on `host`.
nlohmann::ordered_json slideshowReports(const std::string &host);

} // namespace demo
