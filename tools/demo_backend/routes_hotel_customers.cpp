// Hotel supply: the customer list's two downloads, the same small set of
// customers in three regions (one marked), all but one with the channel
// they came through, and their contact persons for every user; the demo
// user keeps two of them. What the customer editor sends joins them for the
// run (hotel_customers.h).

#include <httplib.h>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>
#include <string>

#include "demo.h"
#include "hotel_customers.h"

namespace {

using customerJson = nlohmann::ordered_json;

// Every field is a plain C string and is set in every row; an empty string stands for a value the
// customer lacks. The uid needs at least three characters, because seededCustomers reads from its
// fourth character on.
struct DemoCustomer {
    const char *uid, *name, *owner, *region, *category, *type, *site, *address, *phone, *mark, *updated, *channel;
};

// Row order decides the contact numbers seededContacts hands out. fillOrder finds a customer by
// `name`, so a name changed here no longer fills the orders that carry the old one.
const DemoCustomer demoCustomers[] = {
    {"KH001", "Khách sạn Hoa Sen", "quanly2", "Nam", "Khách sạn", "Thương mại", "Khách sạn 4 sao",
        "12 Lê Lợi, Quận 1, TP.HCM", "0901234567", "1", "2024-05-02T08:00:00", "Giới thiệu"},
    {"KH002", "Resort Ánh Dương", "quanly2", "Trung", "Resort", "Dịch vụ", "Khu nghỉ dưỡng",
        "25 Võ Nguyên Giáp, Đà Nẵng", "0912345678", "", "2024-04-20T09:30:00", "Hội chợ triển lãm"},
    {"KH003", "Khách sạn Sông Hồng", "giamsat1", "Bắc", "Khách sạn", "Thương mại", "Khách sạn 3 sao",
        "8 Tràng Tiền, Hoàn Kiếm, Hà Nội", "0987654321", "", "", "Website"},
    {"KH004", "Tòa nhà VX Tower", "giamsat1", "Nam", "Văn phòng", "Dịch vụ", "Tòa nhà văn phòng",
        "99 Nguyễn Huệ, Quận 1, TP.HCM", "", "", "2024-03-15T10:00:00", ""},
};

void customerReply(httplib::Response &res, const customerJson &body)
{
    res.status = 200;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

customerJson seededCustomers()
{
    customerJson out = customerJson::array();
    for (const DemoCustomer &c : demoCustomers) {
        customerJson o;
        o["uid"] = c.uid;
        o["nguoiDung"] = c.owner;
        o["danhDau"] = c.mark;
        o["vungMien"] = c.region;
        o["phanLoai"] = c.category;
        o["loaiHinh"] = c.type;
        o["loaiCongTrinh"] = c.site;
        o["tenDuAn"] = c.name;
        o["tenRutGon"] = std::string(c.uid);
        o["diaChi"] = c.address;
        o["soDienThoai"] = c.phone;
        o["email"] = std::string(c.uid) + "@example.vn";
        // Skips the first three characters of the uid and appends the rest: KH001 gives "01", so
        // the number is 0301234501.
        o["maSoThue"] = "03012345" + std::string(c.uid + 3);
        // An empty `updated`, as in KH003, is served as JSON null and not as an empty text. Both
        // arms are wrapped in customerJson because a conditional needs one common type.
        o["ngayCapNhatCuoi"] = *c.updated ? customerJson(c.updated) : customerJson(nullptr);
        o["ngayKhoiTao"] = "2023-01-10T00:00:00";
        o["kenhTiepCan"] = c.channel;
        out.push_back(o);
    }
    return out;
}

// Gives each customer two contacts, tied to it by `boPhan`, which holds the customer's uid. The
// counter runs on across customers, so KH001 has LH1 and LH2 and KH004 has LH7 and LH8. Odd
// numbers are the first name of the pair, which is what the `n % 2` choices rely on.
customerJson seededContacts()
{
    customerJson out = customerJson::array();
    int n = 0;
    for (const DemoCustomer &c : demoCustomers) {
        for (const char *who : {"Nguyễn Thị Lan", "Trần Văn Minh"}) {
            ++n;
            // Each inner pair starts with a string, so the JSON library builds one object from the
            // list and not an array of arrays.
            out.push_back({{"uid", "LH" + std::to_string(n)}, {"boPhan", c.uid}, {"nguoiDung", c.owner},
                {"hoTen", who}, {"gioiTinh", n % 2 ? "Nữ" : "Nam"},
                {"chucDanh", n % 2 ? "Quản lý buồng phòng" : "Kế toán"},
                {"soDienThoai", "09090000" + std::to_string(10 + n)}, {"email", ""}, {"nguonGoc", "Giới thiệu"},
                {"ngayTao", "2024-01-15T00:00:00"}});
        }
    }
    return out;
}

// Both lists as the run has them, seeded once.
struct CustomerBook {
    // Guards both lists; the functions in demo::customers hold it for as long as they touch either
    // one.
    std::mutex mutex;
    customerJson customers = seededCustomers();
    customerJson contacts = seededContacts();
};

// The book is built and seeded at the first call, and C++ runs that initialisation once even when
// several server threads arrive together.
CustomerBook &book()
{
    static CustomerBook b;
    return b;
}

// Adds or merges one row by uid and returns false only for a create whose uid is already there.
// The caller must hold the book's mutex.
bool keepRow(customerJson &rows, const customerJson &body, bool create)
{
    const auto uid = body.value("uid", customerJson());
    for (customerJson &row : rows)
        if (row.value("uid", customerJson()) == uid) {
            // Refused before any field is written, so the held row stays as it was.
            if (create)
                return false;
            // An update names every field it keeps; fields it leaves out stay.
            for (const auto &[key, value] : body.items())
                row[key] = value;
            return true;
        }
    // Reached when no row has this uid, for a create and an update alike; the body is stored
    // whole.
    rows.push_back(body);
    return true;
}

// Gives an empty text for a key that is missing, null or not a string, so callers test a single
// case. `o` must be a JSON object, since value() throws on other types.
std::string textOf(const customerJson &o, const char *key)
{
    const auto v = o.value(key, customerJson());
    return v.is_string() ? v.get<std::string>() : std::string();
}

// The path needs some text after the last slash, but the handlers do not read it: every user gets
// the same lists.
void installHotelCustomers(httplib::Server &server, demo::Context &)
{
    server.Get(R"(/hotelkhachhang/(.+))", [](const httplib::Request &, httplib::Response &res) {
        customerReply(res, demo::customers::list());
    });
    server.Get(R"(/hotelkhachhangcontact/(.+))", [](const httplib::Request &, httplib::Response &res) {
        customerReply(res, demo::customers::contacts());
    });
}

} // namespace

namespace demo::customers {

// Returns a copy, made before the lock is released, so the caller can serialise it while another
// request edits the book.
CustomerJson list()
{
    std::lock_guard hold(book().mutex);
    return book().customers;
}

CustomerJson contacts()
{
    std::lock_guard hold(book().mutex);
    return book().contacts;
}

bool keepCustomer(const CustomerJson &body, bool create)
{
    std::lock_guard hold(book().mutex);
    return keepRow(book().customers, body, create);
}

bool keepContact(const CustomerJson &body, bool create)
{
    std::lock_guard hold(book().mutex);
    return keepRow(book().contacts, body, create);
}

// Fills the empty customer fields of an order from the first customer whose `tenDuAn` equals the
// order's customer name exactly. Texts already in the order stay, and an order with no name or an
// unknown one is left unchanged.
void fillOrder(CustomerJson &order)
{
    std::string name = textOf(order, "tenKhachHang2");
    if (name.empty())
        name = textOf(order, "tenKhachHang");
    if (name.empty())
        return;
    // The mutex is not recursive, so the loop reads the book directly; calling list() here would
    // lock it a second time.
    std::lock_guard hold(book().mutex);
    for (const CustomerJson &c : book().customers) {
        if (textOf(c, "tenDuAn") != name)
            continue;
        const std::pair<const char *, const char *> fields[] = {{"tenKhachHang", "tenDuAn"},
            {"tenKhachHang2", "tenDuAn"}, {"sdtKhachHang", "soDienThoai"}, {"diaChi", "diaChi"},
            {"mst", "maSoThue"}};
        // An order naming only "Khách sạn Hoa Sen" in `tenKhachHang` gains `tenKhachHang2`, phone
        // 0901234567, the address and `mst` 0301234501. For KH004, which has no phone,
        // `sdtKhachHang` is not touched.
        for (const auto &[orderKey, customerKey] : fields)
            if (textOf(order, orderKey).empty() && !textOf(c, customerKey).empty())
                order[orderKey] = textOf(c, customerKey);
        return;
    }
}

// Leaves a known branch code in `thoiGianDatHang` alone and overwrites anything else, including a
// date and time or a missing value. The replacement depends on the creator: SG for giamsat1, HN
// for the others.
void fillBranch(CustomerJson &order)
{
    static const std::set<std::string> codes = {"HN", "HN2", "SG", "DN", "ĐN", "NT"};
    if (codes.count(textOf(order, "thoiGianDatHang")))
        return;
    order["thoiGianDatHang"] = textOf(order, "nguoiTao") == "giamsat1" ? "SG" : "HN";
}

} // namespace demo::customers

static demo::Routes hotelCustomerRoutes("hotel_customers", installHotelCustomers);
