#pragma once

#include <nlohmann/json.hpp>

namespace demo::requests_store {

// Changes the program posted to the work-request service, kept for the run
// so the next download of the lists shows them.
void putRequest(const nlohmann::ordered_json &request);
void putJob(const nlohmann::ordered_json &job);
// Each element of `list` whose id has a stored change becomes that change.
void applyRequests(nlohmann::ordered_json &list);
void applyJobs(nlohmann::ordered_json &list);

} // namespace demo::requests_store
