/*
 * Keeps column/value pairs in a vector and finds a key by a linear, case-sensitive scan, so the
 * order of insertion survives into keys() and toJson(), while toVariantMap() gives it up for
 * sorted order. For JSON, toJson() walks the entries and hands each value to toOrderedJson(),
 * which calls itself for the items of lists and maps.
 */
#include "data/column_map.h"

#include "data/record_rules.h"

namespace vx::data {

ColumnMap::ColumnMap(std::initializer_list<Entry> entries)
{
    for (const auto &e : entries)
        insert(e.first, e.second);
}

ColumnMap ColumnMap::fromVariantMap(const QVariantMap &map)
{
    ColumnMap out;
    out.reserve(size_t(map.size()));
    // A map holds each key once, so the search insert() makes would find nothing.
    for (auto it = map.begin(); it != map.end(); ++it)
        out.append(it.key(), it.value());
    return out;
}

void ColumnMap::insert(const QString &key, const QVariant &value)
{
    // A key already present keeps its place: a, b, then a again leaves a, b with the new value for
    // a.
    for (auto &e : m_entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    m_entries.emplace_back(key, value);
}

bool ColumnMap::remove(const QString &key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

bool ColumnMap::contains(const QString &key) const
{
    for (const auto &e : m_entries)
        if (e.first == key)
            return true;
    return false;
}

QVariant ColumnMap::value(const QString &key) const
{
    for (const auto &e : m_entries)
        if (e.first == key)
            return e.second;
    // A missing key gives an invalid QVariant, the same as a stored invalid one; contains() tells
    // them apart.
    return {};
}

QStringList ColumnMap::keys() const
{
    QStringList out;
    out.reserve(qsizetype(m_entries.size()));
    for (const auto &e : m_entries)
        out << e.first;
    return out;
}

QVariantMap ColumnMap::toVariantMap() const
{
    QVariantMap out;
    // If append() left a key twice, its last value wins here, while value() returns the first.
    for (const auto &e : m_entries)
        out.insert(e.first, e.second);
    return out;
}

nlohmann::ordered_json toOrderedJson(const QVariant &v)
{
    if (value::isNull(v))
        return nullptr;
    if (value::isBool(v))
        return v.toBool();
    if (value::isInteger(v)) {
        // Unsigned values above 9223372036854775807 do not fit toLongLong().
        if (v.metaType().id() == QMetaType::ULongLong)
            return v.toULongLong();
        return v.toLongLong();
    }
    if (value::isDecimal(v))
        return v.toDouble();
    switch (v.metaType().id()) {
    case QMetaType::QVariantList: {
        auto arr = nlohmann::ordered_json::array();
        for (const QVariant &item : v.toList())
            arr.push_back(toOrderedJson(item));
        return arr;
    }
    case QMetaType::QVariantMap: {
        auto obj = nlohmann::ordered_json::object();
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            obj[it.key().toStdString()] = toOrderedJson(it.value());
        return obj;
    }
    default:
        return v.toString().toStdString();
    }
}

nlohmann::ordered_json ColumnMap::toJson() const
{
    auto obj = nlohmann::ordered_json::object();
    for (const auto &e : m_entries)
        obj[e.first.toStdString()] = toOrderedJson(e.second);
    return obj;
}

} // namespace vx::data
