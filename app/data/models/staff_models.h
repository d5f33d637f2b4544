#pragma once

// Site supervision's staff tables: the personnel file (staffbio), workers
// assigned to positions (stafflist), the positions (positionlist), dated
// staffing records (vthistory) and the user's projects (projectlist).
//
// StaffListModel, PositionListModel and VTHistoryModel column maps are also
// the JSON bodies of /newstaff, /newposition and /vthistory: their key order
// and value kinds go on the wire.

#include <optional>

#include "data/record.h"

namespace vx::data {

// One employee profile, 78 columns. Built only by fromMap.
struct StaffbioModel {
    std::optional<QString> uid;
    std::optional<QString> vungMien;
    std::optional<QString> loaiNV;
    std::optional<QString> maNV;
    std::optional<QString> hoTen;
    std::optional<DateTime> ngayVao;
    std::optional<DateTime> thangVao;
    std::optional<qint64> soThang;
    std::optional<QString> loaiHinhLaoDong;
    std::optional<QString> chucVu;
    std::optional<QString> gioiTinh;
    std::optional<DateTime> ngaySinh;
    std::optional<qint64> tuoi;
    QString canCuocCongDan;
    std::optional<DateTime> ngayCap;
    QString noiCap;
    QString nguyenQuan;
    QString thuongTru;
    QString diaChiLienLac;
    QString maSoThue;
    QString cmndCu;
    QString ngayCapCu;
    QString noiCapCu;
    QString nguyenQuanCu;
    QString diaChiThuongTruCu;
    QString mstGhiChu;
    QString danToc;
    QString sdt;
    QString sdt2;
    QString email;
    QString diaChinhCap4;
    QString diaChinhCap3;
    QString diaChinhCap2;
    QString diaChinhCap1;
    QString donVi;
    QString giamSat;
    QString soTaiKhoan;
    QString nganHang;
    QString mstThuNhapCaNhan;
    QString soBHXH;
    QString batDauThamGiaBHXH;
    QString ketThucBHXH;
    QString ghiChu;
    QString tinhTrang;
    std::optional<DateTime> ngayNghi;
    QString tinhTrangHoSo;
    QString hoSoConThieu;
    QString quaTrinh;
    QString partime;
    QString nguoiGioiThieu;
    QString nguonTuyenDung;
    QString ctv30k;
    QString doanhSoTuyenDung;
    QString trinhDo;
    QString chuyenNganh;
    QString plDacBiet;
    QString lam2noi;
    QString loaiDt;
    QString soTheBHHuuTri;
    QString tinhTrangTiemChung;
    std::optional<DateTime> ngayCapGiayKhamSK;
    QString sdtNhanThan;
    QString hoTenBo;
    QString namSinhBo;
    QString hoTenMe;
    QString namSinhMe;
    QString hoTenVochong;
    QString namSinhVochong;
    QString con;
    QString namSinhCon;
    QString chuHoKhau;
    QString namSinhChuHo;
    QString quanHeVoiChuHo;
    QString hoSoThau;
    QString soTheBHYT;
    std::optional<double> chieuCao;
    std::optional<double> canNang;
    std::optional<DateTime> ngayCapDP;

    static const Fields<StaffbioModel> &fields();
    static StaffbioModel fromMap(const QVariantMap &m) { return readRecord<StaffbioModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

struct StaffListModel {
    QString uid;
    std::optional<QString> maNV;
    std::optional<QString> nguoiDung;
    std::optional<QString> vt;
    std::optional<QString> boPhan;

    static const Fields<StaffListModel> &fields();
    static StaffListModel fromMap(const QVariantMap &m) { return readRecord<StaffListModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

struct PositionListModel {
    QString uid;
    std::optional<QString> boPhan;
    std::optional<QString> nguoiDung;
    std::optional<QString> vt;
    std::optional<QString> khuVuc;
    std::optional<QString> caBatdau;
    std::optional<QString> caKetthuc;

    static const Fields<PositionListModel> &fields();
    static PositionListModel fromMap(const QVariantMap &m)
    {
        return readRecord<PositionListModel>(m);
    }
    ColumnMap toMap() const { return writeRecord(*this); }
};

struct VTHistoryModel {
    QString uid;
    DateTime ngay;
    QString gio;
    std::optional<QString> nguoiDung;
    std::optional<QString> boPhan;
    std::optional<QString> viTri;
    std::optional<QString> nhanVien;
    std::optional<QString> trangThai;
    std::optional<QString> hoTro; // names joined by ", "
    std::optional<QString> phuongAn;

    static const Fields<VTHistoryModel> &fields();
    static VTHistoryModel fromMap(const QVariantMap &m) { return readRecord<VTHistoryModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

// No fromMap and no column map: the downloading screens read each backend
// object with fromBackend, and batchInsertProjectList builds the row.
struct ProjectListModel {
    QString boPhan;
    QString maBP;

    static const Fields<ProjectListModel> &fields();
    // Absent or null gives the empty text; any other non-text value fails.
    static ProjectListModel fromBackend(const QVariantMap &m)
    {
        return readRecord<ProjectListModel>(m);
    }
};

} // namespace vx::data
