// The monthly workbook read back: the result sheet's layout and figures, the
// copy sheets, and the export from the screen to the share sheet.
#include <QTableView>
#include <cmath>
#include <QToolButton>
#include <gtest/gtest.h>

#include "monthly_fixture.h"
#include "ui/barrier_dialog.h"

using namespace vx::attendance;
using namespace vx::test;

namespace {

vx::XlsxWorkbook mwtRead(const QString &path)
{
    QFile f(path);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return vx::XlsxWorkbook::fromBytes(f.readAll());
}

// The result refers into the book, so the book must outlive it; a temporary book lasts only to the
// end of the full expression.
const vx::XlsxSheet &mwtSheet(const vx::XlsxWorkbook &book, const QString &name)
{
    for (const auto &s : book.sheets)
        if (s.name == name)
            return s;
    // Static so that the reference stays valid after the return; the test is marked failed but
    // goes on with an empty sheet.
    static const vx::XlsxSheet none;
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return none;
}

QStringList mwtSheetNames(const vx::XlsxWorkbook &book)
{
    QStringList out;
    for (const auto &s : book.sheets)
        out << s.name;
    return out;
}

// In workbook order, because the tests compare the whole list.
const QStringList MwtSheets { "Sheet1", "KetQuaCongThang", "DinhMucCongNhat", "LichSuCham", "VangNghiTca" };

// February 2024: "a" works with norms, "b" has none, "c" only asks for leave.
MonthlyAttendanceData mwtFebruary()
{
    // A leap February of 29 days that starts on a Thursday, so the 3rd is a Saturday and the 4th a
    // Sunday. The late minutes lie on both sides of the fee steps, such as 2.99 and 3, or 29.99
    // and 30.
    MonthlyAttendanceData d;
    d._attendanceData = monthListOf(R"([
        {"NguoiDung":"a","NgayGhi":"2024-02-01","TongCongNgay":1.0,"TongDiMuonNgay":2.99},
        {"NguoiDung":"ghost","NgayGhi":"2024-02-01","TongCongNgay":1.0},
        {"NguoiDung":"a","NgayGhi":"2024-02-02","TongCongNgay":1.0,"TongDiMuonNgay":3},
        {"NguoiDung":"a","NgayGhi":"2024-02-03","TongCongNgay":0.5,"TongDiMuonNgay":4.99},
        {"NguoiDung":"b","NgayGhi":"2024-02-05","TongCongNgay":1.0,"TongDiMuonNgay":5},
        {"NguoiDung":"a","NgayGhi":"2024-02-05","TongCongNgay":1.0,"TongDiMuonNgay":5},
        {"NguoiDung":"a","NgayGhi":"2024-02-06","TongCongNgay":1.0,"TongDiMuonNgay":10},
        {"NguoiDung":"a","NgayGhi":"2024-02-07","TongCongNgay":1.0,"TongDiMuonNgay":29.99},
        {"NguoiDung":"a","NgayGhi":"2024-02-08","TongCongNgay":1.0,"TongDiMuonNgay":30}])");
    // One half day of leave on a day that "a" also worked, and one overtime request over two days,
    // whose value of 2 counts for each day.
    d._otherCaseData = monthListOf(R"([
        {"NguoiDung":"a","PhanLoai":"Nghỉ","TruongHop":"Nghỉ phép 1/2 ngày","TrangThai":"Đồng ý",
         "NgayBatDau":"2024-02-02","NgayKetThuc":"2024-02-02","GiaTriNgay":0.5},
        {"NguoiDung":"c","PhanLoai":"Tăng ca","TruongHop":"","TrangThai":"Đồng ý",
         "NgayBatDau":"2024-02-10","NgayKetThuc":"2024-02-11","GiaTriNgay":2}])");
    d._userData = monthListOf(R"([
        {"username":"a","employee_id":"NV01","name":"Anh A"},
        {"username":"b","employee_id":"NV02","name":"Bình B"},
        {"username":"c","employee_id":"NV03","name":"Cúc C"}])");
    // The two rows differ in their keys on purpose: "Ghi" and "Bat" are only in the first, "Them"
    // only in the second.
    d._predefinedWorkHoursData = monthListOf(R"([
        {"NguoiDung":"a","PhanLoai":"T2T6","SoCong":1.0,"bophan":"Kho","Ghi":null,"Bat":true},
        {"NguoiDung":"a","PhanLoai":"T7","SoCong":0.5,"bophan":"Kho","Them":"x"}])");
    return d;
}

} // namespace

class MonthlyWorkbook : public MonthlyTest {};

TEST_F(MonthlyWorkbook, ResultSheetLayoutAndFigures)
{
    const QString path = QDir(root()).filePath("feb.xlsx");
    writeMonthlyWorkbook(mwtFebruary(), QStringLiteral("2024-02"), path);
    const vx::XlsxWorkbook book = mwtRead(path);
    EXPECT_EQ(mwtSheetNames(book), MwtSheets);
    EXPECT_EQ(book.sheets[0].rowCount(), 0);
    const vx::XlsxSheet &r = mwtSheet(book, "KetQuaCongThang");

    // Headers: six fixed, then D1 … D29; the weekday row starts on Thursday.
    EXPECT_EQ(r.cell(0, 0).toString(), "MaNhanVien");
    EXPECT_EQ(r.cell(0, 5).toString(), "TongCong");
    EXPECT_EQ(r.cell(0, 6).toString(), "D1");
    EXPECT_EQ(r.cell(0, 34).toString(), "D29");
    // Day d stands in column 5 + d, so column 35 would be D30, which this month lacks.
    EXPECT_FALSE(r.cell(0, 35).isValid());
    for (int c = 0; c <= 5; ++c)
        EXPECT_FALSE(r.cell(1, c).isValid()) << c;
    EXPECT_EQ(r.cell(1, 6).toString(), "T5");
    EXPECT_EQ(r.cell(1, 8).toString(), "T7");
    EXPECT_EQ(r.cell(1, 9).toString(), "CN");
    EXPECT_EQ(r.cell(1, 10).toString(), "T2");

    // Blocks: a, b (check-ins), then c (requests only); "ghost" is unknown.
    ASSERT_EQ(r.rowCount(), 2 + 7 * 3);
    const QStringList kinds { "ChamCong", "VangNghi", "TangCa", "DiMuon", "TruTienDiMuon",
        "SoPhepSuDung", "TongCong" };
    const QStringList who { "a", "b", "c" };
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 7; ++i) {
            // Seven rows a person after the two header rows: "a" starts at row 2, "b" at 9 and "c"
            // at 16. The fixed row numbers below follow from this.
            const int row = 2 + 7 * k + i;
            EXPECT_EQ(r.cell(row, 3).toString(), who[k]) << row;
            EXPECT_EQ(r.cell(row, 4).toString(), kinds[i]) << row;
            // Every day has a cell, also the days on which nothing happened.
            for (int d = 1; d <= 29; ++d)
                EXPECT_TRUE(r.cell(row, 5 + d).isValid()) << row << " D" << d;
        }
    EXPECT_EQ(r.cell(2, 0).toString(), "NV01");
    EXPECT_EQ(r.cell(2, 1).toString(), "Anh A");
    EXPECT_EQ(r.cell(2, 2).toString(), "Kho");
    EXPECT_FALSE(r.cell(9, 2).isValid()); // b has no department

    // Reads a day's figure; column 5 itself holds the row's total.
    const auto at = [&](int row, int day) { return r.cell(row, 5 + day).toDouble(); };
    // a: ChamCong, with Saturday the 3rd under its T7 norm of 0.5.
    EXPECT_EQ(at(2, 1), 1.0);
    EXPECT_EQ(at(2, 3), 0.5);
    EXPECT_EQ(at(2, 4), 0.0);
    // Six days of 1 (the 1st, 2nd and 5th to 8th) and the half Saturday.
    EXPECT_EQ(r.cell(2, 5).toDouble(), 6.5);
    // The fees of 2.99, 3, 4.99, (nothing on the 4th), 5, 10, 29.99, 30.
    const double fees[] = { 0, 30000, 30000, 0, 50000, 70000, 70000, 100000 };
    for (int d = 1; d <= 8; ++d)
        EXPECT_EQ(at(6, d), fees[d - 1]) << "D" << d;
    EXPECT_EQ(r.cell(6, 5).toDouble(), 350000.0);
    // The sum of the seven late values; a tolerance is needed because decimals such as 2.99 have
    // no exact binary form.
    EXPECT_NEAR(r.cell(5, 5).toDouble(), 85.97, 1e-9);
    // The 2nd: ChamCong 1 and VangNghi 0.5 under a norm of 1 give TongCong 1.
    EXPECT_EQ(at(3, 2), 0.5);
    // The half day of leave counts as used in full, even though the day's total in the next row
    // stops at the norm instead of reaching 1.5.
    EXPECT_EQ(at(7, 2), 0.5);
    EXPECT_EQ(at(8, 2), 1.0);
    EXPECT_EQ(at(8, 3), 0.5);
    // b has no norm: nothing counts, though b was there on the 5th.
    EXPECT_EQ(at(9, 5), 0.0);
    EXPECT_EQ(r.cell(15, 5).toDouble(), 0.0);
    // Lateness is listed even without a norm: row 12 is the DiMuon row of "b".
    EXPECT_EQ(at(12, 5), 5.0);
    // c's overtime on the 10th and 11th.
    EXPECT_EQ(at(18, 10), 2.0);
    EXPECT_EQ(r.cell(18, 5).toDouble(), 4.0);
    // Overtime has its own row and does not enter TongCong, so the total of "c" stays 0.
    EXPECT_EQ(r.cell(22, 5).toDouble(), 0.0);
}

TEST_F(MonthlyWorkbook, DayValuesThatAreNoFiniteNumberReachNoCellAsOne)
{
    MonthlyAttendanceData d = mwtFebruary();
    // The last digit of the date picks the text: the 9th gets NaN, the 12th Infinity and the 13th
    // -inf. They are strings because JSON has no number for them.
    for (const char *day : { "2024-02-09", "2024-02-12", "2024-02-13" })
        d._attendanceData.push_back(nlohmann::ordered_json { { "NguoiDung", "a" }, { "NgayGhi", day },
            { "TongCongNgay", day[9] == '9' ? "NaN" : day[9] == '2' ? "Infinity" : "-inf" } });
    const QString path = QDir(root()).filePath("nan.xlsx");
    writeMonthlyWorkbook(d, QStringLiteral("2024-02"), path);
    const vx::XlsxWorkbook book = mwtRead(path);
    const vx::XlsxSheet &r = mwtSheet(book, "KetQuaCongThang");
    ASSERT_EQ(r.rowCount(), 2 + 7 * 3);
    // Covers the total column and all 29 days of each person's rows; cells that hold no double are
    // passed over.
    for (int row = 2; row < r.rowCount(); ++row)
        for (int c = 5; c <= 34; ++c) {
            const QVariant v = r.cell(row, c);
            if (v.typeId() == QMetaType::Double)
                EXPECT_TRUE(std::isfinite(v.toDouble())) << row << "," << c;
        }
    // The three days count nothing: a's ChamCong total stays 6.5.
    EXPECT_EQ(r.cell(2, 5).toDouble(), 6.5);
    for (int day : { 9, 12, 13 })
        EXPECT_EQ(r.cell(2, 5 + day).toDouble(), 0.0) << day;
}

TEST_F(MonthlyWorkbook, CopySheetsKeepKindsAndTheFirstObjectsKeys)
{
    const QString path = QDir(root()).filePath("copies.xlsx");
    writeMonthlyWorkbook(mwtFebruary(), QStringLiteral("2024-02"), path);
    const vx::XlsxWorkbook book = mwtRead(path);
    const vx::XlsxSheet &norms = mwtSheet(book, "DinhMucCongNhat");
    // Three columns looked up from the user list come first, then the keys of the first object in
    // their own order. "Them" appears only in the second object and so gets no column.
    const QVariantList head { "MaNhanVien", "TenNhanVien", "BoPhan", "NguoiDung", "PhanLoai",
        "SoCong", "bophan", "Ghi", "Bat" };
    EXPECT_EQ(norms.rows[0], head);
    EXPECT_EQ(norms.cell(1, 0).toString(), "NV01");
    EXPECT_EQ(norms.cell(1, 5).toDouble(), 1.0);
    EXPECT_FALSE(norms.cell(1, 7).isValid()); // null
    // The kind is checked, not just the value, since a boolean written as text or a number would
    // also read back as something.
    EXPECT_EQ(norms.cell(1, 8).typeId(), QMetaType::Bool);
    EXPECT_EQ(norms.cell(2, 5).toDouble(), 0.5);
    EXPECT_FALSE(norms.cell(2, 9).isValid()); // a key only the second row has

    const vx::XlsxSheet &history = mwtSheet(book, "LichSuCham");
    // One header row and the nine check-in records, including the one of the unknown user.
    ASSERT_EQ(history.rowCount(), 10);
    // The unknown user's row has three empty leading cells.
    EXPECT_EQ(history.cell(2, 3).toString(), "ghost");
    for (int c = 0; c < 3; ++c)
        EXPECT_FALSE(history.cell(2, c).isValid());
    EXPECT_EQ(history.cell(1, 1).toString(), "Anh A");
    // Three leading columns and then the record's fourth key, hence column 6.
    EXPECT_EQ(history.cell(1, 6).toDouble(), 2.99);
    EXPECT_EQ(mwtSheet(book, "VangNghiTca").cell(2, 4).toString(), QStringLiteral("Tăng ca"));
}

TEST_F(MonthlyWorkbook, WithoutUsersOnlyTheHeadersAndCopies)
{
    MonthlyAttendanceData d = mwtFebruary();
    // The result sheet takes its people from the user list, so without one only its two header
    // rows remain.
    d._userData.clear();
    d._predefinedWorkHoursData.clear();
    const QString path = QDir(root()).filePath("none.xlsx");
    writeMonthlyWorkbook(d, QStringLiteral("2024-03"), path, QStringLiteral("a"));
    const vx::XlsxWorkbook book = mwtRead(path);
    EXPECT_EQ(mwtSheetNames(book), MwtSheets);
    const vx::XlsxSheet &r = mwtSheet(book, "KetQuaCongThang");
    EXPECT_EQ(r.rowCount(), 2);
    // March has 31 days, so the last day stands in column 5 + 31; its 1st is a Friday in 2024.
    EXPECT_EQ(r.cell(0, 36).toString(), "D31");
    EXPECT_EQ(r.cell(1, 6).toString(), "T6");
    // The headings come from the first object, so an empty list gives a sheet without even a
    // header row.
    EXPECT_EQ(mwtSheet(book, "DinhMucCongNhat").rowCount(), 0);
    // All nine February records are copied although the month asked for is March: the copy sheets
    // do not filter by month.
    EXPECT_EQ(mwtSheet(book, "LichSuCham").rowCount(), 10);
    EXPECT_EQ(mwtSheet(book, "VangNghiTca").rowCount(), 3);
}

TEST(MonthlyWorkbookNames, BranchPathCharactersStayOutOfTheFolder)
{
    EXPECT_EQ(monthlyWorkbookName("2027-03", "MIENBAC"), "attendance_data_2027-03_MIENBAC.xlsx");
    EXPECT_EQ(monthlyWorkbookName("2027-03", QStringLiteral("Tất cả")),
        QStringLiteral("attendance_data_2027-03_Tất cả.xlsx"));
    // Both slashes become underscores and the dots stay, so "../x\y" turns into ".._x_y", a single
    // file name. The share text below keeps the branch as it is, since it is only read.
    EXPECT_EQ(monthlyWorkbookName("2027-03", "../x\\y"), "attendance_data_2027-03_.._x_y.xlsx");
    EXPECT_EQ(monthlyShareText("2027-03", "../x"),
        QStringLiteral("Dữ liệu chấm công tháng - 2027-03 - ../x - Vui lòng kiểm tra sheet KetQuaCongThang"));
}

TEST_F(MonthlyWorkbook, TheScreenSharesTheFileAndCancelWritesNothing)
{
    useBranchSettings({ { "branchAccessByUser", QJsonObject { { "nv.an", QJsonArray { "MIEN/BAC" } } } } });
    auto *screen = openMonthly(AttendanceUser);
    // Replaces everything the screen chose on opening, so the month and branch must be set after
    // it.
    screen->data() = mwtFebruary();
    screen->data()._selectedMonth = QStringLiteral("2024-02");
    screen->data()._selectedBranch = QStringLiteral("MIEN/BAC");
    // Stands in for a sync, which this test does not run.
    screen->data()._isDataLoaded = true;

    // Started without waiting for its end, because the export cannot finish before the test has
    // answered its dialog.
    vx::detach(screen->_exportToExcel());
    ASSERT_TRUE(monthAnswer("monthExportConfirm", "answerNo"));
    // A refused export counts as finished too, so the counter gives the attempts and not the
    // files: 1 here, then 2 and 3.
    ASSERT_TRUE(waitUntil([&] { return screen->exportsFinished() == 1; }));
    EXPECT_TRUE(exportedFiles().isEmpty());
    EXPECT_TRUE(share->shares.isEmpty());

    vx::detach(screen->_exportToExcel());
    ASSERT_TRUE(monthAnswer("monthExportConfirm", "answerYes"));
    ASSERT_TRUE(waitUntil([&] { return screen->exportsFinished() == 2; }));
    ASSERT_EQ(share->shares.size(), 1);
    // A copy, because the later export adds to the list and could move its elements while this one
    // is still compared.
    const FakeShareSheet::Share shared = share->shares[0];
    ASSERT_EQ(shared.files.size(), 1);
    EXPECT_EQ(QFileInfo(shared.files[0]).fileName(), "attendance_data_2024-02_MIEN_BAC.xlsx");
    // The slash in the branch code has made no subfolder: the file lies directly in the export
    // folder.
    EXPECT_EQ(QFileInfo(shared.files[0]).absolutePath(), QFileInfo(vx::exports::folder()).absoluteFilePath());
    EXPECT_EQ(shared.text,
        QStringLiteral("Dữ liệu chấm công tháng - 2024-02 - MIEN/BAC - Vui lòng kiểm tra sheet KetQuaCongThang"));
    // Two header rows and seven for each of three people.
    EXPECT_EQ(mwtSheet(mwtRead(shared.files[0]), "KetQuaCongThang").rowCount(), 23);
    EXPECT_EQ(monthShown<QDialog>("monthExportProgress"), nullptr);

    // A second export of the same choice replaces the file.
    screen->data()._attendanceData.resize(1);
    vx::detach(screen->_exportToExcel());
    ASSERT_TRUE(monthAnswer("monthExportConfirm", "answerYes"));
    ASSERT_TRUE(waitUntil([&] { return screen->exportsFinished() == 3; }));
    ASSERT_EQ(share->shares.size(), 2);
    // The path is the same as before, and the folder still holds a single file.
    EXPECT_EQ(share->shares[1].files, shared.files);
    EXPECT_EQ(exportedFiles(), QStringList { "attendance_data_2024-02_MIEN_BAC.xlsx" });
    EXPECT_EQ(mwtSheet(mwtRead(shared.files[0]), "LichSuCham").rowCount(), 2);
}

TEST_F(MonthlyWorkbook, AWriterFailureClosesTheProgressAndSaysWhy)
{
    useBranchSettings();
    auto *screen = openMonthly(AttendanceUser);
    screen->data() = mwtFebruary();
    // Beyond the longest text a cell can hold.
    screen->data()._attendanceData[0]["Ghi"] = std::string(40000, 'x');
    screen->data()._selectedMonth = QStringLiteral("2024-02");
    screen->data()._selectedBranch = QStringLiteral("MIENBAC");
    vx::detach(screen->_exportToExcel());
    ASSERT_TRUE(monthAnswer("monthExportConfirm", "answerYes"));
    // The counter also rises after a failure, so the wait ends either way and the checks below
    // tell the outcome.
    ASSERT_TRUE(waitUntil([&] { return screen->exportsFinished() == 1; }));
    // Only the beginning is compared: the general message and the writer's reason, without the
    // details that follow.
    EXPECT_TRUE(nav->lastSnackBarText().startsWith(QStringLiteral("Lỗi khi tạo file Excel: Không ghi được ô")))
        << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(monthShown<QDialog>("monthExportProgress"), nullptr);
    EXPECT_TRUE(share->shares.isEmpty());
}
