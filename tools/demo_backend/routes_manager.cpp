// The manager dashboard's downloads: the user's department code, the
// projects the user sees, the staff profiles and the user's workers. All of
// them are asked for with the authenticated client's bearer token.
#include <map>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "demo.h"
#include "demo_people.h"

namespace {

using nlohmann::ordered_json;

// Padded base64 takes four characters for each started group of three bytes: a 32-byte digest
// gives 4 * ((32 + 2) / 3) = 44. EVP_EncodeBlock also writes a terminating zero after them, which
// lands on the string's own terminator.
std::string base64(const unsigned char *bytes, unsigned int size)
{
    std::string out(4 * ((size + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), bytes, int(size));
    return out;
}

} // namespace

// Bearer = base64(HMAC-SHA256(client key, X-Timestamp)).
bool demo::signedByClient(const demo::Context &context, const httplib::Request &req)
{
    // A missing header reads as an empty string, which fails the prefix test below and so ends in
    // a refusal.
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // Without a key there is nothing to check a signature against, so an empty key refuses the
    // request.
    if (context.clientKey.empty() || auth.compare(0, prefix.size(), prefix) != 0)
        return false;
    // The stamp is hashed as the exact text received, so the client has to send the same
    // characters it signed.
    const std::string stamp = req.get_header_value("X-Timestamp");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), context.clientKey.data(), int(context.clientKey.size()),
        reinterpret_cast<const unsigned char *>(stamp.data()), stamp.size(), digest, &len);
    const std::string expected = base64(digest, len);
    const std::string given = auth.substr(prefix.size());
    // The lengths must match first because CRYPTO_memcmp reads that many bytes from both buffers.
    // Its running time does not depend on where the first difference is, unlike a plain string
    // comparison.
    return given.size() == expected.size()
        && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

namespace {

using demo::signedByClient;

struct Manager {
    std::string departmentCode;
    std::vector<std::pair<std::string, std::string>> projects; // BoPhan, MaBP
};

// Built on the first call and constant afterwards, so the handlers read it without a lock.
const std::map<std::string, Manager> &managers()
{
    static const std::map<std::string, Manager> list = {
        { "quanly2",
            { "VX-DV",
                { { "Tòa nhà Sông Hồng", "SH01" }, { "Khách sạn Hoa Sen", "HS02" },
                    { "Kho A", "KA03" }, { "Trường Ánh Dương", "AD04" },
                    { "Văn phòng VX", "VP05" } } } },
    };
    return list;
}

// The route patterns guarantee the prefix. A path that ends right after it gives an empty name,
// which matches no manager.
std::string lastSegment(const httplib::Request &req, const std::string &prefix)
{
    return req.path.size() > prefix.size() ? req.path.substr(prefix.size()) : std::string();
}

// Returns nothing, which lets a handler answer and leave in one statement: return reply(...).
void reply(httplib::Response &res, int status, const std::string &body, const char *type)
{
    res.status = status;
    res.set_content(body, type);
}

} // namespace

// The handlers outlive this lambda. They copy the two content-type pointers, which point at
// literals, but hold the context by reference, so it must live as long as the server.
static demo::Routes managerRoutes("manager", [](httplib::Server &server, demo::Context &context) {
    const char *json = "application/json; charset=utf-8";
    const char *text = "text/plain; charset=utf-8";

    server.Get(
        R"(/myrole/.*)", [&context, text](const httplib::Request &req, httplib::Response &res) {
            if (!signedByClient(context, req))
                return reply(res, 401, "", text);
            const auto it = managers().find(lastSegment(req, "/myrole/"));
            if (it == managers().end())
                return reply(res, 404, "Không tìm thấy", text);
            reply(res, 200, it->second.departmentCode, text);
        });

    server.Get(R"(/projectlist/.*)",
        [&context, json](const httplib::Request &req, httplib::Response &res) {
            // An unknown user gets an empty array with status 200 here, whereas the role route
            // answers 404.
            if (!signedByClient(context, req))
                return reply(res, 401, "", json);
            ordered_json out = ordered_json::array();
            const auto it = managers().find(lastSegment(req, "/projectlist/"));
            if (it != managers().end())
                for (const auto &[name, code] : it->second.projects)
                    out.push_back({ { "BoPhan", name }, { "MaBP", code } });
            reply(res, 200, out.dump(), json);
        });

    // The staff profiles (/staffbio) come from the supervision routes, one list for both.

    server.Get(
        R"(/dscn/.*)", [&context, json](const httplib::Request &req, httplib::Response &res) {
            if (!signedByClient(context, req))
                return reply(res, 401, "", json);
            ordered_json out = ordered_json::array();
            // The name only decides between rows and an empty array; the workers themselves are
            // those of quanly2, the one entry in the list.
            if (managers().count(lastSegment(req, "/dscn/")))
                for (const demo::Person &w : demo::peopleOf("quanly2"))
                    out.push_back(
                        { { "UID", "DS-" + w.code }, { "MaNV", w.code }, { "NguoiDung", "quanly2" },
                            { "VT", w.position }, { "BoPhan", w.project } });
            reply(res, 200, out.dump(), json);
        });
});
