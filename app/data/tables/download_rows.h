#pragma once

#include <QList>
#include <QVariantList>

#include "core/errors.h"
#include "data/record.h"

namespace vx::data {

// The rows of a downloaded list, each object read with M::fromMap and written
// with M's fields, all converted before anything touches the table. An entry
// that is not an object, or one that fromMap rejects, throws FormatError.
template<class M>
QList<ColumnMap> downloadedRows(const QVariantList &objects)
{
    QList<ColumnMap> rows;
    rows.reserve(objects.size());
    for (const QVariant &o : objects) {
        if (o.metaType().id() != QMetaType::QVariantMap)
            throw vx::FormatError(QStringLiteral("Dữ liệu tải về không phải đối tượng: %1").arg(value::textForm(o).left(60)));
        rows.append(writeRecord(M::fromMap(o.toMap())));
    }
    return rows;
}

} // namespace vx::data
