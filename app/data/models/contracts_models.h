/*
 * Carries one contract row between the variant map it arrives in and the column map it is stored
 * from. Each data member is an optional, so an absent value stays distinct from an empty text or a
 * zero. The shared reader fills the members on the way in and the shared writer collects them on
 * the way out, while the table that pairs keys with members is only declared here. Totals and
 * differences are carried as given; none is worked out from the other members.
 */
#pragma once

// Service contracts, one row per contract and month. The backend and the local
// table key them in lower camel case; the written map capitalises the first
// letter ("UID" for uid), which SQLite matches to the same columns.

#include <optional>

#include "data/record.h"

// Lives in the global namespace, unlike the customer and hotel-order records, which is why the
// vx::data names below are spelled out in full. It declares no operator== of its own either.
struct LinkHopDongModel {
    std::optional<QString> uid = {};
    std::optional<QString> thang = {};
    std::optional<QString> nguoiTao = {};
    std::optional<QString> vungMien = {};
    std::optional<QString> ngayCapNhatCuoi = {};
    std::optional<QString> maKeToan = {};
    std::optional<QString> maKinhDoanh = {};
    std::optional<QString> trangThai = {};
    std::optional<QString> tenHopDong = {};
    std::optional<QString> diaChi = {};
    std::optional<QString> loaiHinh = {};
    // The five members from here to giamSatCoDinh are double and can hold a fraction such as 2.5;
    // the qint64 members after them hold whole numbers only.
    std::optional<double> congNhanHopDong = {};
    std::optional<double> congNhanHDTang = {};
    std::optional<double> congNhanHDGiam = {};
    std::optional<double> congNhanDuocCo = {};
    std::optional<double> giamSatCoDinh = {};
    std::optional<qint64> doanhThuCu = {};
    std::optional<qint64> comCu = {};
    std::optional<qint64> comCu10phantram = {};
    std::optional<qint64> comKHThucNhan = {};
    std::optional<qint64> comGiam = {};
    std::optional<qint64> comTangKhongThue = {};
    std::optional<qint64> comTangTinhThue = {};
    std::optional<qint64> doanhThuTangCNGia = {};
    std::optional<qint64> doanhThuGiamCNGia = {};
    std::optional<QString> ghiChuHopDong = {};
    std::optional<qint64> thoiHanHopDong = {};
    // Both ends of the term are text, so comparing them with < orders characters, not days.
    std::optional<QString> thoiHanBatDau = {};
    std::optional<QString> thoiHanKetthuc = {};
    std::optional<QString> soHopDong = {};
    std::optional<qint64> doanhThuDangThucHien = {};
    std::optional<qint64> doanhThuXuatHoaDon = {};
    std::optional<qint64> doanhThuChenhLech = {};
    std::optional<qint64> comMoi = {};
    std::optional<qint64> phanTramThueMoi = {};
    std::optional<qint64> comThucNhan = {};
    std::optional<QString> comTenKhachHang = {};
    std::optional<qint64> chiPhiGiamSat = {};
    std::optional<qint64> chiPhiVatLieu = {};
    std::optional<qint64> chiPhiCVDinhKy = {};
    std::optional<qint64> chiPhiLeTetTCa = {};
    std::optional<qint64> chiPhiPhuCap = {};
    std::optional<qint64> chiPhiNgoaiGiao = {};
    std::optional<qint64> chiPhiMayMoc = {};
    std::optional<qint64> chiPhiLuong = {};
    std::optional<qint64> giaTriConLai = {};
    std::optional<qint64> netCN = {};
    std::optional<qint64> giaNetCN = {};
    std::optional<QString> netVung = {};
    std::optional<qint64> chenhLechGia = {};
    std::optional<qint64> chenhLechTong = {};
    std::optional<QString> daoHanHopDong = {};
    std::optional<QString> congViecCanGiaiQuyet = {};
    std::optional<QString> congNhanCa1 = {};
    std::optional<QString> congNhanCa2 = {};
    std::optional<QString> congNhanCa3 = {};
    std::optional<QString> congNhanCaHC = {};
    std::optional<QString> congNhanCaKhac = {};
    std::optional<QString> congNhanGhiChuBoTriNhanSu = {};
    std::optional<QString> fileHopDong = {};

    static const vx::data::Fields<LinkHopDongModel> &fields();
    static LinkHopDongModel fromMap(const QVariantMap &m) { return vx::data::readRecord<LinkHopDongModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }
};
