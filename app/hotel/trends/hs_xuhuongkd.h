#pragma once

// The sales dashboard "Xu hướng kinh doanh & bán hàng": for a month or a
// quarter, and for all creators or one, the completed orders, their revenue
// by day or month, by brand and by product, and the list of those orders.

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "data/models/catalogue_models.h"
#include "data/models/hotel_orders_models.h"
#include "hotel/trends/ordered_map.h"

class QLabel;
class QTableView;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vx::hotel::trends {

using vx::data::ChiTietDonModel;
using vx::data::DonHangModel;
using vx::data::DSHangModel;

inline constexpr auto KdAllCreators = "Tất cả";
inline constexpr auto KdAllBrands = "Tất cả thương hiệu";
inline constexpr auto KdMonth = "Tháng";
inline constexpr auto KdQuarter = "Quý";

// The three local tables the sales and import/export dashboards read. Tests
// put their own in between to hold a read.
class SalesTables {
public:
    virtual ~SalesTables() = default;
    virtual QCoro::Task<QList<DonHangModel>> orders();
    virtual QCoro::Task<QList<DSHangModel>> catalogue();
    virtual QCoro::Task<QList<ChiTietDonModel>> lines();
    virtual QCoro::Task<QList<ChiTietDonModel>> linesOf(QString soPhieu);
};

// The period keys offered for "Tháng" ("yyyy-MM", this month and the 11
// before it) or "Quý" ("2024-Q3", twelve quarters of this year and the two
// before it, latest first, this year's later quarters included).
QStringList kdGeneratePeriods(const QString &type, const QDate &today);

// A period from 00:00:00 of its first day to 23:59:59 of its last, local time.
struct KdQuery {
    QString periodType = QString::fromUtf8(KdMonth);
    QString period;
    QDateTime start;
    QDateTime end;
    // Absent until the creators are loaded.
    std::optional<QString> creator;
};
// The bounds of a key of the given type; nothing for a key that does not read.
bool kdSetBounds(KdQuery &query);

// Every creator of the orders in lower case, without repeats, by character code.
QStringList kdCreators(const QList<DonHangModel> &orders);

// Whether the order counts in the period for the creator; `at` gets its
// status-change time. A time that does not read is logged.
bool kdCounts(const DonHangModel &order, const KdQuery &query, vx::data::DateTime *at = nullptr);

struct KdFigures {
    int completedOrders = 0;
    double totalRevenue = 0;
    int distinctGoods = 0;
    OrderedMap<QString, double> revenueSeries;
    OrderedMap<QString, double> brandRevenue;
    OrderedMap<QString, double> brandQuantity;
    OrderedMap<QString, double> brandAverage;
    OrderedMap<QString, double> productRevenue;
    OrderedMap<QString, double> productQuantity;
    OrderedMap<QString, double> productAverage;
    QStringList brandChoices { QString::fromUtf8(KdAllBrands) };
    QList<DonHangModel> orders;
    QList<ChiTietDonModel> lines;
    QList<DSHangModel> catalogue;
};

// Recomputes `out` from the tables, step by step: a read that fails throws
// and leaves what was computed before it.
QCoro::Task<> kdCalculateStats(SalesTables &tables, KdQuery query, KdFigures &out);

// The product list under the brand filter: highest revenue first.
QList<std::pair<QString, double>> kdProductList(const KdFigures &figures, const QString &brand);

struct KdPieSection {
    QString name;
    double value = 0;
    QString title;
    QColor colour;
};
QList<KdPieSection> kdPieSections(const OrderedMap<QString, double> &values, double whole);

struct KdBarModel {
    QList<double> heights; // millions of dong
    double maxY = 0;
    QStringList bottomLabels;
    QList<std::pair<double, QString>> leftLabels;
    int barWidth = 10;
};

// Whole-number steps of 1, 2 or 5 times a power of ten up an axis that ends
// at `maxY`, at most six of them; only 0 below 1.
QList<double> salesAxisTicks(double maxY);
KdBarModel kdBarModel(const OrderedMap<QString, double> &series, const QString &periodType);

// "1.250.000 đ"; below 1,000 the average price keeps two decimals ("12,50 đ").
QString kdCurrency(double value);
QString kdAveragePrice(double value);
// "dd/MM/yyyy HH:mm"; "N/A" when absent or empty; the text itself when it does not read.
QString kdDateText(const std::optional<QString> &text);
// "  - Khăn tắm (SL: 5.0 Cái) - 1.250.000 đ".
QString kdDetailLine(const ChiTietDonModel &line);

// A section heading of the sales and import/export dashboards, bold and large.
QLabel *salesSectionTitle(const QString &text, QWidget *parent);
// A table as high as its header and rows: it scrolls only sideways, inside the page.
void salesFitTableHeight(QTableView *table);

struct KdScreenState {
    bool isLoading = true;
    QStringList creatorChoices { QString::fromUtf8(KdAllCreators) };
    QString selectedBrand = QString::fromUtf8(KdAllBrands);
    KdQuery query;
    KdFigures figures;
};

} // namespace vx::hotel::trends

class HSXuHuongKDScreen final : public QWidget {
    Q_OBJECT
public:
    using State = vx::hotel::trends::KdScreenState;

    explicit HSXuHuongKDScreen(
        std::shared_ptr<vx::hotel::trends::SalesTables> tables = {}, QWidget *parent = nullptr);
    ~HSXuHuongKDScreen() override;

    const State &state() const { return m_state; }

    QCoro::Task<> setAndCalculateDateRange(QString type, QString period);
    QCoro::Task<> calculateStats();
    // The filter choices as the drop-downs make them.
    void choosePeriodType(const QString &type);
    void choosePeriod(const QString &period);
    void chooseCreator(const QString &creator);
    void chooseBrand(const QString &brand);
    void showOrderDetailsDialog(const vx::data::DonHangModel &order);

    QToolButton *refreshButton() const { return m_refresh; }
    // The scrolling body (rebuilt at every redraw).
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    void redrawn();

private:
    QCoro::Task<> loadInitialData();
    QCoro::Task<> loadAvailableSaleAgents();
    void redraw();
    void buildContent();

    State m_state;
    std::shared_ptr<vx::hotel::trends::SalesTables> m_tables;
    quint64 m_generation = 0;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_content = nullptr;
};
