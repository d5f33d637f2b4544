/*
 * Small helpers shared by table operations: they format rows and errors for the console, read a
 * count back and prepare statement arguments. Row and value texts come from value::textForm, so
 * nested rows and single values print alike.
 */
#include "data/tables/table_support.h"

#include <QLoggingCategory>

#include "core/errors.h"
#include "data/db_helper.h"
#include "data/record_rules.h"

Q_LOGGING_CATEGORY(lcDbTables, "vx.db")

namespace vx::data::ops {

void log(const QString &line)
{
    // noquote() stops QDebug from quoting and escaping the line.
    qCInfo(lcDbTables).noquote() << line;
}

QString describe(const std::exception &e)
{
    return vx::errorDetail(e);
}

QString traceOf(const char *where)
{
    return QStringLiteral("at DBHelper::") + QLatin1String(where);
}

QString listText(const QStringList &items)
{
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString rowText(const QVariantMap &row)
{
    return value::textForm(QVariant(row));
}

QString rowsText(const QList<QVariantMap> &rows)
{
    QStringList parts;
    for (const QVariantMap &row : rows)
        parts << rowText(row);
    return listText(parts);
}

QString show(const QVariant &v)
{
    return value::textForm(v);
}

qint64 firstCount(const QList<QVariantMap> &rows)
{
    if (rows.isEmpty() || rows.first().isEmpty())
        return 0;
    // A COUNT(*) row has one column, so the first value is the count.
    const QVariant v = rows.first().first();
    // A null or non-integer first value counts as 0, just like an empty result.
    return value::isInteger(v) ? v.toLongLong() : 0;
}

QCoro::Task<qint64> count(QString sql, QVariantList args)
{
    const auto rows = co_await DBHelper::instance().rawQuery(sql, std::move(args));
    co_return firstCount(rows);
}

QVariant optText(const std::optional<QString> &s)
{
    // Only a missing optional becomes an invalid QVariant; an empty string that is present stays a
    // text.
    return s ? QVariant(*s) : QVariant();
}

QVariant optDecimal(const std::optional<double> &d)
{
    return d ? QVariant(*d) : QVariant();
}

bool hasText(const QVariant &v)
{
    // Null is tested first because its text form is not empty.
    return !value::isNull(v) && !value::textForm(v).isEmpty();
}

QString requireText(const QVariant &v, const char *what)
{
    // Checked before toString(), which would quietly turn a number into text.
    if (!value::isText(v))
        throw vx::FormatError(
            QStringLiteral("%1: cần chữ, nhận %2").arg(QLatin1String(what), show(v)));
    return v.toString();
}

} // namespace vx::data::ops
