/*
 * Plain data records that carry rows between variant maps and typed C++ members. fromMap hands the
 * map to readRecord, which works from the struct's static fields() list, and toMap sends the
 * members back through the same list, so one list decides both directions. Texts without
 * std::optional have no absent state and start out empty, while the optionals start out without a
 * value. The structs compute and check nothing themselves, so totals, links between orders and
 * lines, and valid ids are up to the code that fills them.
 */
#pragma once

// Supply orders and their lines, the orderable supply items, the monthly
// supply norms, uniform orders and their per-worker lines.

#include <optional>

#include "data/record.h"

// An empty optional and a stored zero or empty text are different states: tongTien without a value
// means no total is known, while 0 is a known total.
struct OrderModel {
    QString orderID = {};
    std::optional<vx::data::DateTime> ngay = {};
    std::optional<QString> tenDon = {};
    std::optional<QString> boPhan = {};
    std::optional<QString> nguoiDung = {};
    std::optional<QString> trangThai = {};
    std::optional<QString> ghiChu = {};
    std::optional<qint64> dinhMuc = {};
    std::optional<QString> nguoiDuyet = {};
    std::optional<qint64> tongTien = {};
    std::optional<QString> phanLoai = {};
    std::optional<vx::data::DateTime> ngayCapNhat = {};
    std::optional<QString> vanDe = {};
    std::optional<QString> hinhAnh = {};

    static const vx::data::Fields<OrderModel> &fields();
    static OrderModel fromMap(const QVariantMap &m) { return vx::data::readRecord<OrderModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }
};

// orderID is optional here but plain in OrderModel. A line without a value never compares equal to
// an order's id, not even to an empty one.
struct OrderChiTietModel {
    QString uid = {};
    std::optional<QString> orderID = {};
    std::optional<QString> itemID = {};
    std::optional<QString> ten = {};
    std::optional<QString> phanLoai = {};
    std::optional<QString> ghiChu = {};
    std::optional<QString> donVi = {};
    // A quantity may be fractional while donGia and thanhTien are whole. 2.5 at a price of 1001
    // gives 2502.5, and storing that in a qint64 drops it to 2502 unless the caller rounds first.
    std::optional<double> soLuong = {};
    std::optional<qint64> donGia = {};
    // Not optional: a new line starts as false, and there is no third state for unknown.
    bool khachTra = false;
    // Held apart from soLuong and donGia; changing either of them leaves this value as it was.
    std::optional<qint64> thanhTien = {};

    static const vx::data::Fields<OrderChiTietModel> &fields();
    static OrderChiTietModel fromMap(const QVariantMap &m) { return vx::data::readRecord<OrderChiTietModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }
};

// No toMap: only the items' batch insert writes these rows, from the same
// field list (vx::data::writeRecord).
struct OrderMatHangModel {
    QString itemId = {};
    QString ten = {};
    QString donVi = {};
    std::optional<qint64> donGia = {};
    std::optional<QString> phanLoai = {};
    std::optional<QString> phanNhom = {};
    std::optional<QString> hinhAnh = {};

    static const vx::data::Fields<OrderMatHangModel> &fields();
    static OrderMatHangModel fromMap(const QVariantMap &m) { return vx::data::readRecord<OrderMatHangModel>(m); }
};

struct OrderDinhMucModel {
    QString boPhan = {};
    // A text, not a DateTime, so two rows match on the month only when it is spelled the same way:
    // "2024-5" and "2024-05" are different.
    QString thangDat = {};
    std::optional<QString> nguoiDuyet = {};
    std::optional<QString> nguoiDung = {};
    std::optional<QString> maKho = {};
    std::optional<qint64> tanSuat = {};
    std::optional<QString> ghiChu = {};
    std::optional<double> soCongNhan = {};
    std::optional<qint64> dinhMucTCN = {};
    std::optional<qint64> congTruKhac = {};
    std::optional<qint64> dinhMuc = {};

    static const vx::data::Fields<OrderDinhMucModel> &fields();
    static OrderDinhMucModel fromMap(const QVariantMap &m) { return vx::data::readRecord<OrderDinhMucModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }
};

struct DongPhucModel {
    QString uid = {};
    QString nguoiDung = {};
    QString boPhan = {};
    QString phanLoai = {};
    std::optional<vx::data::DateTime> thoiGianNhan = {};
    std::optional<QString> trangThai = {};
    // A DateTime, unlike the text OrderDinhMucModel::thangDat, so the two need converting before
    // they can be compared.
    std::optional<vx::data::DateTime> thang = {};
    std::optional<QString> xuLy = {};

    static const vx::data::Fields<DongPhucModel> &fields();
    static DongPhucModel fromMap(const QVariantMap &m) { return vx::data::readRecord<DongPhucModel>(m); }
    vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }
};

// Its column map is also the body posted for a new uniform line; every value
// in it is a text or null.
struct ChiTietDPModel {
    QString uid = {};
    QString orderUID = {};
    std::optional<QString> maCN = {};
    std::optional<QString> ten = {};
    std::optional<QString> gioiTinh = {};
    // A DateTime in memory, so it has to become a text on the way into the posted map.
    std::optional<vx::data::DateTime> thoiGianGanNhat = {};
    std::optional<QString> loaiAo = {};
    std::optional<QString> sizeAo = {};
    std::optional<QString> loaiQuan = {};
    std::optional<QString> sizeQuan = {};
    std::optional<QString> loaiGiay = {};
    std::optional<QString> sizeGiay = {};
    std::optional<QString> loaiKhac = {};
    std::optional<QString> sizeKhac = {};
    std::optional<QString> ghiChu = {};

    static const vx::data::Fields<ChiTietDPModel> &fields();
    static ChiTietDPModel fromMap(const QVariantMap &m) { return vx::data::readRecord<ChiTietDPModel>(m); }
    // Each call adds a log entry, so keep the returned map instead of calling it again for the
    // same record.
    vx::data::ColumnMap toMap() const; // logs the map it built
};
