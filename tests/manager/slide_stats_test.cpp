/*
 * Checks the counting behind the report statistics, the widgets that show it, and the window they
 * open in. Reports built by statsReport() go into static StatsContent functions for the raw
 * tables, or into a StatsContent widget whose parts are found by object name and read through
 * their texts and dynamic properties. The last test takes the whole path from an open slideshow
 * through its statistics button to dragging, resizing and closing the popup, with synthetic mouse
 * events for the drags.
 */
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "manager_test_support.h"
#include "projects/manager/projecttimeline2.h"
#include "projects/manager/stats_popup.h"

namespace slide_stats_test {

using vx::test::waitUntil;
using Report = vx::data::TaskHistoryModel;

// An absent field (nullopt) and a present null string (QString()) are different inputs for the
// counting, so both can be passed. ketQua has no default: each caller states which one it means.
Report statsReport(std::optional<QString> ketQua, std::optional<QString> nguoiDung = std::nullopt,
    std::optional<QString> boPhan = std::nullopt, std::optional<QString> phanLoai = std::nullopt,
    std::optional<QString> hinhAnh = std::nullopt)
{
    Report r;
    r.uid = QStringLiteral("U");
    r.taskId = QStringLiteral("T");
    r.gio = QStringLiteral("08:00");
    r.ketQua = std::move(ketQua);
    r.nguoiDung = std::move(nguoiDung);
    r.boPhan = std::move(boPhan);
    r.phanLoai = std::move(phanLoai);
    r.hinhAnh = std::move(hinhAnh);
    return r;
}

QStringList statsKeys(const ReportCountMap &map)
{
    QStringList out;
    for (const auto &e : map)
        out << e.first;
    return out;
}

// Sections share one object name, so the title property tells them apart. Returns null when none
// matches; callers assert before use.
QWidget *statsSection(StatsContent *content, const QString &title)
{
    for (QWidget *w : content->findChildren<QWidget *>(QStringLiteral("statsSection")))
        if (w->property("title").toString() == title)
            return w;
    return nullptr;
}

QStringList summaryValues(StatsContent *content)
{
    QStringList out;
    for (QLabel *l : content->findChildren<QLabel *>(QStringLiteral("statsSummaryValue")))
        out << l->text();
    return out;
}

TEST(SlideStats, ResultWordsInOrderFirstMet)
{
    const QList<Report> reports {
        statsReport(QStringLiteral("\u274C")),
        statsReport(QString()),
        statsReport(std::nullopt),
        statsReport(QStringLiteral("\u2714\uFE0F")),
        statsReport(QStringLiteral("\u26A0\uFE0F")),
        statsReport(QStringLiteral("\u2714\uFE0F")),
        statsReport(QStringLiteral("\u2714")), // without the variation selector: its own key
        statsReport(QString()),
    };
    const ReportCountMap status = StatsContent::statusStats(reports);
    // Keys stand in the order first met, not by count: the cross comes first with 1, ahead of keys
    // that count 2. An absent result gets a word of its own, apart from a present null string, and
    // a check mark without its variation selector is kept as it is.
    EXPECT_EQ(statsKeys(status),
        (QStringList { "Không làm", "", "Không xác định", "Đạt", "Chưa tốt", "\u2714" }));
    QList<int> counts;
    for (const auto &e : status)
        counts << e.second;
    EXPECT_EQ(counts, (QList<int> { 1, 2, 1, 2, 1, 1 }));
}

TEST(SlideStats, CountTablesSkipBlanksKeepExactKeysAndSortByCount)
{
    QList<Report> reports;
    // Twelve staff members: nv1 with 12 reports down to nv12 with 1.
    for (int n = 1; n <= 12; ++n)
        for (int i = 0; i < 13 - n; ++i)
            reports << statsReport(std::nullopt, QStringLiteral("nv%1").arg(n));
    reports << statsReport(
        std::nullopt, QStringLiteral("   "), QStringLiteral(" Kho A"), QString());
    reports << statsReport(
        std::nullopt, std::nullopt, QStringLiteral("Kho A"), QStringLiteral("Vệ sinh"));
    reports << statsReport(
        std::nullopt, std::nullopt, QStringLiteral("Kho A"), QStringLiteral("vệ sinh"));
    reports << statsReport(
        std::nullopt, std::nullopt, QStringLiteral("kho a"), QStringLiteral("Vệ sinh"));

    // The loop gives 12 + 11 + ... + 1 = 78 reports and four more follow. The blank name and the
    // absent ones add no key, so twelve staff remain, largest count first.
    const ReportCountMap staff = StatsContent::staffStats(reports);
    ASSERT_EQ(staff.size(), 12);
    EXPECT_EQ(staff.first(), qMakePair(QStringLiteral("nv1"), 12));
    EXPECT_EQ(staff.last(), qMakePair(QStringLiteral("nv12"), 1));
    // " Kho A" is met first but has count 1, so "Kho A" with 2 goes ahead. Equal counts keep the
    // order first met. No trimming or case folding merges the keys.
    EXPECT_EQ(StatsContent::departmentStats(reports),
        (ReportCountMap { { "Kho A", 2 }, { " Kho A", 1 }, { "kho a", 1 } }));
    EXPECT_EQ(StatsContent::categoryStats(reports),
        (ReportCountMap { { "Vệ sinh", 2 }, { "vệ sinh", 1 } }));

    // The table holds all twelve, the widget stops at ten: its last row is nv10, with 13 - 10 = 3
    // reports.
    StatsContent content(reports);
    QWidget *staffSection = statsSection(&content, QStringLiteral("Thống kê nhân viên (Top 10)"));
    ASSERT_TRUE(staffSection);
    const auto rows = staffSection->findChildren<QWidget *>(QStringLiteral("statsRow"));
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.last()->property("key").toString(), "nv10");
    // Every report counts in the total, blank staff or not.
    EXPECT_EQ(summaryValues(&content).first(), QString::number(reports.size()));
}

TEST(SlideStats, SharesAgainstTheLargestCount)
{
    QList<Report> reports;
    for (int i = 0; i < 7; ++i)
        reports << statsReport(std::nullopt, QStringLiteral("An"));
    for (int i = 0; i < 3; ++i)
        reports << statsReport(std::nullopt, QStringLiteral("Bình"));
    for (int i = 0; i < 4; ++i)
        reports << statsReport(std::nullopt, QStringLiteral("Chi"));
    StatsContent content(reports);
    QWidget *section = statsSection(&content, QStringLiteral("Thống kê nhân viên (Top 10)"));
    ASSERT_TRUE(section);
    QStringList shares;
    QList<QColor> colours;
    for (QWidget *bar : section->findChildren<QWidget *>(QStringLiteral("statsShareBar"))) {
        shares << bar->property("shareText").toString();
        colours << bar->property("shareTextColor").value<QColor>();
    }
    // Each share is taken against the top count 7, not the sum 14: 7/7, then Chi with 4/7 = 57.1%
    // and Bình with 3/7 = 42.9%, both rounded. Chi was added last but has the larger count.
    EXPECT_EQ(shares, (QStringList { "100%", "57%", "43%" }));
    EXPECT_EQ(colours.at(0), QColor(Qt::white));
    EXPECT_EQ(colours.at(1), QColor(Qt::white)); // 4/7 > 0.5
    EXPECT_NE(colours.at(2), QColor(Qt::white));
    EXPECT_EQ(StatsContent::shareText(1, 2), "50%");
    content.resize(760, 900);
    content.grab().save(QStringLiteral(VX_BINARY_DIR "/slideshow_stats_rows.png"));
}

TEST(SlideStats, SummaryCardsAndEmptyList)
{
    QList<Report> reports;
    for (int i = 0; i < 4; ++i)
        reports << statsReport(std::nullopt);
    reports << statsReport(std::nullopt, {}, {}, {}, QStringLiteral("https://anh.vn/1.jpg"));
    reports << statsReport(std::nullopt, {}, {}, {}, QStringLiteral("  ")); // counts as a photo
    reports << statsReport(std::nullopt, {}, {}, {}, QStringLiteral("anh.pdf"));
    reports << statsReport(std::nullopt, {}, {}, {}, QString()); // does not
    // The eighth report is cut off, leaving 7. The address, the blank string and the PDF name
    // count as photos, so presence matters and not the kind of file: 3 / 7 = 42.9%.
    StatsContent content(reports.mid(0, 7));
    EXPECT_EQ(summaryValues(&content), (QStringList { "7", "3", "42.9%" }));

    // With a total of zero there is nothing to divide by, yet the percentage card still has to
    // show a number.
    StatsContent empty({});
    EXPECT_EQ(summaryValues(&empty), (QStringList { "0", "0", "0.0%" }));
    EXPECT_EQ(empty.findChildren<QLabel *>(QStringLiteral("statsNoData")).size(), 4);
    for (QLabel *l : empty.findChildren<QLabel *>(QStringLiteral("statsNoData")))
        EXPECT_EQ(l->text(), "Không có dữ liệu");
}

class StatsWindowTest : public vx::test::ManagerScreenTest {
protected:
    // Press at `at` in `w`, move by `delta` in `steps`, release (global positions).
    static void drag(QWidget *w, QPoint at, QPointF delta, int steps = 2)
    {
        // Only the global position advances; the local one stays at the press point. The dragged
        // widget moves under the pointer, so its handlers have to work from global positions.
        // sendEvent() delivers at once, so the result can be checked right after the call.
        const QPointF local(at), global = QPointF(w->mapToGlobal(at));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        for (int i = 1; i <= steps; ++i) {
            const QPointF g = global + delta * (double(i) / steps);
            QMouseEvent move(
                QEvent::MouseMove, local, g, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, local, global + delta, Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
};

TEST_F(StatsWindowTest, OpensFromTheSlideshowMovesResizesAndClosesOutside)
{
    backend.on("GET", "/historybaocao2/.*", vx::test::Reply::json("[]"));
    open(false);
    auto *show = new ImageSlideshow(QStringLiteral("abc"));
    nav->push(show);
    window().resize(1400, 900);
    window().show();
    // isSyncing() is also false before a sync starts, so the request count is needed to show that
    // the opening download has happened.
    ASSERT_TRUE(waitUntil([&] { return !show->isSyncing() && backend.count() == 1; }));
    show->findChild<QPushButton *>(QStringLiteral("statsButton"))->click();
    ASSERT_EQ(nav->dialogCount(), 1);
    auto *popup = qobject_cast<StatsPopupWindow *>(nav->widgetOf(nav->topRoute()));
    ASSERT_TRUE(popup);
    DraggableResizableWindow *panel = popup->panel();
    EXPECT_EQ(panel->frame(), QRectF(100, 100, 800, 600));
    EXPECT_EQ(panel->mapToGlobal(QPoint(0, 0)), window().mapToGlobal(QPoint(100, 100)));
    EXPECT_EQ(popup->findChild<QLabel *>(QStringLiteral("statsTitle"))->text(), "Thống kê báo cáo");
    popup->grab().save(QStringLiteral(VX_BINARY_DIR "/slideshow_stats.png"));

    drag(panel->titleBar(), QPoint(200, 20), QPointF(-350, 40));
    EXPECT_EQ(panel->frame(), QRectF(-250, 140, 800, 600)); // no limits on moving
    // Width 800 + 5000 stops at 1200, while height 600 + 100 = 700 is within its limits. The top
    // left corner stays put. The next drag stops at the least size, 400 by 300.
    drag(panel->resizeHandle(), QPoint(10, 10), QPointF(5000, 100));
    EXPECT_EQ(panel->frame(), QRectF(-250, 140, 1200, 700));
    drag(panel->resizeHandle(), QPoint(10, 10), QPointF(-5000, -5000));
    EXPECT_EQ(panel->frame(), QRectF(-250, 140, 400, 300));
    EXPECT_EQ(panel->size(), QSize(400, 300));

    QWidget *barrier = popup->barrier();
    ASSERT_TRUE(barrier);
    // The panel now covers x from -250 to 150 and y from 140 to 440, so this point lies on the
    // barrier beside it and still inside the 1400 by 900 window.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(1300, 850));
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
}

} // namespace slide_stats_test
