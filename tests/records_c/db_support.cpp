/*
 * Collects the messages of one logging category while a DbLines object lives and passes all
 * messages on to the previous handler. The list is shared, so each access takes g_mutex.
 */
#include "db_support.h"

#include <QMutex>

namespace vx::test::recc {
namespace {
QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    // Exact match: subcategories such as vx.db.batches are not collected.
    if (ctx.category && QByteArray(ctx.category) == "vx.db") {
        QMutexLocker lock(&g_mutex);
        g_lines << msg;
    }
    if (g_previous)
        g_previous(type, ctx, msg);
}
} // namespace

DbLines::DbLines()
{
    clear();
    g_previous = qInstallMessageHandler(handler);
}
DbLines::~DbLines() { qInstallMessageHandler(g_previous); }
QStringList DbLines::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}
void DbLines::clear()
{
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
}

} // namespace vx::test::recc
