#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vx::test {

// The demo backend as a process of its own on a free local port, with the
// repository's demo data. `keys` are its key options ("--client-key", …).
// Gives the base address once it answers /health, or an empty text.
QString startDemoBackend(QProcess &demo, const QStringList &keys);

} // namespace vx::test
