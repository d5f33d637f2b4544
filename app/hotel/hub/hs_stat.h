#pragma once

// The business figures of a period (completed orders, their revenue, the
// distinct goods in them) from the local order tables, the download of the
// user's whole order history, and the tiles that open the trend screens.

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "data/models/hotel_orders_models.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vx::ui {
class BusyRing;
}

namespace vx::hotel {

namespace period {
inline const QString Today = QStringLiteral("Hôm nay");
inline const QString Week = QStringLiteral("Tuần này");
inline const QString Month = QStringLiteral("Tháng này");
inline const QString Quarter = QStringLiteral("Quý này");
} // namespace period

// The period names in the order the drop-down offers them.
QStringList statPeriods();

struct StatPeriod {
    QDateTime start, end;
};

// The local bounds of the named period around `now` (an unknown name is the
// week): the day, the Monday 00:00:00 plus 604,799 seconds, the month or
// the quarter, each ending at 23:59:59.
StatPeriod statPeriod(const QString &name, const QDateTime &now);

// Whether an order counts for the period: its status, lower-cased, is
// "hoàn thành" exactly, and its status time lies strictly inside the period
// widened by one day at each end. A status time that does not read as a
// date-time logs a line and does not count.
bool countsForPeriod(const data::DonHangModel &order, const StatPeriod &period);

struct StatFigures {
    qint64 orders = 0;
    double revenue = 0;
    qint64 goods = 0;
};

// The figures of the local orders for the period. The figures reached before
// a failure are given with it: `figures` is filled as the steps go.
QCoro::Task<> calculateStats(StatPeriod period, StatFigures &figures);

// Both history downloads, then both order stamps at the time they finished
// (given back). A refused or failed download throws; the tables it did not
// replace keep their rows and no stamp is written.
QCoro::Task<QDateTime> syncOrderHistory(QString user);

// The screens the five tiles open, each made without arguments.
enum class TrendScreen { Demand, ImportOrders, Sales, Warehouse, Kpi };
QWidget *makeTrendScreen(TrendScreen screen);

} // namespace vx::hotel

// The business figures of the chosen period, the whole-history download and
// the five analysis tiles; the hub's pane screen for "stat".
class HSStatScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HSStatScreen(QWidget *parent = nullptr);
    ~HSStatScreen() override;

    QString username() const { return m_user; }
    bool loading() const { return m_loading; }
    bool syncing() const { return m_syncing; }
    QString selectedPeriod() const { return m_period; }
    vx::hotel::StatPeriod period() const { return m_range; }
    vx::hotel::StatFigures figures() const { return m_figures; }
    // How many computations have finished since the screen was made.
    int calculations() const { return m_calculations; }

    QCoro::Task<> setAndCalculateDateRange(QString period);
    QCoro::Task<> refreshData();
    QCoro::Task<> syncAllHistoryData();
    // Pushes the tile's screen as a full page.
    void openTrend(vx::hotel::TrendScreen screen);

private:
    using Self = QPointer<HSStatScreen>;
    static QCoro::Task<> open(Self self);
    static QCoro::Task<> setRange(Self self, QString period);
    static QCoro::Task<> calculate(Self self);
    static QCoro::Task<> refresh(Self self);
    static QCoro::Task<> syncHistory(Self self);

    void loadUserInfo();
    void showState();
    QWidget *buildBody();
    void notify(const QString &text, const QColor &colour, int milliseconds);

    QString m_user;
    bool m_loading = false;
    bool m_syncing = false;
    QString m_period = vx::hotel::period::Week;
    vx::hotel::StatPeriod m_range;
    vx::hotel::StatFigures m_figures;
    int m_calculations = 0;

    QStackedWidget *m_area = nullptr;
    QComboBox *m_periodBox = nullptr;
    QLabel *m_today = nullptr;
    QLabel *m_ordersValue = nullptr;
    QLabel *m_revenueValue = nullptr;
    QLabel *m_goodsValue = nullptr;
    QPushButton *m_historyButton = nullptr;
    vx::ui::BusyRing *m_historySpinner = nullptr;
    QToolButton *m_refreshButton = nullptr;
};
