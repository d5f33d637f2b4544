/*
 * Captures log messages by installing a Qt message handler that stores the matching ones and
 * passes each message on to the handler before it. The handler is a plain function that threads
 * may call at once, so lines and categories are globals under one mutex.
 */
#include "support/db_log.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QtGlobal>

namespace vx::test {
namespace {
QMutex g_mutex;
QStringList g_lines;
QByteArrayList g_categories;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (ctx.category) {
        QMutexLocker lock(&g_mutex);
        if (g_categories.contains(QByteArray(ctx.category)))
            g_lines << msg;
    }
    if (g_previous)
        g_previous(type, ctx, msg);
}
} // namespace

CategoryLog::CategoryLog(QByteArrayList categories)
{
    {
        // This lock must end before clear(), which takes the same non-recursive mutex and would
        // deadlock.
        QMutexLocker lock(&g_mutex);
        g_categories = std::move(categories);
    }
    clear();
    g_previous = qInstallMessageHandler(handler);
}

CategoryLog::~CategoryLog() { qInstallMessageHandler(g_previous); }

QStringList CategoryLog::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

void CategoryLog::clear()
{
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
}

LoggingRule::LoggingRule(const char *rule)
{
    QLoggingCategory::setFilterRules(QString::fromLatin1(rule));
}

LoggingRule::~LoggingRule()
{
    QLoggingCategory::setFilterRules(QString());
}

QStringList CategoryLog::matching(const QString &start) const
{
    QStringList out;
    // lines() returns a copy, so messages logged meanwhile do not disturb the loop.
    for (const QString &l : lines())
        if (l.startsWith(start))
            out << l;
    return out;
}

} // namespace vx::test
