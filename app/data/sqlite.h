#pragma once

// A thin RAII layer over the SQLite C API: one connection, prepared
// statements with bound typed values, and transactions that nest by joining
// the outer one. Every failure throws vx::DbError (see failureOf).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vx {
class DbError;
}

namespace vx::sqlite {

// The failure of an SQLite call that gave `rc`, as the user reads it:
// a key already present says so in Vietnamese with the key's value (read
// from `statement`'s bound values when one is given), and so do the other
// constraints, a full disk, a busy or damaged database. SQLite's English
// and the code are the error's detail, written to the log here. Other
// failures (wrong SQL, a missing table: faults of the program) keep
// SQLite's text as it is. Call it before the statement is reset.
vx::DbError failureOf(sqlite3 *db, sqlite3_stmt *statement, int rc);

// "name" with inner quotes doubled: the only way identifiers reach SQL text.
QString quoteIdentifier(const QString &name);

// How a value is stored: null or invalid -> NULL, bool and whole numbers ->
// INTEGER (bool as 0/1, through QVariant::toLongLong), decimals -> REAL,
// QByteArray -> BLOB, anything else -> TEXT (`storedText`). The one rule of
// Statement::bind and of the batch rows.
enum class Storage { Null, Integer, Real, Text, Blob };
inline Storage storageOf(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return Storage::Null;
    case QMetaType::QString: return Storage::Text;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return Storage::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return Storage::Real;
    case QMetaType::QByteArray: return Storage::Blob;
    default: return v.isNull() ? Storage::Null : Storage::Text;
    }
}
// The text of a value stored as TEXT, as UTF-8 (a QString read in place).
QByteArray storedText(const QVariant &v);

class Statement {
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // 1-based, as SQLite counts "?" markers. Null/invalid -> NULL, bool -> 0/1,
    // whole numbers -> INTEGER, decimals -> REAL, QByteArray -> BLOB, anything
    // else -> its text.
    void bind(int index, const QVariant &value);
    void bindAll(const QVariantList &values);
    // True while a row is ready.
    bool step();
    // Runs to the end, ignoring rows.
    void run();
    // Ready for another run; bindings cleared.
    void reset();
    // Ready for another run; bindings kept (callers that rebind every marker).
    void rewind();

    int columnCount() const;
    QString columnName(int i) const;
    // INTEGER -> qlonglong, REAL -> double, TEXT -> QString, BLOB -> QByteArray, NULL -> QVariant().
    QVariant column(int i) const;
    QVariantMap row() const;
    // Column name and value, in the statement's column order.
    std::vector<std::pair<QString, QVariant>> orderedRow() const;
    int parameterCount() const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    [[noreturn]] void fail(int rc) const;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

class Database {
public:
    // Opens (creating when missing) the file; no configuration is applied.
    // How long a statement waits for another connection's lock before it
    // fails as busy.
    static constexpr std::chrono::milliseconds BusyTimeout { 10000 };
    static std::unique_ptr<Database> open(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    // Runs statements without arguments (several allowed, separated by ";").
    void exec(const QString &sql);
    // One statement with "?" arguments; all its rows.
    QList<QVariantMap> query(const QString &sql, const QVariantList &args = {});
    // One statement with "?" arguments, rows ignored; the number of rows changed.
    qint64 execute(const QString &sql, const QVariantList &args = {});
    // A prepared statement kept for reuse. The caller shares its ownership:
    // the cache may drop the entry later (it keeps at most kCacheLimit of
    // them), but never frees a statement a caller still holds.
    std::shared_ptr<Statement> cached(const QString &sql);
    static constexpr int kCacheLimit = 200;

    qint64 lastInsertRowId() const;
    qint64 changes() const;
    int userVersion();
    void setUserVersion(int version);

    // Declared columns of a table, lower-case name -> declared name; empty
    // when the table does not exist. Follows schema changes.
    const QHash<QString, QString> &columnsOf(const QString &table);

    int transactionDepth() const { return m_depth; }

private:
    friend class Transaction;
    explicit Database(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {}
    int schemaVersion();

    sqlite3 *m_db = nullptr;
    QString m_path;
    QHash<QString, std::shared_ptr<Statement>> m_cache;
    QHash<QString, QHash<QString, QString>> m_columns;
    int m_columnsSchemaVersion = -1;
    int m_depth = 0;
    bool m_rollbackOnly = false;
};

// A transaction on the connection. The outermost one issues BEGIN and, on
// commit(), COMMIT; an inner one joins it: its commit() does nothing more,
// and when it ends without commit() (an exception passing through) the outer
// one can only roll back. Leaving the outermost scope without commit() rolls
// back.
class Transaction {
public:
    enum class Mode { Deferred, Immediate, Exclusive };
    explicit Transaction(Database &db, Mode mode = Mode::Deferred);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    bool isOutermost() const { return m_outermost; }

private:
    Database &m_db;
    bool m_outermost;
    bool m_done = false;
};

} // namespace vx::sqlite
