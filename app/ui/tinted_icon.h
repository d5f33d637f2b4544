#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace vx::ui {

// A monochrome SVG resource drawn at `size` in one colour (its shapes keep
// their alpha, their own colour is replaced). Null when the resource is missing.
QPixmap tintedPixmap(const QString &svgResource, const QColor &colour, QSize size);

// The same SVG in `colour`, and in `checkedColour` for the checked state of a
// checkable button (when valid).
QIcon tintedIcon(const QString &svgResource, const QColor &colour, QSize size,
    const QColor &checkedColour = QColor());

} // namespace vx::ui
