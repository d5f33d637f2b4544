/*
 * Turns loaded time-sheet rows into payroll figures: the worker list, cell texts, daily totals and
 * each worker's sums over three parts of the period. The queries read through index(), which keeps
 * its last result while month, rows and range are unchanged and otherwise rebuilds it. Results
 * worked out later are stored in that index, so a rebuild drops them along with the rows they came
 * from. Const calls write to these stores without a lock, so keep an object and its copies on one
 * thread.
 */
#include "projects/payroll/summary_rules.h"

#include "core/number_text.h"

#include <QDebug>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace vx::payroll {

namespace {

// Summary field columns in key order, with their divisor (hours to days).
struct PayrollSumField {
    const char *column;
    const char *key;
    double divisor;
};

// The order here sets the order of the summary keys, and CongLe has to stay last because its total
// is written a second time as "le". Divisor 8 turns 4 hours into 0.5 days.
const PayrollSumField kPayrollSumFields[] = {
    { "NgoaiGioThuong", "ng", 8.0 },
    { "HoTro", "hotro", 8.0 },
    { "PartTime", "pt", 1.0 },
    { "PartTimeSang", "pts", 1.0 },
    { "PartTimeChieu", "ptc", 1.0 },
    { "NgoaiGioKhac", "ngk", 8.0 },
    { "NgoaiGiox15", "ng15", 8.0 },
    { "NgoaiGiox2", "ng2", 8.0 },
    { "CongLe", "congle", 8.0 },
};
// Must equal the number of table entries: summaryKeys() walks the table while calculateSummary()
// counts up to this, and a mismatch would put values under the wrong keys.
constexpr int kPayrollSumCount = 9;

// Drops a time part so that "2024-05-03T00:00:00" can match the date key "2024-05-03"; text
// without a T comes back unchanged.
QString payrollDateOf(const QString &ngay)
{
    const int t = ngay.indexOf(u'T');
    return t < 0 ? ngay : ngay.left(t);
}

double payrollNumberOr0(const QString &text)
{
    return vx::numtext::parseDecimal(text).value_or(0.0);
}

// Empty text is a silent zero; other text that can't be parsed is also zero but leaves a debug
// line, so one bad cell doesn't stop a total.
double payrollPhanLoai(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    if (auto v = vx::numtext::parseDecimal(text))
        return *v;
    qDebug().noquote() << QStringLiteral(
        "Error parsing PhanLoai: FormatException: Invalid double \"%1\"")
                              .arg(text);
    return 0.0;
}

} // namespace

QString summaryValue(const SummaryMap &map, const QString &key)
{
    for (const auto &[k, v] : map)
        if (k == key)
            return v;
    return QString();
}

// The rows as the rules see them, indexed once: the day list, the date key
// of each position, and per worker the first row of each position.
struct SummaryRules::Index {
    // What the index was built from (`rows` shares the rules' list).
    QList<DailyRow> rows;
    QString month;
    bool range = false;
    QDate start, end;

    // A range that crosses a month end can hold a day number twice, so only the position
    // identifies a date.
    QList<int> days;
    QStringList dateKeys; // per position, from 0
    // The 32 slots let days 1 to 31 index directly. For a range from 20 January to 25 February,
    // day 20 maps to position 0, not to 31.
    int positionOfDay[32]; // the first position showing a day number; -1: none
    QStringList workers; // sorted
    // The pointers lead into `rows`, so that list must not change or detach while the index lives.
    // A null entry means the worker has no row at that position.
    QHash<QString, std::vector<const DailyRow *>> firstRows;

    // Worked out on first use.
    mutable QHash<QString, SummaryMap> summaries;
    mutable QHash<QString, QStringList> columnWorkers;
    mutable std::optional<double> dailyTotals[32];

    int positionOf(int day) const { return day >= 1 && day <= 31 ? positionOfDay[day] : -1; }
    const DailyRow *row(const QString &maNV, int position) const
    {
        if (position < 0)
            return nullptr;
        auto it = firstRows.constFind(maNV);
        return it == firstRows.constEnd() ? nullptr : (*it)[size_t(position)];
    }
    QString cell(const QString &maNV, int day, const QString &column) const
    {
        // A missing row or column reads as that column's "nothing" text, which
        // employeesWithValueInColumn() tests against. An empty text that is present is returned as
        // it is.
        const QString fallback = column == QStringLiteral("CongThuongChu") ? QStringLiteral("Ro")
                                                                            : QStringLiteral("0");
        const DailyRow *r = row(maNV, positionOf(day));
        if (!r)
            return fallback;
        auto it = r->constFind(column);
        return it == r->constEnd() ? fallback : it.value();
    }
};

bool SummaryRules::rangeInForce() const
{
    return useCustomRange && customStartDate.isValid() && customEndDate.isValid();
}

const SummaryRules::Index &SummaryRules::index() const
{
    const bool range = rangeInForce();
    // Comparing buffer address and size avoids comparing rows on each call. It is reliable because
    // the index keeps the old buffer alive, so its address can't be reused for other rows.
    if (const Index *cur = m_index.get()) {
        // A write to the list detaches it from the index's shared copy.
        if (cur->rows.constData() == attendanceData.constData()
            && cur->rows.size() == attendanceData.size() && cur->month == selectedMonth
            && cur->range == range
            && (!range || (cur->start == customStartDate && cur->end == customEndDate)))
            return *cur;
    }
    auto next = std::make_shared<Index>();
    next->rows = attendanceData;
    next->month = selectedMonth;
    next->range = range;
    next->start = customStartDate;
    next->end = customEndDate;
    std::fill(std::begin(next->positionOfDay), std::end(next->positionOfDay), -1);
    if (range) {
        // A start after the end gives no positions: workers are still listed, but no day has a
        // value.
        for (QDate d = customStartDate; d <= customEndDate; d = d.addDays(1)) {
            next->days << d.day();
            next->dateKeys << d.toString(QStringLiteral("yyyy-MM-dd"));
        }
    } else if (!selectedMonth.isEmpty()) {
        const QDate first = QDate::fromString(
            selectedMonth + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (first.isValid())
            for (int d = 1; d <= first.daysInMonth(); ++d) {
                next->days << d;
                next->dateKeys
                    << selectedMonth + u'-' + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
            }
    }
    const qsizetype positions = next->days.size();
    QHash<QString, int> positionOfKey;
    positionOfKey.reserve(positions);
    for (qsizetype p = 0; p < positions; ++p) {
        int &first = next->positionOfDay[next->days[p]];
        if (first < 0)
            first = int(p);
        positionOfKey.insert(next->dateKeys[p], int(p));
    }
    const QString maNVKey = QStringLiteral("MaNV");
    const QString ngayKey = QStringLiteral("Ngay");
    // Iterating as const keeps the list from detaching; a private copy would never match the
    // address test above and would force a rebuild on each call.
    for (const DailyRow &r : std::as_const(next->rows)) {
        const QString code = r.value(maNVKey);
        auto it = next->firstRows.find(code);
        if (it == next->firstRows.end()) {
            // A worker is listed even when none of their rows falls in the period; the slots start
            // as null.
            it = next->firstRows.insert(code, std::vector<const DailyRow *>(size_t(positions)));
            next->workers << code;
        }
        // Rows dated outside the period are skipped, and of several rows for one worker and date
        // the first one stays.
        const int p = positionOfKey.value(payrollDateOf(r.value(ngayKey)), -1);
        if (p >= 0 && !(*it)[size_t(p)])
            (*it)[size_t(p)] = &r;
    }
    // Sorts by character code, so "A10" comes before "A2".
    std::sort(next->workers.begin(), next->workers.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    m_index = std::move(next);
    return *m_index;
}

QStringList SummaryRules::uniqueEmployees() const
{
    return index().workers;
}

QList<int> SummaryRules::daysInMonth() const
{
    return index().days;
}

QString SummaryRules::attendanceForDay(const QString &maNV, int day, const QString &column) const
{
    return index().cell(maNV, day, column);
}

QStringList SummaryRules::employeesWithValueInColumn(const QString &column) const
{
    const Index &ix = index();
    auto known = ix.columnWorkers.constFind(column);
    if (known != ix.columnWorkers.constEnd())
        return *known;
    QStringList out;
    // The day-code section also has an overtime row, so a worker whose days are all "Ro" still
    // counts if NgoaiGioThuong has a value.
    const bool dayCode = column == QStringLiteral("CongThuongChu");
    for (const QString &w : ix.workers) {
        for (int d : ix.days) {
            bool has;
            if (dayCode)
                has = ix.cell(w, d, column) != QStringLiteral("Ro")
                    || ix.cell(w, d, QStringLiteral("NgoaiGioThuong")) != QStringLiteral("0");
            else
                has = ix.cell(w, d, column) != QStringLiteral("0");
            if (has) {
                out << w;
                break;
            }
        }
    }
    ix.columnWorkers.insert(column, out);
    return out;
}

double SummaryRules::dailyTotal(int day) const
{
    const Index &ix = index();
    const int p = ix.positionOf(day);
    if (p < 0)
        return 0.0;
    // The position test above has already limited `day` to 1 to 31, so this access stays inside
    // the array.
    std::optional<double> &known = ix.dailyTotals[day];
    if (known)
        return *known;
    double total = 0.0;
    for (const QString &w : ix.workers) {
        const DailyRow *row = ix.row(w, p);
        if (!row)
            continue;
        const double overtime = payrollNumberOr0(row->value(QStringLiteral("NgoaiGioThuong")))
            + payrollNumberOr0(row->value(QStringLiteral("NgoaiGioKhac")))
            + payrollNumberOr0(row->value(QStringLiteral("NgoaiGiox15")))
            + payrollNumberOr0(row->value(QStringLiteral("NgoaiGiox2")));
        // PhanLoai 1 with 2 hours in NgoaiGioThuong and 2 in NgoaiGiox15 adds 1 + 4 / 8 = 1.5.
        total += payrollPhanLoai(row->value(QStringLiteral("PhanLoai"))) + overtime / 8.0;
    }
    known = total;
    return total;
}

// Cuts one suffix at most: "HT+P/2" gives "HT" and "P/2+P" gives "P/2".
QString SummaryRules::extractCongThuongChuBase(const QString &code)
{
    if (code.endsWith(QStringLiteral("+P")))
        return code.left(code.size() - 2);
    if (code.endsWith(QStringLiteral("+P/2")))
        return code.left(code.size() - 4);
    return code;
}

const QStringList &SummaryRules::summaryKeys()
{
    static const QStringList keys = [] {
        QStringList k { QStringLiteral("tuan12"), QStringLiteral("p12"), QStringLiteral("ht12"),
            QStringLiteral("tuan34"), QStringLiteral("p34"), QStringLiteral("ht34"),
            QStringLiteral("cong"), QStringLiteral("phep"), QStringLiteral("ht"),
            QStringLiteral("tuan5plus"), QStringLiteral("p5plus"), QStringLiteral("ht5plus") };
        // The 12 keys above, 3 x 9 per period, 9 totals and 4 last ones make 52.
        // calculateSummary() fills them by position, so both must change together.
        for (const char *period : { "12", "34", "5plus" })
            for (const auto &f : kPayrollSumFields)
                k << QStringLiteral("%1_days%2").arg(QLatin1String(f.key), QLatin1String(period));
        for (const auto &f : kPayrollSumFields)
            k << QStringLiteral("%1_total").arg(QLatin1String(f.key));
        k << QStringLiteral("le") << QStringLiteral("hv") << QStringLiteral("dem")
          << QStringLiteral("cd");
        return k;
    }();
    return keys;
}

SummaryMap SummaryRules::calculateSummary(const QString &maNV) const
{
    SummaryMap out;
    // Without a month or range the map stays empty; with one, even an unknown worker gets all the
    // keys, with zeros.
    if (!rangeInForce() && selectedMonth.isEmpty())
        return out;
    const Index &ix = index();
    auto known = ix.summaries.constFind(maNV);
    if (known != ix.summaries.constEnd())
        return *known;

    struct Period {
        double phanLoai = 0, leave = 0, ht = 0;
        double sums[kPayrollSumCount] = {};
    } periods[3];
    double hv = 0, dem = 0, cd = 0;

    const qsizetype count = ix.days.size();
    for (int i = 1; i <= count; ++i) {
        const DailyRow *row = ix.row(maNV, i - 1);
        if (!row)
            continue;
        const QString code = row->value(QStringLiteral("CongThuongChu"));
        const double phanLoai = payrollPhanLoai(row->value(QStringLiteral("PhanLoai")));
        const QString base = extractCongThuongChuBase(code);
        // Split by position, not by day number: in a range starting on the 26th, that day is
        // position 1 and belongs to the first part.
        Period &p = periods[i <= 15 ? 0 : (i <= 25 ? 1 : 2)];
        if (phanLoai > 0)
            p.phanLoai += phanLoai;
        if (base == QStringLiteral("P"))
            p.leave += 1;
        else if (base == QStringLiteral("P/2"))
            p.leave += 0.5;
        // The suffix adds to the leave of the base: "P/2+P/2" counts 0.5 + 0.5 = 1, while "HT+P/2"
        // counts one HT and half a day of leave.
        if (code.endsWith(QStringLiteral("+P")))
            p.leave += 1;
        else if (code.endsWith(QStringLiteral("+P/2")))
            p.leave += 0.5;
        if (base == QStringLiteral("HT"))
            p.ht += 1;
        for (int f = 0; f < kPayrollSumCount; ++f) {
            const double v
                = payrollNumberOr0(row->value(QLatin1String(kPayrollSumFields[f].column)));
            if (v > 0)
                p.sums[f] += v / kPayrollSumFields[f].divisor;
        }
        if (base == QStringLiteral("HV"))
            hv += 1;
        else if (base == QStringLiteral("2HV"))
            hv += 2;
        else if (base == QStringLiteral("3HV"))
            hv += 3;
        if (base == QStringLiteral("2XĐ"))
            dem += 2;
        else if (base == QStringLiteral("XĐ"))
            dem += 1;
        if (base == QStringLiteral("CĐ"))
            cd += 1;
    }

    double worked[3];
    // PhanLoai 12 with 1.5 leave leaves 10.5. Each part stops at zero by itself, so surplus leave
    // in one part doesn't lower the month's sum.
    for (int k = 0; k < 3; ++k)
        worked[k] = std::max(0.0, periods[k].phanLoai - periods[k].leave);

    auto add
        = [&out](const QString &key, double v) { out.emplace_back(key, formatNumberValue(v)); };
    const QStringList &keys = summaryKeys();
    add(keys[0], worked[0]);
    add(keys[1], periods[0].leave);
    add(keys[2], periods[0].ht);
    add(keys[3], worked[1]);
    add(keys[4], periods[1].leave);
    add(keys[5], periods[1].ht);
    add(keys[6], worked[0] + worked[1] + worked[2]);
    add(keys[7], periods[0].leave + periods[1].leave + periods[2].leave);
    add(keys[8], periods[0].ht + periods[1].ht + periods[2].ht);
    add(keys[9], worked[2]);
    add(keys[10], periods[2].leave);
    add(keys[11], periods[2].ht);
    // From here `k` follows the order of summaryKeys(): 12 to 38 for the parts, 39 to 47 for the
    // totals, 48 to 51 for the last four.
    int k = 12;
    for (int p = 0; p < 3; ++p)
        for (int f = 0; f < kPayrollSumCount; ++f)
            add(keys[k++], periods[p].sums[f]);
    double totals[kPayrollSumCount];
    for (int f = 0; f < kPayrollSumCount; ++f) {
        totals[f] = periods[0].sums[f] + periods[1].sums[f] + periods[2].sums[f];
        add(keys[k++], totals[f]);
    }
    add(keys[k++], totals[kPayrollSumCount - 1]);
    add(keys[k++], hv);
    add(keys[k++], dem);
    add(keys[k++], cd);
    ix.summaries.insert(maNV, out);
    return out;
}

QString SummaryRules::formatNumberValue(double x)
{
    // Whole values lose their decimals, so 3.0 becomes "3"; others go through the one-decimal
    // text.
    if (x == std::trunc(x))
        return QString::number(qint64(x));
    return vx::numtext::oneDecimalText(x);
}

} // namespace vx::payroll
