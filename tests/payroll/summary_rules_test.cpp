// The monthly summary rules over loaded rows, without any widget.
#include <gtest/gtest.h>

#include "projects/payroll/summary_rules.h"

using vx::payroll::DailyRow;
using vx::payroll::SummaryMap;
using vx::payroll::SummaryRules;
using vx::payroll::summaryValue;

namespace {

// Builds a loaded row with text values, as the rules read them. Figures start at "0" and the pairs
// in extra then overwrite them, so a test names just what matters to it. code and phanLoai are
// independent here, which allows mismatches such as code X with PhanLoai -1.
DailyRow payrollDay(const QString &maNV, const QString &ngay, const QString &code,
    const QString &phanLoai,
    std::initializer_list<std::pair<const char *, const char *>> extra = {})
{
    DailyRow r;
    r[QStringLiteral("UID")] = maNV + ngay;
    r[QStringLiteral("Ngay")] = ngay;
    r[QStringLiteral("MaNV")] = maNV;
    r[QStringLiteral("CongThuongChu")] = code;
    r[QStringLiteral("PhanLoai")] = phanLoai;
    for (const char *c : { "NgoaiGioThuong", "NgoaiGioKhac", "NgoaiGiox15", "NgoaiGiox2", "HoTro",
             "PartTime", "PartTimeSang", "PartTimeChieu", "CongLe" })
        r[QLatin1String(c)] = QStringLiteral("0");
    // Must follow the loop of zeros, which would otherwise wipe these values.
    for (const auto &[k, v] : extra)
        r[QLatin1String(k)] = QString::fromUtf8(v);
    return r;
}

// Pads the day to two digits, so ("2026-03", 5) gives "2026-03-05"; an unpadded day would not
// match the date keys of the rules.
QString dayKey(const QString &month, int d)
{
    return month + u'-' + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
}

} // namespace

TEST(SummaryRules, FormatNumberValue)
{
    // Whole numbers print without a decimal part and others with one decimal. Ties go away from
    // zero: 0.25 gives 0.3 and -0.25 gives -0.3, where round-half-to-even would give 0.2. The
    // large value guards against exponent notation.
    const std::pair<double, const char *> cases[] = {
        { 3.0, "3" },
        { 0.0, "0" },
        { -2.0, "-2" },
        { 2.5, "2.5" },
        { 0.25, "0.3" },
        { 0.125, "0.1" },
        { 0.75, "0.8" },
        { 1.5, "1.5" },
        { -0.25, "-0.3" },
        { 1700000.0, "1700000" },
        { 2.25, "2.3" },
    };
    for (const auto &[x, want] : cases)
        EXPECT_EQ(SummaryRules::formatNumberValue(x), QString::fromUtf8(want)) << x;
}

TEST(SummaryRules, BaseCodeAndKeys)
{
    // The base is the text before the first plus sign: a code without one is its own base, and a
    // leading plus leaves an empty base.
    EXPECT_EQ(
        SummaryRules::extractCongThuongChuBase(QStringLiteral("3HV+P")), QStringLiteral("3HV"));
    EXPECT_EQ(
        SummaryRules::extractCongThuongChuBase(QStringLiteral("P/2+P/2")), QStringLiteral("P/2"));
    EXPECT_EQ(SummaryRules::extractCongThuongChuBase(QStringLiteral("+P")), QString());
    EXPECT_EQ(SummaryRules::extractCongThuongChuBase(QStringLiteral("X")), QStringLiteral("X"));
    const QStringList &keys = SummaryRules::summaryKeys();
    // The order is part of the contract: 12 day counts, then blocks of nine figures for the three
    // periods starting at 12, 21 and 30, nine totals from 39, and four counters from 48. 12 + 27 +
    // 9 + 4 = 52.
    ASSERT_EQ(keys.size(), 52);
    EXPECT_EQ(keys[6], QStringLiteral("cong"));
    EXPECT_EQ(keys[12], QStringLiteral("ng_days12"));
    EXPECT_EQ(keys[21], QStringLiteral("ng_days34"));
    EXPECT_EQ(keys[30], QStringLiteral("ng_days5plus"));
    EXPECT_EQ(keys[39], QStringLiteral("ng_total"));
    EXPECT_EQ(keys[47], QStringLiteral("congle_total"));
    EXPECT_EQ(keys.mid(48), (QStringList { "le", "hv", "dem", "cd" }));
}

TEST(SummaryRules, NoMonthGivesNothing)
{
    // With neither a month nor a range there are no dates to look at, so the row present must not
    // show up in any answer. The summary is then empty, not 52 zeros.
    SummaryRules r;
    r.attendanceData << payrollDay("A", "2026-03-01", "X", "1");
    EXPECT_TRUE(r.daysInMonth().isEmpty());
    EXPECT_TRUE(r.calculateSummary("A").empty());
    EXPECT_EQ(r.dailyTotal(1), 0.0);
    EXPECT_TRUE(r.employeesWithValueInColumn("CongThuongChu").isEmpty());
}

TEST(SummaryRules, MarchGoldenMonth)
{
    SummaryRules r;
    r.selectedMonth = QStringLiteral("2026-03");
    const QString m = r.selectedMonth;
    // Lays down 28 rows for W1: days 23 to 25 are missing, day 15 is leave, and day 26 carries a
    // time part and 4 overtime hours.
    for (int d = 1; d <= 31; ++d) {
        if (d >= 23 && d <= 25)
            continue;
        if (d == 15)
            r.attendanceData << payrollDay("W1", dayKey(m, d), "P", "1");
        else if (d == 26)
            r.attendanceData << payrollDay(
                "W1", dayKey(m, d) + "T08:00:00", "X", "1", { { "NgoaiGioThuong", "4" } });
        else
            r.attendanceData << payrollDay("W1", dayKey(m, d), "X", "1");
    }
    const SummaryMap s = r.calculateSummary("W1");
    ASSERT_EQ(s.size(), 52u);
    for (int i = 0; i < 52; ++i)
        EXPECT_EQ(s[i].first, SummaryRules::summaryKeys()[i]);
    // The periods are days 1-15, 16-25 and 26 onwards. Days 1-14 give 14 worked days with the
    // leave on day 15 counted apart, days 16-22 give 7 and days 26-31 give 6, together 27.
    EXPECT_EQ(summaryValue(s, "tuan12"), "14");
    EXPECT_EQ(summaryValue(s, "p12"), "1");
    EXPECT_EQ(summaryValue(s, "tuan34"), "7");
    EXPECT_EQ(summaryValue(s, "tuan5plus"), "6");
    EXPECT_EQ(summaryValue(s, "cong"), "27");
    EXPECT_EQ(summaryValue(s, "phep"), "1");
    // Overtime is kept in hours and summed up in days: 4 / 8 = 0.5. That it is found at all shows
    // that the T08:00:00 suffix does not hide the row.
    EXPECT_EQ(summaryValue(s, "ng_days5plus"), "0.5");
    EXPECT_EQ(summaryValue(s, "ng_days34"), "0");
    EXPECT_EQ(summaryValue(s, "ng_total"), "0.5");
    EXPECT_EQ(r.daysInMonth().size(), 31);
    // PhanLoai 1 plus 4 / 8 of overtime.
    EXPECT_DOUBLE_EQ(r.dailyTotal(26), 1.5);
}

TEST(SummaryRules, MixedMonthAllKeys)
{
    SummaryRules r;
    r.selectedMonth = QStringLiteral("2026-02");
    const QString m = r.selectedMonth;
    // The rows sit on the period edges 15, 16, 25 and 26 and mix combined codes, a repeated day,
    // PhanLoai text that is no positive number, a negative figure and a malformed date.
    r.attendanceData << payrollDay("M", dayKey(m, 1), "X+P", "2") // 1 worked, 1 leave
                     << payrollDay("M", dayKey(m, 2), "P/2+P/2", "1") // 1 leave
                     << payrollDay("M", dayKey(m, 3), "3HV+P", "2", { { "HoTro", "4" } })
                     << payrollDay("M", dayKey(m, 3), "X", "5") // second row: ignored
                     << payrollDay("M", dayKey(m, 4), "HT", "1", { { "PartTime", "3" } })
                     << payrollDay("M", dayKey(m, 15), "X", "abc", { { "NgoaiGioThuong", "12" } })
                     << payrollDay("M", dayKey(m, 16), "2XĐ", "1",
                            { { "NgoaiGiox2", "2" }, { "PartTimeSang", "1.5" } })
                     << payrollDay("M", dayKey(m, 25), "CĐ", "1",
                            { { "NgoaiGioKhac", "-8" }, { "CongLe", "8" } })
                     << payrollDay("M", dayKey(m, 26), "X", "-1",
                            { { "NgoaiGiox15", "4" }, { "PartTimeChieu", "2" } })
                     << payrollDay("M", dayKey(m, 28), "P", "0")
                     << payrollDay("M", m + "-27 08:00", "X", "1"); // a space: no date key
    const SummaryMap s = r.calculateSummary("M");
    // Overtime, support and holiday hours are divided by 8, so 12 becomes 1.5 and 2 becomes 0.25,
    // shown as 0.3. Part-time figures are taken as they are: 3 stays 3. The number in front of a
    // code feeds its counter, 3HV giving hv 3. The -8 of day 25 appears as 0 here, and day 26 adds
    // no worked day although its code is X.
    const std::pair<const char *, const char *> want[] = {
        { "tuan12", "3" },
        { "p12", "3" },
        { "ht12", "1" },
        { "tuan34", "2" },
        { "p34", "0" },
        { "ht34", "0" },
        { "cong", "5" },
        { "phep", "4" },
        { "ht", "1" },
        { "tuan5plus", "0" },
        { "p5plus", "1" },
        { "ht5plus", "0" },
        { "ng_days12", "1.5" },
        { "hotro_days12", "0.5" },
        { "pt_days12", "3" },
        { "pts_days12", "0" },
        { "ptc_days12", "0" },
        { "ngk_days12", "0" },
        { "ng15_days12", "0" },
        { "ng2_days12", "0" },
        { "congle_days12", "0" },
        { "ng_days34", "0" },
        { "hotro_days34", "0" },
        { "pt_days34", "0" },
        { "pts_days34", "1.5" },
        { "ptc_days34", "0" },
        { "ngk_days34", "0" },
        { "ng15_days34", "0" },
        { "ng2_days34", "0.3" },
        { "congle_days34", "1" },
        { "ng_days5plus", "0" },
        { "hotro_days5plus", "0" },
        { "pt_days5plus", "0" },
        { "pts_days5plus", "0" },
        { "ptc_days5plus", "2" },
        { "ngk_days5plus", "0" },
        { "ng15_days5plus", "0.5" },
        { "ng2_days5plus", "0" },
        { "congle_days5plus", "0" },
        { "ng_total", "1.5" },
        { "hotro_total", "0.5" },
        { "pt_total", "3" },
        { "pts_total", "1.5" },
        { "ptc_total", "2" },
        { "ngk_total", "0" },
        { "ng15_total", "0.5" },
        { "ng2_total", "0.3" },
        { "congle_total", "1" },
        { "le", "1" },
        { "hv", "3" },
        { "dem", "2" },
        { "cd", "1" },
    };
    ASSERT_EQ(s.size(), 52u);
    // Compares position by position, so a key out of place fails even when its value is right.
    for (size_t i = 0; i < 52; ++i) {
        EXPECT_EQ(s[i].first, QLatin1String(want[i].first));
        EXPECT_EQ(s[i].second, QString::fromUtf8(want[i].second)) << want[i].first;
    }
    // Negative figures lower the daily total; the day's second row does not count.
    EXPECT_DOUBLE_EQ(r.dailyTotal(25), 1.0 - 1.0);
    // -1 + 4 / 8 = -0.5; the part-time 2 is left out.
    EXPECT_DOUBLE_EQ(r.dailyTotal(26), -1.0 + 0.5);
    // The first row's PhanLoai of 2 stands alone: its 4 support hours are not added, nor is the 5
    // of the repeated row.
    EXPECT_DOUBLE_EQ(r.dailyTotal(3), 2.0);
    EXPECT_EQ(r.attendanceForDay("M", 3, "CongThuongChu"), "3HV+P");
    // The row with a space after its date is not matched to day 27, so the day reads as one
    // without a row: "Ro" for the code and "0" for a figure.
    EXPECT_EQ(r.attendanceForDay("M", 27, "CongThuongChu"), "Ro");
    EXPECT_EQ(r.attendanceForDay("M", 27, "PhanLoai"), "0");
    EXPECT_EQ(r.daysInMonth().size(), 28);
    // No rows at all: every key with 0.
    const SummaryMap none = r.calculateSummary("nobody");
    ASSERT_EQ(none.size(), 52u);
    for (const auto &[k, v] : none)
        EXPECT_EQ(v, "0") << k.toStdString();
}

TEST(SummaryRules, TwoWorkersDailyTotal)
{
    SummaryRules r;
    r.selectedMonth = QStringLiteral("2026-03");
    r.attendanceData << payrollDay("B", "2026-03-05", "X", "1", { { "NgoaiGioThuong", "4" } })
                     << payrollDay("A", "2026-03-05", "X/2", "0.5", { { "NgoaiGiox2", "2" } });
    // (1 + 4 / 8) + (0.5 + 2 / 8) = 2.25, shown as 2.3. Both kinds of overtime count with the same
    // divisor.
    EXPECT_EQ(SummaryRules::formatNumberValue(r.dailyTotal(5)), "2.3");
    // Sorted by worker code, although B was added first.
    EXPECT_EQ(r.uniqueEmployees(), (QStringList { "A", "B" }));
}

TEST(SummaryRules, CustomRangeAprilToMay)
{
    SummaryRules r;
    r.selectedMonth = QStringLiteral("2026-04");
    r.useCustomRange = true;
    r.customStartDate = QDate(2026, 4, 26);
    r.customEndDate = QDate(2026, 5, 25);
    // Day numbers follow the dates of the range, five from April and then 25 from May, so the list
    // is not ascending and an entry is not its own position.
    QList<int> want;
    for (int d = 26; d <= 30; ++d)
        want << d;
    for (int d = 1; d <= 25; ++d)
        want << d;
    EXPECT_EQ(r.daysInMonth(), want);
    r.attendanceData << payrollDay("W", "2026-05-10", "X", "1") // position 15
                     << payrollDay("W", "2026-05-11", "X", "1") // position 16
                     << payrollDay("W", "2026-05-20", "X", "1") // position 25
                     << payrollDay("W", "2026-05-21", "X", "1") // position 26
                     << payrollDay("W", "2026-04-26", "P", "1");
    // In a range the period follows from the position and not from the day number. April takes
    // positions 1-5, so 10 May is position 15 and still in the first period, while 11 May is
    // position 16 and opens the second. By day number, 20 May would fit but 11 May would land in
    // the first.
    const SummaryMap s = r.calculateSummary("W");
    EXPECT_EQ(summaryValue(s, "tuan12"), "1");
    EXPECT_EQ(summaryValue(s, "p12"), "1");
    EXPECT_EQ(summaryValue(s, "tuan34"), "2");
    EXPECT_EQ(summaryValue(s, "tuan5plus"), "1");
    // Day 26 is looked up as 26 April, the date carrying that number inside the range.
    EXPECT_EQ(r.attendanceForDay("W", 26, "CongThuongChu"), "P");
    // Without both dates the month applies again.
    r.customEndDate = QDate();
    EXPECT_EQ(r.daysInMonth().size(), 30);
    EXPECT_EQ(r.attendanceForDay("W", 26, "CongThuongChu"), "P");
    EXPECT_EQ(r.attendanceForDay("W", 10, "CongThuongChu"), "Ro");
}

TEST(SummaryRules, LongRangeShowsFirstDateOfADayNumber)
{
    SummaryRules r;
    r.useCustomRange = true;
    // 42 days without a selected month: the range alone is enough. Numbers 10 to 20 occur twice in
    // it.
    r.customStartDate = QDate(2026, 1, 10);
    r.customEndDate = QDate(2026, 2, 20);
    r.attendanceData << payrollDay("W", "2026-01-12", "X", "1")
                     << payrollDay("W", "2026-02-12", "P", "1");
    EXPECT_EQ(r.attendanceForDay("W", 12, "CongThuongChu"), "X");
    // Both rows have PhanLoai 1, so a result of 2 would mean that 12 February had been added to 12
    // January.
    EXPECT_EQ(r.dailyTotal(12), 1.0);
    EXPECT_EQ(r.attendanceForDay("W", 5, "CongThuongChu"), "Ro"); // Feb 5: no row
}

TEST(SummaryRules, EmployeesWithValueInColumn)
{
    SummaryRules r;
    r.selectedMonth = QStringLiteral("2026-03");
    // A's code is "Ro" but it has overtime, which is enough for the code column because that
    // section also shows the overtime row.
    r.attendanceData << payrollDay("A", "2026-03-02", "Ro", "0", { { "NgoaiGioThuong", "2" } })
                     << payrollDay("B", "2026-03-02", "Ro", "0", { { "HoTro", "0.0" } })
                     << payrollDay("C", "2026-03-03", "X", "1");
    EXPECT_EQ(r.employeesWithValueInColumn("CongThuongChu"), (QStringList { "A", "C" }));
    // Values are compared as text: "0.0" differs from "0", so B is listed although the figure is
    // zero.
    EXPECT_EQ(r.employeesWithValueInColumn("HoTro"), (QStringList { "B" }));
    EXPECT_TRUE(r.employeesWithValueInColumn("CongLe").isEmpty());
}

// The rules answer from an index of the rows; every kind of change to the
// rows, month or range must show in the next answer.
TEST(SummaryRules, AnswersFollowEveryChangeOfRowsMonthAndRange)
{
    // One object is kept through the whole test and queried before as well as after each change,
    // so an answer kept from an earlier state would show.
    SummaryRules r;
    r.selectedMonth = QStringLiteral("2026-03");
    r.attendanceData << payrollDay("W", "2026-03-02", "X", "1");
    EXPECT_EQ(r.attendanceForDay("W", 2, "CongThuongChu"), "X");
    EXPECT_EQ(summaryValue(r.calculateSummary("W"), "cong"), "1");
    EXPECT_EQ(r.dailyTotal(2), 1.0);

    // A row edited in place.
    r.attendanceData[0][QStringLiteral("CongThuongChu")] = QStringLiteral("P");
    EXPECT_EQ(r.attendanceForDay("W", 2, "CongThuongChu"), "P");
    EXPECT_EQ(summaryValue(r.calculateSummary("W"), "phep"), "1");
    EXPECT_EQ(summaryValue(r.calculateSummary("W"), "cong"), "0");

    // Appended rows: a new worker, and a later row of the same day that does not count.
    r.attendanceData << payrollDay("V", "2026-03-02", "X", "0.5")
                     << payrollDay("W", "2026-03-02", "X", "1");
    EXPECT_EQ(r.uniqueEmployees(), (QStringList { "V", "W" }));
    // W's first row gives 1 and V gives 0.5; counting W's later row too would give 2.5.
    EXPECT_EQ(r.dailyTotal(2), 1.5);
    EXPECT_EQ(r.attendanceForDay("W", 2, "CongThuongChu"), "P");

    // Cleared and refilled with the same number of rows.
    r.attendanceData.clear();
    // Three rows replace three others, so the size matches the state last queried while the
    // contents differ.
    r.attendanceData << payrollDay("Z", "2026-03-05", "HT", "1")
                     << payrollDay("Z", "2026-03-06", "X", "1")
                     << payrollDay("Z", "2026-03-07", "X", "1");
    EXPECT_EQ(r.uniqueEmployees(), QStringList { "Z" });
    EXPECT_EQ(r.employeesWithValueInColumn("CongThuongChu"), QStringList { "Z" });
    // HT has its own counter and is also part of cong, as the range checks further down rely on.
    EXPECT_EQ(summaryValue(r.calculateSummary("Z"), "ht"), "1");
    EXPECT_EQ(r.dailyTotal(2), 0.0);

    // Another month, then a range over the month's end, then back.
    r.selectedMonth = QStringLiteral("2026-02");
    EXPECT_EQ(r.daysInMonth().size(), 28);
    // The rows of Z are from March, so day 5 of February finds nothing although a row with that
    // day number exists.
    EXPECT_EQ(r.attendanceForDay("Z", 5, "CongThuongChu"), "Ro");
    EXPECT_EQ(summaryValue(r.calculateSummary("Z"), "cong"), "0");
    r.useCustomRange = true;
    r.customStartDate = QDate(2026, 2, 26);
    r.customEndDate = QDate(2026, 3, 6);
    EXPECT_EQ(r.daysInMonth(), (QList<int> { 26, 27, 28, 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(r.attendanceForDay("Z", 5, "CongThuongChu"), "HT");
    // 5 March with HT and 6 March with X make 2; 7 March lies outside the range.
    EXPECT_EQ(summaryValue(r.calculateSummary("Z"), "cong"), "2");
    // Moving one end of the range, with rows and flag untouched, must take 6 March out and leave
    // 1.
    r.customEndDate = QDate(2026, 3, 5);
    EXPECT_EQ(r.attendanceForDay("Z", 6, "CongThuongChu"), "Ro");
    EXPECT_EQ(summaryValue(r.calculateSummary("Z"), "cong"), "1");
    // The range dates stay set, yet with the flag off they no longer apply and the month decides
    // again.
    r.useCustomRange = false;
    r.selectedMonth = QStringLiteral("2026-03");
    EXPECT_EQ(r.attendanceForDay("Z", 6, "CongThuongChu"), "X");

    // A copy answers from its own rows.
    SummaryRules copy = r;
    // Clearing the copy must change neither the rows nor the answers of the object it was made
    // from, even though that object was queried just before copying.
    copy.attendanceData.clear();
    EXPECT_EQ(copy.attendanceForDay("Z", 6, "CongThuongChu"), "Ro");
    EXPECT_EQ(r.attendanceForDay("Z", 6, "CongThuongChu"), "X");
}
