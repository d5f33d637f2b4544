// The program's style draws a scroll bar's handle darker than its track, so
// that the part one drags is the one that stands out.
#include <QDir>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

#include "ui/program_style.h"

// Grabs a scroll bar drawn by ProgramStyle, upright and lying, and compares the lightness at the
// centre of the handle with that of the track beyond it. The style itself is asked where the two
// parts lie, so the points follow any change of its measures. Each picture is also saved for
// viewing.
TEST(ProgramStyle, AScrollBarsHandleIsDarkerThanItsTrack)
{
    // Declared before the bar so that it outlives it: setStyle() does not take ownership.
    vx::ui::ProgramStyle style;
    for (const Qt::Orientation orientation : { Qt::Vertical, Qt::Horizontal }) {
        QScrollBar bar(orientation);
        bar.setStyle(&style);
        // At value 0 the handle sits at the start, and a page step well below the range leaves
        // free track after it to sample.
        bar.setRange(0, 100);
        bar.setPageStep(40);
        bar.resize(orientation == Qt::Vertical ? QSize(14, 300) : QSize(300, 14));
        const QImage shot = bar.grab().toImage();
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = orientation;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.pageStep = bar.pageStep();
        option.sliderPosition = option.sliderValue = bar.value();
        const QRect handle
            = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const QRect track = style.subControlRect(
            QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, &bar);
        ASSERT_FALSE(handle.isEmpty());
        ASSERT_FALSE(track.isEmpty());
        // Lightness runs from 0 to 255; the gap must exceed 40, so a barely darker handle fails.
        EXPECT_LT(shot.pixelColor(handle.center()).lightness() + 40,
            shot.pixelColor(track.center()).lightness())
            << orientation;
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        shot.save(
            QStringLiteral(VX_BINARY_DIR "/screenshots/scroll_bar_%1.png").arg(int(orientation)));
    }
}
