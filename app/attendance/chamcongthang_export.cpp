/*
 * Writes the month's workbook: a result sheet with seven rows per user, then copies of the
 * downloaded lists with user details in front. writeMonthlyWorkbook builds the user lookup, hands
 * it to MonthDayIndex and prints the index's arrays. The index goes through the lists in a fixed
 * order, since users need their slots before norms, check-ins and requests can be filed under
 * them, and the caps come last because they need all of these. Its rules mirror the scanning
 * calculations of MonthlyAttendanceData, so the two must change together.
 */
#include "attendance/chamcongthang_export.h"

#include <QHash>
#include <array>

#include "attendance/chamcong_backend.h"
#include "core/errors.h"
#include "core/xlsx_writer.h"
#include "data/record_rules.h"

namespace vx::attendance {

namespace {

// The order must match the values array in writeMonthlyWorkbook, which is indexed by the same
// kind; its log also relies on TongCong being number 6.
const char *const MonthRowKinds[7]
    = { "ChamCong", "VangNghi", "TangCa", "DiMuon", "TruTienDiMuon", "SoPhepSuDung", "TongCong" };

// Slot 0 is T2T6, 1 is T7 and 2 is CN, the same numbers the norm rows get in MonthDayIndex.
int monthTypeSlot(int weekday)
{
    return weekday == 7 ? 2 : weekday == 6 ? 1 : 0;
}

QString monthFigure(double v)
{
    return vx::data::value::decimalText(v);
}

void monthLogSample(const char *name, const MonthList &list)
{
    // front() on an empty vector is undefined, so this check has to come first.
    if (list.empty())
        return;
    QStringList keys;
    for (const auto &[key, value] : list.front().items())
        keys << QString::fromStdString(key);
    qCInfo(lcAttendance).noquote() << QStringLiteral("%1 first: ").arg(QLatin1String(name))
            + QString::fromStdString(list.front().dump());
    qCInfo(lcAttendance).noquote()
        << QStringLiteral("%1 keys: ").arg(QLatin1String(name)) + keys.join(QStringLiteral(", "));
}

// A downloaded value into a cell, kind kept; null writes nothing.
void monthCopyCell(vx::XlsxWriter::Sheet &sheet, int row, int column, const MonthRecord &v)
{
    switch (v.type()) {
    case nlohmann::ordered_json::value_t::null:
    case nlohmann::ordered_json::value_t::discarded:
        return;
    case nlohmann::ordered_json::value_t::string:
        sheet.writeUtf8(row, column, v.get_ref<const std::string &>().c_str());
        return;
    case nlohmann::ordered_json::value_t::boolean:
        sheet.writeBool(row, column, v.get<bool>());
        return;
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
    case nlohmann::ordered_json::value_t::number_float:
        // Integers pass through double, which is exact up to 2^53; a longer identifier sent as a
        // number would lose digits.
        sheet.writeNumber(row, column, v.get<double>());
        return;
    default:
        sheet.writeUtf8(row, column, v.dump().c_str());
    }
}

// The first record alone decides the columns: a key that appears only in later records is not
// copied. An empty list leaves the sheet without even a heading row.
void monthCopySheet(vx::XlsxWriter::Sheet &sheet, const MonthList &list, const MonthUserLookup &lookup)
{
    if (list.empty())
        return;
    std::vector<std::string> keys;
    for (const auto &[key, value] : list.front().items())
        keys.push_back(key);
    sheet.writeUtf8(0, 0, "MaNhanVien");
    sheet.writeUtf8(0, 1, "TenNhanVien");
    sheet.writeUtf8(0, 2, "BoPhan");
    for (size_t j = 0; j < keys.size(); ++j)
        sheet.writeUtf8(0, int(3 + j), keys[j].c_str());
    QString lastName;
    const MonthUser *lastUser = nullptr;
    for (size_t r = 0; r < list.size(); ++r) {
        const MonthRecord &o = list[r];
        const int row = int(r + 1);
        const QString name = monthText(o, "NguoiDung");
        // Neighbouring rows of one user share a lookup. The r == 0 test is needed because lastName
        // starts out empty and would otherwise equal an empty name in the first row.
        if (r == 0 || name != lastName) {
            lastName = name;
            lastUser = lookup.find(name);
        }
        // A name missing from the lookup leaves the first three cells blank, but the record's own
        // values are still copied.
        if (lastUser) {
            sheet.writeUtf8(row, 0, lastUser->MaNhanVien.toUtf8().constData());
            sheet.writeUtf8(row, 1, lastUser->TenNhanVien.toUtf8().constData());
            sheet.writeUtf8(row, 2, lastUser->BoPhan.toUtf8().constData());
        }
        // Most objects carry the first one's keys in the same order: walk
        // them side by side and look a key up only where they part.
        auto it = o.begin();
        for (size_t j = 0; j < keys.size(); ++j) {
            const MonthRecord *value = nullptr;
            // The iterator advances only on a match. With keys a, b, c and a record holding a, c,
            // it waits at c while b is looked up and not found, then matches c.
            if (it != o.end() && it.key() == keys[j]) {
                value = &it.value();
                ++it;
            } else {
                const auto found = o.find(keys[j]);
                if (found != o.end())
                    value = &found.value();
            }
            if (value)
                monthCopyCell(sheet, row, int(3 + j), *value);
        }
    }
}

} // namespace

// The bands include their lower bound, so exactly 3 gives 30000 and exactly 5 gives 50000. It is
// applied to each day and not to the month's sum: two days of 4 cost 60000, a single day of 8
// costs 50000.
double lateFee(double m)
{
    if (m < 3)
        return 0;
    if (m < 5)
        return 30000;
    if (m < 10)
        return 50000;
    if (m < 30)
        return 70000;
    return 100000;
}

QString monthlyWorkbookName(const QString &month, const QString &branch)
{
    QString safe = branch;
    // Slashes would otherwise be taken as folder separators in the path: branch "A/B" in month
    // 2024-03 gives attendance_data_2024-03_A_B.xlsx.
    for (QChar &c : safe)
        if (c == u'/' || c == u'\\' || c == QChar(0))
            c = u'_';
    return QStringLiteral("attendance_data_") + month + u'_' + safe + QStringLiteral(".xlsx");
}

QString monthlyShareText(const QString &month, const QString &branch)
{
    return QStringLiteral("Dữ liệu chấm công tháng - ") + month + QStringLiteral(" - ") + branch
        + QStringLiteral(" - Vui lòng kiểm tra sheet KetQuaCongThang");
}

MonthDayIndex::MonthDayIndex(
    const MonthlyAttendanceData &data, const MonthUserLookup &lookup, const QString &month)
{
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // Without a valid first day there is no month length to size the arrays by, so nothing is
    // built.
    if (!first.isValid())
        throw vx::FormatError(QStringLiteral("Tháng không đọc được: ") + month);
    const int n = first.daysInMonth();
    // Maps "yyyy-MM-dd" to the day number counted from 1. Records are matched by normalised text,
    // as in the scan, and a record dated outside the month finds no entry and is skipped.
    QHash<QString, int> dayOfText;
    for (int d = 1; d <= n; ++d) {
        m_dates.push_back(first.addDays(d - 1));
        dayOfText.insert(m_dates.back().toString(QStringLiteral("yyyy-MM-dd")), d);
    }
    const qint64 firstJulian = first.toJulianDay();

    // The users, in order of first appearance.
    QHash<QString, int> slot;
    // A user gets rows only when named in a check-in or a request and also known to the lookup;
    // someone who is merely in the user list is left out.
    const auto admit = [&](const MonthRecord &r) {
        const QString name = monthText(r, "NguoiDung");
        if (name.isEmpty() || slot.contains(name))
            return;
        const MonthUser *info = lookup.find(name);
        if (!info)
            return;
        // The slot is the size before push_back, which is the index the new rows are about to get.
        slot.insert(name, int(m_users.size()));
        MonthUserRows rows;
        rows.user = name;
        rows.info = *info;
        // Every array gets its n zeros here, so the passes below can write by day index without a
        // size check, and days without data stay 0.
        for (auto *v : { &rows.chamCong, &rows.vangNghi, &rows.tangCa, &rows.diMuon, &rows.fee,
                 &rows.soPhep, &rows.tongCong })
            v->assign(size_t(n), 0.0);
        m_users.push_back(std::move(rows));
    };
    // Check-ins go before requests, which fixes the order of users in the result sheet. No user is
    // added after these two loops, so references into m_users stay valid further down.
    for (const MonthRecord &r : data._attendanceData)
        admit(r);
    for (const MonthRecord &r : data._otherCaseData)
        admit(r);

    // Norms: the first row of each day type.
    std::vector<std::array<std::optional<double>, 3>> norms(m_users.size());
    for (const MonthRecord &r : data._predefinedWorkHoursData) {
        const auto it = slot.constFind(monthText(r, "NguoiDung"));
        if (it == slot.cend())
            continue;
        const QString type = monthText(r, "PhanLoai");
        const int t = type == QLatin1String("T2T6") ? 0
            : type == QLatin1String("T7")           ? 1
            : type == QLatin1String("CN")           ? 2
                                                    : -1;
        // Tests whether a norm is stored, not its value, so a first row of 0 still blocks later
        // rows of the same type. Unknown types have t = -1 and are ignored.
        if (t >= 0 && !norms[size_t(*it)][size_t(t)])
            norms[size_t(*it)][size_t(t)] = monthNumber(r, "SoCong");
    }
    // Same fallback as _getMaxWorkHours: the day's own type, then T2T6, then 0.
    const auto normOf = [&](size_t u, int weekday) {
        const auto &own = norms[u];
        const int t = monthTypeSlot(weekday);
        if (own[size_t(t)])
            return *own[size_t(t)];
        if (t != 0 && own[0])
            return *own[0];
        return 0.0;
    };

    // Check-in sums, added in list order as the scan adds them.
    std::vector<std::vector<double>> sums(m_users.size());
    for (const MonthRecord &r : data._attendanceData) {
        const auto it = slot.constFind(monthText(r, "NguoiDung"));
        if (it == slot.cend())
            continue;
        const auto day = dayOfText.constFind(attendanceDayOf(r));
        if (day == dayOfText.cend())
            continue;
        MonthUserRows &rows = m_users[size_t(*it)];
        // Allocated at the first check-in, so a user who has only requests keeps an empty vector;
        // the final loop reads that as 0.
        if (sums[size_t(*it)].empty())
            sums[size_t(*it)].assign(size_t(n), 0.0);
        sums[size_t(*it)][size_t(*day - 1)] += monthNumber(r, "TongCongNgay");
        rows.diMuon[size_t(*day - 1)] += monthNumber(r, "TongDiMuonNgay");
    }

    // Requests: a day takes the first approved request of its kind that covers it.
    std::vector<std::array<std::vector<bool>, 3>> taken(m_users.size());
    for (const MonthRecord &r : data._otherCaseData) {
        const auto it = slot.constFind(monthText(r, "NguoiDung"));
        if (it == slot.cend())
            continue;
        const MonthRequest q = readMonthRequest(r);
        if (!q.approved || !q.readable || q.kind == MonthRequest::Other)
            continue;
        MonthUserRows &rows = m_users[size_t(*it)];
        auto &own = taken[size_t(*it)];
        const auto fill = [&](int which, std::vector<double> &target) {
            auto &done = own[size_t(which)];
            if (done.empty())
                done.assign(size_t(n), false);
            // Clips the request to the month: 30 January to 2 February fills days 1 and 2 of a
            // February index. A request wholly outside the month gives from > to, and the loop
            // doesn't run.
            const qint64 from = std::max<qint64>(q.firstDay, firstJulian);
            const qint64 to = std::min<qint64>(q.lastDay, firstJulian + n - 1);
            for (qint64 j = from; j <= to; ++j) {
                const size_t d = size_t(j - firstJulian);
                if (!done[d]) {
                    done[d] = true;
                    target[d] = q.value;
                }
            }
        };
        if (q.kind == MonthRequest::Overtime) {
            fill(1, rows.tangCa);
        } else {
            fill(0, rows.vangNghi);
            // Has its own flags, so an absence that already took the day in vangNghi doesn't keep
            // a paid leave out of soPhep.
            if (q.kind == MonthRequest::Leave && q.paidLeave)
                fill(2, rows.soPhep);
        }
    }

    // The norm caps twice, first the check-ins and then their sum with leave. With norm 1,
    // check-ins of 1.25 and leave of 0.5 give chamCong 1 and tongCong 1, not 1.5. The fee is taken
    // here because diMuon is complete only once all check-ins are read.
    for (size_t u = 0; u < m_users.size(); ++u) {
        MonthUserRows &rows = m_users[u];
        for (int d = 1; d <= n; ++d) {
            const size_t i = size_t(d - 1);
            const int weekday = m_dates[i].dayOfWeek();
            const double norm = normOf(u, weekday);
            const double sum = sums[u].empty() ? 0.0 : sums[u][i];
            rows.chamCong[i] = sum > norm ? norm : sum;
            rows.fee[i] = lateFee(rows.diMuon[i]);
            const double combined = rows.chamCong[i] + rows.vangNghi[i];
            rows.tongCong[i] = combined > norm ? norm : combined;
        }
    }
}

void writeMonthlyWorkbook(const MonthlyAttendanceData &data, const QString &month,
    const QString &path, const QString &diagnosticsSetting)
{
    vx::XlsxWriter book(path);
    book.addSheet(QStringLiteral("Sheet1"));
    const MonthUserLookup lookup = data._buildUserLookup();
    const MonthDayIndex index(data, lookup, month);
    const int n = index.days();

    monthLogSample("_attendanceData", data._attendanceData);
    monthLogSample("_otherCaseData", data._otherCaseData);
    monthLogSample("_predefinedWorkHoursData", data._predefinedWorkHoursData);

    auto &result = book.addSheet(QStringLiteral("KetQuaCongThang"));
    const char *const heads[6]
        = { "MaNhanVien", "TenNhanVien", "BoPhan", "NguoiDung", "TruongHop", "TongCong" };
    for (int c = 0; c < 6; ++c)
        result.writeUtf8(0, c, heads[c]);
    // Column 5 holds the row total, so day d sits in column 5 + d: D1 in 6, D31 in 36. Row 1
    // carries the weekdays, which is why users start at row 2.
    for (int d = 1; d <= n; ++d) {
        result.writeUtf8(0, 5 + d, QByteArray("D" + QByteArray::number(d)).constData());
        result.writeUtf8(1, 5 + d, vietnameseWeekday(index.date(d).dayOfWeek()).toLatin1().constData());
    }

    // Only among the exported users: with none, nobody's figures are logged.
    QString diagnostics;
    for (const MonthUserRows &rows : index.users())
        if (rows.user == diagnosticsSetting)
            diagnostics = rows.user;
    // When the setting names no exported user, the last user in the index is logged instead.
    if (diagnostics.isEmpty() && !index.users().empty())
        diagnostics = index.users().back().user;

    int k = 0;
    for (const MonthUserRows &rows : index.users()) {
        // Seven rows per user without gaps: the first user takes rows 2 to 8, the second 9 to 15.
        const int s = 2 + 7 * k++;
        const QByteArray ma = rows.info.MaNhanVien.toUtf8();
        const QByteArray ten = rows.info.TenNhanVien.toUtf8();
        const QByteArray bo = rows.info.BoPhan.toUtf8();
        const QByteArray user = rows.user.toUtf8();
        const std::vector<double> *values[7] = { &rows.chamCong, &rows.vangNghi, &rows.tangCa,
            &rows.diMuon, &rows.fee, &rows.soPhep, &rows.tongCong };
        const bool diag = rows.user == diagnostics;
        for (int kind = 0; kind < 7; ++kind) {
            const int row = s + kind;
            result.writeUtf8(row, 0, ma.constData());
            result.writeUtf8(row, 1, ten.constData());
            result.writeUtf8(row, 2, bo.constData());
            result.writeUtf8(row, 3, user.constData());
            result.writeUtf8(row, 4, MonthRowKinds[kind]);
            double total = 0;
            const std::vector<double> &v = *values[kind];
            for (int d = 1; d <= n; ++d) {
                const double cell = v[size_t(d - 1)];
                result.writeNumber(row, 5 + d, cell);
                total += cell;
                if (diag) {
                    QString line = QStringLiteral("%1 %2 D%3 = %4")
                                       .arg(rows.user, QLatin1String(MonthRowKinds[kind]))
                                       .arg(d)
                                       .arg(monthFigure(cell));
                    // The leave part is shown uncapped, so the two parts may add up to more than
                    // the figure before them.
                    if (kind == 6)
                        line += QStringLiteral(" (ChamCong %1 + VangNghi %2)")
                                    .arg(monthFigure(rows.chamCong[size_t(d - 1)]),
                                        monthFigure(rows.vangNghi[size_t(d - 1)]));
                    qCInfo(lcAttendance).noquote() << line;
                }
            }
            // The total stands left of the days but is known only after the loop. It sums the
            // cells as written, so TongCong adds up daily capped values.
            result.writeNumber(row, 5, total);
            if (diag)
                qCInfo(lcAttendance).noquote()
                    << QStringLiteral("%1 %2 total = %3")
                           .arg(rows.user, QLatin1String(MonthRowKinds[kind]), monthFigure(total));
        }
    }

    monthCopySheet(book.addSheet(QStringLiteral("DinhMucCongNhat")), data._predefinedWorkHoursData, lookup);
    monthCopySheet(book.addSheet(QStringLiteral("LichSuCham")), data._attendanceData, lookup);
    monthCopySheet(book.addSheet(QStringLiteral("VangNghiTca")), data._otherCaseData, lookup);
    book.close();
}

} // namespace vx::attendance
