#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "data/models/staff_models.h"

namespace vx::data {

// Table operations on staffbio, stafflist, positionlist, vthistory and
// projectlist; DBHelper inherits them. Reads run on the connection directly
// (no console lines) and return raw rows in SQLite's order.
//
// A download reaches these tables through data/tables/table_download.h
// (tableRowsFromJson, then replaceTables). replaceX is for records already in
// hand: it clears and fills the table in one transaction, so a failed write
// leaves the old rows.
class StaffTables {
public:
    QCoro::Task<QList<QVariantMap>> getAllStaffbio();
    QCoro::Task<> batchInsertStaffbio(QList<StaffbioModel> records);
    // Writes only what is given; 0 without touching the database when nothing is.
    QCoro::Task<qint64> updateStaffbioEditableFields(QString uid, std::optional<double> chieuCao,
        std::optional<double> canNang, std::optional<DateTime> ngayCapDP);
    QCoro::Task<> replaceStaffbio(QList<StaffbioModel> records);

    QCoro::Task<QList<QVariantMap>> getStaffListByDepartment(QString boPhan);
    QCoro::Task<> insertStaffList(StaffListModel record);
    QCoro::Task<> batchInsertStaffList(QList<StaffListModel> records);
    QCoro::Task<> replaceStaffList(QList<StaffListModel> records);

    QCoro::Task<> insertPositionList(PositionListModel record);
    QCoro::Task<> batchInsertPositionList(QList<PositionListModel> records);
    QCoro::Task<> replacePositionList(QList<PositionListModel> records);

    QCoro::Task<QList<QVariantMap>> getVTHistoryByDepartment(QString boPhan);
    QCoro::Task<> insertVTHistory(VTHistoryModel record);
    QCoro::Task<> batchInsertVTHistory(QList<VTHistoryModel> records);
    QCoro::Task<> replaceVTHistory(QList<VTHistoryModel> records);

    QCoro::Task<> batchInsertProjectList(QList<ProjectListModel> records);
    QCoro::Task<> replaceProjectList(QList<ProjectListModel> records);
    // Distinct project names, byte-wise ascending.
    QCoro::Task<QStringList> getUserBoPhanList();
};

} // namespace vx::data
