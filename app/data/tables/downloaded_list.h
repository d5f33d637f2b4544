#pragma once

// Turning a downloaded JSON array into records, all of them before any table
// is touched: the first object that does not read throws vx::FormatError,
// and the caller's table is still as it was.

#include <QList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "core/errors.h"
#include "data/json_list.h"

namespace vx::data {

template <class M>
QList<M> readDownloaded(const QVariantList &objects, M (*read)(const QVariantMap &) = &M::fromMap)
{
    QList<M> out;
    out.reserve(objects.size());
    for (const QVariant &object : objects) {
        if (object.metaType().id() != QMetaType::QVariantMap)
            throw vx::FormatError(json::notAnObjectText(out.size()));
        out.append(read(object.toMap()));
    }
    return out;
}

} // namespace vx::data
