/*
 * Three records whose members are all optional, filled by fromMap and written out by toMap through
 * each struct's fields() list. Jobs refer to their request by carrying the same giaoViecID; the
 * structs do not enforce that link. Because a read does not reject a row for a missing id, code
 * that uses an id as a key has to check first that it holds a value.
 */
#pragma once

// Cleaning work requests, their scheduled jobs and the service's accounts.
// Every field reads leniently (a malformed value becomes empty, never a
// failure); dates are written as the day only. The column maps of the
// request and the job are also the bodies posted to the backend.

#include <optional>

#include "data/record.h"

// An empty map gives a valid record with no values at all, so a successful read does not show that
// a request was present.
struct BriskoYeuCauModel {
    std::optional<QString> giaoViecID = {};
    std::optional<QString> nguoiTao = {};
    std::optional<QString> nguoiNghiemThu = {};
    std::optional<QString> diaDiem = {};
    std::optional<QString> diaChi = {};
    std::optional<QString> dinhVi = {};
    std::optional<QString> lapLai = {};
    // Holds a full DateTime in memory, but only the day survives writing; compare by day when one
    // side has been stored and read back.
    std::optional<vx::data::DateTime> ngayBatDau = {};
    std::optional<vx::data::DateTime> ngayKetThuc = {};
    std::optional<QString> hinhThucNghiemThu = {};
    std::optional<QString> moTaCongViec = {};
    // Testing the optional asks only whether a number is present: it is true for a stored 0.
    std::optional<qint64> soNguoiThucHien = {};
    std::optional<QString> khuVucThucHien = {};
    // Whole units only; an amount such as 2.5 cannot be held.
    std::optional<qint64> khoiLuongCongViec = {};
    std::optional<QString> yeuCauCongViec = {};
    // Being text, times sort by character: "9:00" comes after "10:00" unless the hour is padded to
    // "09:00".
    std::optional<QString> thoiGianBatDau = {};
    std::optional<QString> thoiGianKetThuc = {};
    std::optional<QString> loaiMaySuDung = {};
    std::optional<QString> congCuSuDung = {};
    std::optional<QString> hoaChatSuDung = {};
    std::optional<QString> ghiChu = {};
    std::optional<QString> xacNhan = {};
    std::optional<QString> chiDinh = {};
    std::optional<QString> huongDan = {};
    std::optional<QString> nhomThucHien = {};
    std::optional<QString> caNhanThucHien = {};
    std::optional<QString> listNguoiThucHien = {};

    static const vx::data::Fields<BriskoYeuCauModel> &fields();
    static BriskoYeuCauModel fromMap(const QVariantMap &m) { return vx::data::readRecord<BriskoYeuCauModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }
};

// Two empty optionals compare equal, so matching jobs to requests on giaoViecID directly would
// also pair a job and a request that both lack the id. Check for a value before comparing.
struct BriskoCongViecModel {
    std::optional<QString> lichLamViecID = {};
    std::optional<QString> giaoViecID = {};
    std::optional<vx::data::DateTime> ngay = {};
    std::optional<QString> nguoiThucHien = {};
    std::optional<QString> xacNhan = {};
    std::optional<QString> qrCode = {};
    std::optional<QString> mocBatDau = {};
    std::optional<QString> hinhAnhTruoc = {};
    std::optional<QString> mocKetThuc = {};
    std::optional<QString> hinhAnhSau = {};
    // The type sets no range for the rating, so limits have to be applied where it is entered or
    // shown.
    std::optional<qint64> thucHienDanhGia = {};
    std::optional<QString> moTaThucHien = {};
    std::optional<QString> khachHang = {};
    std::optional<qint64> khachHangDanhGia = {};
    // A text, unlike ngay, so it is not cut down to the day when written.
    std::optional<QString> thoiGianDanhGia = {};
    std::optional<QString> khachHangMoTa = {};
    std::optional<QString> khachHangChupAnh = {};
    std::optional<QString> trangThai = {};

    static const vx::data::Fields<BriskoCongViecModel> &fields();
    static BriskoCongViecModel fromMap(const QVariantMap &m) { return vx::data::readRecord<BriskoCongViecModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }
};

struct BriskoTaiKhoanModel {
    std::optional<QString> uid = {};
    std::optional<QString> taiKhoan = {};
    std::optional<QString> phanLoai = {};
    std::optional<QString> dinhVi = {};
    std::optional<QString> loaiDinhVi = {};
    std::optional<QString> sdt = {};
    std::optional<QString> email = {};
    std::optional<QString> diaDiem = {};
    std::optional<QString> diaChi = {};
    std::optional<QString> hinhAnh = {};
    std::optional<QString> trangThai = {};
    std::optional<QString> nhom = {};
    // A text, not a flag: the optional counts as true for any stored text, even "0" or an empty
    // one, so compare the content.
    std::optional<QString> admin = {};

    static const vx::data::Fields<BriskoTaiKhoanModel> &fields();
    static BriskoTaiKhoanModel fromMap(const QVariantMap &m) { return vx::data::readRecord<BriskoTaiKhoanModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }
};
