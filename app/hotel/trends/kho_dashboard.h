#pragma once

// The warehouse dashboard's figures over the local warehouses, goods,
// batches and warehouse transactions: the month's receipts and issues by
// day, the current stock, the batches expiring soon and the batches not
// issued for a long time. Nothing here touches the database or a widget.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/models/catalogue_models.h"
#include "data/models/warehouse_models.h"

namespace vx::hotel::trends {

using vx::data::DSHangModel;
using vx::data::GiaoDichKhoModel;
using vx::data::KhoModel;
using vx::data::LoHangModel;

inline constexpr int ExpiryWarningDays = 90;
inline constexpr int SlowMovingDays = 90;

struct DailyInOut {
    double inQuantity = 0;
    double outQuantity = 0;
    bool operator==(const DailyInOut &) const = default;
};

struct BatchDataView {
    LoHangModel batch;
    QString productName;
    QString khoName;
    std::optional<QDate> expiryDate;
    std::optional<int> daysUntilExpiry;
    std::optional<QDate> lastIssueDate;
};

struct KhoFilters {
    QString selectedMonth; // "yyyy-MM"
    std::optional<QString> selectedKhoId;
    std::optional<QString> selectedProductId;
};

struct KhoInputs {
    QList<KhoModel> allKho;
    QList<DSHangModel> allProducts;
    QList<GiaoDichKhoModel> allTransactions;
    QList<LoHangModel> allBatches;
};

struct KhoFigures {
    double totalIn = 0, totalOut = 0;
    int inCount = 0, outCount = 0;
    QMap<int, DailyInOut> dailyData;
    double totalCurrentStock = 0;
    QList<BatchDataView> expiringBatches;
    QList<BatchDataView> slowMovingBatches;
};

// Months −12 … +3 around `today` as "yyyy-MM", newest first.
QStringList khoAvailableMonths(const QDate &today);

// "yyyy-MM-dd" from the start of the text (anything after the day ignored),
// normalised as a calendar date; nothing when the text does not begin so.
std::optional<QDate> khoDate(const QString &text);
// `months` months after the receipt date, a day beyond the target month's
// length carried into the next month (31 Jan 2024 + 1 month = 2 Mar 2024).
QDate khoExpiryDate(const QDate &received, int months);

// The whole processing on lists in memory. Batches are found by id and
// issues by batch through indexes built once per call.
KhoFigures processWarehouseData(
    const KhoInputs &in, const KhoFilters &filters, const QDateTime &now);

// "#,##0.##" in vi_VN: 1234567.891 → "1.234.567,89", 3 → "3"; none → "0".
QString khoQuantity(std::optional<double> value);
// The first n characters and "..." when longer.
QString khoTruncate(const QString &text, int n);
// The stock line's filter text: "(Tất cả kho, tất cả SP)" and its variants.
QString khoStockFilterText(const KhoFilters &filters, const QList<KhoModel> &khoOptions,
    const QList<DSHangModel> &productOptions);

// The daily chart: a group per day, ascending.
struct KhoChartModel {
    QList<int> days;
    QList<double> inValues;
    QList<double> outValues;
    double maxY = 10;
    double gridStep = 2;
    // Left labels at 0, maxY/5, …, maxY: a text or blank.
    QList<std::pair<double, QString>> leftLabels;
    QStringList bottomLabels; // one per day, blank where left out
};
KhoChartModel khoChartModel(const QMap<int, DailyInOut> &daily);

} // namespace vx::hotel::trends
