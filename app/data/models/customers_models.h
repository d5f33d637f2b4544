/*
 * Defines the in-memory form of a customer and of a contact person, both convertible in either
 * direction. Incoming variant maps pass through fromMap into optionals, and toMap turns the
 * optionals back into columns. The structs hold plain values with no checks of their own, so code
 * may fill or clear members in any order before writing. The link between the two records is a
 * matching text value only; nothing here enforces it.
 */
#pragma once

// The hotel-supply customer book: customers and their contact persons (a
// contact's boPhan holds its customer's uid). Reading never fails on a
// value; dates are written as the day alone.

#include <optional>

#include "data/record.h"

namespace vx::data {

// An aggregate: a default-constructed customer has no value in any member, uid included, so check
// uid before using it as a key.
struct KhachHangModel {
    std::optional<QString> uid;
    std::optional<QString> nguoiDung;
    std::optional<QString> chiaSe;
    std::optional<QString> danhDau;
    std::optional<QString> vungMien;
    std::optional<QString> phanLoai;
    std::optional<QString> loaiHinh;
    std::optional<QString> loaiCongTrinh;
    std::optional<QString> maBP;
    std::optional<QString> maKT;
    std::optional<QString> maKD;
    std::optional<QString> trangThaiHopDong;
    std::optional<QString> tenDuAn;
    std::optional<QString> tenKyThuat;
    std::optional<QString> tenRutGon;
    std::optional<QString> tenVatTu;
    std::optional<QString> giamSat;
    std::optional<QString> qldv;
    std::optional<QString> ghiChu;
    std::optional<QString> diaChi;
    std::optional<QString> diaChiVanPhong;
    std::optional<QString> sdtDuAn;
    // The optional must be tested before it is read: an empty one means no figure was given, which
    // is not the same as 0.
    std::optional<double> nhanSuTheoHopDong;
    std::optional<double> nhanSuDuocCo;
    std::optional<QString> hinhAnh;
    std::optional<QString> maSoThue;
    std::optional<QString> soDienThoai;
    std::optional<QString> fax;
    std::optional<QString> website;
    std::optional<QString> email;
    std::optional<QString> soTaiKhoan;
    std::optional<QString> nganHang;
    // Held as DateTime but converted by the day rule, so do not count on a time of day surviving a
    // write.
    std::optional<DateTime> ngayCapNhatCuoi;
    std::optional<DateTime> ngayKhoiTao;
    std::optional<QString> loaiMuaHang;
    std::optional<QString> tinhThanh;
    std::optional<QString> quanHuyen;
    std::optional<QString> phuongXa;
    std::optional<QString> kenhTiepCan;
    std::optional<QString> duKienTrienKhai;
    std::optional<QString> tiemNangDVTM;
    std::optional<QString> yeuCauNhanSu;
    std::optional<QString> cachThucTuyen;
    std::optional<QString> mucLuongTuyen;
    std::optional<QString> luongBP;

    // Compares member by member. Two empty optionals are equal, while an empty one differs from
    // one that holds an empty text. A member added later joins the comparison by itself.
    bool operator==(const KhachHangModel &) const = default;
    static const Fields<KhachHangModel> &fields();
    static KhachHangModel fromMap(const QVariantMap &m) { return readRecord<KhachHangModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

struct KhachHangContactModel {
    std::optional<QString> uid;
    // Must equal the uid of a KhachHangModel for the contact to be matched to its customer.
    std::optional<QString> boPhan;
    std::optional<QString> hinhAnh;
    std::optional<QString> nguoiDung;
    std::optional<QString> chiaSe;
    std::optional<DateTime> ngayTao;
    std::optional<DateTime> ngayCapNhat;
    std::optional<QString> hoSoYeuCau;
    std::optional<QString> hoTen;
    std::optional<QString> gioiTinh;
    std::optional<QString> chucDanh;
    std::optional<QString> tinhTrang;
    std::optional<QString> chucNang;
    std::optional<QString> thoiGianLamViec;
    std::optional<QString> soDienThoai;
    std::optional<QString> email;
    std::optional<QString> soThich;
    std::optional<QString> khongThich;
    std::optional<QString> tinhCach;
    std::optional<QString> yeuCauRiengVeDV;
    std::optional<QString> gioLam;
    std::optional<QString> nguyenTac;
    std::optional<QString> kyVong;
    std::optional<QString> soDienThoai2;
    std::optional<DateTime> sinhNhat;
    std::optional<QString> diaChi;
    std::optional<QString> tenNick;
    std::optional<QString> nguonGoc;

    bool operator==(const KhachHangContactModel &) const = default;
    static const Fields<KhachHangContactModel> &fields();
    static KhachHangContactModel fromMap(const QVariantMap &m) { return readRecord<KhachHangContactModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};
} // namespace vx::data
