// The daily time sheet of 100 workers over 31 days: (a) the month query with
// the working records and the grid model filled for every tab, against the
// month query alone; (b) one keystroke in a number cell (the cell update
// and the repaint of the visible grid, offscreen) against the repaint
// alone. Prints both times and their ratios (best of several runs each).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "bench_wait.h"
#include "bench_time.h"
#include "core/clock.h"
#include "data/db_helper.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/timesheets/timesheet_grid.h"
#include "projects/timesheets/timesheet_screen.h"
#include "projects/timesheets/timesheet_store.h"
#include "bench_home.h"

namespace {

using namespace vx::timesheets;

class GridBenchClock final : public vx::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 10, 31), QTime(8, 30)); }
};

constexpr int Workers = 100;
constexpr int Days = 31;
const QString Project = QStringLiteral("Tòa nhà VX Tower");
const QString Month = QStringLiteral("2024-10");

QList<QVariantMap> monthQuery()
{
    return vx::bench::waitFor(monthRows(Project, Month, MonthOrder::ByNgay));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vx::bench::BenchHome home;
    using namespace vx::platform;
    vx::Clock::setCurrent(std::make_shared<GridBenchClock>());

    QList<vx::data::ColumnMap> rows;
    const char *codes[] = { "X", "X", "X/2", "P", "X+P", "Ro", "3X/4" };
    for (int day = 1; day <= Days; ++day)
        for (int w = 0; w < Workers; ++w) {
            QVariantMap r { { "UID", QStringLiteral("CC-%1-%2").arg(w).arg(day) },
                { "Ngay",
                    QStringLiteral("2024-10-%1T00:00:00.000").arg(day, 2, 10, QLatin1Char('0')) },
                { "Gio", "07:00:00" }, { "NguoiDung", "giamsat1" }, { "BoPhan", Project },
                { "MaBP", Project }, { "PhanLoai", "1.0" },
                { "MaNV", QStringLiteral("CN%1").arg(w, 3, 10, QLatin1Char('0')) },
                { "CongThuongChu", codes[(w + day) % 7] }, { "NgoaiGioThuong", day % 5 ? 0 : 2 },
                { "NgoaiGioKhac", 0 }, { "NgoaiGiox15", 0 }, { "NgoaiGiox2", 0 }, { "HoTro", 0 },
                { "PartTime", 0 }, { "PartTimeSang", 0 }, { "PartTimeChieu", 0 }, { "CongLe", 0 } };
            rows.append(vx::data::ColumnMap::fromVariantMap(r));
        }
    auto replaced = [](QList<vx::data::ColumnMap> r) -> QCoro::Task<bool> {
        co_await vx::data::DBHelper::instance().replaceTable(QStringLiteral("chamcongcn"), r);
        co_return true;
    };
    vx::bench::waitFor(replaced(rows));

    constexpr int Runs = 7;
    const double queryOnly = vx::bench::bestMs(Runs, [] { (void)monthQuery(); });
    TimesheetState state(Screen::Worker);
    state.username = QStringLiteral("giamsat1");
    state.selectedDepartment = Project;
    state.selectedMonth = Month;
    TimesheetGridModel model(&state);
    const QList<TimesheetScreen::Tab> tabs = TimesheetScreen::tabsOf(Screen::Worker);
    const double fill = vx::bench::bestMs(Runs, [&] {
        const QList<QVariantMap> found = monthQuery();
        QList<WorkingRecord> records;
        records.reserve(found.size());
        for (const QVariantMap &r : found)
            records.append(workingRecordFromRow(
                r, Project, state.username, QStringLiteral("Ro"), QStringLiteral("08:30:00")));
        state.attendanceRecords = RecordList(std::move(records));
        for (const TimesheetScreen::Tab &tab : tabs)
            model.setKind(tab.kind);
    });

    model.setKind(Col::CongThuongChu);
    TimesheetGridView view(&model);
    view.resize(1280, 800);
    view.show();
    QCoreApplication::processEvents();
    const QModelIndex cell = model.index(
        model.rowOf(QStringLiteral("CN003"), Col::NgoaiGioThuong), model.columnOfDay(31));
    const double repaintOnly = vx::bench::bestMs(Runs * 3, [&] { view.viewport()->repaint(); });
    int n = 0;
    const double keystroke = vx::bench::bestMs(Runs * 3, [&] {
        model.setData(cell, QString::number(++n % 9 + 1));
        view.viewport()->repaint();
    });

    std::printf("month query alone:                      %8.2f ms\n", queryOnly);
    std::printf(
        "query, working records, 8 tabs filled:  %8.2f ms  (%.2fx)\n", fill, fill / queryOnly);
    std::printf("repaint of the visible grid alone:      %8.2f ms\n", repaintOnly);
    std::printf("keystroke: cell update and repaint:     %8.2f ms  (%.2fx)\n", keystroke,
        keystroke / repaintOnly);
    return 0;
}
