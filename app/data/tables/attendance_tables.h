#pragma once

#include <QCoroTask>
#include <QList>
#include <optional>

#include "data/column_map.h"
#include "data/models/attendance_models.h"

namespace vx::data {

// Table operations on ChamCong, ChamCongLS and ChamCongVangNghiTca; DBHelper
// inherits them. Reads go through DBHelper::query (with its console lines)
// and keep SQLite's row order. None of these tables has a key, so an insert
// always adds a row and updates and deletes reach every row with the UID.
class AttendanceTables {
public:
    QCoro::Task<> batchInsertChamCong(QList<ChamCongModel> records);
    QCoro::Task<QList<ChamCongModel>> getChamCongByNguoiDung(QString nguoiDung);

    QCoro::Task<> batchInsertChamCongLS(QList<ChamCongLSModel> records);
    QCoro::Task<QList<ChamCongLSModel>> getAllChamCongLS();
    QCoro::Task<std::optional<ChamCongLSModel>> getChamCongLSByUID(QString uid);
    QCoro::Task<qint64> updateChamCongLS(QString uid, ColumnMap values);
    // The user's history rows with at least one half still "Chưa xem".
    QCoro::Task<qint64> getUnapprovedChamCongLSCount(QString nguoiDung);

    QCoro::Task<QList<ChamCongVangNghiTcaModel>> getChamCongVangNghiTcaByNguoiDung(
        QString nguoiDung);
    QCoro::Task<QList<ChamCongVangNghiTcaModel>> getChamCongVangNghiTcaByNguoiDuyet(
        QString nguoiDuyet);
    QCoro::Task<QList<ChamCongVangNghiTcaModel>> getAllChamCongVangNghiTca();
    QCoro::Task<> batchInsertChamCongVangNghiTca(QList<ChamCongVangNghiTcaModel> records);
    QCoro::Task<> insertChamCongVangNghiTca(ChamCongVangNghiTcaModel record);
    QCoro::Task<qint64> updateChamCongVangNghiTca(QString uid, ColumnMap values);
    QCoro::Task<qint64> deleteChamCongVangNghiTca(QString uid);
};

} // namespace vx::data
