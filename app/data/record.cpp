/*
 * Undoes the change SQLite makes when it stores digit-only text as a number, and finds map keys
 * whatever their letter case. The schema's create statements give the declared type of each
 * column; storedNumbersAsText uses those types to decide which numbers go back to text before a
 * record is read. Table and column names are compared in lower case throughout.
 */
#include "data/record.h"

#include "data/schema.h"
#include "data/sqlite.h"

namespace vx::data {

namespace {
// Table (lower case) -> column (lower case) -> declared type, as SQLite itself
// reads the create statements: they run once on an in-memory database.
const QHash<QString, QHash<QString, QString>> &schemaColumnTypes()
{
    // Built on the first call and then kept, so the schema is run once per process and later calls
    // only read the hash.
    static const QHash<QString, QHash<QString, QString>> types = [] {
        QHash<QString, QHash<QString, QString>> out;
        auto db = sqlite::Database::open(QStringLiteral(":memory:"));
        for (const TableSchema &table : schemaTables()) {
            db->exec(QString::fromUtf8(table.createSql));
            const QString name = QString::fromUtf8(table.name);
            auto &columns = out[name.toLower()];
            const auto rows = db->query(
                QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), { name });
            for (const QVariantMap &row : rows)
                columns.insert(row.value(QStringLiteral("name")).toString().toLower(),
                    row.value(QStringLiteral("type")).toString());
        }
        return out;
    }();
    return types;
}
} // namespace

// Returns a reference to a static empty hash for an unknown table, so the caller's reference stays
// valid either way.
const QHash<QString, QString> &declaredColumnTypes(const QString &table)
{
    static const QHash<QString, QString> none;
    const auto &all = schemaColumnTypes();
    const auto it = all.constFind(table.toLower());
    return it == all.constEnd() ? none : *it;
}

bool hasNumericAffinity(const QString &declaredType)
{
    const QString t = declaredType.toUpper();
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return false;
    // INT is tested before the text names, so a type holding both, such as "CHARINT", counts as
    // numeric.
    if (t.contains(QLatin1String("INT")))
        return true;
    for (const char *textual : { "CHAR", "CLOB", "TEXT" })
        if (t.contains(QLatin1String(textual)))
            return false;
    return true; // REAL, FLOA, DOUB, or NUMERIC (DATE, TIME, DECIMAL, ...)
}

QVariantMap storedNumbersAsText(
    const QVariantMap &row, const QString &table, const QSet<QString> &textKeys)
{
    const QHash<QString, QString> &types = declaredColumnTypes(table);
    QVariantMap out = row;
    for (auto it = out.begin(); it != out.end(); ++it) {
        const QVariant &v = it.value();
        if (!value::isInteger(v) && !value::isDecimal(v))
            continue;
        const QString column = it.key().toLower();
        // A column the schema does not know gets an empty type here, which has no numeric
        // affinity, so its number stays a number.
        if (textKeys.contains(column) && hasNumericAffinity(types.value(column)))
            it.value() = value::textForm(v);
    }
    return out;
}

QVariant lookupCaseTolerant(const QVariantMap &map, const QString &name)
{
    const QString lower = name.toLower();
    const QString capitalised = name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1).toLower();
    for (const QString &candidate : {name, lower, name.toUpper(), capitalised}) {
        auto it = map.constFind(candidate);
        if (it != map.constEnd())
            return it.value();
    }
    // A one-letter name has only the two spellings already tried. For longer names the scan runs
    // in key order, so of several matching keys the first in that order wins.
    if (name.size() > 1) {
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.key().toLower() == lower)
                return it.value();
    }
    return {};
}

} // namespace vx::data
