/*
 * Rebuilds one worker's monthly payroll figures from time-sheet rows and shows the steps as text.
 * runPayrollTrace queries the staff and time-sheet rows, fills a PayrollTraceInput and hands it to
 * payrollTraceEntries, which touches neither the database nor the screen. That function turns each
 * row into day figures through the small helpers, sums them by period and for the month, subtracts
 * leave, then derives the two UngLan amounts and the workday cap. The resulting strings go to
 * PayrollTraceDialog, which displays them and can copy them. Input it rejects throws, so the list
 * is either complete or not returned at all.
 */
#include "projects/payroll/payroll_trace.h"

#include "core/errors.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "data/db_helper.h"
#include "platform/clipboard.h"
#include "platform/registry.h"
#include "projects/payroll/payroll_dialogs.h"
#include "ui/plain_label.h"

#include <QDate>
#include <limits>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vx::payroll {

namespace {

// The columns of chamcongcn in table order, for the day-31 record dump.
const char *const kTraceColumns[] = { "UID", "Ngay", "Gio", "NguoiDung", "BoPhan", "MaBP",
    "PhanLoai", "MaNV", "CongThuongChu", "NgoaiGioThuong", "NgoaiGioKhac", "NgoaiGiox15",
    "NgoaiGiox2", "HoTro", "PartTime", "PartTimeSang", "PartTimeChieu", "CongLe" };

QString traceReal(double v)
{
    return vx::decimalText(v);
}

// Tests the stored type, not whether the value converts: a number fails although toString would
// give a text for it, and so does an absent column, whose variant is invalid.
bool traceIsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// A stored value as the dump writes it: null, a whole number plain, a real
// with its fraction, a text as it is.
QString traceValue(const QVariant &v)
{
    // An absent column and a stored null print alike, which keeps both apart from an empty text in
    // the dump.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return traceReal(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

// Goes through text so that a number and a number kept as text are parsed the same way. Null,
// absent and unreadable values count as 0: they add nothing to the sum and do not stop the trace,
// unlike a bad date.
double traceNumber(const QVariant &v)
{
    const QString text = v.isNull() || !v.isValid() ? QStringLiteral("0") : traceValue(v);
    return vx::numtext::parseDecimal(text).value_or(0.0);
}

QDate traceDate(const QVariantMap &record)
{
    const QVariant ngay = record.value(QStringLiteral("Ngay"));
    if (!traceIsText(ngay))
        throw vx::Error(QStringLiteral("Ngay is not a text"));
    // Keeps what stands before a T, so "2024-03-05T08:00" reads as "2024-03-05". A text without a
    // T is taken whole and must fit the pattern; otherwise the full stored text goes into the
    // error.
    const QString datePart = ngay.toString().section(u'T', 0, 0);
    const QDate d = QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw vx::Error(QStringLiteral("Invalid date: ") + ngay.toString());
    return d;
}

double traceLeave(const QString &code)
{
    // The start and the end of the code are judged separately and added: "P" gives 1, "X+P/2"
    // gives 0.5 and "P/2+P/2" gives 0.5 + 0.5 = 1. "P/2" has to be tested before the bare P, which
    // would also match it and give 1.
    double leave = 0;
    if (code.startsWith(QStringLiteral("P/2")))
        leave = 0.5;
    else if (code.startsWith(u'P'))
        leave = 1.0;
    if (code.endsWith(QStringLiteral("+P")))
        leave += 1.0;
    else if (code.endsWith(QStringLiteral("+P/2")))
        leave += 0.5;
    return leave;
}

double traceHv(const QString &code)
{
    // The bare "HV" must be the whole code, while "2HV" and "3HV" need only begin it: "2HV+P"
    // gives 2, but "HV+P" gives 0.
    if (code == QStringLiteral("HV"))
        return 1;
    if (code.startsWith(QStringLiteral("2HV")))
        return 2;
    if (code.startsWith(QStringLiteral("3HV")))
        return 3;
    return 0;
}

double traceNight(const QString &code)
{
    // "2XĐ" contains "XĐ", so the longer mark is tested first; the other way round a 2 would be
    // read as 1. The mark may stand anywhere in the code.
    if (code.contains(QStringLiteral("2XĐ")))
        return 2;
    return code.contains(QStringLiteral("XĐ")) ? 1 : 0;
}

// Prints the adjusted figure it is given instead of subtracting, because the caller floors it at
// zero: work 2 and leave 3 show a result of zero, not -1.
QString traceDifference(const QString &label, double work, double leave, double adjusted)
{
    return label + traceReal(work) + QStringLiteral(" - ") + traceReal(leave)
        + QStringLiteral(" = ") + traceReal(adjusted);
}

} // namespace

// The records are not checked against maNV or month. Only the day number of each date is used, so
// a row of another month would be added to the same periods. Their order is kept, so the days
// print by date only if the caller sorted them.
QStringList payrollTraceEntries(const PayrollTraceInput &in)
{
    // Anything but two parts around a dash leaves both flags false and is refused together with
    // parts that are not numbers. A month out of range, such as "2024-13", parses but makes the
    // first of the month an invalid date.
    const QStringList parts = in.month.split(u'-');
    bool yearOk = false, monthOk = false;
    const int year = parts.size() == 2 ? parts[0].toInt(&yearOk) : 0;
    const int month = parts.size() == 2 ? parts[1].toInt(&monthOk) : 0;
    const QDate first(year, month, 1);
    if (!yearOk || !monthOk || !first.isValid())
        throw vx::Error(QStringLiteral("Invalid month: ") + in.month);
    const int monthLength = first.daysInMonth();

    // A worker without a staff row is still traced, as "Unknown". Once a row exists its Ho_ten
    // must be a text; a null there throws. With several rows the first one counts.
    QString name = QStringLiteral("Unknown");
    if (!in.staffRows.isEmpty()) {
        const QVariant hoTen = in.staffRows.first().value(QStringLiteral("Ho_ten"));
        if (!traceIsText(hoTen))
            throw vx::Error(QStringLiteral("Ho_ten is not a text"));
        name = hoTen.toString();
    }

    QStringList log;
    // The dump exists only for months with a day 31 and comes before the calculation. It works on
    // its own list and changes none of the figures below.
    if (monthLength > 30) {
        QList<QVariantMap> day31;
        for (const QVariantMap &r : in.records) {
            const QVariant ngay = r.value(QStringLiteral("Ngay"));
            const QDate d = QDate::fromString(
                ngay.toString().section(u'T', 0, 0), QStringLiteral("yyyy-MM-dd"));
            // An unreadable date is passed over here without an error, but the same record reaches
            // traceDate in the main loop and throws there, so a dump that lacks it is not
            // returned.
            if (traceIsText(ngay) && d.isValid() && d.day() == 31)
                day31 << r;
        }
        const QString count = QString::number(day31.size());
        // A line feed inside an entry gives a blank line on screen and in the copied text without
        // an entry of its own.
        log << QStringLiteral("\nSPECIAL CHECK FOR DAY 31:");
        log << QStringLiteral("Month has 31 days. Found ") + count
                + QStringLiteral(" records for day 31:");
        log << QStringLiteral("DETAILED CHECK FOR DAY 31:");
        log << QStringLiteral("Raw record count for day 31: ") + count;
        for (const QVariantMap &r : day31) {
            QStringList fields;
            for (const char *c : kTraceColumns) {
                const QString column = QLatin1String(c);
                fields << column + QStringLiteral(": ") + traceValue(r.value(column));
            }
            log << QStringLiteral("Day 31 record: {") + fields.join(QStringLiteral(", "))
                    + QStringLiteral("}");
        }
    }

    log << QStringLiteral("Calculation for ") + in.maNV + QStringLiteral(" - ") + name
            + QStringLiteral(":");
    log << QStringLiteral("Period: ") + in.month;
    log << QStringLiteral("Found ") + QString::number(in.records.size())
            + QStringLiteral(" attendance records\n");

    // The arrays hold one slot per period. The month totals are summed alongside instead of from
    // the slots later, because the floor at zero is applied to each slot and to the total
    // separately.
    double work[3] = {}, leave[3] = {};
    double totalWork = 0, totalLeave = 0, totalOvertime = 0;
    // Each record adds to the sums, also when several fall on one day; such a day simply prints
    // several blocks.
    for (const QVariantMap &r : in.records) {
        const int day = traceDate(r).day();
        const QVariant codeValue = r.value(QStringLiteral("CongThuongChu"));
        // Null is let through and becomes "Ro" below, which matches none of the code rules and so
        // gives no leave or marks. A code of another type throws.
        if (!codeValue.isNull() && !traceIsText(codeValue))
            throw vx::Error(QStringLiteral("CongThuongChu is not a text"));
        const QString code = codeValue.isNull() ? QStringLiteral("Ro") : codeValue.toString();
        const QVariant phanLoai = r.value(QStringLiteral("PhanLoai"));
        if (!phanLoai.isNull() && !traceIsText(phanLoai))
            throw vx::Error(QStringLiteral("PhanLoai is not a text"));
        // The day's work comes from PhanLoai, not from the code, so a record whose code is null
        // can still add work. A null or unreadable text counts as 0.
        const double workValue = phanLoai.isNull()
            ? 0.0
            : vx::numtext::parseDecimal(phanLoai.toString()).value_or(0.0);
        const double leaveValue = traceLeave(code);
        const double hv = traceHv(code);
        const double night = traceNight(code);
        const double cd = code == QStringLiteral("CĐ") ? 1 : 0;
        const double ht = code == QStringLiteral("HT") ? 1 : 0;
        // These two columns are the whole overtime figure. NgoaiGiox15 and NgoaiGiox2 appear in
        // the day-31 dump but are not added here.
        const double overtime = traceNumber(r.value(QStringLiteral("NgoaiGioThuong")))
            + traceNumber(r.value(QStringLiteral("NgoaiGioKhac")));
        const double holiday = traceNumber(r.value(QStringLiteral("CongLe")));
        // Both upper bounds are inclusive: day 15 falls in slot 0, days 16 and 25 in slot 1, and
        // day 26 in slot 2.
        const int p = day <= 15 ? 0 : (day <= 25 ? 1 : 2);
        static const char *const periods[] = { "Period 1-15", "Period 16-25", "Period 26+" };
        work[p] += workValue;
        leave[p] += leaveValue;
        totalWork += workValue;
        totalLeave += leaveValue;
        totalOvertime += overtime;
        log << QStringLiteral("Day ") + QString::number(day) + QStringLiteral(" (")
                + QLatin1String(periods[p]) + QStringLiteral("):");
        log << QStringLiteral("  CongThuongChu: ") + code;
        log << QStringLiteral("  PhanLoai: ") + traceReal(workValue);
        log << QStringLiteral("  PhepValue: ") + traceReal(leaveValue);
        log << QStringLiteral("  NgoaiGioValue: ") + traceReal(overtime);
        // From here on a figure is printed only when it is above zero. These five are shown for
        // the day and enter no total.
        if (hv > 0)
            log << QStringLiteral("  HV: ") + traceReal(hv);
        if (night > 0)
            log << QStringLiteral("  Đêm: ") + traceReal(night);
        if (cd > 0)
            log << QStringLiteral("  CĐ: ") + traceReal(cd);
        if (ht > 0)
            log << QStringLiteral("  HT: ") + traceReal(ht);
        if (holiday > 0)
            log << QStringLiteral("  CongLe: ") + traceReal(holiday);
        // An empty entry separates this day from the next.
        log << QString();
    }

    log << QStringLiteral("BEFORE PERMISSION ADJUSTMENT:");
    log << QStringLiteral("Tuan1va2: ") + traceReal(work[0]) + QStringLiteral(", Phep1va2: ")
            + traceReal(leave[0]);
    log << QStringLiteral("Tuan3va4: ") + traceReal(work[1]) + QStringLiteral(", Phep3va4: ")
            + traceReal(leave[1]);
    log << QStringLiteral("Tuan5plus: ") + traceReal(work[2]) + QStringLiteral(", Phep5plus: ")
            + traceReal(leave[2]);
    log << QStringLiteral("TongCong (raw): ") + traceReal(totalWork) + QStringLiteral(", TongPhep: ")
            + traceReal(totalLeave) + u'\n';

    double adjusted[3];
    // Flooring each period means the three need not add up to the total. Work of 12, 2 and 0 with
    // leave of 0, 4 and 0 gives periods of 12, 0 and 0, while the total is 14 - 4 = 10.
    for (int i = 0; i < 3; ++i)
        adjusted[i] = std::max(0.0, work[i] - leave[i]);
    const double adjustedTotal = std::max(0.0, totalWork - totalLeave);
    log << QStringLiteral("AFTER PERMISSION ADJUSTMENT:");
    log << traceDifference(QStringLiteral("Tuan1va2: "), work[0], leave[0], adjusted[0]);
    log << traceDifference(QStringLiteral("Tuan3va4: "), work[1], leave[1], adjusted[1]);
    log << traceDifference(QStringLiteral("Tuan5plus: "), work[2], leave[2], adjusted[2]);
    log << traceDifference(QStringLiteral("TongCong: "), totalWork, totalLeave, adjustedTotal)
            + u'\n';

    // Both amounts are steps on the adjusted period work, and the higher step is tested first.
    // Adjusted work of 12.5 in the first period gives 1500000, 13 gives 1700000 and 9.5 gives 0.
    // The third period has no such amount.
    const double ung1 = adjusted[0] >= 13 ? 1700000.0 : (adjusted[0] >= 10 ? 1500000.0 : 0.0);
    const double ung2 = adjusted[1] >= 8 ? 1800000.0 : (adjusted[1] >= 6 ? 1600000.0 : 0.0);
    log << QStringLiteral("FINAL CALCULATIONS:");
    log << QStringLiteral("UngLan1 (based on Tuan1va2 = ") + traceReal(adjusted[0])
            + QStringLiteral("): ") + traceReal(ung1);
    log << QStringLiteral("UngLan2 (based on Tuan3va4 = ") + traceReal(adjusted[1])
            + QStringLiteral("): ") + traceReal(ung2);

    int standard = 0;
    // The first loaded row of this worker decides, whatever its project; later rows are not looked
    // at. Without a match the standard stays 0.
    for (const QVariantMap &row : in.monthlyData) {
        if (row.value(QStringLiteral("MaNV")).toString() != in.maNV)
            continue;
        const QVariant v = row.value(QStringLiteral("CongChuanToiDa"));
        const int type = v.typeId();
        // The stored type must be a number: a count kept as text is refused, not parsed. One bad
        // value here fails the whole trace.
        if (v.isNull()
            || (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::Double))
            throw vx::Error(QStringLiteral("CongChuanToiDa is not a number"));
        // Past what the field holds it is no number either.
        const std::optional<qint64> whole = vx::numtext::truncatedWhole(v.toDouble());
        // The bounds are tested while the value is still 64 bits wide, because the narrowing to
        // int below would otherwise change a large count without notice.
        if (!whole || *whole > std::numeric_limits<int>::max()
            || *whole < std::numeric_limits<int>::min())
            throw vx::Error(QStringLiteral("CongChuanToiDa is not a number"));
        standard = int(*whole);
        break;
    }
    // A standard of 0 or less leaves this whole section out, so the entries then end with the
    // UngLan lines.
    if (standard >= 1) {
        log << QStringLiteral("\nSTANDARD WORKDAY ADJUSTMENT:");
        log << QStringLiteral("CongChuanToiDa: ") + QString::number(standard);
        log << QStringLiteral("Current TongCong: ") + traceReal(adjustedTotal);
        // With a standard of 26, an adjusted total of 28.5 and 6 hours of overtime, the excess is
        // 2.5 days, or 2.5 * 8 = 20 hours, and the overtime prints as 26. A total equal to the
        // standard takes the other branch.
        if (adjustedTotal > standard) {
            const double excessDays = adjustedTotal - standard;
            const double excessHours = excessDays * 8;
            const double overtime = totalOvertime + excessHours;
            log << QStringLiteral("TongCong > CongChuanToiDa by ") + traceReal(excessDays)
                    + QStringLiteral(" days");
            log << QStringLiteral("Adjusted TongCong: ") + traceReal(double(standard))
                    + QStringLiteral(" (capped at CongChuanToiDa)");
            log << QStringLiteral("Original TongNgoaiGio: ") + traceReal(totalOvertime)
                    + QStringLiteral(" hours");
            log << QStringLiteral("Adjusted TongNgoaiGio: ") + traceReal(overtime)
                    + QStringLiteral(" hours (added ") + traceReal(excessHours)
                    + QStringLiteral(" excess hours)");
            // These two lines repeat the figures from before the cap. The capped ones are only
            // printed; this function stores nothing.
            log << QStringLiteral("\nFINAL VALUES STORED:");
            log << QStringLiteral("Tong_Cong: ") + traceReal(adjustedTotal)
                    + QStringLiteral(" (unadjusted)");
            log << QStringLiteral("Tong_NgoaiGio: ") + traceReal(totalOvertime)
                    + QStringLiteral(" (unadjusted)");
        } else {
            log << QStringLiteral("No adjustment needed (TongCong <= CongChuanToiDa)");
        }
    }
    return log;
}

// The arguments are taken by value because the coroutine outlives the call: references could
// dangle once the first query suspends it. The month must have a two-digit month number, since the
// query compares it with the text strftime builds; "2024-3" would find no records.
QCoro::Task<> runPayrollTrace(QWidget *screen, QString maNV, QString month,
    QList<QVariantMap> monthlyData, std::function<void(bool)> busy)
{
    // The screen may be destroyed during either query. The pointer then turns null, and each wait
    // is followed by a test before anything goes on.
    QPointer<QWidget> self(screen);
    busy(true);
    QString failure;
    QStringList entries;
    try {
        auto &db = vx::data::DBHelper::instance();
        PayrollTraceInput in;
        in.maNV = maNV;
        in.month = month;
        in.monthlyData = monthlyData;
        // Checked before the queries: a bad month fails the run either way.
        if (month.isEmpty())
            throw vx::Error(QStringLiteral("No month selected"));
        const QString nameSql = QStringLiteral("SELECT Ho_ten FROM staffbio WHERE MaNV = ?");
        QVariantList nameArgs { maNV };
        in.staffRows = co_await db.rawQuery(nameSql, nameArgs);
        if (!self)
            co_return;
        const QString recordSql = QStringLiteral("SELECT * FROM chamcongcn WHERE MaNV = ? AND "
                                                 "strftime('%Y-%m', Ngay) = ? ORDER BY Ngay");
        QVariantList recordArgs { maNV, month };
        in.records = co_await db.rawQuery(recordSql, recordArgs);
        if (!self)
            co_return;
        entries = payrollTraceEntries(in);
    } catch (...) {
        // The failure is only noted here and shown further down, after the screen has been tested
        // again, since a query can also throw once the screen is gone.
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        qWarning().noquote() << "Error in debug calculation: " + failure;
        payrollSnack(self, QStringLiteral("Error analyzing calculation: ") + failure, kPayrollRed);
    } else {
        // The dialog belongs to the window until the navigator shows it. Without a navigator
        // nothing would show it, so it is deleted at once.
        auto *dialog = new PayrollTraceDialog(maNV, entries, self->window());
        if (vx::Navigator *nav = vx::Navigator::of(self))
            nav->showDialog(dialog);
        else
            delete dialog;
    }
    busy(false);
}

// Builds one label per entry inside a scroll area and keeps the entries themselves, so copying
// does not depend on the labels or on what is selected in them.
PayrollTraceDialog::PayrollTraceDialog(
    const QString &maNV, const QStringList &entries, QWidget *parent)
    : vx::ui::BarrierDialog(parent)
    , m_entries(entries)
{
    setObjectName(QStringLiteral("payrollTraceDialog"));
    const QString title = QStringLiteral("Calculation Debug: ") + maNV;
    setWindowTitle(title);
    resize(720, 620);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    auto *heading = vx::ui::plainLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont hf = heading->font();
    hf.setPixelSize(18);
    hf.setBold(true);
    heading->setFont(hf);
    column->addWidget(heading);
    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("traceArea"));
    area->setFixedHeight(500);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Created without a parent; the scroll area takes ownership in setWidget, once the labels are
    // in place.
    auto *content = new QWidget;
    auto *lines = new QVBoxLayout(content);
    lines->setContentsMargins(8, 0, 8, 0);
    lines->setSpacing(0);
    QFont mono(QStringLiteral("monospace"));
    // The hint makes Qt fall back to another fixed-width font where no family is called
    // "monospace".
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    for (const QString &entry : entries) {
        auto *label = vx::ui::plainLabel(entry, content);
        label->setObjectName(QStringLiteral("traceLine"));
        label->setFont(mono);
        // Entries carry stored texts. Plain format shows them character by character, where the
        // automatic format could take a tag-like text for markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setContentsMargins(0, 2, 0, 2);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(label);
    }
    // Takes up the spare height, so a short trace stays at the top instead of spreading out.
    lines->addStretch(1);
    area->setWidget(content);
    column->addWidget(area);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *copy = new QPushButton(QStringLiteral("Copy to Clipboard"), this);
    copy->setObjectName(QStringLiteral("copyButton"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(copy);
    row->addWidget(close);
    column->addLayout(row);
    connect(copy, &QPushButton::clicked, this, &PayrollTraceDialog::copyToClipboard);
    connect(close, &QPushButton::clicked, this, [this] { done(0); });
}

// Joining with line feeds keeps the empty entries as blank lines, so the copied text has the same
// layout as the dialog. The dialog stays open.
void PayrollTraceDialog::copyToClipboard()
{
    vx::platform::Registry::get<vx::platform::Clipboard>().setText(
        m_entries.join(QStringLiteral("\n")));
    payrollSnack(this, QStringLiteral("Debug log copied to clipboard"));
}

} // namespace vx::payroll
