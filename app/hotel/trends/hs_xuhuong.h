#pragma once

// The demand-trend screen: forecasts each product's demand from the
// completed order lines, over all branches and per branch, with the
// forecast settings and their two dialogs.

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "hotel/trends/trend_run.h"

class QComboBox;
class QStackedLayout;
class QToolButton;
class QPushButton;

namespace vx::ui {
class BarrierDialog;
class PageHeader;
} // namespace vx::ui

namespace vx::hotel::trends {

// Preference keys of the four settings.
namespace trendpref {
inline constexpr auto Method = "forecastMethod";
inline constexpr auto Horizon = "forecastHorizon";
inline constexpr auto External = "includeExternalFactors";
inline constexpr auto Intervals = "showConfidenceIntervals";
} // namespace trendpref

struct TrendScreenState {
    bool isLoading = false;
    bool hasResults = false;
    QString selectedBranch = QString::fromUtf8(AllBranchesChoice);
    QStringList branchOptions { QString::fromUtf8(AllBranchesChoice) };
    QList<ProductTrendResult> overallResults;
    QHash<QString, QList<ProductTrendResult>> branchResults;
    SeasonalData seasonalData;
    YearOverYearData yearOverYearData;
    CategoryData categoryData;
    QString forecastMethod = QStringLiteral("ARIMA");
    int forecastHorizon = 30;
    bool includeExternalFactors = true;
    bool showConfidenceIntervals = true;
};

// The choices of both dialogs, in this order.
const QStringList &forecastMethodChoices();

} // namespace vx::hotel::trends

class HSXuHuongScreen final : public QWidget {
    Q_OBJECT
public:
    using State = vx::hotel::trends::TrendScreenState;
    using Record = vx::hotel::trends::ProductTrendResult;

    explicit HSXuHuongScreen(QWidget *parent = nullptr);
    // `random` draws the external factors and the future-forecast picture.
    explicit HSXuHuongScreen(
        std::shared_ptr<vx::hotel::trends::TrendRandom> random, QWidget *parent = nullptr);
    ~HSXuHuongScreen() override;

    const State &state() const { return m_state; }

    // The trend run: the four reads, the lists of every branch and of all,
    // then the deep analyses when more than 30 lines were read.
    QCoro::Task<> performTrendAnalysis();
    // Re-analyses one product from the lines of every branch and puts the
    // new record in the place of the old one in the list shown.
    QCoro::Task<> updateProductForecast(Record record);
    // Writes the four settings: method, horizon, external factors, intervals.
    void savePreferences();

    vx::ui::BarrierDialog *showForecastOptionsDialog();
    vx::ui::BarrierDialog *showSettingsDialog();
    // The branch selector's choice: redraws, starts no run.
    void selectBranch(const QString &branch);

    // The current body ("trendInitialView", "trendLoadingView" or "trendResultsView").
    QWidget *body() const { return m_body; }
    vx::ui::PageHeader *header() const { return m_header; }
    QToolButton *deepAnalysisButton() const { return m_deepButton; }
    QToolButton *shareButton() const { return m_shareButton; }

    // The content of the deep-analysis dialog's future-forecast tab.
    QWidget *buildFutureForecastView(QWidget *parent = nullptr);
    // The deep-analysis dialog's selected tab, kept while the screen lives.
    int analysisTab() const { return m_analysisTab; }
    void setAnalysisTab(int index) { m_analysisTab = index; }
    // The screen's draws (the seasonal tab's factors use them too).
    vx::hotel::trends::TrendRandom &random() const { return *m_random; }
    // The loading view until the next run ends (the import actions).
    void showLoading();

Q_SIGNALS:
    void redrawn();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadPreferences();
    void redraw();
    QWidget *buildInitialView();
    QWidget *buildLoadingView();
    QWidget *buildResultsView();
    QWidget *buildCardList(const QList<Record> &records, bool overall, QWidget *parent);
    void placeShareButton();
    void showError(const QString &text);
    vx::ui::BarrierDialog *openOptions(bool settings);
    void fillSettingsControls(vx::ui::BarrierDialog *dialog, bool settings);
    void startRun();

    State m_state;
    std::shared_ptr<vx::hotel::trends::TrendRandom> m_random;
    vx::hotel::trends::TrendEngine m_engine;
    vx::ui::PageHeader *m_header = nullptr;
    QToolButton *m_deepButton = nullptr;
    QToolButton *m_shareButton = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_body = nullptr;
    int m_analysisTab = 0;
};
