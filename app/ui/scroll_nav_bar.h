#pragma once

#include <QWidget>

class QScrollBar;
class QPushButton;

namespace vx::ui {

// "Đầu bảng" at the left, "Trái"/"Phải" in the middle, "Cuối bảng" at the
// right: animated horizontal scrolls (300 ms, ease-out) of one table's
// scroll bar, a step at a time.
class ScrollNavBar final : public QWidget {
    Q_OBJECT
public:
    explicit ScrollNavBar(QScrollBar *target, int step = 300, QWidget *parent = nullptr);

    // Where each button sends the bar from `value` (0 … maximum).
    static int firstTarget() { return 0; }
    static int leftTarget(int value, int step) { return qMax(0, value - step); }
    static int rightTarget(int value, int step, int maximum) { return qMin(maximum, value + step); }

    QPushButton *firstButton() const { return m_first; }
    QPushButton *leftButton() const { return m_left; }
    QPushButton *rightButton() const { return m_right; }
    QPushButton *lastButton() const { return m_last; }

private:
    void scrollTo(int target);
    QScrollBar *m_target;
    int m_step;
    QPushButton *m_first, *m_left, *m_right, *m_last;
};

} // namespace vx::ui
