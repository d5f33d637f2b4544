// Hotel supply, order entry: the goods pictures the catalogue names
// (/hotel-goods-pictures/<uid>.png), drawn here as small PNG files: a
// coloured tile with a lighter box, one colour per product.

#include <algorithm>
#include <array>
#include <cstdint>
#include <httplib.h>
#include <string>

#include "demo.h"

namespace {

// CRC-32 as PNG chunks use it, taken a byte at a time through a table that is built at the first
// call.
std::uint32_t entryCrc(const std::string &bytes)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the high byte first, the order PNG wants for its numbers and zlib for its closing
// checksum.
void entryPut32(std::string &out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xFF));
}

void entryChunk(std::string &png, const char *type, const std::string &data)
{
    // The length counts the data alone, while the checksum below covers the four type letters as
    // well.
    entryPut32(png, std::uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    entryPut32(png, entryCrc(body));
}

// An RGB picture of side `n`, its pixel data in uncompressed deflate blocks.
std::string entryPicture(const std::string &uid)
{
    // Each row is one filter byte and 96 * 3 colour bytes, so the raw data is 96 * 289 = 27744
    // bytes.
    constexpr int n = 96;
    std::uint32_t seed = 0;
    for (unsigned char c : uid)
        seed = seed * 31 + c;
    // The seed depends on the uid alone, so a product keeps its colour between requests. The
    // ranges are 60-209, 90-219 and 120-239, which all fit a byte before the lift.
    const unsigned char r = 60 + seed % 150, g = 90 + (seed / 7) % 130, b = 120 + (seed / 13) % 120;
    std::string raw;
    for (int y = 0; y < n; ++y) {
        raw.push_back('\0'); // no filter
        for (int x = 0; x < n; ++x) {
            // With n = 96 the box covers x 25-71 and y 33-79; the lid, slightly wider, sits right
            // on top at x 20-75 and y 25-32.
            const bool inner = x > n / 4 && x < 3 * n / 4 && y > n / 3 && y < 5 * n / 6;
            const bool lid = x > n / 5 && x < 4 * n / 5 && y > n / 4 && y <= n / 3;
            const int lift = inner ? 70 : lid ? 100 : 0;
            // Lifted colours can pass 255 (239 + 100), and without the cap they would wrap round
            // to a dark value.
            raw.push_back(char(std::min(255, r + lift)));
            raw.push_back(char(std::min(255, g + lift)));
            raw.push_back(char(std::min(255, b + lift)));
        }
    }
    std::string z = "\x78\x01";
    // Adler-32 of the uncompressed bytes, which closes the zlib stream. Both sums stay below
    // 65521, so they pack into 32 bits.
    std::uint32_t a = 1, s = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        s = (s + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, and the last one is flagged 1. Its length follows
    // low byte first, then its complement: 27744 is 0x6C60, written 60 6C 9F 93.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + len == raw.size() ? '\x01' : '\x00');
        z.push_back(char(len & 0xFF));
        z.push_back(char(len >> 8));
        z.push_back(char(~len & 0xFF));
        z.push_back(char((~len >> 8) & 0xFF));
        z.append(raw, at, len);
    }
    entryPut32(z, (s << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    entryPut32(header, n);
    entryPut32(header, n);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    entryChunk(png, "IHDR", header);
    entryChunk(png, "IDAT", z);
    entryChunk(png, "IEND", std::string());
    return png;
}

void installHotelEntry(httplib::Server &server, demo::Context &)
{
    // The uid is not looked up anywhere: any name of these characters gets a picture.
    server.Get(R"(/hotel-goods-pictures/([A-Za-z0-9_-]+)\.png)",
        [](const httplib::Request &req, httplib::Response &res) {
            res.set_content(entryPicture(req.matches[1]), "image/png");
        });
}

} // namespace

static demo::Routes hotelEntryRoutes("hotel_entry", installHotelEntry);
