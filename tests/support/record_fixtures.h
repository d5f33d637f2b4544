#pragma once

// Backend objects for the record tests: tests/fixtures/<family>.json holds one
// full object per table, read with its number kinds kept (12 stays a whole
// number, 12.0 a decimal), which Qt's JSON reader does not do.

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <string>

#include "core/errors.h"
#include "data/record.h"

namespace vx::test {

QVariant fromJson(const nlohmann::ordered_json &j);
QVariantMap mapFromJson(const char *json);

// The object of `table` in tests/fixtures/<family>.json; a missing file or
// table fails the test and gives an empty map.
QVariantMap fixture(const char *family, const char *table);

inline const QVariant Null = QVariant::fromValue(nullptr);

inline QVariantMap with(QVariantMap m, const QString &key, const QVariant &v)
{
    m.insert(key, v);
    return m;
}

inline QVariantMap without(QVariantMap m, const QString &key)
{
    m.remove(key);
    return m;
}

// What a record would write, also for records that declare no toMap.
template <class M> std::string written(const M &m)
{
    return vx::data::writeRecord(m).toJson().dump();
}

template <class M> bool readFails(const QVariantMap &m)
{
    try {
        M::fromMap(m);
        return false;
    } catch (const vx::FormatError &) {
        return true;
    }
}

} // namespace vx::test
