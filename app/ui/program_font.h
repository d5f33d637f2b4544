#pragma once

#include <QFont>

namespace vx::ui {

// The program's text: 14 logical pixels, as every size of the screens is
// given in logical pixels.
inline QFont programFont(QFont base)
{
    base.setPixelSize(14);
    return base;
}

} // namespace vx::ui
