#include "support/db_log.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QtGlobal>

namespace vx::test {
namespace {
QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    // The database's lines and its per-batch trace (when turned on).
    if (ctx.category
        && (QByteArray(ctx.category) == "vx.db" || QByteArray(ctx.category) == "vx.db.batches")) {
        QMutexLocker lock(&g_mutex);
        g_lines << msg;
    }
    if (g_previous)
        g_previous(type, ctx, msg);
}
} // namespace

DbLog::DbLog()
{
    clear();
    g_previous = qInstallMessageHandler(handler);
}

DbLog::~DbLog() { qInstallMessageHandler(g_previous); }

QStringList DbLog::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

void DbLog::clear()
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

QStringList DbLog::matching(const QString &start) const
{
    QStringList out;
    for (const QString &l : lines())
        if (l.startsWith(start))
            out << l;
    return out;
}

} // namespace vx::test
