#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

#include "data/models/contracts_models.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;

namespace vx::contracts {

// The figures of one monthly period over its contracts.
struct PeriodFigures {
    QString period; // yyyy-MM as derived from the contracts' month
    qint64 contractCount = 0;
    double totalRevenue = 0;
    double totalCosts = 0;
    double netProfit = 0;
    bool operator==(const PeriodFigures &) const = default;
};

// One record per period, newest first; contracts without a period are left out.
QList<PeriodFigures> periodFiguresOf(const QList<LinkHopDongModel> &contracts);
// The five greatest month texts (an absent month as "").
QList<LinkHopDongModel> recentContractsOf(QList<LinkHopDongModel> contracts);

} // namespace vx::contracts

// The home screen of the contracts module: the overview of the user and the
// periods, the recent contracts and those about to expire, all from the
// local tables.
class HDDashboard final : public QWidget {
    Q_OBJECT
public:
    HDDashboard(QString currentPeriod, QString nextPeriod, QString username, QString role,
        QWidget *parent = nullptr);

    QString currentPeriod() const { return m_currentPeriod; }
    QString nextPeriod() const { return m_nextPeriod; }
    QString username() const { return m_username; }
    QString role() const { return m_role; }

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    const QList<vx::contracts::PeriodFigures> &periodFigures() const { return m_periods; }
    const QList<std::pair<QString, qint64>> &tableCounts() const { return m_counts; }
    const QList<LinkHopDongModel> &recentContracts() const { return m_recent; }
    const QList<LinkHopDongModel> &expiringContracts() const { return m_expiring; }
    QTabBar *tabBar() const { return m_tabs; }
    // The body now shown: the progress indicator, the error view or the tab pages.
    QWidget *currentBody() const;

    QCoro::Task<> _loadAllData();
    // Opens the monthly list of the period of that row.
    void openPeriod(const QString &period);

Q_SIGNALS:
    // _loadAllData has ended and the screen shows what it found.
    void loaded();

private:
    QCoro::Task<> _loadContractStats();
    QCoro::Task<> _loadTableCounts();
    QCoro::Task<> _loadRecentContracts();
    QCoro::Task<> _loadExpiringContracts();
    void showBody();
    void buildOverview();
    void buildRecent();
    void buildExpiring();

    QString m_currentPeriod, m_nextPeriod, m_username, m_role;
    bool m_loading = true;
    QString m_error;
    QList<vx::contracts::PeriodFigures> m_periods;
    QList<std::pair<QString, qint64>> m_counts;
    QList<LinkHopDongModel> m_recent;
    QList<LinkHopDongModel> m_expiring;

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorLabel = nullptr;
    QStackedWidget *m_pages = nullptr;
    QScrollArea *m_overview = nullptr;
    QScrollArea *m_recentPage = nullptr;
    QScrollArea *m_expiringPage = nullptr;
};
