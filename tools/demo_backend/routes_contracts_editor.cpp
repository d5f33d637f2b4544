// The contract editor's two requests: the next business code for a new
// contract and the save of one contract month. A saved contract goes into the
// demo's contract table, so the next contracts download shows it; every body
// received is kept for the run and printed.
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "contracts_store.h"
#include "demo.h"

namespace {

using nlohmann::ordered_json;

struct EditorRequests {
    std::mutex mutex;
    int nextCode = 41;
    std::vector<std::string> savedBodies;
};

EditorRequests &editorRequests()
{
    static EditorRequests state;
    return state;
}

void editorJson(httplib::Response &res, const ordered_json &body, int status = 200)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

static demo::Routes contractsEditorRoutes(
    "contracts_editor", [](httplib::Server &server, demo::Context &) {
        server.Get("/hdsomoi", [](const httplib::Request &, httplib::Response &res) {
            EditorRequests &state = editorRequests();
            std::lock_guard lock(state.mutex);
            ordered_json answer;
            answer["soMoi"] = "KD-" + std::to_string(2026000 + state.nextCode++);
            editorJson(res, answer);
        });

        server.Post("/hdupdate", [](const httplib::Request &req, httplib::Response &res) {
            ordered_json body = ordered_json::parse(req.body, nullptr, false);
            if (!body.is_object()) {
                editorJson(
                    res, { { "success", false }, { "message", "body is not a JSON object" } }, 400);
                return;
            }
            {
                EditorRequests &state = editorRequests();
                std::lock_guard lock(state.mutex);
                state.savedBodies.push_back(req.body);
            }
            std::printf("hdupdate: %s\n", req.body.c_str());
            std::fflush(stdout);
            demo::contracts_store::putContract(std::move(body));
            ordered_json answer;
            answer["success"] = true;
            editorJson(res, answer);
        });
    });
