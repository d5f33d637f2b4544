/*
 * Column tables for the cleaning service's records, used by readRecord and writeRecord through the
 * structs' fromMap and toMap. The structs live in the global namespace, so the rules are brought
 * in for the whole file and not inside each function. Since the members are all optional, the rule
 * follows from the type alone: texts use convertedText, dates convertedDay and whole numbers
 * wholeFromText. None of the rows is required, so a map without an id still gives a record.
 */
#include "data/models/requests_models.h"

using namespace vx::data::rules;
using vx::data::Fields;

// convertedDay keeps only the day when writing, so a start of 1 May 14:30 comes back as 1 May.
// ThoiGianBatDau and ThoiGianKetThuc are separate text columns and are not shortened this way.
const Fields<BriskoYeuCauModel> &BriskoYeuCauModel::fields()
{
    using M = BriskoYeuCauModel;
    // A new column needs both a struct member and a row here. A member without a row still
    // compiles, but it stays empty after a read and is left out of the stored row and the posted
    // body.
    static const Fields<M> f = {
        {"GiaoViecID", &M::giaoViecID, convertedText},
        {"NguoiTao", &M::nguoiTao, convertedText},
        {"NguoiNghiemThu", &M::nguoiNghiemThu, convertedText},
        {"DiaDiem", &M::diaDiem, convertedText},
        {"DiaChi", &M::diaChi, convertedText},
        {"DinhVi", &M::dinhVi, convertedText},
        {"LapLai", &M::lapLai, convertedText},
        {"NgayBatDau", &M::ngayBatDau, convertedDay},
        {"NgayKetThuc", &M::ngayKetThuc, convertedDay},
        {"HinhThucNghiemThu", &M::hinhThucNghiemThu, convertedText},
        {"MoTaCongViec", &M::moTaCongViec, convertedText},
        {"SoNguoiThucHien", &M::soNguoiThucHien, wholeFromText},
        {"KhuVucThucHien", &M::khuVucThucHien, convertedText},
        {"KhoiLuongCongViec", &M::khoiLuongCongViec, wholeFromText},
        {"YeuCauCongViec", &M::yeuCauCongViec, convertedText},
        {"ThoiGianBatDau", &M::thoiGianBatDau, convertedText},
        {"ThoiGianKetThuc", &M::thoiGianKetThuc, convertedText},
        {"LoaiMaySuDung", &M::loaiMaySuDung, convertedText},
        {"CongCuSuDung", &M::congCuSuDung, convertedText},
        {"HoaChatSuDung", &M::hoaChatSuDung, convertedText},
        {"GhiChu", &M::ghiChu, convertedText},
        {"XacNhan", &M::xacNhan, convertedText},
        {"ChiDinh", &M::chiDinh, convertedText},
        {"HuongDan", &M::huongDan, convertedText},
        {"NhomThucHien", &M::nhomThucHien, convertedText},
        {"CaNhanThucHien", &M::caNhanThucHien, convertedText},
        {"ListNguoiThucHien", &M::listNguoiThucHien, convertedText},
    };
    return f;
}

// GiaoViecID uses the same key and rule as in the request table, so an id is converted the same
// way on both sides and the two can be matched.
const Fields<BriskoCongViecModel> &BriskoCongViecModel::fields()
{
    using M = BriskoCongViecModel;
    // Keys must be spelled exactly, as QVariantMap lookups are case-sensitive: the column is
    // "QRcode" although the member is qrCode, and "QRCode" would not find it. The two
    // wholeFromText columns turn an unreadable number into no value, not into 0, so a missing
    // rating can be told from a rating of zero.
    static const Fields<M> f = {
        {"LichLamViecID", &M::lichLamViecID, convertedText},
        {"GiaoViecID", &M::giaoViecID, convertedText},
        {"Ngay", &M::ngay, convertedDay},
        {"NguoiThucHien", &M::nguoiThucHien, convertedText},
        {"XacNhan", &M::xacNhan, convertedText},
        {"QRcode", &M::qrCode, convertedText},
        {"MocBatDau", &M::mocBatDau, convertedText},
        {"HinhAnhTruoc", &M::hinhAnhTruoc, convertedText},
        {"MocKetThuc", &M::mocKetThuc, convertedText},
        {"HinhAnhSau", &M::hinhAnhSau, convertedText},
        {"ThucHienDanhGia", &M::thucHienDanhGia, wholeFromText},
        {"MoTaThucHien", &M::moTaThucHien, convertedText},
        {"KhachHang", &M::khachHang, convertedText},
        {"KhachHangDanhGia", &M::khachHangDanhGia, wholeFromText},
        {"ThoiGianDanhGia", &M::thoiGianDanhGia, convertedText},
        {"KhachHangMoTa", &M::khachHangMoTa, convertedText},
        {"KhachHangChupAnh", &M::khachHangChupAnh, convertedText},
        {"TrangThai", &M::trangThai, convertedText},
    };
    return f;
}

// Each column is text, including SDT and Admin. A value arriving as "0912" therefore keeps its
// leading zero, which a whole number would lose.
const Fields<BriskoTaiKhoanModel> &BriskoTaiKhoanModel::fields()
{
    using M = BriskoTaiKhoanModel;
    static const Fields<M> f = {
        {"UID", &M::uid, convertedText},
        {"TaiKhoan", &M::taiKhoan, convertedText},
        {"PhanLoai", &M::phanLoai, convertedText},
        {"DinhVi", &M::dinhVi, convertedText},
        {"LoaiDinhVi", &M::loaiDinhVi, convertedText},
        {"SDT", &M::sdt, convertedText},
        {"Email", &M::email, convertedText},
        {"DiaDiem", &M::diaDiem, convertedText},
        {"DiaChi", &M::diaChi, convertedText},
        {"HinhAnh", &M::hinhAnh, convertedText},
        {"TrangThai", &M::trangThai, convertedText},
        {"Nhom", &M::nhom, convertedText},
        {"Admin", &M::admin, convertedText},
    };
    return f;
}
