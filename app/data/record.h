#pragma once

// Records: one plain struct per local table, its fields declared once.
//
//   // .h
//   struct ChecklistModel {
//       QString taskId;
//       std::optional<QString> duan;
//       std::optional<vx::data::DateTime> ngayBC;
//
//       static const vx::data::Fields<ChecklistModel> &fields();
//       static ChecklistModel fromMap(const QVariantMap &m) { return
//       vx::data::readRecord<ChecklistModel>(m); } vx::data::ColumnMap toMap() const { return
//       vx::data::writeRecord(*this); }
//   };
//   // .cpp
//   const vx::data::Fields<ChecklistModel> &ChecklistModel::fields()
//   {
//       using namespace vx::data::rules;
//       static const vx::data::Fields<ChecklistModel> f = {
//           {"TASKID", &ChecklistModel::taskId, requiredText},
//           {"DUAN", &ChecklistModel::duan, text},
//           {"NGAYBC", &ChecklistModel::ngayBC, date},
//       };
//       return f;
//   }
//
// - The rule (data/record_rules.h) says how `fromMap` reads the key and how
//   `toMap` writes the member; the member's type must be the rule's type.
// - `fromMap` reads the fields in declaration order and throws
//   vx::FormatError at the first one whose rule fails.
// - `toMap` yields a ColumnMap in declaration order: the row to insert, and
//   the JSON body (`toMap().toJson()`) where the backend gets the same keys.
// - Options, as a fourth element: {.writeKey = "UID"} when `toMap` writes
//   another key than `fromMap` reads; {.caseTolerant = true} to find the
//   key whatever its letter case (N, n, N upper, N capitalised, then the
//   first key equal ignoring case); {.readOnly = true} / {.writeOnly = true}
//   for a field only one direction knows.
// - A record without `toMap` (or `fromMap`) simply does not declare it.
// - `columnNames<M>()` lists the written keys, for SQL that names them all.
// - `readStoredRow<M>(row, table)` reads a row of a local table: as fromMap,
//   except that a text field gets the text form of a number that SQLite's
//   numeric affinity made of digit-only text (see storedNumbersAsText).

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "data/column_map.h"
#include "data/record_rules.h"

namespace vx::data {

struct FieldOptions {
    const char *writeKey = nullptr;
    bool caseTolerant = false;
    bool readOnly = false;  // not written by toMap
    bool writeOnly = false; // not read by fromMap
};

// The look-up that {.caseTolerant = true} uses.
QVariant lookupCaseTolerant(const QVariantMap &map, const QString &name);

// The text rules that read a text as it is and write it back unchanged.
template <class T> bool ruleStoresTextUnchanged(const Rule<T> &rule)
{
    const auto same = [&rule](const Rule<T> &other) {
        return rule.read == other.read && rule.write == other.write;
    };
    if constexpr (std::is_same_v<T, QString>)
        return same(rules::requiredText) || same(rules::filledStrictText) || same(rules::filledText);
    else if constexpr (std::is_same_v<T, std::optional<QString>>)
        return same(rules::text) || same(rules::convertedText);
    else
        return false;
}

// How a rule stores a number the reader gave it, when it stores it as it is:
// a whole number as itself (whole-number rules), or any number as its double
// (decimal rules). Other values, and other rules, go through the rule.
enum class NumberStore { None, Whole, Decimal };

template <class T> NumberStore ruleNumberStore(const Rule<T> &rule)
{
    const auto same = [&rule](const Rule<T> &other) {
        return rule.read == other.read && rule.write == other.write;
    };
    if constexpr (std::is_same_v<T, std::optional<qint64>>)
        return same(rules::wholeFromText) || same(rules::lenientInt) ? NumberStore::Whole
                                                                     : NumberStore::None;
    else if constexpr (std::is_same_v<T, std::optional<double>>)
        return same(rules::decimalFromText) || same(rules::lenientDecimalFromText)
                || same(rules::lenientDecimal)
            ? NumberStore::Decimal
            : NumberStore::None;
    else
        return NumberStore::None;
}

// The date rules that store a text date as DateTime::toIso writes it.
template <class T> bool ruleStoresIsoDate(const Rule<T> &rule)
{
    const auto same = [&rule](const Rule<T> &other) {
        return rule.read == other.read && rule.write == other.write;
    };
    if constexpr (std::is_same_v<T, DateTime>)
        return same(rules::requiredDate);
    else if constexpr (std::is_same_v<T, std::optional<DateTime>>)
        return same(rules::date) || same(rules::lenientDate);
    else
        return false;
}

template<class M>
class Field {
public:
    template <class T>
    Field(const char *key, T M::*member, Rule<T> rule, FieldOptions options = {})
        : m_key(QString::fromUtf8(key))
        , m_writeKey(options.writeKey ? QString::fromUtf8(options.writeKey) : m_key)
        , m_options(options)
        , m_readsText(std::is_same_v<T, QString> || std::is_same_v<T, std::optional<QString>>)
        , m_read([member, rule](
                     M &m, const QVariant &v, const QString &k) { m.*member = rule.read(v, k); })
        , m_write([member, rule](const M &m) { return rule.write(m.*member); })
        , m_convert([rule](const QVariant &v, const QString &k) { return rule.write(rule.read(v, k)); })
        , m_storesTextUnchanged(ruleStoresTextUnchanged(rule))
        , m_numberStore(ruleNumberStore(rule))
        , m_storesIsoDate(ruleStoresIsoDate(rule))
    {
    }

    const QString &key() const { return m_key; }
    const QString &writeKey() const { return m_writeKey; }
    bool reads() const { return !m_options.writeOnly; }
    bool writes() const { return !m_options.readOnly; }
    // The member is text (its rule reads text, strictly or not).
    bool readsText() const { return m_readsText; }
    bool caseTolerant() const { return m_options.caseTolerant; }

    void read(M &record, const QVariantMap &map) const
    {
        if (m_options.writeOnly)
            return;
        const QVariant v = m_options.caseTolerant ? lookupCaseTolerant(map, m_key) : map.value(m_key);
        m_read(record, v, m_key);
    }
    // As read, with the key's value already found (the streaming reader's way).
    void readValue(M &record, const QVariant &v) const
    {
        if (!m_options.writeOnly)
            m_read(record, v, m_key);
    }
    QVariant write(const M &record) const { return m_write(record); }
    // What write gives after readValue of `v`, without a record.
    QVariant convert(const QVariant &v) const { return m_convert(v, m_key); }
    // A text value is written back exactly as read (plain text rules).
    bool storesTextUnchanged() const { return m_storesTextUnchanged; }
    NumberStore numberStore() const { return m_numberStore; }
    // A text value is written as the ISO text of the date it reads (date rules).
    bool storesIsoDate() const { return m_storesIsoDate; }

private:
    QString m_key;
    QString m_writeKey;
    FieldOptions m_options;
    bool m_readsText;
    std::function<void(M &, const QVariant &, const QString &)> m_read;
    std::function<QVariant(const M &)> m_write;
    std::function<QVariant(const QVariant &, const QString &)> m_convert;
    bool m_storesTextUnchanged;
    NumberStore m_numberStore;
    bool m_storesIsoDate;
};

template<class M>
using Fields = std::vector<Field<M>>;

template<class M>
M readRecord(const QVariantMap &map)
{
    M record{};
    for (const Field<M> &f : M::fields())
        f.read(record, map);
    return record;
}

template<class M>
QList<M> readRecords(const QList<QVariantMap> &rows)
{
    QList<M> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows)
        out.append(M::fromMap(row));
    return out;
}

template<class M>
ColumnMap writeRecord(const M &record)
{
    const Fields<M> &fields = M::fields();
    ColumnMap out;
    out.reserve(fields.size());
    for (const Field<M> &f : fields)
        if (f.writes())
            out.append(f.writeKey(), f.write(record));
    return out;
}

// Declared types of a table's columns as the schema creates them, by
// lower-case column name; empty for a table the schema does not have.
const QHash<QString, QString> &declaredColumnTypes(const QString &table);
// SQLite's affinity rule: a declared type that is not TEXT, BLOB or untyped
// (DATE, TIME, DATETIME, DECIMAL, INT, REAL, ...) stores digit-only text as a number.
bool hasNumericAffinity(const QString &declaredType);

// A row of `table` with each number that sits in a numeric-affinity column
// read by a text field (a key of `textKeys`, any letter case) turned back into
// its text form: "0730" stored in a TIME column comes back as 730 and is read
// as "730"; a DATE of six digits (202405) as "202405". Other values unchanged.
QVariantMap storedNumbersAsText(
    const QVariantMap &row, const QString &table, const QSet<QString> &textKeys);

template <class M> QSet<QString> textFieldKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        for (const Field<M> &f : M::fields())
            if (f.readsText() && f.reads())
                out.insert(f.key().toLower());
        return out;
    }();
    return keys;
}

template <class M> QVariantMap storedRowForRecord(const QVariantMap &row, const QString &table)
{
    return storedNumbersAsText(row, table, textFieldKeys<M>());
}

template <class M> M readStoredRow(const QVariantMap &row, const QString &table)
{
    return M::fromMap(storedRowForRecord<M>(row, table));
}

template<class M>
QStringList columnNames()
{
    QStringList out;
    for (const Field<M> &f : M::fields())
        if (f.writes())
            out << f.writeKey();
    return out;
}

} // namespace vx::data
