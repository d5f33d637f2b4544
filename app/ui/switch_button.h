#pragma once

#include <QCheckBox>
#include <QColor>

namespace vx::ui {

// An on/off switch: a rounded track with a round white knob, on the left
// when off and on the right when on, and its text beside it. It is a check
// box in every other respect (toggled, setChecked, the space key), so code
// and tests that know check boxes work with it unchanged.
class SwitchButton final : public QCheckBox {
    Q_OBJECT
public:
    explicit SwitchButton(const QString &text = {}, QWidget *parent = nullptr);

    // The track's colour when on (off: grey).
    void setOnColor(const QColor &color);
    QColor onColor() const { return m_on; }
    // The track's size; the knob fills its height less a small margin.
    void setTrackSize(QSize size);
    // Where the track and the knob are drawn, in the switch's coordinates.
    QRect trackRect() const;
    QRect knobRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_on { 0x1E, 0x88, 0xE5 };
    QSize m_track { 40, 22 };
};

} // namespace vx::ui
