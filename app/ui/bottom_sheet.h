#pragma once

#include <QPointer>

#include "ui/barrier_dialog.h"

class QVBoxLayout;

namespace vx::ui {

// A modal sheet that rises from the bottom of its window, with rounded top
// corners and a drag handle. It opens at 80 % of the window's height and
// the handle drags it between 60 % and 95 %; dragged well below the lower
// limit, or with a click on the dimmed window around it, it closes.
class BottomSheet : public BarrierDialog {
    Q_OBJECT
public:
    static constexpr double InitialHeight = 0.8;
    static constexpr double MinHeight = 0.6;
    static constexpr double MaxHeight = 0.95;
    // A release below this share closes the sheet.
    static constexpr double CloseBelow = 0.45;
    static constexpr int HandleZone = 28;
    static constexpr int CornerRadius = 16;

    explicit BottomSheet(QWidget *parent = nullptr);

    // The sheet's content, below the handle.
    QVBoxLayout *body() const { return m_body; }
    QWidget *handle() const { return m_handle; }

    double heightFraction() const { return m_fraction; }
    void setHeightFraction(double fraction);
    // Another opening height and drag range than the defaults above.
    void setHeightRange(double initial, double min, double max);
    double minHeightFraction() const { return m_min; }
    double maxHeightFraction() const { return m_max; }
    // A drag of the handle that leaves the sheet's top at this share of the
    // window's height; `finishDrag` ends it (closing when too low).
    void dragTo(double fraction);
    void finishDrag();

protected:
    QRect placeCard(const QRect &area, const QSize &wanted) const override;
    void paintCard(QPainter &painter, const QRect &card) override;
    QRegion cardShape() const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double fractionAt(const QPointF &globalPos) const;

    QWidget *m_handle;
    QVBoxLayout *m_body;
    double m_fraction = InitialHeight;
    double m_min = MinHeight;
    double m_max = MaxHeight;
    double m_dragFraction = -1;
    bool m_dragging = false;
};

} // namespace vx::ui
