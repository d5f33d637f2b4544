// Day codes, number texts, the cell update and the rules of the grid,
// without any widget.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/number_text.h"
#include "projects/timesheets/day_codes.h"
#include "projects/timesheets/timesheet_grid.h"
#include "projects/timesheets/timesheet_state.h"
#include "support/test_env.h"

using namespace vx::timesheets;
using vx::test::FixedClock;

namespace {

// A text record as the loads make it.
WorkingRecord rec(const QString &uid, const QString &maNV, const QString &ngay, const QString &code)
{
    // Blanks go in before the real values, so a column no caller names holds an empty text and not
    // an unset value. The zeros of the number columns come last; a test that writes "0" to HoTro
    // relies on them to see that nothing changed.
    WorkingRecord r;
    for (int i = 0; i < ColumnCount; ++i)
        r.set(Col(i), QString());
    r.set(Col::UID, uid);
    r.set(Col::MaNV, maNV);
    r.set(Col::Ngay, ngay);
    r.set(Col::CongThuongChu, code);
    r.set(Col::BoPhan, QStringLiteral("Tòa A"));
    r.set(Col::MaBP, QStringLiteral("Tòa A"));
    for (Col c : numberColumns())
        r.set(c, QStringLiteral("0"));
    return r;
}

// The states under test read the time through vx::Clock, so each test here runs on a clock that
// stands still until setNow() is called. Building a state and then moving the clock is allowed:
// the edit rules look at the time when they are asked, as EditWindows relies on.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { setNow(QDateTime(QDate(2024, 11, 13), QTime(8, 30))); }
    // Without this the stopped clock would stay installed for the tests that run next in the same
    // process.
    void TearDown() override { vx::Clock::setCurrent(nullptr); }
    void setNow(const QDateTime &now)
    {
        clock = std::make_shared<FixedClock>(now);
        vx::Clock::setCurrent(clock);
    }
    // No record is loaded here; a test puts its own into attendanceRecords, or for Screen::All
    // into allProjectsData. The user name and project matter all the same, since a record made by
    // an edit takes its NguoiDung and MaBP from them.
    static TimesheetState state(Screen s, const QString &month = QStringLiteral("2024-11"))
    {
        TimesheetState st(s);
        st.username = QStringLiteral("giamsat1");
        st.selectedDepartment = QStringLiteral("Tòa A");
        st.selectedMonth = month;
        return st;
    }
    std::shared_ptr<FixedClock> clock;
};

} // namespace

TEST(NumberText, RoundingAndParsing)
{
    using namespace vx::numtext;
    // Halves move away from zero on both sides, where a plain floor(v + 0.5) would turn -2.5 into
    // -2.
    EXPECT_EQ(roundHalfAwayFromZero(2.5), 3);
    EXPECT_EQ(roundHalfAwayFromZero(-2.5), -3);
    EXPECT_EQ(roundHalfAwayFromZero(7.49), 7);
    // Rounding follows the number as written, not the double behind it: 1.15 is held slightly
    // below 1.15 and still has to give 1.2, not the 1.1 a direct one-digit format would print.
    // 0.04 shows that zero keeps its decimal, and 9.95 that the carry reaches the whole part.
    const std::pair<double, const char *> oneDecimal[] = { { 1.75, "1.8" }, { 1.25, "1.3" },
        { 2, "2.0" }, { 4, "4.0" }, { 0.75, "0.8" }, { 1.15, "1.2" }, { -1.25, "-1.3" },
        { 0.04, "0.0" }, { 9.95, "10.0" }, { -99.95, "-100.0" },
        // Past 2^53 tenths: written .34 and .84, held as .34375 and .84375.
        { 81701471108016.34, "81701471108016.3" }, { 95589915431411.84, "95589915431411.8" },
        { -81701471108016.34, "-81701471108016.3" } };
    for (auto [v, text] : oneDecimal)
        EXPECT_EQ(oneDecimalText(v), QString::fromLatin1(text)) << v;
    // Leading zeros and surrounding spaces are accepted; an empty text, a second dot and a text
    // that overflows are not. 1e999 is past the range of a double, so it must be refused like
    // "inf" and not come back as infinity.
    EXPECT_EQ(parseDecimal("07.50"), 7.5);
    EXPECT_EQ(parseDecimal(" 8 "), 8.0);
    EXPECT_FALSE(parseDecimal("abc"));
    EXPECT_FALSE(parseDecimal(""));
    EXPECT_FALSE(parseDecimal("1.2.5"));
    EXPECT_FALSE(parseDecimal("inf"));
    EXPECT_FALSE(parseDecimal("1e999"));
    EXPECT_EQ(parseWholeNumber("007"), 7);
    EXPECT_FALSE(parseWholeNumber("1.5"));
    EXPECT_FALSE(parseWholeNumber("x"));
}

// A number a field cannot hold is refused as a text that is not a number;
// the helpers that turn doubles into whole numbers are defined for every
// double, so nothing ends as -9223372036854775808.
TEST(NumberText, NumbersPastTheirRangeAreRefused)
{
    using namespace vx::numtext;
    const double none = -12345.0; // stands for "refused" below
    // The limit is 2^53 - 1. Above it neighbouring whole numbers share a double: 9007199254740993
    // would be read as 9007199254740992, so both are refused while 9007199254740991 passes on
    // either side of zero. Written with an exponent, the same value is a decimal but no whole
    // number, because parseWholeNumber() goes by the text as well as by the value.
    const struct {
        const char *text;
        double decimal; // parseDecimal, `none` when refused
        std::optional<qint64> whole; // parseWholeNumber
    } parsed[] = {
        { "99999999999999999999", none, std::nullopt },
        { "-99999999999999999999", none, std::nullopt },
        { "1e300", none, std::nullopt },
        { "-1e300", none, std::nullopt },
        { "inf", none, std::nullopt },
        { "-inf", none, std::nullopt },
        { "nan", none, std::nullopt },
        { "9223372036854775808", none, std::nullopt },
        { "9223372036854775807", none, std::nullopt },
        { "9007199254740992", none, std::nullopt },
        { "9007199254740993", none, std::nullopt },
        { "9007199254740991", 9007199254740991.0, 9007199254740991 },
        { "-9007199254740991", -9007199254740991.0, -9007199254740991 },
        { "9.007199254740991e15", 9007199254740991.0, std::nullopt },
        { "2.5", 2.5, std::nullopt },
        { "-0.5", -0.5, std::nullopt },
        { "12", 12.0, 12 },
    };
    for (const auto &c : parsed) {
        const std::optional<double> d = parseDecimal(QString::fromLatin1(c.text));
        if (c.decimal == none)
            EXPECT_FALSE(d) << c.text << " gave " << d.value_or(0);
        else
            EXPECT_EQ(d, c.decimal) << c.text;
        EXPECT_EQ(parseWholeNumber(QString::fromLatin1(c.text)), c.whole) << c.text;
    }

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const qint64 top = std::numeric_limits<qint64>::max();
    const qint64 bottom = std::numeric_limits<qint64>::min();
    const struct {
        double value;
        qint64 rounded;
        // Cut towards zero, and empty where the result would not fit. 2^63 is one past the largest
        // qint64 and gives nothing, but -2^63 is exactly the smallest and gives itself.
        std::optional<qint64> truncated;
        // nullptr skips the check: for 1e300 the text has 301 digits before the dot, so only its
        // beginning is compared, after the loop.
        const char *oneDecimal;
    } converted[] = {
        { 1e20, top, std::nullopt, "100000000000000000000.0" },
        { 1e300, top, std::nullopt, nullptr },
        { -1e300, bottom, std::nullopt, nullptr },
        { inf, top, std::nullopt, "Infinity" },
        { -inf, bottom, std::nullopt, "-Infinity" },
        { nan, 0, std::nullopt, "NaN" },
        { 9223372036854775808.0, top, std::nullopt, "9223372036854775808.0" },
        { -9223372036854775808.0, bottom, bottom, "-9223372036854775808.0" },
        { kLargestNumber, 9007199254740991, 9007199254740991, "9007199254740991.0" },
        { -kLargestNumber, -9007199254740991, -9007199254740991, "-9007199254740991.0" },
        { 2.5, 3, 2, "2.5" },
        { -2.5, -3, -2, "-2.5" },
        { 0.5, 1, 0, "0.5" },
        { -0.5, -1, 0, "-0.5" },
        { 0.05, 0, 0, "0.1" },
        { -0.05, 0, 0, "-0.1" },
        { 7.49, 7, 7, "7.5" },
        { 12.25, 12, 12, "12.3" },
        { -0.04, 0, 0, "0.0" },
    };
    // One value goes through three helpers with three answers: -0.5 rounds to -1, is cut to 0 and
    // prints as -0.5. -0.04 prints as 0.0, so a result of zero tenths carries no minus sign.
    for (const auto &c : converted) {
        EXPECT_EQ(roundHalfAwayFromZero(c.value), c.rounded) << c.value;
        EXPECT_EQ(truncatedWhole(c.value), c.truncated) << c.value;
        if (c.oneDecimal)
            EXPECT_EQ(oneDecimalText(c.value), QString::fromLatin1(c.oneDecimal)) << c.value;
    }
    // wholePartText() cuts as truncatedWhole() does but has no integer range to leave, so 1e20
    // keeps its 21 digits. NaN and the infinities give 0, and -0.4 gives 0 without a sign.
    const std::pair<double, const char *> wholeParts[] = { { 12.9, "12" }, { -3.7, "-3" },
        { -0.4, "0" }, { 0, "0" }, { 1e20, "100000000000000000000" }, { nan, "0" }, { inf, "0" },
        { -inf, "0" }, { -9007199254740991.0, "-9007199254740991" } };
    for (auto [v, text] : wholeParts)
        EXPECT_EQ(wholePartText(v), QString::fromLatin1(text)) << v;
    // Past 1e21 the tenths are every digit of the double, never a wrapped integer.
    EXPECT_TRUE(oneDecimalText(1e300).startsWith("1000000000000000052504760255204420248704468"));
    EXPECT_TRUE(oneDecimalText(1e300).endsWith(".0"));
    EXPECT_TRUE(oneDecimalText(-1e300).startsWith("-1000000000000000052504760255204420248704468"));
}

// The value of a cell is its base code plus 1 for +P or 0.5 for +P/2. 3X/4 is worth 0.75 and
// prints so alone, while 1.75 and 1.25 are shown as 1.8 and 1.3. A code that is not known counts
// 0, yet its suffix still counts, so abc+P gives 1.0.
TEST(DayCodes, EveryCodeWithEverySuffixInBothForms)
{
    struct Case {
        const char *base;
        const char *plain; // standard form without a suffix
        const char *full; // with +P
        const char *half; // with +P/2
    };
    const Case cases[] = {
        { "3X", "3.0", "4.0", "3.5" },
        { "2X", "2.0", "3.0", "2.5" },
        { "2XĐ", "2.0", "3.0", "2.5" },
        { "X", "1.0", "2.0", "1.5" },
        { "P", "1.0", "2.0", "1.5" },
        { "XĐ", "1.0", "2.0", "1.5" },
        { "CĐ", "1.0", "2.0", "1.5" },
        { "NL", "1.0", "2.0", "1.5" },
        { "3X/4", "0.75", "1.8", "1.3" },
        { "X/2", "0.5", "1.5", "1.0" },
        { "P/2", "0.5", "1.5", "1.0" },
        { "Ro", "0.0", "1.0", "0.5" },
        { "HV", "0.0", "1.0", "0.5" },
        { "QLDV", "0.0", "1.0", "0.5" },
        { "x", "0.0", "1.0", "0.5" }, // case counts
        { "abc", "0.0", "1.0", "0.5" },
        { "", "0.0", "1.0", "0.5" },
    };
    for (const Case &c : cases) {
        const QString base = QString::fromUtf8(c.base);
        EXPECT_EQ(standardDayValueText(base), QString::fromLatin1(c.plain)) << c.base;
        EXPECT_EQ(standardDayValueText(base + "+P"), QString::fromLatin1(c.full)) << c.base;
        EXPECT_EQ(standardDayValueText(base + "+P/2"), QString::fromLatin1(c.half)) << c.base;
        // The one-decimal form differs only for a plain 3X/4.
        const QString plainOne = base == "3X/4" ? "0.8" : QString::fromLatin1(c.plain);
        EXPECT_EQ(oneDecimalDayValueText(base), plainOne) << c.base;
        EXPECT_EQ(oneDecimalDayValueText(base + "+P"), QString::fromLatin1(c.full)) << c.base;
        EXPECT_EQ(oneDecimalDayValueText(base + "+P/2"), QString::fromLatin1(c.half)) << c.base;
        EXPECT_EQ(extractCongThuongChuBase(base + "+P/2"), base);
        EXPECT_EQ(extractCongThuongChuBase(base + "+P"), base);
    }
    EXPECT_EQ(leaveSuffixOf("X/2+P/2"), LeaveSuffix::Half);
    // The plus sign makes the suffix. P/2 alone is a code worth half a day, so taking it for a
    // suffix would leave an empty base code.
    EXPECT_EQ(leaveSuffixOf("P/2"), LeaveSuffix::None);
    EXPECT_EQ(standardDayValueText("+P"), "1.0");
    EXPECT_EQ(projectWorkerCodeOptions().size(), 20);
    EXPECT_EQ(allProjectsCodeOptions().size(), 18);
    EXPECT_EQ(projectWorker2CodeOptions().size(), 17);
}

// The same typed text is kept in a different form by each screen. ProjectWorker rounds hours to
// whole numbers, so 2.5 becomes 3, but keeps a part-time text as typed, 007 included.
// AllProjectsView keeps the fraction of hours, writes 8 as 8.0 and takes HoTro and the part-time
// fields as whole numbers only, so 1.5 is refused there.
TEST_F(ClockTest, NumberNormalisationPerScreen)
{
    struct Case {
        const char *column;
        const char *value;
        const char *worker; // ProjectWorker: nullptr = refused
        const char *all; // AllProjectsView: nullptr = refused
    };
    const Case cases[] = {
        { "NgoaiGioThuong", "2.5", "3", "2.5" },
        { "NgoaiGioThuong", "7.49", "7", "7.49" },
        { "NgoaiGioThuong", "8", "8", "8.0" },
        { "CongLe", "07.50", "8", "7.5" },
        { "NgoaiGioKhac", "abc", nullptr, nullptr },
        { "HoTro", "007", "7", "7" },
        { "HoTro", "1.5", "2", nullptr },
        { "PartTime", "1.5", "1.5", nullptr },
        { "PartTimeSang", "007", "007", "7" },
        { "Gio", "1", nullptr, nullptr },
        // Past what a number field holds: refused, nothing kept to be sent.
        { "NgoaiGioThuong", "99999999999999999999", nullptr, nullptr },
        { "CongLe", "99999999999999999999", nullptr, nullptr },
        { "HoTro", "99999999999999999999", nullptr, nullptr },
        { "HoTro", "1e300", nullptr, nullptr },
        { "CongLe", "-1e300", nullptr, nullptr },
        { "PartTime", "1e300", nullptr, nullptr },
        { "NgoaiGioThuong", "9007199254740992", nullptr, nullptr },
        { "NgoaiGioThuong", "9007199254740991", "9007199254740991", "9007199254740991.0" },
        { "HoTro", "9007199254740991", "9007199254740991", "9007199254740991" },
    };
    for (const Case &c : cases) {
        TimesheetState w = state(Screen::Worker);
        const bool wOk = w.updateAttendance("CN1", 13, c.column, QString::fromLatin1(c.value));
        EXPECT_EQ(wOk, c.worker != nullptr) << c.column << " " << c.value;
        if (c.worker) {
            const auto col = *columnOf(c.column);
            EXPECT_EQ(w.attendanceRecords[0].text(col), QString::fromLatin1(c.worker)) << c.value;
        } else {
            // The value has to be checked before a record is made: a refused text for a day
            // without a row must not leave an empty row behind.
            EXPECT_EQ(w.attendanceRecords.size(), 0);
            EXPECT_FALSE(w.hasUnsavedChanges());
        }
        TimesheetState a = state(Screen::All);
        const bool aOk
            = a.updateAttendance("Tòa A", "CN1", 13, c.column, QString::fromLatin1(c.value));
        EXPECT_EQ(aOk, c.all != nullptr) << c.column << " " << c.value;
        if (c.all)
            EXPECT_EQ(a.allProjectsData["Tòa A"][0].text(*columnOf(c.column)),
                QString::fromLatin1(c.all));
        else
            EXPECT_FALSE(a.hasUnsavedChanges()) << c.column << " " << c.value;
    }
    TimesheetState w = state(Screen::Worker);
    // An absent code is refused like a bad number.
    EXPECT_FALSE(w.updateAttendance("CN1", 13, "CongThuongChu", std::nullopt));
}

TEST_F(ClockTest, NewRecordAndItsSecondEditStayInNewRecords)
{
    TimesheetState w = state(Screen::Worker);
    w.attendanceRecords = RecordList({ rec("u1", "CN1", "2024-11-12T00:00:00.000", "X") });
    // Day 13 has no row for CN1, so the edit makes one, placed after the rows already there. Its
    // day comes from the selected month and the day number, its time from the clock, and its code
    // starts as Ro, worth 0.0, so that typing hours does not by itself count as a working day.
    ASSERT_TRUE(w.updateAttendance("CN1", 13, "NgoaiGioThuong", QStringLiteral("2")));
    ASSERT_EQ(w.attendanceRecords.size(), 2);
    const WorkingRecord &made = w.attendanceRecords[1];
    EXPECT_EQ(made.text(Col::Ngay), "2024-11-13");
    EXPECT_EQ(made.text(Col::CongThuongChu), "Ro");
    EXPECT_EQ(made.text(Col::PhanLoai), "0.0");
    EXPECT_EQ(made.text(Col::Gio), "08:30:00");
    EXPECT_EQ(made.text(Col::NguoiDung), "giamsat1");
    EXPECT_EQ(made.text(Col::MaBP), "Tòa A");
    EXPECT_EQ(made.text(Col::HoTro), "0");
    EXPECT_EQ(w.newRecords.size(), 1);
    ASSERT_TRUE(w.updateAttendance("CN1", 13, "NgoaiGioThuong", QStringLiteral("3")));
    EXPECT_EQ(w.newRecords.size(), 1);
    EXPECT_EQ(w.newRecords.find(made.uid())->text(Col::NgoaiGioThuong), "3");
    // The code change re-derives the worker's other day, an existing record.
    ASSERT_TRUE(w.updateAttendance("CN1", 13, "CongThuongChu", QStringLiteral("3X/4")));
    EXPECT_EQ(w.newRecords.find(made.uid())->text(Col::PhanLoai), "0.8");
    EXPECT_EQ(w.modifiedRecords.uids(), QStringList { "u1" });
    EXPECT_EQ(w.modifiedRecords.find("u1")->text(Col::PhanLoai), "1.0");

    // Editing an existing record puts it into the modified records, once.
    TimesheetState m = state(Screen::Worker);
    m.attendanceRecords = RecordList({ rec("u1", "CN1", "2024-11-13T00:00:00.000", "X") });
    ASSERT_TRUE(m.updateAttendance("CN1", 13, "HoTro", QStringLiteral("1")));
    ASSERT_TRUE(m.updateAttendance("CN1", 13, "HoTro", QStringLiteral("1")));
    EXPECT_EQ(m.modifiedRecords.size(), 1);
    EXPECT_TRUE(m.newRecords.isEmpty());
}

// The 3rd of October lies 41 days before the clock's date, outside the 31 days an administrator
// may edit, and the update still works. updateAttendance() leaves the window to its caller, so
// code that calls it directly has to ask canEditDay() itself.
TEST_F(ClockTest, CodeChangeReDerivesTheWorkersMonthInAdmin)
{
    TimesheetState a = state(Screen::Admin, "2024-10");
    RecordList list({ rec("d1", "CN1", "2024-10-01T00:00:00.000", "X+P"),
        rec("d2", "CN1", "2024-10-02T00:00:00.000", "3X/4"),
        rec("d3", "CN1", "2024-10-03T00:00:00.000", "X"),
        rec("dup", "CN1", "2024-10-03T00:00:00.000", "X/2"), // second row of the day
        rec("o1", "CN2", "2024-10-02T00:00:00.000", "X") });
    a.attendanceRecords = list;
    // d1 is unsaved from the start. Deriving its value again must update it where it is, as 2.0
    // for X+P, and not list it as modified too.
    a.newRecords.put(list[0]);
    ASSERT_TRUE(a.updateAttendance("CN1", 3, "CongThuongChu", QStringLiteral("P")));
    // The first row of the day is edited; the other one is re-derived.
    EXPECT_EQ(a.attendanceRecords[2].text(Col::CongThuongChu), "P");
    EXPECT_EQ(a.attendanceRecords[2].text(Col::PhanLoai), "1.0");
    EXPECT_EQ(a.attendanceRecords[3].text(Col::CongThuongChu), "X/2");
    EXPECT_EQ(a.newRecords.find("d1")->text(Col::PhanLoai), "2.0");
    EXPECT_FALSE(a.modifiedRecords.contains("d1"));
    EXPECT_EQ(a.modifiedRecords.find("d2")->text(Col::PhanLoai), "0.75");
    EXPECT_EQ(a.modifiedRecords.find("dup")->text(Col::PhanLoai), "0.5");
    EXPECT_EQ(a.modifiedRecords.uids(), (QStringList { "d3", "d2", "dup" }));
    EXPECT_FALSE(a.modifiedRecords.contains("o1"));
}

TEST_F(ClockTest, ReducedAndAllProjectsUpdates)
{
    TimesheetState r = state(Screen::Worker2);
    // This screen stores what was typed without reading it as a number, so even 1,5x is accepted.
    // The record made for it has an empty code and value, where ProjectWorker would have put Ro
    // and 0.0.
    ASSERT_TRUE(r.updateAttendance("CN1", 5, "NgoaiGioKhac", QStringLiteral("1,5x")));
    EXPECT_EQ(r.attendanceRecords[0].text(Col::NgoaiGioKhac), "1,5x"); // unchanged
    EXPECT_EQ(r.attendanceRecords[0].text(Col::CongThuongChu), "");
    EXPECT_EQ(r.attendanceRecords[0].text(Col::PhanLoai), "");
    ASSERT_TRUE(r.updateAttendance("CN1", 5, "CongThuongChu", QStringLiteral("X")));
    EXPECT_EQ(r.newRecords.size(), 1);
    EXPECT_EQ(r.newRecords.records()[0].text(Col::CongThuongChu), "X");
    EXPECT_TRUE(r.modifiedRecords.isEmpty());

    TimesheetState a = state(Screen::All);
    a.allProjectsData["Tòa A"] = RecordList({ rec("u1", "CN1", "2024-11-13", "X") });
    // The same value again changes nothing.
    EXPECT_FALSE(a.updateAttendance("Tòa A", "CN1", 13, "HoTro", QStringLiteral("0")));
    EXPECT_FALSE(a.updateAttendanceWithPhanLoai("Tòa A", "CN1", 13, "X", ""));
    EXPECT_FALSE(a.hasUnsavedChanges());
    ASSERT_TRUE(a.updateAttendanceWithPhanLoai("Tòa A", "CN1", 13, "P", "1.0"));
    EXPECT_EQ(a.modifiedRecords.find("u1")->text(Col::PhanLoai), "1.0");
    // A created record is a change even when its value equals the default.
    ASSERT_TRUE(a.updateAttendance("Tòa A", "CN2", 13, "PartTime", QStringLiteral("0")));
    EXPECT_EQ(a.newRecords.size(), 1);
    EXPECT_EQ(a.allProjectsData["Tòa A"][1].text(Col::CongThuongChu), "");
}

TEST(SyncRule, TheNineCases)
{
    const QDate day(2024, 5, 10);
    auto at = [&](int h, int m, int s = 0, int plusDays = 0) {
        return QDateTime(day.addDays(plusDays), QTime(h, m, s));
    };
    struct Case {
        std::optional<QDateTime> last;
        QDateTime now;
        bool needed;
    };
    // A download is due when a limit of the day lies between the last one and now: noon, 17:00, or
    // the time just after 23:00. From 11:59 to 12:00 one minute is enough, while 12:00 to 16:59
    // passes no limit. 23:00:00 itself does not count yet. Crossing midnight, or having no earlier
    // download, makes one due as well.
    const Case cases[] = {
        { at(11, 59), at(12, 0), true },
        { at(12, 0), at(16, 59), false },
        { at(16, 59), at(17, 0), true },
        { at(17, 0), at(22, 59), false },
        { at(17, 0, 0), at(23, 0, 0), false },
        { at(17, 0), at(23, 1), true },
        { at(23, 30), at(0, 10, 0, 1), true },
        { std::nullopt, at(9, 0), true },
        { at(10, 0), at(11, 0), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimesheetState::isSyncNeeded(c.last, c.now), c.needed)
            << (c.last ? c.last->toString().toStdString() : "none") << " -> "
            << c.now.toString().toStdString();
}

TEST_F(ClockTest, EditWindows)
{
    // ProjectWorker and AllProjectsView: today, and yesterday until 08:59.
    for (Screen s : { Screen::Worker, Screen::All }) {
        // One state is asked at two times, a second apart. At 08:59:59 yesterday is open, at 09:00
        // it is not, and today is open both times. The 14th and the 11th bound the window on
        // either side.
        TimesheetState st = state(s, "2024-11");
        setNow(QDateTime(QDate(2024, 11, 13), QTime(8, 59, 59)));
        EXPECT_TRUE(st.canEditDay(12));
        EXPECT_TRUE(st.canEditDay(13));
        EXPECT_FALSE(st.canEditDay(14));
        EXPECT_FALSE(st.canEditDay(11));
        setNow(QDateTime(QDate(2024, 11, 13), QTime(9, 0)));
        EXPECT_FALSE(st.canEditDay(12));
        EXPECT_TRUE(st.canEditDay(13));
    }
    // Yesterday across a month boundary, by calendar days.
    TimesheetState oct = state(Screen::Worker, "2024-10");
    setNow(QDateTime(QDate(2024, 11, 1), QTime(8, 0)));
    EXPECT_TRUE(oct.canEditDay(31));
    EXPECT_FALSE(oct.canEditDay(30));
    // Administrator: 0 to 31 days back.
    TimesheetState admin = state(Screen::Admin, "2024-10");
    setNow(QDateTime(QDate(2024, 11, 1), QTime(23, 0)));
    EXPECT_TRUE(admin.canEditDay(1)); // 31 days back
    admin.selectedMonth = QStringLiteral("2024-09");
    EXPECT_FALSE(admin.canEditDay(30)); // 32 days back
    admin.selectedMonth = QStringLiteral("2024-11");
    EXPECT_TRUE(admin.canEditDay(1));
    EXPECT_FALSE(admin.canEditDay(2)); // tomorrow
    // ProjectWorker2: the whole grid until 08:59.
    TimesheetState r = state(Screen::Worker2);
    setNow(QDateTime(QDate(2024, 11, 13), QTime(8, 59)));
    // The whole grid opens and closes at once here: before 09:00 even day 1, twelve days back, may
    // be edited, and from 09:00 canEdit() is false.
    EXPECT_TRUE(r.canEdit());
    EXPECT_TRUE(r.canEditDay(1));
    setNow(QDateTime(QDate(2024, 11, 13), QTime(9, 0)));
    EXPECT_FALSE(r.canEdit());
}

TEST_F(ClockTest, DayColumns)
{
    setNow(QDateTime(QDate(2024, 11, 1), QTime(10, 0)));
    EXPECT_EQ(state(Screen::Worker).daysInMonth(), QList<int> { 1 });
    EXPECT_EQ(state(Screen::All).daysInMonth(), QList<int> { 1 });
    setNow(QDateTime(QDate(2024, 11, 13), QTime(10, 0)));
    EXPECT_EQ(state(Screen::Worker).daysInMonth().first(), 13);
    EXPECT_EQ(state(Screen::Worker).daysInMonth().size(), 13);
    EXPECT_EQ(state(Screen::Admin, "2024-02").daysInMonth().size(), 29);
    EXPECT_EQ(state(Screen::Admin, "2024-02").daysInMonth().first(), 1);
    // Today and the two days before it. For an older month the same screen starts from its last
    // day, the 31st.
    EXPECT_EQ(state(Screen::All).daysInMonth(), (QList<int> { 13, 12, 11 }));
    EXPECT_EQ(state(Screen::All, "2024-10").daysInMonth().first(), 31);
    setNow(QDateTime(QDate(2024, 11, 2), QTime(0, 5)));
    // The recent days do not reach back over the start of the month: on the 2nd there are two
    // dates, with 31 October left out.
    EXPECT_EQ(state(Screen::All).recentDates(), (QStringList { "2024-11-02", "2024-11-01" }));
    TimesheetState none(Screen::Worker);
    EXPECT_TRUE(none.daysInMonth().isEmpty());
}

TEST_F(ClockTest, DisplayFallbacksPerScreen)
{
    // Stored code on day 13 of CN1: X+P, "", 3X/4, P/2; CN2 has no row.
    const char *stored[] = { "X+P", "", "3X/4", "P/2" };
    struct Shown {
        Screen screen;
        const char *shown[4];
        const char *missing;
    };
    // An empty code and a missing row are different things. On the first two screens an empty code
    // shows X and a missing row shows Ro. AllProjectsView shows Ro for both, and for 3X/4 and P/2
    // as well, while ProjectWorker2 shows X for everything in this table.
    const Shown expect[] = {
        { Screen::Worker, { "X", "X", "3X/4", "P/2" }, "Ro" },
        { Screen::Admin, { "X", "X", "3X/4", "P/2" }, "Ro" },
        { Screen::All, { "X", "Ro", "Ro", "Ro" }, "Ro" },
        { Screen::Worker2, { "X", "X", "X", "X" }, "X" },
    };
    for (const Shown &e : expect) {
        for (int i = 0; i < 4; ++i) {
            TimesheetState st = state(e.screen);
            // CN2 needs a row on another day: the grid lists workers found in the records, and
            // only then is there a cell for the 13th that has no record behind it.
            RecordList list({ rec("u1", "CN1", "2024-11-13T00:00:00.000", stored[i]),
                rec("u0", "CN2", "2024-11-12T00:00:00.000", "X") });
            if (e.screen == Screen::All)
                st.allProjectsData["Tòa A"] = list;
            else
                st.attendanceRecords = list;
            TimesheetGridModel model(
                &st, e.screen == Screen::All ? QStringLiteral("Tòa A") : QString());
            // Set before any cell is looked up, because the rows the grid builds depend on the
            // kind.
            model.setKind(Col::CongThuongChu);
            const QModelIndex cell
                = model.index(model.rowOf("CN1", Col::CongThuongChu), model.columnOfDay(13));
            EXPECT_EQ(
                cell.data(TimesheetGridModel::ShownRole).toString(), QString::fromUtf8(e.shown[i]))
                << int(e.screen) << " " << stored[i];
            const bool marked = e.screen == Screen::Worker || e.screen == Screen::Admin;
            EXPECT_EQ(cell.data(TimesheetGridModel::StrongRole).toBool(), marked)
                << int(e.screen) << " " << stored[i];
            // The role gives the whole stored code, X+P, and not just the +P, while the cell
            // itself shows only X.
            EXPECT_EQ(cell.data(TimesheetGridModel::SuffixRole).toString(),
                marked && i == 0 ? QStringLiteral("X+P") : QString());
            const QModelIndex empty
                = model.index(model.rowOf("CN2", Col::CongThuongChu), model.columnOfDay(13));
            EXPECT_EQ(empty.data(TimesheetGridModel::ShownRole).toString(),
                QString::fromLatin1(e.missing));
            EXPECT_FALSE(empty.data(TimesheetGridModel::StrongRole).toBool());
        }
    }
}

TEST_F(ClockTest, ChosenCodeCarriesTheSuffixWhereTheGridKeepsIt)
{
    // Arguments are the screen, the code stored now and the code picked. ProjectWorker and the
    // administrators keep the old leave suffix, so picking P over X+P gives P+P; the other two
    // screens drop it.
    EXPECT_EQ(TimesheetGridModel::chosenCode(Screen::Worker, "X+P", "P"), "P+P");
    EXPECT_EQ(TimesheetGridModel::chosenCode(Screen::Admin, "X/2+P/2", "Ro"), "Ro+P/2");
    EXPECT_EQ(TimesheetGridModel::chosenCode(Screen::All, "X+P", "P"), "P");
    EXPECT_EQ(TimesheetGridModel::chosenCode(Screen::Worker2, "X+P", "P"), "P");

    // Through the model: ProjectWorker passes P+P and writes its value.
    TimesheetState st = state(Screen::Worker);
    st.attendanceRecords = RecordList({ rec("u1", "CN1", "2024-11-13", "X+P") });
    TimesheetGridModel model(&st);
    model.setKind(Col::CongThuongChu);
    // The picked code goes in bare and the model adds the suffix before the state is updated: P+P
    // is worth 1 + 1 = 2.0.
    ASSERT_TRUE(model.setData(model.index(0, model.columnOfDay(13)), QStringLiteral("P")));
    EXPECT_EQ(st.attendanceRecords[0].text(Col::CongThuongChu), "P+P");
    EXPECT_EQ(st.attendanceRecords[0].text(Col::PhanLoai), "2.0");
}

TEST(InputFilter, WhatEachFieldPasses)
{
    struct Case {
        Screen screen;
        Col kind;
        bool combinedPartTime;
        const char *typed;
        const char *passed;
    };
    // The filter works on the typed text and is looser than the parser: ProjectWorker lets 1.2.5
    // through, which parseDecimal() refuses, while AllProjectsView drops the second dot. Where
    // only digits pass, 1,5 turns into 15. An emptied field counts as 0, except on ProjectWorker2,
    // which passes its text unchanged.
    const Case cases[] = {
        { Screen::Worker, Col::NgoaiGioThuong, false, "1,5", "1.5" },
        { Screen::Worker, Col::NgoaiGioThuong, false, "1.2.5", "1.2.5" },
        { Screen::Worker, Col::NgoaiGioThuong, false, "ab", "" },
        { Screen::Worker, Col::NgoaiGioThuong, false, "", "0" },
        { Screen::Worker, Col::PartTime, true, "1,5", "15" },
        { Screen::Worker, Col::HoTro, false, "2.5h", "2.5" },
        { Screen::Admin, Col::PartTime, false, "1,5", "1.5" },
        { Screen::All, Col::NgoaiGioThuong, false, "1.2.5", "1.25" },
        { Screen::All, Col::CongLe, false, "1,5", "1.5" },
        { Screen::All, Col::PartTime, false, "1.5", "15" },
        { Screen::All, Col::HoTro, false, "", "0" },
        { Screen::Worker2, Col::NgoaiGioThuong, false, "1,5", "1,5" },
        { Screen::Worker2, Col::HoTro, false, "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimesheetGridModel::passedText(
                      c.screen, c.kind, c.combinedPartTime, QString::fromLatin1(c.typed)),
            QString::fromLatin1(c.passed))
            << int(c.screen) << " " << c.typed;
}

TEST_F(ClockTest, WorkerOrderWithMarks)
{
    const QRgb yellow = 0xFFFFF9C4, blue = 0xFFBBDEFB, green = 0xFFC8E6C9, red = 0xFFFFCDD2;
    RecordList list({ rec("1", "CN5", "2024-11-01", "X"), rec("2", "CN3", "2024-11-01", "X"),
        rec("3", "CN9", "2024-11-01", "X"), rec("4", "CN1", "2024-11-02", "X"),
        rec("5", "CN7", "2024-11-02", "X"), rec("6", "CN2", "2024-11-02", "X"),
        rec("7", "CN3", "2024-11-03", "X") });
    TimesheetState w = state(Screen::Worker);
    w.attendanceRecords = list;
    // Without marks the order is that of each worker's first row, so CN3, which has two, appears
    // once in second place.
    EXPECT_EQ(w.uniqueEmployees(), (QStringList { "CN5", "CN3", "CN9", "CN1", "CN7", "CN2" }));
    w.staffColors = { { "CN9", blue }, { "CN7", yellow }, { "CN1", red }, { "CN2", green },
        { "CN3", yellow } };
    // Yellow, red, green, blue, then the unmarked; equal marks by code.
    EXPECT_EQ(w.uniqueEmployees(), (QStringList { "CN3", "CN7", "CN1", "CN2", "CN9", "CN5" }));
    // A mark of a worker without rows still switches to the sorted order.
    w.staffColors = { { "CN0", blue } };
    EXPECT_EQ(w.uniqueEmployees(), (QStringList { "CN1", "CN2", "CN3", "CN5", "CN7", "CN9" }));
    TimesheetState a = state(Screen::Admin);
    a.attendanceRecords = list;
    EXPECT_EQ(a.uniqueEmployees(), (QStringList { "CN1", "CN2", "CN3", "CN5", "CN7", "CN9" }));
}

TEST_F(ClockTest, LookupTakesTheFirstRowOfAWorkerAndDay)
{
    TimesheetState w = state(Screen::Worker);
    // The stored day comes with a time part in one row and without it in the other; both count as
    // the 13th. So the first in the list wins, and its values are given for each column asked.
    WorkingRecord first = rec("a", "CN1", "2024-11-13T00:00:00.000", "X");
    first.set(Col::HoTro, QStringLiteral("2"));
    w.attendanceRecords = RecordList({ first, rec("b", "CN1", "2024-11-13", "P") });
    EXPECT_EQ(w.attendanceForDay({}, "CN1", 13, Col::CongThuongChu), "X");
    EXPECT_EQ(w.attendanceForDay({}, "CN1", 13, Col::HoTro), "2");
    // A day without a record reads as 0 for a number column; a project that is not loaded, as
    // below, gives no value at all.
    EXPECT_EQ(w.attendanceForDay({}, "CN1", 12, Col::HoTro), "0");
    TimesheetState a = state(Screen::All);
    EXPECT_FALSE(a.attendanceForDay("Tòa B", "CN1", 13, Col::HoTro));
}
