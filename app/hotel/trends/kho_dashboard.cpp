/*
 * Computes warehouse figures from lists held in memory and turns them into chart and label text.
 * processWarehouseData scans the transactions twice, first for the latest issue of each batch over
 * all time, then for the receipts and issues of the chosen month, and finally walks the batches
 * for stock, expiry and slow movement. The month limits only the receipts and issues, while the
 * warehouse and product filters also limit the batch figures. Its daily totals have the form
 * khoChartModel takes, and that chart's value labels are written by khoQuantity.
 */
#include "hotel/trends/kho_dashboard.h"
#include "core/number_text.h"

#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/money_text.h"

Q_LOGGING_CATEGORY(lcKho, "vx.hotel.trends.kho")

namespace vx::hotel::trends {

namespace {

constexpr qint64 KhoDayMs = qint64(24) * 3600 * 1000;

// Ids compare as the records hold them: an absent id equals another absent one.
QString khoIdKey(const std::optional<QString> &id)
{
    // The prefix keeps an empty id, whose key is "=", apart from an absent one, whose key is
    // empty.
    return id ? QStringLiteral("=") + *id : QString();
}

// A part day is dropped on both sides of zero: 36 hours ahead gives 1, and 12 hours ago gives 0
// rather than -1.
qint64 khoWholeDays(const QDateTime &from, const QDateTime &to)
{
    return (to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / KhoDayMs; // cut toward zero
}

// The index holds pointers into the caller's list, so that list must stay unchanged while the
// index is in use. On a repeated key the earlier row wins.
template <class T>
void khoFirstOnly(QHash<QString, const T *> &index, const QString &key, const T *row)
{
    if (!index.contains(key))
        index.insert(key, row);
}

QDateTime khoMidnight(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

} // namespace

QStringList khoAvailableMonths(const QDate &today)
{
    QStringList out;
    // Stepping from the first of the month leaves addMonths no day to clamp.
    const QDate first(today.year(), today.month(), 1);
    for (int i = -12; i <= 3; ++i)
        out << first.addMonths(i).toString(QStringLiteral("yyyy-MM"));
    // Text in this fixed-width form sorts in date order, so descending text puts the newest month
    // first.
    std::sort(out.begin(), out.end(), std::greater<QString>());
    return out;
}

// Builds the date by steps from 1 January: "2024-02-30" becomes 1 January plus 1 month plus 29
// days, which is 1 March 2024. Digits too long for an int, or a year that QDate rejects such as 0,
// give nothing.
std::optional<QDate> khoDate(const QString &text)
{
    static const QRegularExpression head(QStringLiteral("^(\\d+)-(\\d+)-(\\d+)"));
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int y = m.captured(1).toInt(&ok1);
    const int mo = m.captured(2).toInt(&ok2);
    const int d = m.captured(3).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return std::nullopt;
    // Out-of-range months and days carry over, as a calendar date does.
    const QDate out = QDate(y, 1, 1).addMonths(mo - 1).addDays(d - 1);
    if (!out.isValid())
        return std::nullopt;
    return out;
}

// Months are added to the first of a month and the day only afterwards: 15 November 2023 plus 3
// months goes 1 January 2023, plus 13 months to 1 February 2024, plus 14 days to 15 February.
QDate khoExpiryDate(const QDate &received, int months)
{
    // Not QDate::addMonths, which clamps 31 January + 1 month to the end of February.
    return QDate(received.year(), 1, 1)
        .addMonths(received.month() - 1 + months)
        .addDays(received.day() - 1);
}

KhoFigures processWarehouseData(
    const KhoInputs &in, const KhoFilters &filters, const QDateTime &now)
{
    KhoFigures out;

    const QStringList ym = filters.selectedMonth.split(QLatin1Char('-'));
    const int year = ym.value(0).toInt();
    const int month = ym.value(1).toInt();
    // "2024-05" gives 1 May to 31 May, both days included in the test below.
    const QDate firstDay = QDate(year, 1, 1).addMonths(month - 1);
    const QDate lastDay = firstDay.addMonths(1).addDays(-1);

    // Indexes built once: the first batch of each id, the first goods and
    // warehouse row of each id, and the latest readable issue of each batch.
    QHash<QString, const LoHangModel *> batchById;
    for (const LoHangModel &b : in.allBatches)
        khoFirstOnly(batchById, khoIdKey(b.loHangID), &b);
    QHash<QString, const DSHangModel *> productById;
    for (const DSHangModel &p : in.allProducts)
        khoFirstOnly(productById, khoIdKey(p.uid), &p);
    QHash<QString, const KhoModel *> khoById;
    for (const KhoModel &k : in.allKho)
        khoFirstOnly(khoById, khoIdKey(k.khoHangID), &k);
    // Built from every issue, whatever the month or filters, because slow movement is judged
    // against the whole history.
    QHash<QString, QDate> lastIssue;
    for (const GiaoDichKhoModel &t : in.allTransactions) {
        if (t.trangThai != QStringLiteral("-") || !t.ngay)
            continue;
        const auto d = khoDate(*t.ngay);
        if (!d)
            continue;
        // A batch seen for the first time gets an invalid date here, which the next test replaces.
        QDate &latest = lastIssue[khoIdKey(t.loHangID)];
        if (!latest.isValid() || *d > latest)
            latest = *d;
    }

    // A batch without an id never matches a filter that is set, since an empty optional differs
    // from a filled one.
    const auto batchPasses = [&filters](const LoHangModel &b) {
        if (filters.selectedKhoId && b.khoHangID != filters.selectedKhoId)
            return false;
        if (filters.selectedProductId && b.maHangID != filters.selectedProductId)
            return false;
        return true;
    };
    const bool filtering = filters.selectedKhoId || filters.selectedProductId;

    for (const GiaoDichKhoModel &t : in.allTransactions) {
        if (!t.ngay)
            continue;
        const auto d = khoDate(*t.ngay);
        if (!d) {
            qCWarning(lcKho).noquote()
                << "Error parsing GiaoDichKho date " + *t.ngay + ": invalid date";
            continue;
        }
        if (*d < firstDay || *d > lastDay)
            continue;
        // With a filter on, a transaction whose batch is not in the list is dropped; with none, it
        // still counts.
        if (filtering) {
            const LoHangModel *b = batchById.value(khoIdKey(t.loHangID), nullptr);
            if (!b || !batchPasses(*b))
                continue;
        }
        if (!t.soLuong)
            continue;
        // This lookup creates the day's entry, so it comes after all the tests that skip a
        // transaction. Days without an entry get no group in the chart.
        DailyInOut &day = out.dailyData[d->day()];
        if (t.trangThai == QStringLiteral("+")) {
            out.totalIn += *t.soLuong;
            ++out.inCount;
            day.inQuantity += *t.soLuong;
        } else if (t.trangThai == QStringLiteral("-")) {
            out.totalOut += *t.soLuong;
            ++out.outCount;
            day.outQuantity += *t.soLuong;
        }
    }

    for (const LoHangModel &b : in.allBatches) {
        if (!batchPasses(b))
            continue;
        if (b.soLuongHienTai)
            out.totalCurrentStock += *b.soLuongHienTai;

        BatchDataView view;
        view.batch = b;
        const DSHangModel *p = productById.value(khoIdKey(b.maHangID), nullptr);
        // Plain "N/A" means no goods row has this id; "N/A (id)" means the row exists but carries
        // no name. The warehouse name below follows the same rule.
        view.productName = !p ? QStringLiteral("N/A")
            : p->tenSanPham   ? *p->tenSanPham
                            : QStringLiteral("N/A (") + b.maHangID.value_or(QStringLiteral("null"))
                + QLatin1Char(')');
        const KhoModel *k = khoById.value(khoIdKey(b.khoHangID), nullptr);
        view.khoName = !k ? QStringLiteral("N/A")
            : k->tenKho   ? *k->tenKho
                          : QStringLiteral("N/A (") + b.khoHangID.value_or(QStringLiteral("null"))
                + QLatin1Char(')');
        // An unknown quantity becomes 0, which keeps the batch out of both the expiry and the
        // slow-moving list.
        const double quantity = b.soLuongHienTai.value_or(0.0);

        if (b.hanSuDung && *b.hanSuDung > 0 && b.ngayNhap && quantity > 0) {
            if (const auto received = khoDate(*b.ngayNhap)) {
                const QDate expiry = khoExpiryDate(*received, int(*b.hanSuDung));
                // Measured from the current time to midnight at the start of the expiry day: at
                // noon on 1 June, an expiry of 10 June is 8.5 days off and gives 8. Batches
                // already expired give zero or negative days and stay in the list, as there is no
                // lower limit.
                const int days = int(khoWholeDays(now, khoMidnight(expiry)));
                if (days <= ExpiryWarningDays) {
                    BatchDataView e = view;
                    e.expiryDate = expiry;
                    e.daysUntilExpiry = days;
                    out.expiringBatches.append(e);
                }
            } else {
                qCWarning(lcKho).noquote() << "Error parsing expiry for LoHang "
                        + b.loHangID.value_or(QString()) + ": invalid date " + *b.ngayNhap;
            }
        }

        if (quantity > 0) {
            const auto it = lastIssue.constFind(khoIdKey(b.loHangID));
            std::optional<QDate> issued;
            if (it != lastIssue.constEnd())
                issued = *it;
            // The latest issue decides, then the receipt date. With neither readable, the current
            // time is used, so the age is 0 and the batch is not listed.
            std::optional<QDate> reference = issued;
            if (!reference && b.ngayNhap)
                reference = khoDate(*b.ngayNhap);
            const QDateTime from = reference ? khoMidnight(*reference) : now;
            // The limit itself is not enough: an issue 90 whole days ago is left out, one 91 days
            // ago is listed.
            if (khoWholeDays(from, now) >= SlowMovingDays + 1) {
                BatchDataView s = view;
                s.lastIssueDate = issued;
                out.slowMovingBatches.append(s);
            }
        }
    }

    // The most overdue batch comes first; equal days keep the order of the batch list.
    std::stable_sort(out.expiringBatches.begin(), out.expiringBatches.end(),
        [](const BatchDataView &a, const BatchDataView &b) {
            return a.daysUntilExpiry.value_or(91) < b.daysUntilExpiry.value_or(91);
        });
    // Repeats the choice of reference made above, so the batches idle longest come first. Every
    // listed batch has one of the first two dates, which leaves 1970 as a mere fallback.
    const auto idleSince = [](const BatchDataView &v) {
        if (v.lastIssueDate)
            return *v.lastIssueDate;
        if (v.batch.ngayNhap)
            if (const auto d = khoDate(*v.batch.ngayNhap))
                return *d;
        return QDate(1970, 1, 1);
    };
    std::stable_sort(out.slowMovingBatches.begin(), out.slowMovingBatches.end(),
        [&](const BatchDataView &a, const BatchDataView &b) {
            return idleSince(a) < idleSince(b);
        });
    return out;
}

QString khoQuantity(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("0");
    const double v = *value;
    if (!std::isfinite(v))
        return std::isnan(v) ? QStringLiteral("NaN")
                             : (v > 0 ? QStringLiteral("∞") : QStringLiteral("-∞"));
    // Rounding to hundredths before splitting lets a carry reach the whole part: 1.999 gives 200,
    // thus 2 and no fraction.
    const qint64 hundredths = vx::numtext::roundHalfAwayFromZero(std::abs(v) * 100.0);
    const qint64 whole = hundredths / 100;
    const qint64 fraction = hundredths % 100;
    QString text = vx::groupedNumber(whole);
    if (fraction != 0) {
        // Padding keeps 2.05 as "05"; then one trailing zero is cut, so 2.5 goes from "50" to "5".
        QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char(',') + digits;
    }
    // The sign is added last, and only if something is left after rounding: -0.001 shows as "0".
    if (v < 0 && hundredths != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// The dots come on top of n, so a shortened text is n + 3 long.
QString khoTruncate(const QString &text, int n)
{
    return text.size() <= n ? text : text.left(n) + QStringLiteral("...");
}

QString khoStockFilterText(const KhoFilters &filters, const QList<KhoModel> &khoOptions,
    const QList<DSHangModel> &productOptions)
{
    // An id that is not among the options gives an empty name, leaving a blank in the text.
    const auto khoName = [&]() {
        for (const KhoModel &k : khoOptions)
            if (k.khoHangID == filters.selectedKhoId)
                return k.tenKho.value_or(QString());
        return QString();
    };
    const auto productName = [&]() {
        for (const DSHangModel &p : productOptions)
            if (p.uid == filters.selectedProductId)
                return p.tenSanPham.value_or(QString());
        return QString();
    };
    if (!filters.selectedKhoId && !filters.selectedProductId)
        return QStringLiteral("(Tất cả kho, tất cả SP)");
    if (!filters.selectedKhoId)
        return QStringLiteral("(Tất cả kho, ") + productName() + QLatin1Char(')');
    if (!filters.selectedProductId)
        return QLatin1Char('(') + khoName() + QStringLiteral(", tất cả SP)");
    return QLatin1Char('(') + khoName() + QStringLiteral(", ") + productName() + QLatin1Char(')');
}

KhoChartModel khoChartModel(const QMap<int, DailyInOut> &daily)
{
    KhoChartModel m;
    double top = 0;
    for (auto it = daily.cbegin(); it != daily.cend(); ++it) {
        m.days << it.key();
        m.inValues << it.value().inQuantity;
        m.outValues << it.value().outQuantity;
        top = std::max({ top, it.value().inQuantity, it.value().outQuantity });
    }
    m.maxY = std::round(top * 1.2); // halves away from zero
    // The floor also keeps the step below from being zero when there is no data.
    if (m.maxY < 10)
        m.maxY = 10;
    m.gridStep = m.maxY / 5;
    const double step = std::ceil(m.maxY / 5);
    for (int i = 0; i <= 5; ++i) {
        // The top line takes maxY itself, because five times a rounded fifth might miss the
        // equality test below.
        const double v = i == 5 ? m.maxY : m.gridStep * i;
        // A line between the ends is labelled only on a multiple of the rounded-up step. With maxY
        // 60 the step is 12 and all lines have text; with maxY 24 the lines fall at 4.8, 9.6 and
        // so on against a step of 5, so just 0 and 24 do.
        const bool labelled = v == 0 || v == m.maxY || std::fmod(v, step) == 0;
        m.leftLabels.append({ v, labelled ? khoQuantity(v) : QString() });
    }
    // Beyond 15 days only even days and the two ends keep their text: for 1 to 31 that is 1, 2, 4
    // and on to 30, then 31.
    const bool sparse = m.days.size() > 15;
    for (qsizetype i = 0; i < m.days.size(); ++i) {
        const int d = m.days[i];
        const bool shown = !sparse || d % 2 == 0 || i == 0 || i == m.days.size() - 1;
        m.bottomLabels << (shown ? QStringLiteral(" ") + QString::number(d) : QString());
    }
    return m;
}

} // namespace vx::hotel::trends
