/*
 * Column tables for the staff records, each built on first use and then shared by reference. The
 * structs' read and write methods go through readRecord and writeRecord, which take the column
 * names, members and rules from here. How strict a table is depends on the record: the profile
 * accepts gaps nearly everywhere, the assignment, position and history tables insist on a few
 * columns, and the project table fills gaps but refuses values that are not text. Changing a rule
 * therefore changes which rows can be loaded as well as what is written.
 */
#include "data/models/staff_models.h"

namespace vx::data {

// Three groups of columns treat null differently. The identity texts keep it in the record but
// write an empty text, the filledText columns already turn it into an empty text while reading,
// and the lenient dates and numbers have optional members that can stay without a value. A profile
// that arrives without MaNV thus has no maNV in memory, yet its written row holds "" and no longer
// shows that the value was missing.
const Fields<StaffbioModel> &StaffbioModel::fields()
{
    using namespace rules;
    using M = StaffbioModel;
    // Identity columns read as converted text and keep null in the record,
    // but are written as the empty text: a profile without UID is stored
    // under the empty UID.
    static const Rule<std::optional<QString>> convertedTextFilledOut { convertedText.read,
        [](const std::optional<QString> &s) -> QVariant { return s ? *s : QStringLiteral(""); } };
    // The identity rule writes QStringLiteral("") and not a default QString because the latter is
    // a null string, while the literal is empty but not null. Column names follow no single style
    // ("Ho_ten", "ngay_cap_cu", "ChieuCao") and map lookups are case-sensitive, so copy them
    // exactly. Similar names may also differ in kind: Ngay_cap is a date, but ngay_cap_cu is plain
    // text, as are the Nam_sinh columns, so they cannot be compared or sorted as dates without
    // parsing.
    static const Fields<M> f = {
        { "UID", &M::uid, convertedTextFilledOut },
        { "VungMien", &M::vungMien, convertedTextFilledOut },
        { "LoaiNV", &M::loaiNV, convertedTextFilledOut },
        { "MaNV", &M::maNV, convertedTextFilledOut },
        { "Ho_ten", &M::hoTen, convertedTextFilledOut },
        { "Ngay_vao", &M::ngayVao, lenientDate },
        { "Thang_vao", &M::thangVao, lenientDate },
        { "So_thang", &M::soThang, lenientInt },
        { "Loai_hinh_lao_dong", &M::loaiHinhLaoDong, convertedTextFilledOut },
        { "Chuc_vu", &M::chucVu, convertedTextFilledOut },
        { "Gioi_tinh", &M::gioiTinh, convertedTextFilledOut },
        { "Ngay_sinh", &M::ngaySinh, lenientDate },
        { "Tuoi", &M::tuoi, lenientInt },
        { "Can_cuoc_cong_dan", &M::canCuocCongDan, filledText },
        { "Ngay_cap", &M::ngayCap, lenientDate },
        { "Noi_cap", &M::noiCap, filledText },
        { "Nguyen_quan", &M::nguyenQuan, filledText },
        { "Thuong_tru", &M::thuongTru, filledText },
        { "Dia_chi_lien_lac", &M::diaChiLienLac, filledText },
        { "Ma_so_thue", &M::maSoThue, filledText },
        { "CMND_cu", &M::cmndCu, filledText },
        { "ngay_cap_cu", &M::ngayCapCu, filledText },
        { "Noi_cap_cu", &M::noiCapCu, filledText },
        { "Nguyen_quan_cu", &M::nguyenQuanCu, filledText },
        { "Dia_chi_thuong_tru_cu", &M::diaChiThuongTruCu, filledText },
        { "MST_ghi_chu", &M::mstGhiChu, filledText },
        { "Dan_toc", &M::danToc, filledText },
        { "SDT", &M::sdt, filledText },
        { "SDT2", &M::sdt2, filledText },
        { "Email", &M::email, filledText },
        { "Dia_chinh_cap4", &M::diaChinhCap4, filledText },
        { "Dia_chinh_cap3", &M::diaChinhCap3, filledText },
        { "Dia_chinh_cap2", &M::diaChinhCap2, filledText },
        { "Dia_chinh_cap1", &M::diaChinhCap1, filledText },
        { "Don_vi", &M::donVi, filledText },
        { "Giam_sat", &M::giamSat, filledText },
        { "So_tai_khoan", &M::soTaiKhoan, filledText },
        { "Ngan_hang", &M::nganHang, filledText },
        { "MST_thu_nhap_ca_nhan", &M::mstThuNhapCaNhan, filledText },
        { "So_BHXH", &M::soBHXH, filledText },
        { "Bat_dau_tham_gia_BHXH", &M::batDauThamGiaBHXH, filledText },
        { "Ket_thuc_BHXH", &M::ketThucBHXH, filledText },
        { "Ghi_chu", &M::ghiChu, filledText },
        { "Tinh_trang", &M::tinhTrang, filledText },
        { "Ngay_nghi", &M::ngayNghi, lenientDate },
        { "Tinh_trang_ho_so", &M::tinhTrangHoSo, filledText },
        { "Ho_so_con_thieu", &M::hoSoConThieu, filledText },
        { "Qua_trinh", &M::quaTrinh, filledText },
        { "Partime", &M::partime, filledText },
        { "Nguoi_gioi_thieu", &M::nguoiGioiThieu, filledText },
        { "Nguon_tuyen_dung", &M::nguonTuyenDung, filledText },
        { "CTV_30k", &M::ctv30k, filledText },
        { "Doanh_so_tuyen_dung", &M::doanhSoTuyenDung, filledText },
        { "Trinh_do", &M::trinhDo, filledText },
        { "Chuyen_nganh", &M::chuyenNganh, filledText },
        { "PL_dac_biet", &M::plDacBiet, filledText },
        { "Lam_2noi", &M::lam2noi, filledText },
        { "Loai_dt", &M::loaiDt, filledText },
        { "So_the_BH_huu_tri", &M::soTheBHHuuTri, filledText },
        { "Tinh_trang_tiem_chung", &M::tinhTrangTiemChung, filledText },
        { "Ngay_cap_giay_khamSK", &M::ngayCapGiayKhamSK, lenientDate },
        { "SDT_nhan_than", &M::sdtNhanThan, filledText },
        { "Ho_ten_bo", &M::hoTenBo, filledText },
        { "Nam_sinh_bo", &M::namSinhBo, filledText },
        { "Ho_ten_me", &M::hoTenMe, filledText },
        { "Nam_sinh_me", &M::namSinhMe, filledText },
        { "Ho_ten_vochong", &M::hoTenVochong, filledText },
        { "Nam_sinh_vochong", &M::namSinhVochong, filledText },
        { "Con", &M::con, filledText },
        { "Nam_sinh_con", &M::namSinhCon, filledText },
        { "Chu_ho_khau", &M::chuHoKhau, filledText },
        { "Nam_sinh_chu_ho", &M::namSinhChuHo, filledText },
        { "Quan_he_voi_chu_ho", &M::quanHeVoiChuHo, filledText },
        { "Ho_so_thau", &M::hoSoThau, filledText },
        { "So_the_BHYT", &M::soTheBHYT, filledText },
        { "ChieuCao", &M::chieuCao, lenientDecimal },
        { "CanNang", &M::canNang, lenientDecimal },
        { "NgayCapDP", &M::ngayCapDP, lenientDate },
    };
    // The table is const and shared by every caller; bind the result to a reference, since a plain
    // auto variable would copy the whole list.
    return f;
}

// UID is the one column a row must have; the others may be null and then stay without a value in
// the record, unlike the filled texts of the profile.
const Fields<StaffListModel> &StaffListModel::fields()
{
    using namespace rules;
    using M = StaffListModel;
    // The row order is also the key order of the posted body, so sorting or regrouping the rows
    // changes what is sent.
    static const Fields<M> f = {
        { "UID", &M::uid, requiredText },
        { "MaNV", &M::maNV, text },
        { "NguoiDung", &M::nguoiDung, text },
        { "VT", &M::vt, text },
        { "BoPhan", &M::boPhan, text },
    };
    return f;
}

// BoPhan comes second here but last in the StaffListModel table. The two lists look alike, but
// merging them or giving them a common order would change a posted body.
const Fields<PositionListModel> &PositionListModel::fields()
{
    using namespace rules;
    using M = PositionListModel;
    // Ca_batdau and Ca_ketthuc are optional texts with no time type behind them, so working out a
    // shift's length means parsing both and handling a missing one.
    static const Fields<M> f = {
        { "UID", &M::uid, requiredText },
        { "BoPhan", &M::boPhan, text },
        { "NguoiDung", &M::nguoiDung, text },
        { "VT", &M::vt, text },
        { "KhuVuc", &M::khuVuc, text },
        { "Ca_batdau", &M::caBatdau, text },
        { "Ca_ketthuc", &M::caKetthuc, text },
    };
    return f;
}

// Ngay and Gio are separate required columns, so putting records in time order takes both: two
// entries of the same day differ only in Gio.
const Fields<VTHistoryModel> &VTHistoryModel::fields()
{
    using namespace rules;
    using M = VTHistoryModel;
    // ngay is a plain DateTime with no empty state, hence requiredDate here where the profile's
    // optional dates use lenientDate. HoTro travels as one text, so "A, B" is a single value to
    // this table, and splitting it into two names is left to the code that uses it.
    static const Fields<M> f = {
        { "UID", &M::uid, requiredText },
        { "Ngay", &M::ngay, requiredDate },
        { "Gio", &M::gio, requiredText },
        { "NguoiDung", &M::nguoiDung, text },
        { "BoPhan", &M::boPhan, text },
        { "ViTri", &M::viTri, text },
        { "NhanVien", &M::nhanVien, text },
        { "TrangThai", &M::trangThai, text },
        { "HoTro", &M::hoTro, text },
        { "PhuongAn", &M::phuongAn, text },
    };
    return f;
}

// A missing MaBP gives an empty text, but a MaBP sent as the number 12 makes the read fail instead
// of becoming "12".
const Fields<ProjectListModel> &ProjectListModel::fields()
{
    using namespace rules;
    using M = ProjectListModel;
    // Neither column is required, so an empty object reads successfully as a project with two
    // empty texts; check for that before storing or listing it.
    static const Fields<M> f = {
        { "BoPhan", &M::boPhan, filledStrictText },
        { "MaBP", &M::maBP, filledStrictText },
    };
    return f;
}

} // namespace vx::data
