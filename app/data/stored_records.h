#pragma once

// A statement's rows read straight into records, field by field, without a
// map per row: each field's column is found once per statement, by the same
// rule as a row map's look-up (a later column of the same name wins; a
// caseTolerant key as lookupCaseTolerant finds it; a column the statement
// lacks reads as absent), and only the columns some field reads are fetched.
// For records whose fromMap is readRecord<M>: the result is what
// readRecords<M>(rows) gives for the statement's row maps.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "data/db_helper.h"
#include "data/record.h"
#include "data/sqlite.h"

namespace vx::sqlite {
// Steps `st` (bound, not yet stepped) to its end: a map per row, the column
// names made once and shared by every row's map (Database::query's rows).
// With `withoutNulls` a row's map leaves its NULL columns out, as if each
// had been erased after the insert (a later NULL column of a name drops an
// earlier value of it).
QList<QVariantMap> allRows(Statement &st, bool withoutNulls = false);
} // namespace vx::sqlite

namespace vx::data {

template <class M> class StatementRecordReader {
public:
    explicit StatementRecordReader(const sqlite::Statement &st) : m_fields(M::fields())
    {
        QVariantMap columns; // name -> index, as a row's map would hold them
        const int n = st.columnCount();
        for (int i = 0; i < n; ++i)
            columns.insert(st.columnName(i), i);
        m_at.reserve(m_fields.size());
        for (const Field<M> &f : m_fields) {
            int at = -1;
            if (f.reads()) {
                const QVariant column = f.caseTolerant() ? lookupCaseTolerant(columns, f.key())
                                                         : columns.value(f.key());
                if (column.isValid())
                    at = column.toInt();
            }
            m_at.push_back(at);
        }
    }

    M read(const sqlite::Statement &st) const
    {
        M record {};
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_at[i] >= 0)
                m_fields[i].readValue(record, st.column(m_at[i]));
            else
                m_fields[i].readValue(record, QVariant());
        return record;
    }

private:
    const Fields<M> &m_fields;
    std::vector<int> m_at;
};

// Steps `st` (bound, not yet stepped) to its end, reading each row into a
// record. A row that does not read fails the whole read, but only after the
// last step: a failing step is told first, as when every row was fetched
// before any was read.
template <class M> QList<M> readStatementRecords(sqlite::Statement &st)
{
    QList<M> out;
    std::optional<StatementRecordReader<M>> reader;
    std::exception_ptr unread;
    while (st.step()) {
        if (unread)
            continue;
        if (!reader)
            reader.emplace(st);
        try {
            out.append(reader->read(st));
        } catch (...) {
            unread = std::current_exception();
        }
    }
    if (unread)
        std::rethrow_exception(unread);
    return out;
}

// readRecords<M>(db.query(sql, args)), without the maps.
template <class M>
QList<M> queryRecords(sqlite::Database &db, const QString &sql, const QVariantList &args = {})
{
    sqlite::Statement st(db.handle(), sql);
    st.bindAll(args);
    return readStatementRecords<M>(st);
}

// DBHelper::query's steps (its log lines, statement and failure lines) with
// `read` given the bound statement instead of the rows being collected.
QCoro::Task<> queryTableWith(QString table, std::optional<QString> where,
    std::optional<QVariantList> whereArgs, std::function<void(sqlite::Statement &)> read);

// readRecords<M>(co_await DBHelper::instance().query(table, where, whereArgs)).
template <class M>
QCoro::Task<QList<M>> queryTableRecords(
    QString table, std::optional<QString> where = {}, std::optional<QVariantList> whereArgs = {})
{
    QList<M> out;
    // A row that does not read fails the call, not the query: query's
    // failure lines are for the statement alone, as when the maps were read
    // after it.
    std::exception_ptr unread;
    const std::function<void(sqlite::Statement &)> read = [&out, &unread](sqlite::Statement &st) {
        try {
            out = readStatementRecords<M>(st);
        } catch (const vx::FormatError &) {
            unread = std::current_exception();
        }
    };
    co_await queryTableWith(table, where, whereArgs, read);
    if (unread)
        std::rethrow_exception(unread);
    co_return out;
}

// readRecords<M>(co_await DBHelper::instance().rawQuery(sql, args)).
template <class M> QCoro::Task<QList<M>> rawQueryRecords(QString sql, QVariantList args = {})
{
    sqlite::Database *db = co_await DBHelper::instance().database();
    co_return queryRecords<M>(*db, sql, args);
}

} // namespace vx::data
