/*
 * Gives each kind of contract cost line its table of own columns, which costLineFields puts behind
 * the five shared ones. The finished table serves fromMap, toMap and copyWith alike; copyWith goes
 * by position and takes changes from index 5 on, so the shared entries must stay in front and
 * number exactly CostLineSharedFields. Since copyWith writes values out and reads them back, each
 * rule chosen here must return the value it wrote. Amounts are stored figures: no total is worked
 * out from price and quantity.
 */
#include "data/models/contract_costs_models.h"

using namespace vx::data::rules;
using vx::data::costLineFields;
using vx::data::Fields;

namespace {

// Holiday and allowance lines have the same columns.
template <class M> Fields<M> holidayOrAllowanceFields()
{
    // A template because pointers to members are typed by their struct: the two records have equal
    // columns but are unrelated types. M must declare all ten members, which
    // VX_HOLIDAY_OR_ALLOWANCE_COLUMNS does, so a column added to that macro needs its entry here.
    // With the shared five the table has 15 entries.
    return costLineFields<M>({
        { "danhMucCongViec", &M::danhMucCongViec, convertedText,
            { .writeKey = "DanhMucCongViec" } },
        { "chiTietCongViec", &M::chiTietCongViec, convertedText,
            { .writeKey = "ChiTietCongViec" } },
        { "tanSuatTrenLan", &M::tanSuatTrenLan, convertedText, { .writeKey = "TanSuatTrenLan" } },
        { "donViTinh", &M::donViTinh, convertedText, { .writeKey = "DonViTinh" } },
        { "donGia", &M::donGia, strictInt, { .writeKey = "DonGia" } },
        { "soLuongNhanVien", &M::soLuongNhanVien, strictDecimal,
            { .writeKey = "SoLuongNhanVien" } },
        { "thoiGianCungCapDVT", &M::thoiGianCungCapDVT, strictDecimal,
            { .writeKey = "ThoiGianCungCapDVT" } },
        { "phanBoTrenThang", &M::phanBoTrenThang, strictDecimal,
            { .writeKey = "PhanBoTrenThang" } },
        { "thanhTienTrenThang", &M::thanhTienTrenThang, strictInt,
            { .writeKey = "ThanhTienTrenThang" } },
        { "ghiChu", &M::ghiChu, convertedText, { .writeKey = "GhiChu" } },
    });
}

} // namespace

const Fields<LinkVatTuModel> &LinkVatTuModel::fields()
{
    using M = LinkVatTuModel;
    // Seven own entries take indexes 5 to 11. The order among them does not affect copyWith, which
    // treats every index from 5 on alike.
    static const Fields<M> f = costLineFields<M>({
        { "danhMucVatTuTieuHao", &M::danhMucVatTuTieuHao, convertedText,
            { .writeKey = "DanhMucVatTuTieuHao" } },
        { "nhanHieu", &M::nhanHieu, convertedText, { .writeKey = "NhanHieu" } },
        { "quyCach", &M::quyCach, convertedText, { .writeKey = "QuyCach" } },
        { "donViTinh", &M::donViTinh, convertedText, { .writeKey = "DonViTinh" } },
        { "donGiaCapKhachHang", &M::donGiaCapKhachHang, strictInt,
            { .writeKey = "DonGiaCapKhachHang" } },
        { "soLuong", &M::soLuong, strictDecimal, { .writeKey = "SoLuong" } },
        { "thanhTien", &M::thanhTien, strictInt, { .writeKey = "ThanhTien" } },
    });
    return f;
}

const Fields<LinkDinhKyModel> &LinkDinhKyModel::fields()
{
    using M = LinkDinhKyModel;
    // The frequency is a number here (tanSuatThucHienTrenThang, a double), while tanSuat and
    // tanSuatTrenLan in the other lines are text, so the rules cannot be copied across between
    // them.
    static const Fields<M> f = costLineFields<M>({
        { "danhMucCongViec", &M::danhMucCongViec, convertedText,
            { .writeKey = "DanhMucCongViec" } },
        { "chiTietCongViec", &M::chiTietCongViec, convertedText,
            { .writeKey = "ChiTietCongViec" } },
        { "tongTienTrenLanThucHien", &M::tongTienTrenLanThucHien, strictInt,
            { .writeKey = "TongTienTrenLanThucHien" } },
        { "tanSuatThucHienTrenThang", &M::tanSuatThucHienTrenThang, strictDecimal,
            { .writeKey = "TanSuatThucHienTrenThang" } },
        { "donGiaTrenThang", &M::donGiaTrenThang, strictInt, { .writeKey = "DonGiaTrenThang" } },
        { "soLuong", &M::soLuong, strictDecimal, { .writeKey = "SoLuong" } },
        { "thanhTien", &M::thanhTien, strictInt, { .writeKey = "ThanhTien" } },
        { "ghiChu", &M::ghiChu, convertedText, { .writeKey = "GhiChu" } },
    });
    return f;
}

const Fields<LinkLeTetTCModel> &LinkLeTetTCModel::fields()
{
    // The helper returns its list by value; the static keeps it alive, so the reference handed out
    // stays valid and the list is built once.
    static const Fields<LinkLeTetTCModel> f = holidayOrAllowanceFields<LinkLeTetTCModel>();
    return f;
}

const Fields<LinkPhuCapModel> &LinkPhuCapModel::fields()
{
    // A separate static from the holiday lines' one, since Fields<LinkPhuCapModel> is a different
    // type even though keys and rules are equal.
    static const Fields<LinkPhuCapModel> f = holidayOrAllowanceFields<LinkPhuCapModel>();
    return f;
}

const Fields<LinkNgoaiGiaoModel> &LinkNgoaiGiaoModel::fields()
{
    using M = LinkNgoaiGiaoModel;
    // Close to the holiday and allowance columns but not the same: the quantity is soLuong instead
    // of soLuongNhanVien, and the description columns have other keys, so the shared helper does
    // not fit.
    static const Fields<M> f = costLineFields<M>({
        { "danhMuc", &M::danhMuc, convertedText, { .writeKey = "DanhMuc" } },
        { "noiDungChiTiet", &M::noiDungChiTiet, convertedText, { .writeKey = "NoiDungChiTiet" } },
        { "tanSuat", &M::tanSuat, convertedText, { .writeKey = "TanSuat" } },
        { "donViTinh", &M::donViTinh, convertedText, { .writeKey = "DonViTinh" } },
        { "donGia", &M::donGia, strictInt, { .writeKey = "DonGia" } },
        { "soLuong", &M::soLuong, strictDecimal, { .writeKey = "SoLuong" } },
        { "thoiGianCungCapDVT", &M::thoiGianCungCapDVT, strictDecimal,
            { .writeKey = "ThoiGianCungCapDVT" } },
        { "phanBoTrenThang", &M::phanBoTrenThang, strictDecimal,
            { .writeKey = "PhanBoTrenThang" } },
        { "thanhTienTrenThang", &M::thanhTienTrenThang, strictInt,
            { .writeKey = "ThanhTienTrenThang" } },
        { "ghiChu", &M::ghiChu, convertedText, { .writeKey = "GhiChu" } },
    });
    return f;
}

const Fields<LinkMayMocModel> &LinkMayMocModel::fields()
{
    using M = LinkMayMocModel;
    // The quantity soLuongCap is a whole number, unlike the decimal soLuong of other lines, while
    // tinhTrangThietBi is a decimal. The rule has to suit the member's type: a qint64 member
    // cannot hold a fraction such as 0.5.
    static const Fields<M> f = costLineFields<M>({
        { "loaiMay", &M::loaiMay, convertedText, { .writeKey = "LoaiMay" } },
        { "tenMay", &M::tenMay, convertedText, { .writeKey = "TenMay" } },
        { "hangSanXuat", &M::hangSanXuat, convertedText, { .writeKey = "HangSanXuat" } },
        { "tanSuat", &M::tanSuat, convertedText, { .writeKey = "TanSuat" } },
        { "donGiaMay", &M::donGiaMay, strictInt, { .writeKey = "DonGiaMay" } },
        { "tinhTrangThietBi", &M::tinhTrangThietBi, strictDecimal,
            { .writeKey = "TinhTrangThietBi" } },
        { "khauHao", &M::khauHao, strictInt, { .writeKey = "KhauHao" } },
        { "thanhTienMay", &M::thanhTienMay, strictInt, { .writeKey = "ThanhTienMay" } },
        { "soLuongCap", &M::soLuongCap, strictInt, { .writeKey = "SoLuongCap" } },
        { "thanhTienThang", &M::thanhTienThang, strictInt, { .writeKey = "ThanhTienThang" } },
        { "ghiChu", &M::ghiChu, convertedText, { .writeKey = "GhiChu" } },
    });
    return f;
}

const Fields<LinkLuongModel> &LinkLuongModel::fields()
{
    using M = LinkLuongModel;
    // copyWith({.soLuong = 2.5}) shows the table at work: soLuong is at index 8, past the shared
    // five, and is set, so it replaces the old value. The other own entries are null in the
    // changes and keep theirs, including thanhTien, which the caller must pass as well if the
    // amount is to follow the quantity. Because null means "keep", copyWith cannot clear a column.
    static const Fields<M> f = costLineFields<M>({
        { "hangMuc", &M::hangMuc, convertedText, { .writeKey = "HangMuc" } },
        { "moTa", &M::moTa, convertedText, { .writeKey = "MoTa" } },
        { "donGia", &M::donGia, strictInt, { .writeKey = "DonGia" } },
        { "soLuong", &M::soLuong, strictDecimal, { .writeKey = "SoLuong" } },
        { "thanhTien", &M::thanhTien, strictInt, { .writeKey = "ThanhTien" } },
    });
    return f;
}
