/*
 * Draws a check box as a sliding switch, leaving its state, signals and keys to QCheckBox. The
 * track's size and the widget's height fix the track rectangle, the knob is derived from that and
 * from the checked state, and painting uses both. The size hint adds room for the text, so a
 * change of track size must also tell the layout.
 */
#include "ui/switch_button.h"

#include <QPainter>
#include <QPainterPath>

namespace vx::ui {
namespace {

constexpr int TextGap = 10;
constexpr int KnobMargin = 3;
const QColor OffTrack(0xBD, 0xBD, 0xBD);

} // namespace

SwitchButton::SwitchButton(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void SwitchButton::setOnColor(const QColor &color)
{
    m_on = color;
    update();
}

void SwitchButton::setTrackSize(QSize size)
{
    m_track = size;
    updateGeometry();
    update();
}

QRect SwitchButton::trackRect() const
{
    QRect track(QPoint(), m_track);
    // The track sits at the left edge, centred in height: 22 px in a 26 px widget starts at y = 2.
    track.moveTop((height() - m_track.height()) / 2);
    return track;
}

QRect SwitchButton::knobRect() const
{
    const QRect track = trackRect();
    const int side = track.height() - 2 * KnobMargin;
    QRect knob(0, 0, side, side);
    knob.moveTop(track.top() + KnobMargin);
    // The + 1 makes up for QRect::right() being the last pixel inside. With a 40 x 22 track the
    // knob is 16 wide and sits at x = 3 when off and 39 - 3 - 16 + 1 = 21 when on, 3 px from
    // either end.
    knob.moveLeft(isChecked() ? track.right() - KnobMargin - side + 1 : track.left() + KnobMargin);
    return knob;
}

QSize SwitchButton::sizeHint() const
{
    // Applies the style's font first, so the text is measured as it will be drawn.
    ensurePolished();
    int width = m_track.width();
    int height = m_track.height();
    if (!text().isEmpty()) {
        const QFontMetrics metrics = fontMetrics();
        width += TextGap + metrics.horizontalAdvance(text());
        height = qMax(height, metrics.height());
    }
    // The 4 px of height leave 2 above and below the track for the focus ring, whose outer edge
    // lies 1.75 px outside it.
    return { width + 2, height + 4 };
}

QSize SwitchButton::minimumSizeHint() const { return sizeHint(); }

// The text and the empty space around it toggle the switch too.
bool SwitchButton::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(trackRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = isChecked() ? m_on : OffTrack;
    // Set before the brush is made; the focus ring takes its colour from the same fill.
    if (!isEnabled())
        fill.setAlphaF(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const QRectF knob = knobRect();
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    if (hasFocus()) {
        p.setPen(QPen(fill.darker(130), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), track.height() / 2 + 1.5,
            track.height() / 2 + 1.5);
    }
    if (text().isEmpty())
        return;
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect label(trackRect().right() + 1 + TextGap, 0, width() - m_track.width() - TextGap, height());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

} // namespace vx::ui
