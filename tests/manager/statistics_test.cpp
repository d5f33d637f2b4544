/*
 * Checks how rows of taskhistory turn into the totals, pies and issue entries of the manager
 * dashboard. The screen tests write their rows straight to the database, pick a department and a
 * range of days, and wait for the recount before they read figures or widgets. Rows have to be
 * stored before the picks, because the picks set off the reading. The share text is checked by
 * itself, without a screen or a database.
 */
#include <QBuffer>
#include <QChartView>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "core/report_figures.h"
#include "manager_test_support.h"
#include "ui/category_pie.h"
#include "ui/elided_label.h"
#include "ui/image_loader.h"

using namespace vx::test;
using vx::CategoryEntry;
using vx::ReportFigures;

namespace {

// One taskhistory row. The tests fill it by position in braces, so moving a field would shift the
// values they pass. With the defaults, { DoneMark, {} } is a complete report for topic A in Kho A
// on 2024-05-01, without details or photo.
struct Report {
    // A QVariant and not a QString, so a test can leave the value out altogether instead of
    // passing empty text.
    QVariant ketQua;
    QVariant giaiPhap;
    QVariant phanLoai = QStringLiteral("A");
    QVariant boPhan = QStringLiteral("Kho A");
    // Only the day. store() appends T00:00:00.000 before it writes the row, while the range is
    // picked by the bare day.
    QString day = QStringLiteral("2024-05-01");
    QVariant chiTiet = QVariant();
    QVariant hinhAnh = QVariant();
};

// Taken from ReportFigures so that stored rows carry the very text the counting compares with; a
// mark typed by hand can look the same and still differ.
const QVariant DoneMark = ReportFigures::checkMark();

// Adds to the manager fixture the two steps its tests share: seeding reports and opening the
// dashboard at a range.
class StatisticsTest : public ManagerScreenTest {
protected:
    void store(const QList<Report> &reports)
    {
        // Numbering goes on from the rows already there, so a test may call this twice: after
        // eight reports the next UID is R009. This holds as long as no row is deleted in between,
        // since a lower count would hand out a used UID again.
        int n = int(db().query("SELECT UID FROM taskhistory").size());
        // Each row gets the time 08:00 and no ViTri, which is where the "08:00" in an issue's
        // subtitle and its "Vị trí: N/A" come from.
        for (const Report &r : reports)
            db().execute(
                "INSERT INTO taskhistory (UID, TaskID, Ngay, Gio, KetQua, GiaiPhap, PhanLoai, "
                "BoPhan, ChiTiet, HinhAnh, ViTri) VALUES (?, 'T', ?, '08:00', ?, ?, ?, ?, ?, ?, "
                "NULL)",
                { QStringLiteral("R%1").arg(++n, 3, 10, QChar('0')),
                    QString(r.day + "T00:00:00.000"), r.ketQua, r.giaiPhap, r.phanLoai, r.boPhan,
                    r.chiTiet, r.hinhAnh });
    }
    // The dashboard (not shown) with a department and days picked.
    ProjectManagement2 *showRange(
        const QString &start, const QString &end, const QString &department = "Tất cả")
    {
        ProjectManagement2 *screen = open(false);
        screen->pickDepartment(department);
        // Made after the department pick and before the day picks: the wait below is for two
        // signals, one for each day, and a spy made later could miss the first.
        QSignalSpy changed(screen, &ProjectManagement2::statisticsChanged);
        screen->pickStartDate(start);
        screen->pickEndDate(end);
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(waitUntil([&] { return changed.size() >= 2; }));
        return screen;
    }
    // Takes the statistic as a pointer to member, so a test can name it, as in figuresOf(screen,
    // &ReportFigures::phanLoaiStats).
    static QList<CategoryEntry> figuresOf(
        ProjectManagement2 *screen, QList<CategoryEntry> (ReportFigures::*stats)() const)
    {
        // The outer parentheses are needed: a call binds tighter than .* and would otherwise be
        // applied to the pointer itself.
        return (screen->figures().*stats)();
    }
};

} // namespace

TEST(ReportFiguresText, SharesRoundHalvesAwayFromZeroToOneDecimal)
{
    // 1/16 is exactly 6.25 %, a true tie that rounding to even would turn into 6.2 %. 1/2000 is
    // 0.05 % and still has to show as 0.1 %. A total of 0 gives 0.0 % and no division by zero.
    const struct {
        int value, total;
        const char *text;
    } cases[] = {
        { 3, 8, "37.5%" },
        { 5, 8, "62.5%" },
        { 1, 16, "6.3%" },
        { 1, 3, "33.3%" },
        { 2, 3, "66.7%" },
        { 1, 10, "10.0%" },
        { 10, 10, "100.0%" },
        { 0, 0, "0.0%" },
        { 0, 7, "0.0%" },
        { 1, 2000, "0.1%" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportFigures::percentText(c.value, c.total), c.text)
            << c.value << "/" << c.total;
}

TEST_F(StatisticsTest, OnlyTheFullCheckMarkPassesAndOnlyATrimmedSolutionSolves)
{
    // One of the five rows passes, so four are issues. Of these only the last but one has a
    // solution with text left after trimming, which gives 1 solved and 3 unsolved.
    store({
        { DoneMark, QVariant() }, // passed
        { QString::fromUtf16(u"\u2714"), QString() }, // bare mark: issue, unsolved
        { QStringLiteral("OK"), QStringLiteral("   ") }, // blanks: unsolved
        { QString(), QStringLiteral(" Đã thay ") }, // solved
        { QVariant(), QVariant() }, // missing mark: issue
    });
    ProjectManagement2 *screen = showRange("2024-05-01", "2024-05-01");
    const ReportFigures figures = screen->figures();
    EXPECT_EQ(figures.totalReports(), 5);
    EXPECT_EQ(figures.issuesCount(), 4);
    EXPECT_EQ(figures.issueResolutionStats(),
        (QList<CategoryEntry> { { "Đã giải quyết", 1 }, { "Chưa giải quyết", 3 } }));
    // The cards read total, passed and issues, so the last two add up to the first: 1 + 4 = 5.
    EXPECT_EQ(screen->cardValues(), (QStringList { "5", "1", "4" }));

    // The blanks-only solution: an orange (unsolved) entry that still shows the line.
    const auto entries = screen->recentIssuesCard()->findChildren<QWidget *>("recentIssue");
    // Fatal, since the entries are read by index below.
    ASSERT_EQ(entries.size(), 4);
    // The passed report has no entry, so index 0 is the bare mark and index 1 the "OK" row with
    // the blank solution.
    QWidget *blanks = entries.at(1);
    QStringList lines;
    for (QLabel *label : blanks->findChild<QWidget *>("issueDetails")->findChildren<QLabel *>())
        lines << label->text();
    // Four spaces follow the colon: one belongs to the label and three are the stored solution,
    // shown untrimmed although the count treats it as missing.
    EXPECT_EQ(lines, (QStringList { "Giải pháp:    ", "Vị trí: N/A" }));
    EXPECT_EQ(entries.at(0)->findChild<vx::ui::ElidedLabel *>()->text(), "No details");
}

TEST_F(StatisticsTest, TopicsCountInFirstSeenOrderWithMissingAsOther)
{
    // The topics are A, B, A, NULL and empty text; the first two reports passed and the other
    // three are issues.
    store({ { DoneMark, {}, "A" }, { DoneMark, {}, "B" }, { "❌", {}, "A" }, { "❌", {}, QVariant() },
        { "❌", {}, QString("") } });
    ProjectManagement2 *screen = showRange("2024-05-01", "2024-05-01");
    // NULL is counted under "Khác", while empty text stays a topic of its own with an empty name.
    // Merging the two would give one entry of 2.
    EXPECT_EQ(figuresOf(screen, &ReportFigures::phanLoaiStats),
        (QList<CategoryEntry> { { "A", 2 }, { "B", 1 }, { "Khác", 1 }, { "", 1 } }));
    // Over the issues alone A drops to 1, and B vanishes instead of staying with 0, because its
    // only report passed.
    EXPECT_EQ(figuresOf(screen, &ReportFigures::issuePhanLoaiStats),
        (QList<CategoryEntry> { { "A", 1 }, { "Khác", 1 }, { "", 1 } }));
}

TEST_F(StatisticsTest, PieLabelsAreSharesOfAllReportsAndColoursCycle)
{
    // Eight reports, three of topic A and five of B.
    QList<Report> eight;
    for (int i = 0; i < 8; ++i)
        eight << Report { DoneMark, {}, i < 3 ? "A" : "B" };
    store(eight);
    ProjectManagement2 *screen = showRange("2024-05-01", "2024-05-01");
    vx::ui::CategoryPieCard *topics = screen->chart(ProjectManagement2::PhanLoaiChartKey);
    ASSERT_TRUE(topics);
    // 3 / 8 = 37.5 % and 5 / 8 = 62.5 %, in the order the topics were first seen.
    EXPECT_EQ(topics->sliceLabels(), (QStringList { "37.5%", "62.5%" }));
    EXPECT_EQ(topics->legendTexts(), (QStringList { "A: 3", "B: 5" }));
    EXPECT_EQ(topics->chartBoundary()->objectName(), "phanLoaiChart");
    // No issues: the issue-topic pie is absent, the resolution pie shows zeros.
    EXPECT_FALSE(screen->chart(ProjectManagement2::IssueTypeChartKey));
    EXPECT_EQ(screen->chart(ProjectManagement2::IssueResolutionChartKey)->sliceLabels(),
        (QStringList { "0.0%", "0.0%" }));

    // Ten reports on another day: four issues, one solved.
    QList<Report> ten;
    // The first four are issues and only number 0 has a solution. i % 7 gives the topics T0 to T6,
    // with T0 to T2 used twice, so the topic pie gets seven slices.
    for (int i = 0; i < 10; ++i)
        ten << Report { i < 4 ? QVariant("❌") : DoneMark, i == 0 ? QVariant("Đã xử lý") : QVariant(),
            QStringLiteral("T%1").arg(i % 7), "Kho A", "2024-05-02" };
    store(ten);
    // Between this pick and the next the range runs from 2 May back to 1 May and holds nothing.
    // The wait is therefore on the total of 10, which neither that range nor the first day with
    // its eight reports can give.
    screen->pickStartDate("2024-05-02");
    screen->pickEndDate("2024-05-02");
    ASSERT_TRUE(waitUntil([&] { return screen->figures().totalReports() == 10; }));
    vx::ui::CategoryPieCard *resolution
        = screen->chart(ProjectManagement2::IssueResolutionChartKey);
    ASSERT_TRUE(resolution);
    // The shares are of all ten reports, 1/10 and 3/10. Taken of the four issues they would read
    // 25.0% and 75.0%.
    EXPECT_EQ(resolution->sliceLabels(), (QStringList { "10.0%", "30.0%" }));
    EXPECT_EQ(
        resolution->legendTexts(), (QStringList { "Đã giải quyết: 1", "Chưa giải quyết: 3" }));
    // QColor built from an RGB number ignores the alpha byte, so these compare as opaque colours.
    EXPECT_EQ(resolution->sliceColours(), (QList<QColor> { QColor(0xEF5350), QColor(0xBDBDBD) }));
    // Seven topics: the seventh takes the first colour again.
    const QList<QColor> colours
        = screen->chart(ProjectManagement2::PhanLoaiChartKey)->sliceColours();
    // Seven slices are needed before the indexes 5 and 6 below may be read.
    ASSERT_EQ(colours.size(), 7);
    // Index 6 is back at the first colour while index 5 still has one of its own, which fixes the
    // length of the cycle at six.
    EXPECT_EQ(colours.at(6), QColor(0x42A5F5));
    EXPECT_EQ(colours.at(5), QColor(0x5C6BC0));
    // The issue topics start from a colour of their own, so the two topic pies do not share one
    // list.
    EXPECT_EQ(screen->chart(ProjectManagement2::IssueTypeChartKey)->sliceColours().first(),
        QColor(0xFF7043));

    // The export draws a pie at a scale.
    window().show();
    QTest::qWait(50); // laid out at its size; the checks below hold at any size
    resolution = screen->chart(ProjectManagement2::IssueResolutionChartKey);
    const QImage twice = resolution->renderChart(2.0);
    // Compared with the view's present size and not with fixed numbers, so the check does not
    // depend on how the window was laid out.
    EXPECT_EQ(twice.size(), resolution->chartBoundary()->findChild<QChartView *>()->size() * 2);
    // Left of the centre: inside the pie, on the larger (unsolved, grey) section.
    EXPECT_NE(twice.pixelColor(twice.width() / 2 - 40, twice.height() / 2), QColor(Qt::white));
    // Both pictures are for looking at; whether they could be saved is not checked.
    twice.save(QString(VX_BINARY_DIR) + "/manager_pie.png");
    screen->grab().save(QString(VX_BINARY_DIR) + "/manager_statistics.png");
}

TEST_F(StatisticsTest, RangeAndDepartmentNarrowTheRows)
{
    store({ { DoneMark, {}, "A", "Kho A", "2024-05-01" }, { "❌", {}, "A", "Kho B", "2024-05-02" },
        { "❌", {}, "A", "Kho A", "2024-05-03" } });
    // "Tất cả" lifts the department filter. Names are compared with case, so "kho a" finds
    // nothing, and both end days belong to the range, so 2 May to 2 May finds its one row.
    const struct {
        const char *start, *end, *department;
        int rows;
    } cases[] = {
        { "2024-05-01", "2024-05-03", "Tất cả", 3 },
        { "2024-05-01", "2024-05-03", "Kho A", 2 },
        { "2024-05-01", "2024-05-03", "kho a", 0 },
        { "2024-05-02", "2024-05-02", "Tất cả", 1 },
    };
    for (const auto &c : cases) {
        ProjectManagement2 *screen = showRange(c.start, c.end, c.department);
        EXPECT_EQ(screen->figures().totalReports(), c.rows) << c.start << " " << c.department;
        // Takes down this pass's navigator before the next showRange opens another screen; the
        // screen pointer must not be used after this.
        delete nav.data();
    }

    // Start after end: zero cards, only the resolution pie (0/0), an empty issue card.
    ProjectManagement2 *screen = showRange("2024-05-03", "2024-05-01");
    EXPECT_EQ(screen->cardValues(), (QStringList { "0", "0", "0" }));
    EXPECT_EQ(screen->pieCards().size(), 1);
    EXPECT_EQ(screen->chart(ProjectManagement2::IssueResolutionChartKey)->legendTexts(),
        (QStringList { "Đã giải quyết: 0", "Chưa giải quyết: 0" }));
    EXPECT_TRUE(screen->recentIssuesCard()->findChildren<QWidget *>("recentIssue").isEmpty());
    delete nav.data();

    // No department chosen yet: nothing matches.
    screen = open(false);
    // showRange() cannot serve here, because it always picks a department.
    QSignalSpy changed(screen, &ProjectManagement2::statisticsChanged);
    screen->pickStartDate("2024-05-01");
    screen->pickEndDate("2024-05-03");
    // Without this wait the zero below could be read before any counting took place and would
    // prove nothing.
    ASSERT_TRUE(waitUntil([&] { return changed.size() >= 2; }));
    // All three rows lie within these days, so only the missing department can account for the
    // zero.
    EXPECT_EQ(screen->figures().totalReports(), 0);
}

TEST_F(StatisticsTest, RecentIssuesAreTheFirstFiveWithTheirPhotos)
{
    backend.on("GET", "/photo.png", [](const RecordedRequest &) {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer needs no open() of its own: Qt's image writer opens a closed device for
        // writing.
        image.save(&buffer, "PNG");
        Reply reply = Reply::text(png);
        // The PNG bytes went through the helper for text replies, so the type is set by hand.
        reply.contentType = "image/png";
        return reply;
    });
    backend.on("GET", "/missing.png", Reply::text("không có", 404));
    const QString base = backend.baseUrl();
    // A passed report comes first to show that it takes none of the five places.
    QList<Report> reports { { DoneMark, {}, "A" } };
    // One value per issue: an image that loads, an address that answers 404, a local file, and
    // three reports without a photo.
    const QVariant photos[] = { QString(base + "/photo.png"), QString(base + "/missing.png"),
        QStringLiteral("file:///etc/hostname"), {}, {}, {} };
    // Six issues, one more than the card lists, so "Vấn đề 5" has to be missing from the titles.
    for (int i = 0; i < 6; ++i)
        reports << Report { "❌", {}, "A", "Kho A", "2024-05-01", QStringLiteral("Vấn đề %1").arg(i),
            photos[i] };
    store(reports);
    ProjectManagement2 *screen = showRange("2024-05-01", "2024-05-01");
    const auto entries = screen->recentIssuesCard()->findChildren<QWidget *>("recentIssue");
    ASSERT_EQ(entries.size(), 5);
    QStringList titles;
    for (QWidget *entry : entries)
        titles << entry->findChild<vx::ui::ElidedLabel *>()->text();
    EXPECT_EQ(titles, (QStringList { "Vấn đề 0", "Vấn đề 1", "Vấn đề 2", "Vấn đề 3", "Vấn đề 4" }));
    // The subtitle joins department, stored date and time; the date appears as the raw text of the
    // row.
    EXPECT_EQ(entries.at(0)->findChild<QLabel *>("issueSubtitle")->text(),
        "Kho A - 2024-05-01T00:00:00.000 08:00");

    const struct {
        int entry;
        vx::ui::NetworkImage::State state;
        const char *text;
    } cases[] = {
        { 0, vx::ui::NetworkImage::State::Loaded, "" },
        { 1, vx::ui::NetworkImage::State::Failed, "Unable to load image" },
        { 2, vx::ui::NetworkImage::State::Failed, "Unable to load image" },
    };
    for (const auto &c : cases) {
        QWidget *entry = entries.at(c.entry);
        auto *details = entry->findChild<QWidget *>("issueDetails");
        EXPECT_TRUE(details->isHidden());
        // A release alone, without a press before it, is enough to open the details. The point (2,
        // 2) lies inside the header.
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        // The first child widget of an entry is its header. sendEvent delivers at once, so the
        // details can be checked on the next line.
        QCoreApplication::sendEvent(entry->findChildren<QWidget *>().first(), &click);
        EXPECT_FALSE(details->isHidden());
        auto *photo = entry->findChild<vx::ui::NetworkImage *>();
        ASSERT_TRUE(photo);
        // The photo arrives over the network, so its state is waited for; the text is read only
        // once that state is final.
        ASSERT_TRUE(waitUntil([&] { return photo->state() == c.state; })) << c.entry;
        EXPECT_EQ(photo->text(), c.text);
    }
    // The local file was never asked of anyone.
    EXPECT_EQ(backend.requestsTo("/.*").size(), 2);
    // With a null HinhAnh there is no image widget at all, as opposed to one in the Failed state.
    EXPECT_FALSE(entries.at(3)->findChild<vx::ui::NetworkImage *>());
    // A release off a header (where the hold puts the one a dialog's arrival
    // cancels) leaves the details as they were.
    QWidget *header = entries.at(4)->findChildren<QWidget *>().first();
    auto *hidden = entries.at(4)->findChild<QWidget *>("issueDetails");
    ASSERT_TRUE(hidden->isHidden());
    // The point (-1, -1) is just outside the header's rectangle, which starts at (0, 0).
    QMouseEvent off(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header, &off);
    EXPECT_TRUE(hidden->isHidden());
}

TEST_F(StatisticsTest, TheSummaryCountsProjectsAndStaffedPositions)
{
    // Kho A has two rows but is one project, so with Kho B there are 2. Sảnh is staffed on two
    // days and counts once, Kho is 'Nghỉ' and drops out, and Cổng makes the second staffed
    // position.
    db().exec("INSERT INTO projectlist (BoPhan, MaBP) VALUES ('Kho A', 'KA'), ('Kho A', 'KA2'), "
              "('Kho B', 'KB');"
              "INSERT INTO vthistory (UID, Ngay, Gio, ViTri, TrangThai) VALUES"
              " ('1', '2024-05-01', '07:00', 'Sảnh', 'Đang làm việc'),"
              " ('2', '2024-05-02', '07:00', 'Sảnh', 'Đang làm việc'),"
              " ('3', '2024-05-01', '07:00', 'Kho', 'Nghỉ'),"
              " ('4', '2024-05-01', '07:00', 'Cổng', 'Đang làm việc')");
    ProjectManagement2 *screen = open(false);
    // Has to exist before the pick that sets off the summary, or its signal could be missed.
    QSignalSpy summary(screen, &ProjectManagement2::summaryChanged);
    screen->pickDepartment("Tất cả");
    ASSERT_TRUE(waitUntil([&] { return !summary.isEmpty(); }));
    EXPECT_EQ(screen->summaryLine(), "Tổng số dự án: 2 | Số nhân sự đủ: 2");
}
