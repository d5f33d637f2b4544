#pragma once

// The staff KPI dashboard: for a month, quarter or year and for all staff or
// one, the customer indicators and the transaction indicators with their
// detail tables.

#include <QCoroTask>
#include <QWidget>
#include <optional>

#include "hotel/trends/kpi_indicators.h"

class QComboBox;
class QLabel;
class QStackedWidget;
class QTabBar;
class QTableView;
class QTableWidget;
class QVBoxLayout;

namespace vx::hotel::trends {

struct KpiScreenState {
    QString selectedPeriodType = QStringLiteral("Tháng");
    int selectedMonth = 1;
    int selectedQuarter = 1;
    int selectedYear = 2000;
    KpiRange range;
    std::optional<QString> selectedStaff;
    QStringList staffOptions { QString::fromUtf8(KpiAllStaff) };
    QList<StaffCustomerKPI> staffCustomerKPIs;
    QList<CustomerDetail> customerDetails;
    QList<StaffTransactionKPI> staffTransactionKPIs;
    QList<TransactionDetail> transactionDetails;
    bool isLoading = false;
};

} // namespace vx::hotel::trends

class HSXuHuongKPIScreen final : public QWidget {
    Q_OBJECT
public:
    using State = vx::hotel::trends::KpiScreenState;

    explicit HSXuHuongKPIScreen(QWidget *parent = nullptr);
    ~HSXuHuongKPIScreen() override;

    const State &state() const { return m_state; }

    // The control choices; each recomputes what it must and reloads.
    void choosePeriodType(const QString &type);
    void chooseMonth(int month);
    void chooseQuarter(int quarter);
    void chooseYear(int year);
    void chooseStaff(const QString &staff);

    // Reads the orders, customers and contacts once and computes the
    // customer and the transaction indicators from that read; only the load
    // started last assigns its lists.
    QCoro::Task<> loadKPIData();
    // Loads started and not yet finished.
    int runningLoads() const { return m_running; }

    QTabBar *tabs() const { return m_tabs; }
    QWidget *currentPage() const;
    QTableWidget *customerStaffTable() const { return m_customerStaff; }
    QTableView *customerDetailTable() const { return m_customerDetails; }
    QTableWidget *transactionStaffTable() const { return m_transactionStaff; }
    QTableView *transactionDetailTable() const { return m_transactionDetails; }
    QLabel *rangeLabel() const { return m_rangeLabel; }
    QComboBox *periodBox() const { return m_periodBox; }
    QComboBox *slotBox() const { return m_slotBox; }
    QComboBox *yearBox() const { return m_yearBox; }
    QComboBox *staffBox() const { return m_staffBox; }

Q_SIGNALS:
    void redrawn();

private:
    void calculateDateRange();
    void reload();
    void redraw();
    void fillControls();
    void fillTables();
    // The load; the one of the opening also fills the staff list from the
    // orders and customers it read, whichever load is the latest.
    QCoro::Task<> load(bool withStaffList);

    State m_state;
    quint64 m_generation = 0;
    int m_running = 0;
    bool m_filling = false;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QComboBox *m_periodBox = nullptr;
    QLabel *m_slotTitle = nullptr;
    QComboBox *m_slotBox = nullptr;
    QComboBox *m_yearBox = nullptr;
    QComboBox *m_staffBox = nullptr;
    QLabel *m_rangeLabel = nullptr;
    QStackedWidget *m_customerPage = nullptr;
    QStackedWidget *m_transactionPage = nullptr;
    QTableWidget *m_customerStaff = nullptr;
    QTableView *m_customerDetails = nullptr;
    QTableWidget *m_transactionStaff = nullptr;
    QTableView *m_transactionDetails = nullptr;
};
