#pragma once

// The work-plan tables' two cells that act: the lead cell (the row's mark
// and "Trả lời") and the decision cell ("Đồng ý", "Từ chối"), painted by one
// delegate with hit areas, so a table of thousands of plans makes no widget
// per row. A press on a hit area is the area's, never the row's tap.

#include <QIcon>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "projects/planning/tap_gate.h"

class QTableView;

namespace vx::planning {

// On the lead cell: 0 no mark, 1 grey mark, 2 red mark (unplanned).
inline constexpr int PlanMarkRole = Qt::UserRole + 40;
// On the decision cell: true when the row offers the two decisions.
inline constexpr int PlanDecisionRole = Qt::UserRole + 41;

class PlanTableCells final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Area { None, Reply, Approve, Reject };

    PlanTableCells(QTableView *table, QPixmap greyMark, QPixmap redMark, QIcon replyIcon);
    // The columns of the lead and the decision cells (-1: none).
    void setColumns(int lead, int decision);

    // Where `area` of row `row` is drawn, in the viewport's coordinates.
    QRect areaRect(int row, Area area) const;
    Area areaAt(const QPoint &viewportPos, int *row = nullptr) const;
    // The text an area shows.
    static QString areaText(Area area);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void replyTapped(int row);
    void decisionTapped(int row, const QString &decision);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect areaIn(const QRect &cell, const QModelIndex &index, Area area) const;

    QTableView *m_table;
    // The viewport watched, compared by address only: the filter also sees
    // its events while the table is being destroyed.
    QObject *m_viewport;
    QPixmap m_marks[2];
    QIcon m_reply;
    int m_lead = -1;
    int m_decision = -1;
    TapGate m_taps;
    bool m_areaPressed = false;
};

} // namespace vx::planning
