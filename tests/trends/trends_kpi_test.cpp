// The staff KPI dashboard: its period range and tests, the customer and
// transaction indicators, and the screen over the local tables.

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QRegularExpression>
#include <map>
#include <sqlite3.h>

#include "hotel/trends/hs_xuhuongkpi.h"
#include "hotel/trends/kpi_indicators.h"
#include "trends_screen_fixture.h"

namespace vx::test::trends {
namespace {

using vx::data::DateTime;
using vx::data::DonHangModel;
using vx::data::KhachHangContactModel;
using vx::data::KhachHangModel;

// Checks the KPI figures in layers: first the period and formatting helpers, then the two
// aggregations over model rows built in memory, then the screen over SQL rows inserted by the
// test. June 2024 is the shared period, so dates in the fixtures sit on or near its edges. The
// screen tests fill the tables, push a screen, wait for its loads to end and then read the cells,
// since loading finishes later than the call that starts it. The last group runs one fixture of
// awkward rows through a comparison with a recorded text, a count of table reads and a failed
// read.
tr::KpiRange kpiJune2024()
{
    tr::KpiRange r;
    tr::calculateKpiDateRange("Tháng", 6, 1, 2024, r);
    return r;
}

// The period type decides which of the three numbers matter. Month, quarter and year are passed in
// every call, but the rows below carry misleading values in the unused ones to show that they have
// no effect.
TEST(KpiPeriod, RangeByTypeMonthQuarterAndYear)
{
    // February appears for 2024 and 2023 to cover the leap day. The quarter rows pass month 5 yet
    // expect January to March and October to December, so only the quarter counts there: quarter 4
    // starts in month 10. The year row ignores both month 5 and quarter 2.
    const struct {
        const char *type;
        int month, quarter, year;
        const char *text;
    } cases[] = {
        { "Tháng", 2, 1, 2024, "Khoảng thời gian: 01/02/2024 - 29/02/2024" },
        { "Tháng", 2, 1, 2023, "Khoảng thời gian: 01/02/2023 - 28/02/2023" },
        { "Tháng", 12, 1, 2024, "Khoảng thời gian: 01/12/2024 - 31/12/2024" },
        { "Quý", 5, 1, 2024, "Khoảng thời gian: 01/01/2024 - 31/03/2024" },
        { "Quý", 5, 4, 2024, "Khoảng thời gian: 01/10/2024 - 31/12/2024" },
        { "Năm", 5, 2, 2024, "Khoảng thời gian: 01/01/2024 - 31/12/2024" },
    };
    for (const auto &c : cases) {
        tr::KpiRange r;
        tr::calculateKpiDateRange(QString::fromUtf8(c.type), c.month, c.quarter, c.year, r);
        EXPECT_EQ(tr::kpiRangeText(r), QString::fromUtf8(c.text)) << c.type << c.month << c.quarter;
        EXPECT_EQ(r.startDate.time(), QTime(0, 0));
        // Comparing an instant directly with endDate would lose nearly all of the last day: 30
        // June 10:00 is later than 30 June 00:00. The period tests below therefore have to reach
        // one day past this value.
        EXPECT_EQ(r.endDate.time(), QTime(0, 0)) << "midnight starting the last day";
    }
    // The range is an output argument, so it is filled with June first. With an empty range an
    // unknown type could not be told apart from one that clears the result.
    tr::KpiRange kept = kpiJune2024();
    tr::calculateKpiDateRange("Tuần", 1, 1, 2020, kept);
    EXPECT_EQ(tr::kpiRangeText(kept), "Khoảng thời gian: 01/06/2024 - 30/06/2024")
        << "an unknown type changes nothing";
    // Eleven years, the given one first and then back to ten years earlier. The year box of the
    // screen shows the same count and the same first entry.
    EXPECT_EQ(tr::kpiYearOptions(2024),
        (QList<int> { 2024, 2023, 2022, 2021, 2020, 2019, 2018, 2017, 2016, 2015, 2014 }));
}

// Being in the period means later than midnight one day before the start and earlier than midnight
// after the last day, both ends excluded. For June that is the open span from 31 May 00:00 to 1
// July 00:00. So 31 May 10:00 counts as June, while 31 May at exactly midnight does not.
TEST(KpiPeriod, PeriodTestsAreExactToTheMicrosecond)
{
    const tr::KpiRange june = kpiJune2024();
    // The second flag drops the lower limit and keeps the upper one, which is why 2020-01-01 is
    // outside the period but before its end. The rows one microsecond from midnight fail if either
    // limit becomes inclusive or is compared in whole days.
    const struct {
        const char *text;
        bool in, beforeEnd;
    } cases[] = {
        { "2024-06-30", true, true },
        { "2024-07-01", false, false },
        { "2024-05-31 10:00", true, true },
        { "2024-05-31", false, true },
        { "2024-05-31T00:00:00.000001", true, true },
        { "2024-06-30T23:59:59.999999", true, true },
        { "2024-07-01T00:00:00.000000", false, false },
        { "2020-01-01", false, true },
        { "2024-06-30T17:30:00Z", false, false }, // 00:30 on 1 July in the tests' zone (UTC+7)
        { "2024-06-30T16:59:59Z", true, true },
    };
    for (const auto &c : cases) {
        // Text without a zone is read as local time, while a trailing Z is converted first, so
        // 17:30Z on 30 June falls in July. The assertion must stop the test here because the
        // optional is dereferenced just below.
        const auto t = tr::kpiInstant(QString::fromLatin1(c.text));
        ASSERT_TRUE(t.has_value()) << c.text;
        EXPECT_EQ(tr::inKpiPeriod(*t, june), c.in) << c.text;
        EXPECT_EQ(tr::beforeKpiPeriodEnd(*t, june), c.beforeEnd) << c.text;
    }
    // Day-first text and empty text both give no instant rather than a default date. The
    // aggregations depend on this to leave out rows whose dates cannot be read.
    EXPECT_FALSE(tr::kpiInstant("30/06/2024").has_value());
    EXPECT_FALSE(tr::kpiInstant("").has_value());
}

TEST(KpiFormat, CurrencyAndStaffNames)
{
    EXPECT_EQ(tr::kpiCurrency(1500000), "1.500.000");
    EXPECT_EQ(tr::kpiCurrency(0), "0");
    EXPECT_EQ(tr::kpiCurrency(1499.5), "1.500");
    EXPECT_EQ(tr::kpiCurrency(-1499.5), "-1.500");
    // Past 64 bits the figure stops at the largest one, never wraps.
    EXPECT_EQ(tr::kpiCurrency(1e300), "9.223.372.036.854.775.807");

    // Names are gathered from order creators and customer owners together. The repeated order and
    // the empty creator check that duplicates collapse and blank names are dropped.
    DonHangModel a, b, none;
    a.nguoiTao = "an";
    b.nguoiTao = QString::fromUtf8("Đức");
    none.nguoiTao = "";
    KhachHangModel c, d;
    c.nguoiDung = "binh";
    d.nguoiDung = QString::fromUtf8("Bình");
    // The order is by character code, not by alphabet or locale: capital B comes before small a,
    // and Đ, which lies outside ASCII, comes after both. Bình and binh stay two people because
    // case and accents count.
    EXPECT_EQ(tr::kpiStaffNames({ a, b, none, a }, { c, d }),
        (QStringList { QString::fromUtf8("Bình"), "an", "binh", QString::fromUtf8("Đức") }));
}

// Defaults for phone and type make a customer complete in those two fields, so a test passes them
// only when it wants a gap. An absent value stays absent, which the callers use as a case distinct
// from blank text.
KhachHangModel kpiCustomer(const char *uid, std::optional<QString> owner,
    std::optional<QString> name, std::optional<QString> channel, std::optional<QDate> created,
    std::optional<QString> phone = QStringLiteral("0901"),
    std::optional<QString> type = QStringLiteral("Khách sạn"))
{
    KhachHangModel k;
    k.uid = QString::fromLatin1(uid);
    k.nguoiDung = owner;
    k.tenDuAn = name;
    k.kenhTiepCan = channel;
    // Without a date the field is left unset. Storing some default day instead would turn the
    // customer with no creation date into one created in a definite period.
    if (created)
        k.ngayKhoiTao = DateTime::localMidnight(*created);
    k.soDienThoai = phone;
    k.phanLoai = type;
    return k;
}

// The day and the delivery date are kept as text, so a test can pass a time, a zone or something
// unreadable. The delivery argument comes before the second name; to give just a second name, pass
// nullopt for delivery first.
DonHangModel kpiOrder(const char *soPhieu, const char *creator, const char *day, const char *status,
    std::optional<QString> name, std::optional<QString> delivery = std::nullopt,
    std::optional<QString> name2 = std::nullopt)
{
    DonHangModel o;
    o.soPhieu = QString::fromLatin1(soPhieu);
    o.nguoiTao = QString::fromUtf8(creator);
    o.ngay = QString::fromLatin1(day);
    o.trangThai = QString::fromUtf8(status);
    o.tenKhachHang = name;
    o.tenKhachHang2 = name2;
    o.ngayYeuCauGiao = delivery;
    return o;
}

// The link to a customer is held in boPhan, which takes the customer's uid. A contact built for
// "A" therefore belongs to the customer whose uid is "A".
KhachHangContactModel kpiContact(const char *owner)
{
    KhachHangContactModel c;
    c.boPhan = QString::fromLatin1(owner);
    return c;
}

// Each input row below is there for one rule, and the expected numbers can be rebuilt from them by
// hand. Changing a row usually moves a staff count, the number of detail rows and the filtered
// results together.
TEST(KpiTransactions, ChannelCompletenessFirstQuotationsAndDeliveryLead)
{
    const QDate old(2020, 1, 1);
    // Of these, A and B alone give their owners a channel count: C is blank after trimming, D has
    // no owner, E is created on 1 July and F has no date. B then fails the completeness count
    // because its phone is empty, although it has a contact.
    const QList<KhachHangModel> customers {
        kpiCustomer("A", "an", "KS An", "Zalo", old),
        kpiCustomer(
            "B", "binh", "KS Bình", "Web", old, QStringLiteral("")), // no phone: channel only
        kpiCustomer("C", "an", "KS Cúc", " ", old), // blank channel
        kpiCustomer("D", std::nullopt, "KS Dạ", "Zalo", old), // no owner: nobody
        kpiCustomer("E", "binh", "KS Em", "Zalo", QDate(2024, 7, 1)), // created after the period
        kpiCustomer("F", "binh", "KS Phố", "Zalo", std::nullopt), // no creation date
    };
    const QList<KhachHangContactModel> contacts { kpiContact("A"), kpiContact("B"),
        kpiContact("E") };
    const char *q = "Báo giá";
    // First quotations are found per customer name over the whole history and then tested against
    // the period. Q0 in May therefore takes the first place of KS Bình away from Q3. Q5 is no
    // longer a quotation, so Q6 becomes the first for KS Cúc, found through its second name. The
    // doubled and trailing spaces in Q4 make it another customer with its own first quotation.
    const QList<DonHangModel> orders {
        kpiOrder("Q0", "binh", "2024-05-20", q, "KS Bình", ""), // first quote before the period
        kpiOrder("Q1", "an", "2024-06-01", q, "KS An", "2024-07-11"), // 40 days
        kpiOrder("Q2", "an", "2024-06-02", q, "KS An", "2024-07-13"), // 41 days, not a first quote
        kpiOrder(
            "Q3", "binh", "2024-06-03 23:00", q, "KS Bình", "2024-07-13 01:00"), // 39 days 2 hours
        kpiOrder("Q4", "binh", "2024-06-05", q, "KS  Bình ",
            "2024-06-01"), // written differently; before the order
        kpiOrder("Q5", "an", "2024-04-01", "Hoàn thành", "KS Cúc"), // a quote since changed
        kpiOrder("Q6", "an", "2024-06-10", q, std::nullopt, std::nullopt, "KS Cúc"),
        kpiOrder("Q7", "cuong", "2024-06-15", q, "KS Dạ", "2024-06-20"),
        kpiOrder("Q8", "an", "2024-07-01", q, "KS Em", "2024-07-02"), // after the period
        kpiOrder("Q9", "an", "2024-06-20", q, "KS Phố", "2024-06-25"),
        kpiOrder("Q9", "an", "2024-06-20", q, "KS Phố", "2024-08-10"), // same key: replaces the row
        kpiOrder("Q10", "an", "2024-06-21", q, "KS An", "not a date"),
    };
    const tr::TransactionKpis all
        = tr::computeTransactionKpis(customers, contacts, orders, kpiJune2024(), std::nullopt);
    ASSERT_EQ(all.staff.size(), 3);
    // The three first quotations are Q1, Q6 and Q9. The last two numbers split the delivery lead
    // between 40 and 41 days: Q2 with 41 and the second Q9 with 51 go to the fourth, Q1 with 40
    // and the first Q9 with 5 go to the fifth. Both Q9 rows are counted here, although the details
    // keep one of them.
    EXPECT_EQ(all.staff[0], (tr::StaffTransactionKPI { "an", 1, 1, 3, 2, 2 }));
    // Q4 is the one first quotation. Q3 with 39 days and Q4 with -4 days both land in the last
    // number, since a delivery before the order is still below the limit.
    EXPECT_EQ(all.staff[1], (tr::StaffTransactionKPI { "binh", 1, 0, 1, 0, 2 }));
    EXPECT_EQ(all.staff[2], (tr::StaffTransactionKPI { "cuong", 0, 0, 1, 0, 1 }));
    for (const auto &k : all.staff)
        EXPECT_LE(k.l2, k.l1) << k.staffName.toStdString();

    // Five first-quotation rows (Q1, Q4, Q6, Q7, Q9) and six delivery rows (Q1, Q2, Q3, Q4, Q7,
    // Q9). One order can thus give two rows, while the repeated Q9 overwrites its earlier delivery
    // row instead of adding a third.
    ASSERT_EQ(all.details.size(), 11);
    // Q10 is a day newer but yields no row: KS An already has Q1 as its first quotation, and its
    // delivery text is not a date.
    EXPECT_EQ(all.details.first().orderDate.date(), QDate(2024, 6, 20)) << "newest first";
    int l3 = 0;
    for (const auto &d : all.details) {
        l3 += d.isL3;
        // A first-quotation row carries no delivery data even when the order has some. Q1, Q4, Q7
        // and Q9 have that in their separate delivery rows, which is why the checks below also
        // look at isL3.
        if (d.isL3) {
            EXPECT_FALSE(d.deliveryDate.has_value());
            EXPECT_FALSE(d.daysDiff.has_value());
            EXPECT_NE(d.orderNumber, "Q2");
            EXPECT_NE(d.orderNumber, "Q3") << "KS Bình's first quote is Q0, before the period";
        }
        if (d.orderNumber == "Q9" && !d.isL3) {
            // From 20 June to 10 August is 51 days. The replaced row would have shown 5, so this
            // also proves that the later of two rows with one number wins.
            EXPECT_EQ(d.daysDiff, 51);
            EXPECT_TRUE(d.isL4);
        }
        // The lead is counted in full 24-hour days and the rest is cut off. From 3 June 23:00 to
        // 13 July 01:00 is 39 days and 2 hours, where subtracting calendar dates would give 40.
        if (d.orderNumber == "Q3")
            EXPECT_EQ(d.daysDiff, 39);
        if (d.orderNumber == "Q4" && !d.isL3) {
            EXPECT_EQ(d.daysDiff, -4);
            EXPECT_TRUE(d.isL5);
        }
        if (d.orderNumber == "Q6") {
            EXPECT_TRUE(d.isL3);
            EXPECT_EQ(d.customerName, "KS Cúc");
        }
    }
    EXPECT_EQ(l3, 5);

    // The filter goes by creator for orders. Three detail rows remain: the delivery of Q3, and
    // both the first quotation and the delivery of Q4.
    const tr::TransactionKpis binh
        = tr::computeTransactionKpis(customers, contacts, orders, kpiJune2024(), "binh");
    ASSERT_EQ(binh.staff.size(), 1);
    EXPECT_EQ(binh.staff[0].staffName, "binh");
    EXPECT_EQ(binh.details.size(), 3);
    // A name with no rows gives empty lists, not a staff line full of zeros.
    const tr::TransactionKpis nobody
        = tr::computeTransactionKpis(customers, contacts, orders, kpiJune2024(), "zed");
    EXPECT_TRUE(nobody.staff.isEmpty());
    EXPECT_TRUE(nobody.details.isEmpty());
}

// Two time rules meet here. Completed orders are counted from any time up to the period's end,
// while revenue is added only for orders inside the period. An order from March can thus raise a
// customer's order count and leave the money untouched.
TEST(KpiCustomers, CompletedOrdersCreditTheNewestCreatorAndRevenueStaysInThePeriod)
{
    const QDate old(2023, 1, 1);
    // K1 and K3 share a name, and orders refer to customers by name, so both receive the same
    // three completed orders. The staff counts take them as two customers, but the details are
    // keyed by name and keep one row.
    QList<KhachHangModel> customers {
        kpiCustomer("K1", "an", "KS Một", "Zalo", old),
        kpiCustomer("K2", "binh", "KS Hai", "", old),
        kpiCustomer("K3", "binh", "KS Một", std::nullopt, old), // same name: its row replaces K1's
        kpiCustomer("K4", std::nullopt, "KS Bốn", "Web", old),
        kpiCustomer("K5", "an", std::nullopt, "Web", old), // no name: no row, D1 still
        kpiCustomer("K6", "an", "KS Sáu", "Web", QDate(2024, 7, 1)), // created after the period
    };
    const QList<KhachHangContactModel> contacts { kpiContact("K1"), kpiContact("K5") };
    const char *done = "Hoàn thành";
    // O3 reaches KS Một through its second name, and being the newest it decides who gets the
    // credit. Status is compared exactly, so the lower-case text in O5 does not count, and O7
    // drops out because its day cannot be read.
    QList<DonHangModel> orders {
        kpiOrder("O1", "cuong", "2024-03-01", done, "KS Một"),
        kpiOrder("O2", "an", "2024-06-10", done, "KS Một"),
        kpiOrder("O3", "dung", "2024-06-20", done, "Khác", std::nullopt, "KS Một"),
        kpiOrder("O4", "an", "2024-07-02", done, "KS Hai"), // after the period
        kpiOrder("O5", "an", "2024-06-11", "hoàn thành", "KS Hai"), // not exactly completed
        kpiOrder("O6", "binh", "2024-05-05", done, "KS Hai"),
        kpiOrder("O7", "an", "ngày 5", done, "KS Hai"), // unreadable
    };
    // The indexes follow the list above, so orders[0] is O1 and orders[3] is O4. The two amounts
    // differ to catch a swap of the revenue columns, and O3 has no tongTien, which must add
    // nothing.
    orders[0].tongTien = 1000000;
    orders[0].tongCong = 1100000;
    orders[1].tongTien = 1500000;
    orders[1].tongCong = 1650000;
    orders[2].tongCong = 500000;
    orders[3].tongTien = 9000000;

    const tr::CustomerKpis all
        = tr::computeCustomerKpis(customers, contacts, orders, kpiJune2024(), std::nullopt);
    ASSERT_EQ(all.staff.size(), 4);
    // Both customers named KS Một go to dung, whose O3 of 20 June is later than O1 and O2. That
    // gives 2 and 2, although neither customer is owned by dung. The lines are expected by the sum
    // of their four counts, largest first: 4, 3, 1, 0.
    EXPECT_EQ(all.staff[0], (tr::StaffCustomerKPI { "dung", 2, 2, 0, 0, 0, 500000 }));
    // The 2 comes from K1 and K5, which have a channel; K6 is too late. Only K1 makes the next
    // number, since K5 has a contact but no name. The money is from O2 alone because O4 falls in
    // July.
    EXPECT_EQ(all.staff[1], (tr::StaffCustomerKPI { "an", 0, 0, 2, 1, 1500000, 1650000 }));
    // O6 from May is enough for this count, but it lies before June and so brings no revenue.
    EXPECT_EQ(all.staff[2], (tr::StaffCustomerKPI { "binh", 1, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(all.staff[3], (tr::StaffCustomerKPI { "cuong", 0, 0, 0, 0, 0, 0 }))
        << "revenue only in the period";

    // Six customers leave three rows: K1 and K3 merge, K5 has no name to show and K6 is created
    // after the period. Rows with more completed orders come first, here 3, 1 and 0.
    ASSERT_EQ(all.details.size(), 3);
    EXPECT_EQ(all.details[0].customerName, "KS Một");
    EXPECT_EQ(all.details[0].completedOrders, 3);
    EXPECT_EQ(all.details[0].staffName, "binh") << "the later customer's row";
    EXPECT_EQ(all.details[0].lastOrderDate->date(), QDate(2024, 6, 20));
    EXPECT_TRUE(all.details[0].isC2);
    // The merged row takes its owner and marks from K3, which has no channel. K1 does have one and
    // is counted for an above, so marks in the details need not add up to the staff counts.
    EXPECT_FALSE(all.details[0].isD1);
    EXPECT_EQ(all.details[1].customerName, "KS Hai");
    EXPECT_EQ(all.details[1].completedOrders, 1);
    EXPECT_EQ(all.details[2].customerName, "KS Bốn");
    // A missing owner is shown under a placeholder in the details but gets no staff line, so the
    // four staff lines above do not include it.
    EXPECT_EQ(all.details[2].staffName, "Unknown");
    EXPECT_FALSE(all.details[2].lastOrderDate.has_value());
    EXPECT_TRUE(all.details[2].isD1);

    const tr::CustomerKpis binh
        = tr::computeCustomerKpis(customers, contacts, orders, kpiJune2024(), "binh");
    ASSERT_EQ(binh.staff.size(), 1);
    // The details are filtered by the row's owner, not by who earned the credit: KS Một stays with
    // binh although dung has its newest order.
    ASSERT_EQ(binh.details.size(), 2) << "the Unknown row is hidden";
    EXPECT_EQ(binh.details[1].customerName, "KS Hai");
}

// ---------------------------------------------------------------- screen

class KpiScreen : public TrendScreenTest {
protected:
    // The same total is bound to both amount columns, so the two revenue columns of the screen
    // agree in these tests. An invalid QVariant as total stores NULL.
    void addKpiOrder(const QString &soPhieu, const QString &creator, const QString &day,
        const QString &status, const QString &customer, const QVariant &total)
    {
        sql(QStringLiteral("INSERT INTO donhang (soPhieu, nguoiTao, ngay, trangThai, tenKhachHang, "
                           "tongTien, tongCong) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { soPhieu, creator, day, status, customer, total, total });
    }
    // Phone, type and creation day are fixed so that a customer is complete apart from its contact
    // and channel, and exists before the 2024 periods used with this helper.
    void addKpiCustomer(
        const QString &uid, const QString &owner, const QString &name, const QString &channel)
    {
        sql(QStringLiteral("INSERT INTO KhachHang (uid, nguoiDung, tenDuAn, kenhTiepCan, "
                           "soDienThoai, phanLoai, "
                           "ngayKhoiTao) VALUES (?, ?, ?, ?, '0901', 'Khách sạn', '2023-01-01')"),
            { uid, owner, name, channel });
    }
    // The records' cells; the per-staff grids have their header as row 0.
    static QStringList column(QTableView *t, int c)
    {
        QStringList out;
        // A visible horizontal header means row 0 is already data. The grids that draw their
        // header as ordinary cells hide it, and reading from row 0 there would put the title among
        // the values.
        for (int r = t->horizontalHeader()->isVisible() ? 0 : 1; r < t->model()->rowCount(); ++r)
            out << t->model()->index(r, c).data().toString();
        return out;
    }
};

// Drives one screen through a chain of choices, each starting from what the previous one left.
// Range labels are checked right after a choice without waiting, while table contents are read
// after a wait.
TEST_F(KpiScreen, ControlsRecomputeTheRangeAndReloadTheTables)
{
    // The orders are created by people who do not own the customers. Credit for O1 therefore goes
    // to an and leaves binh with the counts that come from customer data alone.
    addKpiCustomer("K1", "binh", "KS Một", "Zalo");
    addKpiCustomer("K2", "an", "KS Hai", "");
    sql("INSERT INTO KhachHangContact (uid, boPhan) VALUES ('c1', 'K1')");
    addKpiOrder("O1", "an", "2024-06-03", "Hoàn thành", "KS Một", 1500000);
    addKpiOrder("O2", "cuong", "2024-02-03", "Hoàn thành", "KS Hai", 200000);
    addKpiOrder("O3", "an", "2024-06-04", "Báo giá", "KS Ba", QVariant());

    auto *screen = new HSXuHuongKPIScreen;
    showPage(screen);
    ASSERT_TRUE(
        waitUntil([&] { return !screen->state().isLoading && screen->state().selectedStaff; }));
    // The list joins both sources: binh occurs only as an owner and cuong only as a creator. The
    // entry for all staff is put in front of the sorted names.
    EXPECT_EQ(screen->state().staffOptions, (QStringList { "Tất cả", "an", "binh", "cuong" }));
    EXPECT_EQ(screen->state().selectedQuarter, 2);
    EXPECT_EQ(screen->rangeLabel()->text(), "Khoảng thời gian: 01/06/2024 - 30/06/2024");
    EXPECT_EQ(screen->yearBox()->count(), 11);
    EXPECT_EQ(screen->yearBox()->itemText(0), "2024");
    EXPECT_EQ(screen->slotBox()->currentText(), "Tháng 6");
    // binh: D1 and D2; an and cuong: one C1 each, in creation order.
    EXPECT_EQ(column(screen->customerStaffTable(), 0), (QStringList { "binh", "an", "cuong" }));
    EXPECT_EQ(column(screen->customerStaffTable(), 5), (QStringList { "2", "1", "1" }));
    // Cuong's order from February still counts as a completed one but shows 0 here, because June
    // is selected. The year view below brings in its 200.000.
    EXPECT_EQ(column(screen->customerStaffTable(), 6), (QStringList { "0", "1.500.000", "0" }));
    EXPECT_EQ(screen->customerStaffTable()->columnWidth(0), 150);
    EXPECT_EQ(screen->customerStaffTable()->columnWidth(6), 120);
    EXPECT_EQ(screen->transactionStaffTable()->columnWidth(3), 100);
    screenshot("kpi_customers");

    screen->choosePeriodType("Năm");
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
    EXPECT_EQ(screen->rangeLabel()->text(), "Khoảng thời gian: 01/01/2024 - 31/12/2024");
    EXPECT_FALSE(screen->slotBox()->isVisible());
    EXPECT_EQ(
        column(screen->customerStaffTable(), 7), (QStringList { "0", "1.500.000", "200.000" }));
    // No wait is needed for the label, which follows the choice at once. It also shows that month
    // and quarter survive while the year view hides their box.
    screen->choosePeriodType("Tháng");
    EXPECT_EQ(screen->rangeLabel()->text(), "Khoảng thời gian: 01/06/2024 - 30/06/2024")
        << "the month kept";
    EXPECT_TRUE(screen->slotBox()->isVisible());
    screen->choosePeriodType("Quý");
    EXPECT_EQ(screen->rangeLabel()->text(), "Khoảng thời gian: 01/04/2024 - 30/06/2024");
    EXPECT_EQ(screen->slotBox()->currentText(), "Quý 2");

    // Choosing a person must leave the period alone, hence the second look at the label. The wait
    // also covers the loads started by the two quick period changes before it.
    screen->chooseStaff("an");
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
    EXPECT_EQ(screen->rangeLabel()->text(), "Khoảng thời gian: 01/04/2024 - 30/06/2024");
    EXPECT_EQ(column(screen->customerStaffTable(), 0), QStringList { "an" });
    screen->tabs()->setCurrentIndex(1);
    EXPECT_EQ(column(screen->transactionStaffTable(), 0), QStringList { "an" });
    EXPECT_EQ(column(screen->transactionDetailTable(), 0), QStringList { "O3" });
    EXPECT_EQ(column(screen->transactionDetailTable(), 3), QStringList { "N/A" });
    // A mark is stored three ways: a bool in UserRole, the tick as display text and its colour as
    // a brush. O3 has no delivery date, so it appears once, as a first quotation.
    const QModelIndex mark = screen->transactionDetailTable()->model()->index(0, 7);
    EXPECT_EQ(mark.data(Qt::UserRole).toBool(), true);
    EXPECT_EQ(mark.data().toString(), "✔");
    EXPECT_EQ(mark.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0x21, 0x96, 0xF3));
    screenshot("kpi_transactions");
}

// Guards against a widget per cell or per row. Such a table would look the same with 5 records but
// become slow and heavy with 500.
TEST_F(KpiScreen, DetailTablesHoldTheSameWidgetsForFiveOrFiveHundredRecords)
{
    // Clears both tables so that each call starts from its own number of records. Names are unique
    // because rows with one customer name would merge and the row counts would fall short. Checks
    // in here use EXPECT, since ASSERT cannot return from a lambda that yields a value.
    const auto widgetsFor = [&](int records) {
        sql("DELETE FROM KhachHang");
        sql("DELETE FROM DonHang");
        for (int i = 0; i < records; ++i) {
            const QString name = QStringLiteral("KS số %1").arg(i);
            addKpiCustomer(QStringLiteral("K%1").arg(i), "an", name, "Zalo");
            addKpiOrder(QStringLiteral("O%1").arg(i), "an", "2024-06-04", "Báo giá", name, 1000);
        }
        auto *screen = new HSXuHuongKPIScreen;
        showPage(screen);
        EXPECT_TRUE(waitUntil(
            [&] { return !screen->state().isLoading && screen->state().selectedStaff; }));
        // The second tab is opened and events are processed before counting, so that widgets made
        // on first display are part of the total.
        screen->tabs()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QAbstractItemModel *customers = screen->customerDetailTable()->model();
        QAbstractItemModel *orders = screen->transactionDetailTable()->model();
        EXPECT_EQ(customers->rowCount(), records);
        EXPECT_EQ(orders->rowCount(), records);
        const QModelIndex name = customers->index(records - 1, 0);
        // The tooltip is rich text, so it is turned back to plain text for the comparison.
        // Unescaped characters in a name would be lost as markup and break the equality.
        EXPECT_EQ(QTextDocumentFragment::fromHtml(name.data(Qt::ToolTipRole).toString()).toPlainText(),
            name.data().toString());
        EXPECT_EQ(customers->index(0, 7).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // The search starts at this screen and goes down through all levels, so widgets of the
        // screen from the earlier call do not enter the count.
        return screen->findChildren<QWidget *>().size();
    };
    const qsizetype few = widgetsFor(5);
    EXPECT_EQ(widgetsFor(500), few);
}

// The tables' own column and row sizes must equal those of a fit that measures the cells through
// Qt. A shortcut that picks the longest string by letter count would fail on the names chosen
// here.
TEST_F(KpiScreen, DetailTablesFitTheirTextsAsAFitOverEveryCellWould)
{
    // The widest names sit among ordinary ones and are not the longest in
    // letters; one name breaks its line, one is decomposed, one has an emoji.
    const QStringList odd { QStringLiteral("ĐẶNG THỊ ỬNG WWW MMM"),
        QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"), QStringLiteral("KS Hoa\nSen Vàng"),
        QStringLiteral("Khách sạn Nguyễn").normalized(QString::NormalizationForm_D),
        QStringLiteral("KS 🌸 Sen"), QStringLiteral("đ") };
    // The unusual names go to records 3, 10, 17, 24, 31 and 38, because i % 7 == 3 there and i / 7
    // runs from 0 to 5. Keep the loop at 39 or beyond, or the last of the six is never used.
    for (int i = 0; i < 40; ++i) {
        const QString name = i % 7 == 3 && i / 7 < odd.size() ? odd[i / 7]
                                                              : QStringLiteral("KS số %1").arg(i);
        addKpiCustomer(QStringLiteral("K%1").arg(i), i % 3 ? "an" : "Bình", name,
            i % 4 ? "Zalo" : "");
        addKpiOrder(QStringLiteral("O%1").arg(i), i % 5 ? "an" : "Nguyễn Văn Đức", "2024-06-04",
            "Báo giá", name, 1000);
    }
    auto *screen = new HSXuHuongKPIScreen;
    showPage(screen);
    ASSERT_TRUE(
        waitUntil([&] { return !screen->state().isLoading && screen->state().selectedStaff; }));
    QCoreApplication::processEvents();
    screenshot("kpi_fitted_customers");
    // Each tab is shown and given time for its layout before sizes are taken, as a table that was
    // never displayed may not have its final ones.
    screen->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    screenshot("kpi_fitted_transactions");
    for (QTableView *t : { screen->customerDetailTable(), screen->transactionDetailTable() }) {
        ASSERT_EQ(t->model()->rowCount(), 40) << t->objectName().toStdString();
        const TableSizes fitted = tableSizes(t);
        EXPECT_EQ(fitted, tableSizesFittedByQt(t, true)) << t->objectName().toStdString();
        // Record 17 holds the name with the line break (17 / 7 is 2). This relies on equal rows
        // keeping their insertion order in both tables, so that record and row numbers match.
        EXPECT_GT(fitted.heights[17], fitted.heights[0]) << "the broken name takes two lines";
    }
}

// With no records the per-staff grids keep their one header row, since it is part of their
// content, whereas the detail models report no rows at all.
TEST_F(KpiScreen, EmptyTablesShowOnlyHeaderRows)
{
    auto *screen = new HSXuHuongKPIScreen;
    showPage(screen);
    ASSERT_TRUE(
        waitUntil([&] { return !screen->state().isLoading && screen->state().selectedStaff; }));
    EXPECT_EQ(screen->state().staffOptions, QStringList { "Tất cả" });
    for (QTableWidget *t : { screen->customerStaffTable(), screen->transactionStaffTable() }) {
        ASSERT_EQ(t->rowCount(), 1) << "the header row only";
        EXPECT_EQ(t->item(0, 0)->text(), "Nhân viên");
    }
    EXPECT_EQ(
        screen->transactionStaffTable()->item(0, 3)->text(), "L3\n(Báo giá lần đầu trong kỳ)");
    EXPECT_EQ(screen->customerStaffTable()->item(0, 7)->text(), "Doanh thu\nhóa đơn");
    for (QTableView *t : { screen->customerDetailTable(), screen->transactionDetailTable() })
        EXPECT_EQ(t->model()->rowCount(), 0) << t->objectName().toStdString();
}


// Every statement the screen's connection runs, counted by the table it
// reads from.
class KpiReadCount {
public:
    // SQLite keeps one trace callback per connection, so this replaces any set before. The
    // object's address is handed over as context, and the object must stay in place until the
    // destructor removes the trace.
    explicit KpiReadCount(sqlite3 *db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &KpiReadCount::onStatement, this);
    }
    ~KpiReadCount() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // A copy would not be known to SQLite, and destroying it would switch off the trace of the
    // original.
    KpiReadCount(const KpiReadCount &) = delete;
    KpiReadCount &operator=(const KpiReadCount &) = delete;

    // "donhang 1, KhachHang 1, KhachHangContact 1"
    QString reads() const
    {
        // The map is sorted by table name, so the text does not depend on the order in which the
        // reads happened and can be compared as a whole.
        QStringList out;
        for (const auto &[table, n] : m_reads)
            out << table + QLatin1Char(' ') + QString::number(n);
        return out.join(QStringLiteral(", "));
    }
    void clear() { m_reads.clear(); }

private:
    // For this event SQLite passes the statement text as the last argument. Returning 0 is what
    // the trace interface expects.
    static int onStatement(unsigned, void *self, void *, void *sql)
    {
        // Takes the name after the first FROM, quoted or not. A joined second table would not be
        // counted, so a query that reads two tables shows up under one of them.
        static const QRegularExpression from(QStringLiteral("\\bFROM\\s+\"?(\\w+)\"?"),
            QRegularExpression::CaseInsensitiveOption);
        const QString text = QString::fromUtf8(static_cast<const char *>(sql));
        const QRegularExpressionMatch m = from.match(text);
        if (m.hasMatch() && text.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive))
            ++static_cast<KpiReadCount *>(self)->m_reads[m.captured(1).toLower()];
        return 0;
    }
    sqlite3 *m_db;
    std::map<QString, int> m_reads;
};

// The whole screen as text: the range, the staff drop-down and every cell
// of the four tables (a mark with its colour).
QStringList kpiShown(HSXuHuongKPIScreen *screen)
{
    // The range and the staff line are always the first two entries. A caller that wants the
    // tables alone skips exactly two, so anything added in front of them needs a change there as
    // well.
    QStringList out { screen->rangeLabel()->text() };
    QStringList staff;
    for (int i = 0; i < screen->staffBox()->count(); ++i)
        staff << screen->staffBox()->itemText(i);
    out << QStringLiteral("staff: ") + staff.join(QLatin1Char(',')) + QStringLiteral(" [")
            + screen->staffBox()->currentText() + QLatin1Char(']');
    // The staff grids are cast because the braces need one common pointer type, and they are
    // widgets while the detail tables are plain views.
    for (QTableView *t : { static_cast<QTableView *>(screen->customerStaffTable()),
             screen->customerDetailTable(),
             static_cast<QTableView *>(screen->transactionStaffTable()),
             screen->transactionDetailTable() }) {
        out << QStringLiteral("== ") + t->objectName();
        const QAbstractItemModel *m = t->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QModelIndex i = m->index(r, c);
                QString cell = i.data().toString();
                // A valid UserRole value identifies a mark cell, whether its bool is true or
                // false. Adding the colour name makes a change of colour alone show up in the
                // comparison.
                if (i.data(Qt::UserRole).isValid())
                    cell += i.data(Qt::ForegroundRole).value<QBrush>().color().name();
                cells << cell;
            }
            out << cells.join(QStringLiteral(" | "));
        }
    }
    return out;
}

class KpiShown : public KpiScreen {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the inserts below need the database it
        // prepares.
        KpiScreen::SetUp();
        // uid, owner, name, channel, phone, type, created
        const QList<QVariantList> customers {
            { "K1", "an", "KS Một", "Zalo", "0901", "Khách sạn", "2023-01-01" },
            { "K1", "an", "KS Một", "Zalo", "0901", "Khách sạn", "2023-01-01" }, // stored twice
            { "K2", "binh", "KS Hai", "", "0902", "Khách sạn", "2023-02-01" },
            { "K3", "binh", "KS Một", QVariant(), "0903", "Resort", "2023-03-01" }, // same name
            { "K4", QVariant(), "KS Bốn", "Web", "0904", "Khách sạn", "2023-01-01" }, // no owner
            { "K5", "an", QVariant(), "Web", "0905", "Khách sạn", "2023-01-01" }, // no name
            { "K6", "an", "KS Sáu", "Web", "0906", "Khách sạn", "2024-07-01" }, // after the period
            { "K7", "cuong", "", "Zalo", "0907", "Khách sạn", "2023-01-01" }, // empty name
            { "K8", "Đức", "KS Tám", " ", "0908", "Khách sạn", "2024-06-30" }, // blank channel
            { "K9", "dung", "KS Chín", "Zalo", QVariant(), "Khách sạn", QVariant() }, // no date
            { "K10", "an", "KS Mười", "Zalo", "0910", "Căn hộ", "2024-05-31 23:00" },
            { "K11", "", "KS Mười Một", "Zalo", "0911", " ", "2023-01-01" }, // empty owner
            { "K12", "binh", "KS An", "Zalo", "0912", "Khách sạn", "2023-01-01" }, // no contact
        };
        for (const QVariantList &c : customers)
            sql(QStringLiteral("INSERT INTO KhachHang (uid, nguoiDung, tenDuAn, kenhTiepCan, "
                               "soDienThoai, phanLoai, ngayKhoiTao) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                c);
        // K10 has two contacts, KX points to no customer and one contact has no owner. A join that
        // multiplies rows by contacts would count K10 twice.
        for (const QVariant &owner : QVariantList { "K1", "K10", "K10", "KX", QVariant(), "K2" })
            sql(QStringLiteral("INSERT INTO KhachHangContact (boPhan) VALUES (?)"), { owner });
        // number, creator, day, status, name, second name, delivery, before tax, invoice
        const QString done = QStringLiteral("Hoàn thành"), quote = QStringLiteral("Báo giá");
        const QVariant none;
        // O10 and O11 share the day 31 May, but only the one with 10:00 falls in June. Q12 is
        // written in UTC and belongs to 1 July locally. The fractions in O6 show rounding to the
        // nearest unit: 250000.4 goes down, 250000.6 goes up. Q15 has an unreadable day yet still
        // supplies the name eve.
        const QList<QVariantList> orders {
            { "O1", "cuong", "2024-03-01", done, "KS Một", none, none, 1000000, 1100000 },
            { "O2", "an", "2024-06-10", done, "KS Một", none, none, 1500000, 1650000 },
            { "O3", "dung", "2024-06-20", done, "Khác", "KS Một", none, none, 500000 },
            { "O4", "an", "2024-07-02", done, "KS Hai", none, none, 9000000, 9900000 },
            { "O5", "an", "2024-06-11", "hoàn thành", "KS Hai", none, none, 1, 1 },
            { "O6", "binh", "2024-05-05", done, "KS Hai", none, none, 250000.4, 250000.6 },
            { "O7", "an", "ngày 5", done, "KS Hai", none, none, 1, 1 },
            { "O8", "", "2024-06-12", done, "KS Tám", none, none, 700000, 770000 },
            { "O9", none, "2024-06-13", done, "KS Mười", none, none, 300000, 330000 },
            { "O10", "Đức", "2024-05-31 10:00", done, "KS Tám", none, none, 40000, 44000 },
            { "O11", "an", "2024-05-31", done, "KS Mười", none, none, 20000, 22000 },
            { "Q0", "binh", "2024-05-20", quote, "KS Bình", none, "", none, none },
            { "Q1", "an", "2024-06-01", quote, "KS An", none, "2024-07-11", none, none },
            { "Q2", "an", "2024-06-02", quote, "KS An", none, "2024-07-13", none, none },
            { "Q3", "binh", "2024-06-03 23:00", quote, "KS Bình", none, "2024-07-13 01:00",
                none, none },
            { "Q4", "binh", "2024-06-05", quote, "KS  Bình ", none, "2024-06-01", none, none },
            { "Q5", "an", "2024-04-01", done, "KS Cúc", none, none, none, none },
            { "Q6", "an", "2024-06-10", quote, none, "KS Cúc", none, none, none },
            { "Q7", "cuong", "2024-06-15", quote, "KS Dạ", none, "2024-06-20", none, none },
            { "Q8", "an", "2024-07-01", quote, "KS Em", none, "2024-07-02", none, none },
            { "Q9", "an", "2024-06-20", quote, "KS Phố", none, "2024-08-10", none, none },
            { "Q10", "an", "2024-06-21", quote, "KS An", none, "not a date", none, none },
            { "Q11", "Đức", "2024-06-15", quote, "KS Tám", none, "2024-06-15", none, none },
            { "Q12", "dung", "2024-06-30T17:30:00Z", quote, "KS Z", none, "2024-07-30", none,
                none },
            { "Q13", "", "2024-06-16", quote, "KS Rỗng", none, "2024-06-18", none, none },
            { "Q14", "an", "2024-02-10", quote, "KS Hai", "KS Một", "2024-02-11", none, none },
            { "Q15", "eve", "ngày 7", quote, "KS Lỗi", none, "2024-06-01", none, none },
        };
        for (const QVariantList &o : orders)
            sql(QStringLiteral("INSERT INTO donhang (soPhieu, nguoiTao, ngay, trangThai, "
                               "tenKhachHang, tenKhachHang2, ngayYeuCauGiao, tongTien, tongCong) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                o);
    }

    // The screen after each choice, once its loads have ended.
    QStringList shownAfterChoices(HSXuHuongKPIScreen *screen)
    {
        // Waits for the count of running loads to reach zero, not just for one load to finish,
        // since a step may start several. The events processed afterwards let the tables take over
        // the last result before they are read.
        const auto settled = [&] {
            EXPECT_TRUE(waitUntil([&] {
                return screen->runningLoads() == 0 && screen->state().selectedStaff;
            }));
            QCoreApplication::processEvents();
            return kpiShown(screen);
        };
        QStringList out { QStringLiteral("-- open") };
        out << settled();
        // The steps build on each other and their order is part of the recorded text. "quarter 2"
        // only switches the type and relies on the quarter kept from the start, and "year 2023"
        // runs with July still selected, giving July 2023.
        const std::pair<const char *, std::function<void()>> choices[] = {
            { "staff an", [&] { screen->chooseStaff("an"); } },
            { "staff zed", [&] { screen->chooseStaff("zed"); } },
            { "all staff", [&] { screen->chooseStaff("Tất cả"); } },
            { "year", [&] { screen->choosePeriodType("Năm"); } },
            { "quarter 2", [&] { screen->choosePeriodType("Quý"); } },
            { "quarter 1", [&] { screen->chooseQuarter(1); } },
            { "month 7", [&] {
                 // Two choices in a row without a wait between them: the second may begin while
                 // the first is still loading, and the final text must be that of July.
                 screen->choosePeriodType("Tháng");
                 screen->chooseMonth(7);
             } },
            { "year 2023", [&] { screen->chooseYear(2023); } },
        };
        for (const auto &[name, choose] : choices) {
            out << QStringLiteral("-- ") + QString::fromUtf8(name);
            choose();
            out << settled();
        }
        return out;
    }
};

// What the screen showed for this fixture before it read each table once
// per load: ties, empty and missing names and owners, rows outside the
// period, a customer stored twice, a name shared by two customers, missing
// and dangling contacts, dates that do not read.
TEST_F(KpiShown, EveryFigureAndTextOverAFixtureOfTrickyRows)
{
    auto *screen = new HSXuHuongKPIScreen;
    showPage(screen);
    // The added line break matches the end of the recorded file. The comparison is exact, so
    // spacing, row order and colours all count.
    const QString shown = shownAfterChoices(screen).join(QLatin1Char('\n')) + QLatin1Char('\n');
    // Taken from the screen as it was when it read the tables once per
    // indicator set.
    QFile before(QStringLiteral(VX_SOURCE_DIR "/tests/trends/kpi_screen_shown.txt"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // On a mismatch the complete new text is printed, which allows it to be compared with the file
    // outside the test.
    EXPECT_EQ(shown, QString::fromUtf8(before.readAll())) << shown.toStdString();
}

// Expects exactly one SELECT for each of three tables, and none for others. Both indicator sets
// and the staff list must therefore share the rows of one load.
TEST_F(KpiShown, AnOpenAndEachChoiceReadEveryTableOnce)
{
    // The counter is attached before the screen exists, otherwise the reads of the first load
    // would be missed.
    KpiReadCount count(raw().handle());
    auto *screen = new HSXuHuongKPIScreen;
    showPage(screen);
    ASSERT_TRUE(waitUntil(
        [&] { return screen->runningLoads() == 0 && screen->state().selectedStaff; }));
    EXPECT_EQ(count.reads(), "donhang 1, khachhang 1, khachhangcontact 1");
    // One choice of each kind: person, period type and year. Even the staff filter reads the
    // tables again instead of narrowing rows held in memory.
    const std::function<void()> choices[] = { [&] { screen->chooseStaff("an"); },
        [&] { screen->choosePeriodType("Năm"); }, [&] { screen->chooseYear(2023); } };
    for (const auto &choose : choices) {
        // Cleared before the choice, so that the counts belong to this load alone and do not add
        // up over the loop.
        count.clear();
        choose();
        ASSERT_TRUE(waitUntil([&] { return screen->runningLoads() == 0; }));
        EXPECT_EQ(count.reads(), "donhang 1, khachhang 1, khachhangcontact 1");
    }
}


// A table that cannot be read leaves the lists as they were, each one whole;
// the staff list needs only the orders and customers.
TEST_F(KpiShown, AFailedReadKeepsThePreviousListsWhole)
{
    auto *screen = new HSXuHuongKPIScreen;
    showPage(screen);
    ASSERT_TRUE(waitUntil(
        [&] { return screen->runningLoads() == 0 && screen->state().selectedStaff; }));
    // Skips the range and the staff line, because the range is expected to move on even when the
    // load fails.
    const QStringList tablesOf = kpiShown(screen).mid(2);
    for (const char *table : { "KhachHangContact", "donhang" }) {
        // Renaming the table makes its SELECT fail while its rows are kept, so it can be brought
        // back unchanged. The loop does this once for contacts and once for orders.
        sql(QStringLiteral("ALTER TABLE %1 RENAME TO kpi_hidden").arg(QLatin1String(table)));
        screen->choosePeriodType("Năm");
        ASSERT_TRUE(waitUntil([&] { return screen->runningLoads() == 0; })) << table;
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->rangeLabel()->text(), "Khoảng thời gian: 01/01/2024 - 31/12/2024");
        // The label already says 2024 as a whole, but the four tables still hold the June figures.
        // Had one indicator set been replaced without the other, the texts would differ.
        EXPECT_EQ(kpiShown(screen).mid(2), tablesOf) << table;
        sql(QStringLiteral("ALTER TABLE kpi_hidden RENAME TO %1").arg(QLatin1String(table)));
        // Back to June with the table restored: this load succeeds and sets up the state that the
        // next round compares with.
        screen->choosePeriodType("Tháng");
        ASSERT_TRUE(waitUntil([&] { return screen->runningLoads() == 0; })) << table;
    }

    // The same failure on a first load, where there are no earlier lists to keep. A second screen
    // is pushed so that it starts with nothing loaded.
    sql("ALTER TABLE KhachHangContact RENAME TO kpi_hidden");
    auto *fresh = new HSXuHuongKPIScreen;
    nav->push(fresh);
    ASSERT_TRUE(waitUntil([&] { return fresh->runningLoads() == 0; }));
    // Contacts play no part in the names, so the list is complete without them. It includes eve,
    // whose only order has an unreadable day, and leaves out the empty and missing names.
    EXPECT_EQ(fresh->state().staffOptions,
        (QStringList { "Tất cả", "an", "binh", "cuong", "dung", "eve", "Đức" }));
    EXPECT_EQ(fresh->state().selectedStaff, "Tất cả");
    EXPECT_FALSE(fresh->state().isLoading);
    // The selection is made and loading has ended, yet the tables stay empty: no figures are shown
    // that were computed without the contacts.
    EXPECT_EQ(fresh->customerStaffTable()->rowCount(), 1) << "the header row only";
    EXPECT_EQ(fresh->transactionDetailTable()->model()->rowCount(), 0);
}

} // namespace
} // namespace vx::test::trends
