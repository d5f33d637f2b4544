// The backend's sign-in and password services for a few demo users. Tokens
// are checked as the real backend does: decrypt with the sign-in key, verify
// the HMAC of the payload, and look at the time.
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <optional>

#include "demo.h"

namespace {

// Signs demo users in and handles their password requests. Sign-in calls carry an encrypted,
// signed and dated bearer token, and the credentials themselves arrive encrypted under the same
// key. A password change is checked differently, by an HMAC over the timestamp header with the
// client key. Accounts live in one in-memory map, so a changed password counts from the next
// sign-in until the process ends. The map accessor does not lock; callers take the users mutex
// first and hold it while they use an entry.
struct DemoUser {
    std::string password;
    std::string name;
    std::string employeeId;
    std::string chamCong;
    std::string role;
};

std::mutex usersMutex;
std::map<std::string, DemoUser> &users()
{
    static std::map<std::string, DemoUser> list = {
        { "giamsat1",
            { "matkhau1", "Nguyễn Văn An", "VX0101",
                "01/05/2024: Vào 07:52 - Ra 17:05\n02/05/2024: Vào 07:58 - Ra 17:01", "1" } },
        { "quanly2",
            { "matkhau2", "Trần Thị Bích Ngọc", "VX0202",
                "01/05/2024: Vào 08:10 - Ra 17:30\n02/05/2024: Nghỉ phép", "2" } },
        { "dichvu4",
            { "matkhau4", "Lê Hoàng Minh", "VX0404", "01/05/2024: Vào 06:00 - Ra 14:00", "4" } },
    };
    return list;
}

// EVP_DecodeBlock yields three bytes per four characters and counts padding as zero bytes, so
// those are cut off afterwards. "QQ==" decodes to 3 bytes, has 2 padding signs and leaves the
// single byte "A". Empty text, or a length that is not a multiple of four, is refused beforehand.
std::optional<std::string> base64Decode(const std::string &text)
{
    if (text.empty() || text.size() % 4)
        return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
        reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    if (n < 0)
        return std::nullopt;
    size_t pad = 0;
    while (pad < 2 && text[text.size() - 1 - pad] == '=')
        ++pad;
    out.resize(size_t(n) - pad);
    return out;
}

std::string base64Encode(const std::string &bytes)
{
    // Four characters per started group of three bytes: a 32-byte digest gives 4 * 11 = 44. The
    // terminating zero that EVP_EncodeBlock adds falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
        reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
    return out;
}

std::string hmacBase64(const std::string &key, const std::string &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()),
        reinterpret_cast<const unsigned char *>(data.data()), data.size(), digest, &len);
    return base64Encode(std::string(reinterpret_cast<char *>(digest), len));
}

// The lengths must agree first, since CRYPTO_memcmp reads the same number of bytes from both. Its
// running time does not depend on where the texts differ.
bool sameText(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// base64(IV ‖ AES-256-CBC) → plain text, or nothing.
std::optional<std::string> decrypt(const std::string &key, const std::string &encrypted)
{
    const auto raw = base64Decode(encrypted);
    // AES-256 takes a 32-byte key. The data needs the 16-byte IV plus at least one cipher block,
    // hence 32, and whole blocks throughout.
    if (key.size() != 32 || !raw || raw->size() < 32 || raw->size() % 16)
        return std::nullopt;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    std::string out(raw->size(), '\0');
    int n = 0, tail = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(raw->data());
    // Each step runs only if the one before succeeded. The final step checks the padding, so a
    // wrong key usually fails there. The result is kept in a variable so that the context is freed
    // on both outcomes.
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                  reinterpret_cast<const unsigned char *>(key.data()), in)
            == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n, in + 16,
               int(raw->size() - 16))
            == 1
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    // Drops the room taken by IV and padding: 48 raw bytes hold 32 of cipher text and leave 16 to
    // 31 of plain text.
    out.resize(size_t(n + tail));
    return out;
}

// The sign-in token: decrypts, its signature verifies over the payload as
// written, and it was made within the last quarter of an hour.
bool validSigninToken(
    const demo::Context &context, const std::string &token, std::string *timestampOut = nullptr)
{
    const auto plain = decrypt(context.signinKey, token);
    if (!plain)
        return false;
    // The payload member exactly as it reads inside the plain text.
    const std::string head = "{\"payload\":";
    // The signature must follow the payload directly, without blanks; any other spacing or member
    // order is refused.
    const std::string mid = ",\"signature\":\"";
    // Searching from the end finds the real signature member even if the payload contains the same
    // characters.
    const size_t cut = plain->rfind(mid);
    // The size test keeps the closing quote and brace from overlapping the quote that ends the
    // marker; otherwise the signature length computed below could drop below zero and wrap round.
    if (plain->compare(0, head.size(), head) != 0 || cut == std::string::npos
        || plain->size() < cut + mid.size() + 2 || plain->substr(plain->size() - 2) != "\"}")
        return false;
    const std::string payload = plain->substr(head.size(), cut - head.size());
    const std::string signature
        = plain->substr(cut + mid.size(), plain->size() - 2 - cut - mid.size());
    // The HMAC covers the payload's own characters. Parsing and writing it out again could change
    // spacing or member order and so the result, which is why the JSON is read only after this
    // check.
    if (!sameText(hmacBase64(context.signinKey, payload), signature))
        return false;
    const auto json = nlohmann::json::parse(payload, nullptr, false);
    if (!json.is_object() || !json.contains("timestamp") || !json["timestamp"].is_string()
        || !json.contains("instance_id") || !json.contains("nonce"))
        return false;
    const std::string ts = json["timestamp"];
    long long ms = 0;
    try {
        // stoll throws for text without a leading number and for values out of range; both count
        // as an invalid token.
        ms = std::stoll(ts);
    } catch (...) {
        return false;
    }
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // Accepts 900000 ms back and 300000 ms ahead, the latter for clocks that run fast. A token
    // made 16 minutes ago is refused, one dated 4 minutes ahead passes.
    if (ms < now - 15 * 60 * 1000 || ms > now + 5 * 60 * 1000)
        return false;
    // Written only on success, so callers must look at the return value before using it.
    if (timestampOut)
        *timestampOut = ts;
    return true;
}

// A missing header or another scheme gives an empty token, which base64Decode then refuses.
std::string bearer(const httplib::Request &req)
{
    const std::string value = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    return value.compare(0, prefix.size(), prefix) == 0 ? value.substr(prefix.size())
                                                        : std::string();
}

bool validSigninBearer(const demo::Context &context, const httplib::Request &req)
{
    std::string ts;
    // The order matters, as ts is filled by the first call. The header must repeat the token's
    // timestamp character for character.
    return validSigninToken(context, bearer(req), &ts) && ts == req.get_header_value("X-Timestamp");
}

bool validClientBearer(const demo::Context &context, const httplib::Request &req)
{
    // Without a configured client key every request is refused before any HMAC is computed.
    return !context.clientKey.empty()
        && sameText(
            bearer(req), hmacBase64(context.clientKey, req.get_header_value("X-Timestamp")));
}

std::string percentDecode(const std::string &s)
{
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
            : c >= 'A' && c <= 'F'  ? c - 'A' + 10
            : c >= 'a' && c <= 'f'  ? c - 'a' + 10
                                    : -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A percent sign counts only with two hex digits after it, and the bounds are tested
        // before those are read. "%2F" becomes 2 * 16 + 15 = 47, a slash, while a cut-off "%4" is
        // copied as it stands.
        if (s[i] == '%' && i + 2 < s.size() + 1 && i + 2 <= s.size() - 1 && hex(s[i + 1]) >= 0
            && hex(s[i + 2]) >= 0) {
            out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The raw path's segments after `prefix`, each decoded on its own (a decoded
// path would turn an encoded "/" into a separator).
std::vector<std::string> segmentsAfter(const httplib::Request &req, const std::string &prefix)
{
    // The target still holds the query, which is cut off here; without one, the whole text is
    // kept.
    std::string path = req.target.substr(0, req.target.find('?'));
    std::vector<std::string> out;
    if (path.compare(0, prefix.size(), prefix) != 0)
        return out;
    path = path.substr(prefix.size());
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        // For the last segment the count is huge and substr stops at the end. "a%2Fb/c" gives
        // "a/b" and "c", and a trailing slash gives an empty last segment.
        out.push_back(percentDecode(path.substr(start, slash - start)));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return out;
}

// "user@password", where both may hold "@": every split is tried.
std::string signIn(const demo::Context &context, const std::string &encrypted)
{
    const auto plain = decrypt(context.signinKey, encrypted);
    if (!plain)
        return "ERROR@Không giải mã được thông tin đăng nhập";
    std::lock_guard lock(usersMutex);
    // For "a@b@c" this tries user "a" with password "b@c", then user "a@b" with password "c". An
    // unknown name and a wrong password both end in the same answer.
    for (size_t at = plain->find('@'); at != std::string::npos; at = plain->find('@', at + 1)) {
        const auto it = users().find(plain->substr(0, at));
        if (it != users().end() && sameText(it->second.password, plain->substr(at + 1))) {
            const DemoUser &u = it->second;
            return "OK@" + u.name + "@" + u.employeeId + "@" + u.chamCong + "@" + u.role;
        }
    }
    return "WRONG";
}

void text(httplib::Response &res, int status, const std::string &body)
{
    res.status = status;
    res.set_content(body, "text/plain; charset=utf-8");
}

} // namespace

static demo::Routes signinRoutes("signin", [](httplib::Server &server, demo::Context &context) {
    server.Post("/tokenweb", [&context](const httplib::Request &req, httplib::Response &res) {
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        std::string ts;
        // The token check has to come before the timestamp comparison, because it supplies ts. A
        // timestamp that is not a JSON string never equals it.
        if (!body.is_object() || !body.contains("token") || !body["token"].is_string()
            || !validSigninToken(context, body["token"], &ts) || !body.contains("timestamp")
            || body["timestamp"] != ts)
            return text(res, 403, "Token không hợp lệ");
        text(res, 200, "Token hợp lệ");
    });
    server.Get(R"(/loginweb/.+)", [&context](const httplib::Request &req, httplib::Response &res) {
        if (!validSigninBearer(context, req))
            return text(res, 401, "");
        const auto segments = segmentsAfter(req, "/loginweb/");
        // A slash inside the encrypted text must arrive percent-encoded; a bare one splits it into
        // two segments and leads to 400.
        if (segments.size() != 1)
            return text(res, 400, "");
        // Once the request is accepted the status is 200 even for wrong credentials; the outcome
        // is the first word of the body.
        text(res, 200, signIn(context, segments[0]));
    });
    server.Get("/loginweb", [&context](const httplib::Request &req, httplib::Response &res) {
        if (!validSigninBearer(context, req) || !req.has_param("q"))
            return text(res, 401, "");
        // The same sign-in by query parameter, which httplib has already decoded, so no segment
        // handling is needed.
        text(res, 200, signIn(context, req.get_param_value("q")));
    });
    for (const char *path : { "/matkhauquen/", "/matkhaureset/" }) {
        const std::string prefix = path;
        // The prefix is captured by value, since the loop's variable is gone when a request
        // arrives.
        server.Post(
            prefix + ".+", [&context, prefix](const httplib::Request &req, httplib::Response &res) {
                if (!validSigninBearer(context, req))
                    return text(res, 401, "");
                const auto segments = segmentsAfter(req, prefix);
                std::lock_guard lock(usersMutex);
                // The size test guards the access to the first segment; a path with more segments
                // counts as an unknown user. No password is changed on either route.
                const bool known = segments.size() == 1 && users().count(segments[0]);
                // The new password would go out by text message; the demo only says so.
                std::printf("demo: password %s requested for %s\n",
                    prefix == "/matkhauquen/" ? "reminder" : "reset",
                    known ? "a known user" : "an unknown user");
                text(res, 200, known ? "OK" : "NOTFOUND");
            });
    }
    server.Post(
        R"(/matkhaudoi/.+)", [&context](const httplib::Request &req, httplib::Response &res) {
            if (!validClientBearer(context, req))
                return text(res, 401, "");
            const auto segments = segmentsAfter(req, "/matkhaudoi/");
            // Exactly user and new password are expected. An empty second segment, as left by a
            // trailing slash, is refused so that no account ends up with a blank password.
            if (segments.size() != 2 || segments[1].empty())
                return text(res, 400, "Thiếu thông tin");
            // One lock spans lookup and change, so a sign-in on another thread sees either the old
            // password or the new one.
            std::lock_guard lock(usersMutex);
            const auto it = users().find(segments[0]);
            if (it == users().end())
                return text(res, 404, "Không tìm thấy tài khoản");
            it->second.password = segments[1];
            text(res, 200, "OK");
        });
});
