#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "data/record.h"

namespace records_a {

// One full backend object per table, read the way downloads read JSON.
inline QVariantMap fixture(const char *family, const char *table)
{
    QFile file(QStringLiteral(VX_FIXTURES_DIR "/%1.json").arg(QLatin1String(family)));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << family;
    const QVariantMap all = QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
    if (!all.contains(QLatin1String(table)))
        ADD_FAILURE() << "fixture " << family << " has no " << table;
    return all.value(QLatin1String(table)).toMap();
}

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

inline const QVariant Null = QVariant::fromValue(nullptr);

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

} // namespace records_a
