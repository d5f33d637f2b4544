#include "data/sqlite.h"

#include <sqlite3.h>

#include "core/errors.h"
#include "data/record_rules.h"
#include "data/stored_records.h"

namespace vx::sqlite {

namespace {

QString message(sqlite3 *db, int rc)
{
    const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QString::fromUtf8(text ? text : sqlite3_errstr(rc));
}

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString text = message(db, rc);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw vx::DbError(text);
    }
    if (!m_stmt)
        throw vx::DbError(QStringLiteral("Câu lệnh rỗng"));
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void Statement::fail(int rc) const { throw vx::DbError(message(m_db, rc)); }

QByteArray storedText(const QVariant &v)
{
    // Handed over as UTF-8, the database's encoding: Qt's converter is much
    // faster than SQLite translating UTF-16 itself.
    if (v.metaType().id() == QMetaType::QString)
        return static_cast<const QString *>(v.constData())->toUtf8();
    return data::value::textForm(v).toUtf8();
}

void Statement::bind(int index, const QVariant &v)
{
    int rc = SQLITE_OK;
    switch (storageOf(v)) {
    case Storage::Null: rc = sqlite3_bind_null(m_stmt, index); break;
    case Storage::Integer: rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong()); break;
    case Storage::Real: rc = sqlite3_bind_double(m_stmt, index, v.toDouble()); break;
    case Storage::Text: {
        const QByteArray utf8 = storedText(v);
        rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Storage::Blob: {
        const QByteArray b = v.toByteArray();
        rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindAll(const QVariantList &values)
{
    if (values.size() != parameterCount())
        throw vx::DbError(QStringLiteral("Số tham số (%1) khác số dấu ? (%2)")
                              .arg(values.size())
                              .arg(parameterCount()));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString text = message(m_db, rc);
    sqlite3_reset(m_stmt);
    throw vx::DbError(text);
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::rewind() { sqlite3_reset(m_stmt); }

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }
int Statement::parameterCount() const { return sqlite3_bind_parameter_count(m_stmt); }

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, i)); }

QVariant Statement::column(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)));
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(blob, sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return QVariant();
    }
}

QVariantMap Statement::row() const
{
    QVariantMap out;
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        out.insert(columnName(i), column(i));
    return out;
}

std::vector<std::pair<QString, QVariant>> Statement::orderedRow() const
{
    std::vector<std::pair<QString, QVariant>> out;
    const int n = columnCount();
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        out.emplace_back(columnName(i), column(i));
    return out;
}

QList<QVariantMap> allRows(Statement &st, bool withoutNulls)
{
    QList<QVariantMap> rows;
    // The column names once per statement: every row's map shares them.
    std::vector<QString> names;
    while (st.step()) {
        if (names.empty())
            for (int i = 0, n = st.columnCount(); i < n; ++i)
                names.push_back(st.columnName(i));
        QVariantMap row;
        for (int i = 0; i < int(names.size()); ++i) {
            QVariant value = st.column(i);
            if (withoutNulls && value.isNull())
                row.remove(names[size_t(i)]);
            else
                row.insert(names[size_t(i)], std::move(value));
        }
        rows.append(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- Database

std::unique_ptr<Database> Database::open(const QString &path)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = message(db, rc);
        sqlite3_close_v2(db);
        throw vx::DbError(text + QStringLiteral(": ") + path);
    }
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<Database>(new Database(db, path));
}

Database::~Database()
{
    m_cache.clear(); // statements go before the connection
    if (m_db)
        sqlite3_close_v2(m_db);
}

void Database::exec(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw vx::DbError(text);
    }
}

std::shared_ptr<Statement> Database::cached(const QString &sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end())
        return *it;
    if (m_cache.size() >= kCacheLimit) {
        // Drop what no caller holds; a held statement stays alive through its
        // holder's share either way, so dropping is never a free under it.
        for (auto entry = m_cache.begin(); entry != m_cache.end();)
            entry = entry->use_count() == 1 ? m_cache.erase(entry) : std::next(entry);
    }
    auto statement = std::make_shared<Statement>(m_db, sql);
    m_cache.insert(sql, statement);
    return statement;
}

QList<QVariantMap> Database::query(const QString &sql, const QVariantList &args)
{
    // Own statement, not the cache: a caller may run another query while
    // walking these rows.
    Statement st(m_db, sql);
    st.bindAll(args);
    return allRows(st);
}

qint64 Database::execute(const QString &sql, const QVariantList &args)
{
    const std::shared_ptr<Statement> held = cached(sql);
    Statement &st = *held;
    st.reset();
    st.bindAll(args);
    try {
        st.run();
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return changes();
}

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
qint64 Database::changes() const { return sqlite3_changes64(m_db); }

int Database::userVersion()
{
    Statement st(m_db, QStringLiteral("PRAGMA user_version"));
    return st.step() ? st.column(0).toInt() : 0;
}

void Database::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

int Database::schemaVersion()
{
    const std::shared_ptr<Statement> held = cached(QStringLiteral("PRAGMA schema_version"));
    Statement &st = *held;
    st.reset();
    const int v = st.step() ? st.column(0).toInt() : 0;
    st.reset();
    return v;
}

const QHash<QString, QString> &Database::columnsOf(const QString &table)
{
    const int version = schemaVersion();
    if (version != m_columnsSchemaVersion) {
        m_columns.clear();
        m_columnsSchemaVersion = version;
    }
    const QString key = table.toLower();
    auto it = m_columns.find(key);
    if (it != m_columns.end())
        return *it;
    QHash<QString, QString> columns;
    Statement st(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.bind(1, table);
    while (st.step()) {
        const QString name = st.column(0).toString();
        columns.insert(name.toLower(), name);
    }
    if (columns.isEmpty()) {
        static const QHash<QString, QString> none;
        return none; // not cached: the table may be created later
    }
    return *m_columns.insert(key, columns);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database &db, Mode mode) : m_db(db), m_outermost(db.m_depth == 0)
{
    if (m_outermost) {
        const char *begin = mode == Mode::Exclusive   ? "BEGIN EXCLUSIVE"
                            : mode == Mode::Immediate ? "BEGIN IMMEDIATE"
                                                      : "BEGIN";
        db.exec(QString::fromLatin1(begin));
        db.m_rollbackOnly = false;
    }
    ++db.m_depth;
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (!m_outermost) {
        m_done = true;
        --m_db.m_depth;
        return;
    }
    if (m_db.m_rollbackOnly) {
        // Destructor rolls back.
        throw vx::DbError(QStringLiteral("Giao dịch bị huỷ vì một phần bên trong thất bại"));
    }
    m_db.exec(QStringLiteral("COMMIT")); // on failure the destructor rolls back
    m_done = true;
    --m_db.m_depth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    --m_db.m_depth;
    if (!m_outermost) {
        m_db.m_rollbackOnly = true;
        return;
    }
    m_db.m_rollbackOnly = false;
    if (!sqlite3_get_autocommit(m_db.m_db)) {
        char *error = nullptr;
        sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, &error);
        sqlite3_free(error);
    }
}

} // namespace vx::sqlite
