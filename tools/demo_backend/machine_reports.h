#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace demo {

// Machine reports ("Máy móc") of the last three weeks for the task-history
// downloads: done, open and solved issues, some with a photo served by this
// backend under /demo/photos/ on `host`.
nlohmann::ordered_json machineReports(const std::string &host);

} // namespace demo
