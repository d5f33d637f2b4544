// The shared choosers over many entries, each against reading the same rows
// from SQLite alone: the searchable drop-down over 5,000 entries (open to
// first paint, one keystroke), the multi-select dialog over 1,500 users (open
// to first paint, one tick) and the supply order's item picker in cards over
// 5,000 items (open to first paint, one keystroke). Best of several runs; the
// memory each holds above its rows and its widget count.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "bench_home.h"
#include "bench_lists.h"
#include "bench_tables.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "projects/orders/order_item_picker.h"
#include "ui/multi_select_dialog.h"
#include "ui/searchable_dropdown.h"

namespace {

constexpr int Items = 5000;
constexpr int Users = 1500;
constexpr int Runs = 5;

// Nanoseconds to milliseconds: 2,500,000 ns gives 2.5. Reading does not stop the timer, so each
// new measurement on the same timer needs a restart() first.
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// findChildren() searches the whole tree below w, not just its direct children; the 1 added is w
// itself.
int widgetsUnder(QWidget *w) { return int(w->findChildren<QWidget *>().size()) + 1; }

// The ratio divides by the best read time, so 30 ms against a 10 ms read prints as 3.00. readMs
// has to be a measured time, which holds once the caller's loop has run.
void line(const char *what, double ms, double readMs)
{
    std::printf("    %-34s %9.2f ms  ratio %.2f\n", what, ms, ms / readMs);
}

// Waits for the query's result and lowers best only when this run was faster, so one call per run
// leaves the fastest read in the caller's variable. The timed span is the query alone, without
// names() or any widget work.
QList<OrderMatHangModel> readItems(vx::data::DBHelper &db, double &best)
{
    QElapsedTimer t;
    t.start();
    auto items = vx::bench::waitFor(db.getAllOrderMatHang());
    best = std::min(best, msSince(t));
    return items;
}

QStringList names(const QList<OrderMatHangModel> &items)
{
    QStringList out;
    out.reserve(items.size());
    for (const OrderMatHangModel &m : items)
        out << m.ten;
    return out;
}

void benchDropdown(vx::data::DBHelper &db)
{
    std::printf("searchable drop-down, %d entries\n", Items);
    // Each best time starts far above any real one, so the first run replaces it.
    double read = 1e18, open = 1e18, key = 1e18, back = 1e18;
    long held = 0;
    int widgets = 0;
    for (int run = 0; run < Runs; ++run) {
        const QStringList entries = names(readItems(db, read));
        QMainWindow window;
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *box = new vx::ui::SearchableDropdown(page);
        box->setItems(entries);
        column->addWidget(box);
        column->addStretch(1);
        window.setCentralWidget(page);
        window.resize(600, 700);
        window.show();
        QApplication::processEvents();
        // The heap is read once the entries, the window and the closed drop-down exist, so the
        // difference taken below is what opening the overlay adds.
        const long before = vx::bench::heapKb();
        QElapsedTimer t;
        t.start();
        box->showOverlay();
        vx::bench::paintNow(box->panel());
        open = std::min(open, msSince(t));
        // held and widgets are overwritten rather than minimised, so the printed figures are the
        // last run's. Both are taken while the overlay is still open and before any search.
        held = vx::bench::heapKb() - before;
        widgets = widgetsUnder(box->panel());
        t.restart();
        // Entry i is named "... loại i khổ ...", so this text occurs where the number begins with
        // 1: 1 + 10 + 100 + 1,000 = 1,111 of the numbers 0 to 4,999, the count in the printed
        // label.
        box->searchField()->setText(QStringLiteral("loại 1"));
        vx::bench::paintNow(box->panel());
        key = std::min(key, msSince(t));
        t.restart();
        // Timed apart from the keystroke because the list grows here, from the matches back to all
        // 5,000 entries.
        box->searchField()->setText(QString());
        vx::bench::paintNow(box->panel());
        back = std::min(back, msSince(t));
        box->hideOverlay();
    }
    std::printf("    reading the rows alone:            %9.2f ms\n", read);
    line("open to first paint:", open, read);
    line("keystroke (\"loại 1\", 1,111 shown):", key, read);
    line("search emptied (all shown):", back, read);
    std::printf("    heap held by the panel:            %9ld kB, %d widgets\n", held, widgets);
}

void benchMultiSelect(vx::data::DBHelper &db)
{
    std::printf("multi-select dialog, %d users\n", Users);
    double read = 1e18, open = 1e18, tick = 1e18;
    long held = 0;
    int widgets = 0;
    for (int run = 0; run < Runs; ++run) {
        // The user names are the first 1,500 item names, while the timed read covers all 5,000
        // items; the ratios printed below divide by that read.
        QStringList users = names(readItems(db, read)).mid(0, Users);
        const QStringList current = users.mid(0, 20);
        const long before = vx::bench::heapKb();
        QElapsedTimer t;
        t.start();
        auto *dialog = new vx::ui::MultiSelectDialog(QStringLiteral("Chia sẻ với"), users, current);
        dialog->resize(420, 520);
        dialog->show();
        vx::bench::paintNow(dialog);
        open = std::min(open, msSince(t));
        held = vx::bench::heapKb() - before;
        widgets = widgetsUnder(dialog);
        t.restart();
        QStringList more = dialog->choice();
        // Index 700 lies past the 20 names chosen at the start, and every name carries its own
        // number, so this adds a new choice instead of repeating one. Users has to stay above 700.
        more << users.at(700);
        dialog->setChoice(more);
        vx::bench::paintNow(dialog);
        tick = std::min(tick, msSince(t));
        // The dialog is built without a parent that would free it, so each run deletes its own,
        // after the heap and widget figures are taken.
        delete dialog;
    }
    std::printf("    reading the rows alone:            %9.2f ms\n", read);
    line("open to first paint:", open, read);
    line("one tick:", tick, read);
    std::printf("    heap held by the dialog:           %9ld kB, %d widgets\n", held, widgets);
}

void benchItemPicker(vx::data::DBHelper &db)
{
    std::printf("supply item picker in cards, %d items\n", Items);
    double read = 1e18, open = 1e18, key = 1e18, back = 1e18;
    long held = 0;
    int widgets = 0;
    for (int run = 0; run < Runs; ++run) {
        QList<OrderMatHangModel> items = readItems(db, read);
        // Read with the rows already in memory, so held counts what the picker adds on top of
        // them.
        const long before = vx::bench::heapKb();
        QElapsedTimer t;
        t.start();
        auto *picker = new vx::orders::OrderItemPicker(
            vx::orders::OrderPickerModel::Mode::Cards, std::move(items), {});
        picker->resize(480, 800);
        picker->show();
        vx::bench::paintNow(picker);
        open = std::min(open, msSince(t));
        held = vx::bench::heapKb() - before;
        widgets = widgetsUnder(picker);
        t.restart();
        picker->searchField()->setText(QStringLiteral("loại 1"));
        vx::bench::paintNow(picker);
        key = std::min(key, msSince(t));
        t.restart();
        picker->searchField()->setText(QString());
        vx::bench::paintNow(picker);
        back = std::min(back, msSince(t));
        delete picker;
    }
    std::printf("    reading the rows alone:            %9.2f ms\n", read);
    line("open to first paint:", open, read);
    line("keystroke (\"loại 1\"):", key, read);
    line("search emptied (all shown):", back, read);
    std::printf("    heap held by the picker:           %9ld kB, %d widgets\n", held, widgets);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    QList<vx::data::ColumnMap> rows;
    for (int i = 0; i < Items; ++i) {
        OrderMatHangModel m;
        // Padded to five digits: i = 42 gives VT00042, and that item's name ends in "loại 42 khổ
        // 8", since 42 % 17 is 8.
        m.itemId = QStringLiteral("VT%1").arg(i, 5, 10, QLatin1Char('0'));
        m.ten = QStringLiteral("Vật tư vệ sinh loại %1 khổ %2").arg(i).arg(i % 17);
        m.donVi = QStringLiteral("Cái");
        m.donGia = 1000 + i;
        m.phanLoai = QStringLiteral("Nhóm %1").arg(i % 9);
        rows.append(vx::data::writeRecord(m));
    }
    // One fill serves the three benchmarks, each of which reads the rows again on every run.
    vx::bench::fillTable(db, QStringLiteral("ordermathang"), rows);
    // The lambda's string is a temporary that lasts until printf returns, so c_str() stays valid
    // for the call. readLine() keeps the line's newline, and the fallback text brings its own.
    std::printf("load: %s", [] {
        QFile f(QStringLiteral("/proc/loadavg"));
        return f.open(QIODevice::ReadOnly) ? f.readLine().toStdString() : std::string("?\n");
    }().c_str());
    benchDropdown(db);
    benchMultiSelect(db);
    benchItemPicker(db);
    return 0;
}
