#pragma once

#include <QColor>
#include <QIcon>

// The line icons of the manager's dashboard, drawn in one colour.
namespace vx::manager {

enum class Glyph {
    Sync,
    History,
    Clipboard,
    Timeline,
    Briefcase,
    Analytics,
    Download,
    Gear,
    Document,
    Building,
    Warning,
    CheckCircle,
    Image,
    Comment,
    People,
};

QIcon glyphIcon(Glyph glyph, const QColor &color, int size = 16);

} // namespace vx::manager
