// The monthly summary's day figures against worked examples, the day index of
// the workbook against the same figures, and the four downloads on the fake
// backend.
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ui/barrier_dialog.h"

#include "monthly_fixture.h"

using namespace vx::attendance;
using namespace vx::test;

namespace {

// Names the calculation that a table row is about; mdtCompute turns it into the call.
enum class MdtFigure { ChamCong, DiMuon, VangNghi, TangCa, SoPhep, Norm };

// One worked example. The three texts are JSON lists as the downloads give them, and "[]" stands
// where a figure does not depend on a list.
struct MdtCase {
    const char *name;
    const char *attendance;
    const char *requests;
    const char *norms;
    MdtFigure figure;
    const char *day; // yyyy-MM-dd; for Norm only its weekday counts
    double expected;
};

// The common case: one full day from Monday to Friday and no row of its own for Saturday or
// Sunday.
const char *const MdtNorm1 = R"([{"NguoiDung":"a","PhanLoai":"T2T6","SoCong":1.0}])";

// The user asked for is "a" throughout, so rows of "b" or "A" in the examples are there to be
// ignored.
double mdtCompute(const MonthlyAttendanceData &d, MdtFigure f, const QString &day)
{
    // Qt counts from Monday as 1 to Sunday as 7, which is also what the calculations take.
    const int weekday = QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).dayOfWeek();
    const QString user = QStringLiteral("a");
    switch (f) {
    case MdtFigure::ChamCong:
        return d._calculateChamCong(user, day, weekday);
    case MdtFigure::DiMuon:
        return d._calculateDiMuon(user, day);
    case MdtFigure::VangNghi:
        return d._calculateVangNghi(user, day);
    case MdtFigure::TangCa:
        return d._calculateTangCa(user, day);
    case MdtFigure::SoPhep:
        return d._calculateSoPhepSuDung(user, day);
    case MdtFigure::Norm:
        return d._getMaxWorkHours(user, weekday);
    }
    // Reached just by a value outside the enum. No example expects a negative number, so it would
    // show up as a failure.
    return -1;
}

// 2027-03-01 is a Monday, 03-03 a Wednesday, 03-06 a Saturday.
const MdtCase MdtCases[] = {
    { "half and half under a full norm",
        R"([{"NguoiDung":"a","NgayGhi":"2027-03-03","TongCongNgay":0.5},
            {"NguoiDung":"a","NgayGhi":"2027-03-03","TongCongNgay":0.5}])",
        "[]", MdtNorm1, MdtFigure::ChamCong, "2027-03-03", 1.0 },
    { "capped at the full norm",
        R"([{"NguoiDung":"a","NgayGhi":"2027-03-03","TongCongNgay":0.8},
            {"NguoiDung":"a","NgayGhi":"2027-03-03","TongCongNgay":0.5}])",
        "[]", MdtNorm1, MdtFigure::ChamCong, "2027-03-03", 1.0 },
    { "capped at a half norm",
        R"([{"NguoiDung":"a","NgayGhi":"2027-03-03","TongCongNgay":0.5},
            {"NguoiDung":"a","NgayGhi":"2027-03-03","TongCongNgay":0.5}])",
        "[]", R"([{"NguoiDung":"a","PhanLoai":"T2T6","SoCong":0.5}])", MdtFigure::ChamCong,
        "2027-03-03", 0.5 },
    { "no norm row gives nothing",
        R"([{"NguoiDung":"a","NgayGhi":"2027-03-03","TongCongNgay":1.0}])", "[]", "[]",
        MdtFigure::ChamCong, "2027-03-03", 0 },
    { "Saturday falls back to the weekday norm", "[]", "[]", MdtNorm1, MdtFigure::Norm,
        "2027-03-06", 1.0 },
    { "a Monday does not fall back to T7 or CN", "[]", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"T7","SoCong":0.5},{"NguoiDung":"a","PhanLoai":"CN","SoCong":1.0}])",
        MdtFigure::Norm, "2027-03-01", 0 },
    { "the first norm row of the type wins", "[]", "[]",
        R"([{"NguoiDung":"b","PhanLoai":"T7","SoCong":9},{"NguoiDung":"a","PhanLoai":"T7","SoCong":0.5},
            {"NguoiDung":"a","PhanLoai":"T7","SoCong":1.0}])",
        MdtFigure::Norm, "2027-03-06", 0.5 },
    { "a decimal comma counts nothing",
        R"([{"NguoiDung":"a","NgayGhi":"2027-03-03","TongCongNgay":"1,5"}])", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"T2T6","SoCong":2}])", MdtFigure::ChamCong, "2027-03-03", 0 },
    { "a number text with blanks counts",
        R"([{"NguoiDung":"a","NgayGhi":"2027-03-03","TongCongNgay":" 1.5 "}])", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"T2T6","SoCong":"2"}])", MdtFigure::ChamCong, "2027-03-03",
        1.5 },
    { "an empty NgayGhi falls back to Ngay",
        R"([{"NguoiDung":"a","NgayGhi":"","Ngay":"2027-03-05T00:00:00.000","TongCongNgay":1}])", "[]",
        MdtNorm1, MdtFigure::ChamCong, "2027-03-05", 1.0 },
    { "a month-first NgayGhi",
        R"([{"NguoiDung":"a","NgayGhi":"03/05/2027","TongCongNgay":1}])", "[]", MdtNorm1,
        MdtFigure::ChamCong, "2027-03-05", 1.0 },
    { "a UTC time keeps its UTC day",
        R"([{"NguoiDung":"a","NgayGhi":"2027-03-04T23:30:00Z","TongCongNgay":1}])", "[]", MdtNorm1,
        MdtFigure::ChamCong, "2027-03-04", 1.0 },
    { "an offset moves the day back",
        R"([{"NguoiDung":"a","NgayGhi":"2027-03-05T00:30:00+07:00","TongCongNgay":1}])", "[]",
        MdtNorm1, MdtFigure::ChamCong, "2027-03-04", 1.0 },
    { "lateness adds up, other users and days aside",
        R"([{"NguoiDung":"a","NgayGhi":"2027-03-03","TongDiMuonNgay":4},
            {"NguoiDung":"a","NgayGhi":"2027-03-03","TongDiMuonNgay":"2.5"},
            {"NguoiDung":"b","NgayGhi":"2027-03-03","TongDiMuonNgay":7},
            {"NguoiDung":"a","NgayGhi":"2027-03-04","TongDiMuonNgay":9}])",
        "[]", "[]", MdtFigure::DiMuon, "2027-03-03", 6.5 },
    { "an approved leave covers its first day", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"Nghỉ","TruongHop":"Nghỉ phép","TrangThai":"Đồng ý",
             "NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-05","GiaTriNgay":1}])",
        "[]", MdtFigure::VangNghi, "2027-03-03", 1 },
    { "and its last day", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"Nghỉ","TruongHop":"Nghỉ phép","TrangThai":"Đồng ý",
             "NgayBatDau":"2027-03-03T00:00:00.000","NgayKetThuc":"2027-03-05T00:00:00.000","GiaTriNgay":1}])",
        "[]", MdtFigure::SoPhep, "2027-03-05", 1 },
    { "not the day after", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"Vắng","TrangThai":"Đồng ý",
             "NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-05","GiaTriNgay":1}])",
        "[]", MdtFigure::VangNghi, "2027-03-06", 0 },
    { "a waiting or refused request counts nothing", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"Vắng","TrangThai":"Chưa xem","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":1},
            {"NguoiDung":"a","PhanLoai":"Nghỉ","TrangThai":"Từ chối","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":1}])",
        "[]", MdtFigure::VangNghi, "2027-03-03", 0 },
    { "an unreadable last day skips the request", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"Vắng","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"sau","GiaTriNgay":1},
            {"NguoiDung":"a","PhanLoai":"Vắng","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":0.5}])",
        "[]", MdtFigure::VangNghi, "2027-03-03", 0.5 },
    { "only the first approved absence or leave", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"Nghỉ","TruongHop":"Nghỉ ốm","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":0.5},
            {"NguoiDung":"a","PhanLoai":"Vắng","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":1}])",
        "[]", MdtFigure::VangNghi, "2027-03-03", 0.5 },
    { "only the first approved overtime", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"Tăng ca","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":0.25},
            {"NguoiDung":"a","PhanLoai":"Tăng ca","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":1}])",
        "[]", MdtFigure::TangCa, "2027-03-03", 0.25 },
    { "only the first approved paid leave", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"Nghỉ","TruongHop":"Nghỉ phép 1/2 ngày","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":0.5},
            {"NguoiDung":"a","PhanLoai":"Nghỉ","TruongHop":"Nghỉ phép","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":1}])",
        "[]", MdtFigure::SoPhep, "2027-03-03", 0.5 },
    { "sick leave is no paid leave", "[]",
        R"([{"NguoiDung":"a","PhanLoai":"Nghỉ","TruongHop":"Nghỉ ốm","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":1}])",
        "[]", MdtFigure::SoPhep, "2027-03-03", 0 },
    { "names compare exactly", "[]",
        R"([{"NguoiDung":"A","PhanLoai":"Vắng","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":1},
            {"NguoiDung":"a","PhanLoai":"vắng","TrangThai":"Đồng ý","NgayBatDau":"2027-03-03","NgayKetThuc":"2027-03-03","GiaTriNgay":1}])",
        "[]", MdtFigure::VangNghi, "2027-03-03", 0 },
};

} // namespace

// Runs the table above. The attendance sum is capped by the norm: 0.8 + 0.5 = 1.3 gives 1.0 under
// a full norm, and without a norm row the cap is 0. Requests are not summed: of two approved ones
// that cover a day, the first in the list gives the value. A request whose last day cannot be read
// is passed over, and the next one is used.
TEST(MonthlyFigures, WorkedExamples)
{
    for (const MdtCase &c : MdtCases) {
        // New for each example, so that no list is carried over. The lists are filled directly,
        // without a sync.
        MonthlyAttendanceData d;
        d._attendanceData = monthListOf(c.attendance);
        d._otherCaseData = monthListOf(c.requests);
        d._predefinedWorkHoursData = monthListOf(c.norms);
        // The example's name is printed with a failure, since the table rows share this one line.
        EXPECT_DOUBLE_EQ(mdtCompute(d, c.figure, QString::fromLatin1(c.day)), c.expected) << c.name;
    }
}

TEST(MonthlyFigures, DatesNormalise)
{
    // A time with a zone is moved to UTC before the day is taken: 00:30 at +07:00 is 17:30 the day
    // before, and 20:30 at -05:00 is 01:30 the day after. Slashes mean month first, and values too
    // large roll over: month 13 of 2027 is January 2028, and 30 February 2027 is 2 March. Text
    // that is no date comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        { "", "" },
        { "2027-03-05", "2027-03-05" },
        { "2027-03-05 08:30:00", "2027-03-05" },
        { "2027-03-05T23:59:00", "2027-03-05" },
        { "2027-03-04T23:30:00Z", "2027-03-04" },
        { "2027-03-04T23:30:00.000Z", "2027-03-04" },
        { "2027-03-05T00:30:00+07:00", "2027-03-04" },
        { "2027-03-05T20:30:00-05:00", "2027-03-06" },
        { "03/05/2027", "2027-03-05" },
        { "3/5/2027 08:00", "2027-03-05" },
        { "13/05/2027", "2028-01-05" },
        { "02/30/2027", "2027-03-02" },
        { "hôm qua", "hôm qua" },
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(MonthlyAttendanceData::_normalizeDate(QString::fromUtf8(in)), QString::fromUtf8(out))
            << in;
    // The position is the weekday number. 0 and 8 lie just outside the range of 1 to 7 and must
    // give an empty text.
    const QStringList names { "", "T2", "T3", "T4", "T5", "T6", "T7", "CN", "" };
    for (int w = 0; w <= 8; ++w)
        EXPECT_EQ(MonthlyAttendanceData::_getVietnameseWeekday(w), names[w]) << w;
}

TEST(MonthlyFigures, UserLookupKeepsTheLastRowAndTheLastDepartment)
{
    MonthlyAttendanceData d;
    // User "a" comes twice and the later row wins, although "a" keeps its first place in the
    // order. The row without a username is left out, and the number 7 has to come back as text.
    d._userData = monthListOf(R"([
        {"username":"a","employee_id":"NV1","name":"An cũ"},
        {"username":"b","employee_id":7},
        {"employee_id":"NV9","name":"không tên"},
        {"username":"a","employee_id":"NV2","name":"An"}])");
    // The department is the last one that is not empty, so the third row does not wipe out "Kỹ
    // thuật". User "c" has a norm row but no user row, and a norm row alone does not make a user.
    d._predefinedWorkHoursData = monthListOf(R"([
        {"NguoiDung":"a","bophan":"Kế toán"},
        {"NguoiDung":"a","bophan":"Kỹ thuật"},
        {"NguoiDung":"a","bophan":""},
        {"NguoiDung":"c","bophan":"Kho"}])");
    const MonthUserLookup lookup = d._buildUserLookup();
    EXPECT_EQ(lookup.order, (QStringList { "a", "b" }));
    // Stops here on a missing user, as the lines below read through the pointer.
    ASSERT_NE(lookup.find("a"), nullptr);
    EXPECT_EQ(lookup.find("a")->MaNhanVien, "NV2");
    EXPECT_EQ(lookup.find("a")->TenNhanVien, "An");
    EXPECT_EQ(lookup.find("a")->BoPhan, QStringLiteral("Kỹ thuật"));
    EXPECT_EQ(lookup.find("b")->MaNhanVien, "7");
    // A field that the user's row lacks is empty text, and so is the department of a user without
    // a norm row.
    EXPECT_EQ(lookup.find("b")->TenNhanVien, "");
    EXPECT_EQ(lookup.find("b")->BoPhan, "");
    EXPECT_EQ(lookup.find("c"), nullptr);
}

// The workbook's index must give exactly what the scanning calculations give,
// for every user and day, on data full of overlaps, odd dates and strangers.
TEST(MonthlyFigures, TheDayIndexAgreesWithTheCalculations)
{
    // Filled with made-up rows rather than chosen ones, to meet combinations that the worked
    // examples do not have. The scanning calculations serve as the reference.
    MonthlyAttendanceData d;
    const QStringList users { "u0", "u1", "u2", "u3" };
    nlohmann::ordered_json att = nlohmann::ordered_json::array();
    nlohmann::ordered_json req = nlohmann::ordered_json::array();
    nlohmann::ordered_json norms = nlohmann::ordered_json::array();
    const char *const kinds[] = { "Nghỉ", "Vắng", "Tăng ca", "Khác" };
    const char *const cases[] = { "Nghỉ phép", "Nghỉ ốm", "Nghỉ phép 1/2 ngày" };
    const char *const states[] = { "Đồng ý", "Chưa xem", "Đồng ý", "Từ chối" };
    const char *const types[] = { "T2T6", "T7", "CN" };
    // A fixed start gives the same rows on every run, so a failure can be repeated. A change in
    // the order or number of draws below changes the rows that follow.
    quint32 seed = 7;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so they are shifted out
        // before the remainder is taken. The unsigned arithmetic wraps at 32 bits as intended.
        return (seed >> 8) % n;
    };
    // With four users and 33 possible days, 400 rows put several on the same user and day, which
    // tests the adding up and the cap.
    for (int i = 0; i < 400; ++i) {
        const int day = int(next(33)); // 0 and 32 fall outside February
        // Counted from 31 January: a draw of 1 is 1 February, 29 is the leap day, and 30 to 32 are
        // the first days of March.
        const QDate date = QDate(2024, 1, 31).addDays(day);
        nlohmann::ordered_json r;
        // Every seventeenth row belongs to a name without a user row, which the index has to leave
        // out.
        r["NguoiDung"] = (i % 17 == 0 ? std::string("stranger") : users[int(next(4))].toStdString());
        // The four forms of a date that the calculations accept: plain, empty with the other field
        // filled in, month first, and with an offset.
        switch (next(4)) {
        case 0:
            r["NgayGhi"] = date.toString("yyyy-MM-dd").toStdString();
            break;
        case 1:
            r["NgayGhi"] = "";
            r["Ngay"] = date.toString("yyyy-MM-ddT00:00:00.000").toStdString();
            break;
        case 2:
            r["NgayGhi"] = date.toString("MM/dd/yyyy").toStdString();
            break;
        default:
            // 01:00 at +07:00 is 18:00 UTC on the day before, so these rows move back one day. A
            // draw of 1 lands in January, and a draw of 30 lands on 29 February.
            r["NgayGhi"] = date.toString("yyyy-MM-ddT01:00:00+07:00").toStdString();
        }
        // Multiples of 0.1 are mostly not exact in binary, so their sum can depend on the order of
        // adding. The index must add in the same order as the scan to agree to the last bit.
        r["TongCongNgay"] = 0.1 * double(next(9));
        // Each fifth value is text with blanks around it, the others are whole numbers from 0 to
        // 39, so both ways of reading a number are used.
        r["TongDiMuonNgay"] = i % 5 == 0 ? nlohmann::ordered_json(" 3.5 ") : nlohmann::ordered_json(next(40));
        att.push_back(r);
    }
    for (int i = 0; i < 120; ++i) {
        // First days run from 25 January to 4 March and a request lasts one to six days, so some
        // reach into February from before and some run out of it.
        const QDate first = QDate(2024, 1, 25).addDays(int(next(40)));
        nlohmann::ordered_json r;
        r["NguoiDung"] = users[int(next(4))].toStdString();
        r["PhanLoai"] = kinds[next(4)];
        r["TruongHop"] = cases[next(3)];
        r["TrangThai"] = states[next(4)];
        r["NgayBatDau"] = first.toString("yyyy-MM-dd").toStdString();
        // Every eleventh request has a last day that cannot be read, and must be skipped in the
        // index as it is in the scan.
        r["NgayKetThuc"] = i % 11 == 0 ? std::string("?") : first.addDays(int(next(6))).toString("yyyy-MM-dd").toStdString();
        r["GiaTriNgay"] = 0.25 * double(1 + next(4));
        req.push_back(r);
    }
    // Twelve rows over three users and three types leave repeats, where the first row wins, and
    // may leave gaps, where the fallback applies.
    for (int i = 0; i < 12; ++i) {
        nlohmann::ordered_json r;
        r["NguoiDung"] = users[int(next(3))].toStdString(); // u3 has no norm
        r["PhanLoai"] = types[next(3)];
        r["SoCong"] = 0.5 * double(1 + next(2));
        norms.push_back(r);
    }
    for (auto &o : att)
        d._attendanceData.push_back(o);
    for (auto &o : req)
        d._otherCaseData.push_back(o);
    for (auto &o : norms)
        d._predefinedWorkHoursData.push_back(o);
    // The lookup takes its users from this list, so the four names here decide whom the index
    // covers.
    for (const QString &u : users)
        d._userData.push_back({ { "username", u.toStdString() }, { "name", "N " + u.toStdString() } });

    const MonthUserLookup lookup = d._buildUserLookup();
    const MonthDayIndex index(d, lookup, QStringLiteral("2024-02"));
    // 2024 is a leap year, so February has 29 days. The checks below index by day and rely on this
    // length.
    ASSERT_EQ(index.days(), 29);
    // The user without a norm row is included, and the stranger is not.
    ASSERT_EQ(index.users().size(), 4u);
    for (const MonthUserRows &rows : index.users()) {
        for (int day = 1; day <= 29; ++day) {
            const QDate date(2024, 2, day);
            const QString text = date.toString("yyyy-MM-dd");
            const int w = date.dayOfWeek();
            // Day 1 of the month is at position 0.
            const size_t i = size_t(day - 1);
            const QString at = rows.user + " " + text;
            // Compared with EXPECT_EQ and not within a tolerance: the index replaces the scan, so
            // even the last bit has to agree.
            EXPECT_EQ(rows.chamCong[i], d._calculateChamCong(rows.user, text, w)) << at.toStdString();
            EXPECT_EQ(rows.diMuon[i], d._calculateDiMuon(rows.user, text)) << at.toStdString();
            EXPECT_EQ(rows.vangNghi[i], d._calculateVangNghi(rows.user, text)) << at.toStdString();
            EXPECT_EQ(rows.tangCa[i], d._calculateTangCa(rows.user, text)) << at.toStdString();
            EXPECT_EQ(rows.soPhep[i], d._calculateSoPhepSuDung(rows.user, text)) << at.toStdString();
            // The day's total is work plus leave under the same cap: 0.75 worked and 0.5 on leave
            // give 1.25, which a norm of 1.0 cuts to 1.0. For the user without a norm the total is
            // 0, even on a day of approved leave.
            const double norm = d._getMaxWorkHours(rows.user, w);
            const double combined = rows.chamCong[i] + rows.vangNghi[i];
            EXPECT_EQ(rows.tongCong[i], combined > norm ? norm : combined) << at.toStdString();
        }
    }
}

TEST(MonthlyFigures, LateFeeBands)
{
    // Pairs on both sides of each limit: a band begins at its limit, so 2.99 costs nothing and 3
    // costs 30000. From 30 on the fee stays at 100000, however large the number.
    const std::pair<double, double> cases[] = { { 0, 0 }, { 2.99, 0 }, { 3, 30000 }, { 4.99, 30000 },
        { 5, 50000 }, { 9.99, 50000 }, { 10, 70000 }, { 29.99, 70000 }, { 30, 100000 }, { 400, 100000 } };
    for (const auto &[m, fee] : cases)
        EXPECT_EQ(lateFee(m), fee) << m;
}

class MonthlySync : public MonthlyTest {};

// The downloads run one after the other, and the first refusal ends the run. What came before it
// is kept, and what comes after is not asked for.
TEST_F(MonthlySync, TheBodiesGoInOrderAndARefusalStopsTheSync)
{
    backend.on("POST", "/chamcongthangb1/", Reply::json(R"([{"NguoiDung":"nv.an","Ngay":"2024-05-02","TongCongNgay":1.0}])"));
    // The body is a proper list and the status is in the 200 range, yet it counts as a refusal:
    // the download does not accept 201. The third and fourth addresses do have answers, so a sync
    // that went on would show up in the request count.
    backend.on("POST", "/chamcongthangb2/", Reply::json("[]", 201));
    backend.on("POST", "/chamcongthangb3/", Reply::json("[]"));
    backend.on("POST", "/chamcongthangb5/", Reply::json("[]"));
    // The user has access to a single branch, and that is the one expected in the bodies.
    useBranchSettings({ { "branchAccessByUser", QJsonObject { { "nv.an", QJsonArray { "MIENBAC" } } } } });
    auto *screen = openMonthly(AttendanceUser);
    // Old content for the list whose download is refused, to show that it is not emptied.
    screen->data()._otherCaseData = monthListOf(R"([{"cu":"giữ"}])");
    screen->syncButton()->click();
    ASSERT_TRUE(monthAnswer("monthSyncConfirm", "answerYes"));
    ASSERT_TRUE(waitUntil([&] { return screen->syncsFinished() == 1; }));

    const auto sent = backend.requests();
    // Two requests: the one that worked and the one refused.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].requestLine, "POST /chamcongthangb1/ HTTP/1.1");
    EXPECT_EQ(sent[1].path, "/chamcongthangb2/");
    for (const auto &r : sent) {
        // Both downloads send the same body, compared as text, so the order of the three keys
        // counts.
        EXPECT_EQ(r.body, R"({"username":"nv.an","month":"2024-05","branch":"MIENBAC"})");
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_FALSE(r.hasHeader("Authorization"));
    }
    // The first list is already the new one although the sync failed, because each list is taken
    // over as its own download ends.
    ASSERT_EQ(screen->data()._attendanceData.size(), 1u);
    // The record comes through unchanged, with its keys in the order received and 1.0 still
    // written as 1.0.
    EXPECT_EQ(screen->data()._attendanceData[0].dump(),
        R"({"NguoiDung":"nv.an","Ngay":"2024-05-02","TongCongNgay":1.0})");
    EXPECT_EQ(screen->data()._otherCaseData[0].dump(), R"({"cu":"giữ"})");
    EXPECT_FALSE(screen->data()._isDataLoaded);
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Lỗi khi đồng bộ: Exception: Failed to load other case data"));
    // The progress dialog has to close on a failure too, or it would stay in front of the screen.
    EXPECT_EQ(monthShown<QDialog>("monthSyncProgress"), nullptr);
}

TEST_F(MonthlySync, AFullSyncShowsTheTablesUntilTheChoiceChanges)
{
    // The two records differ on purpose in the order of their keys, and the second has fewer of
    // them. The table checks below depend on that.
    backend.on("POST", "/chamcongthangb1/",
        Reply::json(R"([{"NguoiDung":"nv.an","Ngay":"2024-05-02","TongCongNgay":1.0,"Ghi":null},
                        {"Ngay":"2024-05-03","NguoiDung":"nv.an"}])"));
    backend.on("POST", "/chamcongthangb2/", Reply::json("[]"));
    backend.on("POST", "/chamcongthangb3/", Reply::json(R"([{"username":"nv.an"}])"));
    backend.on("POST", "/chamcongthangb5/", Reply::json("[]"));
    useBranchSettings();
    auto *screen = openMonthly<ChamCongThang2Screen>(AttendanceUser);
    // Before a sync there is nothing to save, so the button is hidden.
    EXPECT_FALSE(screen->downloadButton()->isVisible());
    screen->syncButton()->click();
    ASSERT_TRUE(monthAnswer("monthSyncConfirm", "answerYes"));
    ASSERT_TRUE(waitUntil([&] { return screen->syncsFinished() == 1; }));
    // One request for each of the four lists, the last one to the address ending in b5.
    EXPECT_EQ(backend.count(), 4);
    EXPECT_EQ(backend.requests()[3].path, "/chamcongthangb5/");
    EXPECT_TRUE(screen->data()._isDataLoaded);
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Đồng bộ dữ liệu thành công"));
    EXPECT_TRUE(screen->downloadButton()->isVisible());
    EXPECT_TRUE(screen->tabs()->isVisible());
    EXPECT_EQ(screen->tabs()->tabText(0), QStringLiteral("Lịch sử chấm"));

    auto *table = screen->findChild<QTableView *>("monthCheckInTable");
    ASSERT_NE(table, nullptr);
    auto *model = table->model();
    // Four columns, one for each key of the first record; the second record has just two.
    ASSERT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "NguoiDung");
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Ghi");
    // A number is shown as it was sent, so 1.0 does not turn into 1, while the null in the next
    // column shows as an empty cell.
    EXPECT_EQ(model->index(0, 2).data().toString(), "1.0");
    EXPECT_EQ(model->index(0, 3).data().toString(), "");
    // The second record's own order, not the headers'.
    EXPECT_EQ(model->index(1, 0).data().toString(), "2024-05-03");
    // The own-records screen names an empty list instead of an empty table.
    EXPECT_TRUE(monthShown<QLabel>("monthRequestTableEmpty") == nullptr);
    // The label sits on a tab that is not in front, so it is not found as shown until the tab is
    // selected.
    screen->tabs()->setCurrentIndex(1);
    EXPECT_NE(monthShown<QLabel>("monthRequestTableEmpty"), nullptr);
    savePng(screen, "monthly_loaded.png");

    // Again with the same choice: a refusal at step 3 keeps the tables, now
    // showing the first step's new list.
    backend.on("POST", "/chamcongthangb1/", Reply::json(R"([{"NguoiDung":"nv.an","Ngay":"2024-05-06"}])"));
    // The first answer is changed and the third refused, so the run replaces the first two lists
    // and then stops before the users.
    backend.on("POST", "/chamcongthangb3/", Reply::json("[]", 500));
    screen->syncButton()->click();
    ASSERT_TRUE(monthAnswer("monthSyncConfirm", "answerYes"));
    ASSERT_TRUE(waitUntil([&] { return screen->syncsFinished() == 2; }));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Lỗi khi đồng bộ: Exception: Failed to load user data"));
    // In contrast to a first sync that fails, the loaded state of the earlier run stays, and with
    // it the tables.
    EXPECT_TRUE(screen->data()._isDataLoaded);
    EXPECT_TRUE(screen->tabs()->isVisible());
    // Read through the model pointer taken before the second sync: the table has to refill the
    // same model, not get a new one.
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 1).data().toString(), "2024-05-06");
    // The refused list keeps the one row of the first sync.
    EXPECT_EQ(screen->data()._userData.size(), 1u);

    // The lists belong to the month they were loaded for, so a change of month makes them count as
    // not loaded and hides the tables and the download button until the next sync.
    screen->selectMonth(QStringLiteral("2024-04"));
    EXPECT_FALSE(screen->data()._isDataLoaded);
    EXPECT_FALSE(screen->downloadButton()->isVisible());
    EXPECT_FALSE(screen->tabs()->isVisible());
}

// Covers both ways out of the question: the No button, and closing the dialog without an answer.
// No server answers are registered, since no request may go out.
TEST_F(MonthlySync, CancellingTheConfirmationStartsNothing)
{
    useBranchSettings();
    auto *screen = openMonthly<ChamCongThang2Screen>(AttendanceUser);
    screen->syncButton()->click();
    ASSERT_TRUE(monthAnswer("monthSyncConfirm", "answerNo"));
    // Gives a sync that started by mistake the chance to show itself before the next click and the
    // checks at the end.
    QCoreApplication::processEvents();
    screen->syncButton()->click();
    ASSERT_TRUE(waitUntil([] { return monthShown<QDialog>("monthSyncConfirm") != nullptr; }));
    // What a dialog does when it is dismissed, for example with the Escape key. It must have the
    // same effect as No.
    monthShown<vx::ui::BarrierDialog>("monthSyncConfirm")->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(monthShown<QDialog>("monthSyncProgress"), nullptr);
    EXPECT_EQ(backend.count(), 0);
    // A cancelled question is no finished sync, so tests that wait on this counter are not misled
    // by it.
    EXPECT_EQ(screen->syncsFinished(), 0);
}
