#include "data/record.h"

namespace vx::data {

QVariant lookupCaseTolerant(const QVariantMap &map, const QString &name)
{
    const QString lower = name.toLower();
    const QString capitalised = name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1).toLower();
    for (const QString &candidate : {name, lower, name.toUpper(), capitalised}) {
        auto it = map.constFind(candidate);
        if (it != map.constEnd())
            return it.value();
    }
    if (name.size() > 1) {
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.key().toLower() == lower)
                return it.value();
    }
    return {};
}

} // namespace vx::data
