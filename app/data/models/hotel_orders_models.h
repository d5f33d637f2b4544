/*
 * Declares the records for hotel orders, order lines and delivery proofs, with the ways each may
 * be converted. All three can be filled from a variant map, but only the delivery offers toMap.
 * Rows of giaohang need their keys renamed before fromMap, while maps already in the record's own
 * keys can go to it directly. An order's status is changed by making a copy, although the members
 * are public and can also be set in place.
 */
#pragma once

// Hotel-supply orders (donhang), their lines (chitietdon) and delivery proofs
// (giaohang). Orders and lines are written by the hub's download with its own
// insert statement, so they have no column map; deliveries read and write
// lower-camel-case keys while the table's columns are capitalised.

#include <optional>

#include "data/record.h"

namespace vx::data {

// Every member may be empty, soPhieu too, even though lines and deliveries refer to the order
// through it.
struct DonHangModel {
    std::optional<QString> soPhieu;
    std::optional<QString> nguoiTao;
    std::optional<QString> ngay;
    std::optional<QString> tenKhachHang;
    std::optional<QString> sdtKhachHang;
    std::optional<QString> soPO;
    std::optional<QString> diaChi;
    std::optional<QString> mst;
    std::optional<QString> tapKH;
    std::optional<QString> tenNguoiGiaoDich;
    std::optional<QString> boPhanGiaoDich;
    std::optional<QString> sdtNguoiGiaoDich;
    std::optional<QString> thoiGianDatHang;
    std::optional<QString> ngayYeuCauGiao;
    std::optional<QString> thoiGianCapNhatTrangThai;
    std::optional<QString> phuongThucThanhToan;
    // A whole number or nothing; an empty optional differs from 0, so test it before doing
    // arithmetic with it.
    std::optional<qint64> thanhToanSauNhanHangXNgay;
    std::optional<qint64> datCocSauXNgay;
    std::optional<QString> giayToCanKhiGiaoHang;
    std::optional<QString> thoiGianVietHoaDon;
    std::optional<QString> thongTinVietHoaDon;
    std::optional<QString> diaChiGiaoHang;
    std::optional<QString> hoTenNguoiNhanHoaHong;
    std::optional<QString> sdtNguoiNhanHoaHong;
    std::optional<QString> hinhThucChuyenHoaHong;
    std::optional<QString> thongTinNhanHoaHong;
    std::optional<QString> ngaySeGiao;
    std::optional<QString> thoiGianCapNhatMoiNhat;
    std::optional<QString> phuongThucGiaoHang;
    std::optional<QString> phuongTienGiaoHang;
    std::optional<QString> hoTenNguoiGiaoHang;
    std::optional<QString> ghiChu;
    std::optional<qint64> giaNet;
    std::optional<qint64> tongTien;
    std::optional<qint64> vat10;
    std::optional<qint64> tongCong;
    std::optional<qint64> hoaHong10;
    std::optional<qint64> tienGui10;
    std::optional<qint64> thueTNDN;
    std::optional<qint64> vanChuyen;
    std::optional<qint64> thucThu;
    std::optional<QString> nguoiNhanHang;
    std::optional<QString> sdtNguoiNhanHang;
    std::optional<QString> phieuXuatKho;
    std::optional<QString> trangThai;
    // Stored apart from tenKhachHang under a key of its own; setting one does not change the
    // other.
    std::optional<QString> tenKhachHang2;

    // Takes in all members, so two copies of an order that differ only in thoiGianCapNhatMoiNhat
    // are unequal.
    bool operator==(const DonHangModel &) const = default;
    static const Fields<DonHangModel> &fields();
    static DonHangModel fromMap(const QVariantMap &m) { return readRecord<DonHangModel>(m); }

    // The same order with another status; this one is left as it is.
    DonHangModel copyWith(std::optional<QString> newTrangThai) const;
};

// A line has its own uid and points to its order by soPhieu. It also carries its own trangThai and
// tenKhachHang, which DonHangModel::copyWith on the order does not reach.
struct ChiTietDonModel {
    std::optional<QString> uid;
    std::optional<QString> soPhieu;
    std::optional<QString> trangThai;
    std::optional<QString> tenHang;
    std::optional<QString> maHang;
    std::optional<QString> donViTinh;
    // Quantities are double, so a line can ask for 1.5 units; the defaulted operator== compares
    // them exactly, without a tolerance.
    std::optional<double> soLuongYeuCau;
    std::optional<qint64> donGia;
    std::optional<qint64> thanhTien;
    std::optional<double> soLuongThucGiao;
    std::optional<QString> chiNhanh;
    std::optional<QString> idHang;
    std::optional<double> soLuongKhachNhan;
    std::optional<QString> duyet;
    std::optional<QString> xuatXuHangKhac;
    std::optional<QString> baoGia;
    std::optional<QString> hinhAnh;
    std::optional<QString> ghiChu;
    std::optional<qint64> phanTramVAT;
    std::optional<qint64> vat;
    std::optional<QString> tenKhachHang;
    std::optional<QString> updateTime;

    bool operator==(const ChiTietDonModel &) const = default;
    static const Fields<ChiTietDonModel> &fields();
    static ChiTietDonModel fromMap(const QVariantMap &m) { return readRecord<ChiTietDonModel>(m); }
};

// ngay and gio are two separate texts, so a point in time has to be put together by the caller.
struct GiaoHangModel {
    std::optional<QString> uid;
    std::optional<QString> soPhieu;
    std::optional<QString> nguoiGiao;
    std::optional<QString> ngay;
    std::optional<QString> gio;
    std::optional<QString> ghiChu;
    std::optional<QString> hinhAnh;
    std::optional<QString> hinhAnh2;
    std::optional<QString> dinhVi;

    bool operator==(const GiaoHangModel &) const = default;
    static const Fields<GiaoHangModel> &fields();
    // Expects the keys of fields(), such as soPhieu. For a table row, call
    // fromMap(keysFromRow(row)).
    static GiaoHangModel fromMap(const QVariantMap &m) { return readRecord<GiaoHangModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }

    // A row of giaohang carries the capitalised column names (UID, SoPhieu,
    // ...): renames them to the record's keys so fromMap finds them.
    static QVariantMap keysFromRow(const QVariantMap &row);
};

} // namespace vx::data
