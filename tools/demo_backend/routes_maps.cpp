// Site maps: a map "Tòa A" of 120 × 60 m with two floors, their plans,
// zones, work positions and staff; floor and zone writes and the plan upload
// (stored in memory and served under /bucket/maps/).
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "demo.h"

namespace {

using ojson = nlohmann::ordered_json;

// Holds what the map routes can change. The mutex guards all the other members, so take it before
// reading or writing one of them.
struct MapsState {
    std::mutex mutex;
    // These start as JSON null, and a null maps value is the sign that seeding has not happened
    // yet.
    ojson maps, floors, zones;
    std::map<std::string, std::pair<std::string, std::string>> files; // name -> bytes, type
    int uploads = 0;
};

// One shared instance, created at the first call. It comes back unlocked, so the caller has to
// take the mutex.
MapsState &state()
{
    static MapsState s;
    return s;
}

// Sized for padded output, four characters per started group of three bytes; the zero that
// EVP_EncodeBlock appends falls on the string's terminator.
std::string mapsBase64(const unsigned char *data, unsigned int len)
{
    std::string out(4 * ((len + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), data, int(len));
    return out;
}

// The authenticated client's bearer: HMAC-SHA256 of X-Timestamp under the client key.
bool mapsBearerValid(const demo::Context &context, const httplib::Request &req)
{
    // An empty key would make the signature computable by everyone, so it is refused outright.
    if (context.clientKey.empty())
        return false;
    const std::string ts = req.get_header_value("X-Timestamp");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), context.clientKey.data(), int(context.clientKey.size()),
        reinterpret_cast<const unsigned char *>(ts.data()), ts.size(), digest, &len);
    // The expected header is built whole, prefix included, so one comparison covers both the
    // scheme and the signature. For the 32-byte digest it is 7 + 44 = 51 characters long.
    const std::string expected = "Bearer " + mapsBase64(digest, len);
    const std::string given = req.get_header_value("Authorization");
    return given.size() == expected.size()
        && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

std::string readDataFile(const demo::Context &context, const std::string &name)
{
    // A file that cannot be opened gives an empty string, the same as an empty file. The caller
    // stores it as it is, and the download route later answers 404 for it.
    FILE *f = std::fopen((context.dataDir + "/" + name).c_str(), "rb");
    if (!f)
        return {};
    std::string bytes;
    char buf[4096];
    size_t n;
    // The last block may be short, so only the n bytes actually read are added.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

// The caller must hold the state mutex: this function writes the shared lists without taking it,
// and locking here as well would block, since std::mutex cannot be taken twice by one thread. The
// base ends up in the stored image links, which keep it for the rest of the run.
void seed(const demo::Context &context, const std::string &base)
{
    auto &s = state();
    for (const char *name : { "map_toa_a.png", "plan_tang1.png", "plan_tang2.png" })
        s.files[name] = { readDataFile(context, name), "image/png" };
    // The map's measures are texts, "120.0" and "60.0", while those of the floors below are
    // numbers.
    s.maps = ojson::array(
        { { { "mapUID", "map_toa_a" }, { "nguoiDung", "quanly2" }, { "boPhan", "Tòa A" },
            { "tenBanDo", "Tòa A" }, { "hinhAnhBanDo", base + "/bucket/maps/map_toa_a.png" },
            { "chieuDaiMet", "120.0" }, { "chieuCaoMet", "60.0" } } });
    // The offsets place a floor on the 120 by 60 map. The second floor spans 66 + 48 = 114 across
    // and 20 + 30 = 50 in the other direction, so it fits, and it lies clear of the first, which
    // ends at 60.
    s.floors = ojson::array(
        { { { "floorUID", "1715000000001" }, { "mapUID", "map_toa_a" }, { "tenTang", "Tầng 1" },
              { "hinhAnhTang", base + "/bucket/maps/plan_tang1.png" }, { "chieuDaiMet", 60.0 },
              { "chieuCaoMet", 30.0 }, { "offsetX", 0.0 }, { "offsetY", 0.0 } },
            { { "floorUID", "1715000000002" }, { "mapUID", "map_toa_a" }, { "tenTang", "Tầng 2" },
                { "hinhAnhTang", base + "/bucket/maps/plan_tang2.png" }, { "chieuDaiMet", 48.0 },
                { "chieuCaoMet", 30.0 }, { "offsetX", 66.0 }, { "offsetY", 20.0 } } });
    // The corner points are JSON text inside a string, not a nested array. They are map
    // coordinates with the floor's offset included: the second floor's zone runs from 68 to 90 in
    // x, within that floor's 66 to 114.
    s.zones = ojson::array(
        { { { "zoneUID", "zone_1715000000101" }, { "floorUID", "1715000000001" },
              { "tenKhuVuc", "Sảnh chính" },
              { "cacDiemMoc",
                  R"([{"x":2.0,"y":2.0},{"x":18.0,"y":2.0},{"x":18.0,"y":14.0},{"x":2.0,"y":14.0}])" },
              { "mauSac", "#4caf50" } },
            { { "zoneUID", "zone_1715000000102" }, { "floorUID", "1715000000001" },
                { "tenKhuVuc", "Nhà vệ sinh" },
                { "cacDiemMoc",
                    R"([{"x":40.0,"y":16.0},{"x":58.0,"y":16.0},{"x":49.0,"y":28.0}])" },
                { "mauSac", "#2196f3" } },
            { { "zoneUID", "zone_1715000000201" }, { "floorUID", "1715000000002" },
                { "tenKhuVuc", "Văn phòng" },
                { "cacDiemMoc",
                    R"([{"x":68.0,"y":22.0},{"x":90.0,"y":22.0},{"x":90.0,"y":36.0},{"x":68.0,"y":36.0}])" },
                { "mauSac", "#FF980080" } } });
}

// Constant after its first use, so it is kept outside the guarded state and needs no lock.
const ojson &staff()
{
    static const ojson list
        = ojson::array({ { { "UID", "ms1" }, { "MapProject", "Tòa A" }, { "NguoiDung", "giamsat1" },
                             { "HoTen", "Nguyễn Văn An" }, { "VaiTro", "Giám sát" } },
            { { "UID", "ms2" }, { "MapProject", "Tòa A" }, { "NguoiDung", "nv01" },
                { "HoTen", "Phạm Thị Hoa" }, { "VaiTro", "Nhân viên" } } });
    return list;
}

// These rows refer to the map, floor and zone by their names, not their UIDs, so they have to
// agree with the seeded texts. A floor or zone renamed through a write is not followed here.
const ojson &positions()
{
    static const ojson list
        = ojson::array({ { { "UID", "mp1" }, { "MapList", "Tòa A" }, { "MapFloor", "Tầng 1" },
                             { "MapZone", "Sảnh chính" }, { "ViTri", "Sảnh 1" } },
            { { "UID", "mp2" }, { "MapList", "Tòa A" }, { "MapFloor", "Tầng 1" },
                { "MapZone", "Nhà vệ sinh" }, { "ViTri", "WC nam" } },
            { { "UID", "mp3" }, { "MapList", "Tòa A" }, { "MapFloor", "Tầng 2" },
                { "MapZone", "Văn phòng" }, { "ViTri", "VP 201" } } });
    return list;
}

void json(httplib::Response &res, const ojson &body, int status = 200)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Replaces the element with the same key, else appends.
void upsert(ojson &list, const char *key, const ojson &item)
{
    for (auto &e : list)
        if (e.value(key, "") == item.value(key, "")) {
            // The new object replaces the old one whole: fields left out of it are gone, while its
            // place in the list stays.
            e = item;
            return;
        }
    list.push_back(item);
}

void erase(ojson &list, const char *key, const std::string &uid)
{
    // Erasing makes the iterator invalid, so the function returns at once instead of going on with
    // the loop. An unknown uid leaves the list as it was.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->value(key, "") == uid) {
            list.erase(it);
            return;
        }
}

} // namespace

static demo::Routes mapRoutes("maps", [](httplib::Server &server, demo::Context &context) {
    // The program reaches the demo on 127.0.0.1; the port comes with the first request.
    const auto guard = [&context](const httplib::Request &req, httplib::Response &res) {
        // On false the 401 is already set and the handler must return without writing a body. The
        // token is checked before the lock is taken, so a refused request does not seed anything.
        if (!mapsBearerValid(context, req)) {
            res.status = 401;
            return false;
        }
        // The lock ends when this function returns. Handlers that read the lists afterwards
        // therefore take it again themselves; holding it across the call would block them.
        std::lock_guard lock(state().mutex);
        if (state().maps.is_null())
            seed(context, "http://" + req.get_header_value("Host"));
        return true;
    };
    // The reply is the same for any user name in the path.
    server.Get(
        R"(/projectlist/([^/]+))", [guard](const httplib::Request &req, httplib::Response &res) {
            if (guard(req, res))
                json(res,
                    ojson::array({ { { "BoPhan", "Tòa A" }, { "MaBP", "TOAA" } },
                        { { "BoPhan", "Kho Bình Dương" }, { "MaBP", "KBD" } } }));
        });
    // The pointer to member chooses the list, so one handler body serves three routes. The guard
    // is copied into the handler because this local one is gone once registration ends.
    const auto list = [guard](ojson MapsState::*member) {
        return [guard, member](const httplib::Request &req, httplib::Response &res) {
            if (!guard(req, res))
                return;
            // Held while the list is turned into text, as a write on another thread could change
            // it meanwhile.
            std::lock_guard lock(state().mutex);
            json(res, state().*member);
        };
    };
    server.Get("/maplist", list(&MapsState::maps));
    server.Get("/mapfloor", list(&MapsState::floors));
    server.Get("/mapzone", list(&MapsState::zones));
    server.Get("/mapstaff", [guard](const httplib::Request &req, httplib::Response &res) {
        if (guard(req, res))
            json(res, staff());
    });
    server.Get("/mapposition", [guard](const httplib::Request &req, httplib::Response &res) {
        if (guard(req, res))
            json(res, positions());
    });

    const auto write = [&context](ojson MapsState::*member, const char *key) {
        return [&context, member, key](const httplib::Request &req, httplib::Response &res) {
            // With exceptions turned off, broken JSON gives a discarded value. That is not an
            // object, so it falls into the 400 below.
            const ojson body = ojson::parse(req.body, nullptr, false);
            // The UID in the body has to equal the one in the path: a post to /mapzone/a with
            // zoneUID "b" is refused. This also means that a stored item always has its key.
            if (!body.is_object() || body.value(key, "") != std::string(req.matches[1])) {
                json(res, { { "error", "Dữ liệu không hợp lệ" } }, 400);
                return;
            }
            std::lock_guard lock(state().mutex);
            // A write may come before the first read. Without seeding here, the later seed would
            // replace the lists and lose what was written.
            if (state().maps.is_null())
                seed(context, "http://" + req.get_header_value("Host"));
            upsert(state().*member, key, body);
            json(res, { { "status", "OK" } });
        };
    };
    const auto remove = [](ojson MapsState::*member, const char *key) {
        return [member, key](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(state().mutex);
            // Only the named element goes. Removing a floor leaves its zones in the zone list, and
            // an unknown UID also gets the OK reply.
            erase(state().*member, key, req.matches[1]);
            json(res, { { "status", "OK" } });
        };
    };
    server.Post(R"(/mapfloor/([^/]+))", write(&MapsState::floors, "floorUID"));
    server.Delete(R"(/mapfloor/([^/]+))", remove(&MapsState::floors, "floorUID"));
    server.Post(R"(/mapzone/([^/]+))", write(&MapsState::zones, "zoneUID"));
    server.Delete(R"(/mapzone/([^/]+))", remove(&MapsState::zones, "zoneUID"));

    server.Post("/upload", [](const httplib::Request &req, httplib::Response &res) {
        // Both parts must be present, though floorUID is only required, not used further: the
        // upload does not touch the floor's row. Its hinhAnhTang changes only through a floor
        // write that carries the returned link.
        if (!req.has_file("file") || !req.has_file("floorUID")) {
            json(res, { { "error", "Thiếu tệp hoặc floorUID" } }, 400);
            return;
        }
        const auto file = req.get_file_value("file");
        const std::string type = file.content_type;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test; "text/image/" does not pass.
        if (type.rfind("image/", 0) != 0) {
            json(res, { { "error", "Không phải hình ảnh" } }, 415);
            return;
        }
        // Covers the counter and the file map together, so two uploads at once cannot get the same
        // number.
        std::lock_guard lock(state().mutex);
        // Our own name: the sender's file name never becomes a path.
        const std::string name
            = "upload_" + std::to_string(++state().uploads) + "." + type.substr(6);
        // The name combines the counter with what follows "image/" in the type: a first upload of
        // image/png becomes upload_1.png. The type is stored beside the bytes for the download.
        state().files[name] = { file.content, type };
        json(res, { { "url", "http://" + req.get_header_value("Host") + "/bucket/maps/" + name } });
    });
    server.Get(R"(/bucket/maps/([A-Za-z0-9_.]+))",
        [](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(state().mutex);
            const auto it = state().files.find(req.matches[1]);
            // An entry with no bytes is a seeded plan whose file could not be read, so it counts
            // as not found.
            if (it == state().files.end() || it->second.first.empty()) {
                res.status = 404;
                return;
            }
            // The lock is still held here, so the entry cannot change while its bytes are handed
            // to the response.
            res.set_content(it->second.first, it->second.second);
        });
});
