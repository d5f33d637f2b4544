// Order entry's card lists over 5,000 rows: the order wizard's customer
// step (first paint once its rows are read, one search keystroke), the
// catalogue picker (open to its first paint, one search keystroke) and the
// goods step's line cards (first paint), each against reading the same rows
// from SQLite alone, and
// against the former way of one card widget per row (built for every row,
// as scrolling to the list's end did). Prints the best of several runs,
// the ratios and the widgets each way holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>

#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "hotel/entry/card_list.h"
#include "hotel/entry/hs_donhangmoi.h"
#include "hotel/entry/hs_donhangmoi_steps.h"
#include "hotel/entry/order_goods.h"
#include "hotel/entry/order_goods_dialogs.h"
#include "hotel/entry/order_goods_view.h"

namespace {

// Fills the local tables with generated goods, order lines and customers, then sets the time each
// screen takes against the query that reads its rows. The inserts have to finish before the
// queries and the wizard run. The rows fetched by the timed reads are kept and become the input of
// the picker, the former column and the goods step, which share one OrderGoodsState or the same
// lists. The wizard is built anew for each run and waits for its own loading to end before any
// clock starts.
constexpr int Rows = 5000, Runs = 5;

// The former picker row: a flat button holding a picture stand-in and three labels.
QWidget *widgetRow(const vx::data::DSHangModel &p)
{
    // The button is handed back without a parent, so the caller has to put it in a layout or
    // delete it. The labels and layouts end up under the button and go with it. Fields that hold
    // no value show as empty text.
    auto *row = new QPushButton;
    row->setFlat(true);
    row->setMinimumHeight(66);
    auto *layout = new QHBoxLayout(row);
    auto *icon = new QLabel(row);
    icon->setFixedSize(50, 50);
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(p.tenSanPham.value_or(QString()), row));
    texts->addWidget(new QLabel(QStringLiteral("Mã: ") + p.maNhapKho.value_or(QString()), row));
    texts->addWidget(new QLabel(QStringLiteral("Đơn vị: ") + p.donVi.value_or(QString()), row));
    layout->addLayout(texts, 1);
    return row;
}

int widgetsUnder(QWidget *w)
{
    // findChildren searches recursively, so nested labels, viewports and scroll bars count as
    // well, hidden ones included; w itself does not.
    return int(w->findChildren<QWidget *>().size());
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment wins, which allows a run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    using namespace vx::hotel::entry;
    auto &db = vx::data::DBHelper::instance();

    QList<vx::data::ColumnMap> goods, lines;
    for (int i = 0; i < Rows; ++i) {
        goods.append(vx::data::ColumnMap { { "uid", QStringLiteral("SP%1").arg(i) },
            { "maNhapKho", QStringLiteral("MNK-%1").arg(i) }, { "tenSanPham", QStringLiteral("Khăn tắm khách sạn %1").arg(i) },
            { "sku", QStringLiteral("SKU%1").arg(i) }, { "donVi", QStringLiteral("Cái") } });
        // Each line carries soPhieu DH-1, the key getChiTietDonBySoPhieu asks for below, so one
        // order holds all 5,000 lines. The amounts agree: 2 x 150000 = 300000, and 10 % of that is
        // 30000.
        lines.append(vx::data::ColumnMap { { "uid", QStringLiteral("CT%1").arg(i) }, { "soPhieu", "DH-1" },
            { "tenHang", QStringLiteral("Khăn tắm khách sạn %1").arg(i) }, { "maHang", QStringLiteral("MNK-%1").arg(i) },
            { "donViTinh", "Cái" }, { "soLuongYeuCau", 2.0 }, { "donGia", 150000 }, { "thanhTien", 300000 },
            { "phanTramVAT", 10 }, { "vat", 30000 } });
    }
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("dshang"), goods));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("chitietdon"), lines));

    QList<vx::data::ColumnMap> customers;
    for (int i = 0; i < Rows; ++i)
        customers.append(vx::data::ColumnMap { { "uid", QStringLiteral("KH%1").arg(i) },
            { "tenDuAn", QStringLiteral("Khách sạn Hoa Sen %1").arg(i) },
            { "diaChi", QStringLiteral("%1 Lê Lợi, Quận 1").arg(i) }, { "sdtDuAn", QStringLiteral("028 %1").arg(i) } });
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("KhachHang"), customers));
    // The lambda is a coroutine whose captures live in the closure object, not in the coroutine
    // frame. The closure lasts until the end of the full expression, so the wait has to happen
    // inside that same expression.
    const double readCustomers = vx::bench::bestMs(Runs, [&] {
        vx::bench::waitFor([&]() -> QCoro::Task<> { auto all = co_await db.getAllKhachHang(); Q_UNUSED(all); }());
    });
    // Starting far above any real time lets the first run's result replace the value through
    // std::min.
    double customerPaint = 1e300, customerKey = 1e300;
    int customerWidgets = 0, customerRows = 0;
    for (int run = 0; run < Runs; ++run) {
        HSDonHangMoiScreen wizard(false, std::nullopt);
        wizard.resize(1000, 800);
        wizard.show();
        // Loading ends through the event loop, so _isLoading can only drop while events are
        // processed. This wait is in neither of the two timings.
        while (wizard.state()._isLoading)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // From rows in hand to the painted list: every customer again after
        // a search that showed none.
        wizard.state()._updateSearchQuery(QStringLiteral("không có ai"));
        // Paints the emptied list before the clock starts, so that this paint is not charged to
        // the full list.
        wizard.repaint();
        QElapsedTimer t;
        t.start();
        wizard.state()._updateSearchQuery(QString());
        QCoreApplication::processEvents(); // the list's delayed layout
        wizard.repaint();
        customerPaint = std::min(customerPaint, vx::bench::elapsedMs(t));
        t.restart();
        // Ignoring case, 111 of the generated names contain this text: number 49, 490 to 499 and
        // 4900 to 4999.
        wizard.state()._updateSearchQuery(QStringLiteral("hoa sen 49"));
        QCoreApplication::processEvents();
        wizard.repaint();
        customerKey = std::min(customerKey, vx::bench::elapsedMs(t));
        // The search is cleared so that the counts below describe the full list and not the
        // narrowed one. Both are overwritten in every run, and the last run's values are printed.
        wizard.state()._updateSearchQuery(QString());
        customerRows = wizard.view()->customerCards()->rowCount();
        customerWidgets = widgetsUnder(wizard.view()->customerCards());
    }

    QList<vx::data::DSHangModel> products;
    QList<vx::data::ChiTietDonModel> orderLines;
    // Each run assigns products again, so the last run's rows stay behind for the picker and the
    // former column.
    const double readGoods = vx::bench::bestMs(Runs, [&] {
        vx::bench::waitFor([&]() -> QCoro::Task<> { products = co_await db.getAllDSHang(); }());
    });
    const double readLines = vx::bench::bestMs(Runs, [&] {
        vx::bench::waitFor([&]() -> QCoro::Task<> { orderLines = co_await db.getChiTietDonBySoPhieu(QStringLiteral("DH-1")); }());
    });

    QWidget host;
    host.resize(1000, 800);
    host.show();
    OrderGoodsState state(LineFormMode::Order);
    state.setDialogContext(&host);
    // The state is filled by hand from the rows just read. QList is implicitly shared, so both
    // fields refer to one set of data until one of them is changed.
    state._allProducts = products;
    state._filteredProducts = products;

    int pickerWidgets = 0;
    const double pickerOpen = vx::bench::bestMs(Runs, [&] {
        // The timed span covers the constructor, showing, the first paint, the widget count and
        // also the destruction of the picker when the lambda ends.
        ProductPickerDialog picker(state, &host);
        picker.resize(900, 700);
        picker.show();
        QCoreApplication::processEvents();
        picker.repaint();
        pickerWidgets = widgetsUnder(&picker);
    });
    double keystroke = 1e300;
    {
        ProductPickerDialog picker(state, &host);
        picker.resize(900, 700);
        picker.show();
        picker.repaint();
        for (int run = 0; run < Runs; ++run) {
            // QLineEdit reports a text change only when the text differs. Without this reset, the
            // second and later runs would set the text already there and time no search at all.
            picker.searchField()->setText(QString());
            QElapsedTimer t;
            t.start();
            picker.searchField()->setText(QStringLiteral("khăn tắm khách sạn 49"));
            QCoreApplication::processEvents();
            picker.repaint();
            keystroke = std::min(keystroke, vx::bench::elapsedMs(t));
        }
    }

    // The former column built its rows 40 at a time as it was scrolled:
    // its first run at opening (and at every keystroke), all of them at the end.
    int formerWidgets = 0;
    const auto formerColumn = [&](qsizetype rows) {
        // The area owns content after setWidget, and content owns the rows, so every call builds
        // and frees all its widgets within the timed span. mid stops at the end of the list if
        // rows is larger. formerWidgets keeps the latest call's count, so the full column has to
        // be timed after the 40-row one for the printed number to be that of all rows.
        QScrollArea area;
        area.resize(900, 700);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        for (const auto &p : products.mid(0, rows))
            column->addWidget(widgetRow(p));
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.show();
        area.repaint();
        formerWidgets = widgetsUnder(&area);
    };
    const double formerRun = vx::bench::bestMs(Runs, [&] { formerColumn(40); });
    const double former = vx::bench::bestMs(2, [&] { formerColumn(products.size()); });

    state._currentOrder = vx::data::DonHangModel {};
    int goodsWidgets = 0;
    const double goodsStep = vx::bench::bestMs(Runs, [&] {
        // The lines are assigned again in every run, so each view starts from the full order
        // whatever the previous one left in the state.
        state._orderItems = orderLines;
        GoodsStepView view(state, GoodsStepTexts { QStringLiteral("Đơn hàng: "), QString(), 18, {} }, &host);
        view.resize(1000, 800);
        view.show();
        view.redraw();
        QCoreApplication::processEvents();
        view.repaint();
        goodsWidgets = widgetsUnder(&view);
    });

    std::printf("rows: %d customers, %d goods, %d order lines\n", customerRows, int(products.size()),
        int(orderLines.size()));
    // Each ratio divides a screen's time by the time of the query that reads its rows: 30 ms of
    // painting against a 20 ms read prints 1.50, and a value below 1 means the screen costs less
    // than the read.
    std::printf("getAllKhachHang alone:              %8.2f ms\n", readCustomers);
    std::printf("customer step painted from its rows:%8.2f ms  ratio %.2f  widgets in the list %d\n", customerPaint,
        customerPaint / readCustomers, customerWidgets);
    std::printf("customer search keystroke:          %8.2f ms  ratio %.3f\n", customerKey, customerKey / readCustomers);
    std::printf("getAllDSHang alone:                 %8.2f ms\n", readGoods);
    std::printf("picker open to first paint:         %8.2f ms  ratio %.2f  widgets %d\n", pickerOpen,
        pickerOpen / readGoods, pickerWidgets);
    std::printf("picker search keystroke:            %8.2f ms  ratio %.3f\n", keystroke, keystroke / readGoods);
    std::printf("former first run of 40 widget rows: %8.2f ms  ratio %.3f\n", formerRun, formerRun / readGoods);
    std::printf("former widget rows, all built:      %8.2f ms  ratio %.2f  widgets %d\n", former, former / readGoods,
        formerWidgets);
    std::printf("getChiTietDonBySoPhieu alone:       %8.2f ms\n", readLines);
    std::printf("goods step of every line, painted:  %8.2f ms  ratio %.2f  widgets %d\n", goodsStep,
        goodsStep / readLines, goodsWidgets);
    return 0;
}
