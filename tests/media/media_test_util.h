/*
 * Helpers for the media tests that catch Qt's log output and check the colours a widget paints.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>
#include <cstdlib>

namespace vx::test {

// Collects the log lines written while it lives.
class LogCapture final {
public:
    LogCapture()
        : m_previous(qInstallMessageHandler(&LogCapture::handle))
    {
        // The lines are shared by all captures, so starting a second one wipes what the first has
        // collected.
        lines().clear();
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    int count(const QString &line) const { return int(lines().count(line)); }
    bool anyStartsWith(const QString &prefix) const
    {
        for (const QString &l : lines())
            if (l.startsWith(prefix))
                return true;
        return false;
    }

private:
    // Static because Qt takes a plain function pointer; nothing is passed on to the previous
    // handler meanwhile.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        lines() << message;
    }
    QtMessageHandler m_previous;
};

// Alpha is ignored. With the default tolerance, 252 matches 255 but 251 does not.
inline bool closeTo(QColor actual, QColor expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

inline QColor pixelOf(QWidget &widget, QPoint at)
{
    return widget.grab().toImage().pixelColor(at);
}

} // namespace vx::test
