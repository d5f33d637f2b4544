#pragma once

#include <QHash>
#include <QList>
#include <utility>

namespace vx::hotel::trends {

// A map that keeps its keys in the order they were first set: the analyses
// list months, years and categories in the order the order lines meet them,
// not sorted.
template <class K, class V> class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &e : entries)
            (*this)[e.first] = e.second;
    }

    // The value under key, appended as V() when the key is new.
    V &operator[](const K &key)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd())
            return m_entries[*it].second;
        m_index.insert(key, m_entries.size());
        m_entries.append(Entry(key, V()));
        return m_entries.last().second;
    }

    const V *find(const K &key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[*it].second;
    }
    bool contains(const K &key) const { return m_index.contains(key); }
    V value(const K &key, const V &fallback = V()) const
    {
        const V *v = find(key);
        return v ? *v : fallback;
    }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QList<K> keys() const
    {
        QList<K> out;
        out.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            out.append(e.first);
        return out;
    }
    QList<V> values() const
    {
        QList<V> out;
        out.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            out.append(e.second);
        return out;
    }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    // Same entries in the same order.
    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<K, qsizetype> m_index;
};

} // namespace vx::hotel::trends
