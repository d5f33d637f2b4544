#pragma once

#include <nlohmann/json.hpp>

namespace demo {

// The demo's time-sheet rows with the writes received so far applied:
// changed fields merged, deleted rows dropped, created rows appended.
nlohmann::ordered_json applyTimesheetWrites(nlohmann::ordered_json rows);

} // namespace demo
