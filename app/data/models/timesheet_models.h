/*
 * Holds a table row as a plain struct that is filled from a QVariantMap and turned back into a
 * ColumnMap. fromMap and toMap have no logic of their own; both follow the table that fields()
 * returns, so a new member is neither read nor written until it has an entry there. An empty
 * optional is written back as null.
 */
#pragma once

// Workers' time sheets: one day of one worker on a project (chamcongcn) and
// the monthly summary with pay figures (ChamCongCNThang).

#include <optional>

#include "data/record.h"

namespace vx::data {

// uid is a plain QString because its rule refuses a row without one. A record built by hand starts
// with an empty uid, which toMap writes as empty text and not as null.
struct ChamCongCNModel {
    QString uid;
    std::optional<DateTime> ngay;
    std::optional<QString> gio;
    std::optional<QString> nguoiDung;
    std::optional<QString> boPhan;
    std::optional<QString> maBP;
    std::optional<QString> phanLoai;
    std::optional<QString> maNV;
    std::optional<QString> congThuongChu;
    std::optional<double> ngoaiGioThuong;
    std::optional<double> ngoaiGioKhac;
    std::optional<double> ngoaiGiox15;
    std::optional<double> ngoaiGiox2;
    std::optional<qint64> hoTro;
    std::optional<qint64> partTime;
    std::optional<qint64> partTimeSang;
    std::optional<qint64> partTimeChieu;
    std::optional<double> congLe;

    static const Fields<ChamCongCNModel> &fields();
    static ChamCongCNModel fromMap(const QVariantMap &m) { return readRecord<ChamCongCNModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

// Every member is optional, so a map with none of the columns still reads, as an all-empty record.
// The totals are read from their own columns and not computed here: changing one of the partial
// figures leaves them as they were.
struct ChamCongCNThangModel {
    std::optional<QString> uid;
    std::optional<DateTime> ngayCapNhat;
    std::optional<DateTime> giaiDoan;
    std::optional<QString> maNV;
    std::optional<QString> boPhan;
    std::optional<QString> maBP;
    std::optional<QString> phanLoaiDacBiet;
    std::optional<QString> ghiChu;
    std::optional<qint64> congChuanToiDa;
    std::optional<QString> xepLoaiTuDong;
    std::optional<double> tuan1va2;
    std::optional<double> phep1va2;
    std::optional<double> ht1va2;
    std::optional<double> tuan3va4;
    std::optional<double> phep3va4;
    std::optional<double> ht3va4;
    std::optional<double> tongCong;
    std::optional<double> tongPhep;
    std::optional<double> tongLe;
    std::optional<double> tongNgoaiGio;
    std::optional<double> tongHV;
    std::optional<double> tongDem;
    std::optional<double> tongCD;
    std::optional<double> tongHT;
    std::optional<qint64> tongLuong;
    std::optional<qint64> ungLan1;
    std::optional<qint64> ungLan2;
    std::optional<qint64> thanhToan3;
    std::optional<qint64> truyLinh;
    std::optional<qint64> truyThu;
    std::optional<qint64> khac;
    std::optional<qint64> mucLuongThang;
    std::optional<qint64> mucLuongNgoaiGio;
    std::optional<qint64> mucLuongNgoaiGio2;

    static const Fields<ChamCongCNThangModel> &fields();
    static ChamCongCNThangModel fromMap(const QVariantMap &m)
    {
        return readRecord<ChamCongCNThangModel>(m);
    }
    ColumnMap toMap() const { return writeRecord(*this); }
};

} // namespace vx::data
