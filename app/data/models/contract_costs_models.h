#pragma once

// Cost lines of a contract row, one table per kind of cost. All seven share
// their first five columns (line id, contract row, month, creator, business
// code) and their operations; keys are read in lower camel case and written
// with a capital first letter ("UID" for uid), the body the contract editor
// posts for a line.

#include <optional>

#include "data/record.h"

namespace vx::data::detail {

// The field values of `base`, with those of `changes` from field `from` on
// wherever they are set. Goes through the fields' own write and read, which
// give back the same value for the rules these records use.
template <class M> M copyOwnFields(const M &base, const M &changes, size_t from)
{
    const Fields<M> &fields = M::fields();
    QVariantMap merged;
    for (size_t i = 0; i < fields.size(); ++i) {
        QVariant v = fields[i].write(base);
        if (i >= from) {
            const QVariant changed = fields[i].write(changes);
            if (!value::isNull(changed))
                v = changed;
        }
        merged.insert(fields[i].key(), v);
    }
    return readRecord<M>(merged);
}

} // namespace vx::data::detail

namespace vx::data {

// How many fields every cost line starts with.
inline constexpr size_t CostLineSharedFields = 5;

// The fields of cost line M: the five shared ones, then `own`.
template <class M> Fields<M> costLineFields(const Fields<M> &own)
{
    using namespace rules;
    Fields<M> f = {
        { "uid", &M::uid, convertedText, { .writeKey = "UID" } },
        { "hopDongID", &M::hopDongID, convertedText, { .writeKey = "HopDongID" } },
        { "thang", &M::thang, convertedText, { .writeKey = "Thang" } },
        { "nguoiTao", &M::nguoiTao, convertedText, { .writeKey = "NguoiTao" } },
        { "maKinhDoanh", &M::maKinhDoanh, convertedText, { .writeKey = "MaKinhDoanh" } },
    };
    f.insert(f.end(), own.begin(), own.end());
    return f;
}

} // namespace vx::data

// The five shared columns, first in every cost line, and the operations every
// cost line has. A macro rather than a base class, so that a line stays a
// plain aggregate: LinkLuongModel{.uid = "l1", .soLuong = 2.0}.
//   Table        the line's local table
//   fields()     the five shared fields (costLineFields) and the table's own
//   copyWith()   a new line with the table's own properties of `changes` that
//                are set; the five shared properties always stay, and an unset
//                (null) change keeps the current value:
//                line.copyWith({.soLuong = 2.5})
#define VX_CONTRACT_COST_LINE(M, table)                                                            \
    static constexpr const char *Table = table;                                                    \
    std::optional<QString> uid = {};                                                               \
    std::optional<QString> hopDongID = {};                                                         \
    std::optional<QString> thang = {};                                                             \
    std::optional<QString> nguoiTao = {};                                                          \
    std::optional<QString> maKinhDoanh = {};                                                       \
    static const vx::data::Fields<M> &fields();                                                    \
    static M fromMap(const QVariantMap &m)                                                         \
    {                                                                                              \
        return vx::data::readRecord<M>(m);                                                         \
    }                                                                                              \
    vx::data::ColumnMap toMap() const                                                              \
    {                                                                                              \
        return vx::data::writeRecord(*this);                                                       \
    }                                                                                              \
    M copyWith(const M &changes) const                                                             \
    {                                                                                              \
        return vx::data::detail::copyOwnFields(*this, changes, vx::data::CostLineSharedFields);    \
    }

// The own columns of the holiday and the allowance lines, which are the same.
#define VX_HOLIDAY_OR_ALLOWANCE_COLUMNS                                                            \
    std::optional<QString> danhMucCongViec = {};                                                   \
    std::optional<QString> chiTietCongViec = {};                                                   \
    std::optional<QString> tanSuatTrenLan = {};                                                    \
    std::optional<QString> donViTinh = {};                                                         \
    std::optional<qint64> donGia = {};                                                             \
    std::optional<double> soLuongNhanVien = {};                                                    \
    std::optional<double> thoiGianCungCapDVT = {};                                                 \
    std::optional<double> phanBoTrenThang = {};                                                    \
    std::optional<qint64> thanhTienTrenThang = {};                                                 \
    std::optional<QString> ghiChu = {};

struct LinkVatTuModel {
    VX_CONTRACT_COST_LINE(LinkVatTuModel, "LinkVatTu")
    std::optional<QString> danhMucVatTuTieuHao = {};
    std::optional<QString> nhanHieu = {};
    std::optional<QString> quyCach = {};
    std::optional<QString> donViTinh = {};
    std::optional<qint64> donGiaCapKhachHang = {};
    std::optional<double> soLuong = {};
    std::optional<qint64> thanhTien = {};
};

struct LinkDinhKyModel {
    VX_CONTRACT_COST_LINE(LinkDinhKyModel, "LinkDinhKy")
    std::optional<QString> danhMucCongViec = {};
    std::optional<QString> chiTietCongViec = {};
    std::optional<qint64> tongTienTrenLanThucHien = {};
    std::optional<double> tanSuatThucHienTrenThang = {};
    std::optional<qint64> donGiaTrenThang = {};
    std::optional<double> soLuong = {};
    std::optional<qint64> thanhTien = {};
    std::optional<QString> ghiChu = {};
};

struct LinkLeTetTCModel {
    VX_CONTRACT_COST_LINE(LinkLeTetTCModel, "LinkLeTetTC")
    VX_HOLIDAY_OR_ALLOWANCE_COLUMNS
};

struct LinkPhuCapModel {
    VX_CONTRACT_COST_LINE(LinkPhuCapModel, "LinkPhuCap")
    VX_HOLIDAY_OR_ALLOWANCE_COLUMNS
};

struct LinkNgoaiGiaoModel {
    VX_CONTRACT_COST_LINE(LinkNgoaiGiaoModel, "LinkNgoaiGiao")
    std::optional<QString> danhMuc = {};
    std::optional<QString> noiDungChiTiet = {};
    std::optional<QString> tanSuat = {};
    std::optional<QString> donViTinh = {};
    std::optional<qint64> donGia = {};
    std::optional<double> soLuong = {};
    std::optional<double> thoiGianCungCapDVT = {};
    std::optional<double> phanBoTrenThang = {};
    std::optional<qint64> thanhTienTrenThang = {};
    std::optional<QString> ghiChu = {};
};

struct LinkMayMocModel {
    VX_CONTRACT_COST_LINE(LinkMayMocModel, "LinkMayMoc")
    std::optional<QString> loaiMay = {};
    std::optional<QString> tenMay = {};
    std::optional<QString> hangSanXuat = {};
    std::optional<QString> tanSuat = {};
    std::optional<qint64> donGiaMay = {};
    std::optional<double> tinhTrangThietBi = {};
    std::optional<qint64> khauHao = {};
    std::optional<qint64> thanhTienMay = {};
    std::optional<qint64> soLuongCap = {};
    std::optional<qint64> thanhTienThang = {};
    std::optional<QString> ghiChu = {};
};

struct LinkLuongModel {
    VX_CONTRACT_COST_LINE(LinkLuongModel, "LinkLuong")
    std::optional<QString> hangMuc = {};
    std::optional<QString> moTa = {};
    std::optional<qint64> donGia = {};
    std::optional<double> soLuong = {};
    std::optional<qint64> thanhTien = {};
};
