#pragma once

#include <QPointer>
#include <QScrollArea>

class DirectorScreen;
class QVBoxLayout;

namespace vx::ui {
class BarChartCard;
class LineChartCard;
class PieChartCard;
} // namespace vx::ui

namespace vx::director {

class DirectorFilterBlock;

// "Phân tích chi tiết": the filters and overview, the five charts and the
// per-department summary, one page that scrolls as a whole. The charts keep
// their identity from one refresh to the next (their transitions start from
// the last picture); a chart without data has no card.
class DirectorAnalyticsTab final : public QScrollArea {
    Q_OBJECT
public:
    explicit DirectorAnalyticsTab(DirectorScreen *screen, QWidget *parent = nullptr);

    // Shows the screen's state; figures are recomputed when the records list
    // has changed since the last refresh.
    void refresh();

    DirectorFilterBlock *filterBlock() const { return m_block; }
    vx::ui::BarChartCard *barChart() const { return m_bar; }
    vx::ui::LineChartCard *lineChart() const { return m_line; }
    // By chart key name: "phanLoaiChart", "issueResolutionChart", "issueTypeChart".
    vx::ui::PieChartCard *pieChart(const QString &keyName) const;
    QWidget *summaryTable() const { return m_summary; }

    // The summary table: a header band and at most 15 department rows.
    QWidget *buildSummaryTable();

private:
    QPointer<DirectorScreen> m_screen;
    DirectorFilterBlock *m_block;
    vx::ui::BarChartCard *m_bar;
    vx::ui::LineChartCard *m_line;
    vx::ui::PieChartCard *m_topicPie;
    vx::ui::PieChartCard *m_resolutionPie;
    vx::ui::PieChartCard *m_issueTopicPie;
    QVBoxLayout *m_summarySlot;
    QWidget *m_summary = nullptr;
    int m_shownGeneration = -1;
};

} // namespace vx::director
