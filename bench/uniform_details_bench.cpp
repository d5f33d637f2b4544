// Three line lists of one order, 5,000 lines each (Release build):
//  - lines: a draft uniform order's lines (the details page): the rows in
//    hand to the first paint, and a refresh (read, convert, show) to paint;
//  - approvers: the approvers' details of one uniform order: the tap's read
//    and the dialog up to its first paint;
//  - removal: the supply order's removal chooser over the lines the screen
//    holds: open to first paint, and a tick to its repaint;
//  - detail: the supply order's detail screen with those lines: making it
//    to its first paint, a reload to paint, a page down.
// "approvers-widgets" and "removal-widgets" build the same two dialogs the
// way they were built before they were painted (a card of labels, a tick box
// per line), for the figures before the change.
// Each against reading the same rows from SQLite alone; the heap the screen
// holds above the rows; the widgets it holds. Best of several runs.
//
//   uniform_details_bench [lines|approvers|removal|detail|approvers-widgets|removal-widgets|all] [rows] [runs] [folder]
// With a folder, each screen is saved there as a PNG once it shows.
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QDialog>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <utility>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_wait.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/models/orders_models.h"
#include "projects/orders/dongphucmanager.h"
#include "projects/orders/order_detail_screen.h"
#include "projects/orders/orderdetailsdialog.h"
#include "core/money_text.h"
#include "projects/orders/uniform_store.h"
#include "ui/barrier_dialog.h"
#include "ui/plain_label.h"

namespace {

using vx::data::ColumnMap;

// Every section reads these two. main sets them from the command line before anything runs and
// keeps both at 1 or more, so the timing loops run at least once and a wait for "Rows lines"
// cannot be met by a list that is still empty.
int Rows = 5000, Runs = 5;
// Empty means no pictures; shoot then returns before it touches the widget.
QString shotFolder;

// Taken from nanoseconds to keep the fraction: 1,234,567 ns gives 1.234567 ms, where whole
// milliseconds would hide most of a fast repaint.
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Three passes, as handling one event can post another. The count is fixed, so this does not wait
// for work that ends later; waitUntil does that.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Tests the condition before the first pass, so one that already holds costs nothing. There is no
// time limit: the work that makes it true has to be under way, or be started by the events handled
// here.
template <class F> void waitUntil(F &&done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Called only after a figure has been taken, and before the clock is restarted for the next one,
// because the event passes, the extra painting and the PNG writing would otherwise be counted.
void shoot(QWidget *w, const char *name)
{
    if (shotFolder.isEmpty())
        return;
    settle();
    w->grab().save(shotFolder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Blocks until the batch insert is done, so a section that seeds its rows and then reads them
// finds them all.
void insert(const char *table, const QList<ColumnMap> &rows)
{
    vx::bench::waitFor(vx::data::DBHelper::instance().transactionalBatchInsert(QString::fromLatin1(table), rows));
}

// Calls read afresh in each run and keeps the smallest time, since other work on the machine can
// only add to a run. 1e18 is just a start above any real time.
template <class F> double bareRead(F &&read)
{
    double best = 1e18;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor(read());
        best = std::min(best, msSince(t));
    }
    return best;
}

// The ratio is ours over bare: 30 ms against a bare read of 10 ms prints 3.00. Sections with
// different baselines therefore cannot be compared by ratio alone.
void printRow(const char *what, double ours, double bare)
{
    std::printf("  %-40s %9.1f ms   ratio to the bare read %6.2f\n", what, ours, ours / bare);
}

// Seeds order DP0 for both the lines and the approvers sections; main calls it once even when both
// run. The rows differ on purpose in what they carry: row 0 has a note and no shoe kind, row 1 has
// shoes and no note, so cards and rows of different heights occur.
void storeUniformLines()
{
    QList<ColumnMap> rows;
    for (int i = 0; i < Rows; ++i)
        rows.append(ColumnMap { { "UID", QStringLiteral("CT%1").arg(i) }, { "OrderUID", QStringLiteral("DP0") },
            { "MaCN", QStringLiteral("NV%1").arg(10000 + i) }, { "Ten", QStringLiteral("Nguyễn Văn Nhân viên %1").arg(i) },
            { "GioiTinh", i % 2 ? QStringLiteral("Nam") : QStringLiteral("Nữ") },
            { "LoaiAo", QStringLiteral("Áo sơ mi trắng") }, { "SizeAo", QStringLiteral("M") },
            { "LoaiQuan", QStringLiteral("Quần tây đen") }, { "SizeQuan", QStringLiteral("L") },
            { "LoaiGiay", i % 3 ? QStringLiteral("Giày bảo hộ") : QString() }, { "SizeGiay", QStringLiteral("41") },
            { "GhiChu", i % 4 ? QString() : QStringLiteral("Ghi chú %1: đổi size khi nhận").arg(i) } });
    insert("chitietdp", rows);
    insert("dongphuc", { ColumnMap { { "UID", QStringLiteral("DP0") }, { "NguoiDung", QStringLiteral("giamsat1") },
                           { "BoPhan", QStringLiteral("Tòa nhà Hoa Sen") }, { "PhanLoai", QStringLiteral("Nhân viên mới") },
                           { "TrangThai", QStringLiteral("Gửi") }, { "Thang", QStringLiteral("2026-12-01T00:00:00.000") },
                           { "XuLy", QStringLiteral("Chưa xử lý") } } });
}

// The order as the screens receive it, built in memory rather than read back, so no read of it
// enters the timings. Its uid must stay DP0, the OrderUID of the seeded lines. Only the status
// varies: a draft for the details page, a sent order for the approvers.
DongPhucModel uniformOrder(const char *status)
{
    DongPhucModel o;
    o.uid = QStringLiteral("DP0");
    o.nguoiDung = QStringLiteral("giamsat1");
    o.boPhan = QStringLiteral("Tòa nhà Hoa Sen");
    o.phanLoai = QStringLiteral("Nhân viên mới");
    o.trangThai = QString::fromUtf8(status);
    o.xuLy = QStringLiteral("Chưa xử lý");
    return o;
}

// Reads the whole table with no filter by order. That matches what the screens show because
// storeUniformLines gives every line to DP0; seeding lines of a second order would make this
// baseline too large.
double readUniformLines()
{
    return bareRead([] { return vx::data::DBHelper::instance().query(QStringLiteral("chitietdp")); });
}

// The approvers' details as they were built before: a card of labels per line.
QLabel *oldLabel(const QString &text, QWidget *parent, int pixelSize = 14, bool bold = false)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    // A wrapping label's height depends on its width, so the layouts must ask each label for its
    // height at the width it gets. With thousands of labels that is part of the cost being
    // measured.
    label->setWordWrap(true);
    return label;
}

// The text is markup, so both parts are escaped; a value such as "A<B" would otherwise be read as
// a tag. Both go into one arg call, which fills the two places in a single pass, so a "%2" inside
// the label is left as text. The fixed 80 pixel cell lines the values up across separate labels.
QLabel *oldDetail(const QString &label, const QString &value, QWidget *parent)
{
    auto *l = vx::ui::plainLabel(QStringLiteral("<table><tr><td width=\"80\" style=\"font-weight:500\">%1:</td>"
                                                 "<td>%2</td></tr></table>")
                                     .arg(label.toHtmlEscaped(), value.toHtmlEscaped()),
        parent);
    // Set outright, so the table is drawn as markup whatever format plainLabel chose.
    l->setTextFormat(Qt::RichText);
    return l;
}

// Builds every card at once, whether or not it is in view. A line with shirt, trousers and shoes
// but no note costs a frame, two head labels and three detail labels: six widgets, so 5,000 such
// lines make 30,000. The dialog has no parent here; the caller shows it through the navigator and
// deletes it.
QDialog *oldApproverDetails(const DongPhucModel &order, const QList<ChiTietDPModel> &lines)
{
    auto *dialog = new vx::ui::BarrierDialog;
    // benchApprovers waits for a dialog of this name on the top route, so the name has to match
    // the one tested there.
    dialog->setObjectName(QStringLiteral("adminDetails"));
    dialog->setMinimumSize(460, 420);
    auto *outer = new QVBoxLayout(dialog);
    outer->addWidget(oldLabel(QStringLiteral("Chi tiết đơn hàng"), dialog, 18, true));
    auto *scroll = new QScrollArea(dialog);
    // Lets the content follow the viewport's width, so the labels wrap instead of running off to
    // the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(oldLabel(QStringLiteral("Bộ phận: ") + order.boPhan, content));
    column->addWidget(oldLabel(QStringLiteral("Phân loại: ") + order.phanLoai, content));
    column->addWidget(oldLabel(QStringLiteral("Người dùng: ") + order.nguoiDung, content));
    column->addWidget(oldLabel(QStringLiteral("Trạng thái: ") + order.trangThai.value_or(QString()), content));
    column->addWidget(oldLabel(QStringLiteral("Xử lý: ") + order.xuLy.value_or(QString()), content));
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(oldLabel(QStringLiteral("Danh sách hàng:"), content, 14, true));
    for (const ChiTietDPModel &l : lines) {
        auto *card = new QFrame(content);
        card->setObjectName(QStringLiteral("lineCard"));
        // The selector names the card because QLabel is itself a QFrame: a plain QFrame rule would
        // draw the border and background round each label inside too.
        card->setStyleSheet(QStringLiteral(
            "QFrame#lineCard{background:#FAFAFA;border:1px solid #E0E0E0;border-radius:6px;}"));
        auto *cardColumn = new QVBoxLayout(card);
        auto *first = new QHBoxLayout;
        first->addWidget(oldLabel(l.ten.value_or(QString()), card, 14, true), 1);
        first->addWidget(oldLabel(QStringLiteral("Mã NV: ") + l.maCN.value_or(QString()), card));
        cardColumn->addLayout(first);
        // Pairs each garment's heading with its kind and size. The kind decides whether a row
        // appears; a missing size only leaves the end blank. Kind "Áo sơ mi trắng" with size "M"
        // reads "Áo: Áo sơ mi trắng - Size M".
        const std::pair<const char *, std::pair<std::optional<QString>, std::optional<QString>>> garments[]
            = { { "Áo", { l.loaiAo, l.sizeAo } }, { "Quần", { l.loaiQuan, l.sizeQuan } },
                  { "Giày", { l.loaiGiay, l.sizeGiay } }, { "Khác", { l.loaiKhac, l.sizeKhac } } };
        for (const auto &[label, kindSize] : garments)
            if (kindSize.first)
                cardColumn->addWidget(oldDetail(QString::fromUtf8(label),
                    *kindSize.first + QStringLiteral(" - Size ") + kindSize.second.value_or(QString()), card));
        // A note must be present and not empty, whereas a garment's kind need only be present.
        if (l.ghiChu && !l.ghiChu->isEmpty())
            cardColumn->addWidget(oldDetail(QStringLiteral("Ghi chú"), *l.ghiChu, card));
        column->addWidget(card);
    }
    column->addStretch(1);
    // Set once the column is filled, and it hands content, made without a parent, to the scroll
    // area, which then owns it.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const char *text : { "Duyệt", "Từ chối", "Đóng" })
        buttons->addWidget(new QPushButton(QString::fromUtf8(text), dialog));
    outer->addLayout(buttons);
    return dialog;
}

// The removal chooser as it was built before: a tick box per line.
QDialog *oldRemovalDialog(QWidget *window, const QList<OrderChiTietModel> &lines)
{
    auto *dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("removeItemsDialog"));
    // Leaves 80 pixels of the window's width free but never goes under 420: a window 1000 wide
    // gives 920, one of 450 gives 420.
    dialog->resize(std::max(420, window->width() - 80), 420);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(vx::ui::plainLabel(QStringLiteral("Xoá vật tư"), dialog));
    column->addWidget(vx::ui::plainLabel(QStringLiteral("Chọn vật tư cần xoá:"), dialog));
    auto *scroll = new QScrollArea(dialog);
    scroll->setFixedHeight(300);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    for (const OrderChiTietModel &l : lines) {
        auto *box = new QCheckBox(list);
        box->setText(l.ten.value_or(QStringLiteral("Không có tên")) + QLatin1Char('\n') + QStringLiteral("SL: ")
            + vx::decimalText(l.soLuong.value_or(0.0)) + QLatin1Char(' ') + l.donVi.value_or(QString())
            + QStringLiteral(" - ") + vx::moneyText(l.thanhTien.value_or(0)));
        box->setProperty("uid", l.uid);
        rows->addWidget(box);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton(QStringLiteral("Huỷ"), dialog));
    buttons->addWidget(new QPushButton(QStringLiteral("Xoá"), dialog));
    column->addLayout(buttons);
    return dialog;
}

// Each run makes a new dialog, times it to its first paint, then times a refresh of that same
// dialog before deleting it. The smaller dialog at the end is not timed; it only supplies a widget
// count to compare with.
void benchLines()
{
    const double bare = readUniformLines();
    // Read once, outside the clock and before the heap is noted, so neither the first paint's time
    // nor the heap figure includes reading these rows.
    const QList<ChiTietDPModel> lines
        = vx::bench::waitFor(vx::data::DBHelper::instance().getChiTietDPByOrderUID(QStringLiteral("DP0")));
    // Times keep the smallest run and so start huge; the heap keeps the largest and starts at
    // zero.
    double shown = 1e18, refreshed = 1e18, held = 0;
    qsizetype widgets = 0, fewWidgets = 0;
    for (int run = 0; run < Runs; ++run) {
        const double heap0 = vx::bench::heapMb();
        QElapsedTimer t;
        t.start();
        auto *d = new OrderDetailsDialog(uniformOrder("Nháp"), lines, {});
        d->resize(1000, 760);
        d->show();
        // The pass delivers the pending show and layout events; repaint then paints at once rather
        // than queuing an update, so the clock stops after real painting.
        QApplication::processEvents();
        d->repaint();
        shown = std::min(shown, msSince(t));
        held = std::max(held, vx::bench::heapMb() - heap0);
        // Counts descendants at all depths, without the dialog itself.
        widgets = d->findChildren<QWidget *>().size();
        if (run == 0)
            shoot(d, "uniform-lines");
        t.restart();
        vx::bench::waitFor(d->refreshDetails());
        QApplication::processEvents();
        d->repaint();
        refreshed = std::min(refreshed, msSince(t));
        // Removed before the next run notes its starting heap, with passes for any events left
        // over; otherwise this dialog would be part of that start.
        delete d;
        settle();
    }
    {
        // The same page with five lines, or fewer if there are not five. If both counts come out
        // equal, the number of widgets does not grow with the lines.
        auto *d = new OrderDetailsDialog(uniformOrder("Nháp"), lines.mid(0, 5), {});
        d->resize(1000, 760);
        d->show();
        settle();
        fewWidgets = d->findChildren<QWidget *>().size();
        delete d;
    }
    std::printf("lines of one draft uniform order, %d lines, best of %d\n", Rows, Runs);
    std::printf("  reading the table alone:                 %9.1f ms\n", bare);
    printRow("rows in hand to first paint:", shown, bare);
    printRow("refresh (read, convert) to paint:", refreshed, bare);
    // The casts make the qsizetype counts match %lld.
    std::printf("  widgets: %lld (5 lines: %lld); heap held above the rows: %.1f MB\n", (long long)widgets,
        (long long)fewWidgets, held);
    // Output to a pipe or file is buffered, so this puts a finished section's figures out before
    // the next long one starts.
    std::fflush(stdout);
}

// One window and navigator serve all runs; only the dialog is new each time. Both ways include the
// read of the lines, so their totals can be set side by side.
void benchApprovers(bool before)
{
    const double bare = readUniformLines();
    QMainWindow window;
    auto *manager = new DongPhucManager;
    auto *nav = new vx::Navigator(manager);
    window.setCentralWidget(nav);
    window.resize(1000, 860);
    window.show();
    settle();
    double open = 1e18, held = 0;
    qsizetype widgets = 0;
    for (int run = 0; run < Runs; ++run) {
        const double heap0 = vx::bench::heapMb();
        QElapsedTimer t;
        t.start();
        if (before) {
            // As the tap did: the order's lines read, then the dialog built.
            const auto lines
                = vx::bench::waitFor(vx::data::DBHelper::instance().getChiTietDPByOrderUID(QStringLiteral("DP0")));
            nav->showDialog(oldApproverDetails(uniformOrder("Gửi"), lines));
        } else {
            vx::bench::waitFor(manager->showOrderDetails(uniformOrder("Gửi")));
        }
        QDialog *d = nullptr;
        // Until the dialog is up, the top route may hold another widget or none, so type, name and
        // visibility are all tested. The lambda writes d, which is thus the accepted dialog once
        // the loop ends.
        waitUntil([&] {
            d = qobject_cast<QDialog *>(nav->widgetOf(nav->topRoute()));
            return d && d->objectName() == QStringLiteral("adminDetails") && d->isVisible();
        });
        d->repaint();
        open = std::min(open, msSince(t));
        held = std::max(held, vx::bench::heapMb() - heap0);
        widgets = d->findChildren<QWidget *>().size();
        if (run == 0)
            shoot(d, before ? "uniform-approver-details-widgets" : "uniform-approver-details");
        // Closed first and given event passes, then deleted, so whatever reacts to the closing
        // still finds the dialog alive.
        d->reject();
        settle();
        delete d;
        settle();
    }
    std::printf("approvers' details of one uniform order%s, %d lines, best of %d\n",
        before ? " (the card widgets of before)" : "", Rows, Runs);
    std::printf("  reading the table alone:                 %9.1f ms\n", bare);
    printRow("tap (read included) to first paint:", open, bare);
    // Open 48 ms less bare 20 ms leaves 28 ms for building and painting. The two best times come
    // from separate runs, so the difference is held at zero or above.
    printRow("first paint after the rows:", std::max(0.0, open - bare), bare);
    std::printf("  widgets: %lld; heap held (rows included): %.1f MB\n", (long long)widgets, held);
    std::fflush(stdout);
}

// The lines of one supply order "O1" and the goods they name.
void storeSupplyLines()
{
    // exchange returns the old value while setting the new one: the first call gets false and
    // stores the rows, later calls get true and leave. The removal and detail sections both call
    // this, and under "all" they would otherwise insert the same UIDs twice.
    static bool stored = false;
    if (std::exchange(stored, true))
        return;
    QList<ColumnMap> rows;
    const char *goods[] = { "Nước lau sàn 5L", "Găng tay cao su", "Túi rác đen 60x80", "Khăn lau microfiber", "Bình xịt kính" };
    for (int i = 0; i < Rows; ++i)
        rows.append(ColumnMap { { "UID", QStringLiteral("L%1").arg(i) }, { "OrderID", QStringLiteral("O1") },
            { "ItemID", QStringLiteral("VT%1").arg(i % 200) },
            { "Ten", QStringLiteral("%1 (%2)").arg(QString::fromUtf8(goods[i % 5])).arg(i) },
            { "DonVi", QStringLiteral("Cái") }, { "SoLuong", 1.0 + i % 7 }, { "DonGia", 12000 + i % 90 * 100 },
            { "KhachTra", 0 }, { "ThanhTien", (1 + i % 7) * (12000 + i % 90 * 100) } });
    insert("orderchitiet", rows);
    insert("orders", { ColumnMap { { "OrderID", QStringLiteral("O1") }, { "Ngay", QStringLiteral("2026-12-01T08:00:00.000") },
                         { "TenDon", QStringLiteral("Đơn O1") }, { "BoPhan", QStringLiteral("Tòa A") },
                         { "NguoiDung", QStringLiteral("giamsat1") }, { "TrangThai", QStringLiteral("Nháp") },
                         { "DinhMuc", 1000000 }, { "TongTien", 0 } } });
    QList<ColumnMap> goodsRows;
    for (int i = 0; i < 200; ++i)
        goodsRows.append(ColumnMap { { "ItemId", QStringLiteral("VT%1").arg(i) },
            { "Ten", QString::fromUtf8(goods[i % 5]) }, { "DonVi", QStringLiteral("Cái") }, { "DonGia", 12000 },
            { "PhanLoai", QStringLiteral("Hóa chất") }, { "HinhAnh", QString() } });
    insert("ordermathang", goodsRows);
}

// The supply order screen is loaded once and stays under all runs; each run opens a chooser over
// the lines it already holds, so no read falls inside the timings.
void benchRemoval(bool before)
{
    storeSupplyLines();
    const double bare = bareRead([] { return vx::data::DBHelper::instance().query(QStringLiteral("orderchitiet")); });

    QMainWindow window;
    auto *screen = new vx::orders::OrderDetailScreen(QStringLiteral("O1"), vx::orders::OrderDetailScreen::Side::Ordering);
    auto *nav = new vx::Navigator(screen);
    window.setCentralWidget(nav);
    window.resize(1000, 860);
    window.show();
    QElapsedTimer loading;
    loading.start();
    // Both tests are needed: a screen that has not begun loading may also say it is not loading,
    // and only the line count shows that the rows have arrived.
    waitUntil([&] { return !screen->isLoading() && screen->lines().size() == Rows; });
    settle();
    std::printf("(the supply order screen itself took %.0f ms to load and show its lines)\n", msSince(loading));
    double open = 1e18, tick = 1e18, held = 0;
    qsizetype widgets = 0;
    for (int run = 0; run < Runs; ++run) {
        const double heap0 = vx::bench::heapMb();
        QElapsedTimer t;
        t.start();
        if (before)
            nav->showDialog(oldRemovalDialog(&window, screen->lines()));
        else
            screen->showDeleteItemsDialog();
        // Fetched without waiting, so both ways of opening must have the dialog on the top route
        // by the time they return.
        auto *d = qobject_cast<QDialog *>(nav->widgetOf(nav->topRoute()));
        QApplication::processEvents();
        d->repaint();
        open = std::min(open, msSince(t));
        held = std::max(held, vx::bench::heapMb() - heap0);
        widgets = d->findChildren<QWidget *>().size();
        if (run == 0)
            shoot(d, before ? "supply-removal-widgets" : "supply-removal");
        // A tick on the first line: a press and release at its middle.
        QWidget *target = d->childAt(QPoint(40, d->height() / 3));
        if (target) {
            // The spot is given in the dialog's coordinates, but a mouse event carries the
            // position within the widget that receives it. In a dialog 420 high it is 40 across
            // and 140 down.
            const QPoint at = target->mapFrom(d, QPoint(40, d->height() / 3));
            t.restart();
            const QPointF local(at), global(target->mapToGlobal(at));
            // The last button argument is the state after the event: left held for the press, none
            // for the release. sendEvent delivers at once, so the tick has been handled when it
            // returns.
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(target, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, {}, {});
            QApplication::sendEvent(target, &release);
            QApplication::processEvents();
            d->repaint();
            tick = std::min(tick, msSince(t));
        }
        d->reject();
        settle();
        delete d;
        settle();
    }
    std::printf("supply order removal chooser%s, %d lines, best of %d\n",
        before ? " (the tick box widgets of before)" : "", Rows, Runs);
    std::printf("  reading the table alone:                 %9.1f ms\n", bare);
    printRow("open (rows in hand) to first paint:", open, bare);
    printRow("a tick to its repaint:", tick, bare);
    std::printf("  widgets: %lld; heap held above the rows: %.1f MB\n", (long long)widgets, held);
    std::fflush(stdout);
}

// The supply order's detail screen with its lines: from the screen's making
// to its first paint (it reads the order and the lines itself), a reload
// (read, convert, show) to paint, and a page of scrolling by key.
void benchDetail()
{
    storeSupplyLines();
    // This baseline goes through the read by order, not the plain table query benchRemoval uses.
    const double bare = bareRead([] {
        return vx::data::DBHelper::instance().getOrderChiTietByOrderId(QStringLiteral("O1"));
    });
    double open = 1e18, reload = 1e18, page = 1e18, held = 0;
    qsizetype widgets = 0;
    for (int run = 0; run < Runs; ++run) {
        // Made anew in each run and destroyed with its screen at the end of it. It exists before
        // the heap is noted, so the bare window is not counted.
        QMainWindow window;
        window.resize(1000, 860);
        const double heap0 = vx::bench::heapMb();
        QElapsedTimer t;
        t.start();
        auto *screen
            = new vx::orders::OrderDetailScreen(QStringLiteral("O1"), vx::orders::OrderDetailScreen::Side::Ordering);
        auto *nav = new vx::Navigator(screen);
        window.setCentralWidget(nav);
        window.show();
        waitUntil([&] { return !screen->isLoading() && screen->lines().size() == Rows; });
        QApplication::processEvents();
        window.repaint();
        open = std::min(open, msSince(t));
        held = std::max(held, vx::bench::heapMb() - heap0);
        widgets = window.findChildren<QWidget *>().size();
        if (run == 0)
            shoot(&window, "supply-detail");
        t.restart();
        vx::bench::waitFor(screen->loadOrderDetails());
        QApplication::processEvents();
        window.repaint();
        reload = std::min(reload, msSince(t));
        auto *scroll = screen->findChild<QScrollArea *>();
        if (scroll) {
            // Focus is given before the clock restarts, so only the key's handling and the repaint
            // are timed. The key is sent straight to the scroll area, which turns it into a page
            // step of its scroll bar.
            scroll->setFocus();
            t.restart();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, {});
            QApplication::sendEvent(scroll, &down);
            window.repaint();
            page = std::min(page, msSince(t));
        }
        settle();
    }
    std::printf("supply order detail screen, %d lines, best of %d\n", Rows, Runs);
    std::printf("  reading the lines alone:                 %9.1f ms\n", bare);
    printRow("making the screen to its first paint:", open, bare);
    printRow("a reload (read, convert, show) to paint:", reload, bare);
    // Printed without a ratio, as scrolling is not set against a read.
    std::printf("  a page down to its repaint:              %9.1f ms\n", page);
    std::printf("  widgets: %lld; heap held by the screen: %.1f MB\n", (long long)widgets, held);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform when made. A value already set is
    // kept, so the bench can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Turns off the vx log categories, so writing messages does not add to the timings or mix with
    // the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    const QString section = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    // atoi gives 0 for text that is not a number, which becomes 1 here.
    if (argc > 2)
        Rows = std::max(1, std::atoi(argv[2]));
    if (argc > 3)
        Runs = std::max(1, std::atoi(argv[3]));
    if (argc > 4)
        shotFolder = QString::fromLocal8Bit(argv[4]);
    // A local of main made before the first database call, so it outlasts every section.
    vx::bench::BenchHome home;
    const bool all = section == QStringLiteral("all");
    // startsWith also takes in "approvers-widgets". The supply sections seed their own rows.
    if (all || section == QStringLiteral("lines") || section.startsWith(QStringLiteral("approvers")))
        storeUniformLines();
    if (all || section == QStringLiteral("lines"))
        benchLines();
    if (all || section == QStringLiteral("approvers"))
        benchApprovers(false);
    // The two "-widgets" sections run only when named; "all" leaves them out.
    if (section == QStringLiteral("approvers-widgets"))
        benchApprovers(true);
    if (all || section == QStringLiteral("removal"))
        benchRemoval(false);
    if (section == QStringLiteral("removal-widgets"))
        benchRemoval(true);
    if (all || section == QStringLiteral("detail"))
        benchDetail();
    return 0;
}
