// Rewrites a preferences file as fast as it can until it is killed.
#include <QCoreApplication>

#include "platform/linux/json_preferences.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    vx::platform::JsonPreferences prefs(QString::fromLocal8Bit(argv[1]));
    const QString big(4096, QLatin1Char('x'));
    for (qint64 i = 0;; ++i) {
        prefs.setInt(QStringLiteral("counter"), i);
        prefs.setString(QStringLiteral("payload"), big + QString::number(i));
    }
}
