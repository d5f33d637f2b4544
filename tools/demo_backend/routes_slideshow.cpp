// Photo reports for the manager's wall displays: today's photo counts differ
// per project (so the progress wall shows every colour), and every photo is
// a PNG drawn here.
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "demo.h"
#include "slideshow_reports.h"
#include "hotel_demand.h"

namespace {

using nlohmann::ordered_json;

// Table-driven CRC-32 in the reflected form PNG uses, run over data from offset from to the end.
// The offset lets slideshowChunk append a chunk first and then sum just its tail in place.
uint32_t slideshowCrc(const std::string &data, size_t from)
{
    static uint32_t table[256];
    static bool ready = false;
    // The table is filled on the first call and this fill takes no lock. It relies on the route
    // handler, which calls slideshowPhoto while holding its guard mutex; a new caller outside that
    // mutex would have to bring its own.
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    // Starting from all ones and inverting at the end is part of the PNG checksum. Without it,
    // leading zero bytes would not change the result.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < data.size(); ++i)
        c = table[(c ^ uint8_t(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends the most significant byte first. PNG lengths, sizes and CRCs and the zlib trailer all
// need that order.
void slideshowPut32(std::string &out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
}

void slideshowChunk(std::string &png, const char *type, const std::string &data)
{
    // The length field counts the data alone, while the CRC covers type and data. That is why
    // start is taken after the length has been written.
    slideshowPut32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png += type;
    png += data;
    slideshowPut32(png, slideshowCrc(png, start));
}

// A 24-bit PNG with uncompressed (stored) deflate blocks: a blend in the
// photo's own colour with a light disc, so consecutive slides differ.
std::string slideshowPhoto(int number)
{
    const int w = 640, h = 420;
    static const int hue[][3] = { { 30, 136, 229 }, { 67, 160, 71 }, { 251, 140, 0 },
        { 142, 36, 170 }, { 0, 137, 123 }, { 229, 57, 53 }, { 84, 110, 122 } };
    // number must not be negative, because it indexes the colour table through a remainder. The
    // route passes 0 to 23.
    const int *c = hue[number % 7];
    // cx lies in 120..519 and cy in 100..319, so a disc of radius 70 stays inside the 640x420
    // picture. Photo 5 gives cx = 120 + 85 = 205 and cy = 100 + 45 = 145.
    const int cx = 120 + (number * 97) % 400, cy = 100 + (number * 53) % 220, r = 70;
    std::string raw;
    raw.reserve(size_t(h) * (1 + w * 3));
    for (int y = 0; y < h; ++y) {
        // Each PNG row begins with a filter byte, and zero means the pixels are stored unfiltered.
        // It is the 1 in the reserve above.
        raw += '\0';
        for (int x = 0; x < w; ++x) {
            // The blend runs from 70 in the top left corner to 199 in the bottom right, so it
            // never reaches 255. That value can therefore mark the disc below.
            int shade = 70 + (x + y) * 130 / (w + h);
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < r * r)
                shade = 255;
            // The clamp keeps bright channels from wrapping in a byte: inside the disc 229 becomes
            // 291 + 40 and is cut to 255, while 30 becomes 38 + 40 = 78.
            for (int k = 0; k < 3; ++k)
                raw += char(std::min(255, c[k] * shade / 200 + (shade == 255 ? 40 : 0)));
        }
    }
    std::string zlib = "\x78\x01";
    // A stored block has a 16-bit length, hence the split at 65535. The 806820 raw bytes make 13
    // blocks, the last of 20400 bytes.
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t len = std::min<size_t>(65535, raw.size() - at);
        // The first byte is 1 on the last block only; a decoder reads on until it meets that flag.
        zlib += char(at + len >= raw.size() ? 1 : 0);
        zlib += char(len & 0xFF);
        zlib += char(len >> 8);
        // The length is repeated as its complement, low byte first, and decoders compare the two.
        // 20400 is 4FB0 in hex, so the four bytes are B0 4F 4F B0.
        zlib += char(~len & 0xFF);
        zlib += char((~len >> 8) & 0xFF);
        zlib.append(raw, at, len);
    }
    // Adler-32 over the uncompressed bytes, including the filter bytes but not the block headers.
    // It closes the zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    slideshowPut32(zlib, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    slideshowPut32(header, uint32_t(w));
    slideshowPut32(header, uint32_t(h));
    // The explicit length 5 is needed because a plain literal would end at the first zero byte.
    // The fields are 8 bits per channel, RGB colour, then the default compression, filter and no
    // interlace.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    slideshowChunk(png, "IHDR", header);
    slideshowChunk(png, "IDAT", zlib);
    slideshowChunk(png, "IEND", "");
    return png;
}

std::string slideshowDay(int back)
{
    std::time_t now = std::time(nullptr) - std::time_t(back) * 86400;
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// positions must not be empty, since slideshowReports takes a remainder by its size.
struct SlideshowSite {
    const char *name;
    std::vector<const char *> positions;
    int today; // photo reports today
};

} // namespace

namespace demo {

ordered_json slideshowReports(const std::string &host)
{
    // Today: 16, 12, 9, 6 and 2 photos (teal, blue, yellow, orange, red);
    // "Kho B" and "VX01 Kiểm thử" stay off the wall and the slideshow.
    static const std::vector<SlideshowSite> sites = {
        { "Tòa nhà Sông Hồng", { "Sảnh chính", "Tầng 5", "Thang máy", "Hầm xe" }, 16 },
        { "Khách sạn Hoa Sen", { "Buồng phòng", "Nhà hàng", "Hồ bơi" }, 12 },
        { "Trường Ánh Dương", { "Khu lớp học", "Sân trường" }, 9 },
        { "Văn phòng VX", { "Lễ tân", "Phòng họp" }, 6 },
        { "Bệnh viện Đa khoa An Bình", { "Sảnh khám", "Hành lang" }, 2 },
        { "Kho B", { "Kho lạnh" }, 3 },
        { "VX01 Kiểm thử", { "Khu thử" }, 2 },
    };
    static const char *topics[] = { "Vệ sinh", "An toàn", "Thiết bị", "Nhân sự", "Khách hàng" };
    static const char *details[]
        = { "Sàn sảnh sạch, khô ráo sau ca sáng", "Đã lau kính mặt tiền tầng trệt",
              "Thùng rác được thay túi đúng giờ", "Còn vết bẩn ở góc thang máy, đã nhắc tổ trưởng",
              "Thiếu biển báo sàn ướt", "Nhà vệ sinh được kiểm tra và bổ sung giấy" };
    const char *results[]
        = { "\u2714\uFE0F", "\u2714\uFE0F", "\u26A0\uFE0F", "\u2714\uFE0F", "\u274C" };
    ordered_json out = ordered_json::array();
    // n runs on across sites and days, so each UID is unique within the list. The remainders of n
    // also pick the user, result, topic, text and picture.
    int n = 0;
    for (int back = 2; back >= 0; --back)
        for (const SlideshowSite &site : sites) {
            // Earlier days get 2 to 4 photos depending on the running count: the first site starts
            // at n = 0 and gets 2, the next starts at n = 2 and gets 4.
            const int count = back == 0 ? site.today : 2 + (n % 3);
            for (int i = 0; i < count; ++i) {
                ++n;
                ordered_json r;
                r["UID"] = "SL" + std::to_string(n);
                r["NguoiDung"] = "giamsat" + std::to_string(1 + n % 4);
                r["TaskID"] = "T" + std::to_string(200 + n % 15);
                r["KetQua"] = results[n % 5];
                r["Ngay"] = slideshowDay(back);
                // Today's reports lie before now.
                r["Gio"] = demo::demand::pastHourMinute(back, 6 + (i * 7) % 12, (n * 13) % 60);
                r["ChiTiet"] = details[n % 6];
                r["ChiTiet2"] = "";
                r["ViTri"] = site.positions[size_t(i) % site.positions.size()];
                r["BoPhan"] = site.name;
                r["PhanLoai"] = topics[n % 5];
                // The remainder 24 matches the one in the route below, so report 24 shows picture
                // 0.
                r["HinhAnh"] = "http://" + host + "/demo/slides/" + std::to_string(n % 24) + ".png";
                // The remainder 4 is also the one that selects the cross in results, so only
                // failed checks carry a remedy.
                r["GiaiPhap"] = n % 5 == 4 ? "Đã xử lý ngay trong ca" : "";
                out.push_back(r);
            }
        }
    return out;
}

} // namespace demo

static demo::Routes slideshowRoutes(
    "slideshow photos", [](httplib::Server &server, demo::Context &) {
        server.Get(
            R"(/demo/slides/(\d+)\.png)", [](const httplib::Request &req, httplib::Response &res) {
                static std::mutex guard;
                static std::map<int, std::string> drawn;
                const int number = std::stoi(req.matches[1].str()) % 24;
                std::string photo;
                {
                    // The lock covers the drawing and the copy, so a picture is drawn once even
                    // when several displays ask together. The response is filled from the private
                    // copy after the lock is released.
                    std::lock_guard<std::mutex> lock(guard);
                    auto &slot = drawn[number];
                    if (slot.empty())
                        slot = slideshowPhoto(number);
                    photo = slot;
                }
                res.set_content(photo, "image/png");
            });
    });
