#pragma once

// What supervisors report from the sites: field reports (taskhistory), work
// reports and plans (baocao), interaction notes (interaction) and site photos
// from the chat group (hinhanhzalo).
//
// TaskHistoryModel's column map is also the JSON body of /taskhistory.

#include <optional>

#include "data/record.h"

namespace vx::data {

struct TaskHistoryModel {
    QString uid;
    QString taskId;
    DateTime ngay;
    QString gio;
    std::optional<QString> nguoiDung;
    std::optional<QString> ketQua;
    std::optional<QString> chiTiet;
    std::optional<QString> chiTiet2;
    std::optional<QString> viTri;
    std::optional<QString> boPhan;
    std::optional<QString> phanLoai;
    std::optional<QString> hinhAnh;
    std::optional<QString> giaiPhap;

    static const Fields<TaskHistoryModel> &fields();
    static TaskHistoryModel fromMap(const QVariantMap &m)
    {
        return readRecord<TaskHistoryModel>(m);
    }
    ColumnMap toMap() const { return writeRecord(*this); }
};

// Built only by fromMap, which never fails: every text is filled, and a
// missing or unreadable date becomes the current local time.
struct BaocaoModel {
    QString uid;
    DateTime ngay;
    QString gio;
    QString nguoiDung;
    QString boPhan;
    QString chiaSe;
    QString phanLoai;
    QString hinhAnh;
    QString moTaChung;
    QString giaiPhapChung;
    QString danhGiaNS;
    QString giaiPhapNS;
    QString danhGiaCL;
    QString giaiPhapCL;
    QString danhGiaVT;
    QString giaiPhapVT;
    QString danhGiaYKienKhachHang;
    QString giaiPhapYKienKhachHang;
    QString danhGiaMayMoc;
    QString giaiPhapMayMoc;
    QString nhom; // "Báo cáo" or "Kế hoạch"
    QString phatSinh; // "Có" or "Không"
    QString xetDuyet;

    static const Fields<BaocaoModel> &fields();
    static BaocaoModel fromMap(const QVariantMap &m) { return readRecord<BaocaoModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

// Written only: the manager's download reads each backend object with
// fromBackend (the same keys), there is no reading of local rows.
struct InteractionModel {
    QString uid;
    DateTime ngay;
    QString gio;
    std::optional<QString> nguoiDung;
    std::optional<QString> boPhan;
    std::optional<QString> giamSat;
    std::optional<QString> noiDung;
    std::optional<QString> chuDe;
    std::optional<QString> phanLoai;

    static const Fields<InteractionModel> &fields();
    static InteractionModel fromBackend(const QVariantMap &m)
    {
        return readRecord<InteractionModel>(m);
    }
    ColumnMap toMap() const { return writeRecord(*this); }
};

// Read only; batchInsertHinhAnhZalo builds its row from the nine fields.
struct HinhAnhZaloModel {
    QString uid;
    std::optional<DateTime> ngay;
    std::optional<QString> gio;
    std::optional<QString> boPhan;
    std::optional<QString> giamSat;
    std::optional<QString> nguoiDung;
    std::optional<QString> hinhAnh;
    std::optional<QString> khuVuc;
    std::optional<QString> quanTrong; // "1" important, "0" not

    static const Fields<HinhAnhZaloModel> &fields();
    static HinhAnhZaloModel fromMap(const QVariantMap &m)
    {
        return readRecord<HinhAnhZaloModel>(m);
    }
};

} // namespace vx::data
