#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "data/column_map.h"
#include "data/record.h"

namespace vx::sqlite {
class Database;
}

// One scheduled task of a project's work position (table `checklist`).
struct ChecklistModel {
    std::optional<QString> duan;
    std::optional<QString> vitri;
    std::optional<QString> weekday;
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<QString> task;
    std::optional<QString> tuan;
    std::optional<QString> thang;
    std::optional<vx::data::DateTime> ngayBC;
    QString taskId;

    static const vx::data::Fields<ChecklistModel> &fields();
    static ChecklistModel fromMap(const QVariantMap &map) { return vx::data::readRecord<ChecklistModel>(map); }
};

// Seeds `checklist` from the checklist workbook while the database is created.
class ChecklistInitializer final {
public:
    static constexpr int BatchSize = 500;

    // Where the workbook's bytes come from: the data-file cache under
    // "checklist_data" (memory, the local copy in the documents folder, the
    // packaged copy, a download), unless a test puts another source here
    // (an empty source restores the cache).
    using WorkbookSource = std::function<QCoro::Task<QByteArray>()>;
    static void setWorkbookSource(WorkbookSource source);

    // Fills the table when it is empty; failures pass to the caller.
    static QCoro::Task<> initializeChecklistTable(vx::sqlite::Database &db);

private:
    static QStringList getHeaders(const QVariantList &headerRow);
    static bool isEmptyRow(const QVariantList &row);
    static vx::data::ColumnMap processRow(const QVariantList &row, const QStringList &headers);
    static void insertBatch(vx::sqlite::Database &db, const QList<vx::data::ColumnMap> &rows);
};
