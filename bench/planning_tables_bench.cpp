// The work-report tabs ("Của tôi", "Được chia sẻ") and the work-plan tables
// over 5,000 records each (half the user's own, half shared with the user by
// 40 others): time from the rows in hand to the first paint, a change that
// redraws (a project pick on the report screen, an author and a cleared
// filter on the plan screen), each with its ratio to reading the same rows
// from SQLite alone, the heap the screen holds above its rows and its
// widgets. "items" is the tables' former path, kept here as it was: an item
// per cell, then Qt's fit over every cell, rebuilt on every redraw.
// Prints the best of several runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>

#include "bench_home.h"
#include "bench_lists.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "projects/planning/plan_rules.h"
#include "projects/planning/plan_table_cells.h"
#include "projects/planning/projectplan.h"
#include "projects/planning/projectworkreport.h"
#include "projects/planning/work_report_topics.h"
#include "session/user_credentials.h"

namespace {

// Even-numbered rows are the user's own and odd ones are shared, so each side of a screen gets
// 2,500.
constexpr int Rows = 5000;
constexpr int Runs = 5;
// Both the author of the user's own rows and the account that main signs in. They must be the same
// name for the screens to split the rows as the item tables do.
const QString Me = QStringLiteral("giamsat0");

using Record = vx::data::BaocaoModel;

// Builds the same rows for both screens, apart from the prefix of the id and the fields that tell
// plans from reports. Plan 7, for example, is dated 2024-01-08 at 13:30, belongs to project 7, is
// unplanned and still waits for approval.
QList<vx::data::ColumnMap> records(bool plans)
{
    static const char *topics[] = { "Họp GS", "Kiểm tra dự án", "Tương tác: Vật tư", "Nghiệm thu", "Đề xuất" };
    QList<vx::data::ColumnMap> rows;
    const QDate first(2024, 1, 1);
    for (int i = 0; i < Rows; ++i) {
        // Other people's rows name the user in ChiaSe, which is what puts them on the shared side.
        const bool mine = i % 2 == 0;
        vx::data::ColumnMap b;
        b.append(QStringLiteral("UID"), QStringLiteral("%1%2").arg(plans ? "KH" : "BC").arg(i));
        // The dates cover 300 days, from 2024-01-01 to 2024-10-26, and then start again: row 300
        // has the date of row 0.
        b.append(QStringLiteral("Ngay"), QString(first.addDays(i % 300).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z")));
        // The hours run from 06 to 17, padded to two digits.
        b.append(QStringLiteral("Gio"), QStringLiteral("%1:30").arg(6 + i % 12, 2, 10, QLatin1Char('0')));
        b.append(QStringLiteral("NguoiDung"), mine ? Me : QStringLiteral("giamsat%1").arg(1 + i % 40));
        b.append(QStringLiteral("BoPhan"), QStringLiteral("Tòa nhà Sông Hồng %1").arg(i % 50));
        b.append(QStringLiteral("ChiaSe"), mine ? QStringLiteral("truongdv") : QString(Me + QStringLiteral(",truongdv")));
        if (plans) {
            b.append(QStringLiteral("PhanLoai"), i % 3 ? QStringLiteral("Sáng") : QStringLiteral("Cả ngày"));
            // Every fifth plan has a two-line text, so row heights differ and the fit over the
            // rows has real work to do.
            b.append(QStringLiteral("MoTaChung"), i % 5 == 0
                    ? QStringLiteral("- Kiểm tra vệ sinh tầng %1, hành lang, sảnh chính và thang máy\n- Họp với quản lý tòa nhà").arg(i % 30)
                    : QStringLiteral("- Kiểm tra ca sáng tầng %1").arg(i % 30));
            b.append(QStringLiteral("Nhom"), QStringLiteral("Kế hoạch"));
            // The same rows are unplanned and undecided, those whose number divides by 7, so these
            // two columns change together.
            b.append(QStringLiteral("PhatSinh"), i % 7 == 0 ? QStringLiteral("Có") : QStringLiteral("Không"));
            b.append(QStringLiteral("XetDuyet"), i % 7 == 0 ? QStringLiteral("Chưa duyệt") : QStringLiteral("Đồng ý"));
        } else {
            // The topics are UTF-8 bytes in the source and must be decoded as such.
            b.append(QStringLiteral("PhanLoai"), QString::fromUtf8(topics[i % 5]));
            b.append(QStringLiteral("MoTaChung"), QStringLiteral("Sàn sảnh tầng %1 còn vết bẩn sau ca sáng").arg(i % 30));
            b.append(QStringLiteral("Nhom"), QStringLiteral("Báo cáo"));
            b.append(QStringLiteral("PhatSinh"), QStringLiteral("Không"));
        }
        rows.append(b);
    }
    return rows;
}

// findChildren returns only what lies inside a table, so 1 is added for the table itself.
qsizetype widgetsOf(const QList<QTableView *> &tables)
{
    qsizetype n = 0;
    for (QTableView *t : tables)
        n += t->findChildren<QWidget *>().size() + 1;
    return n;
}

// The former report table fill, as it was.
void itemsFillReports(QTableWidget *table, const QList<Record> &rows)
{
    // Nothing is reused between redraws. The old items are deleted and the rows dropped, then five
    // new items are made for each report, which is the cost this path is here to show.
    table->clearContents();
    table->setRowCount(0);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const Record &report = rows.at(r);
        const QStringList cells { report.ngay.toDay() + QLatin1Char(' ') + report.gio, report.boPhan,
            vx::planning::workReportTopicIcon(report.phanLoai) + QStringLiteral("  ") + report.phanLoai,
            report.nguoiDung };
        // setItem hands the item to the table, which deletes it on the next clear or with itself.
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        auto *details = new QTableWidgetItem(QStringLiteral("Chi tiết"));
        details->setForeground(QColor(0x1E, 0x88, 0xE5));
        // Each row makes its own copy of the table's font in order to set the size of the link.
        QFont linkFont = table->font();
        linkFont.setPixelSize(13);
        details->setFont(linkFont);
        details->setTextAlignment(Qt::AlignCenter);
        table->setItem(r, 4, details);
    }
    // The fit reads the items' contents, so it has to follow the fill. The project column is then
    // held to 260 pixels, so that long names cannot widen it further.
    table->resizeColumnsToContents();
    table->setColumnWidth(1, std::min(table->columnWidth(1), 260));
}

// The former plan table fill, as it was.
void itemsFillPlans(QTableWidget *table, const QList<Record> &rows, bool mine)
{
    table->clearContents();
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const Record &plan = rows.at(r);
        // Only shared plans take a colour from their approval state; the user's own rows stay
        // transparent.
        const QColor tint = mine ? QColor(Qt::transparent) : vx::planning::planStatusTint(plan.xetDuyet);
        // Column 0 has no text. Its item carries the background and a mark, 2 for an unplanned
        // plan and 1 for any other.
        auto *leadItem = new QTableWidgetItem;
        leadItem->setBackground(tint);
        leadItem->setData(vx::planning::PlanMarkRole, plan.phatSinh == vx::planning::PlanUnplanned ? 2 : 1);
        table->setItem(r, 0, leadItem);
        QStringList cells;
        // The author column exists only in the shared table and moves the columns after it one
        // place to the right.
        if (!mine)
            cells << plan.nguoiDung;
        cells << vx::planning::planDay(plan).toString(QStringLiteral("dd/MM/yyyy")) << plan.phanLoai
              << plan.boPhan << plan.moTaChung << plan.phatSinh << plan.xetDuyet;
        for (int c = 0; c < cells.size(); ++c) {
            // The cells start at column 1, because the mark has column 0.
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setBackground(tint);
            table->setItem(r, c + 1, item);
        }
        if (!mine) {
            auto *item = new QTableWidgetItem;
            item->setBackground(tint);
            // A shared row has seven cells in columns 1 to 7, so this lands in column 8, the last
            // of the nine headings. The item holds no text, only whether the plan still needs a
            // decision.
            table->setItem(r, int(cells.size()) + 1, item);
            item->setData(vx::planning::PlanDecisionRole, vx::planning::planNeedsDecision(plan));
        }
    }
    table->resizeColumnsToContents();
    // The detail text is at 4 after mark, date, time and project; the author column makes that 5
    // in the shared table.
    const int detailColumn = mine ? 4 : 5;
    table->setColumnWidth(detailColumn, std::min(table->columnWidth(detailColumn), 320));
    // Must come after the width cap: wrapped text gets taller as its column gets narrower, so
    // heights fitted earlier would not match.
    table->resizeRowsToContents();
}

// Makes an empty table with headings that can be neither edited nor selected. Filling it is left
// to the two functions above, so that creating the table stays out of the timings.
QTableWidget *itemsTable(QWidget *parent, const QStringList &headings, bool wrap)
{
    auto *table = new QTableWidget(parent);
    table->setColumnCount(int(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(wrap);
    table->setStyleSheet(QStringLiteral(
        "QTableWidget { border: none; font-size: 13px; gridline-color: #EEEEEE; }"
        " QHeaderView::section { background: #FAFAFA; border: none; border-bottom: 1px solid"
        " #E0E0E0; padding: 8px; font-weight: bold; font-size: 13px; }"));
    return table;
}

struct Figures {
    // Huge starting times let the first run win the comparison. The memory and the widget count
    // are simply those of the last run.
    double paint = 1e18, change = 1e18;
    double heldMb = 0;
    qsizetype widgets = 0;
    void print(const char *name, double read) const
    {
        // Both ratios use the same read time. The cast is there because the width of qsizetype
        // depends on the platform, while the format expects a long long.
        std::printf("  %-6s rows to first paint %8.2f ms (%.2f x read)  a change %8.2f ms (%.2f x read)"
                    "  heap above the rows %6.2f MB  widgets %lld\n",
            name, paint, paint / read, change, change / read, heldMb, (long long)widgets);
    }
};

// Lets the screen's own opening reads and sends end before it is timed.
void settle(int ms)
{
    // Waits a fixed time and does not ask whether the work has ended. Events are handled for as
    // long as it lasts, so timers and replies due within it are served.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

double readMs(vx::data::DBHelper &db, const QList<vx::data::ColumnMap> &rows, QList<Record> *out)
{
    // Replaces the whole table, so the rows of one screen never mix with those of the other. The
    // write happens before the clock starts, and only the read is measured. The caller gets the
    // rows of the last read.
    vx::bench::waitFor(db.replaceTable(QStringLiteral("baocao"), rows));
    return vx::bench::bestMs(Runs, [&] { *out = vx::bench::waitFor(db.getAllBaocao()); });
}

void reports(vx::data::DBHelper &db)
{
    QList<Record> rows;
    // These rows stay in memory for the whole function and are given to both paths, so neither
    // pays for a read of its own.
    const double read = readMs(db, records(false), &rows);
    // The screen opens on an empty table: its rows come in by hand.
    vx::bench::waitFor(db.replaceTable(QStringLiteral("baocao"), {}));
    Figures items, model;
    for (int run = 0; run < Runs; ++run) {
        {
            // Each path has its own block, so its window and tables are gone before the other path
            // takes its heap baseline.
            QMainWindow window;
            window.resize(1100, 860);
            auto *box = new QWidget(&window);
            window.setCentralWidget(box);
            const QStringList headings { QStringLiteral("Ngày"), QStringLiteral("Dự án"),
                QStringLiteral("Chủ đề"), QStringLiteral("Người tạo"), QStringLiteral("Trạng thái") };
            QTableWidget *mine = itemsTable(box, headings, true);
            QTableWidget *shared = itemsTable(box, headings, true);
            // The tables lie on top of each other with the shared one hidden, like the pages of a
            // tab widget: both are filled, but only one is painted.
            mine->setGeometry(0, 0, 1100, 800);
            shared->setGeometry(0, 0, 1100, 800);
            shared->hide();
            window.show();
            // A first paint of the empty window keeps showing and styling it out of both the time
            // and the heap figure.
            vx::bench::paintNow(&window);
            const double heap = vx::bench::heapMb();
            QElapsedTimer t;
            t.start();
            // Covers what a redraw costs: picking the rows for each side, filling both tables and
            // painting.
            const auto fill = [&] {
                itemsFillReports(mine, vx::planning::workReportRows(rows, Me, true));
                itemsFillReports(shared, vx::planning::workReportRows(rows, Me, false));
                vx::bench::paintNow(&window);
            };
            fill();
            items.paint = std::min(items.paint, vx::bench::elapsedMs(t));
            items.heldMb = vx::bench::heapMb() - heap;
            t.restart();
            fill(); // every redraw did the same
            items.change = std::min(items.change, vx::bench::elapsedMs(t));
            items.widgets = widgetsOf({ mine, shared });
        }
        {
            QMainWindow window;
            window.resize(1100, 860);
            // Set as the central widget below, so the window owns the screen and deletes it at the
            // end of the block.
            auto *screen = new ProjectWorkReport(QStringLiteral("Tất cả"), QStringLiteral("VX-QA"));
            window.setCentralWidget(screen);
            window.show();
            settle(400);
            vx::bench::paintNow(&window);
            const double heap = vx::bench::heapMb();
            QElapsedTimer t;
            t.start();
            screen->showReports(rows);
            vx::bench::paintNow(&window);
            model.paint = std::min(model.paint, vx::bench::elapsedMs(t));
            model.heldMb = vx::bench::heapMb() - heap;
            t.restart();
            // This project is on rows 3, 53, 103 and so on, 100 in all. These are odd numbers, so
            // the rows all come from other people.
            screen->selectProject(QStringLiteral("Tòa nhà Sông Hồng 3"));
            vx::bench::paintNow(&window);
            model.change = std::min(model.change, vx::bench::elapsedMs(t));
            model.widgets = widgetsOf({ screen->table(true), screen->table(false) });
            // Even after the pick the two tabs together must hold all 5,000 records. A mismatch is
            // only reported and the run continues.
            if (screen->tabRows(true).size() + screen->tabRows(false).size() != Rows)
                std::printf("wrong rows\n");
        }
    }
    std::printf("work reports, %d rows (%d mine, %d shared), read %.2f ms, best of %d\n", Rows, Rows / 2,
        Rows / 2, read, Runs);
    items.print("items", read);
    model.print("model", read);
}

// Follows the same steps as reports, with the shared side as the visible one and a change made of
// two redraws.
void plans(vx::data::DBHelper &db)
{
    QList<Record> rows;
    const double read = readMs(db, records(true), &rows);
    const QString author = QStringLiteral("giamsat7");
    Figures items, model, range;
    for (int run = 0; run < Runs; ++run) {
        {
            QMainWindow window;
            window.resize(1200, 900);
            auto *box = new QWidget(&window);
            window.setCentralWidget(box);
            QTableWidget *mine = itemsTable(box,
                { QString(), QStringLiteral("Ngày"), QStringLiteral("Thời gian"), QStringLiteral("Dự án"),
                    QStringLiteral("Chi tiết"), QStringLiteral("Phát sinh"), QStringLiteral("Trạng thái") },
                true);
            QTableWidget *shared = itemsTable(box,
                { QString(), QStringLiteral("Người dùng"), QStringLiteral("Ngày"), QStringLiteral("Thời gian"),
                    QStringLiteral("Dự án"), QStringLiteral("Chi tiết"), QStringLiteral("Phát sinh"),
                    QStringLiteral("Trạng thái"), QStringLiteral("Xét duyệt") },
                true);
            for (QTableWidget *t : { mine, shared }) {
                auto *cells = new vx::planning::PlanTableCells(t, QPixmap(20, 20), QPixmap(20, 20), QIcon());
                // Column 0 carries the mark. The last column, 8 in the shared table, carries the
                // decision; the user's own table has none and passes -1.
                cells->setColumns(0, t == shared ? t->columnCount() - 1 : -1);
                t->setGeometry(0, 0, 1200, 600);
            }
            // Here the shared table is the one painted, unlike in reports.
            mine->hide();
            window.show();
            vx::bench::paintNow(&window);
            const double heap = vx::bench::heapMb();
            QElapsedTimer t;
            t.start();
            // Selected inside the timed part, then kept so that the filter change below starts
            // from it without selecting again.
            const QList<Record> sharedRows = vx::planning::planSelection(rows, Me, false);
            itemsFillPlans(mine, vx::planning::planSelection(rows, Me, true), true);
            itemsFillPlans(shared, sharedRows, false);
            vx::bench::paintNow(&window);
            items.paint = std::min(items.paint, vx::bench::elapsedMs(t));
            items.heldMb = vx::bench::heapMb() - heap;
            // A filter change rebuilt both tables.
            t.restart();
            itemsFillPlans(mine, vx::planning::planSelection(rows, Me, true), true);
            itemsFillPlans(shared, vx::planning::planFiltered(sharedRows, { author, {}, {} }), false);
            vx::bench::paintNow(&window);
            itemsFillPlans(mine, vx::planning::planSelection(rows, Me, true), true);
            itemsFillPlans(shared, sharedRows, false);
            vx::bench::paintNow(&window);
            // Two full redraws were timed together, so half of it is the cost of one.
            items.change = std::min(items.change, vx::bench::elapsedMs(t) / 2);
            items.widgets = widgetsOf({ mine, shared });
        }
        {
            QMainWindow window;
            window.resize(1200, 900);
            auto *screen = new ProjectPlan(QStringLiteral("VX-DV"));
            window.setCentralWidget(screen);
            window.show();
            // Done before the wait and the first paint, so switching tabs is not part of the
            // measured time.
            screen->tabs()->setCurrentIndex(1);
            settle(400);
            vx::bench::paintNow(&window);
            const double heap = vx::bench::heapMb();
            QElapsedTimer t;
            t.start();
            screen->showPlans(rows);
            vx::bench::paintNow(&window);
            model.paint = std::min(model.paint, vx::bench::elapsedMs(t));
            model.heldMb = vx::bench::heapMb() - heap;
            t.restart();
            screen->setAuthorFilter(author);
            vx::bench::paintNow(&window);
            screen->clearFilters();
            vx::bench::paintNow(&window);
            // Setting the filter and clearing it are two changes, each with a paint, so the time
            // is halved as in the items path.
            model.change = std::min(model.change, vx::bench::elapsedMs(t) / 2);
            model.widgets = widgetsOf({ screen->mineTable(), screen->sharedTable() });
            // With the filters cleared, the shared side must be back to its 2,500 plans.
            if (screen->sharedRows().size() != Rows / 2)
                std::printf("wrong rows\n");
        }
    }
    std::printf("work plans, %d rows (%d mine, %d shared), read %.2f ms, best of %d;"
                " a change: an author picked, then the filter cleared (each)\n",
        Rows, Rows / 2, Rows / 2, read, Runs);
    items.print("items", read);
    model.print("model", read);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Turns off the application's own log categories, so that writing messages does not add to the
    // timings.
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    // The account must be in place before either screen is built, since the rows are divided by
    // this user name. waitFor returns once the coroutine has finished.
    vx::bench::waitFor([]() -> QCoro::Task<> {
        UserCredentials *credentials = co_await UserCredentials::instance();
        const QString user = Me, password = QStringLiteral("x");
        co_await credentials->setCredentials(user, password);
    }());
    // The order is free: each function writes its own rows over the table before it reads them.
    reports(db);
    plans(db);
    return 0;
}
