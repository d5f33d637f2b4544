#pragma once

#include <httplib.h>
#include <functional>
#include <string>
#include <vector>

namespace demo {

// What every route file can read: where the demo's own files are and the
// keys it shares with the program's settings.
struct Context {
    std::string dataDir;              // demo data files (bucket copies)
    std::string signinKey;            // the sign-in key the program is configured with
    std::string clientKey;            // the key of the authenticated client's bearer tokens
    std::string version = VX_DEMO_VERSION;
};

using Installer = std::function<void(httplib::Server &, Context &)>;

// A route file registers its routes at load time: `static demo::Routes r("name", install);`
struct Routes {
    Routes(const char *name, Installer install);
};

std::vector<std::pair<std::string, Installer>> &installers();

// The request path as the log may show it: secrets in the path are cut off.
std::string loggablePath(const std::string &path);

} // namespace demo
