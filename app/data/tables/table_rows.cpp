/*
 * Packs table rows into one byte buffer as tagged cells, then replays that buffer into a prepared
 * SQLite insert. The add methods append cells, endRow() checks the count and fixes the row
 * boundary, and dropRow() cuts back to the last boundary. A cell carries no column number, so its
 * position alone decides the column it is bound to. store() clears and then inserts, storeRun()
 * continues from a saved position, and both replay through insertRows(). replaceTables() runs
 * several stores under one transaction.
 */
#include "data/tables/table_rows.h"

#include <QStringEncoder>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <vector>

#include "core/errors.h"
#include "data/db_helper.h"
#include "data/sqlite.h"

namespace vx::data {

namespace {

// One cell: a kind byte, then its payload.
enum Kind : char { Null, Integer, SmallInteger, Real, Text, Blob };

using Buffer = std::vector<char>;

template <class T> void put(Buffer &out, const T &v)
{
    const char *bytes = reinterpret_cast<const char *>(&v);
    out.insert(out.end(), bytes, bytes + sizeof v);
}

// The payload follows a single kind byte and so may be unaligned, hence memcpy instead of a cast.
// T must be the type that was put, or the cells after it are misread.
template <class T> T take(const char *&p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// The cell is kind, four-byte length, bytes: "ab" takes 1 + 4 + 2 = 7.
void putBytes(Buffer &out, Kind kind, const QByteArray &bytes)
{
    out.push_back(char(kind));
    put(out, quint32(bytes.size()));
    out.insert(out.end(), bytes.constData(), bytes.constData() + bytes.size());
}

// A text as UTF-8 straight into the buffer, with no converted copy between.
// Texts with surrogates take QString::toUtf8, which writes a lone one as '?'
// where the encoder would write U+FFFD: the stored bytes stay the same.
void putText(Buffer &out, const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (units[i] >= 0xD800 && units[i] <= 0xDFFF)
            return putBytes(out, Text, text.toUtf8());
    // Kept as an index, since the resize below may move the buffer.
    const size_t head = out.size();
    const size_t start = head + 1 + sizeof(quint32);
    // At most three bytes for each UTF-16 unit outside the surrogates.
    out.resize(start + 3 * size_t(text.size()));
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char *const begin = out.data() + start;
    const char *const end = utf8.appendToBuffer(begin, text);
    // The length is known only after encoding, so the header is filled in last and the unused tail
    // cut off. Two units such as "Hà" reserve 6 bytes and keep 3.
    const quint32 n = quint32(end - begin);
    out[head] = char(Text);
    std::memcpy(out.data() + head + 1, &n, sizeof n);
    out.resize(start + n);
}

// Most whole numbers of a list fit in four bytes: the rows of a large list
// stay well below the size of its reply.
void putInteger(Buffer &out, qint64 n)
{
    // 2147483647 takes 5 bytes with its kind, 2147483648 takes 9. Both are bound as 64-bit
    // integers, so the split never reaches the table.
    if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()) {
        out.push_back(char(SmallInteger));
        put(out, qint32(n));
    } else {
        out.push_back(char(Integer));
        put(out, n);
    }
}

} // namespace

TableRows::TableRows(QString table, QStringList columns)
    : m_table(std::move(table))
    , m_columns(std::move(columns))
{
}

void TableRows::add(const QVariant &v)
{
    switch (sqlite::storageOf(v)) {
    case sqlite::Storage::Null: m_data.push_back(char(Null)); break;
    case sqlite::Storage::Integer: putInteger(m_data, v.toLongLong()); break;
    case sqlite::Storage::Real:
        m_data.push_back(char(Real));
        put(m_data, v.toDouble());
        break;
    case sqlite::Storage::Text:
        // The cast reads the variant's own QString without a copy, and is valid only because the
        // type was checked first.
        if (v.metaType().id() == QMetaType::QString)
            putText(m_data, *static_cast<const QString *>(v.constData()));
        else
            putBytes(m_data, Text, sqlite::storedText(v));
        break;
    case sqlite::Storage::Blob: putBytes(m_data, Blob, v.toByteArray()); break;
    }
    ++m_inRow;
}

void TableRows::addInteger(qint64 n)
{
    putInteger(m_data, n);
    ++m_inRow;
}

void TableRows::addReal(double d)
{
    m_data.push_back(char(Real));
    put(m_data, d);
    ++m_inRow;
}

// The bytes are copied unchecked, so they must already be UTF-8; the view need only outlive the
// call.
void TableRows::addText(std::string_view utf8)
{
    const quint32 n = quint32(utf8.size());
    m_data.push_back(char(Text));
    put(m_data, n);
    m_data.insert(m_data.end(), utf8.data(), utf8.data() + n);
    ++m_inRow;
}

void TableRows::endRow()
{
    // A row one value short would shift the cells of all rows after it. The throw leaves the
    // partial values in the buffer, and dropRow() removes them.
    if (m_inRow != m_columns.size())
        throw vx::DbError(QStringLiteral("Hàng %1 của %2 có %3 giá trị cho %4 cột")
                              .arg(m_rows)
                              .arg(m_table)
                              .arg(m_inRow)
                              .arg(m_columns.size()));
    m_inRow = 0;
    ++m_rows;
    m_rowStart = qsizetype(m_data.size());
}

void TableRows::dropRow()
{
    // The count goes back to zero with the bytes; otherwise the next row would fail the check in
    // endRow().
    m_data.resize(size_t(m_rowStart));
    m_inRow = 0;
}

void TableRows::clearOnly(QString where, QVariantList args)
{
    m_clear = Clear::Where;
    m_where = std::move(where);
    m_whereArgs = std::move(args);
}

QString TableRows::insertSql(sqlite::Database &db) const
{
    // Names are looked up in lower case, but written to the statement in the spelling given.
    const auto &known = db.columnsOf(m_table);
    if (known.isEmpty())
        throw vx::DbError(QStringLiteral("no such table: ") + m_table);
    QString names, marks;
    for (const QString &c : m_columns) {
        if (!known.contains(c.toLower()))
            throw vx::DbError(QStringLiteral("table %1 has no column named %2").arg(m_table, c));
        if (!names.isEmpty()) {
            names += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        names += sqlite::quoteIdentifier(c);
        marks += QLatin1Char('?');
    }
    return (m_plainInsert ? QStringLiteral("INSERT INTO ") : QStringLiteral("INSERT OR REPLACE INTO "))
        + sqlite::quoteIdentifier(m_table)
        + QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
}

qint64 TableRows::store(
    sqlite::Database &db, const std::function<void(qsizetype)> &afterRows, qsizetype every) const
{
    // Built before the DELETE, so that an unknown table or column throws while the old rows are
    // still there.
    const QString insert = insertSql(db);
    if (m_clear != Clear::Nothing) {
        QString sql = QStringLiteral("DELETE FROM ") + sqlite::quoteIdentifier(m_table);
        if (m_clear == Clear::Where)
            sql += QStringLiteral(" WHERE ") + m_where;
        db.execute(sql, m_clear == Clear::Where ? m_whereArgs : QVariantList {});
    }
    // With no rows the clearing above has still taken place, so an empty list can empty the table.
    if (m_rows == 0)
        return 0;
    RunPosition at;
    insertRows(db, insert, at, m_rows, afterRows, every);
    return m_rows;
}

qsizetype TableRows::storeRun(sqlite::Database &db, RunPosition &at, qsizetype count) const
{
    // With 1000 rows, `at.row` 900 and `count` 250 this gives 100; at the end it gives 0.
    const qsizetype n = qBound(qsizetype(0), count, m_rows - at.row);
    if (n == 0)
        return 0;
    insertRows(db, insertSql(db), at, n, {}, 0);
    return n;
}

void TableRows::insertRows(sqlite::Database &db, const QString &sql, RunPosition &at,
    qsizetype count, const std::function<void(qsizetype)> &afterRows, qsizetype every) const
{
    // The shared pointer keeps the statement alive while the raw handle is in use.
    const std::shared_ptr<sqlite::Statement> statement = db.cached(sql);
    sqlite3_stmt *st = statement->handle();
    sqlite3 *handle = db.handle();
    const auto fail = [&](int rc) {
        vx::DbError error = sqlite::failureOf(handle, st, rc); // reads the bound values
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        throw error;
    };
    const char *const begin = m_data.data();
    const char *p = begin + at.offset;
    const int columns = int(m_columns.size());
    // `at` moves only after a row is stored, so on failure it still points at the start of the
    // failing row.
    for (const qsizetype end = at.row + count; at.row < end;) {
        for (int c = 1; c <= columns; ++c) {
            int rc = SQLITE_OK;
            switch (*p++) {
            case Null:
                rc = sqlite3_bind_null(st, c);
                break;
            case Integer:
                rc = sqlite3_bind_int64(st, c, take<qint64>(p));
                break;
            case SmallInteger:
                rc = sqlite3_bind_int64(st, c, take<qint32>(p));
                break;
            case Real:
                rc = sqlite3_bind_double(st, c, take<double>(p));
                break;
            case Text: {
                const quint32 n = take<quint32>(p);
                // SQLITE_STATIC makes SQLite read the bytes in place; the buffer does not change
                // during this const method.
                rc = sqlite3_bind_text64(st, c, p, sqlite3_uint64(n), SQLITE_STATIC, SQLITE_UTF8);
                p += n;
                break;
            }
            case Blob: {
                const quint32 n = take<quint32>(p);
                rc = sqlite3_bind_blob64(st, c, p, sqlite3_uint64(n), SQLITE_STATIC);
                p += n;
                break;
            }
            }
            if (rc != SQLITE_OK)
                fail(rc);
        }
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            fail(rc);
        // SQLite refuses new bindings on a stepped statement until it is reset.
        sqlite3_reset(st);
        ++at.row;
        at.offset = p - begin;
        // With `every` 500 and 1200 rows this fires at 500 and 1000, not for the last 200. The
        // test for zero also guards the remainder.
        if (afterRows && every > 0 && at.row % every == 0)
            afterRows(at.row);
    }
    // The texts bound in place live in this buffer only.
    sqlite3_clear_bindings(st);
}

// The parameters are taken by value so that they live in the coroutine frame across the await.
QCoro::Task<qint64> replaceTables(
    std::vector<TableRows> tables, std::function<void(qsizetype)> afterRows, qsizetype every)
{
    sqlite::Database *db = co_await DBHelper::instance().database();
    sqlite::Transaction tx(*db);
    qint64 stored = 0;
    // A throw from any store skips the commit. Each table starts at row zero, so the counts given
    // to `afterRows` start over too.
    for (const TableRows &rows : tables)
        stored += rows.store(*db, afterRows, every);
    tx.commit();
    co_return stored;
}

} // namespace vx::data
