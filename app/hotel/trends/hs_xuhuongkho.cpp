/*
 * Shows stock movements for a chosen month, warehouse and product: totals in and out, a daily
 * chart, current stock, and tables of expiring and slow-moving batches. The database tables are
 * read into m_state.data at the first load and at each refresh; a filter choice reads nothing and
 * recomputes m_state.figures from that copy. Control runs in one direction: change the state,
 * recompute the figures, then redraw, which builds the page anew from m_state. The combo boxes
 * feed the choose methods, which start that path again. Loading runs as a coroutine, so it checks
 * after each read that the screen still exists.
 */
#include "hotel/trends/hs_xuhuongkho.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "core/clock.h"
#include "core/detach.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/trends/trend_charts.h"
#include "hotel/trends/trend_screen_parts.h"
#include "hotel/trends/trend_views.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcKhoScreen, "vx.hotel.trends.khoscreen")

namespace tr = vx::hotel::trends;

namespace {

// The legend and the daily bars both take green for stock in and red for stock out from these
// constants, so the two stay matched. Red also marks the batches nearest to expiry.
const QColor KhoGreen { 0x4C, 0xAF, 0x50 };
const QColor KhoRed { 0xF4, 0x43, 0x36 };

QLabel *khoLabel(
    const QString &text, int px, bool bold, QWidget *parent, const QColor &colour = Qt::black)
{
    return tr::screenLabel(text, px, bold, parent, colour);
}

// The label on the left, the value (and its grey sub-text) on the right.
QWidget *khoSummaryRow(const QString &label, const QString &value, bool bold,
    const QString &subText, QWidget *parent, const QString &name)
{
    // The row carries the caller's object name, while the value and sub-text inside have the same
    // names in every row. To find one value, look up its row first and then search within it.
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 2, 0, 2);
    // Stretch 1 gives the label the spare width, which pushes the value column to the right edge.
    row->addWidget(khoLabel(label, 14, bold, w), 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    auto *v = khoLabel(value, 14, bold, w);
    v->setObjectName(QStringLiteral("summaryValue"));
    v->setAlignment(Qt::AlignRight);
    right->addWidget(v);
    // With an empty sub-text no second label is made, so the row keeps the height of one line.
    if (!subText.isEmpty()) {
        auto *s = khoLabel(subText, 11, false, w, QColor(0x75, 0x75, 0x75));
        s->setObjectName(QStringLiteral("summarySubText"));
        s->setAlignment(Qt::AlignRight);
        right->addWidget(s);
    }
    row->addLayout(right);
    return w;
}

QString khoDayText(const std::optional<QDate> &d)
{
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("N/A");
}

// The expiring or slow-moving batches: every cell read from its batch when
// the view asks, so thousands of batches make no item per cell.
class KhoBatchModel final : public QAbstractTableModel {
public:
    // Takes the batches by value and keeps its own list, so the table does not depend on
    // m_state.figures, which a later filter choice replaces. The flag is fixed for the model's
    // life, since the headers, the cell texts and the colours all depend on it.
    KhoBatchModel(QList<tr::BatchDataView> rows, bool expiring, QObject *parent)
        : QAbstractTableModel(parent)
        , m_rows(std::move(rows))
        , m_expiring(expiring)
    {
        m_headers = { QStringLiteral("Sản phẩm"), QStringLiteral("Lô ID"), QStringLiteral("Kho"),
            QStringLiteral("SL Hiện Tại"), QStringLiteral("Ngày Nhập") };
        // Columns 0 to 4 are common to both tables. Expiring batches add columns 5 and 6,
        // slow-moving ones only column 5, giving 7 and 6 columns. The column numbers used in
        // data() and text() rely on this order.
        m_headers << (expiring
                ? QStringList { QStringLiteral("Ngày Hết Hạn"), QStringLiteral("Còn (ngày)") }
                : QStringList { QStringLiteral("Lần Xuất Cuối") });
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent is a cell, and cells of a flat table have no children, hence 0.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // The count follows the headers, so a new header also needs a case in text(), or its cells
        // stay empty.
        return parent.isValid() ? 0 : int(m_headers.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < m_headers.size())
            return m_headers.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Cells are enabled but neither selectable nor editable.
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const tr::BatchDataView &v = m_rows.at(index.row());
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return text(v, c);
        case Qt::ToolTipRole:
            // Only columns 0 and 2 are cut short in text(), so these two offer the untruncated
            // name as a tooltip.
            if (c == 0)
                return vx::ui::plainToolTip(v.productName);
            if (c == 2)
                return vx::ui::plainToolTip(v.khoName);
            return {};
        case Qt::ForegroundRole:
            // Column 5 means the expiry date in one table and the last issue date in the other, so
            // the flag has to be tested along with the column number.
            if (m_expiring && (c == 5 || c == 6))
                return QBrush(expiryColour(v));
            if (!m_expiring && c == 5)
                return QBrush(QColor(0x60, 0x7D, 0x8B));
            return {};
        case Qt::FontRole:
            if (m_expiring && c == 6) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        }
        return {};
    }

private:
    // Red up to 29 days left, orange from 30 on: 29 gives red, 30 gives orange. A batch already
    // past its date has a negative count and is red too. A missing count is read as 91 and so
    // comes out orange.
    static QColor expiryColour(const tr::BatchDataView &v)
    {
        return v.daysUntilExpiry.value_or(91) <= 29 ? KhoRed : QColor(0xFF, 0x98, 0x00);
    }
    QString text(const tr::BatchDataView &v, int c) const
    {
        switch (c) {
        case 0:
            return tr::khoTruncate(v.productName, 20);
        case 1:
            return v.batch.loHangID.value_or(QStringLiteral("N/A"));
        case 2:
            return tr::khoTruncate(v.khoName, 15);
        case 3:
            return tr::khoQuantity(v.batch.soLuongHienTai);
        case 4:
            // Both a batch without an arrival date and one whose date text yields no date end as
            // "N/A" through khoDayText.
            return khoDayText(v.batch.ngayNhap ? tr::khoDate(*v.batch.ngayNhap) : std::nullopt);
        case 5:
            return khoDayText(m_expiring ? v.expiryDate : v.lastIssueDate);
        case 6:
            // A missing day count leaves the cell empty, unlike the dates, which show "N/A".
            return m_expiring && v.daysUntilExpiry ? QString::number(*v.daysUntilExpiry) : QString();
        }
        return {};
    }

    QList<tr::BatchDataView> m_rows;
    bool m_expiring;
    QStringList m_headers;
};

// The model is a child of the table, so it goes away with it when the page is rebuilt; nothing
// else has to free it.
QTableView *khoBatchTable(const QList<tr::BatchDataView> &rows, bool expiring, QWidget *parent)
{
    auto *t = new QTableView(parent);
    t->setObjectName(
        expiring ? QStringLiteral("expiringTable") : QStringLiteral("slowMovingTable"));
    t->setModel(new KhoBatchModel(rows, expiring, t));
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont hf = t->horizontalHeader()->font();
    hf.setBold(true);
    t->horizontalHeader()->setFont(hf);
    tr::fitTableToTexts(t, false);
    // All rows shown; the table scrolls only sideways inside its card.
    t->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The size hint now covers the contents, and the fixed vertical policy stops the layout from
    // squeezing or stretching the table away from it. This matters because the vertical scroll bar
    // is off: rows cut off by a smaller height could not be reached.
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return t;
}

} // namespace

HSXuHuongKHOScreen::HSXuHuongKHOScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HSXuHuongKHOScreen"));
    // The month key must have the form "yyyy-MM", and it is set before the list of months is made,
    // because the check further down compares the two.
    m_state.filters.selectedMonth
        = vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM"));
    // Filled in by addPageHeader; the stack is added to this layout below, so the header has to
    // come first.
    QBoxLayout *column = nullptr;
    vx::ui::PageHeader *header
        = vx::ui::addPageHeader(this, QStringLiteral("Xu hướng Kho"), &column);
    m_refresh = tr::addRefreshAction(header);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        // A click during a load is dropped, so a second load does not write to m_state in between
        // the reads of the first.
        if (!m_state.isLoading)
            vx::detach(loadInitialData());
    });

    m_stack = tr::busyScrollStack(this, QStringLiteral("khoBusy"), QStringLiteral("khoScroll"));
    column->addWidget(m_stack, 1);

    // The months offered, with the chosen one first when it is not among them.
    m_state.availableMonths = tr::khoAvailableMonths(vx::Clock::current().now().date());
    if (!m_state.availableMonths.contains(m_state.filters.selectedMonth))
        m_state.availableMonths.prepend(m_state.filters.selectedMonth);
    redraw();
    // Loaded once the screen is in place, so that a failure can be told on it.
    QTimer::singleShot(0, this, [this] { vx::detach(loadInitialData()); });
}

HSXuHuongKHOScreen::~HSXuHuongKHOScreen() = default;

// The snack bar needs a navigator around the screen. Without one the text is dropped, and the
// warning logged by the callers is the only trace of the failure.
void HSXuHuongKHOScreen::notify(const QString &text)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, QColor(0xF4, 0x43, 0x36));
}

// Reads the four tables one after another, then computes the figures. A failed read skips the
// rest: tables already read stay in m_state.data, later ones and the figures keep their earlier
// contents, and the page is still shown again.
QCoro::Task<> HSXuHuongKHOScreen::loadInitialData()
{
    // The screen can be destroyed while a read is pending. The coroutine then resumes with a
    // dangling `this`, so `self` must be tested after every co_await and before any member is
    // touched.
    QPointer<HSXuHuongKHOScreen> self(this);
    m_state.isLoading = true;
    redraw();
    try {
        auto &db = vx::data::DBHelper::instance();
        QList<tr::KhoModel> kho = co_await db.getAllKho();
        if (!self)
            co_return;
        // Copied rather than moved, because the same list is used again below to build the
        // drop-down options; the products are handled likewise.
        m_state.data.allKho = kho;
        QList<tr::DSHangModel> products = co_await db.getAllDSHang();
        if (!self)
            co_return;
        m_state.data.allProducts = products;
        // The "all" entry is a model with a name but no id. Choosing it gives an empty filter id,
        // which stands for no restriction. It goes into the options only, so the data used for the
        // figures holds no made-up warehouse.
        tr::KhoModel allKho;
        allKho.tenKho = QStringLiteral("Tất cả Kho");
        m_state.khoOptions = QList<tr::KhoModel> { allKho } + kho;
        tr::DSHangModel allProducts;
        allProducts.tenSanPham = QStringLiteral("Tất cả Sản phẩm");
        m_state.productOptions = QList<tr::DSHangModel> { allProducts } + products;
        QList<tr::GiaoDichKhoModel> transactions = co_await db.getAllGiaoDichKho();
        if (!self)
            co_return;
        m_state.data.allTransactions = std::move(transactions);
        QList<tr::LoHangModel> batches = co_await db.getAllLoHang();
        if (!self)
            co_return;
        m_state.data.allBatches = std::move(batches);
        // Called only once all four tables are in place, as the figures are computed from them
        // together. It catches standard exceptions itself, so a computing error is reported as
        // such and not as a loading error.
        processWarehouseData();
    } catch (const std::exception &e) {
        // The exception may also arrive after the screen is gone, and notify() uses `this`.
        if (!self)
            co_return;
        const QString error = QString::fromUtf8(e.what());
        qCWarning(lcKhoScreen).noquote() << "Error loading initial data for Kho Screen: " + error;
        notify(QStringLiteral("Lỗi tải dữ liệu ban đầu: ") + error);
    }
    if (!self)
        co_return;
    // Reached after success and after a caught failure alike; otherwise the screen would stay busy
    // and the refresh button would ignore clicks.
    m_state.isLoading = false;
    redraw();
}

// Recomputes the figures from the loaded tables and the present filters, without redrawing;
// callers do that afterwards. The assignment happens only when the computation returns, so after
// an exception the previous figures remain beside the new filter choice.
void HSXuHuongKHOScreen::processWarehouseData()
{
    try {
        m_state.figures
            = tr::processWarehouseData(m_state.data, m_state.filters, vx::Clock::current().now());
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        qCWarning(lcKhoScreen).noquote() << "Error processing warehouse data: " + error;
        notify(QStringLiteral("Lỗi xử lý dữ liệu kho: ") + error);
    }
}

void HSXuHuongKHOScreen::chooseMonth(const QString &month)
{
    // An empty text is no month key; ignoring it keeps the last chosen month and its figures.
    if (month.isEmpty())
        return;
    m_state.filters.selectedMonth = month;
    processWarehouseData();
    redraw();
}

// An empty optional means all warehouses; the product choice below works the same way.
void HSXuHuongKHOScreen::chooseKho(const std::optional<QString> &khoHangID)
{
    m_state.filters.selectedKhoId = khoHangID;
    processWarehouseData();
    redraw();
}

void HSXuHuongKHOScreen::chooseProduct(const std::optional<QString> &uid)
{
    m_state.filters.selectedProductId = uid;
    processWarehouseData();
    redraw();
}

// The page builder is handed over as a callback, to be run when content is to be shown. The signal
// follows in both the busy and the loaded state, so a listener has to check which one it got.
void HSXuHuongKHOScreen::redraw()
{
    tr::showBusyOrContent(m_refresh, m_stack, m_state.isLoading, [this] { buildContent(); });
    Q_EMIT redrawn();
}

void HSXuHuongKHOScreen::buildContent()
{
    // Page 1 of the stack must be the scroll area made by busyScrollStack. The cast is unchecked,
    // so reordering the pages would break it.
    auto *scroll = static_cast<QScrollArea *>(m_stack->widget(1));
    QVBoxLayout *col = tr::renewContent(scroll, m_content, QStringLiteral("khoContent"), 12);
    const tr::KhoFigures &f = m_state.figures;
    // Each namedCard call points `body` at the new card's layout, so everything added afterwards
    // lands in that card until the next call.
    QVBoxLayout *body = nullptr;

    // 1. Filters.
    col->addWidget(tr::namedCard(&body, m_content, QStringLiteral("khoFilterCard")));
    body->addWidget(khoLabel(QStringLiteral("Bộ lọc:"), 16, true, m_content));
    // Captures `body` by reference and therefore adds to whichever card is current when it is
    // called, here the filter card.
    const auto dropDown = [this, &body](const QString &title, const QString &name) {
        body->addWidget(khoLabel(title, 12, false, m_content, QColor(0x75, 0x75, 0x75)));
        auto *box = new QComboBox(m_content);
        box->setObjectName(name);
        body->addWidget(box);
        return box;
    };
    QComboBox *months = dropDown(QStringLiteral("Chọn Kỳ (Tháng/Năm)"), QStringLiteral("monthBox"));
    months->addItems(m_state.availableMonths);
    // A month that is not in the list gives index -1, which leaves the box without a selection.
    months->setCurrentIndex(int(m_state.availableMonths.indexOf(m_state.filters.selectedMonth)));
    // `activated` fires only on a user's choice, not on setCurrentIndex, so restoring the
    // selection during a rebuild does not start another one. The handler does nothing with the box
    // after the call, since the choice rebuilds the page that holds it.
    connect(months, &QComboBox::activated, this,
        [this, months](int i) { chooseMonth(months->itemText(i)); });
    QComboBox *kho = dropDown(QStringLiteral("Chọn Kho"), QStringLiteral("khoBox"));
    for (const tr::KhoModel &k : m_state.khoOptions) {
        kho->addItem(k.tenKho.value_or(QStringLiteral("N/A")),
            k.khoHangID ? QVariant(*k.khoHangID) : QVariant());
        // Two empty optionals compare equal, so with no filter set the entry without an id is
        // selected. The index is that of the item just added.
        if (k.khoHangID == m_state.filters.selectedKhoId)
            kho->setCurrentIndex(kho->count() - 1);
    }
    connect(kho, &QComboBox::activated, this, [this, kho](int i) {
        const QVariant id = kho->itemData(i);
        // An entry without an id was stored as an invalid QVariant, which turns back into an empty
        // filter here. Testing the text for emptiness instead would mix up a missing id with an
        // empty one.
        chooseKho(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    QComboBox *product = dropDown(QStringLiteral("Chọn Sản phẩm"), QStringLiteral("productBox"));
    for (const tr::DSHangModel &p : m_state.productOptions) {
        product->addItem(
            p.tenSanPham.value_or(QStringLiteral("N/A")), p.uid ? QVariant(*p.uid) : QVariant());
        if (p.uid == m_state.filters.selectedProductId)
            product->setCurrentIndex(product->count() - 1);
    }
    connect(product, &QComboBox::activated, this, [this, product](int i) {
        const QVariant id = product->itemData(i);
        chooseProduct(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });

    // 2. The month's summary.
    col->addWidget(tr::namedCard(&body, m_content, QStringLiteral("khoPeriodCard")));
    body->addWidget(khoLabel(
        QStringLiteral("Tổng quan Kỳ: ") + m_state.filters.selectedMonth, 16, true, m_content));
    body->addWidget(khoSummaryRow(QStringLiteral("Tổng Lượng Nhập:"),
        tr::khoQuantity(f.totalIn) + QStringLiteral(" (") + tr::khoQuantity(f.inCount)
            + QStringLiteral(" GD)"),
        false, {}, m_content, QStringLiteral("totalInRow")));
    body->addWidget(khoSummaryRow(QStringLiteral("Tổng Lượng Xuất:"),
        tr::khoQuantity(f.totalOut) + QStringLiteral(" (") + tr::khoQuantity(f.outCount)
            + QStringLiteral(" GD)"),
        false, {}, m_content, QStringLiteral("totalOutRow")));
    // Net change of the month, negative when more went out than came in: 120 in and 150 out gives
    // -30. It is not the stock level, which is shown in its own card.
    body->addWidget(khoSummaryRow(QStringLiteral("Thay đổi tồn kho:"),
        tr::khoQuantity(f.totalIn - f.totalOut), true, {}, m_content, QStringLiteral("changeRow")));

    // 3. Daily activity.
    col->addWidget(tr::namedCard(&body, m_content, QStringLiteral("khoDailyCard")));
    if (f.dailyData.isEmpty()) {
        auto *none = khoLabel(
            QStringLiteral("Không có dữ liệu giao dịch cho kỳ này."), 14, false, m_content);
        none->setObjectName(QStringLiteral("noDailyData"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(250);
        body->addWidget(none);
    } else {
        body->addWidget(
            khoLabel(QStringLiteral("Hoạt động Nhập/Xuất hàng ngày"), 16, true, m_content));
        auto *legend = new QHBoxLayout;
        legend->addWidget(khoLabel(QStringLiteral("●"), 14, false, m_content, KhoGreen));
        legend->addWidget(khoLabel(QStringLiteral(" Nhập"), 13, false, m_content));
        legend->addSpacing(12);
        legend->addWidget(khoLabel(QStringLiteral("●"), 14, false, m_content, KhoRed));
        legend->addWidget(khoLabel(QStringLiteral(" Xuất"), 13, false, m_content));
        legend->addStretch();
        body->addLayout(legend);
        body->addWidget(tr::trendCharts().stockDailyBars(
            tr::khoChartModel(f.dailyData), KhoGreen, KhoRed, m_content));
    }

    // 4. Current stock.
    col->addWidget(tr::namedCard(&body, m_content, QStringLiteral("khoStockCard")));
    body->addWidget(khoLabel(QStringLiteral("Tổng quan Tồn Kho Hiện Tại"), 16, true, m_content));
    // The filters hold only ids, so the option lists are passed along for the grey line that tells
    // which selection the total belongs to.
    body->addWidget(khoSummaryRow(QStringLiteral("Tổng lượng tồn hiện tại:"),
        tr::khoQuantity(f.totalCurrentStock), false,
        tr::khoStockFilterText(m_state.filters, m_state.khoOptions, m_state.productOptions),
        m_content, QStringLiteral("stockRow")));

    // 5. Expiring batches.
    col->addWidget(tr::namedCard(&body, m_content, QStringLiteral("khoExpiringCard")));
    body->addWidget(
        khoLabel(QStringLiteral("Lô Sắp Hết Hạn (trong vòng %1 ngày)").arg(tr::ExpiryWarningDays),
            16, true, m_content));
    // An empty list gets a message in place of a table that would show only its header; the
    // slow-moving card does the same.
    if (f.expiringBatches.isEmpty()) {
        auto *none = khoLabel(
            QStringLiteral("Không có lô nào sắp hết hạn theo bộ lọc."), 14, false, m_content);
        none->setObjectName(QStringLiteral("noExpiring"));
        body->addWidget(none);
    } else {
        body->addWidget(khoBatchTable(f.expiringBatches, true, m_content));
    }

    // 6. Slow-moving stock.
    col->addWidget(tr::namedCard(&body, m_content, QStringLiteral("khoSlowCard")));
    body->addWidget(khoLabel(
        QStringLiteral("Tồn Kho Chậm Luân Chuyển (không xuất > %1 ngày)").arg(tr::SlowMovingDays),
        16, true, m_content));
    if (f.slowMovingBatches.isEmpty()) {
        auto *none = khoLabel(
            QStringLiteral("Không có tồn kho chậm luân chuyển theo bộ lọc."), 14, false, m_content);
        none->setObjectName(QStringLiteral("noSlowMoving"));
        body->addWidget(none);
    } else {
        // Passing false selects the six-column layout, with the last issue date in column 5 and no
        // day count.
        body->addWidget(khoBatchTable(f.slowMovingBatches, false, m_content));
    }
    col->addStretch();
    // Done last, when the layout is filled: a QScrollArea does not show a widget whose layout is
    // added after setWidget. The scroll area owns the widget from here on.
    scroll->setWidget(m_content);
}
