#pragma once

// The import/export commitment dashboard "Xu hướng XNK": for the month of
// the approved import/export orders, every commitment line of a sales
// person set against what that person sold of the product in completed
// orders of that month and the two after it.

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "hotel/trends/hs_xuhuongkd.h"
#include "hotel/trends/ordered_map.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace vx::hotel::trends {

inline constexpr auto XnkAllAgents = "Tất cả";

struct XNKItemData {
    QString soPhieu;
    QString saleAgent;
    QString productName;
    std::optional<QString> brand;
    QDate committedDate;
    double committedQuantity = 0;
    double actualMonth0 = 0;
    double actualMonth1 = 0;
    double actualMonth2 = 0;
};

struct XnkFigures {
    int approvedOrderCount = 0;
    double totalCommitted = 0;
    double totalActual = 0;
    double completionRate = 0;
    QList<XNKItemData> xnkItems;
    OrderedMap<QString, double> dailyCommitted;
    QList<DSHangModel> allProducts;
    // Commitment lines that passed every test but could not name their
    // product (no goods id or no line id): left out of the rows and totals.
    int skippedLines = 0;
};

// "2 dòng cam kết không xác định được sản phẩm đã được bỏ qua."; empty for none.
QString xnkSkippedText(int skipped);

// Twelve months back to six ahead as "yyyy-MM", newest first.
QStringList xnkAvailableMonths(const QDate &today);
// The first day of "yyyy-MM" plus `offset` months, as "MM/yyyy".
QString xnkFormattedMonth(const QString &month, int offset);
QString xnkFormatDate(const QDate &date);
// Every line's sales person, without repeats, by character code.
QStringList xnkSaleAgents(const QList<ChiTietDonModel> &lines);

// Recomputes `out` for the month and sales person ("Tất cả" for all). A read
// that fails throws: the rows and totals then stay empty, the approved count
// and the daily quantities keep what was reached.
QCoro::Task<> xnkCalculateStats(SalesTables &tables, QString selectedMonth,
    std::optional<QString> selectedAgent, XnkFigures &out);

// committed ÷ sold in the month × 100; 0 when nothing was sold.
double xnkRowRate(const XNKItemData &row);
// Green from 100, orange above 0, red otherwise.
QColor xnkRateColour(double rate);
// "125.0%".
QString xnkRateText(double rate);
// The whole part: 12.7 → "12".
QString xnkWhole(double value);

struct XnkBarModel {
    QList<double> values;
    double maxY = 0;
    QStringList bottomLabels;
    QList<std::pair<double, QString>> leftLabels;
};
XnkBarModel xnkBarModel(const OrderedMap<QString, double> &daily);

struct XnkScreenState {
    bool isLoading = true;
    QString selectedMonth;
    QStringList availableMonths;
    std::optional<QString> selectedSaleAgent;
    QStringList availableSaleAgents { QString::fromUtf8(XnkAllAgents) };
    XnkFigures figures;
};

} // namespace vx::hotel::trends

class HSXuHuongXNKScreen final : public QWidget {
    Q_OBJECT
public:
    using State = vx::hotel::trends::XnkScreenState;

    explicit HSXuHuongXNKScreen(
        std::shared_ptr<vx::hotel::trends::SalesTables> tables = {}, QWidget *parent = nullptr);
    ~HSXuHuongXNKScreen() override;

    const State &state() const { return m_state; }

    // Also the refresh action and the handler of both filters.
    QCoro::Task<> calculateXNKStats();
    void chooseMonth(const QString &month);
    void chooseSaleAgent(const QString &agent);

    QToolButton *refreshButton() const { return m_refresh; }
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
