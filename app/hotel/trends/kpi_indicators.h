#pragma once

// The staff KPI dashboard's computations over the local orders, customers
// and contacts: the period's range and tests, the staff list, and the
// customer (C1, C2, D1, D2, revenue) and transaction (L1 … L5) indicators.
// Nothing here touches the database or a widget.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/models/customers_models.h"
#include "data/models/hotel_orders_models.h"

namespace vx::hotel::trends {

using vx::data::DonHangModel;
using vx::data::KhachHangContactModel;
using vx::data::KhachHangModel;

inline constexpr auto KpiAllStaff = "Tất cả";

// A period: midnight starting its first day and midnight starting its last day.
struct KpiRange {
    QDateTime startDate;
    QDateTime endDate;
};

// "Tháng", "Quý" or "Năm"; any other type leaves `range` as it was.
void calculateKpiDateRange(const QString &type, int month, int quarter, int year, KpiRange &range);
// "Khoảng thời gian: 01/06/2024 - 30/06/2024".
QString kpiRangeText(const KpiRange &range);
// The current year down to ten years before it.
QList<int> kpiYearOptions(int currentYear);

// An instant in microseconds since the epoch; a stored text read as ISO
// (a value without a zone is local); nothing when it does not read.
std::optional<qint64> kpiInstant(const QString &text);
qint64 kpiInstant(const QDateTime &at);
// start − 24 h < t < end + 24 h, to the microsecond.
bool inKpiPeriod(qint64 t, const KpiRange &range);
// t < end + 24 h.
bool beforeKpiPeriodEnd(qint64 t, const KpiRange &range);

// Distinct non-empty creators and owners, sorted by character codes.
QStringList kpiStaffNames(
    const QList<DonHangModel> &orders, const QList<KhachHangModel> &customers);

// "#,###" in vi_VN: dots between thousands, whole number; 0 gives "0".
QString kpiCurrency(double value);

struct StaffTransactionKPI {
    QString staffName;
    int l1 = 0, l2 = 0, l3 = 0, l4 = 0, l5 = 0;
    int total() const { return l1 + l2 + l3 + l4 + l5; }
    bool operator==(const StaffTransactionKPI &) const = default;
};

struct TransactionDetail {
    QString orderNumber;
    QString customerName;
    QDateTime orderDate;
    std::optional<QDateTime> deliveryDate;
    std::optional<int> daysDiff;
    QString staffName;
    QString status;
    bool isL3 = false, isL4 = false, isL5 = false;
};

struct StaffCustomerKPI {
    QString staffName;
    int c1 = 0, c2 = 0, d1 = 0, d2 = 0;
    double revenueBeforeTax = 0;
    double invoiceRevenue = 0;
    int total() const { return c1 + c2 + d1 + d2; }
    bool operator==(const StaffCustomerKPI &) const = default;
};

struct CustomerDetail {
    QString customerName;
    QString customerType;
    QString phone;
    QString channel;
    int completedOrders = 0;
    std::optional<QDateTime> lastOrderDate;
    QString staffName;
    bool isC1 = false, isC2 = false, isD1 = false, isD2 = false;
};

struct TransactionKpis {
    QList<StaffTransactionKPI> staff;
    QList<TransactionDetail> details;
};
struct CustomerKpis {
    QList<StaffCustomerKPI> staff;
    QList<CustomerDetail> details;
};

// `selectedStaff` absent or "Tất cả" keeps every staff member.
TransactionKpis computeTransactionKpis(const QList<KhachHangModel> &customers,
    const QList<KhachHangContactModel> &contacts, const QList<DonHangModel> &orders,
    const KpiRange &range, const std::optional<QString> &selectedStaff);
CustomerKpis computeCustomerKpis(const QList<KhachHangModel> &customers,
    const QList<KhachHangContactModel> &contacts, const QList<DonHangModel> &orders,
    const KpiRange &range, const std::optional<QString> &selectedStaff);

} // namespace vx::hotel::trends
