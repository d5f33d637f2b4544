/*
 * Checks the analytics tab of the director screens from stored reports to visible widgets, and the
 * percent text on its own. A test that needs data inserts it before opening the screen, then
 * openAnalytics loads the filter lists and the date range and switches to the tab. Filter changes
 * go through the screen, whose taskHistoryData shrinks or grows; tests wait on that list and then
 * read cards, charts and summary rows. Signal spies count the reloads, and an override answers in
 * place of the date picker dialog.
 */
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPieSeries>
#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "director/director_test_support.h"
#include "projects/director/director_analytics.h"
#include "projects/director/director_filter_block.h"
#include "projects/director/projectdirector.h"
#include "projects/director/projectdirector2.h"
#include "ui/chart_views.h"
#include "ui/date_picker.h"
#include "ui/elided_label.h"

using namespace vx::test;
using vx::director::DirectorAnalyticsTab;
using vx::director::DirectorFilterBlock;

namespace {

class DirectorAnalyticsTest : public DirectorTest {
protected:
    void TearDown() override
    {
        // The overrides capture locals of the test body by reference, and those are gone by now.
        // Clearing the override keeps a later test from calling into them.
        vx::ui::DatePickerDialog::setOverride({});
        DirectorTest::TearDown();
    }
    // One report row: a check mark, or a cross when it is an issue.
    void insertReport(const QString &uid, const QString &day, const QString &department,
        const QString &topic, bool issue, const QString &solution = QString())
    {
        // A day such as 2024-05-01 is stored as 2024-05-01T00:00:00.000; the time of day is in
        // Gio, fixed at 08:00 like the TaskID 'T', so six values are bound.
        const QString ngay = day + QStringLiteral("T00:00:00.000");
        // The check mark is two code units, U+2714 and the variation selector U+FE0F. U+2714 alone
        // would be a different string.
        const QString mark = issue ? QStringLiteral("❌") : QString::fromUtf16(u"\u2714\uFE0F");
        const QVariantList args { uid, ngay, mark, department, topic, solution };
        db().execute(
            QStringLiteral("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio, KetQua, BoPhan,"
                           " PhanLoai, GiaiPhap) VALUES (?, 'T', ?, '08:00', ?, ?, ?, ?)"),
            args);
    }
    DirectorAnalyticsTab *tabOf(DirectorScreen *screen) { return screen->analyticsTab(); }
    // Values come in the cards' own order: reports, projects, issues, resolution rate.
    QStringList cardValues(DirectorScreen *screen)
    {
        QStringList out;
        for (auto *card : tabOf(screen)->filterBlock()->cards())
            out << card->value();
        return out;
    }
    QList<QWidget *> summaryRows(DirectorScreen *screen)
    {
        // The search stops at direct children, so a widget of the same name deeper in the table
        // would not be counted as a row.
        return tabOf(screen)->summaryTable()->findChildren<QWidget *>(
            "summaryRow", Qt::FindDirectChildrenOnly);
    }
    // Each load is awaited before the next, and the tab is shown last, so the filters are filled
    // when a test first looks at them.
    void openAnalytics(DirectorScreen *screen)
    {
        await(screen->loadBoPhanList());
        await(screen->loadPhanLoaiList());
        await(screen->loadDateRange());
        screen->tabBar()->setCurrentIndex(1);
    }
    void savePng(QWidget *widget, const QString &name)
    {
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        widget->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/") + name);
    }
};

} // namespace

TEST(DirectorResolutionText, WholePercentHalvesUp)
{
    struct Case {
        int solved, issues;
        const char *text;
    };
    // Exact halves go up: 1 of 8 is 12.5 and gives 13%, 29 of 200 is 14.5 and gives 15%, 199 of
    // 200 is 99.5 and gives 100%. With no issues at all the text is 0%, with nothing divided by
    // zero.
    const Case cases[] { { 1, 8, "13%" }, { 2, 3, "67%" }, { 1, 3, "33%" }, { 1, 200, "1%" },
        { 199, 200, "100%" }, { 29, 200, "15%" }, { 0, 0, "0%" }, { 0, 5, "0%" },
        { 5, 5, "100%" } };
    for (const Case &c : cases)
        EXPECT_EQ(vx::director::resolutionPercentText(c.solved, c.issues), c.text)
            << c.solved << "/" << c.issues;
}

TEST_F(DirectorAnalyticsTest, EmptyTableShowsUnsetDatesZeroCardsAndOnlyTheResolutionPie)
{
    int pickerCalls = 0;
    vx::ui::DatePickerDialog::setOverride([&](QDate, QDate, QDate) -> std::optional<QDate> {
        ++pickerCalls;
        return QDate(2024, 5, 2);
    });
    auto *screen = open<ProjectDirectorScreen>(false);
    // Set up before openAnalytics, so a record reload started by the loads themselves would be
    // counted too.
    QSignalSpy queries(screen, &DirectorScreen::taskHistoryReloadStarted);
    openAnalytics(screen);
    DirectorAnalyticsTab *tab = tabOf(screen);
    DirectorFilterBlock *block = tab->filterBlock();
    EXPECT_EQ(block->startField()->shownText(), "Chọn ngày");
    EXPECT_EQ(block->endField()->shownText(), "Chọn ngày");
    // One field is clicked and the other tapped directly. With no dates to choose from, neither
    // may open the picker, and the dates stay unset.
    QTest::mouseClick(block->startField(), Qt::LeftButton);
    block->endField()->tap();
    QCoreApplication::processEvents();
    EXPECT_EQ(pickerCalls, 0);
    EXPECT_EQ(queries.count(), 0);
    EXPECT_FALSE(screen->startDate());

    EXPECT_EQ(cardValues(screen), (QStringList { "0", "0", "0", "0%" }));
    EXPECT_TRUE(tab->barChart()->isHidden());
    EXPECT_TRUE(tab->lineChart()->isHidden());
    EXPECT_TRUE(tab->pieChart("phanLoaiChart")->isHidden());
    EXPECT_TRUE(tab->pieChart("issueTypeChart")->isHidden());
    auto *resolution = tab->pieChart("issueResolutionChart");
    EXPECT_FALSE(resolution->isHidden());
    // The ring has no slices, yet its card stays visible and the legend still names both zero
    // counts.
    EXPECT_EQ(qobject_cast<vx::ui::RingPieCard *>(resolution)->series()->count(), 0);
    EXPECT_EQ(
        resolution->legendTexts(), (QStringList { "Đã giải quyết: 0", "Chưa giải quyết: 0" }));
    EXPECT_TRUE(summaryRows(screen).isEmpty());
    EXPECT_EQ(block->departmentBox()->currentText(), "Tất cả");
    EXPECT_EQ(block->topicBox()->currentText(), "Tất cả");
}

TEST_F(DirectorAnalyticsTest, FiguresFillCardsChartsAndTheSummaryTable)
{
    // 20 departments, D00 with the most reports; D01 has 3 issues, one solved.
    for (int d = 0; d < 20; ++d) {
        // Department d gets 25 - d reports, 25 + 24 + ... + 6 = 310 in all, spread over ten days
        // from 2024-05-01. D01 has issues at r = 0, 1 and 2, and only r = 0 carries a solution: 1
        // of 3, or 33%.
        const QString name = QString("D%1").arg(d, 2, 10, QChar('0'));
        for (int r = 0; r < 25 - d; ++r)
            insertReport(QString("%1-%2").arg(name).arg(r),
                QDate(2024, 5, 1).addDays(r % 10).toString(Qt::ISODate), name,
                r % 2 ? "Vệ sinh" : "An toàn", d == 1 && r < 3, r == 0 ? "đã xử lý" : "");
    }
    auto *screen = open<ProjectDirectorScreen>(true);
    openAnalytics(screen);
    ASSERT_EQ(screen->taskHistoryData().size(), 310);
    EXPECT_EQ(cardValues(screen), (QStringList { "310", "20", "3", "33%" }));

    const QList<QWidget *> rows = summaryRows(screen);
    // The table stops at 15 of the 20 departments, largest first: D00 has 25 reports, D14 has 11.
    ASSERT_EQ(rows.size(), 15);
    auto cell = [](QWidget *row, const char *name) { return row->findChild<QLabel *>(name); };
    EXPECT_EQ(rows.at(0)->findChild<vx::ui::ElidedLabel *>("summaryName")->text(), "D00");
    EXPECT_EQ(rows.at(14)->findChild<vx::ui::ElidedLabel *>("summaryName")->text(), "D14");
    EXPECT_EQ(cell(rows.at(0), "summaryIssues")->text(), "0");
    EXPECT_TRUE(cell(rows.at(0), "summaryIssues")->styleSheet().contains("#000000"));
    EXPECT_EQ(cell(rows.at(1), "summaryIssues")->text(), "3");
    EXPECT_TRUE(cell(rows.at(1), "summaryIssues")->styleSheet().contains("#f44336"));
    EXPECT_EQ(cell(rows.at(1), "summarySolved")->text(), "1");

    DirectorAnalyticsTab *tab = tabOf(screen);
    EXPECT_FALSE(tab->barChart()->isHidden());
    // The bar chart keeps 10 departments; the line chart has one point for each of the ten days.
    EXPECT_EQ(tab->barChart()->model().groups.size(), 10);
    EXPECT_EQ(tab->lineChart()->model().series.at(0).points.size(), 10);
    // Even r is "An toàn". The ten departments with an odd count have one more of it than of "Vệ
    // sinh", hence 160 to 150.
    EXPECT_EQ(tab->pieChart("phanLoaiChart")->legendTexts(),
        (QStringList { "An toàn: 160", "Vệ sinh: 150" }));
    EXPECT_EQ(tab->pieChart("issueTypeChart")->legendTexts(),
        (QStringList { "An toàn: 2", "Vệ sinh: 1" }));
    auto *resolution = qobject_cast<vx::ui::RingPieCard *>(tab->pieChart("issueResolutionChart"));
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->series()->count(), 2);

    // Start after end: zero figures, no error.
    auto *pie = tab->pieChart("phanLoaiChart");
    screen->setStartDate("2024-05-20");
    ASSERT_TRUE(waitUntil([&] { return screen->taskHistoryData().isEmpty(); }));
    // The wait watches only the records; this lets pending widget updates run before the cards and
    // rows are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(cardValues(screen), (QStringList { "0", "0", "0", "0%" }));
    EXPECT_TRUE(summaryRows(screen).isEmpty());
    EXPECT_TRUE(pie->isHidden());
    // Back to data: the same chart, shown again.
    screen->setStartDate("2024-05-01");
    ASSERT_TRUE(waitUntil([&] { return screen->taskHistoryData().size() == 310; }));
    // The chart is hidden and refilled, not rebuilt, so the pointer taken earlier must still
    // match.
    EXPECT_EQ(tab->pieChart("phanLoaiChart"), pie);
    EXPECT_FALSE(pie->isHidden());

    window().resize(1100, 2600);
    QTest::qWait(400); // past the charts' transitions; only for the picture
    savePng(tab->widget(), "director_analytics.png");
}

TEST_F(DirectorAnalyticsTest, DatesReloadRecordsOnlyDepartmentAndTopicBoth)
{
    insertReport("R1", "2024-05-01", "A", "Vệ sinh", false);
    insertReport("R2", "2024-05-03", "B", "An toàn", true);
    insertReport("R3", "2024-05-05", "A", "An toàn", true, "xong");
    db().exec(
        QStringLiteral("INSERT INTO projectlist (BoPhan, MaBP) VALUES ('A', 'a'), ('B', 'b')"));
    QList<std::tuple<QDate, QDate, QDate>> asked;
    std::optional<QDate> answer = QDate(2024, 5, 2);
    // Notes the range and initial day the picker was given. `answer` is read at each call, so
    // resetting it later acts as a dialog closed without a choice.
    vx::ui::DatePickerDialog::setOverride([&](QDate first, QDate last, QDate initial) {
        asked.append({ first, last, initial });
        return answer;
    });
    auto *screen = open<ProjectDirectorScreen>(false);
    openAnalytics(screen);
    DirectorFilterBlock *block = tabOf(screen)->filterBlock();
    EXPECT_EQ(block->startField()->shownText(), "2024-05-01");
    EXPECT_EQ(block->endField()->shownText(), "2024-05-05");
    QSignalSpy records(screen, &DirectorScreen::taskHistoryReloadStarted);
    QSignalSpy images(screen, &DirectorScreen::recentImagesReloadStarted);

    QTest::mouseClick(block->startField(), Qt::LeftButton);
    // Starting on 2024-05-02 drops R1 and leaves R2 and R3.
    ASSERT_TRUE(waitUntil([&] { return screen->taskHistoryData().size() == 2; }));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0),
        std::make_tuple(QDate(2020, 1, 1), vx::Clock::current().now().date(), QDate(2024, 5, 1)));
    EXPECT_EQ(screen->startDate(), "2024-05-02");
    EXPECT_EQ(block->startField()->shownText(), "2024-05-02");
    EXPECT_EQ(records.count(), 1);
    EXPECT_EQ(images.count(), 0);

    // Closed without a choice: nothing changes, nothing reloads.
    answer.reset();
    block->endField()->tap();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->endDate(), "2024-05-05");
    EXPECT_EQ(records.count(), 1);

    // QComboBox sends activated for a user's choice, not for setCurrentIndex, so the signal is
    // emitted by hand. Department A then leaves only R3, as R1 lies before the start date.
    Q_EMIT block->departmentBox()->activated(int(block->departmentBox()->findText("A")));
    ASSERT_TRUE(waitUntil([&] { return screen->taskHistoryData().size() == 1; }));
    EXPECT_EQ(screen->selectedBoPhan(), "A");
    EXPECT_EQ(records.count(), 2);
    EXPECT_EQ(images.count(), 1);

    Q_EMIT block->topicBox()->activated(int(block->topicBox()->findText("Vệ sinh")));
    ASSERT_TRUE(waitUntil([&] { return screen->taskHistoryData().isEmpty(); }));
    EXPECT_EQ(screen->selectedPhanLoai(), "Vệ sinh");
    // Emitting activated does not move the box by itself, so this text shows that the selection
    // was written back to it.
    EXPECT_EQ(block->topicBox()->currentText(), "Vệ sinh");
    // Three record reloads: the date, the department and the topic. The images reloaded for the
    // last two only.
    EXPECT_EQ(records.count(), 3);
    EXPECT_EQ(images.count(), 2);
}

TEST_F(DirectorAnalyticsTest, CardTapAsksForTheDetailsWithTitleAndColour)
{
    auto *screen = open<ProjectDirector2Screen>(false);
    QSignalSpy details(screen, &DirectorScreen::statDetailsRequested);
    const auto cards = tabOf(screen)->filterBlock()->cards();
    ASSERT_EQ(cards.size(), 4);
    QStringList titles;
    for (auto *card : cards)
        titles << card->title();
    EXPECT_EQ(titles, (QStringList { "Số báo cáo", "Số dự án", "Số vấn đề", "Tỉ lệ giải quyết" }));
    // Index 1 is the second title above, so the request must carry "Số dự án" and that card's
    // colour.
    QTest::mouseClick(cards.at(1), Qt::LeftButton);
    ASSERT_EQ(details.count(), 1);
    EXPECT_EQ(details.at(0).at(0).toString(), "Số dự án");
    EXPECT_EQ(details.at(0).at(1).value<QColor>(), QColor(0x4C, 0xAF, 0x50));
}
