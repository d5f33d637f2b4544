#pragma once

// Pure black along the border of a part of a window's picture: a strip that
// nothing paints, or bands beside a picture fitted whole into an area of
// another shape.

#include <QImage>
#include <QRect>
#include <QString>

namespace vx::test {

struct BlackEdges {
    int count = 0;
    QString where; // the first few, "x,y" each

    bool none() const { return count == 0; }
};

// The pure black pixels on the four edges of `area` (in `shot`'s
// coordinates, clipped to it).
inline BlackEdges blackOnEdges(const QImage &shot, const QRect &area)
{
    BlackEdges found;
    const QRect box = area & shot.rect();
    if (box.isEmpty())
        return found;
    const auto look = [&](int x, int y) {
        if ((shot.pixel(x, y) & 0xFFFFFF) != 0)
            return;
        if (++found.count <= 8)
            found.where += QStringLiteral(" %1,%2").arg(x).arg(y);
    };
    for (int x = box.left(); x <= box.right(); ++x) {
        look(x, box.top());
        look(x, box.bottom());
    }
    for (int y = box.top() + 1; y < box.bottom(); ++y) {
        look(box.left(), y);
        look(box.right(), y);
    }
    return found;
}

} // namespace vx::test
