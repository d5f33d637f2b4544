#pragma once

#include <functional>
#include <httplib.h>
#include <string>
#include <vector>

namespace demo {

// What every route file can read: where the demo's own files are and the
// keys it shares with the program's settings.
struct Context {
    std::string dataDir; // demo data files (bucket copies)
    std::string signinKey; // the sign-in key the program is configured with
    std::string clientKey; // the key of the authenticated client's bearer tokens
    std::string version = VX_DEMO_VERSION;
};

using Installer = std::function<void(httplib::Server &, Context &)>;

// A route file registers its routes at load time: `static demo::Routes r("name", install);`
// The groups are installed in the order of their files' names, whatever order
// the linker runs the registrations in: a file can rely on its exact paths
// answering before a later file's patterns.
struct Routes {
    Routes(const char *name, Installer install, const char *file = __builtin_FILE());
};

struct RouteGroup {
    std::string name;
    std::string file;
    Installer install;
};
// Every registered group, in file order.
std::vector<RouteGroup> &installers();

// A path more than one route file gives data for. A path ending in "/" is
// read per user ("/orderdon/" + user): each file adds the rows of its own
// demo user. Any other path is one list everyone reads: each file adds its
// share and the reply joins them. Each such path is served once, to signed
// requests only. `rows` returns a JSON array.
struct SharedPath {
    SharedPath(std::string path, std::string user, std::function<std::string()> rows);
};
void installSharedPaths(httplib::Server &server, Context &context);

// The authenticated client's bearer token, base64(HMAC-SHA256(client key,
// X-Timestamp)), checked against the client key.
bool signedByClient(const Context &context, const httplib::Request &req);

// `reply` behind the client's signature: an unsigned request is answered 401.
template <class Reply> auto signedOnly(const Context &context, Reply reply)
{
    return [&context, reply](const httplib::Request &req, httplib::Response &res) {
        if (!signedByClient(context, req)) {
            res.status = 401;
            return;
        }
        reply(req, res);
    };
}

// The projects (BoPhan) of the demo time sheets, in their order.
std::vector<std::string> siteNames();

// The request path as the log may show it: secrets in the path are cut off.
std::string loggablePath(const std::string &path);

} // namespace demo
