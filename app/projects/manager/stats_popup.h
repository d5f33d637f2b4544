#pragma once

#include <QList>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

#include "data/models/reports_models.h"
#include "ui/barrier_dialog.h"

class QLabel;

// An ordered count table: key and count, in the order the key is shown.
using ReportCountMap = QList<QPair<QString, int>>;

// The statistics body over a list of reports: three summary cards and four
// count tables. It keeps nothing and computes every figure from the list.
class StatsContent final : public QWidget {
    Q_OBJECT
public:
    explicit StatsContent(QList<vx::data::TaskHistoryModel> reports, QWidget *parent = nullptr);

    // Result words in the order first met; every report counts once.
    static ReportCountMap statusStats(const QList<vx::data::TaskHistoryModel> &reports);
    // Non-blank values as stored, largest count first.
    static ReportCountMap staffStats(const QList<vx::data::TaskHistoryModel> &reports);
    static ReportCountMap departmentStats(const QList<vx::data::TaskHistoryModel> &reports);
    static ReportCountMap categoryStats(const QList<vx::data::TaskHistoryModel> &reports);
    static int photoCount(const QList<vx::data::TaskHistoryModel> &reports);
    // "42.9%"; "0.0%" for an empty list.
    static QString photoRateText(const QList<vx::data::TaskHistoryModel> &reports);
    // round(100 × count / largest) followed by "%".
    static QString shareText(int count, int largest);

private:
    QWidget *buildSummaryCard(
        const QString &label, const QString &value, int glyph, const QColor &color);
    QWidget *buildStatsSection(const QString &title, const ReportCountMap &counts, int glyph,
        const std::function<QColor(const QString &)> &colorOf);
    QWidget *buildStatsRow(const QString &key, int count, int largest, const QColor &color);

    QList<vx::data::TaskHistoryModel> m_reports;
};

// A panel with a title bar, a close button, a body and a resize handle. It
// is placed at `left`/`top` of the layer it stands on (the application
// window); dragging anywhere but the handle moves it without limits, and the
// handle resizes it within 400–1200 × 300–800.
class DraggableResizableWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr double MinWidth = 400, MaxWidth = 1200, MinHeight = 300, MaxHeight = 800;

    DraggableResizableWindow(const QString &title, QWidget *body, QWidget *parent = nullptr);

    // Left, top, width and height in the layer.
    QRectF frame() const { return m_frame; }
    void moveBy(QPointF delta);
    void resizeBy(QPointF delta);
    QWidget *resizeHandle() const { return m_handle; }
    QWidget *titleBar() const { return m_titleBar; }

Q_SIGNALS:
    void frameChanged(QRectF frame);
    void closeRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF m_frame { 100, 100, 800, 600 };
    QWidget *m_titleBar = nullptr;
    QWidget *m_handle = nullptr;
    std::optional<QPointF> m_dragFrom;
};

// The slideshow's statistics dialog: the reports of the moment it opened in
// a "Thống kê báo cáo" window over the dimmed application window. A click
// outside the window closes it.
class StatsPopupWindow final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    explicit StatsPopupWindow(QList<vx::data::TaskHistoryModel> reports, QWidget *parent = nullptr);

    DraggableResizableWindow *panel() const { return m_panel; }
    StatsContent *content() const { return m_content; }

protected:
    // The panel lies where it was dragged, over the dimmed window.
    QRect placeCard(const QRect &area, const QSize &wanted) const override;
    void paintCard(QPainter &painter, const QRect &card) override;
    QRegion cardShape() const override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    DraggableResizableWindow *m_panel;
    StatsContent *m_content;
};
