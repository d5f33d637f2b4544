// The hub's card and chip lists that grow with the data, each with 5,000
// rows by default: the customer editor's contact drafts (an edited customer
// with that many stored contacts), the customer detail's contact cards, the
// sharing chips (the shared chip field and the editor's sharing row, with a
// stored sharing list of that many names) and the stock detail sheet's batch
// and transaction cards. For each: the time from starting to the first paint
// of the list, the same less the bare read, each against reading the same
// rows from SQLite alone, the heap the screen holds above the rows, and the
// widgets it holds. None of these lists has a search of its own.
//
//   hub_lists_bench [drafts|contacts|chips|sheet|all] [rows]
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QScrollArea>
#include <QTabWidget>
#include <cstdio>
#include <malloc.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_wait.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/hub/hs_dshang_sheets.h"
#include "hotel/hub/hs_khachhang.h"
#include "hotel/hub/hs_khachhangsua.h"
#include "platform/preferences.h"
#include "ui/bottom_sheet.h"
#include "ui/share_chip_dialog.h"
#if __has_include("hotel/hub/hs_contact_cards.h")
#include "hotel/hub/hs_card_view.h"
#include "hotel/hub/hs_contact_cards.h"
// Defined only when the painted cards' header can be included. Without it listAlone gives -1 and
// the callers leave out the row for the list alone, while the other figures are still measured and
// printed.
#define HUB_PAINTED_CARDS 1
#endif

namespace {

using vx::data::ColumnMap;

// Divides nanoseconds, so fractions survive: 1,500,000 ns gives 1.5, where elapsed() would count
// whole milliseconds.
double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs three rounds because handling one event can post others, such as a layout request that
// leads to a paint. It does not wait for a load that is still running, so a caller that needs the
// rows must wait for them first.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void replace(const char *table, const QList<ColumnMap> &rows)
{
    // The coroutine reaches table and rows through the lambda's captures, which live in a
    // temporary closure that lasts only to the end of this full expression. The task must
    // therefore finish inside waitFor; left running beyond it, it would use captures that no
    // longer exist. The same holds for the other capturing lambdas handed to waitFor.
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        const QString name = QString::fromLatin1(table);
        co_await vx::data::DBHelper::instance().replaceTable(name, rows);
    }());
}

// The ratio is plain division: 30 ms against a bare read of 12 ms prints 2.50. The bare time must
// be above zero.
void printRow(const char *what, double ours, double bare)
{
    std::printf("  %-34s %9.1f ms   ratio to the bare read %6.2f\n", what, ours, ours / bare);
}

// Searches the whole tree below root, without counting root itself. Rows that a delegate paints
// are not widgets and do not add to the number, so it shows whether a list builds widgets per row.
int widgetsUnder(const QObject *root)
{
    return int(root->findChildren<QWidget *>().size());
}

// Each row has boPhan KH1, the uid that customer() uses, so one query for that uid finds all n.
// Fields are left empty in fixed patterns to vary the cards: i = 7 has a title, an e-mail and the
// phone 0909000007, while i = 60 has none of the three.
void seedContacts(int n)
{
    QList<ColumnMap> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append({ { "uid", QStringLiteral("LH%1").arg(i) }, { "boPhan", "KH1" },
            { "nguoiDung", "quanly2" }, { "hoTen", QStringLiteral("Nguyễn Thị Lan %1").arg(i) },
            { "gioiTinh", i % 2 ? "Nữ" : "Nam" },
            { "chucDanh", i % 3 ? "Quản lý buồng phòng" : "" },
            { "soDienThoai",
                i % 4 ? QStringLiteral("0909%1").arg(i, 6, 10, QChar('0')) : QString() },
            { "email", i % 5 ? QStringLiteral("lan%1@example.vn").arg(i) : QString() },
            { "nguonGoc", i % 2 ? "Giới thiệu" : "" }, { "ngayTao", "2024-01-15" } });
    replace("KhachHangContact", rows);
}

// Keeps the fastest of the runs, which drops delays caused by other work on the machine. The
// result is the divisor of the ratios in the drafts, contacts and chips benches, so it has to be
// taken over the same n rows that seedContacts has just stored.
double bareContacts(int runs = 3)
{
    double best = 1e18;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([]() -> QCoro::Task<> {
            const auto all = co_await vx::data::DBHelper::instance().getContactsByCustomerUid(
                QStringLiteral("KH1"));
            (void)all;
        }());
        best = std::min(best, msSince(t));
    }
    return best;
}

// The rows are still held by the local list when the second heap figure is taken, so the
// difference is what they occupy. Callers subtract it from a screen's growth, since the screen
// reads the same rows itself.
double contactRowsMb()
{
    const double before = vx::bench::heapMb();
    QList<vx::data::KhachHangContactModel> all;
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        all = co_await vx::data::DBHelper::instance().getContactsByCustomerUid(
            QStringLiteral("KH1"));
    }());
    return vx::bench::heapMb() - before;
}

// chiaSe is the stored sharing list as names joined by commas. It is empty by default, and only
// the sharing row's bench fills it.
vx::data::KhachHangModel customer(const QString &chiaSe = {})
{
    return vx::data::KhachHangModel::fromMap({ { "uid", "KH1" }, { "nguoiDung", "quanly2" },
        { "phanLoai", "Thương mại" }, { "tenDuAn", "Khách sạn Hoa Sen" }, { "vungMien", "Nam" },
        { "soDienThoai", "0901000000" }, { "diaChi", "12 Lê Lợi, Quận 1" }, { "chiaSe", chiaSe } });
}

// The painted list alone over rows already read: the model, the delegate and
// the first paint (not there before the cards were painted).
template <class Model, class Delegate, class Fill> double listAlone(Fill fill)
{
#ifdef HUB_PAINTED_CARDS
    vx::hotel::CardView view;
    // Model and delegate are children of the view on the stack and are destroyed with it when the
    // function returns.
    auto *model = new Model(&view);
    view.setModel(model);
    view.setItemDelegate(new Delegate(&view));
    view.resize(900, 640);
    view.show();
    // The empty view is shown and settled before the clock starts, so creating the window is not
    // counted, only filling the model and painting.
    settle();
    QElapsedTimer t;
    t.start();
    fill(*model);
    settle();
    view.repaint();
    return msSince(t);
#else
    (void)fill;
    // A negative time marks "not measured"; callers print the row only for values from 0 up.
    return -1;
#endif
}

// ---------------------------------------------------------------- drafts

void benchDrafts(int n)
{
    seedContacts(n);
    const double bare = bareContacts();
    const double rowsMb = contactRowsMb();
    // Taken after both bare reads and before the window is built, so the window and navigator
    // count towards the held memory along with the screen.
    const double heap0 = vx::bench::heapMb();
    QMainWindow window;
    auto *nav = new vx::Navigator(new QWidget);
    window.setCentralWidget(nav);
    window.resize(1000, 760);
    window.show();
    settle();
    // The clock starts before the screen is constructed, so the figure covers construction, push,
    // the load of the contacts and the paint.
    QElapsedTimer t;
    t.start();
    auto *screen = new AddKhachHangScreen(customer());
    nav->push(screen);
    screen->findChild<QTabWidget *>(QStringLiteral("customerTabs"))->setCurrentIndex(1);
    // The drafts arrive through the event loop after the screen is pushed. The wait ends once
    // there are as many as seedContacts stored, so the seeded rows and n must agree; painting
    // earlier would measure an incomplete list.
    while (screen->drafts().size() < n)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    settle();
    window.repaint();
    const double firstPaint = msSince(t);
    const double heldMb = vx::bench::heapMb() - heap0 - rowsMb;
    double listMs = -1;
#ifdef HUB_PAINTED_CARDS
    {
        // The rows are read again and turned into drafts before listAlone starts its own clock, so
        // neither step is part of the list's time.
        QList<vx::data::KhachHangContactModel> stored;
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            stored = co_await vx::data::DBHelper::instance().getContactsByCustomerUid(QStringLiteral("KH1"));
        }());
        const QList<vx::hotel::KhachHangContactDraft> drafts = vx::hotel::draftsOf(stored, QStringLiteral("KH1"));
        listMs = listAlone<vx::hotel::ContactDraftModel, vx::hotel::ContactDraftDelegate>(
            [&](vx::hotel::ContactDraftModel &m) { m.setDrafts(drafts); });
    }
#endif
    std::printf("customer editor, %d contact drafts\n", n);
    std::printf("  getContactsByCustomerUid alone:    %9.1f ms\n", bare);
    printRow("open to first paint of the cards:", firstPaint, bare);
    // Limited to zero, because both times vary between runs and the bare read can come out longer
    // than the whole opening.
    printRow("first paint after the rows:", std::max(0.0, firstPaint - bare), bare);
    if (listMs >= 0)
        printRow("  the list alone, rows to paint:", listMs, bare);
    std::printf("  rows read: %.1f MB of heap; the screen holds %.1f MB above them; %d widgets\n",
        rowsMb, heldMb, widgetsUnder(screen));
}

// ---------------------------------------------------------------- contacts

void benchContacts(int n)
{
    seedContacts(n);
    const double bare = bareContacts();
    const double rowsMb = contactRowsMb();
    auto &prefs = vx::platform::Registry::get<vx::platform::Preferences>();
    // Today's download has run: the list opens on the local rows only.
    prefs.setString(QStringLiteral("last_sync_date"),
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QMainWindow window;
    auto *list = new HSKhachHangScreen;
    auto *nav = new vx::Navigator(list);
    window.setCentralWidget(nav);
    window.resize(1200, 800);
    window.show();
    settle();
    // Taken once the customer list is on screen, so only what the detail dialog adds is counted.
    // The clock below starts at the same point for the same reason.
    const double heap0 = vx::bench::heapMb();
    QElapsedTimer t;
    t.start();
    // Waits for the task that opens the details; the dialog is then looked up as the widget of the
    // navigator's top route. If that is not a QDialog, the cast gives null and the bench stops
    // with a message.
    vx::bench::waitFor(list->showCustomerDetails(customer()));
    QDialog *dialog = qobject_cast<QDialog *>(nav->widgetOf(nav->topRoute()));
    if (!dialog) {
        std::printf("contacts: no dialog\n");
        return;
    }
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("customerTabs"));
    tabs->setCurrentIndex(1);
    settle();
    window.repaint();
    // The main window and the dialog are each repainted synchronously, so the time includes a
    // finished paint of both.
    dialog->repaint();
    const double firstPaint = msSince(t);
    const double heldMb = vx::bench::heapMb() - heap0 - rowsMb;
    double listMs = -1;
#ifdef HUB_PAINTED_CARDS
    {
        QList<vx::data::KhachHangContactModel> stored;
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            stored = co_await vx::data::DBHelper::instance().getContactsByCustomerUid(QStringLiteral("KH1"));
        }());
        listMs = listAlone<vx::hotel::StoredContactModel, vx::hotel::StoredContactDelegate>(
            [&](vx::hotel::StoredContactModel &m) { m.setContacts(stored); });
    }
#endif
    std::printf("customer detail, %d contact cards\n", n);
    std::printf("  getContactsByCustomerUid alone:    %9.1f ms\n", bare);
    printRow("open to first paint of the cards:", firstPaint, bare);
    printRow("first paint after the rows:", std::max(0.0, firstPaint - bare), bare);
    if (listMs >= 0)
        printRow("  the list alone, rows to paint:", listMs, bare);
    std::printf("  rows read: %.1f MB of heap; the dialog holds %.1f MB above them; %d widgets\n",
        rowsMb, heldMb, widgetsUnder(dialog));
}

// ---------------------------------------------------------------- chips

void benchChips(int n)
{
    // The names as a table of as many rows, for the bare read.
    seedContacts(n);
    // The chips are not read from this table; the contact read only gives a time for as many rows,
    // so that the ratios here compare with those of the other lists.
    const double bare = bareContacts();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("nhanvien%1").arg(i);
    {
        QMainWindow window;
        window.resize(900, 700);
        // The block's window owns the scroll area and the field, so all three are gone before the
        // editor below takes its own heap figure.
        const double heap0 = vx::bench::heapMb();
        QElapsedTimer t;
        t.start();
        auto *field = new vx::ui::ShareChipField(
            QStringLiteral("Chia sẻ với"), QStringLiteral("Chọn"), QStringLiteral("Xoá chia sẻ"));
        // In a scrolling form, as the planning dialogs hold it.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(field);
        window.setCentralWidget(scroll);
        field->setOptions(names);
        field->setSelection(names);
        // Shown only after the options and the selection are set, so this figure includes showing
        // the window as well as building the chips.
        window.show();
        settle();
        window.repaint();
        const double firstPaint = msSince(t);
        const double held = vx::bench::heapMb() - heap0;
        QElapsedTimer r;
        r.start();
        // The field takes a whole selection, so a removal passes the remaining names again: with
        // 5,000 names, index 2500 is dropped and 4,999 are set. The name comes from the middle, so
        // chips on both sides of it stay.
        QStringList rest = names;
        rest.removeAt(n / 2);
        field->setSelection(rest);
        settle();
        window.repaint();
        const double removeMs = msSince(r);
        std::printf("shared chip field, %d chips\n", n);
        std::printf("  %d rows read from SQLite alone:   %9.1f ms\n", n, bare);
        printRow("set to first paint:", firstPaint, bare);
        printRow("one chip removed, to paint:", removeMs, bare);
        std::printf("  the field holds %.1f MB; %d widgets\n", held, widgetsUnder(field));
    }
    {
        QMainWindow window;
        auto *nav = new vx::Navigator(new QWidget);
        window.setCentralWidget(nav);
        window.resize(1000, 760);
        window.show();
        settle();
        const double heap0 = vx::bench::heapMb();
        QElapsedTimer t;
        t.start();
        // The editor gets its chips from the customer's stored sharing text, so the names are
        // joined with commas here instead of being set on a field.
        auto *screen = new AddKhachHangScreen(customer(names.join(u',')));
        nav->push(screen);
        settle();
        window.repaint();
        const double firstPaint = msSince(t);
        const double held = vx::bench::heapMb() - heap0;
        QElapsedTimer r;
        r.start();
        // Here one name is removed through the editor's own method, again the middle one, so the
        // two removal figures concern the same position.
        screen->removeSharingUser(names.at(n / 2));
        settle();
        window.repaint();
        const double removeMs = msSince(r);
        std::printf("customer editor's sharing row, %d chips\n", n);
        printRow("open to first paint:", firstPaint, bare);
        printRow("one chip removed, to paint:", removeMs, bare);
        std::printf("  the editor holds %.1f MB; %d widgets\n", held, widgetsUnder(screen));
    }
}

// ---------------------------------------------------------------- sheet

void benchSheet(int n)
{
    QList<ColumnMap> batches, moves;
    for (int i = 0; i < n; ++i) {
        // The padded counter keeps each id unique even though the last part repeats: i = 7 gives
        // 140326-00007-1007, and i = 9007 also ends in 1007 but has 09007 in the middle.
        const QString id
            = QStringLiteral("140326-%1-%2").arg(i, 5, 10, QChar('0')).arg(1000 + i % 9000);
        // All batches share SP1 and KHO1, so one product query covers them. The remaining values
        // vary by row: soLuongHienTai runs from 0 to 39, and hanSuDung is null for every third
        // row.
        batches.append(
            { { "loHangID", id }, { "soLuongBanDau", 50.0 }, { "soLuongHienTai", double(i % 40) },
                { "ngayNhap", "2026-03-14" }, { "ngayCapNhat", "2026-03-20 10:30:00" },
                { "hanSuDung", i % 3 ? QVariant(30 + i % 400) : QVariant() },
                { "trangThai", i % 4 ? "Hoạt động" : "Hết hàng" }, { "maHangID", "SP1" },
                { "khoHangID", "KHO1" }, { "khuVucKhoID", i % 2 ? "A1" : "" } });
        // One move for each batch, tied to it by the same loHangID; the history query finds its
        // rows through these ids. Every seventh move has thucTe 4 against soLuong 5, so both equal
        // and differing amounts occur.
        moves.append({ { "giaoDichID", QStringLiteral("GD%1").arg(i) }, { "ngay", "2026-03-14" },
            { "gio", "08:15:00" }, { "nguoiDung", "thukho" },
            { "trangThai", i % 3 ? "Hoàn thành" : "Đang xử lý" },
            { "loaiGiaoDich", i % 2 ? "Nhập kho" : "Xuất kho" },
            { "maGiaoDich", QStringLiteral("MGD%1").arg(i) }, { "loHangID", id },
            { "soLuong", 5.0 }, { "thucTe", i % 7 ? 5.0 : 4.0 },
            { "ghiChu", i % 5 ? "" : "Hàng về đợt 2, kiểm đủ số lượng" } });
    }
    replace("lohang", batches);
    replace("giaodikhkho", moves);
    auto &db = vx::data::DBHelper::instance();
    QList<vx::data::LoHangModel> lots;
    QList<vx::data::GiaoDichKhoModel> history;
    double bare = 1e18;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        // Two reads in a fixed order, since the second needs the batch ids from the first. The
        // lists filled by the last run are kept and handed to the sheet below.
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            lots = co_await db.getLoHangForProduct(QStringLiteral("SP1"), QStringLiteral("KHO1"));
            QStringList ids;
            for (const auto &b : lots)
                ids << b.loHangID.value_or(QString());
            history = co_await db.getTransactionsByBatchIds(ids);
        }());
        bare = std::min(bare, msSince(t));
    }
    const auto row = vx::data::TonKhoModel::fromMap({ { "tonKhoID", "T1" }, { "maHangID", "SP1" },
        { "khoHangID", "KHO1" }, { "soLuongHienTai", 12.0 } });
    QMainWindow window;
    window.resize(1000, 800);
    window.show();
    settle();
    // The rows are already in memory at this point, so nothing has to be subtracted for them
    // later.
    const double heap0 = vx::bench::heapMb();
    QElapsedTimer t;
    t.start();
    vx::ui::BottomSheet *sheet
        = vx::hotel::makeStockSheet(row, nullptr, lots, history, QDateTime::currentDateTime());
    // Makes the sheet a plain child of the window, which then owns and deletes it. Setting a
    // parent hides a widget, so show() has to come after this line.
    sheet->setParent(&window, Qt::Widget);
    sheet->setGeometry(0, 0, 1000, 800);
    sheet->show();
    settle();
    sheet->repaint();
    const double batchPaint = msSince(t);
    auto *tabs = sheet->findChild<QTabWidget *>(QStringLiteral("stockSheetTabs"));
    // A second clock, so the history figure covers only the tab switch and its paint, while the
    // batches' figure covers building the sheet.
    QElapsedTimer h;
    h.start();
    tabs->setCurrentIndex(1);
    settle();
    sheet->repaint();
    const double historyPaint = msSince(h);
    // Read after both tabs have been shown, so whatever the history tab creates on first display
    // is included.
    const double held = vx::bench::heapMb() - heap0;
    std::printf("stock detail sheet, %d batches and %d transactions\n", n, int(history.size()));
    std::printf("  batches and their moves alone:     %9.1f ms\n", bare);
    printRow("rows to first paint (batches):", batchPaint, bare);
    printRow("switch to the history, to paint:", historyPaint, bare);
    std::printf(
        "  the sheet holds %.1f MB above the rows; %d widgets\n", held, widgetsUnder(sheet));
}

} // namespace

// Prepares the environment, then runs the chosen benches one after another in one process. Each
// bench stores the rows it needs before measuring, so any of them can be run alone. A first
// argument that matches no name runs none of them and still returns 0.
int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, since Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    // Opens the database ahead of the benches, so that the first timed read does not include the
    // opening.
    vx::bench::waitFor(
        []() -> QCoro::Task<> { co_await vx::data::DBHelper::instance().database(); }());
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
    const bool all = what == QStringLiteral("all");
    if (all || what == QStringLiteral("drafts"))
        benchDrafts(rows);
    if (all || what == QStringLiteral("contacts"))
        benchContacts(rows);
    if (all || what == QStringLiteral("chips"))
        benchChips(rows);
    if (all || what == QStringLiteral("sheet"))
        benchSheet(rows);
    return 0;
}
