#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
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

namespace demo::requests_store {

// Changes the program posted to the work-request service, kept for the run
// so the next download of the lists shows them.
void putRequest(const nlohmann::ordered_json &request);
void putJob(const nlohmann::ordered_json &job);
// Sets some columns of one job (a worker's start or finish).
void patchJob(const std::string &id, const nlohmann::ordered_json &columns);
// Each element of `list` whose id has a stored change becomes that change.
void applyRequests(nlohmann::ordered_json &list);
void applyJobs(nlohmann::ordered_json &list);

} // namespace demo::requests_store
