// The project update menu's writes: workers and positions added and removed,
// the status tab's records, and the site photos with their labels.
#include <cstdint>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo.h"

namespace {

using ujson = nlohmann::ordered_json;

// Written as GiamSat into each sample photo and compared with the name in the photo list's path.
const char *const UpdateSupervisor = "giamsat1";

// This state is separate from the State in routes_supervision.cpp: /stafflist/ and /position do
// not read these arrays. The handlers take the mutex themselves, as updateState() returns the
// object unlocked.
struct UpdateState {
    std::mutex mutex;
    ujson staff = ujson::array();
    ujson positions = ujson::array();
    ujson photos = ujson::array();
};

void updateReply(httplib::Response &res, int status, const std::string &body,
    const char *type = "text/plain; charset=utf-8")
{
    res.status = status;
    res.set_content(body, type);
}

// Goes back in steps of 24 hours and then takes the local calendar date; 0 gives today.
std::string updateDay(int daysBack)
{
    const std::time_t at = std::time(nullptr) - std::time_t(daysBack) * 86400;
    std::tm t {};
    localtime_r(&at, &t);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
    return buf;
}

// A 160x120 picture in the BMP format: a sky, a floor and a coloured block,
// different for every photo.
std::string drawnPhoto(int n)
{
    // BMP rows must fill a multiple of 4 bytes. 160 x 3 = 480 already does, so no padding is
    // written; a width of 161 would give 483 and need one extra byte per row.
    const int w = 160, h = 120, row = w * 3;
    std::string out;
    // BMP numbers are stored with the low byte first, the reverse of the PNG writer in
    // routes_slideshow.cpp.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    };
    out += "BM";
    // The headers take 14 + 40 = 54 bytes, so the file size is 54 + 57600 = 57654. The same 54 is
    // written again as the offset where the pixels begin.
    put32(uint32_t(54 + row * h));
    put32(0);
    put32(54);
    put32(40);
    put32(uint32_t(w));
    // A positive height means the rows run from the bottom up, which is why small y values are the
    // floor in the loop below.
    put32(uint32_t(h));
    put16(1);
    put16(24);
    put32(0);
    put32(uint32_t(row * h));
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // Keeps the value in 0..255, so 255 - hue also fits a byte. Photo 5 gives 265 % 256 = 9.
    const int hue = (n * 53) % 256;
    for (int y = 0; y < h; ++y) // bottom row first
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            if (y < 45) { // floor
                r = 150 + y;
                g = 130 + y;
                b = 110 + y;
            } else { // wall
                r = 210;
                g = 225 - (y - 45) / 3;
                b = 235;
            }
            // The block starts between 20 and 99 and is 50 wide, so it ends at 148 at the latest
            // and stays inside the 160 columns.
            const int bx = 20 + (n * 11) % 80;
            if (x >= bx && x < bx + 50 && y >= 30 && y < 90) {
                r = hue;
                g = 255 - hue;
                b = (hue * 3) % 256;
            }
            // BMP stores each pixel as blue, green, red.
            out.push_back(char(b));
            out.push_back(char(g));
            out.push_back(char(r));
        }
    return out;
}

UpdateState &updateState()
{
    static UpdateState s;
    // Runs once, on the first call, and fills the s declared above it. The dates are fixed at that
    // moment and do not move on while the server runs.
    static const bool filled = [] {
        const char *sites[] = { "Tòa nhà VX Tower", "Bệnh viện Đa khoa An Bình" };
        const char *areas[] = { "Sảnh chính", "Nhà vệ sinh tầng 1", "Hành lang khoa Nội",
            "Phòng chờ tầng 2", "", "Khu vực thang máy" };
        for (int n = 0; n < 12; ++n) {
            const int day = n % 4;
            const int hour = 7 + n % 10;
            // Only the hour needs a leading zero: the minutes run from 10 to 43 and always have
            // two digits. Photo 2 gets 09:16.
            const std::string gio
                = (hour < 10 ? "0" : "") + std::to_string(hour) + ":" + std::to_string(10 + n * 3);
            // Cycles through "1", "0" and null, so the list holds photos with each mark and
            // without one. The marks are strings, not numbers.
            ujson importance = n % 3 == 0 ? ujson("1") : n % 3 == 1 ? ujson("0") : ujson(nullptr);
            s.photos.push_back(ujson { { "UID", "HA-" + std::to_string(1001 + n) },
                { "Ngay", updateDay(day) + "T" + gio + ":00.000" }, { "Gio", gio },
                { "BoPhan", sites[n % 2] }, { "GiamSat", UpdateSupervisor },
                { "NguoiDung", "congnhan" + std::to_string(1 + n % 5) },
                { "HinhAnh", "/demo/photos/" + std::to_string(n) + ".bmp" },
                { "KhuVuc", n % 4 == 3 ? ujson(nullptr) : ujson(areas[n % 6]) },
                { "QuanTrong", importance } });
        }
        return true;
    }();
    (void)filled;
    return s;
}

// The three authenticated writes carry the object's JSON text as a JSON string.
bool readStringBody(const httplib::Request &req, ujson &object)
{
    // Parses twice, first the outer string and then the text inside it. A body that is a bare
    // object is refused. After true the UID is known to be a string; after false, object may hold
    // a failed parse and must not be used.
    const auto outer = ujson::parse(req.body, nullptr, false);
    if (!outer.is_string())
        return false;
    object = ujson::parse(outer.get<std::string>(), nullptr, false);
    return object.is_object() && object.contains("UID") && object["UID"].is_string();
}

void eraseUid(ujson &list, const std::string &uid)
{
    // erase() returns the element after the removed one, so the iterator moves on only when
    // nothing was erased. All rows with the UID go, and an unknown UID changes nothing. The caller
    // must hold the mutex.
    for (auto it = list.begin(); it != list.end();)
        it = (*it)["UID"] == uid ? list.erase(it) : it + 1;
}

} // namespace

static demo::Routes supervisionUpdateRoutes(
    "supervision_update", [](httplib::Server &server, demo::Context &context) {
        server.Post("/newstaff", [](const httplib::Request &req, httplib::Response &res) {
            // Unlike the three writes below, this one takes the object directly as the body, not
            // as text inside a JSON string.
            const auto body = ujson::parse(req.body, nullptr, false);
            if (!body.is_object() || !body.contains("UID") || !body.contains("MaNV"))
                return updateReply(res, 400, "Thiếu thông tin");
            std::lock_guard lock(updateState().mutex);
            updateState().staff.push_back(body);
            updateReply(res, 200, "OK");
        });
        // One handler serves three paths and tells them apart by name, which is captured by copy
        // because the loop variable ends with each round.
        for (const char *path : { "/deletestaff", "/newposition", "/deleteposition" }) {
            const std::string name = path;
            server.Post(
                path, [&context, name](const httplib::Request &req, httplib::Response &res) {
                    if (!demo::signedByClient(context, req))
                        return updateReply(res, 401, "");
                    ujson object;
                    if (!readStringBody(req, object))
                        return updateReply(res, 400, "Dữ liệu không hợp lệ");
                    std::lock_guard lock(updateState().mutex);
                    const std::string uid = object["UID"].get<std::string>();
                    // Adding stores the whole object as sent, while the two deletes use only its
                    // UID. Deleting a UID that is not in the list still answers OK, so a repeated
                    // delete succeeds.
                    if (name == "/newposition")
                        updateState().positions.push_back(object);
                    else
                        eraseUid(
                            name == "/deletestaff" ? updateState().staff : updateState().positions,
                            uid);
                    updateReply(res, 200, "OK");
                });
        }
        server.Get("/hinhanhzalo/([^/]+)", [](const httplib::Request &req, httplib::Response &res) {
            // The links are built with the host name the client itself used, so they lead back to
            // this server by the same route.
            const std::string host = req.get_header_value("Host");
            ujson list = ujson::array();
            if (req.matches[1] == UpdateSupervisor) {
                std::lock_guard lock(updateState().mutex);
                // photo is a copy on purpose of the stored row. With a reference, the host would
                // be put in front of the stored path again on every request.
                for (ujson photo : updateState().photos) {
                    photo["HinhAnh"] = "http://" + host + photo["HinhAnh"].get<std::string>();
                    list.push_back(photo);
                }
            }
            updateReply(res, 200, list.dump(), "application/json; charset=utf-8");
        });
        server.Get(
            R"(/demo/photos/(\d+)\.bmp)", [](const httplib::Request &req, httplib::Response &res) {
                // Draws the picture afresh on each request from its number alone, so nothing is
                // cached and no lock is needed.
                updateReply(res, 200, drawnPhoto(std::stoi(req.matches[1])), "image/bmp");
            });
        server.Post(
            "/hinhanhzaloupdate/([^/]+)", [](const httplib::Request &req, httplib::Response &res) {
                const auto body = ujson::parse(req.body, nullptr, false);
                if (!body.is_object() || !body.contains("KhuVuc"))
                    return updateReply(res, 400, "Thiếu KhuVuc");
                std::lock_guard lock(updateState().mutex);
                for (auto &photo : updateState().photos)
                    if (photo["UID"] == req.matches[1].str()) {
                        photo["KhuVuc"] = body["KhuVuc"];
                        // A missing QuanTrong clears the mark to null and does not keep the old
                        // one, so a client that changes only the label must send the mark again.
                        photo["QuanTrong"]
                            = body.contains("QuanTrong") ? body["QuanTrong"] : ujson(nullptr);
                        return updateReply(res, 200, "OK");
                    }
                updateReply(res, 404, "Không tìm thấy ảnh");
            });
    });
