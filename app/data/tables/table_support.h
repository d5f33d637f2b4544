#pragma once

// What the table operations of every record family share: their console
// line, the text forms they print, and the small steps of reading rows back
// (first record, a count, the rows of a list of records, statement arguments).

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <exception>
#include <optional>

#include "data/record.h"

namespace vx::data::ops {

// One console line of the database layer (category "vx.db").
void log(const QString &line);

QString describe(const std::exception &e);
// C++ exceptions carry no stack; the operation that caught it stands in.
QString traceOf(const char *where);
QString listText(const QStringList &items);
QString rowText(const QVariantMap &row);
QString rowsText(const QList<QVariantMap> &rows);
// The text form of a value as the console shows it (null as "null").
QString show(const QVariant &v);

// The first column of the first row when it is a whole number, else 0: the
// answer of a "SELECT COUNT(*) ..." statement.
qint64 firstCount(const QList<QVariantMap> &rows);
// Runs a "SELECT COUNT(*) ..." statement and gives its count.
QCoro::Task<qint64> count(QString sql, QVariantList args = {});

// An optional text as a statement argument (NULL when empty).
QVariant optText(const std::optional<QString> &s);
QVariant optDecimal(const std::optional<double> &d);
// Present, and with a non-empty text form.
bool hasText(const QVariant &v);
// A value that must be text (NULL too is a type error).
QString requireText(const QVariant &v, const char *what);

// Statement arguments, built in one call so that a coroutine keeps no braced
// list inside an awaited expression.
template <class... A> QVariantList args(const A &...a)
{
    return QVariantList { QVariant(a)... };
}

template <class M> std::optional<M> firstRecord(const QList<QVariantMap> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return M::fromMap(rows.first());
}

// The rows to insert for `records`: each record's toMap, or for a record
// without one the map its fields write.
template <class M> QList<ColumnMap> rowsOf(const QList<M> &records)
{
    QList<ColumnMap> rows;
    rows.reserve(records.size());
    for (const M &r : records) {
        if constexpr (requires { r.toMap(); })
            rows.append(r.toMap());
        else
            rows.append(writeRecord(r));
    }
    return rows;
}

} // namespace vx::data::ops
