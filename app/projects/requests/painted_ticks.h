#pragma once

// Drawing pieces the request screens' painted tick lists share.

#include <QPixmap>
#include <QString>
#include <functional>

class QPainter;
class QRect;
class QWidget;

namespace vx::projects {
class PaintedRowsView;
}

namespace vx::requests::ticks {

// A hidden widget drawn once per state (`key`), after `set` put it in that
// state: the rows show the style's own controls without a widget each.
QPixmap stampOf(QWidget *stamp, const std::function<void()> &set, const QString &key);

// The keyboard's current row, marked as the style marks a focused control.
void markFocus(QPainter &p, const projects::PaintedRowsView *list, int row, const QRect &around);

} // namespace vx::requests::ticks
