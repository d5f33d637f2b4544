#pragma once

// A list of painted cards whose buttons are painted hit areas, shared by the
// hub's contact cards and sheet cards: one model, one delegate, no widget
// per card.

#include <QListView>
#include <functional>

namespace vx::hotel {

class CardView final : public QListView {
    Q_OBJECT
public:
    // The hit areas of card `row` painted in `cell` (viewport coordinates),
    // in a fixed order; an empty rectangle is an area the card lacks.
    using Areas = std::function<QList<QRect>(int row, const QRect &cell)>;
    using Tips = std::function<QString(int row, int area)>;

    explicit CardView(QWidget *parent = nullptr);
    void setAreas(Areas areas, Tips tips = {});
    // Room between the viewport and the cards.
    void setCardMargins(int horizontal, int vertical)
    {
        setViewportMargins(horizontal, vertical, horizontal, vertical);
    }
    // Where area `area` of card `row` is now, in viewport coordinates.
    QRect areaRect(int row, int area) const;
    int hoveredRow() const { return m_hoveredRow; }
    int hoveredArea() const { return m_hoveredArea; }
    int pressedArea(int row) const { return row == m_pressedRow ? m_pressedArea : -1; }

Q_SIGNALS:
    // A press and release on one area (the card outside its areas is -1).
    // The second click of a double click gives nothing more.
    void areaClicked(int row, int area);
    // Enter, Return, Space, F2, Delete or Backspace on the current card.
    void keyAction(int row, int key);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    int areaAt(int row, const QPoint &at) const;

    Areas m_areas;
    Tips m_tips;
    int m_pressedRow = -1;
    int m_pressedArea = -1;
    int m_hoveredRow = -1;
    int m_hoveredArea = -1;
};

} // namespace vx::hotel
