// The on/off switch: a track with a white knob, left when off, right when on.
#include <QTest>
#include <gtest/gtest.h>

#include "ui/switch_button.h"

namespace {

// Compares the switch's own trackRect() and knobRect() with the pixels it really paints, then
// turns it by mouse and keyboard in a shown window. Colours of the track are compared by this
// helper, which lets each channel differ by up to 23: enough for small drawing differences, yet
// orange and grey stay apart, their reds being 255 and 189.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

TEST(SwitchButtonTest, TheKnobIsPaintedOnTheTrackAtTheSideOfItsState)
{
    const QColor orange(0xFF, 0x98, 0x00);
    const QColor grey(0xBD, 0xBD, 0xBD);
    const struct {
        QString text;
        bool on;
        QColor track;
    } cases[] = {
        { QString(), false, grey },
        { QString(), true, orange },
        { QStringLiteral("Tạo hẹn xử lý"), false, grey },
        { QStringLiteral("Tạo hẹn xử lý"), true, orange },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.on ? " on" : " off"));
        vx::ui::SwitchButton button(c.text);
        button.setOnColor(orange);
        button.setChecked(c.on);
        // The button is never shown or laid out here, so it is given its preferred size by hand
        // before the rectangles are read.
        button.resize(button.sizeHint());
        // A style sheet on the button itself must not stop the knob and track from being painted.
        button.setStyleSheet(QStringLiteral("background: #FAFAFA;"));
        const QImage shot = button.grab().toImage();
        const QRect track = button.trackRect();
        const QRect knob = button.knobRect();
        ASSERT_TRUE(track.contains(knob));
        // One comparison covers both states: the knob's centre is right of the track's centre
        // exactly when the switch is on.
        EXPECT_EQ(knob.center().x() > track.center().x(), c.on);
        EXPECT_EQ(QColor(shot.pixel(knob.center())), QColor(Qt::white)) << "no knob";
        // The track shows beside the knob, on its other side.
        const QPoint beside(c.on ? track.left() + track.height() / 2 : track.right() - track.height() / 2,
            track.center().y());
        EXPECT_TRUE(near(QColor(shot.pixel(beside)), c.track)) << QColor(shot.pixel(beside)).name().toStdString();
        // The whole switch, its text too, fits its size.
        EXPECT_LE(track.right(), button.width() - 1);
    }
}

TEST(SwitchButtonTest, AClickAnywhereOnItOrTheSpaceKeyTurnsIt)
{
    vx::ui::SwitchButton button(QStringLiteral("Sử dụng yếu tố bên ngoài"));
    button.resize(button.sizeHint());
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int toggles = 0;
    QObject::connect(&button, &QCheckBox::toggled, [&] { ++toggles; });
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.knobRect().center());
    EXPECT_TRUE(button.isChecked());
    // Lands four pixels from the right edge instead of on the knob, so the whole width has to
    // answer a click.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.width() - 4, button.height() / 2));
    EXPECT_FALSE(button.isChecked());
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_TRUE(button.isChecked());
    // Three inputs, three signals: an input that toggled the switch three times would leave the
    // right state but fail here.
    EXPECT_EQ(toggles, 3);
}

} // namespace
