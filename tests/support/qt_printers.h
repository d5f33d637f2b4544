#pragma once
// How GoogleTest prints Qt values in failure messages; part of every test's
// precompiled header, so no test file defines its own.
#include <QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
