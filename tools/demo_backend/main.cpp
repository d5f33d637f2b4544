// demo_backend [--port N (0: any free port)] [--data DIR] [--signin-key KEY] [--client-key KEY]
// Serves the main backend at /, the storage bucket at /bucket/ and the web
// host at /web/, all with demo data.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "demo.h"

namespace demo {
// Collects the demo's route groups and shared download paths while globals are constructed, then
// serves them from one HTTP server on 127.0.0.1. A Routes object adds an installer to the list
// held here, and a SharedPath object adds a row source to a map of paths. After reading the
// options, main runs the installers in list order, installs the shared paths last, and then binds
// and listens. Both registries are function-local statics, so they exist whichever source file's
// globals are constructed first. httplib tries handlers in the order they were added, so the list
// order decides which group answers a path that two of them match.
std::vector<RouteGroup> &installers()
{
    static std::vector<RouteGroup> list;
    return list;
}
// Cuts everything after the prefix, so /loginweb/abc is logged as /loginweb/…. Searching backwards
// from position 0 makes rfind a plain prefix test.
std::string loggablePath(const std::string &path)
{
    // These paths carry encrypted credentials, user names with passwords.
    for (const char *secret : { "/loginweb/", "/matkhaudoi/", "/matkhauquen/", "/matkhaureset/" })
        if (path.rfind(secret, 0) == 0)
            return std::string(secret) + "…";
    return path;
}
Routes::Routes(const char *name, Installer install, const char *file)
{
    std::string base = file;
    // A path without a slash stays whole, because npos + 1 wraps to 0.
    base = base.substr(base.find_last_of('/') + 1);
    auto &list = installers();
    // Keeps the list sorted by file name whatever the construction order. upper_bound places a
    // group after those of an equal name, so groups of one file keep the order they registered in.
    const auto at = std::upper_bound(list.begin(), list.end(), base,
        [](const std::string &f, const RouteGroup &g) { return f < g.file; });
    list.insert(at, RouteGroup { name, base, std::move(install) });
}

namespace {
using Parts = std::vector<std::pair<std::string, std::function<std::string()>>>; // user, rows
std::map<std::string, Parts> &sharedPaths()
{
    static std::map<std::string, Parts> paths;
    return paths;
}
} // namespace

SharedPath::SharedPath(std::string path, std::string user, std::function<std::string()> rows)
{
    // Objects naming the same path add up here, and their rows are later joined in one reply.
    sharedPaths()[std::move(path)].emplace_back(std::move(user), std::move(rows));
}

void installSharedPaths(httplib::Server &server, Context &context)
{
    for (const auto &[path, parts] : sharedPaths()) {
        // A trailing slash marks a path that takes a user name, which the handler then compares
        // with each part's user. The path must not be empty, or back() is undefined.
        const bool perUser = path.back() == '/';
        server.Get(perUser ? path + "([^/]+)" : path,
            [&context, perUser, parts = parts](
                const httplib::Request &req, httplib::Response &res) {
                if (!signedByClient(context, req)) {
                    res.status = 401;
                    return;
                }
                auto rows = nlohmann::ordered_json::array();
                // The row functions run on each request, so a reply reflects their current state.
                // A user without parts gets an empty array, not an error.
                for (const auto &[user, make] : parts) {
                    if (perUser && user != req.matches[1].str())
                        continue;
                    for (auto &row : nlohmann::ordered_json::parse(make()))
                        rows.push_back(std::move(row));
                }
                res.set_content(rows.dump(), "application/json; charset=utf-8");
            });
    }
}
} // namespace demo

int main(int argc, char **argv)
{
    int port = 8765;
    demo::Context context;
    // Options come in name and value pairs. A last option without a value is ignored, and an
    // unknown name is skipped with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port"))
            port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--data"))
            context.dataDir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--signin-key"))
            context.signinKey = argv[i + 1];
        else if (!std::strcmp(argv[i], "--client-key"))
            context.clientKey = argv[i + 1];
    }
    httplib::Server server;
    server.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        std::printf(
            "%s %s -> %d\n", req.method.c_str(), demo::loggablePath(req.path).c_str(), res.status);
        std::fflush(stdout);
    });
    server.Get("/health", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("OK", "text/plain");
    });
    for (auto &group : demo::installers())
        group.install(server, context);
    demo::installSharedPaths(server, context);
    // Port 0 takes a free port, named in the line below: tests start several
    // demo backends at once, and a port probed free can be taken meanwhile.
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    // Both ways of binding report failure as -1.
    if (bound <= 0) {
        std::fprintf(stderr, "demo backend: cannot listen on port %d\n", port);
        return 1;
    }
    std::printf("demo backend on http://127.0.0.1:%d (%zu route groups)\n", bound,
        demo::installers().size());
    // Flushed because listen_after_bind blocks until the server stops, and a piped stdout would
    // hold the line back.
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
