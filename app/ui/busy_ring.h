#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QTimer;

namespace vx::ui {

// The ring's picture in `box` with its gap at `angle` degrees, for widgets
// that paint their own waits (map scenes).
void paintBusyRing(QPainter &painter, const QRectF &box, int angle, const QColor &color);

// A small spinning progress ring, for buttons and bars that wait on something.
class BusyRing final : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(int diameter = 16, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return { m_diameter, m_diameter }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QColor m_color { 0x1E, 0x88, 0xE5 };
    QTimer *m_timer;
};

} // namespace vx::ui
