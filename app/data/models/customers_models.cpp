/*
 * Supplies the tables that tie the keys of the customer and contact records to struct members and
 * to the rule used for each value. A record's fromMap and toMap go through the shared reader and
 * writer, so a change to a row here reaches conversion without touching the structs' inline
 * methods. Both tables are function-local statics, which means nothing is built until a record
 * type is first used. The key strings are the contract with the stored and received data: renaming
 * a member is harmless, renaming its key is not.
 */
#include "data/models/customers_models.h"

namespace vx::data {

// A new column needs both a member in the struct and a row here. With the member alone, operator==
// already compares it, yet this table knows nothing of it.
const Fields<KhachHangModel> &KhachHangModel::fields()
{
    using namespace rules;
    using M = KhachHangModel;
    // The rule has to suit the member's type: the two double members take lenientDecimalFromText,
    // the two DateTime members convertedDay, and the QString members convertedText. Members such
    // as yeuCauNhanSu and mucLuongTuyen are text despite standing near numeric ones, so they take
    // the text rule.
    static const Fields<M> f = {
        {"uid", &M::uid, convertedText},
        {"nguoiDung", &M::nguoiDung, convertedText},
        {"chiaSe", &M::chiaSe, convertedText},
        {"danhDau", &M::danhDau, convertedText},
        {"vungMien", &M::vungMien, convertedText},
        {"phanLoai", &M::phanLoai, convertedText},
        {"loaiHinh", &M::loaiHinh, convertedText},
        {"loaiCongTrinh", &M::loaiCongTrinh, convertedText},
        {"maBP", &M::maBP, convertedText},
        {"maKT", &M::maKT, convertedText},
        {"maKD", &M::maKD, convertedText},
        {"trangThaiHopDong", &M::trangThaiHopDong, convertedText},
        {"tenDuAn", &M::tenDuAn, convertedText},
        {"tenKyThuat", &M::tenKyThuat, convertedText},
        {"tenRutGon", &M::tenRutGon, convertedText},
        {"tenVatTu", &M::tenVatTu, convertedText},
        {"giamSat", &M::giamSat, convertedText},
        {"qldv", &M::qldv, convertedText},
        {"ghiChu", &M::ghiChu, convertedText},
        {"diaChi", &M::diaChi, convertedText},
        {"diaChiVanPhong", &M::diaChiVanPhong, convertedText},
        {"sdtDuAn", &M::sdtDuAn, convertedText},
        {"nhanSuTheoHopDong", &M::nhanSuTheoHopDong, lenientDecimalFromText},
        {"nhanSuDuocCo", &M::nhanSuDuocCo, lenientDecimalFromText},
        {"hinhAnh", &M::hinhAnh, convertedText},
        {"maSoThue", &M::maSoThue, convertedText},
        {"soDienThoai", &M::soDienThoai, convertedText},
        {"fax", &M::fax, convertedText},
        {"website", &M::website, convertedText},
        {"email", &M::email, convertedText},
        {"soTaiKhoan", &M::soTaiKhoan, convertedText},
        {"nganHang", &M::nganHang, convertedText},
        {"ngayCapNhatCuoi", &M::ngayCapNhatCuoi, convertedDay},
        {"ngayKhoiTao", &M::ngayKhoiTao, convertedDay},
        {"loaiMuaHang", &M::loaiMuaHang, convertedText},
        {"tinhThanh", &M::tinhThanh, convertedText},
        {"quanHuyen", &M::quanHuyen, convertedText},
        {"phuongXa", &M::phuongXa, convertedText},
        {"kenhTiepCan", &M::kenhTiepCan, convertedText},
        {"duKienTrienKhai", &M::duKienTrienKhai, convertedText},
        {"tiemNangDVTM", &M::tiemNangDVTM, convertedText},
        {"yeuCauNhanSu", &M::yeuCauNhanSu, convertedText},
        {"cachThucTuyen", &M::cachThucTuyen, convertedText},
        {"mucLuongTuyen", &M::mucLuongTuyen, convertedText},
        {"luongBP", &M::luongBP, convertedText},
    };
    // Returning a reference works because the table has static storage: it outlives the call, and
    // later calls hand back the same object.
    return f;
}

// Rule names are looked up in the class before the namespace, so a member named like a rule, for
// instance convertedText, would hide that rule inside this function.
const Fields<KhachHangContactModel> &KhachHangContactModel::fields()
{
    using namespace rules;
    using M = KhachHangContactModel;
    // Initialised once, on the first call; the language makes other threads wait until that is
    // done. The three dates, ngayTao, ngayCapNhat and sinhNhat, take convertedDay, and the other
    // members are text.
    static const Fields<M> f = {
        {"uid", &M::uid, convertedText},
        {"boPhan", &M::boPhan, convertedText},
        {"hinhAnh", &M::hinhAnh, convertedText},
        {"nguoiDung", &M::nguoiDung, convertedText},
        {"chiaSe", &M::chiaSe, convertedText},
        {"ngayTao", &M::ngayTao, convertedDay},
        {"ngayCapNhat", &M::ngayCapNhat, convertedDay},
        {"hoSoYeuCau", &M::hoSoYeuCau, convertedText},
        {"hoTen", &M::hoTen, convertedText},
        {"gioiTinh", &M::gioiTinh, convertedText},
        {"chucDanh", &M::chucDanh, convertedText},
        {"tinhTrang", &M::tinhTrang, convertedText},
        {"chucNang", &M::chucNang, convertedText},
        {"thoiGianLamViec", &M::thoiGianLamViec, convertedText},
        {"soDienThoai", &M::soDienThoai, convertedText},
        {"email", &M::email, convertedText},
        {"soThich", &M::soThich, convertedText},
        {"khongThich", &M::khongThich, convertedText},
        {"tinhCach", &M::tinhCach, convertedText},
        {"yeuCauRiengVeDV", &M::yeuCauRiengVeDV, convertedText},
        {"gioLam", &M::gioLam, convertedText},
        {"nguyenTac", &M::nguyenTac, convertedText},
        {"kyVong", &M::kyVong, convertedText},
        {"soDienThoai2", &M::soDienThoai2, convertedText},
        {"sinhNhat", &M::sinhNhat, convertedDay},
        {"diaChi", &M::diaChi, convertedText},
        {"tenNick", &M::tenNick, convertedText},
        {"nguonGoc", &M::nguonGoc, convertedText},
    };
    return f;
}
} // namespace vx::data
