#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace vx::data {

// Column name -> value, in the order the entries were put in. Rows written to
// the database and JSON bodies posted to the backend are built from it, and
// for the latter the order is part of the wire format.
class ColumnMap {
public:
    using Entry = std::pair<QString, QVariant>;

    ColumnMap() = default;
    ColumnMap(std::initializer_list<Entry> entries);
    // Keys in QVariantMap's (sorted) order.
    static ColumnMap fromVariantMap(const QVariantMap &map);

    // Replaces the value of an existing key (exact match), else appends.
    void insert(const QString &key, const QVariant &value);
    // Appends without looking for the key (builders that know keys are unique).
    void append(QString key, QVariant value) { m_entries.emplace_back(std::move(key), std::move(value)); }
    void reserve(size_t n) { m_entries.reserve(n); }
    bool remove(const QString &key);

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    QStringList keys() const;
    size_t size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<Entry> &entries() const { return m_entries; }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    QVariantMap toVariantMap() const;
    // Ordered JSON: whole numbers stay integers, decimals stay decimals
    // (26.0 is written "26.0"), null stays null.
    nlohmann::ordered_json toJson() const;
    QByteArray toJsonBytes() const { return QByteArray::fromStdString(toJson().dump()); }

    bool operator==(const ColumnMap &other) const = default;

private:
    std::vector<Entry> m_entries;
};

// One value as ordered JSON, by the same rules as ColumnMap::toJson.
nlohmann::ordered_json toOrderedJson(const QVariant &value);

} // namespace vx::data
