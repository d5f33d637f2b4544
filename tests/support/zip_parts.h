#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace vx::test {

// A zip archive of `parts` (name, bytes), made in memory: for workbooks
// written by hand. Empty when libzip fails.
QByteArray zipParts(const QList<std::pair<QString, QByteArray>> &parts);

} // namespace vx::test
