#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include "ui/image_loader.h"

#include "projects/planning/machine_overview.h"

class QDialog;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
namespace vx::machines {
class MachineThumbnails;
class MachineReportModel;
class MachineReportView;
}

// The machine-issue overview over the local task reports of "Máy móc".
class ProjectMachine final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectMachine(QWidget *parent = nullptr);

    // Both reads at once; the loading flag stays set until both are done.
    QCoro::Task<> loadAllData();
    QCoro::Task<> selectDateRange();
    // The details of report `row` of the report list, over the screen.
    QDialog *showDetailsDialog(int row);

    bool isLoading() const { return m_loading; }
    QDateTime startDate() const { return m_start; }
    QDateTime endDate() const { return m_end; }
    QString rangeText() const;
    const QList<QVariantMap> &reports() const { return m_reports; }
    const QList<vx::machines::MachineSummaryRow> &summary() const { return m_summary; }
    QTableView *reportTable() const;
    // The painted thumbnail of a report row: fetched once its cell is first
    // painted (Empty until then, and for a row without a photo).
    vx::ui::NetworkImage::State thumbnailState(int row) const;
    QTableWidget *summaryTable() const { return m_summaryTable; }
    QTabWidget *tabs() const { return m_tabs; }
    QToolButton *refreshButton() const { return m_refresh; }
    QPushButton *rangeButton() const { return m_rangeButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> loadMachineReports(QDate start, QDate end);
    QCoro::Task<> loadSummaryStats(QDate start, QDate end);
    void setLoading(bool loading);
    void buildMachineReportsTab();
    void buildSummaryTab();
    void applyColumnWidths();
    void placeRefreshButton();

    bool m_loading = true;
    QDateTime m_start;
    QDateTime m_end;
    QList<QVariantMap> m_reports;
    QList<vx::machines::MachineSummaryRow> m_summary;

    QPushButton *m_rangeButton;
    QTabWidget *m_tabs;
    QStackedWidget *m_reportStack;
    QStackedWidget *m_summaryStack;
    vx::machines::MachineReportModel *m_reportModel;
    vx::machines::MachineReportView *m_reportTable;
    vx::machines::MachineThumbnails *m_thumbnails;
    QTableWidget *m_summaryTable;
    QToolButton *m_refresh;
};
