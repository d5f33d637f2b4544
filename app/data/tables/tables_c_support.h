#pragma once

// Shared by the table operations of the news, hotel-supply, warehouse and
// site-map families: their console lines and the small text forms they print.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <exception>
#include <optional>

namespace vx::data::tc {

void log(const QString &line);
QString describe(const std::exception &e);
// C++ exceptions carry no stack; the operation that caught it stands in.
QString traceOf(const char *where);
QString listText(const QStringList &items);
QString rowText(const QVariantMap &row);
QString rowsText(const QList<QVariantMap> &rows);
// The text form of a value as the console shows it (null as "null").
QString show(const QVariant &v);
// The first column of the first row when it is a whole number, else 0.
qint64 firstCount(const QList<QVariantMap> &rows);
// An optional text as a statement argument (NULL when empty).
QVariant optText(const std::optional<QString> &s);
QVariant optDecimal(const std::optional<double> &d);
// Present, and with a non-empty text form.
bool hasText(const QVariant &v);
// A value that must be text (NULL too is a type error).
QString requireText(const QVariant &v, const char *what);

// Statement arguments. A braced list inside a co_await expression trips
// g++ 12 ("array used as initializer"), and a conditional's temporaries in a
// coroutine can be destroyed twice by it, so coroutines use these helpers.
template<class... A>
QVariantList args(const A &...a)
{
    return QVariantList{QVariant(a)...};
}

template<class M>
std::optional<M> firstRecord(const QList<QVariantMap> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return M::fromMap(rows.first());
}

} // namespace vx::data::tc
