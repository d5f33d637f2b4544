// A worker's start and finish of a cleaning job, kept so the next download
// shows them, and the image-upload service the program's image_upload_url
// points at (".../images"): uploaded photos are kept in memory for the run
// and served back at the address the upload answers with.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "requests_store.h"

namespace {

using ordered = nlohmann::ordered_json;

// Keys use the decoded folder and name, and a second upload to the same pair replaces the first.
// Take the mutex for any access to the map.
struct WorkerUploads {
    std::mutex mutex;
    std::map<std::string, std::string> files; // "folder/name" -> bytes
};

WorkerUploads &workerUploads()
{
    static WorkerUploads uploads;
    return uploads;
}

std::string workerText(const ordered &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Unlike workerText(), this keeps "no value" apart from empty text: a missing or non-string field
// becomes null, while an empty string stays one.
ordered workerTextOrNull(const ordered &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? *it : ordered(nullptr);
}

// Percent-encodes one path segment byte by byte, so a space becomes %20 and the UTF-8 letter "ò"
// becomes %C3%B2. A slash would be encoded too, so pass folder and name separately. The loop
// variable is unsigned because isalnum() is undefined for negative values.
std::string workerEncoded(const std::string &segment)
{
    std::string out;
    for (unsigned char c : segment) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            // Four bytes hold the percent sign, two hex digits and the terminating null.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

void workerProgress(const httplib::Request &req, httplib::Response &res)
{
    const ordered body = ordered::parse(req.body, nullptr, false);
    // A body that is not an object, or an id that is missing, empty or not a string, all end as an
    // empty id and share the 400 answer below.
    const std::string id = body.is_object() ? workerText(body, "lichLamViecID") : std::string();
    if (id.empty()) {
        res.status = 400;
        res.set_content("missing lichLamViecID", "text/plain; charset=utf-8");
        return;
    }
    ordered columns {
        { "NguoiThucHien", workerText(body, "nguoiThucHien") },
        { "QRcode", workerText(body, "qrCode") },
        { "MocBatDau", workerText(body, "mocBatDau") },
        { "HinhAnhTruoc", workerTextOrNull(body, "hinhAnhTruoc") },
    };
    // The mere presence of mocKetThuc makes the post a finish, even if its value is null or empty.
    // Both branches fill the same five columns, a start with explicit nulls, so every patch names
    // all nine.
    if (body.contains("mocKetThuc")) {
        const std::string rating = workerText(body, "thucHienDanhGia");
        columns["XacNhan"] = "Đã hoàn thành";
        columns["MocKetThuc"] = workerText(body, "mocKetThuc");
        columns["HinhAnhSau"] = workerTextOrNull(body, "hinhAnhSau");
        // The rating is expected as text: "4" is stored as the number 4. Missing, empty or numeric
        // JSON values give null, and text without leading digits gives 0.
        columns["ThucHienDanhGia"]
            = rating.empty() ? ordered(nullptr) : ordered(std::atoi(rating.c_str()));
        columns["MoTaThucHien"] = workerText(body, "moTaThucHien");
    } else {
        columns["XacNhan"] = "Đang thực hiện";
        columns["MocKetThuc"] = nullptr;
        columns["HinhAnhSau"] = nullptr;
        columns["ThucHienDanhGia"] = nullptr;
        columns["MoTaThucHien"] = nullptr;
    }
    demo::requests_store::patchJob(id, columns);
    res.set_content(R"({"message":"ok"})", "application/json; charset=utf-8");
}

} // namespace

static demo::Routes workerJobRoutes("worker-jobs", [](httplib::Server &server, demo::Context &) {
    server.Post("/cleancongviecxong", workerProgress);

    server.Post(R"(/images/upload-to-folder/([^/]+)/([^/]+))",
        [](const httplib::Request &req, httplib::Response &res) {
            if (!req.has_file("image")) {
                res.status = 400;
                res.set_content(R"({"error":"no image"})", "application/json");
                return;
            }
            // Must be joined just as in the download route below, or uploaded photos would not be
            // found. Neither part can contain a slash, so the joined key is unambiguous.
            const std::string key = req.matches[1].str() + "/" + req.matches[2].str();
            {
                std::lock_guard lock(workerUploads().mutex);
                workerUploads().files[key] = req.get_file_value("image").content;
            }
            // The address is built from the host the client itself used, port included, so the
            // photo can be reached from wherever it was uploaded. Without the header it falls back
            // to 127.0.0.1.
            const std::string host = req.get_header_value("Host");
            const std::string url = "http://" + (host.empty() ? std::string("127.0.0.1") : host)
                + "/images/uploads/" + workerEncoded(req.matches[1].str()) + "/"
                + workerEncoded(req.matches[2].str());
            res.set_content(ordered { { "imageUrl", url } }.dump(), "application/json");
        });

    server.Get(R"(/images/uploads/([^/]+)/([^/]+))",
        [](const httplib::Request &req, httplib::Response &res) {
            // The bytes are copied out under the lock, because an upload to the same key may
            // replace them while the answer is being prepared.
            std::string bytes;
            {
                std::lock_guard lock(workerUploads().mutex);
                const auto it
                    = workerUploads().files.find(req.matches[1].str() + "/" + req.matches[2].str());
                if (it == workerUploads().files.end()) {
                    res.status = 404;
                    return;
                }
                bytes = it->second;
            }
            // A PNG file has the letters "PNG" at bytes 1 to 3, after one signature byte. The size
            // is tested first since compare() throws when the start lies beyond the end, as with
            // an empty upload. Everything else is served as JPEG.
            const bool png = bytes.size() > 4 && bytes.compare(1, 3, "PNG") == 0;
            res.set_content(bytes, png ? "image/png" : "image/jpeg");
        });
});
