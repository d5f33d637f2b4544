#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

namespace demo {

// Requests and jobs created through the demo since it started, so the next
// download shows them beside the fixed demo rows.
struct CreatedRequests {
    std::mutex mutex;
    std::vector<nlohmann::ordered_json> requests;
    std::vector<nlohmann::ordered_json> jobs;
};
CreatedRequests &createdRequests();

} // namespace demo
