#pragma once

// The one local database and the operations every table family builds on.
//
//   auto &db = DBHelper::instance();
//   co_await db.insert("chamcongcn", record.toMap());           // INSERT OR REPLACE
//   auto rows = co_await db.query("chamcongcn", "UID = ?", QVariantList{uid});
//   auto raw = co_await db.rawQuery("SELECT COUNT(*) AS n FROM kho");
//   co_await db.transactionalBatchInsert("chamcongcn", rows);  // all or none
//   co_await db.replaceTable("kho", rows);                       // clear + insert, all or none
//
// Table names are constants of the calling code; column names may come from
// outside (a caller's map, a spreadsheet header): they are checked against
// the table's own columns and quoted, and an unknown one throws vx::DbError
// before any SQL runs. Values are always bound. Every failure throws
// vx::DbError (or what the step that failed throws). The operations are
// coroutines for the callers' sake; the work runs at once on the calling
// (UI) thread.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

#include "core/async_wait.h"
#include "data/column_map.h"
#include "data/tables/contract_costs_tables.h"
#include "data/tables/contracts_tables.h"
#include "data/tables/orders_tables.h"
#include "data/tables/requests_tables.h"
#include "data/tables/attendance_tables.h"
#include "data/tables/reports_tables.h"
#include "data/tables/staff_tables.h"
#include "data/tables/timesheet_tables.h"
#include "data/tables/news_tables.h"
#include "data/tables/hotel_orders_tables.h"
#include "data/tables/customers_tables.h"
#include "data/tables/catalogue_tables.h"
#include "data/tables/warehouse_tables.h"
#include "data/tables/maps_tables.h"

namespace vx::sqlite {
class Database;
class Statement;
}

namespace vx::data {

enum class Conflict {
    Replace, // INSERT OR REPLACE: the row with an equal key is replaced
    None,    // plain INSERT: an equal key fails
};

// Statements collected in order and run together by DBHelper::commitBatch in
// one transaction: all or none.
class Batch {
public:
    void insert(const QString &table, ColumnMap values, Conflict conflict = Conflict::Replace);
    void insert(const QString &table, const QVariantMap &values, Conflict conflict = Conflict::Replace)
    {
        insert(table, ColumnMap::fromVariantMap(values), conflict);
    }
    // SQL of the calling code with "?" arguments (raw inserts, raw updates, ...).
    void rawExecute(const QString &sql, QVariantList args = {});
    void update(const QString &table, ColumnMap values, std::optional<QString> where = {},
                QVariantList whereArgs = {});
    void deleteRows(const QString &table, std::optional<QString> where = {}, QVariantList whereArgs = {});

    int size() const { return int(m_ops.size()); }
    bool isEmpty() const { return m_ops.empty(); }

private:
    friend class DBHelper;
    struct Op {
        enum Kind { Insert, Raw, Update, Delete } kind;
        QString table; // or the SQL of a raw op
        ColumnMap values;
        std::optional<QString> where;
        QVariantList args;
        Conflict conflict = Conflict::Replace;
    };
    std::vector<Op> m_ops;
};

// Each record family's table operations live in a base class of their own.
class DBHelper final : public TimesheetTables,
                       public AttendanceTables,
                       public StaffTables,
                       public ReportsTables,
                       public RequestsTables,
                       public ContractsTables,
                       public ContractCostsTables,
                       public OrdersTables,
                       public NewsTables,
                       public HotelOrdersTables,
                       public CustomersTables,
                       public CatalogueTables,
                       public WarehouseTables,
                       public MapsTables {
public:
    static constexpr int Version = 30;
    static constexpr const char *FileName = "app_database.db";
    static constexpr const char *ResetFlag = "db_reset_v30";
    // Set while the checklist waits for a later opening to seed it: its
    // workbook could not be read when the database was created.
    static constexpr const char *ChecklistPendingFlag = "checklist_seed_pending";

    static DBHelper &instance();

    // The open connection; opened (reset, created, seeded) on first use. A
    // failed opening is logged and thrown, and the next call tries again.
    // One opening runs at a time: a call made while it runs (the creation
    // waits for its workbook) waits for it and takes its connection.
    QCoro::Task<sqlite::Database *> database();
    // The connection when it is already open (for code running inside a
    // DBHelper operation), else nullptr.
    sqlite::Database *openConnection() const { return m_db.get(); }

    // Generic operations.
    QCoro::Task<qint64> insert(const QString &table, ColumnMap values, Conflict conflict = Conflict::Replace);
    QCoro::Task<qint64> insert(const QString &table, const QVariantMap &values,
                               Conflict conflict = Conflict::Replace);
    QCoro::Task<qint64> update(const QString &table, ColumnMap values, std::optional<QString> where = {},
                               QVariantList whereArgs = {});
    QCoro::Task<qint64> deleteRows(const QString &table, std::optional<QString> where = {},
                                   QVariantList whereArgs = {});
    // Logs the table, where clause and arguments first; logs and rethrows a failure.
    QCoro::Task<QList<QVariantMap>> query(const QString &table, std::optional<QString> where = {},
                                          std::optional<QVariantList> whereArgs = {});
    // Any statement of the calling code; its rows (none for a statement without).
    QCoro::Task<QList<QVariantMap>> rawQuery(const QString &sql, QVariantList args = {});
    QCoro::Task<> clearTable(const QString &table);
    QCoro::Task<Batch> startBatch();
    QCoro::Task<> commitBatch(Batch batch);

    // The two batch forms of the record families. Both write every row or,
    // when one fails, none (the failure is rethrown).
    // Transactional: inside a transaction (joining one that is running).
    QCoro::Task<> transactionalBatchInsert(const QString &table, QList<ColumnMap> rows);
    // Database batch: a batch committed on the connection; with `logCount`
    // it ends with "Batch inserted <n> <table> records".
    QCoro::Task<> databaseBatchInsert(const QString &table, QList<ColumnMap> rows, bool logCount = false);
    // Clears the table and inserts the rows in one transaction: on any
    // failure the table keeps its old rows.
    QCoro::Task<> replaceTable(const QString &table, QList<ColumnMap> rows);
    // The same, except that a row the table cannot take is left out (each
    // row under its own savepoint) instead of failing the rest; returns the
    // number left out. A failure of the transaction itself still keeps the
    // old rows.
    QCoro::Task<int> replaceTableSkippingBadRows(const QString &table, QList<ColumnMap> rows);

    template<class M>
    static QList<ColumnMap> rowsOf(const QList<M> &records)
    {
        QList<ColumnMap> rows;
        rows.reserve(records.size());
        for (const M &r : records)
            rows.append(r.toMap());
        return rows;
    }

    // Start-up and search diagnostics; they only log and never throw.
    QCoro::Task<> checkDatabaseStatus();
    QCoro::Task<> checkDatabaseTables();

    // Tests only: drop the connection so the next use opens the file again,
    // as a new start of the program would.
    void releaseConnectionForTests();

private:
    DBHelper() = default;
    QCoro::Task<> initDatabase();
    // False when the checklist's workbook could not be read: the tables are
    // created, the checklist empty.
    QCoro::Task<bool> onCreate(sqlite::Database &db);
    QCoro::Task<> seedPendingChecklist(sqlite::Database &db);
    void onOpen(sqlite::Database &db);
    void runBatch(sqlite::Database &db, const std::vector<Batch::Op> &ops);

    std::unique_ptr<sqlite::Database> m_db;
    vx::KeyedLocks m_opening;
};

// Inserts rows one by one on `db`, remembering the last column list, so a
// list of rows with the same keys is checked and prepared once. Runs inside
// the caller's transaction.
class InsertRunner {
public:
    explicit InsertRunner(sqlite::Database &db) : m_db(db) {}
    qint64 run(const QString &table, const ColumnMap &values, Conflict conflict = Conflict::Replace);

private:
    bool sameKeys(const ColumnMap &values) const;

    sqlite::Database &m_db;
    // Shared with the connection's cache, which may drop its entry while other
    // steps of a batch prepare new statements.
    std::shared_ptr<sqlite::Statement> m_statement;
    QString m_table;
    Conflict m_conflict = Conflict::Replace;
    std::vector<QString> m_keys;
};

// Runs one insert of `values` into `table` on `db`: columns checked and
// quoted, values bound, the statement prepared once per column list.
qint64 insertRow(sqlite::Database &db, const QString &table, const ColumnMap &values,
                 Conflict conflict = Conflict::Replace);

} // namespace vx::data

