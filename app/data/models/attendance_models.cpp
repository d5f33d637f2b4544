/*
 * Ties the attendance records' members to the keys they travel under and to the rule that converts
 * each value. These tables drive fromMap and, for the two records that have it, toMap, so the
 * records need no conversion code of their own. Each table is built at the first fields() call and
 * then shared by reference. A member left out of its table stays unset after fromMap and is
 * missing from toMap, with no error to show it.
 */
#include "data/models/attendance_models.h"

namespace vx::data {

const Fields<ChamCongModel> &ChamCongModel::fields()
{
    using namespace rules;
    using M = ChamCongModel;
    // The location stays one text here; splitting it into latitude and longitude is left to
    // whoever uses the record.
    static const Fields<M> f = {
        { "NguoiDung", &M::nguoiDung, text },
        { "PhanLoai", &M::phanLoai, text },
        { "TenGoi", &M::tenGoi, text },
        { "DinhVi", &M::dinhVi, text },
    };
    return f;
}

const Fields<ChamCongLSModel> &ChamCongLSModel::fields()
{
    using namespace rules;
    using M = ChamCongLSModel;
    // The start and end halves mirror each other: eleven entries each, with the same rules in the
    // same order. Most members share the type std::optional<QString>, so pairing "KetThuc" with
    // &M::batDau would still compile and quietly put the end value in the start half; check key
    // against member when editing.
    static const Fields<M> f = {
        { "UID", &M::uid, text },
        { "NguoiDung", &M::nguoiDung, text },
        { "Ngay", &M::ngay, date },
        { "BatDau", &M::batDau, text },
        { "PhanLoaiBatDau", &M::phanLoaiBatDau, text },
        { "DiemChamBatDau", &M::diemChamBatDau, text },
        { "DinhViBatDau", &M::dinhViBatDau, text },
        { "KhoangCachBatDau", &M::khoangCachBatDau, wholeFromText },
        { "HopLeBatDau", &M::hopLeBatDau, text },
        { "HinhAnhBatDau", &M::hinhAnhBatDau, text },
        { "TrangThaiBatDau", &M::trangThaiBatDau, text },
        { "NguoiDuyetBatDau", &M::nguoiDuyetBatDau, text },
        { "GioLamBatDau", &M::gioLamBatDau, text },
        { "DiMuonBatDau", &M::diMuonBatDau, wholeFromText },
        { "KetThuc", &M::ketThuc, text },
        { "PhanLoaiKetThuc", &M::phanLoaiKetThuc, text },
        { "DiemChamKetThuc", &M::diemChamKetThuc, text },
        { "DinhViKetThuc", &M::dinhViKetThuc, text },
        { "KhoangCachKetThuc", &M::khoangCachKetThuc, wholeFromText },
        { "HopLeKetThuc", &M::hopLeKetThuc, text },
        { "HinhAnhKetThuc", &M::hinhAnhKetThuc, text },
        { "TrangThaiKetThuc", &M::trangThaiKetThuc, text },
        { "NguoiDuyetKetThuc", &M::nguoiDuyetKetThuc, text },
        { "GioLamKetThuc", &M::gioLamKetThuc, text },
        { "DiMuonKetThuc", &M::diMuonKetThuc, wholeFromText },
        { "Ngay2", &M::ngay2, date },
        { "TongDiMuonNgay", &M::tongDiMuonNgay, wholeFromText },
        { "TongCongNgay", &M::tongCongNgay, decimalFromText },
    };
    return f;
}

const Fields<ChamCongVangNghiTcaModel> &ChamCongVangNghiTcaModel::fields()
{
    using namespace rules;
    using M = ChamCongVangNghiTcaModel;
    // Both ends of the period go through the date rule and become DateTime, while giaTriNgay is
    // read as a decimal so that part of a day, such as 0.5, is not lost.
    static const Fields<M> f = {
        { "UID", &M::uid, text },
        { "NguoiDung", &M::nguoiDung, text },
        { "PhanLoai", &M::phanLoai, text },
        { "NgayBatDau", &M::ngayBatDau, date },
        { "NgayKetThuc", &M::ngayKetThuc, date },
        { "GhiChu", &M::ghiChu, text },
        { "TruongHop", &M::truongHop, text },
        { "NguoiDuyet", &M::nguoiDuyet, text },
        { "TrangThai", &M::trangThai, text },
        { "GiaTriNgay", &M::giaTriNgay, decimalFromText },
    };
    return f;
}

} // namespace vx::data
