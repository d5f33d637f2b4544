#include "support/demo_backend_process.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include "core/errors.h"
#include "core/http.h"
#include "support/test_env.h"

namespace vx::test {

QString startDemoBackend(QProcess &demo, const QStringList &keys)
{
    // The backend takes a free port itself and names it in its first line.
    QStringList args { QStringLiteral("--port"), QStringLiteral("0") };
    args << keys << QStringLiteral("--data")
         << QDir::cleanPath(QStringLiteral(VX_SOURCE_DIR "/tools/demo_backend/data"));
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.start(QStringLiteral(VX_BINARY_DIR "/tools/demo_backend/demo_backend"), args);
    if (!demo.waitForStarted())
        return {};
    static const QRegularExpression started(QStringLiteral("on (http://127\\.0\\.0\\.1:\\d+)"));
    QString base;
    QByteArray first;
    const bool named = waitUntil([&] {
        if (demo.state() != QProcess::Running)
            return true;
        first += demo.readAllStandardOutput();
        const auto m = started.match(QString::fromUtf8(first));
        if (m.hasMatch())
            base = m.captured(1);
        return !base.isEmpty();
    });
    if (!named || base.isEmpty())
        return {};
    // Nobody reads its request log: drain it so a full pipe never stalls the backend.
    QObject::connect(&demo, &QProcess::readyReadStandardOutput, &demo,
        [&demo] { demo.readAllStandardOutput(); });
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
