// The warehouse's other row lists on screen (default 5,000 rows each): the
// issue dialog's order lines, the scan screen's lines and delivery history,
// the batches on one shelf and the details dialog's areas. For each: the time
// from having the rows to the first paint and the time of the list's one
// interaction (a tap on an order line; the others have no search), each
// against reading the same rows from SQLite alone, and the heap the screen
// holds above the rows it read.
//
//   warehouse_cards_bench [issue|scan|shelf|details|all] [rows] [folder]
// With a folder, each screen is also saved there as a PNG once it shows.
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <cstdio>
#include <malloc.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_wait.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho2_detail.h"
#include "hotel/warehouse/hs_kho_details.h"
#include "hotel/warehouse/hs_kho_output.h"
#include "hotel/warehouse/hs_scan.h"
#include "platform/registry.h"
#include "platform/scanner.h"

namespace {

using vx::data::ColumnMap;

// Set once by main; while it is empty, shoot does nothing.
QString shotFolder;

// Each call comes after the timing before it has been read, so the event passes, the grab and the
// file writing stay out of the figures.
void shoot(QWidget *w, const char *name)
{
    if (shotFolder.isEmpty())
        return;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    w->grab().save(shotFolder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A fixed three passes for events that post further events; it does not wait for a read to finish.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Keeps events running until the condition holds, with no time limit. Callers test for a finished
// state, and where a load can fail the failure has to be part of the condition.
template <class F> void waitUntil(F &&done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// The lambda is a coroutine, and its captures live in the lambda object, not in the coroutine.
// That works because waitFor blocks within the same full expression, while the temporary lambda
// still exists; keeping the task and waiting in a later statement would leave the captures
// dangling.
void replace(const char *table, const QList<ColumnMap> &rows)
{
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        const QString name = QString::fromLatin1(table);
        co_await vx::data::DBHelper::instance().replaceTable(name, rows);
    }());
}

// The best of three runs of a read, in ms.
template <class F> double bareRead(F &&read)
{
    double best = 1e18;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor(read());
        best = std::min(best, msSince(t));
    }
    return best;
}

// Ours divided by bare: 45 ms against a bare read of 15 ms prints 3.00.
void printRow(const char *what, double ours, double bare)
{
    std::printf("  %-34s %9.1f ms   ratio to the bare read %6.2f\n", what, ours, ours / bare);
}

// Goods and Units go together by index; both are picked with i % 5, so a change to one list's
// order or length must be made in the other.
const char *Goods[] = { "Khăn tắm cotton", "Dầu gội 30ml", "Bàn chải đánh răng", "Dép đi trong phòng", "Xà phòng 20g" };
const char *Units[] = { "Cái", "Chai", "Tuýp", "Đôi", "Bánh" };

void seedLines(const QString &soPhieu, int n, int extra = 0)
{
    QList<ColumnMap> lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i)
        lines.append({ { "uid", QStringLiteral("%1-%2").arg(soPhieu).arg(i) }, { "soPhieu", soPhieu },
            { "idHang", QStringLiteral("HS%1").arg(i % 400, 4, 10, QChar('0')) },
            { "tenHang", QStringLiteral("%1 %2").arg(QString::fromUtf8(Goods[i % 5])).arg(i) },
            { "donViTinh", QString::fromUtf8(Units[i % 5]) }, { "soLuongYeuCau", double(1 + i % 60) } });
    // Another order of `extra` lines, to tell the screen's own cost from its list's.
    for (int i = 0; i < extra; ++i)
        lines.append({ { "uid", QStringLiteral("ONE-%1").arg(i) }, { "soPhieu", QStringLiteral("DH-ONE") }, { "idHang", "HS0001" },
            { "tenHang", "Khăn tắm cotton" }, { "donViTinh", "Cái" }, { "soLuongYeuCau", 2.0 } });
    replace("chitietdon", lines);
    replace("donhang",
        { { { "soPhieu", soPhieu }, { "ngay", "2026-12-01" }, { "tenKhachHang", "Khách sạn Hoa Sen" },
            { "tenKhachHang2", "Khách sạn Hoa Sen" }, { "nguoiTao", "quanly2" }, { "trangThai", "2" } } });
}

// ---------------------------------------------------------------- the issue dialog

void benchIssue(int n)
{
    const QString soPhieu = QStringLiteral("DH-BENCH");
    seedLines(soPhieu, n, 1);
    QList<ColumnMap> batches;
    for (int i = 0; i < 400; ++i)
        batches.append({ { "loHangID", QStringLiteral("140326-%1-1000").arg(i, 5, 10, QChar('0')) }, { "soLuongBanDau", 50.0 },
            { "soLuongHienTai", 20.0 }, { "ngayNhap", "2026-03-01" }, { "hanSuDung", 6 },
            { "trangThai", "Bình thường" }, { "maHangID", QStringLiteral("HS%1").arg(i, 4, 10, QChar('0')) },
            { "khoHangID", "HN" } });
    replace("lohang", batches);
    auto &db = vx::data::DBHelper::instance();
    const double bare = bareRead([&]() -> QCoro::Task<> {
        const auto rows = co_await db.getChiTietDonBySoPhieu(soPhieu);
        (void)rows;
    });
    double rowsMb = 0;
    {
        // Measures the heap of the rows alone. They are declared outside the coroutine so that
        // they are still alive at the second reading; the block's end then frees them.
        const double before = vx::bench::heapMb();
        QList<vx::data::ChiTietDonModel> rows;
        vx::bench::waitFor([&]() -> QCoro::Task<> { rows = co_await db.getChiTietDonBySoPhieu(soPhieu); }());
        rowsMb = vx::bench::heapMb() - before;
    }

    QMainWindow window;
    // An empty page, there only to give the navigator something beneath the dialogs.
    auto *nav = new vx::Navigator(new QWidget);
    window.setCentralWidget(nav);
    window.resize(1280, 860);
    window.show();
    settle();
    // Shared by the one-line and the full dialog, so both are timed over the same steps. The
    // caller passes the number of lines to expect, because "not busy" alone could also hold before
    // loading starts.
    const auto openDialog = [&](const QString &number, int lines) {
        vx::data::DonHangModel order;
        order.soPhieu = number;
        order.ngay = QStringLiteral("2026-12-01");
        order.tenKhachHang = QStringLiteral("Khách sạn Hoa Sen");
        auto *opened = new vx::warehouse::WarehouseOutputDialog(QStringLiteral("kho1"),
            { vx::data::KhoModel { QStringLiteral("HN"), QStringLiteral("Kho HN"), {} } }, { order }, QStringLiteral("HN"), db,
            [] {}, &window);
        nav->showDialog(opened);
        settle();
        waitUntil([&] { return !opened->isBusy() && opened->lines().size() == lines; });
        opened->repaint();
        return opened;
    };
    // The dialog of one line, twice (the first pays the process's one-time costs).
    double oneLine = 1e18;
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer o;
        o.start();
        auto *small = openDialog(QStringLiteral("DH-ONE"), 1);
        oneLine = std::min(oneLine, msSince(o));
        delete small;
        settle();
    }
    // Noted after the small dialogs are gone, so what the process sets up once for the first of
    // them is already in the starting figure.
    const double heap0 = vx::bench::heapMb();
    QElapsedTimer t;
    t.start();
    auto *dialog = openDialog(soPhieu, n);
    const double firstPaint = msSince(t);
    // The dialog holds the rows as well, so their measured size is taken off: growth of 9 MB with
    // 6 MB of rows leaves 3 MB for the dialog itself.
    const double heldMb = vx::bench::heapMb() - heap0 - rowsMb;

    double worst = 0, sum = 0;
    int taps = 0;
    shoot(dialog, "issue-lines");
    // First, near the start, middle, last and back near the start; with 5,000 rows that is 0, 7,
    // 2500, 4999 and 3. A cost that grows with a line's position shows as a worst time well above
    // the mean. At least 8 rows keep all five in range.
    for (int line : { 0, 7, n / 2, n - 1, 3 }) {
        QElapsedTimer k;
        k.start();
        dialog->chooseLine(line);
        // A tap may start work that ends later, so the clock runs until the dialog is no longer
        // busy and has painted.
        waitUntil([&] { return !dialog->isBusy(); });
        dialog->repaint();
        const double ms = msSince(k);
        worst = std::max(worst, ms);
        sum += ms;
        ++taps;
    }

    shoot(dialog, "issue-chosen");
    std::printf("issue dialog, %d order lines\n", n);
    std::printf("  getChiTietDonBySoPhieu alone:      %9.1f ms\n", bare);
    printRow("open to first paint:", firstPaint, bare);
    printRow("first paint after the rows:", std::max(0.0, firstPaint - bare), bare);
    printRow("  the same dialog of one line:", oneLine, bare);
    printRow("tap on a line, mean:", sum / taps, bare);
    printRow("tap on a line, worst:", worst, bare);
    std::printf("  rows read: %.1f MB of heap; the dialog holds %.1f MB above them\n", rowsMb, heldMb);
    delete dialog;
    settle();
}

// ---------------------------------------------------------------- the scan screen

class BenchScanner final : public vx::platform::Scanner {
public:
    // A plain view with no camera behind it is enough, since benchScan emits its detected signal
    // itself.
    vx::platform::ScannerView *createView(QWidget *parent) override { return new vx::platform::ScannerView(parent); }
};

// Seeds an order with n lines and n delivery proofs, brings the screen up empty, then feeds it the
// order number as a scan. Making the screen is outside the clock; finding the order and showing
// both lists is inside.
void benchScan(int n)
{
    const QString soPhieu = QStringLiteral("DH-SCAN");
    seedLines(soPhieu, n);
    QList<ColumnMap> proofs;
    proofs.reserve(n);
    // Dates and times vary within valid ranges: proof 4 is on day 05 at 11:04:00. Every third
    // proof has the word "uploaded" in place of a picture's address.
    for (int i = 0; i < n; ++i)
        proofs.append({ { "UID", QStringLiteral("GH-%1").arg(i) }, { "SoPhieu", soPhieu }, { "NguoiGiao", "taixe1" },
            { "Ngay", QStringLiteral("2026-12-%1").arg(1 + i % 28, 2, 10, QChar('0')) },
            { "Gio", QStringLiteral("%1:%2:00").arg(7 + i % 11, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')) },
            { "HinhAnh", i % 3 ? QStringLiteral("https://example.invalid/%1.jpg").arg(i) : QStringLiteral("uploaded") },
            { "HinhAnh2", "" }, { "GhiChu", "Đã giao" }, { "DinhVi", "21.0,105.8" } });
    replace("giaohang", proofs);
    // Registered before the screen is made, so that it is there when the screen asks for a
    // scanner.
    vx::platform::Registry::instance().add(vx::platform::channel::Scanner, std::make_shared<BenchScanner>());

    auto &db = vx::data::DBHelper::instance();
    // The three reads run one after another, and their sum is the baseline, as the screen shows
    // the order, its lines and its history together. The casts only mark the results as
    // deliberately unused.
    const auto readAll = [&]() -> QCoro::Task<> {
        const auto order = co_await db.getDonHangBySoPhieu(soPhieu);
        const auto lines = co_await db.getChiTietDonBySoPhieu(soPhieu);
        const auto history = co_await db.getGiaoHangBySoPhieu(soPhieu);
        (void)order;
        (void)lines;
        (void)history;
    };
    const double bare = bareRead(readAll);
    double rowsMb = 0;
    {
        const double before = vx::bench::heapMb();
        QList<vx::data::ChiTietDonModel> lines;
        QList<QVariantMap> history;
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            lines = co_await db.getChiTietDonBySoPhieu(soPhieu);
            history = co_await db.getGiaoHangBySoPhieu(soPhieu);
        }());
        rowsMb = vx::bench::heapMb() - before;
    }

    QMainWindow window;
    auto *screen = new vx::warehouse::HSScanScreen(QStringLiteral("kho1"));
    auto *nav = new vx::Navigator(screen);
    window.setCentralWidget(nav);
    window.resize(900, 900);
    window.show();
    settle();
    if (!screen->scannerView()) {
        std::printf("scan: no scanner view\n");
        return;
    }
    const double heap0 = vx::bench::heapMb();
    QElapsedTimer t;
    t.start();
    // Signals are public members, so the bench can emit the view's signal as if a code had been
    // read.
    Q_EMIT screen->scannerView()->detected({ soPhieu });
    // An error ends the wait too; with the first test alone, a failed lookup would keep the bench
    // here for good.
    waitUntil([&] { return screen->foundOrder().has_value() || screen->hasError(); });
    window.repaint();
    const double firstPaint = msSince(t);
    const double heldMb = vx::bench::heapMb() - heap0 - rowsMb;

    shoot(&window, "scan-results");
    std::printf("scan screen, %d order lines and %d delivery proofs\n", n, n);
    std::printf("  the order, its lines and proofs alone: %6.1f ms\n", bare);
    printRow("scan to first paint:", firstPaint, bare);
    printRow("first paint after the rows:", std::max(0.0, firstPaint - bare), bare);
    std::printf("  rows read: %.1f MB of heap; the screen holds %.1f MB above them\n", rowsMb, heldMb);
}

// ---------------------------------------------------------------- a shelf's batches

void benchShelf(int n)
{
    // The one key that ties this section together: the batches carry it as khuVucKhoID, the
    // baseline reads by it and the location has it as chiTietID. A different value in any of them
    // would leave the page with other rows than the baseline.
    const QString place = QStringLiteral("HN-T1-0");
    QList<ColumnMap> batches;
    batches.reserve(n);
    // The cycles mix the kinds of row. Batch 4 is 140330-00004-1004 with 5 left and a hanSuDung of
    // 0, as every fourth has; every seventh, from batch 0, is marked "Sắp hết".
    for (int i = 0; i < n; ++i)
        batches.append({ { "loHangID", QStringLiteral("%1-%2-%3").arg(140326 + i % 97).arg(i, 5, 10, QChar('0')).arg(1000 + i % 9000) },
            { "soLuongBanDau", 50.0 }, { "soLuongHienTai", double(1 + i % 50) },
            { "ngayNhap", QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QChar('0')) },
            { "ngayCapNhat", QStringLiteral("2026-03-%1 09:00:00").arg(1 + i % 28, 2, 10, QChar('0')) },
            { "hanSuDung", i % 4 == 0 ? 0 : 6 + i % 18 }, { "trangThai", i % 7 == 0 ? "Sắp hết" : "Còn hàng" },
            { "maHangID", QStringLiteral("HS%1").arg(i % 400, 4, 10, QChar('0')) }, { "khoHangID", "HN" },
            { "khuVucKhoID", place } });
    replace("lohang", batches);
    auto &db = vx::data::DBHelper::instance();
    const double bare = bareRead([&]() -> QCoro::Task<> {
        const auto rows = co_await db.getLoHangByKhuVucKhoID(place);
        (void)rows;
    });
    double rowsMb = 0;
    {
        const double before = vx::bench::heapMb();
        QList<vx::data::LoHangModel> rows;
        vx::bench::waitFor([&]() -> QCoro::Task<> { rows = co_await db.getLoHangByKhuVucKhoID(place); }());
        rowsMb = vx::bench::heapMb() - before;
    }
    auto location = std::make_shared<vx::warehouse::Location>();
    location->chiTietID = place;
    location->khuVucKhoID = QStringLiteral("HN-T1");
    location->ke = QStringLiteral("A");
    location->tangKe = QStringLiteral("1");
    location->viTri = QStringLiteral("1-1");
    location->dungTich = 40;

    QMainWindow window;
    window.resize(1000, 760);
    window.show();
    settle();
    const double heap0 = vx::bench::heapMb();
    QElapsedTimer t;
    t.start();
    auto *page = new vx::warehouse::CellDetailsPage(nullptr, QStringLiteral("1-1"), { location }, false);
    window.setCentralWidget(page);
    // Both parts are looked up by object name, since the page builds them itself; without either
    // the section says so and ends.
    auto *aisle = page->findChild<QTabWidget *>(QStringLiteral("aisleTabs"));
    auto *body = page->findChild<QStackedWidget *>(QStringLiteral("batchesBody"));
    if (!aisle || !body) {
        std::printf("shelf: no batches tab\n");
        return;
    }
    // Opening the batches tab is part of the timed path, as the page starts on another tab or may
    // do so.
    aisle->setCurrentIndex(1);
    // Any page of the stack above the first ends the wait, so the clock covers the time until the
    // tab has moved on from its initial page.
    waitUntil([&] { return body->currentIndex() > 0; });
    window.repaint();
    const double firstPaint = msSince(t);
    const double heldMb = vx::bench::heapMb() - heap0 - rowsMb;

    shoot(&window, "shelf-batches");
    std::printf("a shelf's batches, %d batches\n", n);
    std::printf("  getLoHangByKhuVucKhoID alone:      %9.1f ms\n", bare);
    printRow("open to first paint:", firstPaint, bare);
    printRow("first paint after the rows:", std::max(0.0, firstPaint - bare), bare);
    std::printf("  rows read: %.1f MB of heap; the page holds %.1f MB above them\n", rowsMb, heldMb);
}

// ---------------------------------------------------------------- the details dialog

void benchDetails(int n)
{
    // Every area belongs to HN, the one warehouse the dialog is given, so the wait below can
    // expect exactly n of them.
    QList<ColumnMap> areas;
    areas.reserve(n);
    for (int i = 0; i < n; ++i)
        areas.append({ { "khuVucKhoID", QStringLiteral("HN-T%1-%2").arg(1 + i % 9).arg(i) }, { "khoHangID", "HN" } });
    replace("khuvuckho", areas);
    // The staff list comes from the settings, not the database, so its cost shows in the dialog's
    // time but not in the bare read. The flags vary: entry 5 may neither import nor export, entry
    // 6 may do both.
    QJsonArray staff;
    for (int i = 0; i < n; ++i)
        staff.append(QJsonObject { { "name", QStringLiteral("nhanvien%1").arg(i) },
            { "position", i % 3 ? QStringLiteral("Thủ kho") : QStringLiteral("Nhân viên kho") }, { "canImport", i % 2 == 0 },
            { "canExport", i % 5 != 0 } });
    // Has to be current before the dialog is made, and is keyed by the same HN id as the warehouse
    // passed to it.
    vx::Settings::setCurrent(vx::Settings(QJsonObject { { "warehousePermissions", QJsonObject { { "HN", staff } } } },
        QStringLiteral("bench")));
    auto &db = vx::data::DBHelper::instance();
    const double bare = bareRead([&]() -> QCoro::Task<> {
        const auto rows = co_await db.getKhuVucKhoByKhoID(QStringLiteral("HN"));
        (void)rows;
    });
    QMainWindow window;
    auto *nav = new vx::Navigator(new QWidget);
    window.setCentralWidget(nav);
    window.resize(1000, 860);
    window.show();
    settle();
    const double heap0 = vx::bench::heapMb();
    QElapsedTimer t;
    t.start();
    auto *dialog = new vx::warehouse::WarehouseDetailsDialog(
        { vx::data::KhoModel { QStringLiteral("HN"), QStringLiteral("Kho HN"), {} } }, &window);
    nav->showDialog(dialog);
    waitUntil([&] { return !dialog->isLoading() && dialog->areas().size() == n; });
    dialog->repaint();
    const double firstPaint = msSince(t);
    // No row size is taken off here, unlike in the other sections, which is why the printed line
    // says the areas are included.
    const double heldMb = vx::bench::heapMb() - heap0;

    shoot(dialog, "details");
    std::printf("details dialog, %d areas and %d staff entries\n", n, n);
    std::printf("  getKhuVucKhoByKhoID alone:         %9.1f ms\n", bare);
    printRow("open to first paint:", firstPaint, bare);
    printRow("first paint after the rows:", std::max(0.0, firstPaint - bare), bare);
    std::printf("  the dialog holds %.1f MB of heap, its areas included\n", heldMb);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication, which chooses its platform as it is made; it replaces any value
    // from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    // Awaited once up front, so whatever the first use of the database costs does not fall into
    // the first section's figures.
    vx::bench::waitFor([]() -> QCoro::Task<> { co_await vx::data::DBHelper::instance().database(); }());
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
    if (argc > 3)
        shotFolder = QString::fromLocal8Bit(argv[3]);
    // Sections share tables (issue and scan both fill chitietdon, issue and shelf both fill
    // lohang), so each seeds its own rows just before measuring and they run one after another.
    const bool all = what == QStringLiteral("all");
    if (all || what == QStringLiteral("issue"))
        benchIssue(rows);
    if (all || what == QStringLiteral("scan"))
        benchScan(rows);
    if (all || what == QStringLiteral("shelf"))
        benchShelf(rows);
    if (all || what == QStringLiteral("details"))
        benchDetails(rows);
    return 0;
}
