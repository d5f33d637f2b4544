/*
 * Runs SQL on a SQLite connection through prepared statements and returns the rows as Qt values.
 * Failed prepares, binds, steps and execs go through failureOf, which swaps the common failures
 * for a Vietnamese message, keeping SQLite's text as detail, and for a duplicate key parses the
 * expanded SQL to name the value. Database::execute and schemaVersion share statements from a
 * cache, so they reset them before and after use, while query prepares its own. Transaction
 * objects nest through a depth counter and a rollback-only flag kept in the Database; the
 * outermost one alone sends BEGIN, COMMIT or ROLLBACK.
 */
#include "data/sqlite.h"

#include <QLoggingCategory>
#include <sqlite3.h>

#include "core/errors.h"
#include "core/utf8_text.h"
#include "data/record_rules.h"
#include "data/stored_records.h"

namespace vx::sqlite {

namespace {

Q_LOGGING_CATEGORY(lcSqlite, "vx.db")

QString message(sqlite3 *db, int rc)
{
    // With a connection its last error text is used and rc is ignored, so this must run before
    // another call on the connection replaces that text.
    const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QString::fromUtf8(text ? text : sqlite3_errstr(rc));
}

// One token of an SQL text: a word, a quoted name, a string literal (its
// text unquoted), or one other character.
struct SqlToken {
    enum Kind { Word, Name, Text, Mark } kind;
    QString text;
};

// One pass from left to right that never fails: a quote left open simply runs to the end of the
// text. For example soPhieu='it''s' gives the Word soPhieu, the Mark = and the Text it's.
QList<SqlToken> sqlTokens(const QString &sql)
{
    QList<SqlToken> out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString text;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    // A doubled closing quote stands for one quote inside the text; a name in
                    // square brackets has no such escape and ends at the first "]".
                    if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            out.append({ c == u'\'' ? SqlToken::Text : SqlToken::Name, text });
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$') {
            const qsizetype start = i;
            // A sign belongs to the word only after an "e" in something that began with a digit,
            // so 1e+21 is one word while size-5 stays three tokens. Looking at sql[i - 1] is
            // within bounds because the first character of a word is never a sign.
            while (i < n
                && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'.' || sql[i] == u'$'
                    || ((sql[i] == u'+' || sql[i] == u'-') && (sql[i - 1] == u'e' || sql[i - 1] == u'E')
                        && sql[start].isDigit())))
                ++i;
            out.append({ SqlToken::Word, sql.mid(start, i - start) });
        } else {
            out.append({ SqlToken::Mark, QString(c) });
            ++i;
        }
    }
    return out;
}

// Only unquoted words match, so a column quoted as "values" or a string 'NULL' is not taken for
// the keyword.
bool isWord(const SqlToken &t, const char *word)
{
    return t.kind == SqlToken::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Brackets and commas inside a string literal belong to a Text token and never match here, which
// keeps the depth count in sqlValue right.
bool isMark(const SqlToken &t, char mark)
{
    return t.kind == SqlToken::Mark && t.text == QLatin1Char(mark);
}

// The value the tokens from `at` up to the next "," or ")" outside
// brackets spell ('it''s' -> it's, - 5 -> -5, NULL -> null); `at` ends on
// that "," or ")".
QString sqlValue(const QList<SqlToken> &tokens, qsizetype &at, bool stopAtWhere = false)
{
    QString value;
    int depth = 0;
    for (; at < tokens.size(); ++at) {
        const SqlToken &t = tokens[at];
        // At depth 0 a comma or ")" ends the value; deeper ones belong to it, so max(1, 2) comes
        // back whole as max(1,2), the blanks lost. WHERE ends the last value of an UPDATE, which
        // has no closing bracket.
        if (depth == 0 && (isMark(t, ',') || isMark(t, ')') || (stopAtWhere && isWord(t, "WHERE"))))
            break;
        if (isMark(t, '('))
            ++depth;
        else if (isMark(t, ')'))
            --depth;
        value += isWord(t, "NULL") ? QStringLiteral("null") : t.text;
    }
    return value;
}

// Column -> value of the one row an INSERT (with its column list) or an
// UPDATE writes, read from its text with the bound values filled in.
QHash<QString, QString> writtenValues(const QString &sql)
{
    // Column names are lowercased so that lookups ignore case. An INSERT of another shape (no
    // column list, VALUES missing, counts that differ) gives an empty hash, which the caller
    // treats as "not known".
    const QList<SqlToken> t = sqlTokens(sql);
    QHash<QString, QString> out;
    qsizetype at = 0;
    const auto nameAt = [&](qsizetype i) {
        return i < t.size() && (t[i].kind == SqlToken::Name || t[i].kind == SqlToken::Word);
    };
    if (!t.isEmpty() && (isWord(t[0], "INSERT") || isWord(t[0], "REPLACE"))) {
        // Skipping to the first "(" passes over any OR REPLACE, INTO and the table name.
        while (at < t.size() && !isMark(t[at], '('))
            ++at;
        QStringList columns;
        // Steps from name to name over the commas and leaves `at` on the ")". For (a, b): `at` is
        // on a, moves by 2 to b, finds no comma after it and moves by 1 to the bracket.
        for (++at; nameAt(at); at += 2) {
            columns << t[at].text.toLower();
            if (at + 1 >= t.size() || !isMark(t[at + 1], ',')) {
                ++at;
                break;
            }
        }
        if (at >= t.size() || !isMark(t[at], ')') || at + 2 >= t.size() || !isWord(t[at + 1], "VALUES")
            || !isMark(t[at + 2], '('))
            return {};
        at += 3;
        QStringList values;
        while (at < t.size()) {
            values << sqlValue(t, at);
            if (at >= t.size() || isMark(t[at], ')'))
                break;
            ++at;
        }
        // A second row after this one: which of them failed is not known.
        if (values.size() != columns.size() || (at + 1 < t.size() && isMark(t[at + 1], ',')))
            return {};
        for (qsizetype i = 0; i < columns.size(); ++i)
            out.insert(columns[i], values[i]);
    } else if (!t.isEmpty() && isWord(t[0], "UPDATE")) {
        // UPDATE t SET a = 1, b = 2 WHERE id = 3 gives a -> 1 and b -> 2. The id is not collected,
        // since WHERE ends the list; a key column that is not being set therefore stays unknown.
        while (at < t.size() && !isWord(t[at], "SET"))
            ++at;
        for (++at; nameAt(at) && at + 1 < t.size() && isMark(t[at + 1], '=');) {
            const QString column = t[at].text.toLower();
            at += 2;
            out.insert(column, sqlValue(t, at, true));
            if (at >= t.size() || !isMark(t[at], ','))
                break;
            ++at;
        }
    }
    return out;
}

// The key's value the failed write gave: "1312-0001", or "A, B" for a key
// of two columns; empty when the statement does not tell.
QString duplicateKeyValue(sqlite3_stmt *statement, const QString &english)
{
    if (!statement)
        return {};
    // "UNIQUE constraint failed: donhang.soPhieu, donhang.loai"
    const qsizetype colon = english.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    // The expanded text has the bound values written in as SQL literals, which is what lets
    // writtenValues read them. SQLite allocates it, so it must go back through sqlite3_free; it is
    // null when memory or the length limit runs out.
    char *expanded = sqlite3_expanded_sql(statement);
    if (!expanded)
        return {};
    const QHash<QString, QString> written = writtenValues(QString::fromUtf8(expanded));
    sqlite3_free(expanded);
    QStringList values;
    for (const QString &part : english.mid(colon + 1).split(QLatin1Char(','))) {
        // Keeps what follows the last dot, in lower case: "donhang.soPhieu" becomes "sophieu",
        // matching the keys of writtenValues. One column without a value discards the whole
        // answer, so half a key is never shown.
        const QString column = part.trimmed().section(QLatin1Char('.'), -1).toLower();
        const auto it = written.constFind(column);
        if (column.isEmpty() || it == written.cend())
            return {};
        values << *it;
    }
    return values.join(QStringLiteral(", "));
}

// What the user is told of a failure with extended code `code`; empty
// where SQLite's own text stays.
QString userText(int code, sqlite3_stmt *statement, const QString &english)
{
    // The constraint kinds differ only in the extended code, so they are tested first on the full
    // value. The second switch looks at the low byte, which holds the primary code: 517
    // (SQLITE_BUSY_SNAPSHOT) & 0xff is 5, SQLITE_BUSY.
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: {
        const QString value = duplicateKeyValue(statement, english);
        if (value.isEmpty())
            return QStringLiteral("Đã có bản ghi với mã này, không thể lưu trùng.");
        // Cut to 80 characters so that a long key cannot swamp the message.
        return QStringLiteral("Đã có bản ghi với mã “%1”, không thể lưu trùng.").arg(value.left(80));
    }
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("Thiếu một giá trị bắt buộc, không lưu được.");
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return QStringLiteral("Dữ liệu liên quan không còn trên máy, không lưu được.");
    case SQLITE_CONSTRAINT_CHECK:
        return QStringLiteral("Có giá trị không hợp lệ, không lưu được.");
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("Ổ đĩa đã đầy, không lưu được dữ liệu.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Dữ liệu trên máy đang bận, vui lòng thử lại.");
    case SQLITE_READONLY:
        return QStringLiteral("Không ghi được vào dữ liệu trên máy.");
    case SQLITE_IOERR:
        return QStringLiteral("Không đọc hoặc ghi được tệp dữ liệu trên máy.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("Tệp dữ liệu trên máy bị hỏng.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Không mở được tệp dữ liệu trên máy.");
    default:
        return {};
    }
}

} // namespace

// Builds the error but does not throw it. Call it before resetting or finalizing the statement and
// before any other use of the connection, because the code, the text and the bound values are read
// from their present state. `statement` may be null; a duplicate key is then reported without its
// value.
vx::DbError failureOf(sqlite3 *db, sqlite3_stmt *statement, int rc)
{
    // The connection holds the extended code of its last failure; a primary
    // code alone cannot tell a duplicate key from another constraint.
    const int code = db && (rc & 0xff) == rc && sqlite3_errcode(db) == rc ? sqlite3_extended_errcode(db) : rc;
    const QString english = message(db, code);
    const QString shown = userText(code, statement, english);
    // Without a Vietnamese text, SQLite's own becomes the message, with no separate detail and no
    // log line.
    if (shown.isEmpty())
        return vx::DbError(english);
    const QString detail = QStringLiteral("%1 (%2)").arg(english).arg(code);
    qCWarning(lcSqlite).noquote() << QStringLiteral("SQLite: ") + detail;
    return vx::DbError(shown, detail);
}

// Doubles inner quotes and adds the outer ones: a"b becomes "a""b". Pass the bare name, since one
// that is already quoted would be quoted again.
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
        // The error is taken before sqlite3_finalize touches the connection. Cleaning up by hand
        // is needed because a constructor that throws never reaches its destructor.
        vx::DbError error = failureOf(db, nullptr, rc);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw error;
    }
    // SQLite reports success with a null statement for text that holds only blanks or comments.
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
    // Without this check a self-move would finalize the statement and then keep the dangling
    // pointer.
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void Statement::fail(int rc) const { throw failureOf(m_db, m_stmt, rc); }

QByteArray storedText(const QVariant &v)
{
    // Handed over as UTF-8, the database's encoding: Qt's converter is much
    // faster than SQLite translating UTF-16 itself.
    if (v.metaType().id() == QMetaType::QString)
        return static_cast<const QString *>(v.constData())->toUtf8();
    return data::value::textForm(v).toUtf8();
}

// `index` counts from 1, as in SQLite, while column() counts from 0. A statement that has been
// stepped must be rewound or reset first, or SQLite refuses the bind. SQLITE_TRANSIENT makes
// SQLite copy the bytes, which is required because the local arrays die at the end of their case.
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

// The count is checked up front because SQLite would silently treat a parameter left unbound as
// NULL.
void Statement::bindAll(const QVariantList &values)
{
    if (values.size() != parameterCount())
        throw vx::DbError(QStringLiteral("Số tham số (%1) khác số dấu ? (%2)")
                              .arg(values.size())
                              .arg(parameterCount()));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

// True means a row is ready to read, false that the statement has finished. On failure the error
// is built before the reset, while the statement and connection still describe it; the reset
// leaves the bindings in place.
bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    vx::DbError error = failureOf(m_db, m_stmt, rc);
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::run()
{
    while (step()) {
    }
}

// Keeps the bound values for another run, whereas reset() also sets them back to NULL.
void Statement::rewind() { sqlite3_reset(m_stmt); }

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }
int Statement::parameterCount() const { return sqlite3_bind_parameter_count(m_stmt); }

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, i)); }

// The type is that of the stored value in the current row, not the declared column type, so one
// column can give different kinds from row to row. SQL NULL becomes an invalid QVariant.
QVariant Statement::column(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        return QVariant(
            vx::utf8Text(text, sqlite3_column_bytes(m_stmt, i))); // as stored, U+FEFF too
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(blob, sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return QVariant();
    }
}

// Columns are keyed by name, so of two with the same name the later one wins. orderedRow keeps
// both, in the statement's order.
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
            // Removing the key, rather than just skipping the null, keeps "the later column wins"
            // true for repeated names: id = 5 followed by a null id leaves no id in the row.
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
    // SQLite usually hands back a connection even when opening fails; it carries the error text
    // and still has to be closed.
    if (rc != SQLITE_OK) {
        const vx::DbError error = failureOf(db, nullptr, rc);
        sqlite3_close_v2(db);
        throw vx::DbError(error.message() + QStringLiteral(": ") + path,
            error.detail() + QStringLiteral(": ") + path);
    }
    // From here on result codes arrive in extended form, such as 2067 for a UNIQUE violation
    // instead of the bare 19, and failureOf takes them as they are.
    sqlite3_extended_result_codes(db, 1);
    // Another connection's write (a second process, a start-up's exclusive
    // transaction) is waited for a while instead of failing at once.
    sqlite3_busy_timeout(db, int(BusyTimeout.count()));
    return std::unique_ptr<Database>(new Database(db, path));
}

Database::~Database()
{
    // A cached statement that a caller still holds survives this; sqlite3_close_v2 then puts off
    // the real close until that statement is finalized.
    m_cache.clear(); // statements go before the connection
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Accepts several statements separated by semicolons and stops at the first that fails; outside a
// transaction the ones before it stay in effect.
void Database::exec(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        sqlite3_free(error); // the connection keeps the same text
        throw failureOf(m_db, nullptr, rc);
    }
}

// The cache is keyed by the exact SQL text. The statement comes back as its last user left it,
// perhaps with old bindings, so reset it before binding. If callers hold every entry, nothing can
// be dropped and the cache grows past its limit.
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
    // Bad SQL throws here, before the insert, so the cache holds only statements that were
    // prepared successfully.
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

// Returns the row count of the latest INSERT, UPDATE or DELETE on the connection; a statement of
// another kind, such as CREATE TABLE, leaves the earlier count standing.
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
    // Resetting at once ends the statement's hold on the database and frees the bound copies,
    // since the statement itself lives on in the cache.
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

// SQLite raises this number whenever the schema changes, from another connection too, which makes
// it a cheap test of whether m_columns is stale. It is cached because columnsOf asks on every
// call.
int Database::schemaVersion()
{
    const std::shared_ptr<Statement> held = cached(QStringLiteral("PRAGMA schema_version"));
    Statement &st = *held;
    st.reset();
    const int v = st.step() ? st.column(0).toInt() : 0;
    st.reset();
    return v;
}

// Maps the lowercased column name to its stored spelling, such as sophieu -> soPhieu; an unknown
// table gives an empty map. The reference points into m_columns, so finish with it before the next
// call, which may clear or grow that hash.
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
    // A nested transaction joins the open one and its mode is ignored. If BEGIN throws, the depth
    // has not been raised yet, so the counter stays right although no destructor runs.
    if (m_outermost) {
        const char *begin = mode == Mode::Exclusive   ? "BEGIN EXCLUSIVE"
                            : mode == Mode::Immediate ? "BEGIN IMMEDIATE"
                                                      : "BEGIN";
        db.exec(QString::fromLatin1(begin));
        db.m_rollbackOnly = false;
    }
    ++db.m_depth;
}

// For a nested transaction this only lowers the depth; nothing is stored until the outermost one
// commits. A second call does nothing.
void Transaction::commit()
{
    if (m_done)
        return;
    if (!m_outermost) {
        m_done = true;
        --m_db.m_depth;
        return;
    }
    // Set when a nested transaction ended without commit(). SQLite has no separate undo for that
    // part here, so the outer work must go with it.
    if (m_db.m_rollbackOnly) {
        // Destructor rolls back.
        throw vx::DbError(QStringLiteral("Giao dịch bị huỷ vì một phần bên trong thất bại"));
    }
    m_db.exec(QStringLiteral("COMMIT")); // on failure the destructor rolls back
    // Marked done only after COMMIT has succeeded; if exec throws, m_done is still false and the
    // destructor does the rollback.
    m_done = true;
    --m_db.m_depth;
}

// Leaving the scope without commit(), by an exception for instance, undoes the work. Nested
// objects must be destroyed before the outer one, as scopes do by themselves, or the depth no
// longer matches.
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
    // SQLite ends the transaction by itself after some errors, such as a full disk, and a ROLLBACK
    // would then fail. sqlite3_exec is called directly because Database::exec throws, which a
    // destructor must not do.
    if (!sqlite3_get_autocommit(m_db.m_db)) {
        char *error = nullptr;
        sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, &error);
        sqlite3_free(error);
    }
}

} // namespace vx::sqlite
