/*
 * Binds each column name of the two time-sheet records to a struct member and to the rule that
 * converts its value. readRecord walks the table from fields() to fill a record, and writeRecord
 * walks the same table to build the column map, so one entry settles both directions and the
 * column order. An entry whose member and rule differ in type does not compile.
 */
#include "data/models/timesheet_models.h"

namespace vx::data {

// A row without UID throws, while any other missing column leaves its member empty. A
// flexibleDecimal column takes 2, 2.5 or the text "2.5" and throws on "abc"; a lenientInt column
// turns "abc", and also a decimal such as 1.0, into an empty value without an error.
const Fields<ChamCongCNModel> &ChamCongCNModel::fields()
{
    using namespace rules;
    using M = ChamCongCNModel;
    static const Fields<M> f = {
        { "UID", &M::uid, requiredText },
        { "Ngay", &M::ngay, date },
        { "Gio", &M::gio, text },
        { "NguoiDung", &M::nguoiDung, text },
        { "BoPhan", &M::boPhan, text },
        { "MaBP", &M::maBP, text },
        { "PhanLoai", &M::phanLoai, text },
        { "MaNV", &M::maNV, text },
        { "CongThuongChu", &M::congThuongChu, text },
        // The DECIMAL columns come back from SQLite as whole numbers when
        // they have no fraction; flexibleDecimal widens them again.
        { "NgoaiGioThuong", &M::ngoaiGioThuong, flexibleDecimal },
        { "NgoaiGioKhac", &M::ngoaiGioKhac, flexibleDecimal },
        { "NgoaiGiox15", &M::ngoaiGiox15, flexibleDecimal },
        { "NgoaiGiox2", &M::ngoaiGiox2, flexibleDecimal },
        { "HoTro", &M::hoTro, lenientInt },
        { "PartTime", &M::partTime, lenientInt },
        { "PartTimeSang", &M::partTimeSang, lenientInt },
        { "PartTimeChieu", &M::partTimeChieu, lenientInt },
        { "CongLe", &M::congLe, flexibleDecimal },
    };
    return f;
}

// UID may be missing here. The numeric columns fail in two ways: decimalFromText throws on text
// that is no number, the empty text included, while wholeFromText leaves the member empty.
// wholeFromText does the same for a decimal: 1500000 is kept, 1500000.0 gives no value.
const Fields<ChamCongCNThangModel> &ChamCongCNThangModel::fields()
{
    using namespace rules;
    using M = ChamCongCNThangModel;
    static const Fields<M> f = {
        { "UID", &M::uid, text },
        { "NgayCapNhat", &M::ngayCapNhat, date },
        { "GiaiDoan", &M::giaiDoan, date },
        { "MaNV", &M::maNV, text },
        { "BoPhan", &M::boPhan, text },
        { "MaBP", &M::maBP, text },
        { "PhanLoaiDacBiet", &M::phanLoaiDacBiet, text },
        { "GhiChu", &M::ghiChu, text },
        { "CongChuanToiDa", &M::congChuanToiDa, wholeFromText },
        { "XepLoaiTuDong", &M::xepLoaiTuDong, text },
        { "Tuan_1va2", &M::tuan1va2, decimalFromText },
        { "Phep_1va2", &M::phep1va2, decimalFromText },
        { "HT_1va2", &M::ht1va2, decimalFromText },
        { "Tuan_3va4", &M::tuan3va4, decimalFromText },
        { "Phep_3va4", &M::phep3va4, decimalFromText },
        { "HT_3va4", &M::ht3va4, decimalFromText },
        { "Tong_Cong", &M::tongCong, decimalFromText },
        { "Tong_Phep", &M::tongPhep, decimalFromText },
        { "Tong_Le", &M::tongLe, decimalFromText },
        { "Tong_NgoaiGio", &M::tongNgoaiGio, decimalFromText },
        { "Tong_HV", &M::tongHV, decimalFromText },
        { "Tong_Dem", &M::tongDem, decimalFromText },
        { "Tong_CD", &M::tongCD, decimalFromText },
        { "Tong_HT", &M::tongHT, decimalFromText },
        { "TongLuong", &M::tongLuong, wholeFromText },
        { "UngLan1", &M::ungLan1, wholeFromText },
        { "UngLan2", &M::ungLan2, wholeFromText },
        { "ThanhToan3", &M::thanhToan3, wholeFromText },
        { "TruyLinh", &M::truyLinh, wholeFromText },
        { "TruyThu", &M::truyThu, wholeFromText },
        { "Khac", &M::khac, wholeFromText },
        { "MucLuongThang", &M::mucLuongThang, wholeFromText },
        { "MucLuongNgoaiGio", &M::mucLuongNgoaiGio, wholeFromText },
        { "MucLuongNgoaiGio2", &M::mucLuongNgoaiGio2, wholeFromText },
    };
    return f;
}

} // namespace vx::data
