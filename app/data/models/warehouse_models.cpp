/*
 * Maps the columns of the warehouse tables to struct members, with one conversion rule per column.
 * Ids, names and dates go through the text rule, which keeps the text as it is and throws on a
 * number; quantities go through number rules that also accept text. The tables are walked by
 * readRecord and, for the structs that have toMap, by writeRecord.
 */
#include "data/models/warehouse_models.h"

namespace vx::data {

const Fields<KhoModel> &KhoModel::fields()
{
    using namespace rules;
    using M = KhoModel;
    static const Fields<M> f = {
        {"khoHangID", &M::khoHangID, text},
        {"tenKho", &M::tenKho, text},
        {"diaChi", &M::diaChi, text},
    };
    return f;
}

const Fields<KhuVucKhoModel> &KhuVucKhoModel::fields()
{
    using namespace rules;
    using M = KhuVucKhoModel;
    static const Fields<M> f = {
        {"khuVucKhoID", &M::khuVucKhoID, text},
        {"khoHangID", &M::khoHangID, text},
    };
    return f;
}

// dungTich has the strictest number rule in use here: 12 is read, while 12.0 and the text "12"
// both throw. Null leaves it empty.
const Fields<KhuVucKhoChiTietModel> &KhuVucKhoChiTietModel::fields()
{
    using namespace rules;
    using M = KhuVucKhoChiTietModel;
    static const Fields<M> f = {
        {"chiTietID", &M::chiTietID, text},
        {"khuVucKhoID", &M::khuVucKhoID, text},
        {"tang", &M::tang, text},
        {"tangSize", &M::tangSize, text},
        {"phong", &M::phong, text},
        {"ke", &M::ke, text},
        {"tangKe", &M::tangKe, text},
        {"gio", &M::gio, text},
        {"noiDung", &M::noiDung, text},
        {"viTri", &M::viTri, text},
        {"dungTich", &M::dungTich, exactInt},
    };
    return f;
}

// The two dates are plain text, so nothing checks or normalises them. A quantity such as "2.5" is
// read as 2.5 and "abc" throws, but an unreadable hanSuDung only becomes empty.
const Fields<LoHangModel> &LoHangModel::fields()
{
    using namespace rules;
    using M = LoHangModel;
    static const Fields<M> f = {
        {"loHangID", &M::loHangID, text},
        {"soLuongBanDau", &M::soLuongBanDau, decimalFromText},
        {"soLuongHienTai", &M::soLuongHienTai, decimalFromText},
        {"ngayNhap", &M::ngayNhap, text},
        {"ngayCapNhat", &M::ngayCapNhat, text},
        {"hanSuDung", &M::hanSuDung, wholeFromText},
        {"trangThai", &M::trangThai, text},
        {"maHangID", &M::maHangID, text},
        {"khoHangID", &M::khoHangID, text},
        {"khuVucKhoID", &M::khuVucKhoID, text},
    };
    return f;
}

const Fields<TonKhoModel> &TonKhoModel::fields()
{
    using namespace rules;
    using M = TonKhoModel;
    static const Fields<M> f = {
        {"tonKhoID", &M::tonKhoID, text},
        {"maHangID", &M::maHangID, text},
        {"khoHangID", &M::khoHangID, text},
        {"soLuongHienTai", &M::soLuongHienTai, decimalFromText},
        {"soLuongDuTru", &M::soLuongDuTru, decimalFromText},
        {"soLuongCanXuat", &M::soLuongCanXuat, decimalFromText},
    };
    return f;
}

// Keys and their order here shape both the stored row and the posted body, so renaming one changes
// both. soLuong and thucTe throw on empty text; null leaves them empty.
const Fields<GiaoDichKhoModel> &GiaoDichKhoModel::fields()
{
    using namespace rules;
    using M = GiaoDichKhoModel;
    static const Fields<M> f = {
        {"giaoDichID", &M::giaoDichID, text},
        {"ngay", &M::ngay, text},
        {"gio", &M::gio, text},
        {"nguoiDung", &M::nguoiDung, text},
        {"trangThai", &M::trangThai, text},
        {"loaiGiaoDich", &M::loaiGiaoDich, text},
        {"maGiaoDich", &M::maGiaoDich, text},
        {"loHangID", &M::loHangID, text},
        {"soLuong", &M::soLuong, decimalFromText},
        {"ghiChu", &M::ghiChu, text},
        {"thucTe", &M::thucTe, decimalFromText},
    };
    return f;
}
} // namespace vx::data
