#pragma once

#include <nlohmann/json.hpp>

namespace demo {

// The payroll rows the demo received (POST /chamcongcnthangsua), by UID, each
// as the last uploads left it and stamped with the time of its last change.
nlohmann::ordered_json receivedPayrollRows();

} // namespace demo
