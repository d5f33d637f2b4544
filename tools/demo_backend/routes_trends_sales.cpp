// Hotel supply: the sales and import/export business of the demo (see
// trends_sales_demand.h). No routes of its own: the hub's order and line
// downloads serve these rows with the rest of hotel_demand.h.
//
// Sales: three completed orders a month for twelve months, by "nhanvien1"
// (also written "NhanVien1") and "kinhdoanh2", over the catalogue's goods
// and one good the catalogue does not know. Their lines carry no approval
// state, so the demand forecasts keep to their own business.
// Import/export: one approved order a month for this and the last three
// months, whose lines commit the two sales persons to goods they sell, some
// more and some less than they sold, one to a good nobody sells and the
// catalogue does not list; the
// committed dates are not in date order and some carry a note after the date.

#include "trends_sales_demand.h"

#include <string>
#include <utility>

#include "hotel_demand.h"

namespace demo::sales {

namespace {

using Json = nlohmann::ordered_json;

const char *salesCreators[] = {"nhanvien1", "NhanVien1", "kinhdoanh2"};
const char *salesCustomers[] = {"Khách sạn Biển Xanh", "Nhà hàng Phố Cổ", "Căn hộ dịch vụ Sen Vàng"};
constexpr int SalesMonths = 12;
constexpr int SalesPerMonth = 3;
constexpr int SalesLines = 3;
constexpr int XnkMonths = 4;

struct SalesGood {
    const char *uid, *name, *unit;
    long long price;
};

// The demand goods, then one the catalogue does not list.
SalesGood salesGood(int index)
{
    if (index >= 8)
        return {"HS099", "Nước hoa phòng 250ml", "Chai", 65000};
    const demand::Good &g = demand::goods[index];
    return {g.uid, g.name, g.unit, g.price};
}

int salesGoodIndex(int monthsAgo, int j, int k)
{
    return (monthsAgo * 2 + j * 3 + k) % 9;
}

long long salesQuantity(int monthsAgo, int j, int k)
{
    return 5 + (monthsAgo * 3 + j * 7 + k * 4) % 20;
}

std::string salesNumber(int monthsAgo, int j)
{
    return "KD" + std::to_string(27000 + monthsAgo * 10 + j);
}

std::string xnkNumber(int monthsAgo)
{
    return "XNK" + std::to_string(28000 + monthsAgo);
}

std::string lowered(const std::string &name)
{
    std::string out = name;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// The first sales order of the month by `agent` (in any spelling), or -1.
int salesOrderOf(int monthsAgo, const std::string &agent)
{
    for (int j = 0; j < SalesPerMonth; ++j)
        if (lowered(salesCreators[(monthsAgo + j) % 3]) == lowered(agent))
            return j;
    return -1;
}

struct Commitment {
    const char *agent;
    int line;            // the sales order's line whose good is committed
    int percent;         // of what that line sold
    int committedDay;    // days after the first of the month
    const char *note;
};

const Commitment commitments[] = {
    {"NhanVien1", 0, 80, 19, ""},
    {"NhanVien1", 1, 150, 4, " Hàng về cảng Cát Lái"},
    {"kinhdoanh2", 0, 100, 11, ""},
    {"kinhdoanh2", -1, 0, 24, " chờ xác nhận"},
};

// The good and the quantity a commitment of the month's order orders.
std::pair<SalesGood, long long> committedGood(int monthsAgo, const Commitment &c)
{
    const int j = salesOrderOf(monthsAgo, c.agent);
    const SalesGood g = c.line >= 0 && j >= 0 ? salesGood(salesGoodIndex(monthsAgo, j, c.line))
                                              : SalesGood {"HS100", "Máy sấy tóc treo tường", "Cái", 850000};
    const long long sold = c.line >= 0 && j >= 0 ? salesQuantity(monthsAgo, j, c.line) : 0;
    const long long committed = sold > 0 ? (sold * c.percent + 50) / 100 : 12 + monthsAgo;
    return {g, committed};
}

} // namespace

Json orders(const std::string &user)
{
    Json out = Json::array();
    for (int m = 0; m < SalesMonths; ++m)
        for (int j = 0; j < SalesPerMonth; ++j) {
            long long total = 0;
            for (int k = 0; k < SalesLines; ++k)
                total += salesGood(salesGoodIndex(m, j, k)).price * salesQuantity(m, j, k);
            const std::tm at = demand::monthDay(m, 3 + j * 9, 10 + j);
            Json o;
            o["soPhieu"] = salesNumber(m, j);
            o["nguoiTao"] = salesCreators[(m + j) % 3];
            o["ngay"] = demand::dateText(at);
            o["tenKhachHang"] = salesCustomers[(m + j) % 3];
            o["tenKhachHang2"] = salesCustomers[(m + j) % 3];
            o["thoiGianDatHang"] = demand::timeText(at, ' ');
            o["thoiGianCapNhatTrangThai"] = demand::timeText(at, ' ');
            o["phuongThucThanhToan"] = "Chuyển khoản";
            demo::demand::setTotals(o, total);
            o["trangThai"] = "Hoàn thành";
            out.push_back(o);
        }
    for (int m = 0; m < XnkMonths; ++m) {
        const std::tm at = demand::monthDay(m, 2, 9);
        long long total = 0;
        for (const Commitment &c : commitments) {
            const auto [g, committed] = committedGood(m, c);
            total += g.price * committed;
        }
        Json o;
        o["soPhieu"] = xnkNumber(m);
        o["nguoiTao"] = user;
        o["ngay"] = demand::dateText(at);
        o["tenKhachHang"] = "Nhập khẩu hàng khách sạn";
        o["tenKhachHang2"] = "Nhập khẩu hàng khách sạn";
        o["thoiGianDatHang"] = demand::timeText(at, ' ');
        o["thoiGianCapNhatTrangThai"] = demand::timeText(at, ' ');
        o["phuongThucThanhToan"] = "Chuyển khoản";
        demo::demand::setTotals(o, total);
        o["trangThai"] = "XNK Đặt hàng đã duyệt";
        out.push_back(o);
    }
    return out;
}

Json lines()
{
    Json out = Json::array();
    for (int m = 0; m < SalesMonths; ++m)
        for (int j = 0; j < SalesPerMonth; ++j)
            for (int k = 0; k < SalesLines; ++k) {
                const SalesGood g = salesGood(salesGoodIndex(m, j, k));
                const long long qty = salesQuantity(m, j, k);
                Json l;
                l["uid"] = salesNumber(m, j) + "_" + std::to_string(k);
                l["soPhieu"] = salesNumber(m, j);
                l["trangThai"] = "Hoàn thành";
                l["tenHang"] = g.name;
                l["donViTinh"] = g.unit;
                l["soLuongYeuCau"] = qty;
                l["donGia"] = g.price;
                l["thanhTien"] = g.price * qty;
                l["idHang"] = g.uid;
                l["tenKhachHang"] = salesCustomers[(m + j) % 3];
                out.push_back(l);
            }
    for (int m = 0; m < XnkMonths; ++m) {
        const std::tm first = demand::monthDay(m, 1, 9);
        int n = 0;
        for (const Commitment &c : commitments) {
            const auto [g, committed] = committedGood(m, c);
            Json l;
            l["uid"] = xnkNumber(m) + "_" + std::to_string(n++);
            l["soPhieu"] = xnkNumber(m);
            l["trangThai"] = "XNK Đặt hàng đã duyệt";
            l["tenHang"] = g.name;
            l["donViTinh"] = g.unit;
            l["soLuongYeuCau"] = committed;
            l["donGia"] = g.price;
            l["thanhTien"] = g.price * committed;
            l["idHang"] = g.uid;
            l["baoGia"] = c.agent;
            l["ghiChu"] = demand::dateText(demand::daysLater(first, c.committedDay)) + c.note;
            out.push_back(l);
        }
    }
    return out;
}

} // namespace demo::sales
