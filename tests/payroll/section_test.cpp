// The summary section tables, offscreen.
#include <gtest/gtest.h>

#include "projects/payroll/summary_section.h"
#include "support/test_env.h"
#include "ui/scroll_nav_bar.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

using vx::payroll::DailyRow;
using vx::payroll::SummaryRules;
using vx::payroll::SummarySection;
using Kind = SummarySection::RowKind;

namespace {

// Builds a full row for one worker and day. PhanLoai follows from the code, "0" for "Ro" and "1"
// for the rest, so even "X+P" adds 1 to the daily total. The other figures default to "0", leaving
// no key absent.
DailyRow sectionDay(const QString &maNV, const QString &ngay, const QString &code,
    const QString &ng = "0", const QString &hoTro = "0")
{
    DailyRow r;
    r["MaNV"] = maNV;
    r["Ngay"] = ngay;
    r["CongThuongChu"] = code;
    r["PhanLoai"] = code == "Ro" ? "0" : "1";
    for (const char *c : { "NgoaiGioKhac", "NgoaiGiox15", "NgoaiGiox2", "PartTime", "PartTimeSang",
             "PartTimeChieu", "CongLe" })
        r[QLatin1String(c)] = "0";
    r["NgoaiGioThuong"] = ng;
    r["HoTro"] = hoTro;
    return r;
}

// Reads a cell as displayed. Model rows 0 and 1 are headers, so entry n of rowKinds() is model row
// n + 2; column 0 names the worker and day d sits in column 13 + d.
QString sectionCellText(SummarySection *s, int row, int col)
{
    return s->model()->index(row, col).data().toString();
}

} // namespace

using PayrollSectionTest = vx::test::AppTest;

TEST_F(PayrollSectionTest, RowsBlankingAndSpacers)
{
    SummaryRules rules;
    rules.selectedMonth = "2026-03";
    // A has a code and overtime, B overtime alone, C a code alone: any of these is enough to be
    // listed. A's second day is there to give blank cells.
    rules.attendanceData << sectionDay("A", "2026-03-01", "X+P", "2.5", "8")
                         << sectionDay("A", "2026-03-02", "Ro", "0", "0")
                         << sectionDay("B", "2026-03-01", "Ro", "4")
                         << sectionDay("C", "2026-03-03", "X");
    // The caller owns the returned widget. B and C are left out of the name map on purpose.
    std::unique_ptr<QWidget> first(
        SummarySection::buildChuGioThuongSection(rules, { { "A", "Nguyễn A" } }));
    auto *s = qobject_cast<SummarySection *>(first.get());
    ASSERT_TRUE(s);
    // Three workers give three pairs of rows with a spacer between workers and none after the
    // last.
    EXPECT_EQ(s->rowKinds(),
        (QList<Kind> { Kind::CongChu, Kind::NgThuong, Kind::Spacer, Kind::CongChu, Kind::NgThuong,
            Kind::Spacer, Kind::CongChu, Kind::NgThuong }));
    EXPECT_EQ(sectionCellText(s, 1, 1), "Tuần 1+2");
    EXPECT_EQ(sectionCellText(s, 0, 4), "Ngày 16-25");
    // Daily total over every worker: A 1 + 2.5/8, B 0 + 4/8 -> 1.8125.
    EXPECT_EQ(sectionCellText(s, 1, 14), "1.8\n1");
    // An unknown name leaves its line empty but keeps it, as B's cell shows further down, so
    // worker cells have three lines either way.
    EXPECT_EQ(sectionCellText(s, 2, 0), "A\nNguyễn A\nCông chữ");
    EXPECT_EQ(sectionCellText(s, 2, 14), "X+P");
    EXPECT_EQ(sectionCellText(s, 2, 15), "");
    EXPECT_EQ(sectionCellText(s, 3, 0), "NG thường");
    EXPECT_EQ(sectionCellText(s, 3, 14), "2.5");
    EXPECT_EQ(sectionCellText(s, 3, 2), "");
    // B has only overtime: listed, empty code cells, its hours below.
    EXPECT_EQ(sectionCellText(s, 5, 0), "B\n\nCông chữ");
    EXPECT_EQ(sectionCellText(s, 5, 14), "");
    EXPECT_EQ(sectionCellText(s, 6, 14), "4");
    EXPECT_EQ(s->model()->columnCount(), 14 + 31);
    // Heights: header rows, two-line and three-line worker cells, 4-pixel spacers.
    EXPECT_EQ(s->model()->rowHeight(4), 4);
    EXPECT_GE(s->model()->rowHeight(2), s->model()->rowHeight(3));
    EXPECT_GE(s->model()->rowHeight(3), 32);

    std::unique_ptr<QWidget> support(
        SummarySection::buildRegularSection(rules, {}, "HoTro", "Hỗ trợ"));
    auto *r = qobject_cast<SummarySection *>(support.get());
    ASSERT_TRUE(r);
    // HoTro is filled for A alone, giving a single row and no spacer.
    EXPECT_EQ(r->rowKinds(), QList<Kind> { Kind::Regular });
    // The period column is in days, 8 hours / 8 = 1, while the day cell in column 14 keeps the raw
    // 8.
    EXPECT_EQ(sectionCellText(r, 2, 1), "1");
    EXPECT_EQ(sectionCellText(r, 2, 2), "");
    EXPECT_EQ(sectionCellText(r, 2, 3), "0");
    EXPECT_EQ(sectionCellText(r, 2, 14), "8");

    std::unique_ptr<QWidget> none(
        SummarySection::buildRegularSection(rules, {}, "CongLe", "Công lễ"));
    // With no worker to list, the builder returns a plain widget with a maximum height of 0, so
    // callers must not assume a SummarySection.
    EXPECT_FALSE(qobject_cast<SummarySection *>(none.get()));
    EXPECT_EQ(none->sizeHint().height() <= 0 || none->maximumHeight() == 0, true);
    EXPECT_EQ(none->maximumHeight(), 0);

    // Regular rows blank both empty markers, while the paired rows blank just their own: "0" stays
    // visible in a code row and "Ro" in an overtime row.
    const std::pair<Kind, const char *> blanks[] = { { Kind::Regular, "0" },
        { Kind::Regular, "Ro" }, { Kind::CongChu, "Ro" }, { Kind::NgThuong, "0" } };
    for (const auto &[kind, text] : blanks)
        EXPECT_EQ(SummarySection::dayCellText(kind, text), "") << text;
    EXPECT_EQ(SummarySection::dayCellText(Kind::CongChu, "0"), "0");
    EXPECT_EQ(SummarySection::dayCellText(Kind::NgThuong, "Ro"), "Ro");

    first->resize(900, first->sizeHint().height());
    first->show();
    QCoreApplication::processEvents();
    first->grab().save(QStringLiteral(VX_BINARY_DIR "/payroll_section.png"));
}

TEST_F(PayrollSectionTest, NavigationButtons)
{
    // Targets are clamped to the scroll range: 100 - 300 would be -200 and becomes 0; 900 + 300
    // would be 1200 and becomes the maximum of 1000.
    EXPECT_EQ(vx::ui::ScrollNavBar::leftTarget(100, 300), 0);
    EXPECT_EQ(vx::ui::ScrollNavBar::rightTarget(900, 300, 1000), 1000);
    SummaryRules rules;
    rules.selectedMonth = "2026-03";
    rules.attendanceData << sectionDay("A", "2026-03-01", "X");
    std::unique_ptr<QWidget> w(SummarySection::buildChuGioThuongSection(rules, {}));
    auto *s = qobject_cast<SummarySection *>(w.get());
    ASSERT_TRUE(s);
    // 45 columns do not fit in 700 pixels, so there is something to scroll.
    w->resize(700, w->sizeHint().height());
    w->show();
    // The scroll bar gets its range from the layout, which needs the show and resize events
    // handled first.
    QCoreApplication::processEvents();
    QScrollBar *bar = s->tableArea()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    auto *navBar = w->findChild<vx::ui::ScrollNavBar *>();
    // Starts close to the left edge, so one step left has to stop at 0.
    bar->setValue(100);
    navBar->leftButton()->click();
    // The position is polled, so the test holds whether the bar jumps or glides to its target.
    EXPECT_TRUE(vx::test::waitUntil([&] { return bar->value() == 0; }));
    navBar->lastButton()->click();
    EXPECT_TRUE(vx::test::waitUntil([&] { return bar->value() == bar->maximum(); }));
    navBar->firstButton()->click();
    EXPECT_TRUE(vx::test::waitUntil([&] { return bar->value() == 0; }));
}
