#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace vx::test {

// A zip archive of `parts` (name, bytes), made in memory: for workbooks
// written by hand. Not `compressed`, the parts are stored (cheap enough for
// a fuzz target to zip every input). Empty when libzip fails.
QByteArray zipParts(const QList<std::pair<QString, QByteArray>> &parts, bool compressed = true);

} // namespace vx::test
