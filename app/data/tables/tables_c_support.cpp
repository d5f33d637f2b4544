/*
 * Turns database rows, values and caught exceptions into the short texts that the table operations
 * print to the "vx.db" log. The row and list helpers build on one another, from a single value's
 * text form up to a bracketed list of rows. The rest converts between optional values, variants
 * and counts for statements and their results.
 */
#include "data/tables/tables_c_support.h"

#include <QLoggingCategory>

#include "core/errors.h"
#include "data/record_rules.h"

Q_LOGGING_CATEGORY(lcDbTablesC, "vx.db")

namespace vx::data::tc {

void log(const QString &line) { qCInfo(lcDbTablesC).noquote() << line; }

QString describe(const std::exception &e)
{
    if (auto *err = dynamic_cast<const vx::Error *>(&e))
        return err->message();
    return QString::fromLocal8Bit(e.what());
}

QString traceOf(const char *where) { return QStringLiteral("at DBHelper::") + QLatin1String(where); }

QString listText(const QStringList &items)
{
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString rowText(const QVariantMap &row) { return value::textForm(QVariant(row)); }

QString rowsText(const QList<QVariantMap> &rows)
{
    QStringList parts;
    for (const QVariantMap &row : rows)
        parts << rowText(row);
    return listText(parts);
}

QString show(const QVariant &v) { return value::textForm(v); }

qint64 firstCount(const QList<QVariantMap> &rows)
{
    // Both checks are needed, as first() on an empty list or map is undefined.
    if (rows.isEmpty() || rows.first().isEmpty())
        return 0;
    // A COUNT(*) row has one column, so the first value is the count.
    const QVariant v = rows.first().first();
    return value::isInteger(v) ? v.toLongLong() : 0;
}

QVariant optText(const std::optional<QString> &s) { return s ? QVariant(*s) : QVariant(); }

QVariant optDecimal(const std::optional<double> &d) { return d ? QVariant(*d) : QVariant(); }

// The null test has to come first: a null's text form is "null", which would otherwise pass as
// text.
bool hasText(const QVariant &v) { return !value::isNull(v) && !value::textForm(v).isEmpty(); }

QString requireText(const QVariant &v, const char *what)
{
    if (!value::isText(v))
        throw vx::FormatError(QStringLiteral("%1: cần chữ, nhận %2").arg(QLatin1String(what), show(v)));
    return v.toString();
}

} // namespace vx::data::tc
