#include "projects/payroll/summary_rules.h"

#include "core/number_text.h"

#include <QDebug>
#include <QHash>
#include <cmath>

namespace vx::payroll {

namespace {

// Summary field columns in key order, with their divisor (hours to days).
struct PayrollSumField {
    const char *column;
    const char *key;
    double divisor;
};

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
constexpr int kPayrollSumCount = 9;

QString payrollDateOf(const QString &ngay)
{
    const int t = ngay.indexOf(u'T');
    return t < 0 ? ngay : ngay.left(t);
}

double payrollNumberOr0(const QString &text)
{
    return vx::numtext::parseDecimal(text).value_or(0.0);
}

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

bool SummaryRules::rangeInForce() const
{
    return useCustomRange && customStartDate.isValid() && customEndDate.isValid();
}

QStringList SummaryRules::uniqueEmployees() const
{
    QStringList out;
    QSet<QString> seen;
    for (const DailyRow &r : attendanceData) {
        const QString code = r.value(QStringLiteral("MaNV"));
        if (!seen.contains(code)) {
            seen.insert(code);
            out << code;
        }
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return out;
}

QList<int> SummaryRules::daysInMonth() const
{
    QList<int> days;
    if (rangeInForce()) {
        for (QDate d = customStartDate; d <= customEndDate; d = d.addDays(1))
            days << d.day();
        return days;
    }
    if (selectedMonth.isEmpty())
        return days;
    const QDate first
        = QDate::fromString(selectedMonth + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!first.isValid())
        return days;
    for (int d = 1; d <= first.daysInMonth(); ++d)
        days << d;
    return days;
}

QString SummaryRules::dateKeyForDay(int day) const
{
    if (rangeInForce()) {
        for (QDate d = customStartDate; d <= customEndDate; d = d.addDays(1))
            if (d.day() == day)
                return d.toString(QStringLiteral("yyyy-MM-dd"));
        return QString();
    }
    if (selectedMonth.isEmpty())
        return QString();
    return selectedMonth + u'-' + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

const DailyRow *SummaryRules::firstRow(const QString &maNV, const QString &dateKey) const
{
    if (dateKey.isEmpty())
        return nullptr;
    for (const DailyRow &r : attendanceData)
        if (r.value(QStringLiteral("MaNV")) == maNV
            && payrollDateOf(r.value(QStringLiteral("Ngay"))) == dateKey)
            return &r;
    return nullptr;
}

QString SummaryRules::attendanceForDay(const QString &maNV, int day, const QString &column) const
{
    const QString fallback
        = column == QStringLiteral("CongThuongChu") ? QStringLiteral("Ro") : QStringLiteral("0");
    const DailyRow *row = firstRow(maNV, dateKeyForDay(day));
    if (!row)
        return fallback;
    auto it = row->constFind(column);
    return it == row->constEnd() ? fallback : it.value();
}

QStringList SummaryRules::employeesWithValueInColumn(const QString &column) const
{
    QStringList out;
    const QList<int> days = daysInMonth();
    const bool dayCode = column == QStringLiteral("CongThuongChu");
    for (const QString &w : uniqueEmployees()) {
        for (int d : days) {
            bool has;
            if (dayCode)
                has = attendanceForDay(w, d, column) != QStringLiteral("Ro")
                    || attendanceForDay(w, d, QStringLiteral("NgoaiGioThuong"))
                        != QStringLiteral("0");
            else
                has = attendanceForDay(w, d, column) != QStringLiteral("0");
            if (has) {
                out << w;
                break;
            }
        }
    }
    return out;
}

double SummaryRules::dailyTotal(int day) const
{
    double total = 0.0;
    const QString key = dateKeyForDay(day);
    if (key.isEmpty())
        return total;
    for (const QString &w : uniqueEmployees()) {
        const DailyRow *row = firstRow(w, key);
        if (!row)
            continue;
        const double overtime = payrollNumberOr0(row->value(QStringLiteral("NgoaiGioThuong")))
            + payrollNumberOr0(row->value(QStringLiteral("NgoaiGioKhac")))
            + payrollNumberOr0(row->value(QStringLiteral("NgoaiGiox15")))
            + payrollNumberOr0(row->value(QStringLiteral("NgoaiGiox2")));
        total += payrollPhanLoai(row->value(QStringLiteral("PhanLoai"))) + overtime / 8.0;
    }
    return total;
}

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
    const bool range = rangeInForce();
    if (!range && selectedMonth.isEmpty())
        return out;

    struct Period {
        double phanLoai = 0, leave = 0, ht = 0;
        double sums[kPayrollSumCount] = {};
    } periods[3];
    double hv = 0, dem = 0, cd = 0;

    // The worker's first row of each day, in one pass over the loaded rows.
    QHash<QString, const DailyRow *> firstOfDay;
    for (const DailyRow &r : attendanceData) {
        if (r.value(QStringLiteral("MaNV")) != maNV)
            continue;
        const QString key = payrollDateOf(r.value(QStringLiteral("Ngay")));
        if (!firstOfDay.contains(key))
            firstOfDay.insert(key, &r);
    }

    const qsizetype count = daysInMonth().size();
    for (int i = 1; i <= count; ++i) {
        QString key;
        if (range) {
            const QDate d = customStartDate.addDays(i - 1);
            if (d > customEndDate)
                continue;
            key = d.toString(QStringLiteral("yyyy-MM-dd"));
        } else {
            key = selectedMonth + u'-' + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        }
        const DailyRow *row = firstOfDay.value(key);
        if (!row)
            continue;
        const QString code = row->value(QStringLiteral("CongThuongChu"));
        const double phanLoai = payrollPhanLoai(row->value(QStringLiteral("PhanLoai")));
        const QString base = extractCongThuongChuBase(code);
        Period &p = periods[i <= 15 ? 0 : (i <= 25 ? 1 : 2)];
        if (phanLoai > 0)
            p.phanLoai += phanLoai;
        if (base == QStringLiteral("P"))
            p.leave += 1;
        else if (base == QStringLiteral("P/2"))
            p.leave += 0.5;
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
    return out;
}

QString SummaryRules::formatNumberValue(double x)
{
    if (x == std::trunc(x))
        return QString::number(qint64(x));
    return vx::numtext::oneDecimalText(x);
}

} // namespace vx::payroll
