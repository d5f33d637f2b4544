/*
 * Carries warehouse rows between QVariantMap and typed structs whose members are all optional.
 * fromMap fills a struct through its fields() table and throws when a rule refuses a value; toMap,
 * where declared, writes the members back under the same keys, with null for the empty ones. The
 * structs refer to one another only by id text, and nothing here checks that such an id exists.
 */
#pragma once

// Warehouses, their areas and storage locations, stock batches, stock levels
// and warehouse transactions. None of these tables has a key: the same id
// can stand in several rows. The column maps of LoHangModel and
// GiaoDichKhoModel are also JSON bodies posted to the backend.

#include <optional>

#include "data/record.h"

namespace vx::data {

struct KhoModel {
    std::optional<QString> khoHangID;
    std::optional<QString> tenKho;
    std::optional<QString> diaChi;

    // Compares member by member, and two empty optionals are equal. Since an id can repeat,
    // equality of the whole row, not of the id, is what tells two records apart; rows alike in
    // every column still compare equal.
    bool operator==(const KhoModel &) const = default;
    static const Fields<KhoModel> &fields();
    static KhoModel fromMap(const QVariantMap &m) { return readRecord<KhoModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

// Read only: without toMap, a call to writeRecord through this struct is not offered, though its
// fields() table would allow it.
struct KhuVucKhoModel {
    std::optional<QString> khuVucKhoID;
    std::optional<QString> khoHangID;

    bool operator==(const KhuVucKhoModel &) const = default;
    static const Fields<KhuVucKhoModel> &fields();
    static KhuVucKhoModel fromMap(const QVariantMap &m) { return readRecord<KhuVucKhoModel>(m); }
};

// Also has no toMap. Apart from dungTich the members are text, so even a value that looks like a
// number must arrive as text or fromMap throws.
struct KhuVucKhoChiTietModel {
    std::optional<QString> chiTietID;
    std::optional<QString> khuVucKhoID;
    std::optional<QString> tang;
    std::optional<QString> tangSize;
    std::optional<QString> phong;
    std::optional<QString> ke;
    std::optional<QString> tangKe;
    std::optional<QString> gio;
    std::optional<QString> noiDung;
    std::optional<QString> viTri;
    std::optional<qint64> dungTich;

    bool operator==(const KhuVucKhoChiTietModel &) const = default;
    static const Fields<KhuVucKhoChiTietModel> &fields();
    static KhuVucKhoChiTietModel fromMap(const QVariantMap &m) { return readRecord<KhuVucKhoChiTietModel>(m); }
};

// The quantities are doubles and operator== compares them exactly, so a quantity that was
// recomputed with a rounding difference makes two batches unequal.
struct LoHangModel {
    std::optional<QString> loHangID;
    std::optional<double> soLuongBanDau;
    std::optional<double> soLuongHienTai;
    std::optional<QString> ngayNhap;
    std::optional<QString> ngayCapNhat;
    std::optional<qint64> hanSuDung;
    std::optional<QString> trangThai;
    std::optional<QString> maHangID;
    std::optional<QString> khoHangID;
    std::optional<QString> khuVucKhoID;

    bool operator==(const LoHangModel &) const = default;
    static const Fields<LoHangModel> &fields();
    static LoHangModel fromMap(const QVariantMap &m) { return readRecord<LoHangModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

// The three quantities are independent stored figures; none is derived from another, so code that
// changes one has to keep the others in step itself.
struct TonKhoModel {
    std::optional<QString> tonKhoID;
    std::optional<QString> maHangID;
    std::optional<QString> khoHangID;
    std::optional<double> soLuongHienTai;
    std::optional<double> soLuongDuTru;
    std::optional<double> soLuongCanXuat;

    bool operator==(const TonKhoModel &) const = default;
    static const Fields<TonKhoModel> &fields();
    static TonKhoModel fromMap(const QVariantMap &m) { return readRecord<TonKhoModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

struct GiaoDichKhoModel {
    std::optional<QString> giaoDichID;
    std::optional<QString> ngay;
    std::optional<QString> gio;
    std::optional<QString> nguoiDung;
    std::optional<QString> trangThai;
    std::optional<QString> loaiGiaoDich;
    std::optional<QString> maGiaoDich;
    std::optional<QString> loHangID;
    std::optional<double> soLuong;
    std::optional<QString> ghiChu;
    std::optional<double> thucTe;

    bool operator==(const GiaoDichKhoModel &) const = default;
    static const Fields<GiaoDichKhoModel> &fields();
    static GiaoDichKhoModel fromMap(const QVariantMap &m) { return readRecord<GiaoDichKhoModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};
} // namespace vx::data
