/*
 * Holds attendance data as plain structs whose members are all optional, so a value that was not
 * given stays distinct from an empty text or a zero. A downloaded object or a local row enters
 * through fromMap, which fills the members by the record's fields() table, and two of the records
 * go back out through toMap by the same table. Adding a column therefore takes two edits: the
 * member here and its entry in fields().
 */
#pragma once

// Employee attendance: the check-in points of each user (ChamCong), the
// check-in history with a start and an end half per day (ChamCongLS) and the
// absence, leave and overtime requests (ChamCongVangNghiTca).

#include <optional>

#include "data/record.h"

namespace vx::data {

// Read only: rows are written from the downloaded points field by field.
struct ChamCongModel {
    std::optional<QString> nguoiDung;
    std::optional<QString> phanLoai;
    std::optional<QString> tenGoi;
    std::optional<QString> dinhVi; // "latitude,longitude"

    static const Fields<ChamCongModel> &fields();
    // Has no toMap beside it, unlike the two records below.
    static ChamCongModel fromMap(const QVariantMap &m) { return readRecord<ChamCongModel>(m); }
};

// One row carries both halves of a day: the members ending in BatDau belong to the start and those
// ending in KetThuc to the end. An end half that is still unset simply leaves its optionals empty.
struct ChamCongLSModel {
    std::optional<QString> uid;
    std::optional<QString> nguoiDung;
    std::optional<DateTime> ngay;
    // Kept as text, not as a DateTime like ngay, so comparing or subtracting times needs parsing
    // first.
    std::optional<QString> batDau;
    std::optional<QString> phanLoaiBatDau;
    std::optional<QString> diemChamBatDau;
    std::optional<QString> dinhViBatDau;
    std::optional<qint64> khoangCachBatDau;
    std::optional<QString> hopLeBatDau;
    std::optional<QString> hinhAnhBatDau;
    std::optional<QString> trangThaiBatDau;
    std::optional<QString> nguoiDuyetBatDau;
    std::optional<QString> gioLamBatDau;
    std::optional<qint64> diMuonBatDau;
    std::optional<QString> ketThuc;
    std::optional<QString> phanLoaiKetThuc;
    std::optional<QString> diemChamKetThuc;
    std::optional<QString> dinhViKetThuc;
    std::optional<qint64> khoangCachKetThuc;
    std::optional<QString> hopLeKetThuc;
    std::optional<QString> hinhAnhKetThuc;
    std::optional<QString> trangThaiKetThuc;
    std::optional<QString> nguoiDuyetKetThuc;
    std::optional<QString> gioLamKetThuc;
    std::optional<qint64> diMuonKetThuc;
    std::optional<DateTime> ngay2;
    // Read from its own key and not summed here: with diMuonBatDau 5 and diMuonKetThuc 10 this
    // still holds whatever the row said, and changing either half does not update it.
    std::optional<qint64> tongDiMuonNgay;
    // A double, unlike the whole-number total above, so a fraction such as 0.5 survives.
    std::optional<double> tongCongNgay;

    static const Fields<ChamCongLSModel> &fields();
    static ChamCongLSModel fromMap(const QVariantMap &m) { return readRecord<ChamCongLSModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

struct ChamCongVangNghiTcaModel {
    std::optional<QString> uid;
    std::optional<QString> nguoiDung;
    std::optional<QString> phanLoai;
    std::optional<DateTime> ngayBatDau;
    std::optional<DateTime> ngayKetThuc;
    std::optional<QString> ghiChu;
    std::optional<QString> truongHop;
    std::optional<QString> nguoiDuyet;
    std::optional<QString> trangThai;
    std::optional<double> giaTriNgay;

    static const Fields<ChamCongVangNghiTcaModel> &fields();
    static ChamCongVangNghiTcaModel fromMap(const QVariantMap &m)
    {
        return readRecord<ChamCongVangNghiTcaModel>(m);
    }
    ColumnMap toMap() const { return writeRecord(*this); }
};

} // namespace vx::data
