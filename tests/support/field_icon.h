#pragma once

// The icon a line edit shows at its start (a search field's magnifier).

#include <QAction>
#include <QImage>
#include <QLineEdit>

namespace vx::test {

// Whether some action of `field` draws an icon with visible pixels: an icon
// from a theme the desktop lacks is null and leaves an empty gap.
inline bool showsAnIcon(const QLineEdit *field)
{
    for (const QAction *action : field->actions()) {
        const QImage image = action->icon().pixmap(20, 20).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    return action->isVisible();
    }
    return false;
}

} // namespace vx::test
