// The warehouse's long lists on screen: the receipt history (default 50,000
// transactions), the batch transfer list and the product search results
// (default 5,000 batches each). For each: the time from starting the load to
// the first paint, the time per keystroke of its search (the product search:
// per search run; the transfer list also its dialog's whole wait once the map
// is painted: the read, the movable batches, the list), each against reading
// the same rows from SQLite alone, and
// the heap the screen holds above the rows it read.
//
//   warehouse_lists_bench [history|transfer|search|all] [rows]
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPushButton>
#include <QThreadPool>
#include <cstdio>
#include <malloc.h>
#include <numeric>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_wait.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho.h"
#include "hotel/warehouse/hs_kho2_layout.h"
#include "hotel/warehouse/hs_kho2_transfer.h"
#include "hotel/warehouse/hs_kho2tim.h"
#include "hotel/warehouse/hs_kho_history.h"

namespace {

using vx::data::ColumnMap;

// Goes through nanoseconds to keep fractions of a millisecond: 1,500,000 ns gives 1.5, where
// elapsed() would give a whole number. The timer must have been started.
double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Goes round three times because handling one event may post others. It does not wait for a load
// to end, so callers that need loaded rows poll the screen's state afterwards.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Blocks until the table holds just these rows. The coroutine reaches table and rows through the
// lambda's references; the lambda is a temporary that lives until the end of the statement, so the
// wait has to stay in the same statement.
void replace(const char *table, const QList<ColumnMap> &rows)
{
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        const QString name = QString::fromLatin1(table);
        co_await vx::data::DBHelper::instance().replaceTable(name, rows);
    }());
}

// The ratio is ours divided by bare, so 30 ms against a bare 20 ms prints 1.50; bare must not be
// zero. A label longer than 34 characters is printed whole and pushes its figures to the right.
void printRow(const char *what, double ours, double bare)
{
    std::printf("  %-34s %9.1f ms   ratio to the bare read %6.2f\n", what, ours, ours / bare);
}

// Indexed with i % 5 in seedHistory, as is the array of notes below, so both need at least five
// entries. The bytes are UTF-8 and are converted with fromUtf8.
const char *Users[] = { "kho1", "nhap1", "thukho", "kinhdoanh2", "quanly" };
const char *Notes[] = { "", "Hàng về đợt 2", "Xuất tự động - Khăn tắm", "Đổi kệ", "Nhập bù hàng thiếu" };

// ---------------------------------------------------------------- history

void seedHistory(int n)
{
    QList<ColumnMap> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Days stay within 1 to 28, which are valid in every month. Row 30 gets day 3 of month 2,
        // so 2026-02-03. The dates start again after 28 * 12 = 336 rows, so the insertion order is
        // not the date order and sorting has real work to do.
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12;
        rows.append({ { "giaoDichID", QStringLiteral("GDIN-17000000%1-%2").arg(i).arg(i % 10000, 4, 10, QChar('0')) },
            { "ngay", QStringLiteral("2026-%1-%2").arg(month, 2, 10, QChar('0')).arg(day, 2, 10, QChar('0')) },
            { "gio", QStringLiteral("%1:%2:00").arg(7 + i % 11, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')) },
            { "nguoiDung", QString::fromUtf8(Users[i % 5]) }, { "trangThai", i % 5 == 4 ? "-" : "+" },
            { "loaiGiaoDich", i % 5 == 4 ? "Xuất kho" : "Nhập kho" }, { "maGiaoDich", "" },
            { "loHangID", QStringLiteral("%1-%2-%3").arg(140326 + i % 97).arg(i % 3000, 5, 10, QChar('0')).arg(1000 + i % 9000) },
            { "soLuong", 1.0 + i % 40 }, { "ghiChu", QString::fromUtf8(Notes[i % 5]) } });
    }
    replace("giaodikhkho", rows);
}

// Measures the parts first and the whole after: the bare read, the heap the rows take, the filter
// and sort, then the real screen, the list widget alone and the screen's own read. Seeding comes
// first because all of these read the table it fills.
void benchHistory(int n)
{
    seedHistory(n);
    auto &db = vx::data::DBHelper::instance();
    // Larger than any real time, so the first run replaces it. Keeping the smallest of three runs
    // drops the cost of cold caches.
    double bare = 1e18;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        // The rows are local to the coroutine, so freeing them falls inside the measured time as
        // well.
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            const QList<vx::data::GiaoDichKhoModel> all = co_await db.getAllGiaoDichKho();
            (void)all;
        }());
        bare = std::min(bare, msSince(t));
    }
    double rowsMb = 0, sortMs = 0;
    {
        // The second heap reading is taken while the rows are still alive, so the difference is
        // what they occupy. The enclosing block then frees them, which keeps them out of heap0
        // further down.
        const double before = vx::bench::heapMb();
        QList<vx::data::GiaoDichKhoModel> all;
        vx::bench::waitFor([&]() -> QCoro::Task<> { all = co_await db.getAllGiaoDichKho(); }());
        rowsMb = vx::bench::heapMb() - before;
        QElapsedTimer s;
        s.start();
        const auto kept = vx::warehouse::historyRows(all, QStringLiteral("+"));
        sortMs = msSince(s);
    }

    // Taken before the window exists, so the later difference covers the window, the screen and
    // its rows; rowsMb is subtracted there to leave what the screen adds.
    const double heap0 = vx::bench::heapMb();
    QMainWindow window;
    auto *screen = new vx::warehouse::HSKhoScreen(QStringLiteral("kho1"));
    auto *nav = new vx::Navigator(screen);
    // The window takes ownership of its central widget and deletes it when the function returns.
    window.setCentralWidget(nav);
    window.resize(1000, 760);
    window.show();
    settle();
    auto *tab = qobject_cast<vx::warehouse::KhoHistoryTab *>(screen->historyTab(vx::warehouse::HistoryKind::Receipt));
    // Everything below works through this tab, so a missing tab or one of another type ends the
    // benchmark without figures.
    if (!tab) {
        std::printf("history: no history tab\n");
        return;
    }
    // Visiting the tab sets off its first load, which is waited for but not timed. The reload
    // measured below then starts from a screen that is already built and laid out.
    screen->setCurrentTab(1);
    settle();
    // What the tab shows when first visited: a load, then the list.
    while (tab->view() == QStringLiteral("loading"))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    auto *history = screen->findChild<vx::warehouse::KhoHistory *>();
    QElapsedTimer t;
    double rowsAt = 0;
    // Marks the moment the rows arrive within the timed reload. If they arrive at 220 ms and the
    // first paint is done at 300 ms, the report gives 80 ms to the work after the read. Connected
    // before the reload so the signal cannot be missed.
    QObject::connect(history, &vx::warehouse::KhoHistory::rowsRead, &window, [&] { rowsAt = msSince(t); });
    t.start();
    tab->reload();
    while (tab->view() != QStringLiteral("list"))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // repaint() draws before it returns, whereas update() would queue the drawing and leave it out
    // of the time.
    window.repaint();
    const double firstPaint = msSince(t);
    // A key at once, while the list still lays itself out and the rows it
    // replaced are being freed.
    QLineEdit *field = tab->searchField();
    double atOnce = 0;
    {
        QElapsedTimer k;
        k.start();
        // setText emits textChanged before it returns, so slots connected directly run inside the
        // timed span.
        field->setText(QStringLiteral("kho"));
        window.repaint();
        atOnce = msSince(k);
        // Clears the filter again, so that the heap figure and the keystroke series below start
        // from the full list.
        field->setText(QString());
        window.repaint();
    }
    // Lets pool threads finish, then delivers the events they posted. Without both steps the heap
    // reading could include work in progress and rows about to be freed.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // With 90 MB in use now, 20 MB before the window and 45 MB for the rows, the screen holds 25
    // MB of its own.
    const double heldMb = vx::bench::heapMb() - heap0 - rowsMb;
    const double indexMb = history ? double(history->indexBytes()) / (1024.0 * 1024.0) : 0;

    // Keystrokes: "1", "14", "140", "1403", "14032", "140326", then back out.
    const QString typed = QStringLiteral("140326");
    double worst = 0, sum = 0;
    int keys = 0;
    // Times one change of the text up to the finished drawing, and collects the slowest, the total
    // and the count from which the mean is printed.
    const auto key = [&](const QString &text) {
        QElapsedTimer k;
        k.start();
        field->setText(text);
        window.repaint();
        const double ms = msSince(k);
        worst = std::max(worst, ms);
        sum += ms;
        ++keys;
    };
    // Six prefixes going in, six going back down to the empty text and the two single texts after
    // them make 14 measured keystrokes.
    for (int i = 1; i <= typed.size(); ++i)
        key(typed.left(i));
    for (int i = typed.size() - 1; i >= 0; --i)
        key(typed.left(i));
    key(QStringLiteral("thukho"));
    key(QString());

    // The list alone over the kept rows: the model and the painted cards.
    double listMs = 0;
    {
        // Read again because the earlier copy was freed with its block; neither this read nor the
        // filtering is part of listMs.
        QList<vx::data::GiaoDichKhoModel> all;
        vx::bench::waitFor([&]() -> QCoro::Task<> { all = co_await db.getAllGiaoDichKho(); }());
        const QList<vx::data::GiaoDichKhoModel> kept = vx::warehouse::historyRows(all, QStringLiteral("+"));
        QListView view;
        // In batched mode the view lays out 200 items at a time and leaves the rest to the event
        // loop, so the time below covers the first paint and not the layout of all rows.
        view.setLayoutMode(QListView::Batched);
        view.setBatchSize(200);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        vx::warehouse::HistoryListModel model(vx::warehouse::HistoryKind::Receipt);
        vx::warehouse::HistoryCardDelegate delegate;
        // The view owns neither the model nor the delegate. Both are declared after it, so they
        // are destroyed first.
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(1000, 600);
        view.show();
        settle();
        // Row numbers in their existing order, 0, 1, 2 and so on, which shows the kept rows
        // without a search.
        QList<qsizetype> every(kept.size());
        std::iota(every.begin(), every.end(), qsizetype(0));
        QElapsedTimer l;
        l.start();
        // The model is given the address of kept, so that list has to outlive it; being declared
        // earlier in the block, it does.
        model.setRows(&kept, every);
        view.repaint();
        listMs = msSince(l);
    }

    // The screen's own read: one direction, ordered by SQLite, with its search text.
    double ownRead = 1e18;
    // Here the loaded rows are freed after the clock is read, unlike in the bare loop above.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer r;
        r.start();
        const vx::warehouse::HistoryLoad load = vx::bench::waitFor(vx::warehouse::readHistory(QStringLiteral("+")));
        ownRead = std::min(ownRead, msSince(r));
    }

    std::printf("receipt history, %d transactions (%d receipts)\n", n, n - n / 5);
    std::printf("  getAllGiaoDichKho alone:           %9.1f ms\n", bare);
    printRow("the screen's own read (readHistory):", ownRead, bare);
    printRow("load to first paint:", firstPaint, bare);
    printRow("  of which the read in the screen:", rowsAt, bare);
    printRow("first paint after having the rows:", firstPaint - rowsAt, bare);
    printRow("  rule alone, keeping and sorting:", sortMs, bare);
    printRow("  the list alone, rows to paint:", listMs, bare);
    printRow("keystroke at once after the paint:", atOnce, bare);
    printRow("keystroke, mean:", sum / keys, bare);
    printRow("keystroke, worst:", worst, bare);
    std::printf("  rows read: %.1f MB of heap; the screen holds %.1f MB above them (search index %.1f MB)\n", rowsMb, heldMb,
        indexMb);
}

// ---------------------------------------------------------------- batches

// With `misses`, more than half of the batches miss their location record
// (they name the area, not a shelf) and one in eleven its catalogue product,
// as batches received before the map was drawn do: the view traces each.
void seedBatches(int n, bool misses = false)
{
    QList<ColumnMap> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Rows 0 to 4 of every nine name the area alone. Row 11 misses both (11 % 9 is 2, 11 % 11
        // is 0) and gets HN-T1 and XX11, while row 5 gets HN-T1-5 and HS0005.
        const bool noPlace = misses && i % 9 < 5;
        const bool noProduct = misses && i % 11 == 0;
        // The middle part is the row number itself, which makes each batch ID unique.
        rows.append({ { "loHangID", QStringLiteral("%1-%2-%3").arg(140326 + i % 97).arg(i, 5, 10, QChar('0')).arg(1000 + i % 9000) },
            { "soLuongBanDau", 50.0 }, { "soLuongHienTai", double(1 + i % 50) }, { "ngayNhap", QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QChar('0')) },
            { "ngayCapNhat", "2026-03-14 09:00:00" }, { "hanSuDung", i % 4 == 0 ? 0 : 6 + i % 18 },
            { "trangThai", i % 7 == 0 ? "Sắp hết" : "Còn hàng" },
            { "maHangID", noProduct ? QStringLiteral("XX%1").arg(i) : QStringLiteral("HS%1").arg(i % 400, 4, 10, QChar('0')) },
            { "khoHangID", "HN" }, { "khuVucKhoID", noPlace ? QStringLiteral("HN-T1") : QStringLiteral("HN-T1-%1").arg(i % 40) } });
    }
    replace("lohang", rows);
    // 400 products and 40 places match the remainders i % 400 and i % 40 used for the batches
    // above. Change a count on one side alone and batches would point to missing records even
    // without misses.
    QList<ColumnMap> goods;
    for (int i = 0; i < 400; ++i)
        goods.append({ { "uid", QStringLiteral("HS%1").arg(i, 4, 10, QChar('0')) }, { "tenSanPham", QStringLiteral("Khăn tắm cotton %1").arg(i) },
            { "thuongHieu", i % 3 ? "Hoa Sen" : "Sao Mai" }, { "donVi", "Cái" } });
    replace("dshang", goods);
    QList<ColumnMap> places;
    // Four levels make a shelf: place 7 is on shelf K1, level 4, position 2-1.
    for (int i = 0; i < 40; ++i)
        places.append({ { "chiTietID", QStringLiteral("HN-T1-%1").arg(i) }, { "khuVucKhoID", "HN-T1" }, { "phong", "P1" },
            { "ke", QStringLiteral("K%1").arg(i / 4) }, { "tangKe", QString::number(1 + i % 4) }, { "viTri", QStringLiteral("%1-1").arg(1 + i / 4) },
            { "dungTich", 40 }, { "tangSize", "10-6" } });
    replace("khuvuckhochitiet", places);
}

// The batches of the last timed read are handed to the list, so build to first paint contains no
// reading. The dialog's figure further down does include its read.
void benchTransfer(int n)
{
    seedBatches(n);
    auto &db = vx::data::DBHelper::instance();
    double bare = 1e18;
    QList<vx::data::LoHangModel> batches;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([&]() -> QCoro::Task<> { batches = co_await db.getAllLoHangByKhoID(QStringLiteral("HN")); }());
        bare = std::min(bare, msSince(t));
    }
    // The batches are already in memory at this point, so the difference taken later leaves them
    // out; it does include the window.
    const double heap0 = vx::bench::heapMb();
    QMainWindow window;
    window.resize(1000, 760);
    window.show();
    QElapsedTimer t;
    t.start();
    auto *list = new vx::warehouse::SearchableBatchList(batches, {}, [](const vx::data::LoHangModel &) {});
    window.setCentralWidget(list);
    window.repaint();
    const double firstPaint = msSince(t);
    const double heldMb = vx::bench::heapMb() - heap0;

    // Lower case, while the seeded codes are upper case. The full text is the start of ten codes,
    // HS0120 to HS0129. Five steps in and five back give ten keystrokes.
    const QString typed = QStringLiteral("hs012");
    double worst = 0, sum = 0;
    int keys = 0;
    const auto key = [&](const QString &text) {
        QElapsedTimer k;
        k.start();
        list->searchField()->setText(text);
        window.repaint();
        const double ms = msSince(k);
        worst = std::max(worst, ms);
        sum += ms;
        ++keys;
    };
    for (int i = 1; i <= typed.size(); ++i)
        key(typed.left(i));
    for (int i = typed.size() - 1; i >= 0; --i)
        key(typed.left(i));

    // What the dialog waits for once the map is on screen: its read, the
    // batches that may move to the shelf, the list to its first paint.
    double dialogWait = 1e18;
    for (int run = 0; run < 3; ++run) {
        // Each run gets a new window, shown and settled before the clock starts, so creating it is
        // not counted. Its list is destroyed with it after the time is taken.
        QMainWindow again;
        again.resize(1000, 760);
        again.show();
        settle();
        QElapsedTimer d;
        d.start();
        const QList<vx::data::LoHangModel> all = vx::bench::waitFor(db.getAllLoHangByKhoID(QStringLiteral("HN")));
        const QList<vx::data::LoHangModel> offered = vx::warehouse::movableBatches(all, QStringLiteral("K9"), {});
        again.setCentralWidget(new vx::warehouse::SearchableBatchList(offered, {}, [](const vx::data::LoHangModel &) {}));
        again.repaint();
        dialogWait = std::min(dialogWait, msSince(d));
    }

    std::printf("batch transfer list, %d batches\n", n);
    std::printf("  getAllLoHangByKhoID alone:         %9.1f ms\n", bare);
    printRow("build to first paint:", firstPaint, bare);
    printRow("the dialog's read and list to paint:", dialogWait, bare);
    printRow("keystroke, mean:", sum / keys, bare);
    printRow("keystroke, worst:", worst, bare);
    std::printf("  the list holds %.1f MB of heap beside the batches it was given\n", heldMb);
}

void benchSearch(int n)
{
    seedBatches(n, true);
    auto &db = vx::data::DBHelper::instance();
    double bare = 1e18, batchesAlone = 1e18, sqliteAlone = 1e18, fullAlone = 1e18;
    // One timer serves three reads in each round and is restarted before the second and third, so
    // each figure stands for its own read.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            const QList<vx::data::BatchInfo> all = co_await db.getFullBatchesInfo(QStringLiteral("HN"));
            (void)all;
        }());
        fullAlone = std::min(fullAlone, msSince(t));
        t.restart();
        const QList<vx::data::LoHangModel> batches = vx::bench::waitFor(db.getLoHangByKhoID(QStringLiteral("HN")));
        batchesAlone = std::min(batchesAlone, msSince(t));
        // The same rows read from SQLite alone, as any table read does: rows, then records.
        t.restart();
        // All seeded batches belong to HN, so the condition returns all n rows. Turning them into
        // records is part of this time, which makes it comparable with getLoHangByKhoID.
        const QList<QVariantMap> rows = vx::bench::waitFor(
            db.rawQuery(QStringLiteral("SELECT * FROM lohang WHERE khoHangID = ?"), QVariantList { QStringLiteral("HN") }));
        const QList<vx::data::LoHangModel> read = vx::data::readRecords<vx::data::LoHangModel>(rows);
        sqliteAlone = std::min(sqliteAlone, msSince(t));
    }
    // The ratios of this benchmark use the plain SQLite read, so the two helper reads get a ratio
    // too.
    bare = sqliteAlone;
    double rowsMb = 0;
    {
        const double before = vx::bench::heapMb();
        QList<vx::data::BatchInfo> all;
        vx::bench::waitFor([&]() -> QCoro::Task<> { all = co_await db.getFullBatchesInfo(QStringLiteral("HN")); }());
        rowsMb = vx::bench::heapMb() - before;
    }
    QMainWindow window;
    auto *search = new vx::warehouse::ProductSearchScreen(db, QStringLiteral("HN"));
    window.setCentralWidget(search);
    window.resize(1000, 760);
    window.show();
    // The screen's starting work must be over before heap0 is read; otherwise its memory would be
    // counted as held by the search.
    while (search->isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double heap0 = vx::bench::heapMb();
    // The text has to be set before the search starts. The time runs from there through the
    // awaited search to the finished drawing.
    const auto runSearch = [&](const QString &text) {
        QElapsedTimer k;
        k.start();
        search->setFreeText(text);
        vx::bench::waitFor(search->searchProducts());
        window.repaint();
        return msSince(k);
    };
    const double firstPaint = runSearch(QString());
    const double heldMb = vx::bench::heapMb() - heap0 - rowsMb;
    double worst = 0, sum = 0;
    int runs = 0;
    // The third text is the prefix of rows with i % 97 == 4, which is 52 of 5,000 batches. The
    // empty text comes last, so the result count printed below belongs to an unfiltered search.
    for (const QString &text : { QStringLiteral("khăn"), QStringLiteral("hs01"), QStringLiteral("140330"), QString() }) {
        const double ms = runSearch(text);
        worst = std::max(worst, ms);
        sum += ms;
        ++runs;
    }
    std::printf("product search, %d batches (%lld shown by the last search)\n", n, qlonglong(search->results().size()));
    std::printf("  the batches from SQLite alone:     %9.1f ms (rawQuery + records: the bare read)\n", sqliteAlone);
    printRow("getLoHangByKhoID alone:", batchesAlone, bare);
    printRow("getFullBatchesInfo alone:", fullAlone, bare);
    printRow("search to first paint (all shown):", firstPaint, bare);
    printRow("search run, mean:", sum / runs, bare);
    printRow("search run, worst:", worst, bare);
    std::printf("  the screen holds %.1f MB of heap above the rows it read\n", heldMb);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // it. No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    // Opens the database ahead of the benchmarks, so that opening it is not charged to the first
    // read.
    vx::bench::waitFor([]() -> QCoro::Task<> { co_await vx::data::DBHelper::instance().database(); }());
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    // toInt gives 0 for text that is not a number, and the calls below take their default for zero
    // or less: "history abc" runs with 50,000 rows.
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    // A name that matches none of the three runs nothing and still returns 0.
    if (what == QStringLiteral("history") || what == QStringLiteral("all"))
        benchHistory(rows > 0 ? rows : 50000);
    if (what == QStringLiteral("transfer") || what == QStringLiteral("all"))
        benchTransfer(rows > 0 ? rows : 5000);
    if (what == QStringLiteral("search") || what == QStringLiteral("all")) {
        // The search is timed with the program's own logging categories (it
        // sets no rules): the console lines it builds are part of the wait.
        // Send the console elsewhere (2>file) to time them without a terminal.
        QLoggingCategory::setFilterRules(QString());
        // Runs last because the logging rules are global: once cleared, they would let the other
        // two benchmarks log as well.
        benchSearch(rows > 0 ? rows : 5000);
    }
    return 0;
}
