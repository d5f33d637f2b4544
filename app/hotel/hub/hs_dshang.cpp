/*
 * Runs a two-tab screen, one tab for the goods list and one for the stock rows, both read from the
 * local database by coroutines. On each tab a load stores the rows, refills the filter boxes,
 * turns the filter into a list of row positions and hands those to the list model and its
 * delegate. The stock side takes its product data from the index built over the goods, so every
 * goods load rebuilds the stock table too. A loading flag per tab chooses between spinner, empty
 * text and list, while m_fillingBoxes silences the filter boxes of both tabs when code changes
 * them. Coroutines get the screen as a Self guard and test it after waiting, because the screen
 * may close meanwhile. Saving posts to the server first, then updates the local copy, then reloads
 * the goods.
 */
#include "hotel/hub/hs_dshang.h"
#include "ui/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "hotel/hub/hs_dshang_sheets.h"
#include "hotel/hub/hs_goods_editor.h"
#include "hotel/hub/hs_goods_views.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "ui/barrier_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"

Q_LOGGING_CATEGORY(lcHotelDSHang, "vx.hotel.dshang")

using vx::data::DSHangModel;
using vx::data::GiaoDichKhoModel;
using vx::data::LoHangModel;
using vx::data::TonKhoModel;
namespace hs = vx::hotel;

namespace {

const QColor DSHangRed(0xD3, 0x2F, 0x2F);
const QColor DSHangGreen(0x38, 0x8E, 0x3C);

// The label is created without a parent; the layout gives it one as soon as the layout belongs to
// a widget.
QLabel *captioned(QVBoxLayout *column, const QString &caption)
{
    auto *label = vx::ui::plainLabel(caption);
    label->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12px;"));
    column->addWidget(label);
    return label;
}

// A filter drop-down: its first entry stands for no filter.
QComboBox *filterBox(QHBoxLayout *row, const QString &caption, const QString &all, const QString &name)
{
    // In the stock tab the row has no widget yet at this point, so these widgets stay parentless
    // until buildStockTab adds the row to its page's layout.
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    captioned(column, caption);
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumWidth(190);
    box->setMinimumHeight(32);
    box->addItem(all);
    column->addWidget(box);
    row->addLayout(column);
    return box;
}

// Rebuilds the entries around the first one and restores the choice by exact, case-sensitive text.
// With options A and B, a selected B lands on index 2, while a selected C is appended and lands on
// index 3. Clearing and refilling changes the current index, so callers set m_fillingBoxes around
// the call.
void fillFilterBox(QComboBox *box, const QStringList &options, const std::optional<QString> &selected)
{
    // The "all" caption exists only as entry 0 of the box, so it has to be read before clear()
    // removes it.
    const QString all = box->itemText(0);
    box->clear();
    box->addItem(all);
    box->addItems(options);
    // A chosen value that no longer occurs stays chosen (the list then shows
    // nothing for it) instead of widening the list to "Tất cả…".
    int at = selected ? box->findText(*selected, Qt::MatchFixedString | Qt::MatchCaseSensitive) : 0;
    // Only a selected value can give a negative position, since no selection yields 0; that makes
    // the dereference below valid.
    if (at < 0) {
        box->addItem(*selected);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

std::optional<QString> filterChoice(const QComboBox *box)
{
    // Index 0 is the "all" entry and -1 is a box without a current entry; both mean no filter.
    if (box->currentIndex() <= 0)
        return std::nullopt;
    return box->currentText();
}

QWidget *busyPane()
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->addStretch();
    l->addWidget(new vx::ui::BusyRing(36, w), 0, Qt::AlignCenter);
    l->addStretch();
    return w;
}

QLabel *emptyPane(const QString &name)
{
    auto *label = new QLabel(QStringLiteral("Không tìm thấy sản phẩm"));
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #757575; font-size: 15px;"));
    return label;
}

// Both tabs' lists share this setup. Uniform item sizes let Qt measure one item and reuse the
// result, so the delegates must give every card the same size.
QListView *cardList(const QString &name)
{
    auto *view = new QListView;
    view->setObjectName(name);
    view->setUniformItemSizes(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, Qt delivers mouse moves only while a button is held.
    view->setMouseTracking(true);
    view->setStyleSheet(QStringLiteral("QListView { background: #F5F7FA; }"));
    return view;
}

QString stampNow()
{
    return QStringLiteral("Cập nhật: ") + vx::Clock::current().now().toString(QStringLiteral("HH:mm, dd/MM/yyyy"));
}

// A preference that was never stored comes back as a null string, not as an error.
QString readUsername()
{
    const auto stored = vx::platform::Registry::get<vx::platform::Preferences>().getString(QStringLiteral("username"));
    return stored.value_or(QString());
}

} // namespace

// The order matters: both tabs must exist before the tab signal is connected and before the first
// load, because the handlers and the load touch widgets of both tabs.
HSDSHangScreen::HSDSHangScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HSDSHangScreen"));
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QStringLiteral("Hàng & Tồn kho"), &body);
    m_addButton = new QPushButton(QStringLiteral("+ Thêm hàng"));
    m_addButton->setObjectName(QStringLiteral("addGoodsButton"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid "
                                              "white; border-radius: 4px; padding: 4px 10px; font-weight: bold; }"));
    header->addWidget(m_addButton);
    m_refreshButton = header->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Làm mới"));
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { showEditor(std::nullopt); });
    connect(m_refreshButton, &QToolButton::clicked, this, &HSDSHangScreen::refresh);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("dshangTabs"));
    // Tab positions double as page positions in m_pages, so tabs and pages must be added in the
    // same order. Adding the first tab already emits currentChanged, which is why the connection
    // comes further down.
    m_tabs->addTab(QStringLiteral("Danh sách hàng"));
    m_tabs->addTab(QStringLiteral("Tồn kho"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 10px 24px; font-size: 14px; color: #546E7A; }"
                                         "QTabBar::tab:selected { color: #1565C0; font-weight: bold; "
                                         "border-bottom: 3px solid #1565C0; }"));
    body->addWidget(m_tabs);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildGoodsTab());
    m_pages->addWidget(buildStockTab());
    body->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, &HSDSHangScreen::handleTabChange);

    // Sets m_canEdit, which updateActions reads to decide on the add button and the edit right of
    // the cards.
    loadCurrentUser();
    updateActions();
    // Only the goods are read at start; the stock read waits for the first switch to its tab.
    vx::detach(loadGoods());
}

HSDSHangScreen::~HSDSHangScreen() = default;

int HSDSHangScreen::currentTab() const { return m_tabs->currentIndex(); }

void HSDSHangScreen::selectTab(int index) { m_tabs->setCurrentIndex(index); }

// Any exception while reading the name or checking it leaves an empty user without edit rights, so
// a failure removes the right to edit instead of keeping an earlier one.
void HSDSHangScreen::loadCurrentUser()
{
    try {
        m_user = readUsername();
        m_canEdit = hs::isGoodsEditor(m_user);
    } catch (const std::exception &e) {
        qCWarning(lcHotelDSHang).noquote() << "Error loading user credentials: " + QString::fromUtf8(e.what());
        m_user.clear();
        m_canEdit = false;
    }
    qCInfo(lcHotelDSHang).noquote() << "Current user: " + m_user
            + ", Can edit items: " + (m_canEdit ? QStringLiteral("true") : QStringLiteral("false"));
}

// Builds the goods page and ends with showGoods(), which needs the model, reset button, labels and
// area created above it.
QWidget *HSDSHangScreen::buildGoodsTab()
{
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(12, 10, 12, 0);
    col->setSpacing(8);
    m_goodsSearch = new QLineEdit(page);
    m_goodsSearch->setObjectName(QStringLiteral("goodsSearch"));
    m_goodsSearch->setPlaceholderText(QStringLiteral("Tìm kiếm tên sản phẩm, mã hàng..."));
    m_goodsSearch->setClearButtonEnabled(true);
    m_goodsSearch->setMinimumHeight(36);
    col->addWidget(m_goodsSearch);

    // The filter strip has a fixed height and no vertical bar, so on a narrow window the four
    // boxes scroll sideways instead of wrapping.
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(66);
    auto *strip = new QWidget(scroll);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    m_brandBox = filterBox(row, QStringLiteral("Thương hiệu"), QStringLiteral("Tất cả thương hiệu"), QStringLiteral("brandFilter"));
    m_supplierBox = filterBox(row, QStringLiteral("Nhà cung cấp"), QStringLiteral("Tất cả nhà cung cấp"),
        QStringLiteral("supplierFilter"));
    m_statusBox = filterBox(row, QStringLiteral("Trạng thái"), QStringLiteral("Tất cả trạng thái"), QStringLiteral("statusFilter"));
    // Status and term options are fixed lists filled once here; brands and suppliers depend on the
    // data and are refilled by readGoods.
    m_statusBox->addItems(hs::goods::statusOptions());
    m_termBox = filterBox(row, QStringLiteral("Thời hạn"), QStringLiteral("Tất cả loại hạn"), QStringLiteral("termFilter"));
    m_termBox->addItems(hs::goods::termOptions());
    row->addStretch();
    scroll->setWidget(strip);
    col->addWidget(scroll);

    m_goodsReset = new QPushButton(QStringLiteral("✕ Xóa bộ lọc"), page);
    m_goodsReset->setObjectName(QStringLiteral("goodsReset"));
    m_goodsReset->setStyleSheet(QStringLiteral("QPushButton { color: #D32F2F; border: none; font-weight: bold; }"));
    m_goodsReset->hide();
    col->addWidget(m_goodsReset, 0, Qt::AlignLeft);

    auto *result = new QHBoxLayout;
    m_goodsCount = new QLabel(page);
    m_goodsCount->setObjectName(QStringLiteral("goodsCount"));
    m_goodsCount->setStyleSheet(QStringLiteral("color: #37474F; font-weight: bold;"));
    m_goodsStamp = new QLabel(page);
    m_goodsStamp->setObjectName(QStringLiteral("goodsStamp"));
    m_goodsStamp->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
    result->addWidget(m_goodsCount, 1);
    result->addWidget(m_goodsStamp);
    col->addLayout(result);

    m_goodsArea = new QStackedWidget(page);
    // The order of these pages is a contract with showGoods: 0 is the spinner, 1 the empty text, 2
    // the list.
    m_goodsArea->addWidget(busyPane());
    m_goodsArea->addWidget(emptyPane(QStringLiteral("goodsEmpty")));
    m_goodsView = cardList(QStringLiteral("goodsList"));
    m_goodsModel = new hs::GoodsListModel(this);
    m_goodsView->setModel(m_goodsModel);
    auto *delegate = new hs::GoodsCardDelegate(m_goodsView);
    m_goodsView->setItemDelegate(delegate);
    m_goodsArea->addWidget(m_goodsView);
    col->addWidget(m_goodsArea, 1);

    connect(delegate, &hs::GoodsCardDelegate::detailsRequested, this, [this](int r) { showGoodsDetails(r); });
    connect(delegate, &hs::GoodsCardDelegate::editRequested, this, [this](int r) { showEditor(r); });
    connect(m_goodsSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_goodsFilter.search = text;
        applyGoodsFilters();
    });
    // One handler serves all four boxes and rereads them all, so it need not know which one
    // changed.
    for (QComboBox *box : {m_brandBox, m_supplierBox, m_statusBox, m_termBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (m_fillingBoxes)
                return;
            m_goodsFilter.brand = filterChoice(m_brandBox);
            m_goodsFilter.supplier = filterChoice(m_supplierBox);
            m_goodsFilter.status = filterChoice(m_statusBox);
            m_goodsFilter.term = filterChoice(m_termBox);
            applyGoodsFilters();
        });
    connect(m_goodsReset, &QPushButton::clicked, this, &HSDSHangScreen::resetGoodsFilters);
    showGoods();
    return page;
}

// The stock tab has two nested stacks: the outer one swaps the whole page for a spinner, the inner
// one swaps only the list below the search and filter controls.
QWidget *HSDSHangScreen::buildStockTab()
{
    m_stockPage = new QStackedWidget;
    m_stockPage->addWidget(busyPane());
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(12, 10, 12, 0);
    col->setSpacing(8);
    m_stockSearch = new QLineEdit(page);
    m_stockSearch->setObjectName(QStringLiteral("stockSearch"));
    m_stockSearch->setPlaceholderText(QStringLiteral("Tìm kiếm tên sản phẩm, mã hàng..."));
    m_stockSearch->setClearButtonEnabled(true);
    m_stockSearch->setMinimumHeight(36);
    col->addWidget(m_stockSearch);
    auto *row = new QHBoxLayout;
    m_warehouseBox = filterBox(row, QStringLiteral("Kho hàng"), QStringLiteral("Tất cả kho hàng"), QStringLiteral("warehouseFilter"));
    row->addStretch();
    col->addLayout(row);
    m_stockReset = new QPushButton(QStringLiteral("✕ Xóa bộ lọc"), page);
    m_stockReset->setObjectName(QStringLiteral("stockReset"));
    m_stockReset->setStyleSheet(QStringLiteral("QPushButton { color: #D32F2F; border: none; font-weight: bold; }"));
    m_stockReset->hide();
    col->addWidget(m_stockReset, 0, Qt::AlignLeft);
    auto *result = new QHBoxLayout;
    m_stockCount = new QLabel(page);
    m_stockCount->setObjectName(QStringLiteral("stockCount"));
    m_stockCount->setStyleSheet(QStringLiteral("color: #37474F; font-weight: bold;"));
    m_stockStamp = new QLabel(page);
    m_stockStamp->setObjectName(QStringLiteral("stockStamp"));
    m_stockStamp->setStyleSheet(QStringLiteral("color: #78909C; font-size: 12px;"));
    result->addWidget(m_stockCount, 1);
    result->addWidget(m_stockStamp);
    col->addLayout(result);
    m_stockArea = new QStackedWidget(page);
    // Same page order as on the goods tab, relied on by showStock: spinner, empty text, list.
    m_stockArea->addWidget(busyPane());
    m_stockArea->addWidget(emptyPane(QStringLiteral("stockEmpty")));
    m_stockView = cardList(QStringLiteral("stockList"));
    m_stockModel = new hs::StockListModel(this);
    m_stockView->setModel(m_stockModel);
    auto *delegate = new hs::StockCardDelegate(m_stockView);
    m_stockView->setItemDelegate(delegate);
    m_stockArea->addWidget(m_stockView);
    col->addWidget(m_stockArea, 1);
    m_stockPage->addWidget(page);

    connect(delegate, &hs::StockCardDelegate::detailsRequested, this,
        [this](int r) { vx::detach(showStockDetails(r)); });
    connect(m_stockSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_stockFilter.search = text;
        applyStockFilters();
    });
    connect(m_warehouseBox, &QComboBox::currentIndexChanged, this, [this] {
        if (m_fillingBoxes)
            return;
        m_stockFilter.warehouse = filterChoice(m_warehouseBox);
        applyStockFilters();
    });
    connect(m_stockReset, &QPushButton::clicked, this, &HSDSHangScreen::resetStockFilters);
    showStock();
    return m_stockPage;
}

// Opening the stock tab starts a read only while m_stockLoading is set. readStock clears the flag
// on success and on failure, so later visits show the rows already held until a refresh.
void HSDSHangScreen::handleTabChange(int index)
{
    m_pages->setCurrentIndex(index);
    updateActions();
    if (index == 1 && m_stockLoading)
        vx::detach(loadStock());
}

void HSDSHangScreen::updateActions()
{
    // Adding belongs to the goods tab alone, so the button hides on the stock tab even for a user
    // who may edit.
    m_addButton->setVisible(m_tabs->currentIndex() == 0 && m_canEdit);
    if (auto *delegate = qobject_cast<hs::GoodsCardDelegate *>(m_goodsView->itemDelegate()))
        delegate->setEditor(m_canEdit);
}

void HSDSHangScreen::refresh()
{
    if (m_tabs->currentIndex() == 0)
        vx::detach(loadGoods());
    else
        vx::detach(loadStock());
}

// The navigator is looked up on each call; when there is none, the message is dropped.
void HSDSHangScreen::notify(const QString &text, bool error)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, error ? DSHangRed : DSHangGreen);
}

// ---- goods

QCoro::Task<> HSDSHangScreen::loadGoods() { return readGoods(Self(this)); }

// A QCoro task runs at once up to its first suspension, so the lines before co_await still execute
// inside the caller, with the screen alive. From then on self must be tested before use.
QCoro::Task<> HSDSHangScreen::readGoods(Self self)
{
    self->m_goodsLoading = true;
    self->showGoods();
    try {
        QList<DSHangModel> items = co_await vx::data::DBHelper::instance().getAllDSHang();
        qCInfo(lcHotelDSHang).noquote() << QStringLiteral("Loaded %1 DSHang items from database").arg(items.size());
        if (!self)
            co_return;
        // The options are taken while items still holds the rows; the next line moves them away.
        hs::GoodsOptions options = hs::goodsOptions(items);
        self->m_goods = std::move(items);
        // The index is built over m_goods itself, so it has to be renewed whenever that list is
        // replaced.
        self->m_productIndex = hs::ProductIndex(&self->m_goods);
        self->m_options = std::move(options);
        self->m_goodsLoading = false;
        self->m_fillingBoxes = true;
        fillFilterBox(self->m_brandBox, self->m_options.brands, self->m_goodsFilter.brand);
        fillFilterBox(self->m_supplierBox, self->m_options.suppliers, self->m_goodsFilter.supplier);
        self->m_fillingBoxes = false;
        // The box handlers were silent during the refill, so the filter is read back from the
        // boxes to keep both in agreement.
        self->m_goodsFilter.brand = filterChoice(self->m_brandBox);
        self->m_goodsFilter.supplier = filterChoice(self->m_supplierBox);
        // Must follow the new product index, since the stock table is rebuilt from it.
        self->rebuildStockProducts();
        self->applyGoodsFilters();
    } catch (...) {
        const QString text = vx::describeError(std::current_exception());
        qCWarning(lcHotelDSHang).noquote() << "Error loading DSHang data: " + text;
        if (!self)
            co_return;
        self->m_goodsLoading = false;
        self->showGoods();
        self->notify(QStringLiteral("Lỗi tải dữ liệu: ") + text, true);
    }
}

// Stores positions in m_goods, not copies of the records. Run it after every change of the list or
// the filter, or the positions no longer match.
void HSDSHangScreen::applyGoodsFilters()
{
    m_shownGoods = hs::filterGoods(m_goods, m_goodsFilter);
    showGoods();
}

// The flag holds back only the box handlers. Clearing a non-empty search text still runs one
// filter pass with the old choices, so the filter is emptied afterwards and applied once more.
void HSDSHangScreen::resetGoodsFilters()
{
    m_fillingBoxes = true;
    m_goodsSearch->clear();
    for (QComboBox *box : {m_brandBox, m_supplierBox, m_statusBox, m_termBox})
        box->setCurrentIndex(0);
    m_fillingBoxes = false;
    m_goodsFilter = {};
    applyGoodsFilters();
}

void HSDSHangScreen::showGoods()
{
    m_goodsModel->setRows(&m_goods, m_shownGoods);
    m_goodsReset->setVisible(m_goodsFilter.isActive());
    m_goodsCount->setText(QStringLiteral("Kết quả: %1 / %2").arg(m_shownGoods.size()).arg(m_goods.size()));
    m_goodsStamp->setText(stampNow());
    // Loading wins over everything: with rows present and the flag set the spinner shows; once it
    // is cleared, 0 shown rows give the empty text and 1 or more give the list.
    m_goodsArea->setCurrentIndex(m_goodsLoading ? 0 : m_shownGoods.isEmpty() ? 1 : 2);
}

// The row counts shown cards and is translated through m_shownGoods: with positions 4 and 7 shown,
// row 1 opens m_goods entry 7. An out-of-range row or a missing navigator gives nullptr.
vx::ui::BottomSheet *HSDSHangScreen::showGoodsDetails(int shownRow)
{
    if (shownRow < 0 || shownRow >= m_shownGoods.size())
        return nullptr;
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    vx::ui::BottomSheet *sheet = hs::makeGoodsSheet(m_goods.at(m_shownGoods.at(shownRow)));
    nav->showDialog(sheet);
    return sheet;
}

// Without a row the dialog opens for a new item, with a row for that shown item. The record is
// copied, so a goods reload while the dialog is open does not change what is being edited.
hs::GoodsEditorDialog *HSDSHangScreen::showEditor(std::optional<int> shownRow)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav || (shownRow && (*shownRow < 0 || *shownRow >= m_shownGoods.size())))
        return nullptr;
    std::optional<DSHangModel> record;
    if (shownRow)
        record = m_goods.at(m_shownGoods.at(*shownRow));
    auto *dialog = new hs::GoodsEditorDialog(record, m_options, window());
    const bool adding = !record;
    // The uid from before editing is kept apart from the edited item, and storeSavedGoods receives
    // both.
    const std::optional<QString> previous = record ? record->uid : std::nullopt;
    connect(dialog, &hs::GoodsEditorDialog::confirmed, this, [this, adding, previous](const DSHangModel &item) {
        vx::detach(saveItem(Self(this), item, adding, previous));
    });
    nav->showDialog(dialog);
    return dialog;
}

// The item is taken by value because the signal's reference would not outlive the first
// suspension. The write goes on if the screen closes; only the display steps depend on self.
QCoro::Task<> HSDSHangScreen::saveItem(Self self, DSHangModel item, bool adding, std::optional<QString> previousUid)
{
    QPointer<vx::Navigator> nav = self ? vx::Navigator::of(self) : nullptr;
    vx::RouteHandle progress;
    if (self) {
        self->m_goodsLoading = true;
        self->showGoods();
    }
    if (nav && self) {
        auto *dialog = new vx::ui::BarrierDialog(self->window());
        dialog->setObjectName(QStringLiteral("goodsSaveProgress"));
        dialog->setDismissible(false);
        dialog->setMinimumWidth(340);
        auto *layout = new QVBoxLayout(dialog);
        auto *title = new QLabel(QStringLiteral("🧡 Đang xử lý"), dialog);
        QFont font = title->font();
        font.setPixelSize(18);
        font.setBold(true);
        title->setFont(font);
        layout->addWidget(title);
        auto *bar = new QProgressBar(dialog);
        // An equal minimum and maximum of 0 makes Qt show a busy bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        layout->addWidget(bar);
        layout->addWidget(new QLabel(adding ? QStringLiteral("Đang thêm sản phẩm mới...")
                                            : QStringLiteral("Đang cập nhật sản phẩm..."),
            dialog));
        progress = nav->showDialog(dialog);
    }
    // Can be called twice: the handle is emptied after the first call, so when the local copy
    // fails after the dialog was closed, the call in the catch block does nothing.
    const auto closeProgress = [&nav, &progress] {
        if (nav && !progress.isNull())
            nav->close(progress);
        progress = {};
    };
    // The save and the local copy after it.
    const vx::RunningWrite running;
    try {
        co_await hs::postGoods(item);
        closeProgress();
        // Accepted by the backend: the local copy follows, whether or not the
        // screen is still there.
        co_await hs::storeSavedGoods(item, adding, previousUid);
    } catch (...) {
        const QString text = vx::describeError(std::current_exception());
        qCWarning(lcHotelDSHang).noquote() << "Error saving item to server: " + text;
        closeProgress();
        if (self) {
            self->m_goodsLoading = false;
            self->showGoods();
            self->notify(QStringLiteral("Lỗi: ") + text, true);
        }
        co_return;
    }
    if (!self)
        co_return;
    // Rereads the table that storeSavedGoods has just updated; this load also clears the loading
    // flag set at the start of the save.
    vx::detach(self->loadGoods());
    self->notify(adding ? QStringLiteral("Thêm sản phẩm thành công") : QStringLiteral("Cập nhật sản phẩm thành công"),
        false);
}

// ---- stock

QCoro::Task<> HSDSHangScreen::loadStock() { return readStock(Self(this)); }

// Follows the steps of readGoods for the stock rows, joined with the product index as it stands
// when the rows arrive.
QCoro::Task<> HSDSHangScreen::readStock(Self self)
{
    self->m_stockLoading = true;
    self->showStock();
    try {
        QList<TonKhoModel> rows = co_await vx::data::DBHelper::instance().getAllTonKho();
        qCInfo(lcHotelDSHang).noquote() << QStringLiteral("Loaded %1 TonKho items from database").arg(rows.size());
        if (!self)
            co_return;
        self->m_stockRows = std::move(rows);
        self->m_stock.reset(self->m_stockRows, self->m_productIndex);
        // The warehouse options come from the rebuilt table, so reset() has to run first.
        self->m_warehouses = self->m_stock.warehouses();
        self->m_fillingBoxes = true;
        fillFilterBox(self->m_warehouseBox, self->m_warehouses, self->m_stockFilter.warehouse);
        self->m_fillingBoxes = false;
        self->m_stockFilter.warehouse = filterChoice(self->m_warehouseBox);
        self->m_stockLoading = false;
        self->applyStockFilters();
    } catch (...) {
        const QString text = vx::describeError(std::current_exception());
        qCWarning(lcHotelDSHang).noquote() << "Error loading TonKho data: " + text;
        if (!self)
            co_return;
        self->m_stockLoading = false;
        self->showStock();
        self->notify(QStringLiteral("Lỗi tải dữ liệu tồn kho: ") + text, true);
    }
}

void HSDSHangScreen::rebuildStockProducts()
{
    // Names and units follow the goods list as last loaded.
    m_stock.reset(m_stockRows, m_productIndex);
    // When stock rows are still being read, readStock applies the filter itself once they arrive.
    if (!m_stockLoading)
        applyStockFilters();
}

void HSDSHangScreen::applyStockFilters()
{
    m_shownStock = m_stock.filter(m_stockFilter);
    showStock();
}

// Works like resetGoodsFilters: the box is silenced, so the emptied filter has to be applied
// explicitly.
void HSDSHangScreen::resetStockFilters()
{
    m_fillingBoxes = true;
    m_stockSearch->clear();
    m_warehouseBox->setCurrentIndex(0);
    m_fillingBoxes = false;
    m_stockFilter = {};
    applyStockFilters();
}

void HSDSHangScreen::showStock()
{
    m_stockModel->setRows(&m_stock, m_shownStock);
    // The full-page spinner appears only when there is nothing to show yet. Refreshing a table of
    // 40 rows keeps page 1, with the search box in place, and only the inner area turns to its
    // spinner.
    m_stockPage->setCurrentIndex(m_stockLoading && m_stock.rows().isEmpty() ? 0 : 1);
    m_stockReset->setVisible(m_stockFilter.isActive());
    m_stockCount->setText(QStringLiteral("Kết quả: %1 / %2").arg(m_shownStock.size()).arg(m_stock.rows().size()));
    m_stockStamp->setText(stampNow());
    m_stockArea->setCurrentIndex(m_stockLoading ? 0 : m_shownStock.isEmpty() ? 1 : 2);
}

QCoro::Task<> HSDSHangScreen::showStockDetails(int shownRow)
{
    if (shownRow < 0 || shownRow >= m_shownStock.size())
        co_return;
    // The row is copied before waiting, since a stock reload could replace the table meanwhile.
    const TonKhoModel row = m_stock.rows().at(m_shownStock.at(shownRow));
    Self self(this);
    co_await readStockDetails(self, row);
}

// Reads the batches of one product in one warehouse, then the transactions of those batches, and
// opens the sheet only when both are there. The list area shows its spinner until then.
QCoro::Task<> HSDSHangScreen::readStockDetails(Self self, TonKhoModel row)
{
    self->m_stockLoading = true;
    self->showStock();
    QList<LoHangModel> batches;
    QList<GiaoDichKhoModel> transactions;
    try {
        // Both ids are needed for the batch query; a missing one takes the same path as a database
        // error, which clears the loading flag and shows the message.
        if (!row.maHangID || !row.khoHangID)
            throw vx::FormatError(QStringLiteral("Thiếu mã hàng hoặc mã kho"));
        auto &db = vx::data::DBHelper::instance();
        batches = co_await db.getLoHangForProduct(*row.maHangID, *row.khoHangID);
        // Smallest quantity first, with a missing quantity counted as 0: 5, none, 2 becomes none,
        // 2, 5. Equal quantities keep the order the database gave.
        std::stable_sort(batches.begin(), batches.end(), [](const LoHangModel &a, const LoHangModel &b) {
            return a.soLuongHienTai.value_or(0) < b.soLuongHienTai.value_or(0);
        });
        QStringList ids;
        // A batch without an id still appears in the sheet but adds nothing to the transaction
        // query.
        for (const LoHangModel &b : batches)
            if (b.loHangID)
                ids << *b.loHangID;
        transactions = co_await db.getTransactionsByBatchIds(ids);
    } catch (...) {
        const QString text = vx::describeError(std::current_exception());
        qCWarning(lcHotelDSHang).noquote() << "Error loading batch data: " + text;
        if (!self)
            co_return;
        self->m_stockLoading = false;
        self->showStock();
        self->notify(QStringLiteral("Lỗi tải dữ liệu lô hàng: ") + text, true);
        co_return;
    }
    if (!self)
        co_return;
    self->m_stockLoading = false;
    self->m_transactions = transactions;
    self->showStock();
    vx::Navigator *nav = vx::Navigator::of(self);
    if (!nav)
        co_return;
    // Looked up after the waiting, so the sheet uses the goods index as it is now, not as it was
    // at the click.
    const hs::ProductIndex &index = self->m_productIndex;
    vx::ui::BottomSheet *sheet
        = hs::makeStockSheet(row, index.find(row.maHangID), batches, transactions, vx::Clock::current().now());
    self->m_stockSheet = sheet;
    nav->showDialog(sheet);
}

// Gives the sheet last opened by readStockDetails, which itself returns nothing to its caller.
vx::ui::BottomSheet *HSDSHangScreen::stockSheet() const
{
    return m_stockSheet;
}
