// Delivery confirmations: the multipart upload of a delivery proof and its
// one or two pictures. The proof is kept for the run and comes with the next
// deliveries download; the pictures are served back under /bucket/giaohang/.

#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "delivery_store.h"
#include "demo.h"

namespace {

struct DeliveryPicture {
    std::string contentType;
    std::string bytes;
};

// The mutex guards both containers. The server may run handlers on several threads, so every use
// of proofs or pictures happens with it held.
struct DeliveryState {
    std::mutex mutex;
    std::vector<nlohmann::ordered_json> proofs;
    std::map<std::string, DeliveryPicture> pictures;
};

// A function-local static is built once, on the first call, even when threads race for it. The two
// routes and confirmedProofs() therefore share one state.
DeliveryState &deliveryState()
{
    static DeliveryState state;
    return state;
}

// Letters, digits and "-" only: the UID becomes part of a picture's name.
bool deliveryPlainId(const std::string &text)
{
    // An absent UID field arrives here as an empty string, so this test refuses it as well.
    if (text.empty() || text.size() > 64)
        return false;
    // isalnum is undefined for negative values, which bytes of UTF-8 letters have where char is
    // signed, hence the cast.
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
    return true;
}

std::string deliveryPictureType(const std::string &fileName)
{
    // The last dot counts: "a.b.JPG" gives "jpg" and so image/jpeg. A name with no dot or with a
    // final dot falls through to application/octet-stream.
    const auto dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos ? "" : fileName.substr(dot + 1);
    for (char &c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png")
        return "image/png";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    return "application/octet-stream";
}

void deliveryRefuse(httplib::Response &res, const std::string &why)
{
    res.status = 400;
    res.set_content(why, "text/plain; charset=utf-8");
}

void installDelivery(httplib::Server &server, demo::Context &)
{
    server.Post("/hotelgiaohangmoi", [](const httplib::Request &req, httplib::Response &res) {
        if (!req.is_multipart_form_data())
            return deliveryRefuse(res, "Cần dữ liệu multipart/form-data");
        // A missing field and an empty one look the same to the checks below.
        const auto text = [&](const char *name) {
            return req.has_file(name) ? req.get_file_value(name).content : std::string();
        };
        const std::string uid = text("UID");
        if (!deliveryPlainId(uid))
            return deliveryRefuse(res, "UID không hợp lệ");
        if (text("SoPhieu").empty())
            return deliveryRefuse(res, "Thiếu SoPhieu");
        if (!req.has_file("HinhAnh") || req.get_file_value("HinhAnh").filename.empty())
            return deliveryRefuse(res, "Thiếu HinhAnh");

        const std::string host = req.get_header_value("Host");
        DeliveryState &state = deliveryState();
        std::lock_guard<std::mutex> hold(state.mutex);
        // Call it with the lock held, since it writes to the pictures. UID "A1" stores "A1-1" and
        // "A1-2"; sending the same UID again replaces a picture, while proofs gains another row.
        const auto keep = [&](const char *field, const char *suffix) -> std::string {
            if (!req.has_file(field))
                return "";
            const auto file = req.get_file_value(field);
            const std::string name = uid + suffix;
            state.pictures[name] = { deliveryPictureType(file.filename), file.content };
            return "http://" + host + "/bucket/giaohang/" + name;
        };
        nlohmann::ordered_json row;
        row["uid"] = uid;
        row["soPhieu"] = text("SoPhieu");
        row["nguoiGiao"] = text("NguoiGiao");
        row["ngay"] = text("Ngay");
        row["gio"] = text("Gio");
        row["ghiChu"] = text("GhiChu");
        row["hinhAnh"] = keep("HinhAnh", "-1");
        // The second picture is optional: without the field, keep stores nothing and the row gets
        // an empty address.
        row["hinhAnh2"] = keep("HinhAnh2", "-2");
        row["dinhVi"] = text("DinhVi");
        state.proofs.push_back(row);
        res.status = 200;
        res.set_content(nlohmann::ordered_json { { "status", "success" }, { "uid", uid } }.dump(),
            "application/json; charset=utf-8");
    });
    // The pattern admits just the characters a checked UID and its "-1" or "-2" suffix can
    // contain. The lock stays held until the bytes are handed to the response, because an upload
    // could replace the entry.
    server.Get(R"(/bucket/giaohang/([A-Za-z0-9-]+))", [](const httplib::Request &req, httplib::Response &res) {
        DeliveryState &state = deliveryState();
        std::lock_guard<std::mutex> hold(state.mutex);
        const auto found = state.pictures.find(req.matches[1].str());
        if (found == state.pictures.end()) {
            res.status = 404;
            return;
        }
        res.set_content(found->second.bytes, found->second.contentType);
    });
}

} // namespace

namespace demo::delivery_store {

// Returns a copy made under the lock, so the caller may move rows out of it without touching the
// stored proofs.
std::vector<nlohmann::ordered_json> confirmedProofs()
{
    DeliveryState &state = deliveryState();
    std::lock_guard<std::mutex> hold(state.mutex);
    return state.proofs;
}

} // namespace demo::delivery_store

static demo::Routes deliveryRoutes("delivery", installDelivery);
