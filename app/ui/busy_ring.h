#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace vx::ui {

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
