// The calculation trace of one worker: entries derived by hand from a small
// month, the checks that end a run, and the dialog over the payroll table.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "projects/payroll/payroll_trace.h"
#include "support/db_test_support.h"
#include "projects/payroll/projectworkerautoCLThang.h"
#include "payroll_screen_fixture.h"

#include <QTableView>
#include <QTest>

using vx::payroll::payrollTraceEntries;
using vx::payroll::PayrollTraceInput;
using vx::test::run;

namespace {

// Builds one attendance row of W1. An invalid code leaves CongThuongChu out altogether instead of
// storing a null, and the extra fields are written last, so they replace a base field of the same
// name.
QVariantMap traceRecord(const char *uid, const char *day, const char *bp, QVariant code,
    const char *phanLoai, QVariantMap extra = {})
{
    QVariantMap r { { "UID", uid }, { "Ngay", QString(QString(day) + "T00:00:00.000") }, { "BoPhan", bp },
        { "MaNV", "W1" }, { "PhanLoai", phanLoai } };
    if (code.isValid())
        r["CongThuongChu"] = code;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

// Two projects in May 2024, two records on day 31, 0.5 day over a standard of 3.
PayrollTraceInput traceMay()
{
    PayrollTraceInput in;
    in.maNV = "W1";
    in.month = "2024-05";
    in.staffRows = { { { "Ho_ten", "Nguyễn Văn A" } } };
    // The days sit on the edges of the three periods: 15 is the last day of the first, 16 opens
    // the second and 26 the third. Both projects occur, since the trace follows the worker and not
    // the project.
    in.records = { traceRecord("r1", "2024-05-02", "A", "X", "1", { { "NgoaiGioThuong", 2LL } }),
        traceRecord("r2", "2024-05-15", "B", "P", "1"),
        traceRecord("r3", "2024-05-16", "A", "X+P", "1"),
        traceRecord("r4", "2024-05-26", "B", "2XĐ", "1", { { "NgoaiGioKhac", 1.5 } }),
        traceRecord("r5", "2024-05-31", "A", "HV", "1", { { "CongLe", 8LL } }),
        traceRecord("r6", "2024-05-31", "B", QVariant(), "0.5") };
    // The row of W0 shows that the standard is looked up by worker and not taken from the first
    // row. W1 has two rows, and the first of them decides: the trace reports 3, not 26.
    in.monthlyData = { { { "MaNV", "W0" }, { "CongChuanToiDa", 26LL } },
        { { "MaNV", "W1" }, { "CongChuanToiDa", 3LL } },
        { { "MaNV", "W1" }, { "CongChuanToiDa", 26LL } } };
    return in;
}

// The raw dump of a day-31 record, with its fields in a fixed order and "null" for each one that
// is absent. The code is passed before phanLoai here but printed after it, so the arg() call swaps
// the two.
QString traceDump(const QString &uid, const QString &bp, const QString &code,
    const QString &phanLoai, const QString &congLe)
{
    return QStringLiteral("Day 31 record: {UID: %1, Ngay: 2024-05-31T00:00:00.000, Gio: null, "
                          "NguoiDung: null, BoPhan: %2, MaBP: null, PhanLoai: %3, MaNV: W1, "
                          "CongThuongChu: %4, NgoaiGioThuong: null, NgoaiGioKhac: null, "
                          "NgoaiGiox15: null, NgoaiGiox2: null, HoTro: null, PartTime: null, "
                          "PartTimeSang: null, PartTimeChieu: null, CongLe: %5}")
        .arg(uid, bp, phanLoai, code, congLe);
}

} // namespace

// The whole trace, entry by entry. The day-31 section comes before the heading, and a line break
// inside a text belongs to that entry, so an entry is not always one line.
TEST(PayrollTrace, WorkerOverTwoProjectsDerivedByHand)
{
    // By hand: days 2 and 15 give 2.0 with 1.0 leave, day 16 gives 1.0 with 1.0 leave, and days 26
    // and 31 give 1 + 1 + 0.5 = 2.5. That makes 5.5 less 2.0 leave, so 3.5 days. Over the standard
    // of 3 this is 0.5 day, or 4.0 hours at eight a day, added to 2.0 + 1.5 hours of overtime for
    // 7.5. The stored values stay at 3.5 and 3.5. The record without a code is "null" in the dump
    // but "Ro" in its day entry.
    const QStringList expected {
        "\nSPECIAL CHECK FOR DAY 31:",
        "Month has 31 days. Found 2 records for day 31:",
        "DETAILED CHECK FOR DAY 31:",
        "Raw record count for day 31: 2",
        traceDump("r5", "A", "HV", "1", "8"),
        traceDump("r6", "B", "null", "0.5", "null"),
        "Calculation for W1 - Nguyễn Văn A:",
        "Period: 2024-05",
        "Found 6 attendance records\n",
        "Day 2 (Period 1-15):", "  CongThuongChu: X", "  PhanLoai: 1.0", "  PhepValue: 0.0",
        "  NgoaiGioValue: 2.0", "",
        "Day 15 (Period 1-15):", "  CongThuongChu: P", "  PhanLoai: 1.0", "  PhepValue: 1.0",
        "  NgoaiGioValue: 0.0", "",
        "Day 16 (Period 16-25):", "  CongThuongChu: X+P", "  PhanLoai: 1.0", "  PhepValue: 1.0",
        "  NgoaiGioValue: 0.0", "",
        "Day 26 (Period 26+):", "  CongThuongChu: 2XĐ", "  PhanLoai: 1.0", "  PhepValue: 0.0",
        "  NgoaiGioValue: 1.5", "  Đêm: 2.0", "",
        "Day 31 (Period 26+):", "  CongThuongChu: HV", "  PhanLoai: 1.0", "  PhepValue: 0.0",
        "  NgoaiGioValue: 0.0", "  HV: 1.0", "  CongLe: 8.0", "",
        "Day 31 (Period 26+):", "  CongThuongChu: Ro", "  PhanLoai: 0.5", "  PhepValue: 0.0",
        "  NgoaiGioValue: 0.0", "",
        "BEFORE PERMISSION ADJUSTMENT:",
        "Tuan1va2: 2.0, Phep1va2: 1.0",
        "Tuan3va4: 1.0, Phep3va4: 1.0",
        "Tuan5plus: 2.5, Phep5plus: 0.0",
        "TongCong (raw): 5.5, TongPhep: 2.0\n",
        "AFTER PERMISSION ADJUSTMENT:",
        "Tuan1va2: 2.0 - 1.0 = 1.0",
        "Tuan3va4: 1.0 - 1.0 = 0.0",
        "Tuan5plus: 2.5 - 0.0 = 2.5",
        "TongCong: 5.5 - 2.0 = 3.5\n",
        "FINAL CALCULATIONS:",
        "UngLan1 (based on Tuan1va2 = 1.0): 0.0",
        "UngLan2 (based on Tuan3va4 = 0.0): 0.0",
        "\nSTANDARD WORKDAY ADJUSTMENT:",
        "CongChuanToiDa: 3",
        "Current TongCong: 3.5",
        "TongCong > CongChuanToiDa by 0.5 days",
        "Adjusted TongCong: 3.0 (capped at CongChuanToiDa)",
        "Original TongNgoaiGio: 3.5 hours",
        "Adjusted TongNgoaiGio: 7.5 hours (added 4.0 excess hours)",
        "\nFINAL VALUES STORED:",
        "Tong_Cong: 3.5 (unadjusted)",
        "Tong_NgoaiGio: 3.5 (unadjusted)",
    };
    const QStringList got = payrollTraceEntries(traceMay());
    // Must stop the test when the sizes differ, because the loop below indexes both lists by the
    // same position. The message shows the whole trace.
    ASSERT_EQ(got.size(), expected.size()) << got.join("|").toStdString();
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "entry " << i;
}

TEST(PayrollTrace, AdvancesLeaveCodesAndStandardSection)
{
    // Advances from the leave-adjusted halves; days 26 on change nothing.
    struct Case {
        // first and second are the work values of the single record in each half, written as text
        // just as the records hold them; ung1 and ung2 are the advances that should follow.
        const char *first, *second;
        const char *ung1, *ung2;
    } cases[] = { { "10", "6", "1500000.0", "1600000.0" }, { "13", "8", "1700000.0", "1800000.0" },
        { "9.5", "5.5", "0.0", "0.0" } };
    for (const Case &c : cases) {
        PayrollTraceInput in;
        in.maNV = "W1";
        in.month = "2024-06";
        // One record carries the whole total of its half, so 10 and 6 are reached without listing
        // sixteen days. The 9 on 28 June would change an advance if the last period were counted
        // in.
        in.records = { traceRecord("a", "2024-06-03", "A", "X", c.first),
            traceRecord("b", "2024-06-20", "A", "X", c.second),
            traceRecord("c", "2024-06-28", "A", "X", "9") };
        const QStringList got = payrollTraceEntries(in);
        // The trace prints its numbers with a decimal part, so "10" has to be looked for as
        // "10.0", while "9.5" is already in that form.
        auto real = [](const char *t) -> QString {
            const QString s = QString::fromUtf8(t);
            return s.contains('.') ? s : QString(s + QStringLiteral(".0"));
        };
        EXPECT_TRUE(got.contains(QStringLiteral("UngLan1 (based on Tuan1va2 = %1): %2")
                                     .arg(real(c.first), QString::fromUtf8(c.ung1))))
            << c.first;
        EXPECT_TRUE(got.contains(QStringLiteral("UngLan2 (based on Tuan3va4 = %1): %2")
                                     .arg(real(c.second), QString::fromUtf8(c.ung2))))
            << c.second;
        // June has 30 days: no day-31 section; no staff row: "Unknown"; no
        // loaded payroll row of the worker: no standard section.
        EXPECT_EQ(got.first(), "Calculation for W1 - Unknown:");
        // No payroll rows were given at all, so there is no standard to compare with and the
        // section is left out; it does not compare with zero.
        EXPECT_FALSE(got.join("\n").contains("STANDARD WORKDAY"));
    }

    // The leave value of each day code.
    const std::pair<const char *, const char *> codes[] = { { "P", "1.0" }, { "P/2", "0.5" },
        { "X+P", "1.0" }, { "X+P/2", "0.5" }, { "P/2+P", "1.5" }, { "Ro", "0.0" } };
    for (const auto &[code, leave] : codes) {
        PayrollTraceInput in;
        in.maNV = "W1";
        in.month = "2024-06";
        in.records = { traceRecord("a", "2024-06-03", "A", code, "1") };
        EXPECT_TRUE(payrollTraceEntries(in).contains(QString("  PhepValue: ") + leave)) << code;
    }

    // A 31-day month without records still has its day-31 section; an
    // adjusted total at or under the standard needs no adjustment.
    PayrollTraceInput empty;
    empty.maNV = "W1";
    empty.month = "2024-07";
    // The standard is a double here and a whole number in the May input; both are accepted.
    empty.monthlyData = { { { "MaNV", "W1" }, { "CongChuanToiDa", 26.0 } } };
    const QStringList got = payrollTraceEntries(empty);
    // Entry 0 is the section's heading, so the count of records is the second entry. The total of
    // 0 stays under 26, which leads to the last entry checked below.
    EXPECT_EQ(got[1], "Month has 31 days. Found 0 records for day 31:");
    EXPECT_TRUE(got.contains("Found 0 attendance records\n"));
    EXPECT_EQ(got.last(), "No adjustment needed (TongCong <= CongChuanToiDa)");
}

TEST(PayrollTrace, UnreadableInputEndsTheRun)
{
    // Each case spoils one field of the May input. A null name ends the run, although no staff row
    // at all only gives "Unknown". The work value must be text, so even the number 1 is refused.
    // The standard is spoiled in row 1, the one read for W1; 2147483648 is one more than a 32-bit
    // int can hold.
    struct Case {
        const char *what;
        std::function<void(PayrollTraceInput &)> spoil;
    } cases[] = {
        { "month", [](PayrollTraceInput &in) { in.month = "2024/05"; } },
        { "month letters", [](PayrollTraceInput &in) { in.month = "2024-xx"; } },
        { "name null", [](PayrollTraceInput &in) { in.staffRows[0]["Ho_ten"] = QVariant(); } },
        { "date", [](PayrollTraceInput &in) { in.records[2]["Ngay"] = "16/05/2024"; } },
        { "code not text", [](PayrollTraceInput &in) { in.records[0]["CongThuongChu"] = 5LL; } },
        { "work not text", [](PayrollTraceInput &in) { in.records[0]["PhanLoai"] = 1LL; } },
        { "standard", [](PayrollTraceInput &in) { in.monthlyData[1]["CongChuanToiDa"] = "ba"; } },
        // Past what the field holds it is no number either, never a wrapped int.
        { "standard 1e300", [](PayrollTraceInput &in) { in.monthlyData[1]["CongChuanToiDa"] = 1e300; } },
        { "standard -1e300", [](PayrollTraceInput &in) { in.monthlyData[1]["CongChuanToiDa"] = -1e300; } },
        { "standard 2^31", [](PayrollTraceInput &in) { in.monthlyData[1]["CongChuanToiDa"] = 2147483648LL; } },
    };
    for (const Case &c : cases) {
        // A fresh input for every case, so that one spoiled field cannot cause the next case's
        // error. The input itself is sound, as the first test runs it to the end.
        PayrollTraceInput in = traceMay();
        c.spoil(in);
        EXPECT_THROW(payrollTraceEntries(in), vx::Error) << c.what;
    }
}

namespace {

// Fixture for the trace dialog: one payroll row of W1 in project A with a standard of 1 day, and
// two May records of the same worker, one in A and one in B. The staff row is left to each test,
// since it decides between success and failure.
class TraceScreenTest : public vx::test::PayrollScreenTest {
protected:
    void SetUp() override
    {
        PayrollScreenTest::SetUp();
        putMonthly({ { "UID", "a1" }, { "GiaiDoan", "2024-05-01T00:00:00.000" }, { "MaNV", "W1" },
            { "BoPhan", "A" }, { "CongChuanToiDa", 1 } });
        putSheet({ { "UID", "t1" }, { "Ngay", "2024-05-02T00:00:00.000" }, { "BoPhan", "A" },
            { "MaNV", "W1" }, { "CongThuongChu", "X" }, { "PhanLoai", "1" },
            { "NgoaiGioThuong", 2 } });
        putSheet({ { "UID", "t2" }, { "Ngay", "2024-05-03T00:00:00.000" }, { "BoPhan", "B" },
            { "MaNV", "W1" }, { "CongThuongChu", "P/2" }, { "PhanLoai", "1" } });
    }
    // Presses the trace button of the first payroll row. The column is scrolled into view and
    // events are handled first, then the table's clicked signal is emitted directly, so no mouse
    // position is involved.
    void pressDebug(ProjectWorkerAutoCLThang *s)
    {
        QTableView *t = s->table();
        const QModelIndex debug = t->model()->index(0, 29);
        t->scrollTo(debug);
        QCoreApplication::processEvents();
        Q_EMIT t->clicked(debug);
    }
};

} // namespace

TEST_F(TraceScreenTest, DebugButtonOpensTheTraceAndCopiesIt)
{
    putStaff("W1", "Nguyễn Văn A");
    // The table is opened on project A only, yet the trace must also find the record in B.
    auto *s = open(new ProjectWorkerAutoCLThang("A", "congluong", "2024-05"));
    pressDebug(s);
    auto *dialog = qobject_cast<vx::payroll::PayrollTraceDialog *>(dialogNamed("payrollTraceDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(s->isLoading());
    const QStringList entries = dialog->entries();
    EXPECT_TRUE(entries.contains("Calculation for W1 - Nguyễn Văn A:"));
    EXPECT_TRUE(entries.contains("Found 2 attendance records\n")); // both projects
    // Two days less half a day for "P/2" leave 1.5. That is 0.5 over the standard of 1, so 4.0
    // hours join the 2.0 of overtime and make the 6.0 expected below.
    EXPECT_TRUE(entries.contains("TongCong: 2.0 - 0.5 = 1.5\n"));
    EXPECT_TRUE(entries.contains("Adjusted TongNgoaiGio: 6.0 hours (added 4.0 excess hours)"));
    // Each entry has a label of its own, so nothing in the list is dropped or merged on screen.
    EXPECT_EQ(dialog->findChildren<QLabel *>("traceLine").size(), entries.size());
    grab(dialog, "payroll_trace");
    ASSERT_TRUE(clickIn("payrollTraceDialog", "copyButton"));
    EXPECT_EQ(clipboard().text(), entries.join("\n"));
    EXPECT_EQ(nav->lastSnackBarText(), "Debug log copied to clipboard");
    // Copying leaves the dialog open; only the close button ends it.
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(clickIn("payrollTraceDialog", "closeButton"));
    EXPECT_FALSE(dialogNamed("payrollTraceDialog", 100));
}

TEST_F(TraceScreenTest, AFailureShowsTheErrorAndNoDialog)
{
    // A staff row whose name is null, which the trace refuses to read. It must be stored before
    // the button is pressed.
    putStaff("W1", QVariant());
    auto *s = open(new ProjectWorkerAutoCLThang("A", "congluong", "2024-05"));
    pressDebug(s);
    // The message comes after the data has been read, so it has to be waited for. Once it is
    // there, the checks for no dialog and no busy state are meaningful.
    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return nav->lastSnackBarText().startsWith("Error analyzing calculation: "); }));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
    EXPECT_FALSE(dialogNamed("payrollTraceDialog", 100));
    EXPECT_FALSE(s->isLoading());
}
