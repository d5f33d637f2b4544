#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace demo::contracts_store {

// A contract month the editor posted, kept for the run so the next contracts
// download brings it: a row without a uid is added under a new one, a row
// with a uid replaces the row of that uid (or is added when none has it).
// Gives the row's uid.
std::string putContract(nlohmann::ordered_json row);

} // namespace demo::contracts_store
