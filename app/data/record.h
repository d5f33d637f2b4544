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
//       static ChecklistModel fromMap(const QVariantMap &m) { return vx::data::readRecord<ChecklistModel>(m); }
//       vx::data::ColumnMap toMap() const { return vx::data::writeRecord(*this); }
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

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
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

template<class M>
class Field {
public:
    template<class T>
    Field(const char *key, T M::*member, Rule<T> rule, FieldOptions options = {})
        : m_key(QString::fromUtf8(key)),
          m_writeKey(options.writeKey ? QString::fromUtf8(options.writeKey) : m_key),
          m_options(options),
          m_read([member, rule](M &m, const QVariant &v, const QString &k) { m.*member = rule.read(v, k); }),
          m_write([member, rule](const M &m) { return rule.write(m.*member); })
    {
    }

    const QString &key() const { return m_key; }
    const QString &writeKey() const { return m_writeKey; }
    bool reads() const { return !m_options.writeOnly; }
    bool writes() const { return !m_options.readOnly; }

    void read(M &record, const QVariantMap &map) const
    {
        if (m_options.writeOnly)
            return;
        const QVariant v = m_options.caseTolerant ? lookupCaseTolerant(map, m_key) : map.value(m_key);
        m_read(record, v, m_key);
    }
    QVariant write(const M &record) const { return m_write(record); }

private:
    QString m_key;
    QString m_writeKey;
    FieldOptions m_options;
    std::function<void(M &, const QVariant &, const QString &)> m_read;
    std::function<QVariant(const M &)> m_write;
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
