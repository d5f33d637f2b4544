// The director's statistic dialog and the time sheet's all-projects view
// over realistic stored rows.
//
// Statistic dialog, 5,000 reports (a fifth with a photo address refused at
// once) and 5,000 departments: the table read alone, against opening the
// dialog up to its first paint, then scrolling to its last row and painting
// it, and unfolding a report; the widgets and the memory the dialog holds.
//
// All-projects view: the opening load (every project's rows read, names
// looked up) up to its first paint, then the loaded rows shown again (the
// first tab drawn anew), a tab change and one keystroke in a number cell;
// against reading the same rows from SQLite alone. Two fixtures: 250
// projects of 20 workers (5,000 workers, three days each: the largest group
// of sites the program serves) and 5,000 projects of one worker each (a
// section per row, the worst case of per-section widgets).
//
// stat_and_sheets_bench [runs [section]]: section is one of stat, sheets
// (default: both). A section that has not finished after five minutes is
// reported as such and ends the run.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "data/db_helper.h"
#include "projects/card_list.h"
#include "projects/director/director_stat_details.h"
#include "projects/timesheets/projectworkerall.h"
#include "projects/timesheets/timesheet_grid.h"

namespace {

int Runs = 3;

class StatSheetsWatchdog {
public:
    explicit StatSheetsWatchdog(QString name)
        : m_thread([this, name] {
            for (int i = 0; i < 3000 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!m_done) {
                std::printf("%s: not finished within 300 s\n", qPrintable(name));
                std::fflush(stdout);
                std::_Exit(0);
            }
        })
    {
    }
    ~StatSheetsWatchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};

bool statSheetsShots()
{
    return !qEnvironmentVariableIsEmpty("VX_BENCH_SHOTS");
}

void statSheetsShot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("VX_BENCH_SHOTS");
    if (folder.isEmpty())
        return;
    // Refused photos fail within a few turns of the event loop: let them, so
    // two grabs of the same rows show the same thumbnails.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    w->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

class StatSheetsClock final : public vx::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 11, 13), QTime(8, 30)); }
};

// ------------------------------------------------------------ statistic dialog

constexpr int StatRows = 5000;

void storeReports()
{
    QList<vx::data::ColumnMap> rows;
    for (int i = 0; i < StatRows; ++i) {
        const bool photo = i % 5 == 0;
        rows.append(vx::data::ColumnMap { { "UID", QStringLiteral("BC%1").arg(i) },
            { "NguoiDung", QStringLiteral("giamsat%1").arg(i % 40) }, { "TaskID", QStringLiteral("T%1").arg(i % 50) },
            { "KetQua", i % 3 ? QStringLiteral("\u274C") : QStringLiteral("\u2714\uFE0F") },
            { "Ngay", QStringLiteral("2024-11-%1T00:00:00.000").arg(1 + i % 13, 2, 10, QChar('0')) },
            { "Gio", QStringLiteral("08:%1").arg(i % 60, 2, 10, QChar('0')) },
            { "ChiTiet", QStringLiteral("Sàn sảnh %1 còn vết bẩn, cần lau lại trước giờ mở cửa").arg(i % 40) },
            { "ChiTiet2", QStringLiteral("VS-%1").arg(i) }, { "ViTri", QStringLiteral("Sảnh tầng %1").arg(i % 12) },
            // One department per report for the departments' list.
            { "BoPhan", QStringLiteral("Tòa nhà %1").arg(i) }, { "PhanLoai", QStringLiteral("Vệ sinh") },
            { "HinhAnh", photo ? QStringLiteral("http://127.0.0.1:9/anh%1.jpg").arg(i) : QString() },
            { "GiaiPhap", i % 2 ? QStringLiteral("Đã lau lại") : QString() } });
    }
    vx::bench::waitFor(vx::data::DBHelper::instance().transactionalBatchInsert(QStringLiteral("taskhistory"), rows));
}

QList<QVariantMap> readReports()
{
    QList<QVariantMap> read;
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        const QString sql = QStringLiteral("SELECT * FROM taskhistory");
        read = co_await vx::data::DBHelper::instance().rawQuery(sql);
    }());
    return read;
}

struct StatFigures {
    double open = 1e18, toEnd = 1e18, unfold = 1e18;
    long heldKb = 0;
    qsizetype widgets = 0;
};

// Scrolls to the end until nothing more is built below, painting each step.
void scrollToEnd(QWidget *dialog)
{
    auto *scroll = dialog->findChild<QAbstractScrollArea *>();
    if (!scroll)
        return;
    QScrollBar *bar = scroll->verticalScrollBar();
    // Rows built below show in the range only after a layout pass or two.
    for (int guard = 0, still = 0; guard < 100000 && still < 5; ++guard) {
        const int before = bar->maximum();
        bar->setValue(bar->maximum());
        vx::bench::paintNow(dialog);
        QApplication::processEvents();
        still = bar->maximum() == before && bar->value() == bar->maximum() ? still + 1 : 0;
    }
}

// `everyRow`: every row measured before the first paint, as the list did
// before it measured only the rows it shows (the "before" figure).
StatFigures measureStat(const QString &card, const QList<QVariantMap> &records, bool everyRow = false)
{
    StatFigures f;
    for (int run = 0; run < Runs; ++run) {
        const long before = vx::bench::residentKb();
        QElapsedTimer t;
        t.start();
        auto *dialog = new vx::director::DirectorStatDialog(
            nullptr, vx::director::statDetailsFor(card, records), QColor(0x4C, 0xAF, 0x50));
        if (everyRow && dialog->list())
            dialog->list()->estimatedHeight = nullptr;
        dialog->resize(1248, 560);
        dialog->show();
        vx::bench::paintNow(dialog);
        f.open = std::min(f.open, vx::bench::elapsedMs(t));
        const QString shot = QStringLiteral("stat_") + QString::number(card.size())
            + (everyRow ? QStringLiteral("_every") : QString());
        if (run == 0)
            statSheetsShot(dialog, shot);
        t.restart();
        scrollToEnd(dialog);
        f.toEnd = std::min(f.toEnd, vx::bench::elapsedMs(t));
        f.heldKb = std::max(f.heldKb, vx::bench::residentKb() - before);
        f.widgets = dialog->findChildren<QWidget *>().size();
        if (run == 0)
            statSheetsShot(dialog, shot + QStringLiteral("_end"));
        // A tap in the middle of the list: a report unfolds, or a department row
        // would close the dialog (not measured).
        if (card != QStringLiteral("Số dự án")) {
            auto *scroll = dialog->findChild<QAbstractScrollArea *>();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
            vx::bench::paintNow(dialog);
            const QPoint at = scroll->viewport()->mapTo(dialog, QPoint(200, 40));
            QWidget *target = dialog->childAt(at);
            t.restart();
            if (target) {
                QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(dialog, at));
                vx::bench::paintNow(dialog);
            }
            f.unfold = std::min(f.unfold, vx::bench::elapsedMs(t));
            if (run == 0)
                statSheetsShot(dialog, shot + QStringLiteral("_unfolded"));
        }
        // The same rows narrow, where the texts wrap: at the top, then at the end.
        if (run == 0 && statSheetsShots()) {
            const QString name = shot + QStringLiteral("_narrow");
            dialog->resize(340, 560);
            auto *scroll = dialog->findChild<QAbstractScrollArea *>();
            if (scroll)
                scroll->verticalScrollBar()->setValue(0);
            vx::bench::paintNow(dialog);
            statSheetsShot(dialog, name);
            scrollToEnd(dialog);
            statSheetsShot(dialog, name + QStringLiteral("_end"));
        }
        delete dialog;
        QApplication::processEvents();
    }
    return f;
}

void runStat()
{
    StatSheetsWatchdog watch(QStringLiteral("statistic dialog"));
    storeReports();
    QList<QVariantMap> records;
    const double read = vx::bench::bestMs(Runs, [&] { records = readReports(); });
    for (const QString &card : { QStringLiteral("Số báo cáo"), QStringLiteral("Số dự án") })
      for (const bool everyRow : { false, true }) {
        const StatFigures f = measureStat(card, records, everyRow);
        std::printf("statistic dialog \"%s\", %d rows%s, best of %d\n", qPrintable(card), StatRows,
            everyRow ? ", every row measured first (as before)" : "", Runs);
        std::printf("  reading the table alone:        %9.2f ms\n", read);
        std::printf("  open to first paint:            %9.2f ms  ratio %.2f\n", f.open, f.open / read);
        std::printf("  scrolled to the last row:       %9.2f ms  ratio %.2f\n", f.toEnd, f.toEnd / read);
        if (f.unfold < 1e17)
            std::printf("  a tap unfolding a report:       %9.2f ms\n", f.unfold);
        std::printf("  widgets the dialog holds:       %9lld\n", static_cast<long long>(f.widgets));
        std::printf("  memory held by the dialog:      %9ld kB\n", f.heldKb);
        std::fflush(stdout);
    }
}

// ------------------------------------------------------------ all projects

const QStringList SheetDays { QStringLiteral("2024-11-13"), QStringLiteral("2024-11-12"), QStringLiteral("2024-11-11") };

void storeSheets(int projects, int workers)
{
    auto &db = vx::data::DBHelper::instance();
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        const QString sheets = QStringLiteral("chamcongcn");
        const QString staff = QStringLiteral("staffbio");
        co_await db.clearTable(sheets);
        co_await db.clearTable(staff);
    }());
    const char *codes[] = { "X", "X", "X/2", "P", "Ro", "XĐ" };
    QList<vx::data::ColumnMap> rows, staff;
    for (int p = 0; p < projects; ++p) {
        const QString project = QStringLiteral("Dự án %1").arg(p, 4, 10, QChar('0'));
        for (int w = 0; w < workers; ++w) {
            const QString code = QStringLiteral("CN%1").arg(p * workers + w, 5, 10, QChar('0'));
            staff.append(vx::data::ColumnMap { { "UID", code }, { "MaNV", code },
                { "Ho_ten", QStringLiteral("Nguyễn Thị Nhân viên %1").arg(p * workers + w) } });
            for (int d = 0; d < SheetDays.size(); ++d)
                rows.append(vx::data::ColumnMap { { "UID", QStringLiteral("CC-%1-%2").arg(code).arg(d) },
                    { "Ngay", QString(SheetDays[d] + QStringLiteral("T00:00:00.000")) }, { "Gio", "07:00:00" },
                    { "NguoiDung", "giamsat1" }, { "BoPhan", project }, { "MaBP", project }, { "PhanLoai", "1.0" },
                    { "MaNV", code }, { "CongThuongChu", QString::fromUtf8(codes[(w + d) % 6]) },
                    { "NgoaiGioThuong", d == 0 ? 2 : 0 }, { "NgoaiGioKhac", 0 }, { "NgoaiGiox15", 0 },
                    { "NgoaiGiox2", 0 }, { "HoTro", 0 }, { "PartTime", w % 4 == 0 ? 4 : 0 }, { "PartTimeSang", 0 },
                    { "PartTimeChieu", 0 }, { "CongLe", 0 } });
        }
    }
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("chamcongcn"), rows));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("staffbio"), staff));
}

double readSheetsBest()
{
    auto &db = vx::data::DBHelper::instance();
    return vx::bench::bestMs(Runs, [&] {
        QList<QVariantMap> read;
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            const QString sql = QStringLiteral("SELECT * FROM chamcongcn WHERE date(Ngay) IN (?, ?, ?)"
                                               " ORDER BY BoPhan, MaNV, Ngay DESC");
            const QVariantList args { SheetDays[0], SheetDays[1], SheetDays[2] };
            read = co_await db.rawQuery(sql, args);
        }());
    });
}

struct SheetFigures {
    double open = 1e18, shown = 1e18, tab = 1e18, key = 1e18;
    long heldKb = 0;
    qsizetype widgets = 0;
};

void runSheets(int projects, int workers)
{
    StatSheetsWatchdog watch(QStringLiteral("all projects, %1 x %2").arg(projects).arg(workers));
    storeSheets(projects, workers);
    const double read = readSheetsBest();
    SheetFigures f;
    for (int run = 0; run < Runs; ++run) {
        const long before = vx::bench::residentKb();
        QElapsedTimer t;
        t.start();
        auto *screen = new AllProjectsView;
        screen->resize(1280, 800);
        screen->show();
        while (!screen->isOpened())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        vx::bench::paintNow(screen);
        f.open = std::min(f.open, vx::bench::elapsedMs(t));
        if (run == 0)
            statSheetsShot(screen, QStringLiteral("sheets_%1x%2").arg(projects).arg(workers));
        t.restart();
        screen->selectTab(0);
        vx::bench::paintNow(screen);
        f.shown = std::min(f.shown, vx::bench::elapsedMs(t));
        t.restart();
        screen->selectTab(1);
        vx::bench::paintNow(screen);
        f.tab = std::min(f.tab, vx::bench::elapsedMs(t));
        f.heldKb = std::max(f.heldKb, vx::bench::residentKb() - before);
        f.widgets = screen->findChildren<QWidget *>().size();
        // One keystroke in the first worker's "Hỗ trợ" cell of today.
        if (!screen->gridViews().isEmpty()) {
            auto *view = screen->gridViews().first();
            vx::timesheets::TimesheetGridModel *model = view->gridModel();
            QModelIndex cell;
            for (int r = 0; r < model->rowCount() && !cell.isValid(); ++r) {
                const QModelIndex at = model->index(r, model->columnOfDay(13));
                if (at.flags() & Qt::ItemIsEditable)
                    cell = at;
            }
            if (cell.isValid()) {
                double best = 1e18;
                for (int k = 0; k < 9; ++k) {
                    t.restart();
                    model->setData(cell, QString::number(k + 1));
                    vx::bench::paintNow(screen);
                    best = std::min(best, vx::bench::elapsedMs(t));
                }
                f.key = std::min(f.key, best);
            }
        }
        delete screen;
        QApplication::processEvents();
    }
    std::printf("all projects, %d projects x %d workers (%d rows), best of %d\n", projects, workers,
        projects * workers * 3, Runs);
    std::printf("  reading the rows alone:         %9.2f ms\n", read);
    std::printf("  opening load to first paint:    %9.2f ms  ratio %.2f\n", f.open, f.open / read);
    std::printf("  loaded rows shown again:        %9.2f ms  ratio %.2f (aim <= 200 ms)\n", f.shown, f.shown / read);
    std::printf("  a tab change:                   %9.2f ms  ratio %.2f\n", f.tab, f.tab / read);
    std::printf("  a keystroke in a cell:          %9.2f ms  (aim <= 50 ms)\n", f.key);
    std::printf("  widgets the screen holds:       %9lld\n", static_cast<long long>(f.widgets));
    std::printf("  memory held by the screen:      %9ld kB\n", f.heldKb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false\n*.warning=false"));
    vx::bench::BenchHome home;
    vx::Clock::setCurrent(std::make_shared<StatSheetsClock>());
    if (argc > 1)
        Runs = std::max(1, std::atoi(argv[1]));
    const QString section = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (section.isEmpty() || section == QStringLiteral("stat"))
        runStat();
    if (section.isEmpty() || section == QStringLiteral("sheets")) {
        runSheets(250, 20);
        runSheets(5000, 1);
    }
    return 0;
}
