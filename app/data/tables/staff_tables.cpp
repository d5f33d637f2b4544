/*
 * Reads and writes the staff tables and the project list through the shared DBHelper, with the SQL
 * and table names kept in staff_sql. Writes turn records into column maps, by ops::rowsOf or toMap
 * for most tables and by projectRows for projectlist, and then insert them or replace the whole
 * table. Reads hand back raw rows, except the project names, which become a string list. The class
 * keeps no state and catches nothing, so a database failure reaches the awaiting caller.
 */
#include "data/tables/staff_tables.h"

#include "data/db_helper.h"
#include "data/tables/table_support.h"

namespace vx::data {

namespace staff_sql {

const QString Staffbio = QStringLiteral("staffbio");
const QString StaffList = QStringLiteral("stafflist");
const QString PositionList = QStringLiteral("positionlist");
const QString VTHistory = QStringLiteral("vthistory");
const QString ProjectList = QStringLiteral("projectlist");
const QString ByUid = QStringLiteral("UID = ?");
const QString AllStaffbio = QStringLiteral("SELECT * FROM staffbio");
const QString StaffOfProject = QStringLiteral("SELECT * FROM stafflist WHERE BoPhan = ?");
const QString StaffingOfProject = QStringLiteral("SELECT * FROM vthistory WHERE BoPhan = ?");
// DISTINCT is needed because projectlist may hold one BoPhan on several rows: B, A, B gives A, B.
const QString ProjectNames
    = QStringLiteral("SELECT DISTINCT BoPhan FROM projectlist ORDER BY BoPhan ASC");

// projectlist rows are the record's two texts under BoPhan and MaBP.
QList<ColumnMap> projectRows(const QList<ProjectListModel> &records)
{
    // Both projectlist writes build their rows here, so they fill the same two columns. The result
    // keeps the order and the number of the records, duplicates included.
    QList<ColumnMap> rows;
    rows.reserve(records.size());
    for (const ProjectListModel &r : records)
        rows.append(ColumnMap {
            { QStringLiteral("BoPhan"), r.boPhan }, { QStringLiteral("MaBP"), r.maBP } });
    return rows;
}

} // namespace staff_sql

QCoro::Task<QList<QVariantMap>> StaffTables::getAllStaffbio()
{
    co_return co_await DBHelper::instance().rawQuery(staff_sql::AllStaffbio);
}

QCoro::Task<> StaffTables::batchInsertStaffbio(QList<StaffbioModel> records)
{
    co_await DBHelper::instance().transactionalBatchInsert(
        staff_sql::Staffbio, ops::rowsOf(records));
}

// An absent argument means "leave the column alone", so this method cannot set a column back to
// NULL. Given only canNang = 52.5, the map holds the single entry CanNang and the other two
// columns keep their stored values.
QCoro::Task<qint64> StaffTables::updateStaffbioEditableFields(QString uid,
    std::optional<double> chieuCao, std::optional<double> canNang,
    std::optional<DateTime> ngayCapDP)
{
    ColumnMap values;
    // This tests whether a value was given, not whether it is non-zero, so a height of 0.0 is
    // written too.
    if (chieuCao)
        values.append(QStringLiteral("ChieuCao"), *chieuCao);
    if (canNang)
        values.append(QStringLiteral("CanNang"), *canNang);
    // The date goes through the shared date rule rather than being bound directly, so its stored
    // form is decided in one place.
    if (ngayCapDP)
        values.append(QStringLiteral("NgayCapDP"), rules::date.write(ngayCapDP));
    // An UPDATE needs at least one column to set, so an empty map must not go further.
    if (values.isEmpty())
        co_return 0;
    const QVariantList args { uid };
    co_return co_await DBHelper::instance().update(
        staff_sql::Staffbio, std::move(values), staff_sql::ByUid, args);
}

QCoro::Task<> StaffTables::replaceStaffbio(QList<StaffbioModel> records)
{
    co_await DBHelper::instance().replaceTable(staff_sql::Staffbio, ops::rowsOf(records));
}

// The project name is bound as a parameter, so quotes in it are plain data. The match is on the
// whole name, and a project without staff gives an empty list rather than an error.
QCoro::Task<QList<QVariantMap>> StaffTables::getStaffListByDepartment(QString boPhan)
{
    const QVariantList args { boPhan };
    co_return co_await DBHelper::instance().rawQuery(staff_sql::StaffOfProject, args);
}

QCoro::Task<> StaffTables::insertStaffList(StaffListModel record)
{
    co_await DBHelper::instance().insert(staff_sql::StaffList, record.toMap());
}

QCoro::Task<> StaffTables::batchInsertStaffList(QList<StaffListModel> records)
{
    co_await DBHelper::instance().databaseBatchInsert(
        staff_sql::StaffList, ops::rowsOf(records));
}

// Unlike batchInsertStaffList, this drops the rows already stored, so pass the complete list and
// not just the changes.
QCoro::Task<> StaffTables::replaceStaffList(QList<StaffListModel> records)
{
    co_await DBHelper::instance().replaceTable(staff_sql::StaffList, ops::rowsOf(records));
}

QCoro::Task<> StaffTables::insertPositionList(PositionListModel record)
{
    co_await DBHelper::instance().insert(staff_sql::PositionList, record.toMap());
}

QCoro::Task<> StaffTables::batchInsertPositionList(QList<PositionListModel> records)
{
    co_await DBHelper::instance().transactionalBatchInsert(
        staff_sql::PositionList, ops::rowsOf(records));
}

QCoro::Task<> StaffTables::replacePositionList(QList<PositionListModel> records)
{
    co_await DBHelper::instance().replaceTable(staff_sql::PositionList, ops::rowsOf(records));
}

// Works as getStaffListByDepartment does, on vthistory; the query sets no order, so a caller that
// needs the history sorted must sort it.
QCoro::Task<QList<QVariantMap>> StaffTables::getVTHistoryByDepartment(QString boPhan)
{
    const QVariantList args { boPhan };
    co_return co_await DBHelper::instance().rawQuery(staff_sql::StaffingOfProject, args);
}

QCoro::Task<> StaffTables::insertVTHistory(VTHistoryModel record)
{
    co_await DBHelper::instance().insert(staff_sql::VTHistory, record.toMap());
}

QCoro::Task<> StaffTables::batchInsertVTHistory(QList<VTHistoryModel> records)
{
    co_await DBHelper::instance().databaseBatchInsert(
        staff_sql::VTHistory, ops::rowsOf(records));
}

QCoro::Task<> StaffTables::replaceVTHistory(QList<VTHistoryModel> records)
{
    co_await DBHelper::instance().replaceTable(staff_sql::VTHistory, ops::rowsOf(records));
}

QCoro::Task<> StaffTables::batchInsertProjectList(QList<ProjectListModel> records)
{
    co_await DBHelper::instance().transactionalBatchInsert(
        staff_sql::ProjectList, staff_sql::projectRows(records));
}

QCoro::Task<> StaffTables::replaceProjectList(QList<ProjectListModel> records)
{
    co_await DBHelper::instance().replaceTable(
        staff_sql::ProjectList, staff_sql::projectRows(records));
}

// Despite the name, no user is taken into account: the result covers each project in projectlist.
QCoro::Task<QStringList> StaffTables::getUserBoPhanList()
{
    const auto rows = co_await DBHelper::instance().rawQuery(staff_sql::ProjectNames);
    QStringList names;
    names.reserve(rows.size());
    // A NULL BoPhan would come out as one empty string at the front, since SQLite sorts NULL first
    // and toString() turns it into empty text.
    for (const QVariantMap &row : rows)
        names << row.value(QStringLiteral("BoPhan")).toString();
    co_return names;
}

} // namespace vx::data
