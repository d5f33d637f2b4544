// The web host: published version files.
#include "demo.h"

static demo::Routes webRoutes("web", [](httplib::Server &server, demo::Context &context) {
    server.Get("/web/api/document/versiondesktop.txt",
        [&context](const httplib::Request &, httplib::Response &res) {
            // The context is captured by reference, so each request reads the current version, and
            // the context must outlive the server.
            res.set_content(context.version, "text/plain");
        });
    server.Get("/web/api/document/versionhotel2.txt",
        [&context](const httplib::Request &, httplib::Response &res) {
            // A version of 2.0.1 is published here as 2.0.1+1.
            res.set_content(context.version + "+1", "text/plain");
        });
});
