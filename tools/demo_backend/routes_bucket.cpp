// The storage bucket: files of the data folder under /bucket/DocumentApp/.
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "demo.h"

namespace {

// Serves single files from the data folder, reading them from disk at each request. The route
// takes the name from the path, looks the file up under context.dataDir and answers 404 if it
// can't be opened; otherwise it sends the bytes with a type chosen by extension and the
// modification time.
std::string contentType(const std::string &name)
{
    const auto ends = [&](const char *ext) {
        const std::string e = ext;
        // The size test comes first, since a shorter name would make the start position wrap
        // around. Case matters: A.TXT is sent as octet-stream.
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".xlsx"))
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (ends(".txt"))
        return "text/plain; charset=utf-8";
    if (ends(".mp4"))
        return "video/mp4";
    if (ends(".zip"))
        return "application/zip";
    return "application/octet-stream";
}

std::string httpDate(time_t when)
{
    char buf[64];
    std::tm tm {};
    // HTTP dates are given in GMT, hence gmtime_r and not local time.
    gmtime_r(&when, &tm);
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

} // namespace

static demo::Routes bucketRoutes("bucket", [](httplib::Server &server, demo::Context &context) {
    server.Get(R"(/bucket/DocumentApp/([A-Za-z0-9_.-]+))",
        [&context](const httplib::Request &req, httplib::Response &res) {
            const std::string name = req.matches[1];
            // The "?v=" cache buster changes nothing.
            if (name.find("..") != std::string::npos || context.dataDir.empty()) {
                res.status = 404;
                return;
            }
            const std::string path = context.dataDir + "/" + name;
            struct stat st { };
            std::ifstream in(path, std::ios::binary);
            if (stat(path.c_str(), &st) != 0 || !in) {
                res.status = 404;
                res.set_content("Không có tệp", "text/plain; charset=utf-8");
                return;
            }
            std::ostringstream bytes;
            // The whole file is held in memory before it is sent.
            bytes << in.rdbuf();
            res.set_header("Last-Modified", httpDate(st.st_mtime));
            res.set_content(bytes.str(), contentType(name));
        });
});
