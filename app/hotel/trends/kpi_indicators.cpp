/*
 * Counts sales KPIs per staff member, with the detail rows behind them, from customers, contacts
 * and orders held in memory. calculateKpiDateRange sets the period that both compute functions
 * take. Each of these first enters all staff names in a KpiStaffBook, then credits counters to
 * names found there, and only at the end applies the staff filter and sorts. Times are compared as
 * microseconds since the epoch, and a date that cannot be read is logged and its order left out of
 * that step.
 */
#include "hotel/trends/kpi_indicators.h"
#include "core/number_text.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/money_text.h"
#include "data/record_rules.h"
#include "hotel/trends/ordered_map.h"

Q_LOGGING_CATEGORY(lcKpi, "vx.hotel.trends.kpi")

namespace vx::hotel::trends {

namespace {

// In microseconds, the unit of every instant compared here.
constexpr qint64 KpiDayUs = qint64(24) * 3600 * 1000 * 1000;
const QString KpiCompleted = QStringLiteral("Hoàn thành");
const QString KpiQuotation = QStringLiteral("Báo giá");

// A text of spaces counts as filled here; kpiFilledTrimmed is the stricter test, used for customer
// profiles.
bool kpiFilled(const std::optional<QString> &s)
{
    return s && !s->isEmpty();
}

bool kpiFilledTrimmed(const std::optional<QString> &s)
{
    return s && !s->trimmed().isEmpty();
}

QDateTime kpiFromInstant(qint64 us)
{
    // QDateTime holds milliseconds, so the last three digits of the instant are lost. Its results
    // are for detail rows, not for period tests.
    return QDateTime::fromMSecsSinceEpoch(us / 1000);
}

// Choosing the all-staff entry means the same as choosing nobody.
bool kpiHasStaffFilter(const std::optional<QString> &selected)
{
    return selected && *selected != QString::fromUtf8(KpiAllStaff);
}

// A customer's channel, and completeness: a channel, name, phone and type
// all kpiFilled (trimmed) and at least one contact person.
struct KpiProfile {
    bool channel = false;
    bool complete = false;
};

KpiProfile kpiProfileOf(const KhachHangModel &c, const QSet<QString> &contactOwners)
{
    KpiProfile p;
    p.channel = kpiFilledTrimmed(c.kenhTiepCan);
    p.complete = p.channel && kpiFilledTrimmed(c.tenDuAn) && kpiFilledTrimmed(c.soDienThoai)
        && kpiFilledTrimmed(c.phanLoai) && c.uid && contactOwners.contains(*c.uid);
    return p;
}

// A contact's boPhan is what kpiProfileOf looks up by the customer's uid, so one contact with that
// value is enough.
QSet<QString> kpiContactOwners(const QList<KhachHangContactModel> &contacts)
{
    QSet<QString> out;
    out.reserve(contacts.size());
    for (const KhachHangContactModel &c : contacts)
        if (c.boPhan)
            out.insert(*c.boPhan);
    return out;
}

// Pointers into `customers`: a customer record is large, and copying
// thousands of them took most of the computation.
QList<const KhachHangModel *> kpiCustomersUpToEnd(
    const QList<KhachHangModel> &customers, const KpiRange &range)
{
    // Only the end of the period matters: customers created long before it count too, while those
    // without a valid creation time are left out. The pointers hold only while the caller's list
    // is unchanged.
    QList<const KhachHangModel *> out;
    out.reserve(customers.size());
    for (const KhachHangModel &c : customers)
        if (c.ngayKhoiTao && c.ngayKhoiTao->isValid()
            && beforeKpiPeriodEnd(
                c.ngayKhoiTao->at.toMSecsSinceEpoch() * 1000 + c.ngayKhoiTao->microsecond, range))
            out.append(&c);
    return out;
}

// Staff records by name, in creation order.
template <class K> class KpiStaffBook {
public:
    // Empty names and repeats are ignored, so the order of first adding becomes the order of the
    // records, which the later stable sorts keep for equal totals.
    void add(const std::optional<QString> &name)
    {
        if (!kpiFilled(name) || m_index.contains(*name))
            return;
        // The size before the append is the position the new record will take.
        m_index.insert(*name, m_records.size());
        K k;
        k.staffName = *name;
        m_records.append(k);
    }
    // The pointer leads into the record list, and a later add may move that list. All names are
    // therefore added before the first find.
    K *find(const QString &name)
    {
        const auto it = m_index.constFind(name);
        return it == m_index.constEnd() ? nullptr : &m_records[*it];
    }
    // Empties the list but not the index, so this must be the last call on the book.
    QList<K> take() { return std::move(m_records); }

private:
    QHash<QString, qsizetype> m_index;
    QList<K> m_records;
};

} // namespace

// Both ends are midnights, the end being the start of the last day. Quarter 2 starts in month (2 -
// 1) * 3 + 1 = 4 and gives 1 April to 30 June. An unknown type leaves the range as it was.
void calculateKpiDateRange(const QString &type, int month, int quarter, int year, KpiRange &range)
{
    // The last day is day 0 of the following month.
    const auto firstAndLast = [&range](QDate first, int months) {
        range.startDate = QDateTime(first, QTime(0, 0));
        range.endDate = QDateTime(first.addMonths(months).addDays(-1), QTime(0, 0));
    };
    if (type == u"Tháng") {
        firstAndLast(QDate(year, month, 1), 1);
    } else if (type == u"Quý") {
        firstAndLast(QDate(year, (quarter - 1) * 3 + 1, 1), 3);
    } else if (type == u"Năm") {
        firstAndLast(QDate(year, 1, 1), 12);
    }
}

QString kpiRangeText(const KpiRange &range)
{
    const QString pattern = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("Khoảng thời gian: ") + range.startDate.toString(pattern)
        + QStringLiteral(" - ") + range.endDate.toString(pattern);
}

QList<int> kpiYearOptions(int currentYear)
{
    QList<int> out;
    for (int y = currentYear; y >= currentYear - 10; --y)
        out.append(y);
    return out;
}

// The microseconds are kept beside the milliseconds, so two times within the same millisecond
// still compare in order.
std::optional<qint64> kpiInstant(const QString &text)
{
    const auto parsed = vx::data::value::parseIso(text);
    if (!parsed)
        return std::nullopt;
    return parsed->at.toMSecsSinceEpoch() * 1000 + parsed->microsecond;
}

qint64 kpiInstant(const QDateTime &at)
{
    return at.toMSecsSinceEpoch() * 1000;
}

bool inKpiPeriod(qint64 t, const KpiRange &range)
{
    return t > kpiInstant(range.startDate) - KpiDayUs && t < kpiInstant(range.endDate) + KpiDayUs;
}

// The added day lets in the whole last day: for May, 31 May 23:59 passes and 1 June 00:00 does
// not.
bool beforeKpiPeriodEnd(qint64 t, const KpiRange &range)
{
    return t < kpiInstant(range.endDate) + KpiDayUs;
}

// Takes names from all orders and customers without regard to a period, so a name offered here may
// have no KPI record in the chosen one.
QStringList kpiStaffNames(const QList<DonHangModel> &orders, const QList<KhachHangModel> &customers)
{
    QSet<QString> seen;
    for (const DonHangModel &o : orders)
        if (kpiFilled(o.nguoiTao))
            seen.insert(*o.nguoiTao);
    for (const KhachHangModel &c : customers)
        if (kpiFilled(c.nguoiDung))
            seen.insert(*c.nguoiDung);
    // A set has no fixed order, so the list is sorted before it is returned.
    QStringList out(seen.begin(), seen.end());
    // QString's ordering compares UTF-16 code units, not the locale.
    std::sort(out.begin(), out.end());
    return out;
}

QString kpiCurrency(double value)
{
    return vx::groupedNumber(vx::numtext::roundHalfAwayFromZero(value));
}

// Customers give l1 and l2, the first quotation of each customer name gives l3, and the lead time
// of the period's quotations gives l4 or l5. The staff filter does not touch the counting, only
// the finished lists.
TransactionKpis computeTransactionKpis(const QList<KhachHangModel> &allCustomers,
    const QList<KhachHangContactModel> &contacts, const QList<DonHangModel> &orders,
    const KpiRange &range, const std::optional<QString> &selectedStaff)
{
    const QList<const KhachHangModel *> customers = kpiCustomersUpToEnd(allCustomers, range);
    const QSet<QString> contactOwners = kpiContactOwners(contacts);

    // Holds only orders with a readable date in the period; later steps rely on that.
    QList<const DonHangModel *> periodOrders;
    for (const DonHangModel &o : orders) {
        if (!kpiFilled(o.ngay))
            continue;
        const auto t = kpiInstant(*o.ngay);
        if (!t) {
            qCWarning(lcKpi).noquote() << "Error parsing date: " + *o.ngay;
            continue;
        }
        if (inKpiPeriod(*t, range))
            periodOrders.append(&o);
    }

    // Customers' staff are entered before the orders' staff, which settles the order among equal
    // totals.
    KpiStaffBook<StaffTransactionKPI> book;
    for (const KhachHangModel *c : customers)
        book.add(c->nguoiDung);
    for (const DonHangModel *o : periodOrders)
        book.add(o->nguoiTao);

    for (const KhachHangModel *c : customers) {
        const KpiProfile p = kpiProfileOf(*c, contactOwners);
        // A customer without a staff name counts only if somebody in the book is really called
        // "Unknown".
        StaffTransactionKPI *k = book.find(c->nguoiDung.value_or(QStringLiteral("Unknown")));
        if (!k)
            continue;
        k->l1 += p.channel ? 1 : 0;
        k->l2 += p.complete ? 1 : 0;
    }

    // Keyed by order number and date. The "L3_" prefix used for first quotations lets one order
    // have both a first-quotation row and a lead-time row.
    OrderedMap<QString, TransactionDetail> details;

    // First quotations: every quotation ever, grouped by the name written on it.
    OrderedMap<QString, QList<const DonHangModel *>> groups;
    // Reads all orders and not just the period's, since an earlier quotation must rule out a later
    // one: a customer quoted in March and again in May adds nothing to l3 for May.
    for (const DonHangModel &o : orders) {
        if (o.trangThai != KpiQuotation || !kpiFilled(o.ngay))
            continue;
        const QString name = o.tenKhachHang ? *o.tenKhachHang : o.tenKhachHang2.value_or(QString());
        if (name.isEmpty())
            continue;
        groups[name].append(&o);
    }
    for (const auto &[name, quotes] : groups) {
        QList<std::pair<std::optional<qint64>, const DonHangModel *>> dated;
        for (const DonHangModel *o : quotes)
            dated.append({ kpiInstant(*o->ngay), o });
        // A date that does not read compares equal to every other.
        std::stable_sort(dated.begin(), dated.end(),
            [](const auto &a, const auto &b) { return a.first && b.first && *a.first < *b.first; });
        // A group is created only together with its first order, so there is always a first entry.
        const auto &[at, first] = dated.first();
        if (!at) {
            qCWarning(lcKpi).noquote() << "Error parsing first quote date for customer " + name
                    + ": invalid date " + *first->ngay;
            continue;
        }
        if (!inKpiPeriod(*at, range) || !kpiFilled(first->nguoiTao))
            continue;
        // This quotation is also one of the period's orders, so its creator is already in the
        // book.
        if (StaffTransactionKPI *k = book.find(*first->nguoiTao))
            ++k->l3;
        TransactionDetail d;
        d.orderNumber = first->soPhieu.value_or(QString());
        d.customerName = name;
        d.orderDate = kpiFromInstant(*at);
        d.staffName = *first->nguoiTao;
        d.status = first->trangThai.value_or(QString());
        d.isL3 = true;
        details[QStringLiteral("L3_") + first->soPhieu.value_or(QStringLiteral("null"))
            + QLatin1Char('_') + *first->ngay]
            = d;
    }

    // Delivery lead of the period's quotations.
    for (const DonHangModel *o : periodOrders) {
        // A quotation without a requested delivery date has no lead time and counts in neither l4
        // nor l5.
        if (o->trangThai != KpiQuotation || !kpiFilled(o->nguoiTao)
            || !kpiFilled(o->ngayYeuCauGiao))
            continue;
        const auto ordered = kpiInstant(*o->ngay);
        const auto delivery = kpiInstant(*o->ngayYeuCauGiao);
        // The order date was already read when the period's orders were chosen, so a failure here
        // comes from the delivery date.
        if (!ordered || !delivery) {
            qCWarning(lcKpi).noquote() << "Error parsing dates for order "
                    + o->soPhieu.value_or(QString()) + ": invalid date";
            continue;
        }
        // Whole 24-hour days, cut toward zero.
        const int days = int((*delivery - *ordered) / KpiDayUs);
        // From 1 March 08:00 to 11 April 00:00 is about 40.7 days, cut to 40, which still counts
        // as l5. A delivery before the order gives zero or negative days and falls in l5 as well.
        if (StaffTransactionKPI *k = book.find(*o->nguoiTao))
            (days > 40 ? k->l4 : k->l5) += 1;
        TransactionDetail d;
        d.orderNumber = o->soPhieu.value_or(QString());
        d.customerName = o->tenKhachHang ? *o->tenKhachHang : o->tenKhachHang2.value_or(QString());
        d.orderDate = kpiFromInstant(*ordered);
        d.deliveryDate = kpiFromInstant(*delivery);
        d.daysDiff = days;
        d.staffName = *o->nguoiTao;
        d.status = o->trangThai.value_or(QString());
        d.isL4 = days > 40;
        d.isL5 = days <= 40;
        details[o->soPhieu.value_or(QStringLiteral("null")) + QLatin1Char('_') + *o->ngay] = d;
    }

    TransactionKpis out;
    out.staff = book.take();
    out.details = details.values();
    // The detail rows are matched by the creator of the order, the same name that was credited
    // above.
    if (kpiHasStaffFilter(selectedStaff)) {
        out.staff.removeIf(
            [&](const StaffTransactionKPI &k) { return k.staffName != *selectedStaff; });
        out.details.removeIf(
            [&](const TransactionDetail &d) { return d.staffName != *selectedStaff; });
    }
    // Highest total first.
    std::stable_sort(out.staff.begin(), out.staff.end(),
        [](const StaffTransactionKPI &a, const StaffTransactionKPI &b) {
            return a.total() > b.total();
        });
    std::stable_sort(out.details.begin(), out.details.end(),
        [](const TransactionDetail &a, const TransactionDetail &b) {
            return a.orderDate > b.orderDate;
        });
    return out;
}

// Revenue counts completed orders within the period, while c1 and c2 count all completed orders up
// to its end. Customer counters d1 and d2 go to the customer's own staff member, but c1 and c2 go
// to the creator of the newest order.
CustomerKpis computeCustomerKpis(const QList<KhachHangModel> &allCustomers,
    const QList<KhachHangContactModel> &contacts, const QList<DonHangModel> &orders,
    const KpiRange &range, const std::optional<QString> &selectedStaff)
{
    const QList<const KhachHangModel *> customers = kpiCustomersUpToEnd(allCustomers, range);

    // KpiCompleted orders up to the period's end, with their instants.
    struct Done {
        const DonHangModel *order;
        qint64 at;
    };
    // Has no lower limit in time, so a customer's count covers the whole history up to the end of
    // the period.
    QList<Done> done;
    for (const DonHangModel &o : orders) {
        if (!kpiFilled(o.ngay) || o.trangThai != KpiCompleted)
            continue;
        const auto t = kpiInstant(*o.ngay);
        if (!t) {
            qCWarning(lcKpi).noquote() << "Error parsing date: " + *o.ngay;
            continue;
        }
        if (beforeKpiPeriodEnd(*t, range))
            done.append({ &o, *t });
    }
    const QSet<QString> contactOwners = kpiContactOwners(contacts);

    // The creators of completed orders come first here, then the customers' staff.
    KpiStaffBook<StaffCustomerKPI> book;
    for (const Done &d : done)
        book.add(d.order->nguoiTao);
    for (const KhachHangModel *c : customers)
        book.add(c->nguoiDung);

    // Revenue of the period. Every such order is among the completed ones
    // read above, so a parse failure was reported there already.
    for (const Done &d : done) {
        if (!kpiFilled(d.order->nguoiTao) || !inKpiPeriod(d.at, { range.startDate, range.endDate }))
            continue;
        if (StaffCustomerKPI *k = book.find(*d.order->nguoiTao)) {
            // A missing amount adds nothing, and each of the two sums is kept independently of the
            // other.
            if (d.order->tongTien)
                k->revenueBeforeTax += double(*d.order->tongTien);
            if (d.order->tongCong)
                k->invoiceRevenue += double(*d.order->tongCong);
        }
    }

    // The completed orders that name each customer, by either name.
    QHash<QString, QList<qsizetype>> byName;
    // Positions in the list of completed orders are stored, so each entry leads to both the order
    // and its instant.
    for (qsizetype i = 0; i < done.size(); ++i) {
        const DonHangModel &o = *done[i].order;
        if (o.tenKhachHang)
            byName[*o.tenKhachHang].append(i);
        // An order carrying the same name in both fields is entered once, otherwise it would count
        // twice for that customer.
        if (o.tenKhachHang2 && o.tenKhachHang2 != o.tenKhachHang)
            byName[*o.tenKhachHang2].append(i);
    }

    OrderedMap<QString, CustomerDetail> rows;
    for (const KhachHangModel *customer : customers) {
        const KhachHangModel &c = *customer;
        const QString name = c.tenDuAn.value_or(QString());
        const QString owner = c.nguoiDung.value_or(QStringLiteral("Unknown"));
        int count = 0;
        const Done *newest = nullptr;
        // Without a name there is nothing to match orders by, so the count stays 0 and no order is
        // credited.
        if (!name.isEmpty()) {
            QList<qsizetype> mine = byName.value(name);
            std::sort(mine.begin(), mine.end()); // table order, for equal dates
            count = int(mine.size());
            // Only a strictly later instant replaces the current choice, so among equal ones the
            // first in the table wins.
            for (qsizetype i : mine)
                if (!newest || done[i].at > newest->at)
                    newest = &done[i];
            if (newest) {
                // The customer's staff member steps in only when the newest order has no creator
                // at all.
                const QString credited = newest->order->nguoiTao ? *newest->order->nguoiTao : owner;
                if (StaffCustomerKPI *k = book.find(credited)) {
                    // The steps add up: a customer with four completed orders gives one c1 and one
                    // c2, a customer with two gives c1 alone.
                    ++k->c1;
                    if (count >= 3)
                        ++k->c2;
                }
            }
        }
        // Done before the test for an empty name, so a customer without a name still counts in d1
        // and d2 but gets no detail row.
        const KpiProfile p = kpiProfileOf(c, contactOwners);
        if (StaffCustomerKPI *k = book.find(owner)) {
            k->d1 += p.channel ? 1 : 0;
            k->d2 += p.complete ? 1 : 0;
        }
        if (name.isEmpty())
            continue;
        CustomerDetail d;
        d.customerName = name;
        d.customerType = c.phanLoai.value_or(QString());
        d.phone = c.soDienThoai.value_or(QString());
        d.channel = c.kenhTiepCan.value_or(QString());
        d.completedOrders = count;
        if (newest)
            d.lastOrderDate = kpiFromInstant(newest->at);
        // Rows carry the customer's staff member, so under a staff filter a row can show c1 or c2
        // that was credited to someone else, the creator of the newest order.
        d.staffName = owner;
        d.isC1 = count >= 1;
        d.isC2 = count >= 3;
        d.isD1 = p.channel;
        d.isD2 = p.complete;
        // Rows are keyed by name: when two customers share one, the later row takes the place of
        // the earlier, though both were counted.
        rows[name] = d;
    }

    CustomerKpis out;
    out.staff = book.take();
    out.details = rows.values();
    if (kpiHasStaffFilter(selectedStaff)) {
        out.staff.removeIf(
            [&](const StaffCustomerKPI &k) { return k.staffName != *selectedStaff; });
        out.details.removeIf(
            [&](const CustomerDetail &d) { return d.staffName != *selectedStaff; });
    }
    std::stable_sort(out.staff.begin(), out.staff.end(),
        [](const StaffCustomerKPI &a, const StaffCustomerKPI &b) { return a.total() > b.total(); });
    // Customers with the most completed orders come first, and equal counts keep their earlier
    // order.
    std::stable_sort(out.details.begin(), out.details.end(),
        [](const CustomerDetail &a, const CustomerDetail &b) {
            return a.completedOrders > b.completedOrders;
        });
    return out;
}

} // namespace vx::hotel::trends
