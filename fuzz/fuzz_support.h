#pragma once

// What the fuzz targets share: how two values read from the same JSON are
// compared, and how a broken expectation ends the run (libFuzzer keeps the
// input that aborted).
#include <QByteArray>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <bit>
#include <cstdio>
#include <cstdlib>

namespace vx::fuzz {

[[noreturn]] inline void broken(const char *what)
{
    std::fprintf(stderr, "broken expectation: %s\n", what);
    std::abort();
}

inline bool isWhole(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::ULongLong || t == QMetaType::Int
        || t == QMetaType::UInt;
}

// The same value as the readers hand it over: the same kind (any whole-number
// type is a whole number), the same digits, a decimal bit for bit (so -0.0 is
// not 0.0), nested lists and maps alike throughout.
inline bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    if (isWhole(a) || isWhole(b)) {
        if (!isWhole(a) || !isWhole(b))
            return false;
        const bool aSigned = a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int;
        const bool bSigned = b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Int;
        if (aSigned && a.toLongLong() < 0)
            return bSigned && b.toLongLong() == a.toLongLong();
        if (bSigned && b.toLongLong() < 0)
            return false;
        return a.toULongLong() == b.toULongLong();
    }
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double:
        return std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble());
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i]))
                return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (!sameValue(it.value(), y.value(it.key())))
                return false;
        return true;
    }
    case QMetaType::Nullptr:
        return true;
    default:
        return a == b;
    }
}

} // namespace vx::fuzz
