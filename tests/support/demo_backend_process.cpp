#include "support/demo_backend_process.h"

#include <QDir>
#include <QTcpServer>
#include <QUrl>

#include "core/errors.h"
#include "core/http.h"
#include "support/test_env.h"

namespace vx::test {

QString startDemoBackend(QProcess &demo, const QStringList &keys)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    const int port = probe.serverPort();
    probe.close();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QStringList args { QStringLiteral("--port"), QString::number(port) };
    args << keys << QStringLiteral("--data")
         << QDir::cleanPath(QStringLiteral(VX_SOURCE_DIR "/tools/demo_backend/data"));
    demo.start(QStringLiteral(VX_BINARY_DIR "/tools/demo_backend/demo_backend"), args);
    if (!demo.waitForStarted())
        return {};
    const bool up = waitUntil([&] {
        try {
            return await(vx::http::get(QUrl(base + "/health"))).status == 200;
        } catch (const vx::Error &) {
            return false;
        }
    });
    return up ? base : QString();
}

} // namespace vx::test
