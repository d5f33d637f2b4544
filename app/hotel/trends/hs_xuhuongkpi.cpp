/*
 * Shows staff scores for a month, quarter or year on two tabs, customers and transactions, each
 * with a per-staff grid above a detail table. A choice in a drop-down changes m_state,
 * recalculates the date range if the period changed, redraws and starts a detached load. The load
 * reads orders, customers and contacts, computes both sets of scores and redraws again. The
 * controls, range text and tables are filled from m_state by redraw(), so the state must be set
 * before it is called. Loads may overlap: m_generation lets only the latest store its scores, and
 * m_running keeps the busy pages up until the last one ends.
 */
#include "hotel/trends/hs_xuhuongkpi.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QAbstractTableModel>
#include <QTableWidget>
#include <functional>
#include <QVBoxLayout>
#include <exception>

#include "core/clock.h"
#include "core/detach.h"
#include "data/db_helper.h"
#include "hotel/trends/trend_screen_parts.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcKpiScreen, "vx.hotel.trends.kpiscreen")

namespace tr = vx::hotel::trends;

namespace {

// Colours of the check and cross marks in the detail tables. KpiGreen marks set flags in both
// tables; unset flags are KpiRed for customers and KpiGrey for transactions.
const QColor KpiBlue(0x21, 0x96, 0xF3);
const QColor KpiOrange(0xFF, 0x98, 0x00);
const QColor KpiGreen(0x4C, 0xAF, 0x50);
const QColor KpiGrey(0x9E, 0x9E, 0x9E);
const QColor KpiRed(0xF4, 0x43, 0x36);

// The period is kept in the state as this display text, and the slot handler and fillControls()
// compare it with "Quý" and "Năm". A changed spelling here must be changed there too, or the box
// would offer months where quarters are meant.
const QStringList &kpiPeriodTypes()
{
    static const QStringList types { QStringLiteral("Tháng"), QStringLiteral("Quý"),
        QStringLiteral("Năm") };
    return types;
}

QLabel *kpiBoldLabel(const QString &text, int px, QWidget *parent)
{
    QLabel *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A bordered grid with fixed column widths. The per-staff grids carry their
// header as a first row of tinted cells, which wrap inside the fixed widths;
// the detail tables keep a plain header and fit their columns.
void kpiGridLook(QTableView *t, const QList<int> &widths, bool headerRow)
{
    t->horizontalHeader()->setVisible(!headerRow);
    t->setWordWrap(true);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setShowGrid(true);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->horizontalHeader()->setMinimumHeight(44);
    QFont hf = t->horizontalHeader()->font();
    hf.setPixelSize(12);
    hf.setBold(true);
    t->horizontalHeader()->setFont(hf);
    // Widths can only be set on columns that exist, so the caller creates the columns or installs
    // the model before calling this.
    for (int c = 0; c < widths.size(); ++c)
        t->setColumnWidth(c, widths[c]);
    t->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: #BDBDBD; border: 1px solid #BDBDBD; } "
                       "QHeaderView::section { background: #E3F2FD; border: 1px solid #BDBDBD; "
                       "padding: 4px; }"));
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The size hint follows the contents and the vertical policy is Fixed, so the table takes its
    // full height and the page around it does the vertical scrolling. Whoever changes the rows
    // must call updateGeometry() afterwards, or the layout keeps the old height.
    t->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QTableWidget *kpiStaffGrid(
    const QStringList &headers, const QList<int> &widths, QWidget *parent, bool headerRow = false)
{
    auto *t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    // kpiHeaderRow() reads the texts back from this property when it builds the first row, so the
    // table carries its own headers and the filling code need not know them.
    t->setProperty("headerCells", headers);
    kpiGridLook(t, widths, headerRow);
    return t;
}

// One column of a detail table: a centred text of 12 pixels, or a mark, a
// filled check in `on` when set, else a cross in `off`.
template <class Row> struct KpiDetailColumn {
    // Columns are built by position, so the order of these fields matters: the customer name
    // column passes three empty values just to reach `tip`. A column needs either `text` or
    // `mark`; the mark is tested first, and calling an empty `text` would throw.
    QString header;
    int width = 0;
    std::function<QString(const Row &)> text;
    std::function<bool(const Row &)> mark = {};
    QColor on = {}, off = {};
    bool tip = false; // the whole text on hover
};

// What a text cell gives for `role`: centred, 12 pixels.
QVariant kpiCellData(const QString &text, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole: {
        QFont f;
        f.setPixelSize(12);
        return f;
    }
    }
    return {};
}

// The flag itself is given under UserRole, so code reading the model can get a bool instead of
// comparing the glyphs. Roles not listed, the tooltip among them, give an empty value.
QVariant kpiMarkData(bool on, const QColor &colour, const QColor &off, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return on ? QStringLiteral("✔") : QStringLiteral("✖");
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole: {
        QFont f;
        f.setPixelSize(20);
        return f;
    }
    case Qt::ForegroundRole:
        return QBrush(on ? colour : off);
    case Qt::UserRole:
        return on;
    }
    return {};
}

// A detail table's rows (customers, orders of the period): each cell read
// from its record when the view asks, no item per cell. The model keeps its
// own (shared) copy of the rows: the view may ask for cells while the
// screen is being taken down.
template <class Row> class KpiDetailModel final : public QAbstractTableModel {
public:
    KpiDetailModel(QList<KpiDetailColumn<Row>> columns, QObject *parent)
        : QAbstractTableModel(parent)
        , m_columns(std::move(columns))
    {
    }
    void setRows(QList<Row> rows)
    {
        // The reset tells the view to drop its old indexes and ask again for all rows. The swap
        // must stay between the two calls, or the view could use a row count that no longer
        // matches the list.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent means a cell, and cells in a table have no children; the count belongs to
        // the root only.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < m_columns.size())
            return m_columns.at(section).header;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Cells are enabled but neither selectable nor editable, in line with the view's settings.
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
            return {};
        const Row &row = m_rows.at(index.row());
        const KpiDetailColumn<Row> &column = m_columns.at(index.column());
        // Mark columns leave `text` empty, so this return must come before the lines that call it.
        if (column.mark)
            return kpiMarkData(column.mark(row), column.on, column.off, role);
        // The tooltip is answered here because kpiCellData() has no case for it. Columns without
        // `tip` give an empty value, so no tooltip appears.
        if (role == Qt::ToolTipRole)
            return column.tip ? QVariant(vx::ui::plainToolTip(column.text(row))) : QVariant();
        return kpiCellData(column.text(row), role);
    }

private:
    QList<KpiDetailColumn<Row>> m_columns;
    QList<Row> m_rows;
};

// Builds a detail view with its model, which is parented to the view and goes with it. The Row
// type chosen here must be the one later given to kpiShowDetails().
template <class Row>
QTableView *kpiDetailGrid(QList<KpiDetailColumn<Row>> columns, const QString &name, QWidget *parent)
{
    auto *t = new QTableView(parent);
    t->setObjectName(name);
    QList<int> widths;
    // The widths are copied out first because the columns are moved into the model just below.
    for (const KpiDetailColumn<Row> &c : columns)
        widths << c.width;
    t->setModel(new KpiDetailModel<Row>(std::move(columns), t));
    kpiGridLook(t, widths, false);
    return t;
}

// New rows; the columns fit their widest texts and the table its rows.
template <class Row> void kpiShowDetails(QTableView *t, const QList<Row> &rows)
{
    // The cast is unchecked: it holds only for a view made by kpiDetailGrid() with the same Row.
    // The rows go in before the fitting, which has to measure the new texts.
    static_cast<KpiDetailModel<Row> *>(t->model())->setRows(rows);
    tr::fitTableToTexts(t);
    t->updateGeometry();
}

// Returns an item without an owner; the table takes it over in setItem(), which also deletes the
// item it replaces. That is why the grids can be refilled at every redraw without clearing them
// first.
QTableWidgetItem *kpiCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    QFont f = item->font();
    f.setPixelSize(12);
    item->setFont(f);
    return item;
}

// A tinted header cell in bold; its rows follow it.
void kpiHeaderRow(QTableWidget *t, int records)
{
    if (t->horizontalHeader()->isVisible()) {
        t->setRowCount(records);
        return;
    }
    // One extra row for the headers: 5 records give 6 rows, and none gives the header row alone.
    // Shrinking the count also deletes the items of the rows that fall away.
    t->setRowCount(records + 1);
    const QStringList headers = t->property("headerCells").toStringList();
    for (int c = 0; c < headers.size(); ++c) {
        QTableWidgetItem *item = kpiCell(headers[c]);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        // The same tint as the header sections in kpiGridLook(), #E3F2FD, so both kinds of table
        // look alike; change the two together.
        item->setBackground(QColor(0xE3, 0xF2, 0xFD));
        t->setItem(0, c, item);
    }
}

// Rows fit their table, which then scrolls only sideways inside its card.
void kpiFitHeight(QTableView *t)
{
    // With word wrap on and fixed column widths, a long text makes its row taller. This must
    // therefore run after the cells are set, and the layout is then told that the height hint has
    // changed.
    t->resizeRowsToContents();
    t->updateGeometry();
}

QWidget *kpiTableCard(const QString &title, QTableView *table, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("kpiCard"));
    // The selector names the card, so the border and background apply to it and not to the labels
    // and table inside.
    card->setStyleSheet(QStringLiteral(
        "#kpiCard { background: white; border-radius: 8px; border: 1px solid #E0E0E0; }"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 12, 12, 12);
    QLabel *heading = kpiBoldLabel(title, 18, card);
    heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    col->addWidget(heading);
    table->setParent(card);
    col->addWidget(table);
    return card;
}

// Puts two cards under each other in the scrolling half of a busy/content stack. redraw() switches
// that stack, showing index 0 while loading and index 1 otherwise.
QStackedWidget *kpiTabPage(QWidget *first, QWidget *second, QWidget *parent)
{
    QScrollArea *scroll = nullptr;
    QStackedWidget *stack = tr::busyScrollStack(
        parent, QStringLiteral("kpiBusy"), QStringLiteral("kpiContent"), &scroll);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(24);
    first->setParent(content);
    second->setParent(content);
    col->addWidget(first);
    col->addWidget(second);
    // Takes up the spare height, so that short tables stay at the top instead of being spread over
    // the page.
    col->addStretch(1);
    scroll->setWidget(content);
    return stack;
}

QString kpiDayText(const std::optional<QDateTime> &at, const QString &none)
{
    return at ? at->toString(QStringLiteral("dd/MM/yyyy")) : none;
}

} // namespace

HSXuHuongKPIScreen::HSXuHuongKPIScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HSXuHuongKPIScreen"));
    const QDate today = vx::Clock::current().now().date();
    m_state.selectedMonth = today.month();
    m_state.selectedYear = today.year();
    m_state.range = { vx::Clock::current().now(), vx::Clock::current().now() };

    QBoxLayout *column = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Theo dõi KPI"), &column);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("kpiTabs"));
    m_tabs->addTab(QStringLiteral("1️⃣ Khách hàng"));
    m_tabs->addTab(QStringLiteral("2️⃣ Giao dịch"));
    m_tabs->setExpanding(true);
    column->addWidget(m_tabs);

    auto *controls = new QWidget(this);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(12, 8, 12, 0);
    // Adds a small title above a new drop-down, both in one box of the row, and returns the
    // drop-down. `titleOut` may be null; only the slot box asks for its title, which changes
    // between "Tháng" and "Quý".
    const auto labelled = [controls, row](const QString &title, int stretch, QLabel **titleOut) {
        auto *box = new QWidget(controls);
        auto *c = new QVBoxLayout(box);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(2);
        auto *t = new QLabel(title, box);
        QFont f = t->font();
        f.setPixelSize(12);
        t->setFont(f);
        c->addWidget(t);
        auto *combo = new QComboBox(box);
        c->addWidget(combo);
        row->addWidget(box, stretch);
        if (titleOut)
            *titleOut = t;
        return combo;
    };
    m_periodBox = labelled(QStringLiteral("Loại thời gian"), 2, nullptr);
    m_periodBox->setObjectName(QStringLiteral("periodTypeBox"));
    m_slotBox = labelled(QStringLiteral("Tháng"), 2, &m_slotTitle);
    m_slotBox->setObjectName(QStringLiteral("periodSlotBox"));
    m_yearBox = labelled(QStringLiteral("Năm"), 2, nullptr);
    m_yearBox->setObjectName(QStringLiteral("yearBox"));
    m_staffBox = labelled(QStringLiteral("Nhân viên"), 3, nullptr);
    m_staffBox->setObjectName(QStringLiteral("staffBox"));
    // An empty slot keeps its width when "Năm" hides the drop-down.
    QSizePolicy keep = m_slotBox->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_slotBox->setSizePolicy(keep);
    m_slotTitle->setSizePolicy(keep);
    column->addWidget(controls);

    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("kpiRange"));
    m_rangeLabel->setStyleSheet(QStringLiteral(
        "border: 1px solid #BDBDBD; border-radius: 4px; padding: 8px; margin: 8px 12px;"));
    column->addWidget(m_rangeLabel);

    // The boxes are wired to activated, which Qt emits for a user's choice only. fillControls()
    // clears and refills them at every redraw, and with a signal for any index change each refill
    // would start another load. The chosen text is copied out before the handler runs, so clearing
    // the box meanwhile does no harm.
    connect(m_periodBox, &QComboBox::activated, this,
        [this](int i) { choosePeriodType(m_periodBox->itemText(i)); });
    connect(m_slotBox, &QComboBox::activated, this, [this](int i) {
        // The item data holds the number counted from 1, and the same box serves months and
        // quarters, so the period type decides which setter receives it.
        const int v = m_slotBox->itemData(i).toInt();
        if (m_state.selectedPeriodType == u"Quý")
            chooseQuarter(v);
        else
            chooseMonth(v);
    });
    connect(m_yearBox, &QComboBox::activated, this,
        [this](int i) { chooseYear(m_yearBox->itemData(i).toInt()); });
    connect(m_staffBox, &QComboBox::activated, this,
        [this](int i) { chooseStaff(m_staffBox->itemText(i)); });

    m_customerStaff = kpiStaffGrid(
        { QStringLiteral("Nhân viên"), QStringLiteral("C1\n(≥1 đơn hoàn thành)"),
            QStringLiteral("C2\n(≥3 đơn hoàn thành)"), QStringLiteral("D1\n(Kênh tiếp cận)"),
            QStringLiteral("D2\n(Thông tin đầy đủ)"), QStringLiteral("Tổng"),
            QStringLiteral("Doanh thu\ntrước thuế"), QStringLiteral("Doanh thu\nhóa đơn") },
        { 150, 80, 80, 80, 80, 80, 120, 120 }, this, true);
    m_customerStaff->setObjectName(QStringLiteral("customerStaffTable"));
    using Customer = tr::CustomerDetail;
    // Makes a mark column from a pointer to a bool member, so the four flags share one reader. The
    // empty `text` is allowed because the mark is always asked first.
    const auto customerMark = [](const QString &title, bool Customer::*flag) {
        return KpiDetailColumn<Customer> { title, 50, {},
            [flag](const Customer &d) { return d.*flag; }, KpiGreen, KpiRed };
    };
    m_customerDetails = kpiDetailGrid<Customer>(
        { { QStringLiteral("Tên khách hàng"), 180, [](const Customer &d) { return d.customerName; },
              {}, {}, {}, true },
            { QStringLiteral("Loại KH"), 100, [](const Customer &d) { return d.customerType; } },
            { QStringLiteral("SĐT"), 110, [](const Customer &d) { return d.phone; } },
            { QStringLiteral("Kênh tiếp cận"), 120, [](const Customer &d) { return d.channel; } },
            { QStringLiteral("Số đơn hoàn thành"), 120,
                [](const Customer &d) { return QString::number(d.completedOrders); } },
            { QStringLiteral("Đơn hàng cuối"), 110,
                [](const Customer &d) { return kpiDayText(d.lastOrderDate, QString()); } },
            { QStringLiteral("Nhân viên"), 110, [](const Customer &d) { return d.staffName; } },
            customerMark(QStringLiteral("C1"), &Customer::isC1),
            customerMark(QStringLiteral("C2"), &Customer::isC2),
            customerMark(QStringLiteral("D1"), &Customer::isD1),
            customerMark(QStringLiteral("D2"), &Customer::isD2) },
        QStringLiteral("customerDetailTable"), this);
    m_customerDetails->setWordWrap(true);
    m_customerDetails->setTextElideMode(Qt::ElideRight);
    m_transactionStaff = kpiStaffGrid(
        { QStringLiteral("Nhân viên"), QStringLiteral("L1\n(Kênh tiếp cận)"),
            QStringLiteral("L2\n(Thông tin đầy đủ)"),
            QStringLiteral("L3\n(Báo giá lần đầu trong kỳ)"), QStringLiteral("L4\n(Giao >40 ngày)"),
            QStringLiteral("L5\n(Giao ≤40 ngày)"), QStringLiteral("Tổng") },
        { 150, 80, 80, 100, 80, 80, 80 }, this, true);
    m_transactionStaff->setObjectName(QStringLiteral("transactionStaffTable"));
    using Transaction = tr::TransactionDetail;
    // As for customers, but each column brings its own colour for a set flag.
    const auto transactionMark = [](const QString &title, bool Transaction::*flag, const QColor &on) {
        return KpiDetailColumn<Transaction> { title, 50, {},
            [flag](const Transaction &d) { return d.*flag; }, on, KpiGrey };
    };
    m_transactionDetails = kpiDetailGrid<Transaction>(
        { { QStringLiteral("Mã đơn hàng"), 110, [](const Transaction &d) { return d.orderNumber; } },
            { QStringLiteral("Tên khách hàng"), 160,
                [](const Transaction &d) { return d.customerName; } },
            { QStringLiteral("Ngày đơn hàng"), 110,
                [](const Transaction &d) {
                    return d.orderDate.toString(QStringLiteral("dd/MM/yyyy"));
                } },
            { QStringLiteral("Ngày yêu cầu giao"), 120,
                [](const Transaction &d) {
                    return kpiDayText(d.deliveryDate, QStringLiteral("N/A"));
                } },
            { QStringLiteral("Số ngày chênh lệch"), 120,
                [](const Transaction &d) {
                    // A difference of 0 days is a value and shows "0 ngày"; only a missing one
                    // shows "N/A".
                    return d.daysDiff ? QString::number(*d.daysDiff) + QStringLiteral(" ngày")
                                      : QStringLiteral("N/A");
                } },
            { QStringLiteral("Nhân viên"), 110, [](const Transaction &d) { return d.staffName; } },
            { QStringLiteral("Trạng thái"), 110, [](const Transaction &d) { return d.status; } },
            transactionMark(QStringLiteral("L3"), &Transaction::isL3, KpiBlue),
            transactionMark(QStringLiteral("L4"), &Transaction::isL4, KpiOrange),
            transactionMark(QStringLiteral("L5"), &Transaction::isL5, KpiGreen) },
        QStringLiteral("transactionDetailTable"), this);

    m_pages = new QStackedWidget(this);
    m_customerPage
        = kpiTabPage(kpiTableCard(QStringLiteral("Bảng điểm KPI Khách hàng theo Nhân viên"),
                         m_customerStaff, this),
            kpiTableCard(QStringLiteral("Chi tiết Khách hàng"), m_customerDetails, this), m_pages);
    m_transactionPage = kpiTabPage(
        kpiTableCard(
            QStringLiteral("Bảng điểm KPI Giao dịch theo Nhân viên"), m_transactionStaff, this),
        kpiTableCard(QStringLiteral("Chi tiết Giao dịch"), m_transactionDetails, this), m_pages);
    // The pages are added in the order of the tabs, because the tab index is passed straight to
    // setCurrentIndex() below: 0 is customers, 1 is transactions.
    m_pages->addWidget(m_customerPage);
    m_pages->addWidget(m_transactionPage);
    column->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    // Start-up: the quarter of the current month, the range, then the first
    // load, which also fills the staff list.
    m_state.selectedQuarter = (today.month() - 1) / 3 + 1;
    calculateDateRange();
    // Needs all the boxes, tables and pages built above, since redraw() touches them without null
    // checks. Its signal goes out inside the constructor, before a caller can connect to it.
    redraw();
    vx::detach(load(true));
}

HSXuHuongKPIScreen::~HSXuHuongKPIScreen() = default;

// Gives the whole busy/content stack of the current tab, not just the content inside it.
QWidget *HSXuHuongKPIScreen::currentPage() const
{
    return m_pages->currentWidget();
}

// load() and redraw() both read m_state.range, so each setter that changes the period calls this
// before reload().
void HSXuHuongKPIScreen::calculateDateRange()
{
    tr::calculateKpiDateRange(m_state.selectedPeriodType, m_state.selectedMonth,
        m_state.selectedQuarter, m_state.selectedYear, m_state.range);
}

// Redraws at once so that the boxes and range text show the new choice, then starts a load without
// waiting for it. A setter therefore returns before the new scores are there; redrawn() is emitted
// again when the load ends.
void HSXuHuongKPIScreen::reload()
{
    redraw();
    vx::detach(loadKPIData());
}

void HSXuHuongKPIScreen::choosePeriodType(const QString &type)
{
    m_state.selectedPeriodType = type;
    calculateDateRange();
    reload();
}

void HSXuHuongKPIScreen::chooseMonth(int month)
{
    m_state.selectedMonth = month;
    calculateDateRange();
    reload();
}

void HSXuHuongKPIScreen::chooseQuarter(int quarter)
{
    m_state.selectedQuarter = quarter;
    calculateDateRange();
    reload();
}

void HSXuHuongKPIScreen::chooseYear(int year)
{
    m_state.selectedYear = year;
    calculateDateRange();
    reload();
}

// The staff choice does not affect the dates, so the range is left as it is.
void HSXuHuongKPIScreen::chooseStaff(const QString &staff)
{
    m_state.selectedStaff = staff;
    reload();
}

// Recomputes for the current filters and leaves the staff list and the chosen staff alone.
QCoro::Task<> HSXuHuongKPIScreen::loadKPIData()
{
    co_await load(false);
}

QCoro::Task<> HSXuHuongKPIScreen::load(bool withStaffList)
{
    // The widget may be destroyed while a read is awaited, and the coroutine goes on without it.
    // After each co_await only locals may be used until `self` has been tested.
    QPointer<HSXuHuongKPIScreen> self(this);
    // Every load takes a new number and raises the running count. If a second load starts during
    // the first, the count is 2; the first to end brings it to 1 and the busy page stays, the
    // second brings it to 0.
    const quint64 generation = ++m_generation;
    ++m_running;
    m_state.isLoading = true;
    redraw();
    // Each failed read is reported by every step that needed it; the lists
    // of a step whose read failed keep their previous contents.
    const auto failed = [](const std::exception &e, bool staffList) {
        const QString error = QString::fromUtf8(e.what());
        if (staffList)
            qCWarning(lcKpiScreen).noquote() << "Error loading staff list: " + error;
        qCWarning(lcKpiScreen).noquote() << "Error loading customer KPI: " + error;
        qCWarning(lcKpiScreen).noquote() << "Error loading transaction KPI: " + error;
    };
    try {
        auto &db = vx::data::DBHelper::instance();
        // Each list is set only if its read succeeded. Customers are read only after orders, and
        // contacts only after customers, so a filled `customers` implies `orders`, and a filled
        // `contacts` implies all three. The dereferences below rely on this order.
        std::optional<QList<vx::data::DonHangModel>> orders;
        std::optional<QList<vx::data::KhachHangModel>> customers;
        std::optional<QList<vx::data::KhachHangContactModel>> contacts;
        try {
            QList<vx::data::DonHangModel> readOrders = co_await db.getAllDonHang();
            orders = std::move(readOrders);
            if (self) {
                QList<vx::data::KhachHangModel> readCustomers = co_await db.getAllKhachHang();
                customers = std::move(readCustomers);
            }
        } catch (const std::exception &e) {
            failed(e, withStaffList);
        }
        if (self && customers) {
            // The generation is not tested here: the start-up load is the one that brings the
            // staff list, and it must still deliver it when a filter chosen meanwhile has started
            // a newer load.
            if (withStaffList) {
                QStringList options { QString::fromUtf8(tr::KpiAllStaff) };
                options << tr::kpiStaffNames(*orders, *customers);
                m_state.staffOptions = options;
                m_state.selectedStaff = QString::fromUtf8(tr::KpiAllStaff);
            }
            try {
                QList<vx::data::KhachHangContactModel> readContacts
                    = co_await db.getAllKhachHangContact();
                contacts = std::move(readContacts);
            } catch (const std::exception &e) {
                failed(e, false);
            }
        }
        // A load overtaken by a newer one drops its result. If this is load 3 and m_generation is
        // already 4, the scores are left to load 4, yet the count below is still lowered. `self`
        // is tested first because m_generation is a member.
        if (self && contacts && generation == m_generation) {
            // Both sets are computed before either is stored, so an exception in the second leaves
            // all four lists as they were. The range and staff are read now, after the reads, and
            // match this load because a newer choice would have raised the generation.
            tr::CustomerKpis customerKpis = tr::computeCustomerKpis(
                *customers, *contacts, *orders, m_state.range, m_state.selectedStaff);
            tr::TransactionKpis transactionKpis = tr::computeTransactionKpis(
                *customers, *contacts, *orders, m_state.range, m_state.selectedStaff);
            m_state.staffCustomerKPIs = std::move(customerKpis.staff);
            m_state.customerDetails = std::move(customerKpis.details);
            m_state.staffTransactionKPIs = std::move(transactionKpis.staff);
            m_state.transactionDetails = std::move(transactionKpis.details);
        }
    } catch (const std::exception &e) {
        qCWarning(lcKpiScreen).noquote()
            << "Error loading KPI data: " + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Reached after failures too, since the catches above let the flow continue; otherwise the
    // count would never return to 0 and the busy pages would stay.
    --m_running;
    m_state.isLoading = m_running > 0;
    redraw();
}

void HSXuHuongKPIScreen::redraw()
{
    fillControls();
    m_rangeLabel->setText(tr::kpiRangeText(m_state.range));
    m_customerPage->setCurrentIndex(m_state.isLoading ? 0 : 1);
    m_transactionPage->setCurrentIndex(m_state.isLoading ? 0 : 1);
    // While loading, the tables are hidden behind the busy page, so filling them is put off until
    // the last load ends. The signal follows the filling, so listeners find the tables up to date.
    if (!m_state.isLoading)
        fillTables();
    Q_EMIT redrawn();
}

void HSXuHuongKPIScreen::fillControls()
{
    m_periodBox->clear();
    m_periodBox->addItems(kpiPeriodTypes());
    m_periodBox->setCurrentIndex(int(kpiPeriodTypes().indexOf(m_state.selectedPeriodType)));

    m_slotBox->clear();
    const bool quarter = m_state.selectedPeriodType == u"Quý";
    const bool year = m_state.selectedPeriodType == u"Năm";
    m_slotTitle->setText(quarter ? QStringLiteral("Quý") : QStringLiteral("Tháng"));
    for (int v = 1; v <= (quarter ? 4 : 12); ++v)
        m_slotBox->addItem(
            (quarter ? QStringLiteral("Quý %1") : QStringLiteral("Tháng %1")).arg(v), v);
    // The entries start at 1, so the index is the number less one: quarter 3 sits at index 2. For
    // "Năm" the hidden box is still filled with months.
    m_slotBox->setCurrentIndex((quarter ? m_state.selectedQuarter : m_state.selectedMonth) - 1);
    m_slotBox->setVisible(!year);
    m_slotTitle->setVisible(!year);

    // The years follow the clock at every redraw.
    m_yearBox->clear();
    for (int y : tr::kpiYearOptions(vx::Clock::current().now().date().year()))
        m_yearBox->addItem(QString::number(y), y);
    // A selected year that is not among the options gives -1 and an empty box, while the load goes
    // on using selectedYear.
    m_yearBox->setCurrentIndex(m_yearBox->findData(m_state.selectedYear));

    m_staffBox->clear();
    m_staffBox->addItems(m_state.staffOptions);
    // With no staff chosen, or a name not in the list, the index is -1 and the box shows nothing.
    m_staffBox->setCurrentIndex(
        m_state.selectedStaff ? int(m_state.staffOptions.indexOf(*m_state.selectedStaff)) : -1);
}

void HSXuHuongKPIScreen::fillTables()
{
    QTableWidget *t = m_customerStaff;
    kpiHeaderRow(t, int(m_state.staffCustomerKPIs.size()));
    // Row 0 holds the headers, so row r shows record r - 1: with 5 staff the last row, 5, reads
    // record 4. With no records the loop does not run. The offset needs a grid made with
    // `headerRow` set, as both staff grids are.
    for (int r = 1; r < t->rowCount(); ++r) {
        const tr::StaffCustomerKPI &k = m_state.staffCustomerKPIs[r - 1];
        const QStringList cells { k.staffName, QString::number(k.c1), QString::number(k.c2),
            QString::number(k.d1), QString::number(k.d2), QString::number(k.total()),
            tr::kpiCurrency(k.revenueBeforeTax), tr::kpiCurrency(k.invoiceRevenue) };
        for (int c = 0; c < cells.size(); ++c)
            t->setItem(r, c, kpiCell(cells[c]));
    }
    kpiFitHeight(t);
    kpiShowDetails(m_customerDetails, m_state.customerDetails);

    t = m_transactionStaff;
    kpiHeaderRow(t, int(m_state.staffTransactionKPIs.size()));
    for (int r = 1; r < t->rowCount(); ++r) {
        const tr::StaffTransactionKPI &k = m_state.staffTransactionKPIs[r - 1];
        // The cells must follow the order of the headers given to kpiStaffGrid() in the
        // constructor, since only the position links a value to its column.
        const QStringList cells { k.staffName, QString::number(k.l1), QString::number(k.l2),
            QString::number(k.l3), QString::number(k.l4), QString::number(k.l5),
            QString::number(k.total()) };
        for (int c = 0; c < cells.size(); ++c)
            t->setItem(r, c, kpiCell(cells[c]));
    }
    kpiFitHeight(t);
    kpiShowDetails(m_transactionDetails, m_state.transactionDetails);
}
