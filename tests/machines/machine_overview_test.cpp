/*
 * Runs the machine report screen against a test database, with the clock held at 4 March 2026, and
 * checks its two tables, the range choice, failed reads, the details dialog, row heights and taps.
 * A fixture test first writes taskhistory rows with insertRows, then calls open(), which puts a
 * ProjectMachine on a fresh navigator and waits for its load to finish. That order matters: rows
 * written later show up after another load. Two plain tests cover the rate and colour helpers
 * without a screen.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/navigator.h"
#include "data/db_helper.h"
#include "projects/planning/machine_overview.h"
#include "projects/planning/projectmachine.h"
#include "support/test_env.h"
#include "ui/date_range_picker.h"
#include "ui/image_loader.h"

using namespace vx::test;

namespace {

// The check and the warning carry the variation selector U+FE0F as part of the value, the cross
// does not. Marks are compared as whole strings, so dropping the selector here would make other
// values of them.
const QString kCheck = QStringLiteral("\u2714\uFE0F");
const QString kWarn = QStringLiteral("\u26A0\uFE0F");
const QString kCross = QStringLiteral("\u274C");

// One taskhistory row. The topic defaults to the one this screen reports on, so a test names it
// just to get a row left out. The picture has no constructor argument and is set afterwards by the
// tests that need one.
struct MachineRow {
    MachineRow(QString u, QString d, QString g, QVariant b, QVariant k, QVariant s,
        QString t = QStringLiteral("Máy móc"))
        : uid(std::move(u))
        , day(std::move(d))
        , gio(std::move(g))
        , boPhan(std::move(b))
        , ketQua(std::move(k))
        , giaiPhap(std::move(s))
        , topic(std::move(t))
    {
    }
    // Also becomes part of the request text: uid A2 is stored with "Yêu cầu A2", which lets a test
    // tell from a cell which row it sees.
    QString uid;
    QString day; // yyyy-MM-dd
    QString gio;
    // This and the next two are QVariant so that a test can leave the value out altogether, which
    // is a different case from an empty or blank string.
    QVariant boPhan;
    QVariant ketQua;
    QVariant giaiPhap;
    QString topic;
    QString hinhAnh;
};

void insertRows(const QList<MachineRow> &rows)
{
    auto &db = vx::data::DBHelper::instance();
    for (const MachineRow &r : rows) {
        // Thirteen values in the order of the column list below; a new column has to be added in
        // both places. Ngay gets the same time for every row, so the hour that orders reports
        // within a day is found in Gio alone.
        QVariantList args { r.uid, QStringLiteral("gs1"), QStringLiteral("T1"), r.ketQua,
            QString(r.day + QStringLiteral("T08:00:00.000")), r.gio,
            QString(QStringLiteral("Yêu cầu ") + r.uid), QVariant(), QStringLiteral("Sảnh"),
            r.boPhan, r.topic, r.hinhAnh, r.giaiPhap };
        await(db.rawQuery(
            QStringLiteral("INSERT INTO taskhistory (UID, NguoiDung, TaskID, KetQua, Ngay, Gio,"
                           " ChiTiet, ChiTiet2, ViTri, BoPhan, PhanLoai, HinhAnh, GiaiPhap)"
                           " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            args));
    }
}

class MachineOverviewTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base goes first, and the clock is set before any screen exists, because the default
        // range is worked out from the current day.
        AppTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        vx::Clock::setCurrent(clock);
        await(vx::data::DBHelper::instance().database());
    }
    void TearDown() override
    {
        // The override may hold references to locals of a test that has already returned, so it is
        // dropped before anything else runs.
        vx::ui::DateRangePickerDialog::setOverride({});
        // The root is cleared before the navigator goes, so that it does not point at a deleted
        // object. If the window has already destroyed the navigator, the QPointer is null and the
        // delete does nothing. Queued events then run while the fixed clock is still in place.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::Clock::setCurrent(nullptr);
        AppTest::TearDown();
    }
    // The window takes ownership of the navigator through setCentralWidget. The size is set before
    // the screen is made, so its first layout is the wide one. A load that never ends fails the
    // expectation but still returns the screen.
    ProjectMachine *open()
    {
        auto *home = new QWidget;
        nav = new vx::Navigator(home);
        window().setCentralWidget(nav);
        window().resize(1100, 800);
        auto *screen = new ProjectMachine;
        nav->push(screen);
        EXPECT_TRUE(waitUntil([screen] { return !screen->isLoading(); }));
        return screen;
    }
    static QVariant cell(QTableView *t, int r, int c, int role = Qt::DisplayRole)
    {
        return t->model()->index(r, c).data(role);
    }
    static QStringList column(QTableWidget *t, int c)
    {
        QStringList out;
        // A cell without an item counts as an empty string, so the list has one entry per row and
        // can be compared as a whole.
        for (int r = 0; r < t->rowCount(); ++r)
            out << (t->item(r, c) ? t->item(r, c)->text() : QString());
        return out;
    }

    std::shared_ptr<FixedClock> clock;
    QPointer<vx::Navigator> nav;
};

} // namespace

// The rate is (issues - unresolved) / issues. With 16 and 7 that is 9/16 = 56.25%, exactly
// halfway, and must give 56.3%, where rounding halves to even would give 56.2%. Zero or negative
// issue counts give "N/A" instead of a division.
TEST(MachineRate, OneDecimalHalvesAwayFromZero)
{
    const struct {
        qint64 issues, unresolved;
        const char *text;
    } cases[] = { { 3, 1, "66.7%" }, { 4, 0, "100.0%" }, { 16, 7, "56.3%" }, { 0, 0, "N/A" },
        { -1, 0, "N/A" }, { 1, 1, "0.0%" }, { 8, 1, "87.5%" }, { 3, 2, "33.3%" } };
    for (const auto &c : cases)
        EXPECT_EQ(vx::machines::resolutionRate(c.issues, c.unresolved), QString::fromUtf8(c.text))
            << c.issues << " " << c.unresolved;
}

TEST(MachineRate, StatusColoursCompareMarksExactly)
{
    // Alpha is compared with a tolerance because QColor stores it as an integer, so 0.1 does not
    // come back exactly.
    EXPECT_NEAR(vx::machines::machineStatusColor(kCheck).alphaF(), 0.1, 0.01);
    EXPECT_GT(vx::machines::machineStatusColor(kCheck).green(), 150);
    EXPECT_NEAR(vx::machines::machineStatusColor(kWarn).alphaF(), 0.2, 0.01);
    EXPECT_GT(vx::machines::machineStatusColor(kCross).red(), 200);
    // A mark without its variation selector is another value.
    EXPECT_EQ(vx::machines::machineStatusColor(QStringLiteral("\u2714")).alpha(), 0);
    EXPECT_EQ(vx::machines::machineStatusColor(QString()).alpha(), 0);
}

// The default range is the 30 days up to the fixed day, both ends included: 4 March back to 2
// February. A4 lies on the first day and counts, X1 one day earlier does not.
TEST_F(MachineOverviewTest, DefaultRangeSummaryAndReportTables)
{
    // In department A the issues are A3, A4 and A5. A3 has just blanks as its solution and A5 has
    // none, so both stay unresolved, while A4 is solved. A1 is a pass and A2 has no mark, so they
    // add to the total alone.
    insertRows({
        // Department A: 5 reports, 3 issues, 2 unresolved.
        { "A1", "2026-03-04", "07:00", "A", kCheck, QVariant() },
        { "A2", "2026-03-04", "09:30", "A", QVariant(), QVariant() }, // total only
        { "A3", "2026-03-03", "08:00", "A", kWarn, QStringLiteral("   ") },
        { "A4", "2026-02-02", "08:00", "A", kCross, QStringLiteral("Đã thay dây curoa") },
        { "A5", "2026-03-04", "08:15", "A", kCross, QVariant() },
        // Without a department.
        { "N1", "2026-03-01", "12:00", QVariant(), kWarn, QStringLiteral("") },
        // Every report done well.
        { "B1", "2026-03-02", "12:00", "B", kCheck, QVariant() },
        { "B2", "2026-03-02", "13:00", "B", kCheck, QStringLiteral("x") },
        // Left out: a day before the range, another topic, a day after.
        { "X1", "2026-02-01", "08:00", "A", kCross, QVariant() },
        { "X2", "2026-03-04", "08:00", "A", kCross, QVariant(), QStringLiteral("Vệ sinh") },
        { "X3", "2026-03-05", "08:00", "A", kCross, QVariant() },
    });
    ProjectMachine *screen = open();
    EXPECT_EQ(screen->rangeText(), "02/02/2026 - 04/03/2026");
    EXPECT_TRUE(screen->rangeButton()->text().endsWith("02/02/2026 - 04/03/2026"));

    const auto &summary = screen->summary();
    // Stops the test here if the size is wrong, since the entries are indexed below. The missing
    // department comes out as an empty name and sorts first.
    ASSERT_EQ(summary.size(), 3);
    EXPECT_EQ(summary[0].boPhan, "");
    EXPECT_EQ(summary[0].issueCount, 1);
    EXPECT_EQ(summary[0].unresolvedCount, 1);
    EXPECT_EQ(summary[1].boPhan, "A");
    EXPECT_EQ(summary[1].totalReports, 5);
    EXPECT_EQ(summary[1].issueCount, 3);
    EXPECT_EQ(summary[1].unresolvedCount, 2);
    EXPECT_EQ(summary[2].boPhan, "B");
    EXPECT_EQ(summary[2].issueCount, 0);
    QTableWidget *st = screen->summaryTable();
    EXPECT_EQ(column(st, 0), QStringList({ "", "A", "B" }));
    EXPECT_EQ(column(st, 1), QStringList({ "1", "5", "2" }));
    // No department: 0 of 1 solved. A: 1 of 3 solved, 33.3%. B has no issues, so there is nothing
    // to divide by and it shows "N/A", not 0% or 100%.
    EXPECT_EQ(column(st, 4), QStringList({ "0.0%", "33.3%", "N/A" }));

    // Newest day first, later hour first within a day.
    QStringList uids;
    for (const QVariantMap &r : screen->reports())
        uids << r.value("UID").toString();
    // 4 March comes first with 09:30, 08:15 and 07:00, then A3 on the 3rd, B2 (13:00) before B1
    // (12:00) on the 2nd, N1 on the 1st and A4 last. The insertion order differs, so the result
    // must come from sorting.
    EXPECT_EQ(uids, QStringList({ "A2", "A5", "A1", "A3", "B2", "B1", "N1", "A4" }));
    QTableView *rt = screen->reportTable();
    ASSERT_EQ(rt->model()->rowCount(), 8);
    EXPECT_EQ(cell(rt, 0, 0).toString(), "04/03/2026");
    EXPECT_EQ(cell(rt, 0, 4).toString(), "Yêu cầu A2");
    // The report without a mark: empty cell, no colour.
    EXPECT_EQ(cell(rt, 0, 5).toString(), "");
    EXPECT_EQ(cell(rt, 0, 5, Qt::BackgroundRole).value<QBrush>().color().alpha(), 0);
    // Row 1 is A5, which carries the cross.
    EXPECT_EQ(cell(rt, 1, 5, Qt::BackgroundRole).value<QBrush>().color(),
        vx::machines::machineStatusColor(kCross));
    // Column 7 holds the picture; these rows have no address, so the cell falls back to its text.
    EXPECT_EQ(cell(rt, 0, 7).toString(), "No image");
    for (int r = 0; r < rt->model()->rowCount(); ++r) {
        EXPECT_GE(rt->rowHeight(r), 120);
        EXPECT_LE(rt->rowHeight(r), 200);
    }
    // Wide window: the department column takes a fifth of the width.
    EXPECT_EQ(rt->columnWidth(2), int(screen->width() * 0.2));

    // isVisible() is true just when the parents are shown too, so the window has to be shown
    // before the button is checked.
    window().show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->refreshButton()->isVisible());
    EXPECT_EQ(screen->refreshButton()->toolTip(), "Làm mới dữ liệu");
    // Saving a picture does not create missing directories.
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    window().grab().save(VX_BINARY_DIR "/screenshots/machine_overview.png");
    screen->tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    window().grab().save(VX_BINARY_DIR "/screenshots/machine_summary.png");
}

// The range dialog is replaced by overrides: the first returns no range, as a cancel does, the
// second a single day.
TEST_F(MachineOverviewTest, AChosenRangeReloadsAndACancelledOneChangesNothing)
{
    // Four rows around 25 December 2025, long before the default range, so the screen starts empty
    // and whatever appears later must come from the chosen range.
    insertRows({ { "D1", "2025-12-24", "08:00", "A", kWarn, QVariant() },
        { "D2", "2025-12-25", "09:00", "A", kCheck, QVariant() },
        { "D3", "2025-12-25", "07:00", "B", kCross, QVariant() },
        { "D4", "2025-12-26", "08:00", "A", kCross, QVariant() } });
    ProjectMachine *screen = open();
    EXPECT_TRUE(screen->reports().isEmpty());
    EXPECT_EQ(screen->reportTable()->model()->rowCount(), 0);
    EXPECT_EQ(screen->summaryTable()->rowCount(), 0);

    // Filled by the override through references, so they must outlive the call to selectDateRange.
    QDate first, last;
    std::optional<vx::ui::DateRange> initial;
    vx::ui::DateRangePickerDialog::setOverride(
        [&](QDate f, QDate l,
            std::optional<vx::ui::DateRange> i) -> std::optional<vx::ui::DateRange> {
            first = f;
            last = l;
            initial = i;
            return std::nullopt;
        });
    await(screen->selectDateRange());
    // The dialog is offered dates up to one year after the fixed day, and starts from the range
    // now shown.
    EXPECT_EQ(first, QDate(2020, 1, 1));
    EXPECT_EQ(last, QDate(2027, 3, 4));
    // Must hold before the optional is dereferenced below.
    ASSERT_TRUE(initial);
    EXPECT_EQ(initial->first, QDate(2026, 2, 2));
    EXPECT_EQ(initial->second, QDate(2026, 3, 4));
    EXPECT_EQ(screen->rangeText(), "02/02/2026 - 04/03/2026");

    vx::ui::DateRangePickerDialog::setOverride(
        [](QDate, QDate, std::optional<vx::ui::DateRange>) -> std::optional<vx::ui::DateRange> {
            // First and last day are the same. The rows of that day are stored with 08:00, so they
            // are found just if the range covers the whole last day and does not stop at its
            // midnight. D1 and D4, one day off on either side, stay out.
            return vx::ui::DateRange(QDate(2025, 12, 25), QDate(2025, 12, 25));
        });
    await(screen->selectDateRange());
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->startDate(), QDateTime(QDate(2025, 12, 25), QTime(0, 0)));
    EXPECT_EQ(screen->rangeText(), "25/12/2025 - 25/12/2025");
    ASSERT_EQ(screen->reports().size(), 2);
    // D2 at 09:00 comes before D3 at 07:00: the later hour leads here too.
    EXPECT_EQ(screen->reports()[0].value("UID").toString(), "D2");
    EXPECT_EQ(screen->reports()[1].value("UID").toString(), "D3");
    EXPECT_EQ(screen->summary().size(), 2);
}

// The report list and the summary are read separately, so one may fail while the other is
// replaced.
TEST_F(MachineOverviewTest, AFailingQueryKeepsItsListAndTheOtherStillLoads)
{
    insertRows({ { "F1", "2026-03-04", "08:00", "A", kWarn, QVariant() } });
    ProjectMachine *screen = open();
    ASSERT_EQ(screen->reports().size(), 1);

    // A table without the request column: the report read fails, the summary does not.
    auto &db = vx::data::DBHelper::instance();
    // After the drop F1 exists nowhere but in the screen's memory. Finding it after the reload
    // proves that the old list was kept and not read again.
    await(db.rawQuery("DROP TABLE taskhistory"));
    await(db.rawQuery("CREATE TABLE taskhistory (UID TEXT, NguoiDung TEXT, Ngay TEXT, Gio TEXT,"
                      " BoPhan TEXT, ViTri TEXT, KetQua TEXT, GiaiPhap TEXT, HinhAnh TEXT,"
                      " PhanLoai TEXT)"));
    // Two passes in department Z, a name the first load did not have, so a fresh summary can be
    // told from the old one. With no issues its rate is "N/A".
    await(db.rawQuery("INSERT INTO taskhistory (UID, Ngay, Gio, BoPhan, KetQua, PhanLoai) VALUES"
                      " ('G1', '2026-03-03T08:00:00.000', '08:00', 'Z', ?, ?),"
                      " ('G2', '2026-03-03T09:00:00.000', '09:00', 'Z', ?, ?)",
        { kCheck, QStringLiteral("Máy móc"), kCheck, QStringLiteral("Máy móc") }));
    await(screen->loadAllData());
    EXPECT_FALSE(screen->isLoading());
    ASSERT_EQ(screen->reports().size(), 1);
    EXPECT_EQ(screen->reports()[0].value("UID").toString(), "F1");
    EXPECT_EQ(screen->reportTable()->model()->rowCount(), 1);
    ASSERT_EQ(screen->summary().size(), 1);
    EXPECT_EQ(screen->summary()[0].boPhan, "Z");
    EXPECT_EQ(screen->summaryTable()->item(0, 4)->text(), "N/A");

    // No table at all: both fail, both keep what they had.
    await(db.rawQuery("DROP TABLE taskhistory"));
    await(screen->loadAllData());
    // The loading flag has to fall when both reads fail as well, or the screen would stay busy for
    // good.
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->reports().size(), 1);
    EXPECT_EQ(screen->summary().size(), 1);
}

TEST_F(MachineOverviewTest, DetailsShowTheReportAndFetchOnlyWebPictures)
{
    MachineRow local { "P1", "2026-03-04", "08:00", "Tòa A", kWarn, QStringLiteral("Thay lưỡi") };
    // A file address where a web address is expected: both the thumbnail and the details picture
    // must end up as Failed.
    local.hinhAnh = "file:///etc/hostname";
    insertRows({ local });
    ProjectMachine *screen = open();
    ASSERT_EQ(screen->reports().size(), 1);
    // A thumbnail only where there is an address, asked for once painted;
    // a local file is not read.
    EXPECT_EQ(screen->reportTable()->indexWidget(screen->reportTable()->model()->index(0, 7)), nullptr);
    EXPECT_EQ(screen->thumbnailState(0), vx::ui::NetworkImage::State::Empty);
    // The thumbnail is requested by painting, so the window is shown, the picture column scrolled
    // into view and the viewport repainted at once. Without these steps the state would stay Empty
    // and the wait below would run out.
    window().show();
    screen->reportTable()->scrollTo(screen->reportTable()->model()->index(0, 7));
    screen->reportTable()->viewport()->repaint();
    ASSERT_TRUE(waitUntil(
        [screen] { return screen->thumbnailState(0) == vx::ui::NetworkImage::State::Failed; }));

    QDialog *dialog = screen->showDetailsDialog(0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(nav->dialogCount(), 1);
    QStringList texts;
    // Collects the texts of all labels at any depth and checks for presence, not order. "Tòa A -
    // Sảnh" joins the row's department with the place that insertRows gives to every row.
    for (QLabel *l : dialog->findChildren<QLabel *>())
        texts << l->text();
    for (const char *t : { "Báo cáo máy móc", "Tòa A - Sảnh", "Ngày:", "04/03/2026",
             "Giờ:", "Hình ảnh:", "Yêu cầu:", "Yêu cầu P1", "Giải pháp:", "Thay lưỡi",
             "Người dùng:", "gs1" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    auto *picture = dialog->findChild<vx::ui::NetworkImage *>("detailsImage");
    ASSERT_TRUE(picture);
    ASSERT_TRUE(
        waitUntil([picture] { return picture->state() == vx::ui::NetworkImage::State::Failed; }));
    EXPECT_TRUE(picture->text().contains("Không thể tải hình ảnh"));

    window().show();
    QCoreApplication::processEvents();
    dialog->grab().save(VX_BINARY_DIR "/screenshots/machine_details.png");
    dialog->findChild<QPushButton *>("closeButton")->click();
    // Lets the close work its way through the event loop before the navigator's count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->dialogCount(), 0);
}

// Counts the widgets under the screen with 5 rows and again with 205. Equal counts mean that cells
// are painted and not built from widgets, so a long list costs no more widgets than a short one.
TEST_F(MachineOverviewTest, TheReportTableHoldsNoWidgetPerRow)
{
    // Adds n rows numbered from `from` to those already stored. The second call passes 5 to go on
    // after W4, so no UID is used twice and the table then holds 5 + 200 rows.
    const auto widgetsWith = [this](int n, int from) {
        QList<MachineRow> rows;
        for (int i = from; i < from + n; ++i) {
            MachineRow r { QString("W%1").arg(i), "2026-03-04", "08:00", "Tòa A", kWarn, QStringLiteral("Thay") };
            // Gives each row a picture to ask for, on the local machine, so the count covers rows
            // with thumbnails without needing an outside server.
            r.hinhAnh = "http://127.0.0.1:9/none.jpg";
            rows << r;
        }
        insertRows(rows);
        // Removes the previous screen with its navigator, so that just the new one is left when
        // open() runs.
        delete nav.data();
        ProjectMachine *screen = open();
        window().show();
        EXPECT_EQ(screen->reportTable()->model()->rowCount(), from + n);
        // Paints now, so that widgets created during painting would be in the count.
        screen->repaint();
        return screen->findChildren<QWidget *>().size();
    };
    // One after the other: the order of two arguments is unspecified.
    const auto few = widgetsWith(5, 0);
    const auto many = widgetsWith(200, 5);
    EXPECT_EQ(few, many);
}

TEST_F(MachineOverviewTest, RowHeightsFitTheWrappedTextsAtEveryWidth)
{
    const QString word = QStringLiteral("lưỡi cắt ");
    const QString lines5 = QStringLiteral("Một\nHai\nBa\nBốn\nNăm");
    // The hours fall from 08:00 to 03:00, so row r shows H(r + 1). The texts go from one word to
    // 1800 characters (200 times 9); H5 gets ten lines from line breaks instead of wrapping, and
    // H6 puts its long text in the department column.
    insertRows({ { "H1", "2026-03-04", "08:00", "A", kWarn, QStringLiteral("Thay") },
        { "H2", "2026-03-04", "07:00", "A", kCheck, word.repeated(6) },
        { "H3", "2026-03-04", "06:00", "A", kCross, word.repeated(45) },
        { "H4", "2026-03-04", "05:00", "A", kCheck, word.repeated(200) },
        { "H5", "2026-03-04", "04:00", "A", kCheck, QString(lines5 + QLatin1Char('\n') + lines5) },
        { "H6", "2026-03-04", "03:00", QString(word.repeated(25)), kWarn, QVariant() } });
    ProjectMachine *screen = open();
    window().show();
    QCoreApplication::processEvents();
    QTableView *rt = screen->reportTable();
    ASSERT_EQ(rt->model()->rowCount(), 6);
    // Each row as high as its tallest cell wants, held between 120 and 200:
    // the heights a plain table fitted to its contents gives with every
    // column in view, the same texts, style and widths.
    const auto expectFitted = [rt](const char *when) {
        QTableView probe;
        probe.setModel(rt->model());
        probe.setStyleSheet(rt->styleSheet());
        probe.setWordWrap(true);
        probe.verticalHeader()->hide();
        int total = 0;
        for (int c = 0; c < rt->model()->columnCount(); ++c) {
            probe.setColumnWidth(c, rt->columnWidth(c));
            total += rt->columnWidth(c);
        }
        // Qt measures a row by the columns inside the viewport, so the probe is made wide enough
        // for all of them plus a margin. It is shown and its events are run so that style and
        // widths apply before the rows are fitted.
        probe.resize(total + 60, 400);
        probe.show();
        QCoreApplication::processEvents();
        probe.resizeRowsToContents();
        QList<int> heights;
        for (int r = 0; r < rt->model()->rowCount(); ++r) {
            // A wanted height of 90 becomes 120 and one of 260 becomes 200; anything between is
            // kept as it is.
            EXPECT_EQ(rt->rowHeight(r), std::clamp(probe.rowHeight(r), 120, 200))
                << when << " row " << r;
            heights << rt->rowHeight(r);
        }
        return heights;
    };
    const QList<int> wide = expectFitted("wide");
    // Read before the window shrinks, to compare with afterwards.
    const int wideText = rt->columnWidth(6);
    EXPECT_EQ(wide[1], 120);
    EXPECT_EQ(wide[0], 120);
    // Strictly between the limits, so this row proves that heights follow the text and are not
    // just one of the two bounds.
    EXPECT_GT(wide[2], 120);
    EXPECT_LT(wide[2], 200);
    EXPECT_EQ(wide[3], 200);
    EXPECT_GT(wide[4], 120);
    EXPECT_GT(wide[5], 120);

    // A narrower window narrows the text columns: rows are fitted again.
    window().resize(700, 800);
    QCoreApplication::processEvents();
    // If the column had not become narrower, comparing the heights below would prove nothing.
    ASSERT_LT(rt->columnWidth(6), wideText);
    const QList<int> narrow = expectFitted("narrow");
    EXPECT_NE(narrow, wide);
}

// Clicks real positions in the table and checks which report opens, on a text cell, the picture
// cell and the date cell. T1 has the later hour, so it is row 0 and T2 row 1.
TEST_F(MachineOverviewTest, ATapOnARowOpensThatReport)
{
    insertRows({ { "T1", "2026-03-04", "09:00", "Tòa A", kWarn, QStringLiteral("Thay") },
        { "T2", "2026-03-04", "08:00", "Tòa B", kCheck, QStringLiteral("Sửa") } });
    ProjectMachine *screen = open();
    window().show();
    QCoreApplication::processEvents();
    QTableView *rt = screen->reportTable();
    const struct {
        int row, column;
        const char *where;
    } taps[] = { { 1, 4, "Tòa B - Sảnh" }, { 0, 7, "Tòa A - Sảnh" }, { 1, 0, "Tòa B - Sảnh" } };
    for (const auto &tap : taps) {
        // visualRect gives viewport coordinates, which is why the click goes to the viewport and
        // not to the table itself.
        const QRect cellRect = rt->visualRect(rt->model()->index(tap.row, tap.column));
        ASSERT_TRUE(cellRect.isValid()) << tap.row << " " << tap.column;
        QTest::mouseClick(rt->viewport(), Qt::LeftButton, {}, cellRect.center());
        ASSERT_TRUE(waitUntil([this] { return nav->dialogCount() == 1; }));
        QDialog *dialog = nullptr;
        // The dialog is looked up among the top-level widgets. The visibility check passes over
        // one from an earlier tap that is closed but not yet deleted.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "machineDetails" && w->isVisible())
                dialog = qobject_cast<QDialog *>(w);
        ASSERT_TRUE(dialog);
        auto *where = dialog->findChild<QLabel *>("detailsWhere");
        ASSERT_TRUE(where);
        EXPECT_EQ(where->text(), QString::fromUtf8(tap.where));
        dialog->findChild<QPushButton *>("closeButton")->click();
        // The next tap must wait until this dialog is gone, or the count of 1 would be met by the
        // old one.
        ASSERT_TRUE(waitUntil([this] { return nav->dialogCount() == 0; }));
    }
}
