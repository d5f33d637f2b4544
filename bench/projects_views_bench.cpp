// The uniform order lists and the machine report table over 5,000 stored
// rows: the department's list, the approvers' list (every month opened), the
// lines of one order and the machine reports with their photos. Each: the
// table read alone, against the screen's own load up to its first paint and
// the loaded rows shown again; then the widgets the screen holds and the
// memory it holds above the rows it has read. Prints the best of several
// runs and the ratios. These screens have no search field.
//
// projects_views_bench [rows [runs [section]]]: section is one of
// department, approvers, lines, machines (default: all). A section that has
// not finished after five minutes is reported as such and ends the run.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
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
#include "data/db_helper.h"
#include "data/models/orders_models.h"
#include "projects/orders/dongphucmanager.h"
#include "projects/orders/orderdetailsdialog.h"
#include "projects/orders/uniformorderscreen.h"
#include "projects/planning/projectmachine.h"

namespace {

// Defaults that main may replace from the command line. It does so before any row is stored or any
// Watchdog thread starts, so plain ints can be read from that thread.
int Rows = 5000, Runs = 3;

// Ends the run with a note when a section takes longer than five minutes.
class Watchdog {
public:
    // The thread keeps the name pointer without copying the text, so the text must outlive the
    // object; the callers pass string literals.
    explicit Watchdog(const char *name)
        : m_thread([this, name] {
            // 3,000 waits of 100 ms make the 300 s limit. Short waits let the thread notice m_done
            // soon, so the destructor is held up for about 100 ms at most.
            for (int i = 0; i < 3000 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The loop ends either on the limit or on m_done, and only the first of these is a
            // timeout.
            if (!m_done) {
                std::printf("%s, %d rows: not finished within 300 s\n", name, Rows);
                std::fflush(stdout);
                // Ends the process from this thread while the main thread may still be busy,
                // running no destructors or exit handlers. Buffered output may be lost that way,
                // hence the flush just before.
                std::_Exit(0);
            }
        })
    {
    }
    ~Watchdog()
    {
        // The flag has to be set before the join, or the join would wait for the full limit.
        // Without the join, destroying a running std::thread would call std::terminate.
        m_done = true;
        m_thread.join();
    }

private:
    // Must stay declared before m_thread: members are initialised in this order, and the thread
    // reads the flag as soon as it starts.
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};

QString monthText(int i)
{
    // Walks through 24 months and then repeats. For i = 14 the year is 2023 + 14 / 12 = 2024 and
    // the month 1 + 2 = 3, giving 2024-03-01; the integer division moves the year on after twelve
    // steps.
    return QStringLiteral("%1-%2-01T00:00:00.000").arg(2023 + (i % 24) / 12).arg(1 + i % 12, 2, 10, QChar('0'));
}

void storeOrders()
{
    const char *statuses[] = { "Nháp", "Gửi", "Duyệt", "Từ chối" };
    QList<vx::data::ColumnMap> rows;
    // Order 5 becomes DP5 with Thang 2023-06, ThoiGianNhan 2023-07 and status index 1. All orders
    // share one BoPhan, the same text main passes to UniformOrderScreen.
    for (int i = 0; i < Rows; ++i)
        rows.append(vx::data::ColumnMap { { "UID", QStringLiteral("DP%1").arg(i) },
            { "NguoiDung", QStringLiteral("giamsat%1").arg(i % 40) }, { "BoPhan", QStringLiteral("Tòa nhà Hoa Sen") },
            { "PhanLoai", i % 2 ? QStringLiteral("Thay thế") : QStringLiteral("Nhân viên mới") },
            { "ThoiGianNhan", monthText(i + 1) }, { "TrangThai", QString::fromUtf8(statuses[i % 4]) },
            { "Thang", monthText(i) }, { "XuLy", QStringLiteral("Chưa xử lý") } });
    vx::bench::waitFor(vx::data::DBHelper::instance().transactionalBatchInsert(QStringLiteral("dongphuc"), rows));
}

void storeMachineReports()
{
    const char *results[] = { "\u2714\uFE0F", "\u26A0\uFE0F", "\u274C" };
    QList<vx::data::ColumnMap> rows;
    const QDate today = QDate::currentDate();
    // Dates count back from today by 0 to 27 days, which keeps the rows inside the last 30 days
    // whenever the bench is run; fixed dates would drop out of that span.
    for (int i = 0; i < Rows; ++i)
        rows.append(vx::data::ColumnMap { { "UID", QStringLiteral("MM%1").arg(i) }, { "NguoiDung", QStringLiteral("gs%1").arg(i % 30) },
            { "TaskID", QStringLiteral("T%1").arg(i % 50) }, { "KetQua", QString::fromUtf8(results[i % 3]) },
            { "Ngay", QString(today.addDays(-(i % 28)).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T08:00:00.000")) },
            { "Gio", QStringLiteral("08:%1").arg(i % 60, 2, 10, QChar('0')) },
            { "ChiTiet", QStringLiteral("Máy cắt cỏ số %1 kêu to, cần kiểm tra lưỡi").arg(i % 40) },
            { "ViTri", QStringLiteral("Sảnh %1").arg(i % 12) }, { "BoPhan", QStringLiteral("Tòa nhà %1").arg(i % 60) },
            { "PhanLoai", QStringLiteral("Máy móc") },
            // Refused at once: the photos' fetch costs the screen nothing but its own work.
            { "HinhAnh", QStringLiteral("http://127.0.0.1:9/anh%1.jpg").arg(i) },
            { "GiaiPhap", QStringLiteral("Thay lưỡi cắt") } });
    vx::bench::waitFor(vx::data::DBHelper::instance().transactionalBatchInsert(QStringLiteral("taskhistory"), rows));
}

void storeLines()
{
    QList<vx::data::ColumnMap> rows;
    // Every line points to DP0, the UID storeOrders gives its first order and main gives its
    // draft, so one order owns all the rows. Lines whose number divides by 3 have a null LoaiGiay,
    // so the table also shows empty cells.
    for (int i = 0; i < Rows; ++i)
        rows.append(vx::data::ColumnMap { { "UID", QStringLiteral("CT%1").arg(i) }, { "OrderUID", QStringLiteral("DP0") },
            { "MaCN", QStringLiteral("NV%1").arg(10000 + i) }, { "Ten", QStringLiteral("Nguyễn Văn Nhân viên %1").arg(i) },
            { "GioiTinh", i % 2 ? QStringLiteral("Nam") : QStringLiteral("Nữ") },
            { "LoaiAo", QStringLiteral("Áo sơ mi trắng") }, { "SizeAo", QStringLiteral("M") },
            { "LoaiQuan", QStringLiteral("Quần tây đen") }, { "SizeQuan", QStringLiteral("L") },
            { "LoaiGiay", i % 3 ? QStringLiteral("Giày bảo hộ") : QString() }, { "SizeGiay", QStringLiteral("41") },
            { "GhiChu", QStringLiteral("Ghi chú %1").arg(i) } });
    auto &db = vx::data::DBHelper::instance();
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("chitietdp"), rows));
}

double readBest(const QString &table)
{
    auto &db = vx::data::DBHelper::instance();
    // The list is local to the lambda, so each run reads into an empty list and frees its rows
    // before it returns.
    return vx::bench::bestMs(Runs, [&] {
        QList<QVariantMap> read;
        vx::bench::waitFor([&]() -> QCoro::Task<> { read = co_await db.query(table); }());
    });
}

// Opens every month of the approvers' list.
void openEveryMonth(auto *screen)
{
    // The parameter makes this a template, so a screen type without setAllMonthsExpanded still
    // compiles and takes the other branch. That branch finds the buttons by object name and
    // reaches only those that exist now, so the list must be loaded first.
    if constexpr (requires { screen->setAllMonthsExpanded(true); })
        screen->setAllMonthsExpanded(true);
    else
        for (QAbstractButton *toggle : screen->template findChildren<QAbstractButton *>(QStringLiteral("monthToggle")))
            toggle->setChecked(true);
}

// Results of one section over its runs: the times are minima and so start very high, the memory is
// a maximum starting at 0, and the widget count is that of the last run.
struct Figures {
    double load = 1e18, shown = 1e18;
    long heldKb = 0;
    qsizetype widgets = 0;
};

void print(const char *name, double read, const Figures &f)
{
    std::printf("%s, %d rows, best of %d\n", name, Rows, Runs);
    std::printf("  reading the table alone:      %8.2f ms\n", read);
    std::printf("  read, keep and first paint:   %8.2f ms  ratio %.2f\n", f.load, f.load / read);
    std::printf("  loaded rows shown again:      %8.2f ms  ratio %.2f (aim <= 200 ms)\n", f.shown, f.shown / read);
    std::printf("  widgets the screen holds:     %8lld\n", static_cast<long long>(f.widgets));
    std::printf("  memory held by the screen:    %8ld kB\n", f.heldKb);
    // Pushes the figures out now, because a Watchdog in a later section may end the process
    // without flushing.
    std::fflush(stdout);
}

// With VX_BENCH_SHOTS set, each screen's first load is saved there as a picture.
void saveShot(QWidget *screen, const char *name)
{
    // An unset variable gives an empty string, which turns the pictures off. The folder is not
    // created here, and the result of save is not checked.
    const QString folder = qEnvironmentVariable("VX_BENCH_SHOTS");
    if (!folder.isEmpty())
        screen->grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Screen is named by the caller while Load and Again are deduced. make is a plain function
// pointer, so a lambda passed for it must capture nothing. A run builds a new screen, calls load
// and then again on it, painting after each, and deletes it.
template <class Screen, class Load, class Again>
Figures measure(const char *shot, Screen *(*make)(), Load load, Again again)
{
    Figures f;
    for (int run = 0; run < Runs; ++run) {
        const long before = vx::bench::residentKb();
        Screen *screen = make();
        screen->resize(1000, 760);
        screen->show();
        // Settles the events of the first show before the clock starts, so load is timed on a
        // screen that is already up.
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        load(screen);
        vx::bench::paintNow(screen);
        f.load = std::min(f.load, vx::bench::elapsedMs(t));
        // Placed after the load time is recorded and before the clock restarts, so taking the
        // picture counts in neither time.
        if (run == 0)
            saveShot(screen, shot);
        t.restart();
        again(screen);
        vx::bench::paintNow(screen);
        f.shown = std::min(f.shown, vx::bench::elapsedMs(t));
        // Measured after the second pass, so it covers whatever both passes leave allocated,
        // against a baseline from before the screen was built.
        f.heldKb = std::max(f.heldKb, vx::bench::residentKb() - before);
        // Searches the whole tree below the screen, not just direct children, and does not count
        // the screen itself.
        f.widgets = screen->template findChildren<QWidget *>().size();
        // Deleted before the next run reads its baseline, so two screens never exist at the same
        // time.
        delete screen;
        QApplication::processEvents();
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    // atoi gives 0 for text that is not a number, and std::max lifts that and negative values to
    // 1, so the loops run at least once.
    if (argc > 1)
        Rows = std::max(1, std::atoi(argv[1]));
    if (argc > 2)
        Runs = std::max(1, std::atoi(argv[2]));
    const QString section = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    // With no third argument every section is wanted; otherwise the name must match exactly.
    const auto wanted = [&](const char *name) { return section.isEmpty() || section == QLatin1String(name); };
    vx::bench::BenchHome home;
    // All three tables are filled and read whichever section is chosen, and this happens before
    // any Watchdog exists, so the time limit does not cover it.
    storeOrders();
    storeLines();
    storeMachineReports();
    const double readOrders = readBest(QStringLiteral("dongphuc"));
    const double readLines = readBest(QStringLiteral("chitietdp"));
    const double readReports = readBest(QStringLiteral("taskhistory"));

    if (wanted("department")) {
        // Lives until the end of this block, so the limit covers both the measuring and the
        // printing, and its thread is joined before the next section starts.
        Watchdog watch("uniform orders of a department");
        const Figures department = measure<UniformOrderScreen>("department",
            [] { return new UniformOrderScreen(QStringLiteral("Tòa nhà Hoa Sen")); },
            [](UniformOrderScreen *s) { vx::bench::waitFor(s->loadOrders()); },
            [](UniformOrderScreen *s) { vx::bench::waitFor(s->loadOrders()); });
        print("uniform orders of a department", readOrders, department);
    }

    if (wanted("approvers")) {
        Watchdog watch("uniform orders of the approvers");
        const Figures approvers = measure<DongPhucManager>("approvers", [] { return new DongPhucManager; },
            [](DongPhucManager *s) {
                // The months are opened only once the load is done, and again after the second
                // load, so the cost of opening them is part of both times.
                vx::bench::waitFor(s->loadOrders());
                openEveryMonth(s);
            },
            [](DongPhucManager *s) {
                vx::bench::waitFor(s->loadOrders());
                openEveryMonth(s);
            });
        print("uniform orders of the approvers (every month open)", readOrders, approvers);
    }

    if (wanted("lines")) {
        Watchdog watch("lines of one draft order");
        // Static, so that the lambda below can use it without a capture and still convert to the
        // function pointer measure takes.
        static DongPhucModel draft;
        draft.uid = QStringLiteral("DP0");
        draft.nguoiDung = QStringLiteral("giamsat1");
        draft.boPhan = QStringLiteral("Tòa nhà Hoa Sen");
        draft.phanLoai = QStringLiteral("Nhân viên mới");
        draft.trangThai = QStringLiteral("Nháp");
        const Figures details = measure<OrderDetailsDialog>("lines", [] { return new OrderDetailsDialog(draft, {}, {}); },
            [](OrderDetailsDialog *d) { vx::bench::waitFor(d->refreshDetails()); },
            [](OrderDetailsDialog *d) { vx::bench::waitFor(d->refreshDetails()); });
        print("lines of one draft order", readLines, details);
    }

    if (wanted("machines")) {
        Watchdog watch("machine reports");
        const Figures machines = measure<ProjectMachine>("machines", [] { return new ProjectMachine; },
            [](ProjectMachine *s) { vx::bench::waitFor(s->loadAllData()); },
            [](ProjectMachine *s) { vx::bench::waitFor(s->loadAllData()); });
        print("machine reports with photos (last 30 days)", readReports, machines);
    }
    return 0;
}
