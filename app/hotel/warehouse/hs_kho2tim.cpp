/*
 * Finds the warehouse's batches that match the chosen criteria and shows them as painted cards,
 * with a details dialog on tap. Construction starts loadBrands(), which fills the brand box and
 * then awaits loadProducts() for the product box; picking a brand runs that second step again.
 * Product, status and text are merely stored until the search button starts searchProducts(),
 * which copies the criteria, reads and filters the records and puts the outcome in m_results. The
 * list model points at that same list, so rebuildResults() has to follow a change to it, while
 * refresh() turns m_busy and m_error into the visible page.
 */
#include "hotel/warehouse/hs_kho2tim.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho2_detail.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "ui/plain_label.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/tap_frame.h"
#include "ui/page_header.h"
#include "ui/searchable_dropdown.h"
#include "ui/search_icon.h"

// Declared here and not defined, because this category is shared with other code; the trace
// category below is defined in this file.
Q_DECLARE_LOGGING_CATEGORY(lcWarehouseMap)
// The product search's verdict on each record: a line or two per batch, so
// off unless the logging rules turn it on ("vx.hotel.warehouse.search.debug=true").
Q_LOGGING_CATEGORY(lcProductSearchTrace, "vx.hotel.warehouse.search", QtWarningMsg)

namespace vx::warehouse {

using vx::data::BatchInfo;
using vx::data::LoHangModel;

namespace {

// Reads one product column as text. A key that is absent and a stored null both give the caller's
// fallback, so a card can ask for "Không xác định" where the details ask for "N/A". An empty but
// non-null text counts as present and comes back as it is.
QString field(const QVariantMap &product, const char *key, const QString &missing)
{
    const QVariant v = product.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return missing;
    return v.toString();
}

// Halves up, "N/A" when absent, then the unit.
QString roundedQuantity(const std::optional<double> &q, const QString &unit)
{
    // With the unit "chai", 2.5 becomes "3 chai" and an absent quantity becomes "N/A chai": the
    // unit is added in both cases.
    const QString number = q ? QString::number(vx::numtext::roundHalfAwayFromZero(*q)) : QStringLiteral("N/A");
    return number + QLatin1Char(' ') + unit;
}

// The title bar's diagonal gold, brown and dark gold, under the bar's own
// (transparent) background.
class GradientBand final : public QWidget {
public:
    // The band is a child of the bar, so it is deleted with it. It lets mouse events through and
    // is lowered beneath its siblings, otherwise it would cover the bar's title and buttons and
    // take their clicks.
    explicit GradientBand(QWidget *bar) : QWidget(bar)
    {
        setObjectName(QStringLiteral("titleGradient"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(bar->rect());
        lower();
        bar->installEventFilter(this);
    }

protected:
    // A child is not resized along with its parent outside a layout, so the band watches the bar
    // and copies its rectangle. The bar already has its new size when the event arrives. Returning
    // false lets the bar handle the resize itself as well.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget *>(watched)->rect());
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(0xD4, 0xAF, 0x37));
        g.setColorAt(0.5, QColor(0x8B, 0x45, 0x13));
        g.setColorAt(1, QColor(0xB8, 0x86, 0x0B));
        p.fillRect(rect(), g);
    }
};

QLabel *plain(const QString &text, QWidget *parent, const QString &style = {})
{
    auto *l = vx::ui::plainLabel(text, parent);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}


} // namespace

ProductSearchScreen::ProductSearchScreen(vx::data::DBHelper &db, std::optional<QString> khoHangID, QWidget *parent)
    : QWidget(parent), m_db(db), m_kho(std::move(khoHangID))
{
    setObjectName(QStringLiteral("ProductSearchScreen"));
    QBoxLayout *content = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QStringLiteral("Bấm Tìm kiếm để bắt đầu:"), &content);
    header->setColors(QColor(0, 0, 0, 0), Qt::white);
    new GradientBand(header);

    // The pages are addressed by index in refresh(), so the order in which they are added matters:
    // 0 is the busy ring, 1 the error text, 2 the search page itself.
    m_body = new QStackedWidget(this);
    content->addWidget(m_body, 1);
    auto *busy = new QWidget(m_body);
    auto *busyCol = new QVBoxLayout(busy);
    busyCol->addWidget(new vx::ui::BusyRing(40, busy), 0, Qt::AlignCenter);
    m_body->addWidget(busy);
    m_errorLabel = new QLabel(m_body);
    m_errorLabel->setObjectName(QStringLiteral("searchError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    // The message ends in the text of a caught exception; as plain text, a "<" in it is shown
    // literally and not taken for markup.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 15px;"));
    m_body->addWidget(m_errorLabel);

    auto *main = new QWidget(m_body);
    auto *col = new QVBoxLayout(main);
    auto *panel = new QFrame(main);
    panel->setObjectName(QStringLiteral("searchPanel"));
    auto *panelCol = new QVBoxLayout(panel);
    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("productSearchText"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm sản phẩm..."));
    vx::ui::addSearchIcon(m_search);
    panelCol->addWidget(m_search);
    // Typing stores the text and does nothing more. The filter takes effect when the search button
    // is pressed.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) { m_text = t; });
    auto *boxes = new QGridLayout;
    // Puts a title in row 0 and its dropdown in row 1 of the given column. The equal stretch keeps
    // the three columns sharing the width evenly.
    const auto makeBox = [&](const QString &name, const QString &label, const QString &hint, int column) {
        auto *title = new QLabel(label, panel);
        title->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto *box = new vx::ui::SearchableDropdown(panel);
        box->setObjectName(name);
        box->setHint(hint);
        boxes->addWidget(title, 0, column);
        boxes->addWidget(box, 1, column);
        boxes->setColumnStretch(column, 1);
        return box;
    };
    m_brandBox = makeBox(QStringLiteral("brandBox"), QStringLiteral("Thương hiệu:"), QStringLiteral("Chọn thương hiệu"), 0);
    m_productBox = makeBox(QStringLiteral("productBox"), QStringLiteral("Sản phẩm:"), QStringLiteral("Chọn sản phẩm"), 1);
    m_statusBox = makeBox(QStringLiteral("statusBox"), QStringLiteral("Trạng thái:"), QStringLiteral("Chọn trạng thái"), 2);
    QStringList statuses;
    for (const char *s : StatusChoices)
        statuses << QString::fromUtf8(s);
    // The statuses are fixed, so they are set once here; refresh() renews the items of the other
    // two boxes but sets just the value of this one.
    m_statusBox->setItems(statuses);
    panelCol->addLayout(boxes);
    auto *go = new QPushButton(QStringLiteral("🔍 Tìm kiếm"), panel);
    go->setObjectName(QStringLiteral("runSearch"));
    go->setStyleSheet(QStringLiteral("QPushButton { background: #D4AF37; color: white; border: none;"
                                     " border-radius: 6px; padding: 10px; font-weight: bold; }"));
    panelCol->addWidget(go);
    col->addWidget(panel);
    connect(m_brandBox, &vx::ui::SearchableDropdown::picked, this, [this](const QString &v) { chooseBrand(v); });
    connect(m_productBox, &vx::ui::SearchableDropdown::picked, this, [this](const QString &v) { chooseProduct(v); });
    connect(m_statusBox, &vx::ui::SearchableDropdown::picked, this, [this](const QString &v) { chooseStatus(v); });
    // A slot cannot await, so the coroutine is started and detached. It reports back through the
    // members and refresh().
    connect(go, &QPushButton::clicked, this, [this] { vx::detach(searchProducts()); });

    // These pages are also addressed by index, in rebuildResults(): 0 says that nothing was found,
    // 1 is the list. The blank page added last is shown until the first search ends and is not
    // chosen again.
    m_resultArea = new QStackedWidget(main);
    auto *none = new QWidget(m_resultArea);
    none->setObjectName(QStringLiteral("noResults"));
    auto *noneCol = new QVBoxLayout(none);
    noneCol->addStretch();
    for (const QString &t : { QStringLiteral("🔍"), QStringLiteral("Không có kết quả tìm kiếm"),
             QStringLiteral("Vui lòng thay đổi tiêu chí tìm kiếm") }) {
        auto *l = new QLabel(t, none);
        l->setAlignment(Qt::AlignCenter);
        noneCol->addWidget(l);
    }
    noneCol->addStretch();
    m_resultArea->addWidget(none);
    m_resultView = kui::cardListView(m_resultArea, QStringLiteral("resultList"));
    // Holds because sizeHint() gives the same size for each row. The view can then measure one
    // item instead of the whole list; a card of varying height would need this removed.
    m_resultView->setUniformItemSizes(true);
    m_resultModel = new SearchResultModel(m_resultView);
    auto *delegate = new SearchResultDelegate(m_resultView);
    m_resultView->setModel(m_resultModel);
    m_resultView->setItemDelegate(delegate);
    // The row is checked against m_results because the tap delivers a bare number. The dialog is
    // given its own copy of the record, so it does not depend on a list that the next search
    // clears.
    connect(delegate, &SearchResultDelegate::tapped, this, [this](int row) {
        if (row >= 0 && row < m_results.size())
            showProductDetailsDialog(BatchInfo(m_results.at(row)));
    });
    m_resultArea->addWidget(m_resultView);
    // Before the first search there is nothing to report yet.
    auto *unsearched = new QWidget(m_resultArea);
    unsearched->setObjectName(QStringLiteral("notSearchedYet"));
    m_resultArea->addWidget(unsearched);
    m_resultArea->setCurrentWidget(unsearched);
    col->addWidget(m_resultArea, 1);
    m_body->addWidget(main);

    // These two calls must stay last. refresh() uses the pages and boxes made above, and
    // loadBrands() runs right here up to its first suspension, calling refresh() too.
    refresh();
    vx::detach(loadBrands());
}

// Makes the widgets match the members. Busy wins over an error, and an error over the search page,
// so a message left in m_error stays hidden while work is running. Items are set before the value
// in each box, so that the value is applied to the current list. Listeners are told last, when the
// widgets already agree with the state.
void ProductSearchScreen::refresh()
{
    if (m_busy)
        m_body->setCurrentIndex(0);
    else if (!m_error.isEmpty()) {
        m_errorLabel->setText(m_error);
        m_body->setCurrentIndex(1);
    } else
        m_body->setCurrentIndex(2);
    m_brandBox->setItems(m_brands);
    m_brandBox->setValue(m_brand.value_or(QString()));
    m_productBox->setItems(m_products);
    m_productBox->setValue(m_product.value_or(QString()));
    m_statusBox->setValue(m_status.value_or(QString::fromUtf8(AllStatuses)));
    Q_EMIT stateChanged();
}

QCoro::Task<> ProductSearchScreen::loadBrands()
{
    // The screen can be closed while the database answers. The guarded pointer turns null then,
    // and no member may be touched after an await until it has been checked.
    QPointer<ProductSearchScreen> self(this);
    m_busy = true;
    m_error.clear();
    refresh();
    qCInfo(lcWarehouseMap).noquote() << "Loading brands from database...";
    QStringList brands;
    try {
        brands = co_await m_db.getAllBrands();
    } catch (...) {
        brands.clear();
    }
    if (!self)
        co_return;
    qCInfo(lcWarehouseMap).noquote() << "Brands: " + QString::number(brands.size()) << brands.mid(0, 5).join(QStringLiteral(", "));
    m_brands = QStringList { QString::fromUtf8(AllBrands) } + brands;
    m_brand = QString::fromUtf8(AllBrands);
    m_busy = false;
    refresh();
    // The screen is idle for a moment between the two steps, since loadProducts() sets m_busy
    // again. A listener on stateChanged therefore sees busy, idle, busy and idle while the page
    // opens.
    const QString brand = *m_brand;
    co_await loadProducts(brand);
}

// The brand is taken by value because a coroutine keeps its parameters across awaits. A reference
// could point at a caller's string that is gone by the time the query resumes.
QCoro::Task<> ProductSearchScreen::loadProducts(QString brand)
{
    QPointer<ProductSearchScreen> self(this);
    m_busy = true;
    m_error.clear();
    // The old product may not belong to the new brand, so the choice is dropped before the query
    // starts, and becomes "all products" once the new names are in.
    m_product.reset();
    refresh();
    QStringList names;
    try {
        if (brand == QString::fromUtf8(AllBrands))
            names = co_await m_db.getAllProductNames();
        else
            names = co_await m_db.getProductNamesByBrand(brand);
    } catch (...) {
        names.clear();
    }
    if (!self)
        co_return;
    m_products = QStringList { QString::fromUtf8(AllProducts) } + names;
    m_product = QString::fromUtf8(AllProducts);
    m_busy = false;
    m_error.clear();
    refresh();
}

// A new brand changes which products can be picked, so this choice starts a load and leaves
// refresh() to it. The product and status choices have nothing to load and refresh directly.
void ProductSearchScreen::chooseBrand(const QString &brand)
{
    m_brand = brand;
    vx::detach(loadProducts(brand));
}

void ProductSearchScreen::chooseProduct(const QString &product)
{
    m_product = product;
    refresh();
}

void ProductSearchScreen::chooseStatus(const QString &status)
{
    m_status = status;
    refresh();
}

void ProductSearchScreen::setFreeText(const QString &text)
{
    m_search->setText(text);
    // QLineEdit does not emit textChanged when the text stays the same, and it may alter what it
    // is given. Storing the text here as well makes m_text exactly the caller's string.
    m_text = text;
}

QCoro::Task<> ProductSearchScreen::searchProducts()
{
    QPointer<ProductSearchScreen> self(this);
    m_busy = true;
    m_error.clear();
    // The list is emptied first and the model reset straight after, so the view drops its old rows
    // before it can ask for one that no longer exists.
    m_results.clear();
    m_resultModel->setResults(&m_results);
    refresh();
    // What the search needs is copied out of the screen before the first await. The screen may be
    // gone between the two database calls, and a choice made meanwhile does not change the running
    // search.
    SearchFilters filters;
    filters.brand = m_brand.value_or(QString::fromUtf8(AllBrands));
    filters.product = m_product.value_or(QString::fromUtf8(AllProducts));
    // The status stays optional: unset and "all statuses" both mean no restriction. Brand and
    // product have no unset state in the filters and fall back to their "all" entries.
    filters.status = m_status;
    filters.text = m_text;
    const QString kho = m_kho.value_or(QString());
    // Bound to the helper itself, so that the second call does not read m_db through a screen that
    // may have been closed during the first.
    vx::data::DBHelper &db = m_db;
    try {
        co_await db.checkDatabaseTables();
        qCInfo(lcWarehouseMap).noquote() << "===== STARTING PRODUCT SEARCH =====" << filters.brand << filters.product
                                         << filters.status.value_or(QString::fromUtf8(AllStatuses)) << filters.text;
        const QList<BatchInfo> records = co_await db.getFullBatchesInfo(kho);
        // The per-record lines are built only for a console that shows them;
        // with no filter set every record passes, as the same list.
        const bool tracing = lcProductSearchTrace().isDebugEnabled();
        // True when not one of the four criteria restricts anything. The records are then taken
        // over as they are, which for a QList shares the data instead of copying it.
        const bool everything = filters.brand == QString::fromUtf8(AllBrands) && filters.product == QString::fromUtf8(AllProducts)
            && (!filters.status || *filters.status == QString::fromUtf8(AllStatuses)) && filters.text.isEmpty();
        QStringList log;
        // Each record's searched fields are lowered once, as it is read, not per filter step.
        const QStringList texts = filters.text.isEmpty() ? QStringList() : batchSearchTexts(records);
        // While tracing, the filter runs even with no criteria set, because it is what fills the
        // log. Otherwise it gets a null log and writes no lines.
        const QList<BatchInfo> kept
            = everything && !tracing ? records : filterBatches(records, texts, filters, tracing ? &log : nullptr);
        for (const QString &line : log)
            qCDebug(lcProductSearchTrace).noquote() << line;
        qCInfo(lcWarehouseMap).noquote() << "Results: " + QString::number(kept.size());
        // Both awaits are behind this check, so it covers the assignment below. The catch branch
        // needs its own, since an exception skips this one.
        if (!self)
            co_return;
        m_results = kept;
    } catch (...) {
        // The message is built before the check because it uses no member. On this path m_results
        // stays empty, as it was cleared at the start.
        const QString error = vx::describeError(std::current_exception());
        if (!self)
            co_return;
        m_error = QStringLiteral("Lỗi tìm kiếm: ") + error;
    }
    m_busy = false;
    // The model already points at m_results, whose contents have just been replaced. The reset
    // must happen before control returns to the event loop, or the view would paint by its old row
    // count.
    rebuildResults();
    refresh();
}

void ProductSearchScreen::rebuildResults()
{
    m_resultArea->setCurrentIndex(m_results.isEmpty() ? 0 : 1);
    m_resultModel->setResults(&m_results);
}

// Turns a record into the finished texts of its card, with a fallback for each optional column.
// The colour is derived from the stored status, not from the text shown, so an absent status
// reaches statusColor() as absent.
SearchResultCard searchResultCard(const BatchInfo &r)
{
    SearchResultCard c;
    c.name = field(r.product, "tenSanPham", QStringLiteral("Không xác định"));
    c.status = r.batch.trangThai.value_or(QStringLiteral("Không xác định"));
    c.statusColour = statusColor(r.batch.trangThai);
    c.brand = QStringLiteral("🏢 ") + field(r.product, "thuongHieu", QStringLiteral("Không xác định"));
    c.batch = QStringLiteral("📦 Lô: ") + r.batch.loHangID.value_or(QStringLiteral("N/A"));
    c.quantity = QStringLiteral("📋 SL: ") + roundedQuantity(r.batch.soLuongHienTai, field(r.product, "donVi", QString()));
    c.received = QStringLiteral("📅 Nhập: ") + dateText(r.batch.ngayNhap);
    c.location = QStringLiteral("📍 ") + r.location;
    return c;
}

// The reset is announced even when the pointer is unchanged, which is the usual case here: the
// list behind it has new contents, and the view learns of that in no other way.
void SearchResultModel::setResults(const QList<BatchInfo> *results)
{
    beginResetModel();
    m_results = results;
    endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so an item has no children and a valid parent gives 0. Before the first
    // setResults() there is no list, which also counts as no rows.
    return parent.isValid() || !m_results ? 0 : int(m_results->size());
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_results || index.row() >= m_results->size() || role != Qt::DisplayRole)
        return {};
    // The card itself is painted by the delegate from the record. The name is offered for what the
    // view does with display text, such as jumping to a row by typing.
    return searchResultCard(m_results->at(index.row())).name;
}

namespace {
// The heights paint() steps through. They must add up to CardHeight, where the same numbers are
// written out again; changing one here alone makes the content overrun the card or leaves a gap.
constexpr int RPad = 12;
constexpr int RTitle = 26;
constexpr int RLine = 22;
constexpr int RPlace = 34;
} // namespace

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height is 132 + 8 = 140, the gap to the next card included. The width is nominal, as
    // paint() works from the rectangle it is given.
    return { 1, CardHeight + Spacing };
}

void SearchResultDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The record is reached through the concrete model, so with a proxy model in between the cast
    // fails and the row stays blank.
    const auto *model = qobject_cast<const SearchResultModel *>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const SearchResultCard c = searchResultCard(model->resultAt(index.row()));
    const QRect card = option.rect.adjusted(0, 0, 0, -Spacing);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QColor(0xE0, 0xE0, 0xE0));
    p->setBrush(Qt::white);
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing and inside the card.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const int left = card.left() + RPad;
    const int width = card.width() - 2 * RPad;
    int y = card.top() + RPad;

    QFont badgeFont = option.font;
    badgeFont.setPixelSize(12);
    badgeFont.setBold(true);
    const QFontMetrics bm(badgeFont);
    // The badge is measured first because the name gets what it leaves. With a card 400 wide at x
    // = 0, the content is 376 wide; a status text of 60 makes the badge 76, from 312 to 387, and
    // leaves 376 - 76 - 8 = 292 for the name. The cap at half the width keeps a long status from
    // crowding the name out.
    const int badgeWidth = std::min(width / 2, bm.horizontalAdvance(c.status) + 16);
    const QRect badge(card.right() - RPad - badgeWidth + 1, y + 2, badgeWidth, 20);
    QColor fill = c.statusColour;
    fill.setAlpha(40);
    p->setPen(QPen(c.statusColour, 1));
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p->setFont(badgeFont);
    p->setPen(c.statusColour);
    p->drawText(badge, Qt::AlignCenter, bm.elidedText(c.status, Qt::ElideRight, badgeWidth - 8));

    QFont title = option.font;
    title.setPixelSize(15);
    title.setBold(true);
    p->setFont(title);
    p->setPen(QColor(0x21, 0x21, 0x21));
    p->drawText(QRect(left, y, width - badgeWidth - 8, RTitle - 2), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(title).elidedText(c.name, Qt::ElideRight, width - badgeWidth - 8));
    y += RTitle;

    QFont line = option.font;
    line.setPixelSize(13);
    const QFontMetrics lm(line);
    p->setFont(line);
    p->setPen(QColor(0x42, 0x42, 0x42));
    const int half = width / 2;
    // Two rows of two cells, held as pointers so that the strings are not copied. The left cell
    // gives up 8 pixels as a gutter, and the right one takes width - half, so an odd pixel is not
    // lost.
    for (const auto &[first, second] : { std::pair { &c.brand, &c.batch }, std::pair { &c.quantity, &c.received } }) {
        p->drawText(QRect(left, y, half - 8, RLine), Qt::AlignLeft | Qt::AlignVCenter, lm.elidedText(*first, Qt::ElideRight, half - 8));
        p->drawText(QRect(left + half, y, width - half, RLine), Qt::AlignLeft | Qt::AlignVCenter,
            lm.elidedText(*second, Qt::ElideRight, width - half));
        y += RLine;
    }
    y += 4;
    // The strip starts 86 below the card's top (12 + 26 + 44 + 4) and is 30 high, which leaves 16
    // beneath it. Its text is inset by 6 on both sides, hence the 12 taken off when eliding.
    const QRect place(left, y, width, RPlace - 4);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0xFF, 0xF8, 0xE1));
    p->drawRoundedRect(QRectF(place), 6, 6);
    p->setPen(QColor(0x42, 0x42, 0x42));
    p->drawText(place.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, lm.elidedText(c.location, Qt::ElideRight, width - 12));
    p->restore();
}

bool SearchResultDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
    const QModelIndex &index)
{
    // The view passes mouse events here before handling them itself. False leaves an event to its
    // usual handling, true marks it as used up by the tap.
    if (!kui::isCardTap(event, option.rect, Spacing))
        return false;
    Q_EMIT tapped(index.row());
    return true;
}

// Builds the details of one record and shows them without waiting for the user. Basic columns show
// "N/A" when absent, while optional ones get no row. The dialog is returned so that the caller can
// reach it.
QWidget *ProductSearchScreen::showProductDetailsDialog(const BatchInfo &r)
{
    auto *dialog = new vx::ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("productDetails"));
    auto *outer = new QVBoxLayout(dialog);
    auto *head = new QHBoxLayout;
    head->addWidget(plain(field(r.product, "tenSanPham", QStringLiteral("Không xác định")), dialog,
                        QStringLiteral("font-weight: bold; font-size: 16px;")),
        1);
    auto *close = new QToolButton(dialog);
    close->setText(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("closeDetails"));
    head->addWidget(close);
    outer->addLayout(head);
    auto *line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    outer->addWidget(line);
    // Created without a parent because the scroll area takes ownership of it in setWidget() below.
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    const auto section = [&](const QString &title) {
        col->addWidget(plain(title, content, QStringLiteral("font-weight: bold; color: #B8860B; font-size: 15px;")));
    };
    const QString na = QStringLiteral("N/A");
    section(QStringLiteral("Thông tin sản phẩm"));
    col->addWidget(infoRow(QStringLiteral("Mã sản phẩm"), r.batch.maHangID.value_or(na), content));
    col->addWidget(infoRow(QStringLiteral("Thương hiệu"), field(r.product, "thuongHieu", na), content));
    col->addWidget(infoRow(QStringLiteral("Phân loại"), field(r.product, "phanLoai1", na), content));
    col->addWidget(infoRow(QStringLiteral("Xuất xứ"), field(r.product, "xuatXu", na), content));
    for (const auto &[key, label] : { std::pair { "dungTich", "Dung tích" }, std::pair { "kichThuoc", "Kích thước" },
             std::pair { "chatLieu", "Chất liệu" }, std::pair { "mauSac", "Màu sắc" } }) {
        const QVariant v = r.product.value(QString::fromLatin1(key));
        // These attributes apply to some products only, so an absent one is left out.
        if (v.isValid() && !v.isNull())
            col->addWidget(infoRow(QString::fromUtf8(label), v.toString(), content));
    }
    const QString unit = field(r.product, "donVi", QString());
    section(QStringLiteral("Thông tin lô hàng"));
    col->addWidget(infoRow(QStringLiteral("Mã lô"), r.batch.loHangID.value_or(na), content));
    col->addWidget(infoRow(QStringLiteral("Trạng thái"), r.batch.trangThai.value_or(na), content));
    col->addWidget(infoRow(QStringLiteral("Số lượng hiện tại"), roundedQuantity(r.batch.soLuongHienTai, unit), content));
    col->addWidget(infoRow(QStringLiteral("Số lượng ban đầu"), roundedQuantity(r.batch.soLuongBanDau, unit), content));
    col->addWidget(infoRow(QStringLiteral("Ngày nhập"), dateText(r.batch.ngayNhap), content));
    col->addWidget(infoRow(QStringLiteral("Ngày cập nhật"), dateText(r.batch.ngayCapNhat), content));
    if (r.batch.hanSuDung)
        col->addWidget(infoRow(QStringLiteral("Hạn sử dụng"), shelfLifeText(*r.batch.hanSuDung), content));
    section(QStringLiteral("Vị trí"));
    col->addWidget(plain(QStringLiteral("📍 ") + r.location, content,
        QStringLiteral("background: #FFF8E1; border-radius: 6px; padding: 6px;")));
    const QString about = field(r.product, "moTa", QString());
    if (!about.isEmpty()) {
        section(QStringLiteral("Mô tả"));
        auto *box = plain(about, content, QStringLiteral("background: #F5F5F5; border-radius: 6px; padding: 6px;"));
        box->setWordWrap(true);
        col->addWidget(box);
    }
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Without an area there is nowhere to go on the map, so the button is not created.
    if (r.batch.khuVucKhoID) {
        auto *where = new QPushButton(QStringLiteral("📍 Xem vị trí"), dialog);
        where->setObjectName(QStringLiteral("showLocation"));
        where->setFlat(true);
        buttons->addWidget(where);
        // The click comes after this function has returned, when the record behind the reference
        // may be gone; the handler keeps its own copy of the batch.
        const LoHangModel batch = r.batch;
        connect(where, &QPushButton::clicked, this, [this, dialog, batch] {
            // The dialog is closed first, so that it is not left standing over a page that is
            // going away.
            dialog->accept();
            navigateToLocation(batch);
        });
    }
    auto *ok = new QPushButton(QStringLiteral("✔ OK"), dialog);
    ok->setObjectName(QStringLiteral("detailsOk"));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #D4AF37; color: white; border: none;"
                                     " border-radius: 6px; padding: 6px 14px; }"));
    buttons->addWidget(ok);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(close, &QToolButton::clicked, dialog, &QDialog::accept);
    // Leaves a margin of 20 on each side in a small window: one of 400 by 700 gives 360 by 640. In
    // a large one the dialog stops at 560 by 640.
    if (QWidget *win = window())
        dialog->resize(std::min(560, win->width() - 40), std::min(640, win->height() - 40));
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(dialog);
    else
        dialog->show();
    return dialog;
}

void ProductSearchScreen::navigateToLocation(const LoHangModel &batch)
{
    // Checked here as well as for the button, because the method is public and can be called with
    // a batch that has no area.
    if (!batch.khuVucKhoID) {
        vx::ui::showNotice(this, QStringLiteral("Không tìm thấy thông tin vị trí"), true);
        return;
    }
    QVariantMap back;
    back.insert(QStringLiteral("khuVucKhoID"), *batch.khuVucKhoID);
    back.insert(QStringLiteral("action"), QStringLiteral("navigate"));
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->close(nav->routeOf(this), back);
}

} // namespace vx::warehouse
