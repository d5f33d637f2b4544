// The uniform order lists over 5,000 stored rows: the department's list, the
// approvers' list (every month opened) and the lines of one order. Each: the
// table read alone, against the screen's own load up to its first paint and
// the loaded rows shown again; then the widgets the screen holds and the
// memory it holds above the rows it has read. Prints the best of several
// runs and the ratios. These screens have no search field.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "data/models/orders_models.h"
#include "projects/orders/dongphucmanager.h"
#include "projects/orders/orderdetailsdialog.h"
#include "projects/orders/uniformorderscreen.h"

namespace {

constexpr int Rows = 5000, Runs = 3;

// Resident memory of the process, in kilobytes.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void paintNow(QWidget *w)
{
    QApplication::processEvents();
    w->repaint();
}

QString monthText(int i)
{
    return QStringLiteral("%1-%2-01T00:00:00.000").arg(2023 + (i % 24) / 12).arg(1 + i % 12, 2, 10, QChar('0'));
}

void storeOrders()
{
    const char *statuses[] = { "Nháp", "Gửi", "Duyệt", "Từ chối" };
    QList<vx::data::ColumnMap> rows;
    for (int i = 0; i < Rows; ++i)
        rows.append(vx::data::ColumnMap { { "UID", QStringLiteral("DP%1").arg(i) },
            { "NguoiDung", QStringLiteral("giamsat%1").arg(i % 40) }, { "BoPhan", QStringLiteral("Tòa nhà Hoa Sen") },
            { "PhanLoai", i % 2 ? QStringLiteral("Thay thế") : QStringLiteral("Nhân viên mới") },
            { "ThoiGianNhan", monthText(i + 1) }, { "TrangThai", QString::fromUtf8(statuses[i % 4]) },
            { "Thang", monthText(i) }, { "XuLy", QStringLiteral("Chưa xử lý") } });
    vx::bench::waitFor(vx::data::DBHelper::instance().transactionalBatchInsert(QStringLiteral("dongphuc"), rows));
}

void storeLines()
{
    QList<vx::data::ColumnMap> rows;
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
    return vx::bench::bestMs(Runs, [&] {
        QList<QVariantMap> read;
        vx::bench::waitFor([&]() -> QCoro::Task<> { read = co_await db.query(table); }());
    });
}

// Opens every month of the approvers' list.
void openEveryMonth(auto *screen)
{
    if constexpr (requires { screen->setAllMonthsExpanded(true); })
        screen->setAllMonthsExpanded(true);
    else
        for (QAbstractButton *toggle : screen->template findChildren<QAbstractButton *>(QStringLiteral("monthToggle")))
            toggle->setChecked(true);
}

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
}

template <class Screen, class Load, class Again>
Figures measure(Screen *(*make)(), Load load, Again again)
{
    Figures f;
    for (int run = 0; run < Runs; ++run) {
        const long before = residentKb();
        Screen *screen = make();
        screen->resize(1000, 760);
        screen->show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        load(screen);
        paintNow(screen);
        f.load = std::min(f.load, vx::bench::elapsedMs(t));
        t.restart();
        again(screen);
        paintNow(screen);
        f.shown = std::min(f.shown, vx::bench::elapsedMs(t));
        f.heldKb = std::max(f.heldKb, residentKb() - before);
        f.widgets = screen->template findChildren<QWidget *>().size();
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
    vx::bench::BenchHome home;
    storeOrders();
    storeLines();
    const double readOrders = readBest(QStringLiteral("dongphuc"));
    const double readLines = readBest(QStringLiteral("chitietdp"));

    const Figures department = measure<UniformOrderScreen>(
        [] { return new UniformOrderScreen(QStringLiteral("Tòa nhà Hoa Sen")); },
        [](UniformOrderScreen *s) { vx::bench::waitFor(s->loadOrders()); },
        [](UniformOrderScreen *s) { vx::bench::waitFor(s->loadOrders()); });
    print("uniform orders of a department", readOrders, department);

    const Figures approvers = measure<DongPhucManager>([] { return new DongPhucManager; },
        [](DongPhucManager *s) {
            vx::bench::waitFor(s->loadOrders());
            openEveryMonth(s);
        },
        [](DongPhucManager *s) {
            vx::bench::waitFor(s->loadOrders());
            openEveryMonth(s);
        });
    print("uniform orders of the approvers (every month open)", readOrders, approvers);

    DongPhucModel draft;
    draft.uid = QStringLiteral("DP0");
    draft.nguoiDung = QStringLiteral("giamsat1");
    draft.boPhan = QStringLiteral("Tòa nhà Hoa Sen");
    draft.phanLoai = QStringLiteral("Nhân viên mới");
    draft.trangThai = QStringLiteral("Nháp");
    static DongPhucModel sharedDraft;
    sharedDraft = draft;
    const Figures details = measure<OrderDetailsDialog>(
        [] { return new OrderDetailsDialog(sharedDraft, {}, {}); },
        [](OrderDetailsDialog *d) { vx::bench::waitFor(d->refreshDetails()); },
        [](OrderDetailsDialog *d) { vx::bench::waitFor(d->refreshDetails()); });
    print("lines of one draft order", readLines, details);
    return 0;
}
