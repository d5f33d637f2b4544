#pragma once

// Cost lines of a contract row, one table per kind of cost. All seven share
// their first five columns (line id, contract row, month, creator, business
// code); keys are read in lower camel case and written with a capital first
// letter ("UID" for uid), the body the contract editor posts for a line.

#include <optional>

#include "data/record.h"

namespace vx::data::detail {

// The field values of `base`, with those of `changes` from field `from` on
// wherever they are set. Goes through the fields' own write and read, which
// give back the same value for the rules these records use.
template<class M>
M copyOwnFields(const M &base, const M &changes, size_t from)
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

struct LinkVatTuModel {
    std::optional<QString> uid = {};
    std::optional<QString> hopDongID = {};
    std::optional<QString> thang = {};
    std::optional<QString> nguoiTao = {};
    std::optional<QString> maKinhDoanh = {};
    std::optional<QString> danhMucVatTuTieuHao = {};
    std::optional<QString> nhanHieu = {};
    std::optional<QString> quyCach = {};
    std::optional<QString> donViTinh = {};
    std::optional<qint64> donGiaCapKhachHang = {};
    std::optional<double> soLuong = {};
    std::optional<qint64> thanhTien = {};

    static const vx::data::Fields<LinkVatTuModel> &fields();
    static LinkVatTuModel fromMap(const QVariantMap &m) { return vx::data::readRecord<LinkVatTuModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }

    // A new line with the table's own properties of `changes` that are set;
    // the five shared properties always stay, and an unset (null) change
    // keeps the current value: line.copyWith({.soLuong = 2.5}).
    LinkVatTuModel copyWith(const LinkVatTuModel &changes) const { return vx::data::detail::copyOwnFields(*this, changes, 5); }
};

struct LinkDinhKyModel {
    std::optional<QString> uid = {};
    std::optional<QString> hopDongID = {};
    std::optional<QString> thang = {};
    std::optional<QString> nguoiTao = {};
    std::optional<QString> maKinhDoanh = {};
    std::optional<QString> danhMucCongViec = {};
    std::optional<QString> chiTietCongViec = {};
    std::optional<qint64> tongTienTrenLanThucHien = {};
    std::optional<double> tanSuatThucHienTrenThang = {};
    std::optional<qint64> donGiaTrenThang = {};
    std::optional<double> soLuong = {};
    std::optional<qint64> thanhTien = {};
    std::optional<QString> ghiChu = {};

    static const vx::data::Fields<LinkDinhKyModel> &fields();
    static LinkDinhKyModel fromMap(const QVariantMap &m) { return vx::data::readRecord<LinkDinhKyModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }

    // A new line with the table's own properties of `changes` that are set;
    // the five shared properties always stay, and an unset (null) change
    // keeps the current value: line.copyWith({.soLuong = 2.5}).
    LinkDinhKyModel copyWith(const LinkDinhKyModel &changes) const { return vx::data::detail::copyOwnFields(*this, changes, 5); }
};

struct LinkLeTetTCModel {
    std::optional<QString> uid = {};
    std::optional<QString> hopDongID = {};
    std::optional<QString> thang = {};
    std::optional<QString> nguoiTao = {};
    std::optional<QString> maKinhDoanh = {};
    std::optional<QString> danhMucCongViec = {};
    std::optional<QString> chiTietCongViec = {};
    std::optional<QString> tanSuatTrenLan = {};
    std::optional<QString> donViTinh = {};
    std::optional<qint64> donGia = {};
    std::optional<double> soLuongNhanVien = {};
    std::optional<double> thoiGianCungCapDVT = {};
    std::optional<double> phanBoTrenThang = {};
    std::optional<qint64> thanhTienTrenThang = {};
    std::optional<QString> ghiChu = {};

    static const vx::data::Fields<LinkLeTetTCModel> &fields();
    static LinkLeTetTCModel fromMap(const QVariantMap &m) { return vx::data::readRecord<LinkLeTetTCModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }

    // A new line with the table's own properties of `changes` that are set;
    // the five shared properties always stay, and an unset (null) change
    // keeps the current value: line.copyWith({.soLuong = 2.5}).
    LinkLeTetTCModel copyWith(const LinkLeTetTCModel &changes) const { return vx::data::detail::copyOwnFields(*this, changes, 5); }
};

struct LinkPhuCapModel {
    std::optional<QString> uid = {};
    std::optional<QString> hopDongID = {};
    std::optional<QString> thang = {};
    std::optional<QString> nguoiTao = {};
    std::optional<QString> maKinhDoanh = {};
    std::optional<QString> danhMucCongViec = {};
    std::optional<QString> chiTietCongViec = {};
    std::optional<QString> tanSuatTrenLan = {};
    std::optional<QString> donViTinh = {};
    std::optional<qint64> donGia = {};
    std::optional<double> soLuongNhanVien = {};
    std::optional<double> thoiGianCungCapDVT = {};
    std::optional<double> phanBoTrenThang = {};
    std::optional<qint64> thanhTienTrenThang = {};
    std::optional<QString> ghiChu = {};

    static const vx::data::Fields<LinkPhuCapModel> &fields();
    static LinkPhuCapModel fromMap(const QVariantMap &m) { return vx::data::readRecord<LinkPhuCapModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }

    // A new line with the table's own properties of `changes` that are set;
    // the five shared properties always stay, and an unset (null) change
    // keeps the current value: line.copyWith({.soLuong = 2.5}).
    LinkPhuCapModel copyWith(const LinkPhuCapModel &changes) const { return vx::data::detail::copyOwnFields(*this, changes, 5); }
};

struct LinkNgoaiGiaoModel {
    std::optional<QString> uid = {};
    std::optional<QString> hopDongID = {};
    std::optional<QString> thang = {};
    std::optional<QString> nguoiTao = {};
    std::optional<QString> maKinhDoanh = {};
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

    static const vx::data::Fields<LinkNgoaiGiaoModel> &fields();
    static LinkNgoaiGiaoModel fromMap(const QVariantMap &m) { return vx::data::readRecord<LinkNgoaiGiaoModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }

    // A new line with the table's own properties of `changes` that are set;
    // the five shared properties always stay, and an unset (null) change
    // keeps the current value: line.copyWith({.soLuong = 2.5}).
    LinkNgoaiGiaoModel copyWith(const LinkNgoaiGiaoModel &changes) const { return vx::data::detail::copyOwnFields(*this, changes, 5); }
};

struct LinkMayMocModel {
    std::optional<QString> uid = {};
    std::optional<QString> hopDongID = {};
    std::optional<QString> thang = {};
    std::optional<QString> nguoiTao = {};
    std::optional<QString> maKinhDoanh = {};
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

    static const vx::data::Fields<LinkMayMocModel> &fields();
    static LinkMayMocModel fromMap(const QVariantMap &m) { return vx::data::readRecord<LinkMayMocModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }

    // A new line with the table's own properties of `changes` that are set;
    // the five shared properties always stay, and an unset (null) change
    // keeps the current value: line.copyWith({.soLuong = 2.5}).
    LinkMayMocModel copyWith(const LinkMayMocModel &changes) const { return vx::data::detail::copyOwnFields(*this, changes, 5); }
};

struct LinkLuongModel {
    std::optional<QString> uid = {};
    std::optional<QString> hopDongID = {};
    std::optional<QString> thang = {};
    std::optional<QString> nguoiTao = {};
    std::optional<QString> maKinhDoanh = {};
    std::optional<QString> hangMuc = {};
    std::optional<QString> moTa = {};
    std::optional<qint64> donGia = {};
    std::optional<double> soLuong = {};
    std::optional<qint64> thanhTien = {};

    static const vx::data::Fields<LinkLuongModel> &fields();
    static LinkLuongModel fromMap(const QVariantMap &m) { return vx::data::readRecord<LinkLuongModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }

    // A new line with the table's own properties of `changes` that are set;
    // the five shared properties always stay, and an unset (null) change
    // keeps the current value: line.copyWith({.soLuong = 2.5}).
    LinkLuongModel copyWith(const LinkLuongModel &changes) const { return vx::data::detail::copyOwnFields(*this, changes, 5); }
};
