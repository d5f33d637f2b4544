/*
 * Supplies the key tables for supply orders, their lines, items and quotas, and for uniform
 * requests with their details. Keys here are capitalised, unlike those of the hotel-order records,
 * and each table also decides how strictly a value is read. Details point to their parent by
 * OrderID or OrderUID. Writing a uniform detail also logs the whole record, so that conversion has
 * a side effect besides its result.
 */
#include "data/models/orders_models.h"

#include <QLoggingCategory>

// Defines a function, lcOrderRecords(), that the logging macros call. Filter rules go by the text
// "vx.db", so a rule for that name governs these messages.
Q_LOGGING_CATEGORY(lcOrderRecords, "vx.db")

using namespace vx::data::rules;
using vx::data::Fields;

// OrderID alone takes requiredText; the other texts use the ordinary rule and the two amounts
// lenientInt.
const Fields<OrderModel> &OrderModel::fields()
{
    using M = OrderModel;
    static const Fields<M> f = {
        {"OrderID", &M::orderID, requiredText},
        {"Ngay", &M::ngay, date},
        {"TenDon", &M::tenDon, text},
        {"BoPhan", &M::boPhan, text},
        {"NguoiDung", &M::nguoiDung, text},
        {"TrangThai", &M::trangThai, text},
        {"GhiChu", &M::ghiChu, text},
        {"DinhMuc", &M::dinhMuc, lenientInt},
        {"NguoiDuyet", &M::nguoiDuyet, text},
        {"TongTien", &M::tongTien, lenientInt},
        {"PhanLoai", &M::phanLoai, text},
        {"NgayCapNhat", &M::ngayCapNhat, date},
        {"VanDe", &M::vanDe, text},
        {"HinhAnh", &M::hinhAnh, text},
    };
    return f;
}

// Only the line's own UID takes requiredText; OrderID and ItemID, its links to the order and the
// item, take the plain text rule.
const Fields<OrderChiTietModel> &OrderChiTietModel::fields()
{
    using M = OrderChiTietModel;
    static const Fields<M> f = {
        {"UID", &M::uid, requiredText},
        {"OrderID", &M::orderID, text},
        {"ItemID", &M::itemID, text},
        {"Ten", &M::ten, text},
        {"PhanLoai", &M::phanLoai, text},
        {"GhiChu", &M::ghiChu, text},
        {"DonVi", &M::donVi, text},
        {"SoLuong", &M::soLuong, lenientDecimal},
        {"DonGia", &M::donGia, lenientInt},
        {"KhachTra", &M::khachTra, flagOne},
        {"ThanhTien", &M::thanhTien, lenientInt},
    };
    return f;
}

// The key is spelled "ItemId" here but "ItemID" in the order lines, so a case-sensitive lookup
// cannot use one spelling for both.
const Fields<OrderMatHangModel> &OrderMatHangModel::fields()
{
    using M = OrderMatHangModel;
    static const Fields<M> f = {
        {"ItemId", &M::itemId, filledStrictText},
        {"Ten", &M::ten, filledStrictText},
        {"DonVi", &M::donVi, filledStrictText},
        {"DonGia", &M::donGia, lenientInt},
        {"PhanLoai", &M::phanLoai, text},
        {"PhanNhom", &M::phanNhom, text},
        {"HinhAnh", &M::hinhAnh, text},
    };
    return f;
}

// Has no uid member; BoPhan and ThangDat are the two held to the strict rule. DinhMuc is read from
// its own key and not derived from SoCongNhan, DinhMucTCN and CongTruKhac.
const Fields<OrderDinhMucModel> &OrderDinhMucModel::fields()
{
    using M = OrderDinhMucModel;
    static const Fields<M> f = {
        {"BoPhan", &M::boPhan, filledStrictText},
        {"ThangDat", &M::thangDat, filledStrictText},
        {"NguoiDuyet", &M::nguoiDuyet, convertedText},
        {"NguoiDung", &M::nguoiDung, convertedText},
        {"MaKho", &M::maKho, convertedText},
        {"TanSuat", &M::tanSuat, lenientInt},
        {"GhiChu", &M::ghiChu, convertedText},
        {"SoCongNhan", &M::soCongNhan, lenientDecimal},
        {"DinhMucTCN", &M::dinhMucTCN, lenientInt},
        {"CongTruKhac", &M::congTruKhac, lenientInt},
        {"DinhMuc", &M::dinhMuc, lenientInt},
    };
    return f;
}

// Thang goes through the date rule here, whereas ThangDat in the quota table is text, so the two
// cannot be compared directly.
const Fields<DongPhucModel> &DongPhucModel::fields()
{
    using M = DongPhucModel;
    static const Fields<M> f = {
        {"UID", &M::uid, requiredText},
        {"NguoiDung", &M::nguoiDung, requiredText},
        {"BoPhan", &M::boPhan, requiredText},
        {"PhanLoai", &M::phanLoai, requiredText},
        {"ThoiGianNhan", &M::thoiGianNhan, date},
        {"TrangThai", &M::trangThai, text},
        {"Thang", &M::thang, date},
        {"XuLy", &M::xuLy, text},
    };
    return f;
}

// OrderUID is required here, unlike OrderID in the order lines.
const Fields<ChiTietDPModel> &ChiTietDPModel::fields()
{
    using M = ChiTietDPModel;
    static const Fields<M> f = {
        {"UID", &M::uid, requiredText},
        {"OrderUID", &M::orderUID, requiredText},
        {"MaCN", &M::maCN, text},
        {"Ten", &M::ten, text},
        {"GioiTinh", &M::gioiTinh, text},
        {"ThoiGianGanNhat", &M::thoiGianGanNhat, date},
        {"LoaiAo", &M::loaiAo, text},
        {"SizeAo", &M::sizeAo, text},
        {"LoaiQuan", &M::loaiQuan, text},
        {"SizeQuan", &M::sizeQuan, text},
        {"LoaiGiay", &M::loaiGiay, text},
        {"SizeGiay", &M::sizeGiay, text},
        {"LoaiKhac", &M::loaiKhac, text},
        {"SizeKhac", &M::sizeKhac, text},
        {"GhiChu", &M::ghiChu, text},
    };
    return f;
}

// Each call may write a log line holding all the record's values, names included, so calling it in
// a loop can fill the log.
vx::data::ColumnMap ChiTietDPModel::toMap() const
{
    vx::data::ColumnMap map = vx::data::writeRecord(*this);
    // The macro evaluates the streamed expression only when the category is enabled for info, so
    // the JSON costs nothing when it is off; keep side effects out of it. noquote stops QDebug
    // from quoting the string and escaping the quotes inside the JSON.
    qCInfo(lcOrderRecords).noquote() << "Converting to map: " + QString::fromUtf8(map.toJsonBytes());
    return map;
}
