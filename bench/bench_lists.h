#pragma once

// What the list benchmarks measure around a screen: the memory it holds and
// a paint that happens now rather than on the next event loop turn.

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <malloc.h>
#include <unistd.h>

namespace vx::bench {

// Resident set size, in kilobytes.
inline long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Heap in use (small blocks and mapped ones), in kilobytes and megabytes:
// what a view holds while it lives, whether freed memory was reused or not.
inline long heapKb()
{
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}

inline double heapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Lays out what is pending, then paints the widget at once.
inline void paintNow(QWidget *w)
{
    QApplication::processEvents();
    w->repaint();
}

} // namespace vx::bench
