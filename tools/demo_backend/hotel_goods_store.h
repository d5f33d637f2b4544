#pragma once

// The goods the goods editor saved during the run, served back by the goods
// download.

#include <nlohmann/json.hpp>

namespace demo::goods {

// `list` (the download's rows) with each saved product in place of the row of
// its uid, or appended.
nlohmann::ordered_json withSaved(nlohmann::ordered_json list);

} // namespace demo::goods
