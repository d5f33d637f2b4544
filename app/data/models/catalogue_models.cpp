/*
 * Describes the product catalogue twice, for two kinds of user. The fields() table converts whole
 * records, finding keys in whatever letter case and writing them in the spelling given by
 * writeKey. The dsHangColumnKeys() list converts nothing and just pairs column names with the keys
 * of product maps. Both list the same 26 columns in the same order, but nothing ties them together
 * in code, so a new column has to be added to each by hand.
 */
#include "data/models/catalogue_models.h"

namespace vx::data {

const Fields<DSHangModel> &DSHangModel::fields()
{
    using namespace rules;
    using M = DSHangModel;
    // The first string is the key looked up and writeKey the one toMap uses, so an object read
    // with "tenSanPham" is written back with "TenSanPham". With caseTolerant the exact spelling is
    // tried first: for thuongHieu, an object holding both "thuongHieu" and "THUONGHIEU" gives the
    // value of the first. Sizes, weights and pack quantities are text, which leaves counter as the
    // one number. The two flags are optional<bool>, so an unset flag is not the same as false.
    static const Fields<M> f = {
        {"uid", &M::uid, text, {.writeKey = "UID", .caseTolerant = true}},
        {"sku", &M::sku, text, {.writeKey = "SKU", .caseTolerant = true}},
        {"counter", &M::counter, wholeFromText, {.writeKey = "Counter", .caseTolerant = true}},
        {"maNhapKho", &M::maNhapKho, text, {.writeKey = "MaNhapKho", .caseTolerant = true}},
        {"tenModel", &M::tenModel, text, {.writeKey = "TenModel", .caseTolerant = true}},
        {"tenSanPham", &M::tenSanPham, text, {.writeKey = "TenSanPham", .caseTolerant = true}},
        {"sanPhamGoc", &M::sanPhamGoc, text, {.writeKey = "SanPhamGoc", .caseTolerant = true}},
        {"phanLoai1", &M::phanLoai1, text, {.writeKey = "PhanLoai1", .caseTolerant = true}},
        {"congDung", &M::congDung, text, {.writeKey = "CongDung", .caseTolerant = true}},
        {"chatLieu", &M::chatLieu, text, {.writeKey = "ChatLieu", .caseTolerant = true}},
        {"mauSac", &M::mauSac, text, {.writeKey = "MauSac", .caseTolerant = true}},
        {"kichThuoc", &M::kichThuoc, text, {.writeKey = "KichThuoc", .caseTolerant = true}},
        {"dungTich", &M::dungTich, text, {.writeKey = "DungTich", .caseTolerant = true}},
        {"khoiLuong", &M::khoiLuong, text, {.writeKey = "KhoiLuong", .caseTolerant = true}},
        {"quyCachDongGoi", &M::quyCachDongGoi, text, {.writeKey = "QuyCachDongGoi", .caseTolerant = true}},
        {"soLuongDongGoi", &M::soLuongDongGoi, text, {.writeKey = "SoLuongDongGoi", .caseTolerant = true}},
        {"donVi", &M::donVi, text, {.writeKey = "DonVi", .caseTolerant = true}},
        {"kichThuocDongGoi", &M::kichThuocDongGoi, text, {.writeKey = "KichThuocDongGoi", .caseTolerant = true}},
        {"thuongHieu", &M::thuongHieu, text, {.writeKey = "ThuongHieu", .caseTolerant = true}},
        {"nhaCungCap", &M::nhaCungCap, text, {.writeKey = "NhaCungCap", .caseTolerant = true}},
        {"xuatXu", &M::xuatXu, text, {.writeKey = "XuatXu", .caseTolerant = true}},
        {"moTa", &M::moTa, text, {.writeKey = "MoTa", .caseTolerant = true}},
        {"hinhAnh", &M::hinhAnh, text, {.writeKey = "HinhAnh", .caseTolerant = true}},
        {"hangTieuHao", &M::hangTieuHao, optionalFlagLoose, {.writeKey = "HangTieuHao", .caseTolerant = true}},
        {"coThoiHan", &M::coThoiHan, optionalFlagLoose, {.writeKey = "CoThoiHan", .caseTolerant = true}},
        {"thoiHanSuDung", &M::thoiHanSuDung, text, {.writeKey = "ThoiHanSuDung", .caseTolerant = true}},
    };
    return f;
}

const std::vector<std::pair<QString, QString>> &dsHangColumnKeys()
{
    // Order matters to callers that go by table position, so a new pair belongs where its column
    // stands in the table. The first two columns are spelled "uid" and "sku" here, while toMap
    // writes "UID" and "SKU"; code that matches this list against a column map by exact text would
    // miss those two. From "Counter" on, the column names equal the writeKeys.
    static const std::vector<std::pair<QString, QString>> keys = {
        {"uid", "uid"},
        {"sku", "sku"},
        {"Counter", "counter"},
        {"MaNhapKho", "maNhapKho"},
        {"TenModel", "tenModel"},
        {"TenSanPham", "tenSanPham"},
        {"SanPhamGoc", "sanPhamGoc"},
        {"PhanLoai1", "phanLoai1"},
        {"CongDung", "congDung"},
        {"ChatLieu", "chatLieu"},
        {"MauSac", "mauSac"},
        {"KichThuoc", "kichThuoc"},
        {"DungTich", "dungTich"},
        {"KhoiLuong", "khoiLuong"},
        {"QuyCachDongGoi", "quyCachDongGoi"},
        {"SoLuongDongGoi", "soLuongDongGoi"},
        {"DonVi", "donVi"},
        {"KichThuocDongGoi", "kichThuocDongGoi"},
        {"ThuongHieu", "thuongHieu"},
        {"NhaCungCap", "nhaCungCap"},
        {"XuatXu", "xuatXu"},
        {"MoTa", "moTa"},
        {"HinhAnh", "hinhAnh"},
        {"HangTieuHao", "hangTieuHao"},
        {"CoThoiHan", "coThoiHan"},
        {"ThoiHanSuDung", "thoiHanSuDung"},
    };
    return keys;
}

} // namespace vx::data
