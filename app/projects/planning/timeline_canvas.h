#pragma once

#include <QRectF>
#include <QWidget>
#include <functional>

#include "data/models/reports_models.h"

class ProjectTimeline;

namespace vx::planning {

// The drawn timeline inside the screen's scroll area: the hour header, then
// per project its title row, text lane and photo lane with their marks.
class TimelineCanvas final : public QWidget {
public:
    struct Mark {
        QRectF rect;
        bool star = false;
        vx::data::TaskHistoryModel record;
    };

    explicit TimelineCanvas(ProjectTimeline *screen);

    // Recomputes size and marks from the screen's state.
    void rebuild();
    // Marks in drawing order (a later one covers an earlier one).
    const QList<Mark> &marks() const { return m_marks; }
    // The record under a point of the canvas: the topmost mark there.
    std::optional<vx::data::TaskHistoryModel> recordAt(QPointF point) const;

    std::function<void(const vx::data::TaskHistoryModel &)> onMarkTapped;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ProjectTimeline *m_screen;
    QList<Mark> m_marks;
};

} // namespace vx::planning
