#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Line icons of the wall displays (progress wall, slideshow, its statistics).
namespace vx::manager {

enum class DisplayGlyph {
    Dashboard,
    Clock,
    Refresh,
    FolderOpen,
    PhotoLibrary,
    BrokenImage,
    Analytics,
    Location,
    List,
    Camera,
    PieChart,
    CheckCircle,
    Person,
    Building,
    Category,
    DragHandle,
    Close,
};

QPixmap displayPixmap(DisplayGlyph glyph, const QColor &color, int size = 24);
QIcon displayIcon(DisplayGlyph glyph, const QColor &color, int size = 24);

} // namespace vx::manager
