#pragma once

#include <nlohmann/json.hpp>
#include <vector>

namespace demo::delivery_store {

// The delivery proofs confirmed during the run, as rows of the deliveries
// download (lower-camel keys, picture addresses under /bucket/giaohang/).
std::vector<nlohmann::ordered_json> confirmedProofs();

} // namespace demo::delivery_store
