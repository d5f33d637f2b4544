/*
 * Shows the customers as a grid of painted cards, with search, filter, sorting, editing and a
 * details dialog. Rows read from the local database are kept whole in m_all; the query turns them
 * into m_shown, which is copied to the list model, and showList then picks the busy, list or empty
 * page. A refresh first downloads customers and contacts into the local store, then runs the same
 * reading step. Work that waits takes a Self handle and tests it after each wait, since the screen
 * may be gone by then. The user's name has to be known before a reading, because the right to add
 * customers is worked out from it.
 */
#include "hotel/hub/hs_khachhang.h"
#include "ui/plain_label.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <exception>
#include <utility>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "hotel/hub/hs_card_view.h"
#include "hotel/hub/hs_contact_cards.h"
#include "hotel/hub/hs_pane_screens.h"
#include "hotel/hub/hs_sync.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/url_launcher.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/title_page.h"

Q_LOGGING_CATEGORY(lcHotelCustomerList, "vx.hotel.customerlist")

using vx::data::KhachHangContactModel;
using vx::data::KhachHangModel;
namespace hs = vx::hotel;

namespace vx::hotel {

// The setting naming the web map service's host for "Chỉ đường".
inline constexpr auto MapHostSetting = "map_search_host";

// Holds its own list of the customers on display. The card delegate reads whole records through
// customer(), not through data(), so the model has to be set on the view directly, without a proxy
// in between.
class CustomerListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<KhachHangModel> rows)
    {
        // The reset brackets tell the view to drop every index it holds; the rows may be swapped
        // only between them.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // The row must be in range. The reference ends with the next setRows, so code that waits has
    // to take a copy.
    const KhachHangModel &customer(int row) const { return m_rows.at(row); }
    // A flat list has no children, so a valid parent gets zero rows.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display text is served here, for the view's own use such as keyboard search. A
        // customer without a name gives an empty string, while the painted card shows a substitute
        // title.
        if (role == Qt::DisplayRole && index.isValid() && index.row() < m_rows.size())
            return m_rows.at(index.row()).tenDuAn.value_or(QString());
        return {};
    }

private:
    QList<KhachHangModel> m_rows;
};

} // namespace vx::hotel

namespace {

// True when the local customer table holds no row; false when it holds some
// or cannot be read (the list's own reading reports that).
QCoro::Task<bool> customerTableEmpty()
{
    try {
        const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(
            QStringLiteral("SELECT COUNT(*) AS n FROM KhachHang"));
        // COUNT(*) returns one row even for an empty table, so the usual test is n == 0; a result
        // without rows is treated as empty too.
        co_return rows.isEmpty() || rows.first().value(QStringLiteral("n")).toLongLong() == 0;
    } catch (...) {
        qCWarning(lcHotelCustomerList).noquote()
            << "Could not count the customers: " + vx::describeError(std::current_exception());
    }
    // Reached only after a failed count. Answering false keeps dailyCheck from starting a download
    // just because the table could not be read.
    co_return false;
}

// Paints a card from the customer record and reports one size for all items. That size is set from
// outside by layoutCards, which must lay the list out again after changing it.
class CustomerCardDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a starting value; layoutCards replaces it with the width and height worked out from the
    // viewport.
    QSize cell {300, 72};

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return cell; }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked: the delegate works only on a view whose model is a
        // CustomerListModel itself.
        const auto *model = static_cast<const hs::CustomerListModel *>(index.model());
        const KhachHangModel &c = model->customer(index.row());
        const bool marked = hs::isMarked(c);
        // The painter is shared with the other items, so pen, brush, font and hints are put back
        // by the restore at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The 3 pixel inset leaves room inside the item for the shadow, which is shifted down by
        // up to 2.5 pixels.
        const QRectF box = QRectF(option.rect).adjusted(3, 3, -3, -3);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        // A raised look: a deeper shadow for a marked card.
        p->fillPath(path.translated(0, marked ? 2.5 : 1), QColor(0, 0, 0, marked ? 45 : 25));
        // The white face goes over the shadow, so only the shifted lower edge of the shadow stays
        // visible.
        p->fillPath(path, Qt::white);
        if (marked) {
            p->setPen(QPen(QColor(0x4C, 0xAF, 0x50, 77), 1.5));
            p->drawPath(path);
        }
        // The avatar shrinks with low cards. An item 76 high leaves a box of 70, and min(40, 58)
        // gives 40; an item 44 high leaves 38, and min(40, 26) gives 26.
        const int d = qMin(40, int(box.height()) - 12);
        const QRectF avatarBox(box.left() + 12, box.center().y() - d / 2.0, d, d);
        const hs::CustomerAvatar avatar = hs::customerAvatar(c.vungMien);
        p->setPen(Qt::NoPen);
        p->setBrush(avatar.colour);
        p->drawEllipse(avatarBox);
        QFont f = p->font();
        f.setPixelSize(d / 2);
        f.setBold(true);
        p->setFont(f);
        p->setPen(Qt::white);
        p->drawText(avatarBox, Qt::AlignCenter, avatar.letter);
        if (marked) {
            // Drawn after the avatar so that it lies on top; the 15 pixel circle reaches 3 pixels
            // past the avatar's right edge and 3 above its top.
            const QRectF badge(avatarBox.right() - 12, avatarBox.top() - 3, 15, 15);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0xE5, 0x39, 0x35));
            p->drawEllipse(badge);
            f.setPixelSize(10);
            p->setFont(f);
            p->setPen(Qt::white);
            p->drawText(badge, Qt::AlignCenter, QStringLiteral("★"));
        }
        // The text starts 12 pixels after the avatar and is 40 narrower than the space left of it,
        // so it ends 28 pixels before the box's right edge, exactly where the arrow's area begins.
        // Changing one of these numbers means changing the others.
        const QRectF text(avatarBox.right() + 12, box.top() + 6, box.right() - avatarBox.right() - 40, box.height() - 12);
        f.setPixelSize(15);
        f.setWeight(marked ? QFont::Black : QFont::Bold);
        p->setFont(f);
        p->setPen(marked ? QColor(0x15, 0x65, 0xC0) : QColor(0x21, 0x21, 0x21));
        const QString title = c.tenDuAn.value_or(QStringLiteral("Không có tên"));
        // The upper half holds the title, aligned to its bottom, and the lower half the subtitle,
        // aligned to its top, so the two lines stay together in the middle whatever the card's
        // height.
        p->drawText(QRectF(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
            QFontMetrics(f).elidedText(title, Qt::ElideRight, int(text.width())));
        f.setPixelSize(12);
        f.setWeight(QFont::Normal);
        p->setFont(f);
        p->setPen(QColor(0x75, 0x75, 0x75));
        p->drawText(QRectF(text.left(), text.center().y() + 2, text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(f).elidedText(hs::customerSubtitle(c), Qt::ElideRight, int(text.width())));
        p->setPen(QColor(0x9E, 0x9E, 0x9E));
        p->drawText(QRectF(box.right() - 28, box.top(), 20, box.height()), Qt::AlignCenter, QStringLiteral("›"));
        p->restore();
    }
};

// The text colour, size and weight come from a style sheet on the label itself. Wrapping is on, so
// a long value in the details grows downwards instead of widening the dialog.
QLabel *customerLabel(const QString &text, int px, bool bold, const QString &colour = QStringLiteral("#212121"))
{
    auto *label = vx::ui::plainLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; %3 background: transparent;")
                             .arg(colour)
                             .arg(px)
                             .arg(bold ? QStringLiteral("font-weight: bold;") : QString()));
    label->setWordWrap(true);
    return label;
}

QString customerDateText(const std::optional<vx::data::DateTime> &value, const QString &pattern)
{
    // An absent or invalid date becomes an empty text, which the details dialog then leaves out as
    // an empty row.
    if (!value || !value->isValid())
        return {};
    return value->at.toLocalTime().toString(pattern);
}

} // namespace

// Builds the whole widget tree first, then shows the busy state and starts two pieces of work:
// reading the local rows at once, and the daily check that may download newer ones.
HSKhachHangScreen::HSKhachHangScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HSKhachHangScreen"));
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QStringLiteral("DS khách hàng"), &body);
    const QString headerButton = QStringLiteral("QPushButton { color: white; background: transparent; border: none; "
                                                "font-weight: bold; padding: 4px 8px; }");
    auto *filter = new QPushButton(QStringLiteral("⚲ Lọc"));
    filter->setObjectName(QStringLiteral("filterButton"));
    filter->setStyleSheet(headerButton);
    auto *sort = new QPushButton(QStringLiteral("⇅ Sắp xếp"));
    sort->setObjectName(QStringLiteral("sortButton"));
    sort->setStyleSheet(headerButton);
    header->addWidget(filter);
    header->addWidget(sort);
    connect(filter, &QPushButton::clicked, this, [this] { showFilterDialog(); });
    connect(sort, &QPushButton::clicked, this, [this] { showSortDialog(); });

    auto *content = new QWidget(this);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(8, 8, 8, 0);
    col->setSpacing(6);
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("customerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm theo tên, địa chỉ, số điện thoại..."));
    m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(38);
    col->addWidget(m_search);
    // Each change of the text filters again, with no query to the database, because the search
    // runs over the rows in m_all.
    connect(m_search, &QLineEdit::textChanged, this, &HSKhachHangScreen::updateSearchQuery);

    auto *chipScroll = new QScrollArea(content);
    chipScroll->setFrameShape(QFrame::NoFrame);
    // The strip fills the width and can grow beyond it; with the vertical bar off, many chips
    // scroll sideways only.
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(44);
    m_chipStrip = new QWidget(chipScroll);
    m_chips = new QHBoxLayout(m_chipStrip);
    m_chips->setContentsMargins(0, 2, 0, 2);
    chipScroll->setWidget(m_chipStrip);
    col->addWidget(chipScroll);

    m_area = new QStackedWidget(content);
    auto *busy = new QWidget;
    auto *bl = new QVBoxLayout(busy);
    bl->addStretch();
    bl->addWidget(new vx::ui::BusyRing(36, busy), 0, Qt::AlignCenter);
    bl->addStretch();
    // The order of the addWidget calls on m_area matters, as showList picks the pages by number: 0
    // is this busy page, 1 the list and 2 the empty notice.
    m_area->addWidget(busy);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("customerList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view may measure one item and use its size for all, which holds because the delegate's
    // sizeHint ignores the index.
    m_list->setUniformItemSizes(true);
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setStyleSheet(QStringLiteral("QListView { background: #F5F7FA; }"));
    m_model = new hs::CustomerListModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new CustomerCardDelegate(m_list));
    // The filter sees the viewport's own resizes and wheel turns, which don't arrive at this
    // screen's handlers in the same form.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            vx::detach(showCustomerDetails(m_model->customer(index.row())));
    });
    m_area->addWidget(m_list);
    auto *empty = new QWidget;
    auto *el = new QVBoxLayout(empty);
    el->addStretch();
    auto *icon = customerLabel(QStringLiteral("🏢"), 64, false, QStringLiteral("#B0BEC5"));
    icon->setAlignment(Qt::AlignCenter);
    el->addWidget(icon);
    auto *none = customerLabel(QStringLiteral("Không tìm thấy khách hàng"), 16, false, QStringLiteral("#757575"));
    none->setObjectName(QStringLiteral("noCustomers"));
    none->setAlignment(Qt::AlignCenter);
    el->addWidget(none);
    m_clearFilters = new QPushButton(QStringLiteral("Xóa bộ lọc"), empty);
    m_clearFilters->setObjectName(QStringLiteral("clearCustomerFilters"));
    el->addWidget(m_clearFilters, 0, Qt::AlignCenter);
    el->addStretch();
    m_area->addWidget(empty);
    connect(m_clearFilters, &QPushButton::clicked, this, [this] {
        // With signals blocked, clearing the field does not run the filtering on its own; search
        // and filter are both reset first and the list is worked out once.
        m_search->blockSignals(true);
        m_search->clear();
        m_search->blockSignals(false);
        m_query.search.clear();
        m_query.filter = hs::customers::All;
        // The chips aren't rebuilt here; showList, called at the end of this step, moves the check
        // mark back to the chip for all customers.
        applyFiltersAndSort();
    });
    col->addWidget(m_area, 1);
    body->addWidget(content, 1);

    // The round buttons are children of the screen and belong to no layout, so they float over the
    // list and layoutCards has to place and raise them.
    const auto fab = [this](const QString &name, QStyle::StandardPixmap icon, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(22, 22));
        b->setToolTip(tip);
        // 52 pixels with a corner radius of 26 makes a circle. layoutCards uses the same 52 in its
        // positions, so both must change together.
        b->setFixedSize(52, 52);
        b->setStyleSheet(QStringLiteral("QToolButton { background: #1E88E5; border-radius: 26px; }"));
        return b;
    };
    m_addButton = fab(QStringLiteral("addCustomerButton"), QStyle::SP_FileDialogNewFolder, QStringLiteral("Thêm khách hàng"));
    m_refreshButton = fab(QStringLiteral("refreshCustomersButton"), QStyle::SP_BrowserReload, QStringLiteral("Làm mới"));
    // Hidden until a reading has shown that the user may add customers.
    m_addButton->hide();
    connect(m_addButton, &QToolButton::clicked, this, [this] { editCustomer(std::nullopt); });
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { vx::detach(refreshData()); });

    // Set before loading starts, since readCustomers passes it to the check of the add right.
    m_user = hs::customerListUser();
    qCInfo(lcHotelCustomerList).noquote() << "Customer list user: " + m_user;
    showList();
    vx::detach(loadCustomers());
    vx::detach(dailyCheck(Self(this)));
}

HSKhachHangScreen::~HSKhachHangScreen() = default;

void HSKhachHangScreen::notify(const QString &text)
{
    // Without a navigator above this widget the message is dropped.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text);
}

// Downloads at most once per day unless the table is empty. A mark from yesterday leads to a
// refresh; today's mark with 12 rows ends here; today's mark with 0 rows refreshes all the same.
QCoro::Task<> HSKhachHangScreen::dailyCheck(Self self)
{
    const QString today = vx::Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    // Taken from the registry and not from the screen, so the mark can still be written when the
    // screen has closed during the refresh.
    auto &prefs = vx::platform::Registry::get<vx::platform::Preferences>();
    const QString key = QString::fromLatin1(hs::stamp::SyncDate);
    // The hub's daily download shares the day mark but brings no customers:
    // an empty customer table is downloaded whatever the mark says.
    if (prefs.getString(key).value_or(QString()) == today && !co_await customerTableEmpty())
        co_return;
    co_await refresh(self);
    // Stored after a failed refresh too: it reported its own failure.
    prefs.setString(key, today);
}

// Hands over a Self instead of this, so the coroutine can find out after a wait whether the screen
// still exists.
QCoro::Task<> HSKhachHangScreen::refreshData() { return refresh(Self(this)); }

// Downloads both tables, then reads the list again from the database. It goes on with the
// downloads when the screen closes and skips only the steps that touch widgets.
QCoro::Task<> HSKhachHangScreen::refresh(Self self)
{
    // Tries again for a name that was empty when the screen was built; the rights to add and edit
    // depend on it.
    if (self && self->m_user.isEmpty())
        self->m_user = hs::customerListUser();
    // The downloads use this user, read afresh for each refresh, while m_user serves the checks of
    // rights.
    const QString user = hs::credentialsUser();
    if (self) {
        self->m_loading = true;
        self->showList();
    }
    std::exception_ptr failure;
    // Both downloads run side by side; each finishes whatever the other does.
    auto customers = [](QString u, std::exception_ptr &out) -> QCoro::Task<> {
        try {
            co_await hs::syncKhachHang(u);
        } catch (...) {
            out = std::current_exception();
        }
    };
    std::exception_ptr customersFailure, contactsFailure;
    auto contacts = [](QString u, std::exception_ptr &out) -> QCoro::Task<> {
        try {
            co_await hs::syncKhachHangContact(u);
        } catch (...) {
            out = std::current_exception();
        }
    };
    // QCoro tasks start when called, so both downloads are under way before the first co_await;
    // awaiting them in turn only collects their ends.
    QCoro::Task<> first = customers(user, customersFailure);
    QCoro::Task<> second = contacts(user, contactsFailure);
    // This await does not throw for a failed download, as the lambda has caught the exception;
    // otherwise the second task would be left without being awaited.
    co_await first;
    co_await second;
    // One message is shown even if both downloads failed, and the customers' failure takes
    // precedence.
    failure = customersFailure ? customersFailure : contactsFailure;
    // The database is read again only when both downloads succeeded. After a failure the rows
    // already in memory stay as they are.
    if (!failure && self) {
        try {
            co_await readCustomers(self);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Everything below touches the screen, so it ends here if the screen has closed during the
    // downloads or the reading.
    if (!self)
        co_return;
    if (failure) {
        const QString text = vx::describeError(failure);
        qCWarning(lcHotelCustomerList).noquote() << "Customer refresh failed: " + text;
        self->notify(QStringLiteral("Lỗi khi cập nhật dữ liệu: ") + text);
    } else {
        self->notify(QStringLiteral("Dữ liệu đã được cập nhật"));
    }
    // Cleared on the failure path too, or the busy page would stay up and block a refresh by
    // wheel.
    self->m_loading = false;
    self->showList();
}

QCoro::Task<> HSKhachHangScreen::loadCustomers() { return readCustomers(Self(this)); }

// Replaces m_all with the stored rows and brings chips, list and rights into line with them. The
// screen must be alive on entry, since self is used before the first test.
QCoro::Task<> HSKhachHangScreen::readCustomers(Self self)
{
    self->m_loading = true;
    self->showList();
    try {
        QList<KhachHangModel> all = co_await vx::data::DBHelper::instance().getAllKhachHang();
        if (!self)
            co_return;
        // Assigned only after a successful read, so a failed one leaves the earlier customers on
        // display.
        self->m_all = std::move(all);
        // Cleared before the filtering, because applyFiltersAndSort calls showList, which would
        // otherwise keep the busy page.
        self->m_loading = false;
        self->rebuildChips();
        self->applyFiltersAndSort();
        // The right depends on the loaded rows as well as on the user, so it is worked out anew
        // after each reading.
        self->m_canAdd = hs::canAddCustomers(self->m_user, self->m_all);
        qCInfo(lcHotelCustomerList).noquote()
            << QStringLiteral("Loaded %1 customers; add right for %2: %3")
                   .arg(self->m_all.size())
                   .arg(self->m_user, self->m_canAdd ? QStringLiteral("yes") : QStringLiteral("no"));
        // Needed a second time: the call inside applyFiltersAndSort came before m_canAdd was set,
        // so the add button would still show the former state.
        self->showList();
    } catch (...) {
        const QString text = vx::describeError(std::current_exception());
        if (!self)
            co_return;
        self->m_loading = false;
        self->showList();
        self->notify(QStringLiteral("Không thể tải dữ liệu khách hàng: ") + text);
    }
}

void HSKhachHangScreen::updateSearchQuery(const QString &text)
{
    m_query.search = text;
    applyFiltersAndSort();
}

void HSKhachHangScreen::updateFilter(const QString &value)
{
    // Stored before the chips are rebuilt, as each new chip compares itself with m_query.filter to
    // decide whether it is checked.
    m_query.filter = value;
    rebuildChips();
    applyFiltersAndSort();
}

void HSKhachHangScreen::updateSort(const QString &key)
{
    // Choosing the current key again turns the direction, while another key starts ascending. By
    // name ascending, a choice of name gives descending; a choice of region after that gives
    // region ascending.
    if (key == m_query.sortKey) {
        m_query.ascending = !m_query.ascending;
    } else {
        m_query.sortKey = key;
        m_query.ascending = true;
    }
    applyFiltersAndSort();
}

void HSKhachHangScreen::applyFiltersAndSort()
{
    // Starts from m_all each time and not from the former result, so loosening the search or
    // filter brings rows back. m_shown must be set before showList, which tests it for emptiness.
    m_shown = hs::shownCustomers(m_all, m_query);
    m_model->setRows(m_shown);
    showList();
}

// Throws away all chips and creates them again from the loaded customers, so that new values get a
// chip and vanished ones lose theirs.
void HSKhachHangScreen::rebuildChips()
{
    // A chip may be the sender of the change that rebuilds them.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Detached at once, because deletion comes later: showList looks for chips among the
            // strip's children and would otherwise still find the old ones.
            w->setParent(nullptr);
            // Deferred, since the click handler of this very chip may be running, and its captured
            // value is what updateFilter was given by reference.
            w->deleteLater();
        }
        // takeAt hands over the layout item, which must be deleted here; it does not delete the
        // widget. The stretch at the end has no widget and needs only this step.
        delete item;
    }
    for (const QString &value : hs::filterChips(m_all)) {
        auto *chip = new QPushButton(value, m_chipStrip);
        chip->setObjectName(QStringLiteral("filterChip"));
        chip->setCheckable(true);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        chip->setChecked(value == m_query.filter);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #B0BEC5; border-radius: 14px; "
                                           "padding: 4px 12px; background: white; }"
                                           "QPushButton:checked { background: #BBDEFB; border-color: #1E88E5; "
                                           "color: #0D47A1; font-weight: bold; }"));
        connect(chip, &QPushButton::clicked, this, [this, chip, value] {
            if (value == m_query.filter) {
                // A click has already switched the checkable button off, so the current chip is
                // checked again; one filter stays in force and nothing is worked out anew.
                chip->setChecked(true);
                return;
            }
            updateFilter(value);
        });
        m_chips->addWidget(chip);
        chip->show();
    }
    // Pushes the chips to the left; it is removed with them by the loop above, so stretches don't
    // pile up.
    m_chips->addStretch();
}

// Brings every visible state into line with the fields and changes none of the data, so it can be
// called after any change to them.
void HSKhachHangScreen::showList()
{
    // Needed for changes of the filter that don't rebuild the chips. The text is the filter value
    // itself; a filter without a chip of its own leaves all of them unchecked.
    for (QPushButton *chip : m_chipStrip->findChildren<QPushButton *>(QStringLiteral("filterChip")))
        chip->setChecked(chip->text() == m_query.filter);
    m_addButton->setVisible(m_canAdd);
    // The button is offered only if there is something to clear; with an empty search and the
    // filter for all customers, an empty list really has no rows to bring back.
    m_clearFilters->setVisible(!m_query.search.isEmpty() || m_query.filter != hs::customers::All);
    // Loading wins over the other two, so the empty notice doesn't flash up while rows are still
    // being read.
    m_area->setCurrentIndex(m_loading ? 0 : m_shown.isEmpty() ? 2 : 1);
    layoutCards();
}

// Works out the columns and the cell size, hands the size to the delegate and places the floating
// buttons. It runs on each resize of the screen or viewport and at the end of showList.
void HSKhachHangScreen::layoutCards()
{
    // The scroll bar showing or going resizes the viewport: one pass.
    if (std::exchange(m_layingOut, true))
        return;
    // The column count follows the window's width, whereas the cell width below follows the
    // viewport's.
    const int width = window() ? window()->width() : this->width();
    m_columns = hs::customerColumns(width);
    auto *delegate = static_cast<CustomerCardDelegate *>(m_list->itemDelegate());
    // The lower limit of 200 keeps the cells from getting a zero or negative width while the list
    // has no proper size yet.
    const int available = qMax(200, m_list->viewport()->width() - 16);
    const int spacing = 6;
    // With a viewport of 1000 and 3 columns, 984 is available; less two gaps of 6 that leaves 972,
    // so cells are 324 wide and 72 high. The grid step is 330, and three steps take 990, which
    // still fits into 1000. The column count must be at least 1.
    const int cellWidth = (available - spacing * (m_columns - 1)) / m_columns;
    const int cellHeight = m_columns == 1 ? 76 : int(cellWidth / 4.5);
    delegate->cell = QSize(cellWidth, cellHeight);
    m_list->setSpacing(m_columns == 1 ? 2 : spacing / 2);
    m_list->setGridSize(QSize(cellWidth + spacing, cellHeight + spacing));
    // The view has to measure again because the delegate's size changed without any signal from
    // the model.
    m_list->doItemsLayout();
    m_refreshButton->move(this->width() - 52 - 16, this->height() - 52 - 16);
    // Places the add button above the refresh button: its lower edge is 80 pixels from the bottom
    // and the other's upper edge 68, which leaves a gap of 12.
    m_addButton->move(this->width() - 52 - 16, this->height() - 2 * 52 - 28);
    m_refreshButton->raise();
    m_addButton->raise();
    m_layingOut = false;
}

void HSKhachHangScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCards();
}

// Watches the list's viewport for two things and consumes neither: the base class gets each event
// afterwards, so the list still scrolls and resizes as usual.
bool HSKhachHangScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The cards are sized from the list's own width, which it takes only
    // once laid out (after this screen's resize when pushed over a window).
    if (watched == m_list->viewport() && event->type() == QEvent::Resize && !m_layingOut)
        layoutCards();
    // Pulling the list down past its top (the wheel or a touchpad there) refreshes.
    if (watched == m_list->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (m_list->verticalScrollBar()->value() == 0 && wheel->angleDelta().y() > 0) {
            // An ordinary wheel notch counts 120, so three notches upwards at the top make 360 and
            // start a refresh; a touchpad gets there in smaller steps. During a load the sum grows
            // without starting anything.
            m_overscroll += wheel->angleDelta().y();
            if (m_overscroll >= 360 && !m_loading) {
                m_overscroll = 0;
                vx::detach(refreshData());
            }
        } else {
            // A turn downwards or away from the top starts the count again, so only an unbroken
            // pull counts.
            m_overscroll = 0;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Offers all customers first, then the distinct values of three fields found in the loaded rows.
// Without a navigator nothing is built and the result is null.
vx::ui::BarrierDialog *HSKhachHangScreen::showFilterDialog()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("customerFilterDialog"));
    dialog->setMinimumWidth(340);
    auto *outer = new QVBoxLayout(dialog);
    outer->addWidget(customerLabel(QStringLiteral("Lọc khách hàng"), 18, true));
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *col = new QVBoxLayout(inner);
    // Adds one choice as a flat button with a drawn radio mark. The mark is fixed when the dialog
    // is built, which is enough because choosing another value closes it.
    const auto option = [this, dialog, col](const QString &value) {
        auto *b = new QPushButton((value == m_query.filter ? QStringLiteral("◉ ") : QStringLiteral("○ ")) + value);
        b->setObjectName(QStringLiteral("filterOption"));
        b->setProperty("value", value);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 6px; }"));
        connect(b, &QPushButton::clicked, this, [this, dialog, value] {
            // A click on the value in force does nothing and leaves the dialog open.
            if (value == m_query.filter)
                return;
            dialog->done(QDialog::Accepted);
            updateFilter(value);
        });
        col->addWidget(b);
    };
    option(hs::customers::All);
    auto *line = new QFrame(inner);
    line->setFrameShape(QFrame::HLine);
    col->addWidget(line);
    const std::pair<const char *, const char *> groups[] = {
        {"Phân loại:", "phanLoai"}, {"Vùng miền:", "vungMien"}, {"Loại hình:", "loaiHinh"}};
    // The group only arranges the choices: the query receives the value alone, without the field
    // it came from.
    for (const auto &[label, field] : groups) {
        col->addWidget(customerLabel(QString::fromUtf8(label), 14, true));
        for (const QString &value : hs::uniqueValues(m_all, QString::fromLatin1(field)))
            option(value);
    }
    col->addStretch();
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("closeDialog"));
    outer->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    dialog->resize(380, 520);
    nav->showDialog(dialog);
    return dialog;
}

// Lists the four sort keys and marks the current one with an arrow for its direction, up for
// ascending. Unlike in the filter dialog, the current entry is worth clicking, since updateSort
// then turns the direction.
vx::ui::BarrierDialog *HSKhachHangScreen::showSortDialog()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("customerSortDialog"));
    dialog->setMinimumWidth(320);
    auto *col = new QVBoxLayout(dialog);
    col->addWidget(customerLabel(QStringLiteral("Sắp xếp theo"), 18, true));
    const std::pair<QString, const char *> keys[] = {{hs::customers::KeyName, "Tên dự án"},
        {hs::customers::KeyRegion, "Vùng miền"}, {hs::customers::KeyCategory, "Phân loại"},
        {hs::customers::KeyUpdated, "Ngày cập nhật"}};
    for (const auto &[key, label] : keys) {
        const bool current = key == m_query.sortKey;
        QString text = (current ? QStringLiteral("◉ ") : QStringLiteral("○ ")) + QString::fromUtf8(label);
        if (current)
            text += m_query.ascending ? QStringLiteral("  ↑") : QStringLiteral("  ↓");
        auto *b = new QPushButton(text, dialog);
        b->setObjectName(QStringLiteral("sortOption"));
        b->setProperty("key", key);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 6px; }"));
        // The handler needs its own copy: the array of keys is gone when this method returns, and
        // a structured binding can't be captured by a lambda before C++20.
        const QString k = key;
        connect(b, &QPushButton::clicked, this, [this, dialog, k] {
            dialog->done(QDialog::Accepted);
            updateSort(k);
        });
        col->addWidget(b);
    }
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("closeDialog"));
    col->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    nav->showDialog(dialog);
    return dialog;
}

// Starts the editor without waiting for it. The add button passes no customer, the details dialog
// passes the one on display.
void HSKhachHangScreen::editCustomer(std::optional<KhachHangModel> customer)
{
    vx::detach(openEditor(Self(this), std::move(customer)));
}

QCoro::Task<> HSKhachHangScreen::openEditor(Self self, std::optional<KhachHangModel> customer)
{
    vx::Navigator *nav = self ? vx::Navigator::of(self) : nullptr;
    if (!nav)
        co_return;
    const vx::RouteHandle route = nav->push(new AddKhachHangScreen(std::move(customer)));
    // Waits until the pushed screen has closed. Only a result that reads as true leads to a
    // refresh, which downloads again and does not just read the local rows; leaving without a
    // result changes nothing.
    const QVariant result = co_await nav->result(route);
    if (self && result.toBool())
        co_await refresh(self);
}

// Has no wait inside, so it finishes before its caller goes on and can use this without a Self.
QCoro::Task<> HSKhachHangScreen::callCustomer(QString phone)
{
    if (phone.isEmpty()) {
        notify(QStringLiteral("Số điện thoại không có sẵn"));
        co_return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(phone);
    auto &launcher = vx::platform::Registry::get<vx::platform::UrlLauncher>();
    // The tests run from left to right, so launch is tried only for a valid address that the
    // platform can open; a failure at any of the three ends in the message below.
    if (url.isValid() && launcher.canLaunch(url) && launcher.launch(url))
        co_return;
    notify(QStringLiteral("Không thể gọi số ") + phone);
}

QCoro::Task<> HSKhachHangScreen::openMaps(QString address)
{
    if (address.isEmpty()) {
        notify(QStringLiteral("Không có địa chỉ để mở bản đồ"));
        co_return;
    }
    // Read from the settings at each call, so a changed host counts from the next click.
    const QString host = vx::Settings::current().text(QString::fromLatin1(hs::MapHostSetting));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/maps/search/"));
    // StrictMode takes the query as already encoded and doesn't repair it, so the address goes
    // through encodeComponent before it is joined to the fixed part.
    url.setQuery(QStringLiteral("api=1&query=") + QString::fromLatin1(vx::http::encodeComponent(address)),
        QUrl::StrictMode);
    auto &launcher = vx::platform::Registry::get<vx::platform::UrlLauncher>();
    // An empty host would still leave a URL with a path, so it is tested on its own; no launch is
    // tried and the user gets the message.
    if (!host.isEmpty() && url.isValid() && url.scheme() == QLatin1String("https") && launcher.canLaunch(url)
        && launcher.launch(url, vx::platform::UrlLauncher::Mode::ExternalApplication))
        co_return;
    notify(QStringLiteral("Không thể mở bản đồ cho địa chỉ này"));
}

// Reads the contacts, then builds the dialog with one tab for the customer's fields and one for
// the contacts. The customer comes by value, as the model's rows may be replaced during the wait.
QCoro::Task<> HSKhachHangScreen::showCustomerDetails(KhachHangModel customer)
{
    // Made before the first wait, while the screen is certainly there.
    Self self(this);
    QList<KhachHangContactModel> contacts;
    try {
        // Without a uid there is nothing to look contacts up by. The exception is caught just
        // below, so such a customer still gets the dialog, with an empty contacts tab.
        if (!customer.uid)
            throw vx::FormatError(QStringLiteral("Khách hàng không có mã"));
        contacts = co_await vx::data::DBHelper::instance().getContactsByCustomerUid(*customer.uid);
    } catch (...) {
        qCWarning(lcHotelCustomerList).noquote()
            << "Error loading contacts: " + vx::describeError(std::current_exception());
        contacts.clear();
    }
    // The contacts may arrive after the screen has closed, in which case there is no window to
    // open a dialog on.
    if (!self)
        co_return;
    vx::Navigator *nav = vx::Navigator::of(self);
    if (!nav)
        co_return;

    auto *dialog = new vx::ui::BarrierDialog(self->window());
    dialog->setObjectName(QStringLiteral("customerDetailDialog"));
    const QSize win = self->window()->size();
    dialog->resize(int(win.width() * 0.95), int(win.height() * 0.85));
    auto *outer = new QVBoxLayout(dialog);
    auto *top = new QHBoxLayout;
    QLabel *title = customerLabel(customer.tenDuAn.value_or(QStringLiteral("Chi tiết khách hàng")), 18, true);
    title->setObjectName(QStringLiteral("customerDetailTitle"));
    top->addWidget(title, 1);
    // Adds a header button and returns it for connecting; the buttons appear from left to right in
    // the order of the calls.
    const auto action = [dialog, top](const QString &name, const QString &tip, const QString &glyph) {
        auto *b = new QToolButton(dialog);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setText(glyph);
        b->setFixedSize(40, 40);
        b->setStyleSheet(QStringLiteral("QToolButton { font-size: 20px; border: none; color: #1565C0; }"
                                        "QToolButton:hover { background: #E3F2FD; border-radius: 20px; }"));
        top->addWidget(b);
        return b;
    };
    const QString phone = customer.soDienThoai.value_or(QString());
    if (hs::canEditCustomer(self->m_user, customer)) {
        QToolButton *edit = action(QStringLiteral("editCustomer"), QStringLiteral("Sửa"), QStringLiteral("✎"));
        // The screen is the context object, so the connection ends with it and the plain pointer s
        // is not used after its destruction. The other handlers here rely on the same rule.
        connect(edit, &QToolButton::clicked, self, [s = self.data(), dialog, customer] {
            // The dialog closes before the editor is pushed, so it doesn't stay over the new
            // screen with old values.
            dialog->done(QDialog::Accepted);
            s->editCustomer(customer);
        });
    }
    // The call button exists only with a phone number, while the map button is always there and
    // openMaps answers an empty address with a message.
    if (!phone.isEmpty()) {
        QToolButton *call = action(QStringLiteral("callCustomer"), QStringLiteral("Gọi"), QStringLiteral("☎"));
        connect(call, &QToolButton::clicked, self, [s = self.data(), phone] { vx::detach(s->callCustomer(phone)); });
    }
    QToolButton *maps = action(QStringLiteral("openMaps"), QStringLiteral("Chỉ đường"), QStringLiteral("➤"));
    const QString address = customer.diaChi.value_or(QString());
    connect(maps, &QToolButton::clicked, self, [s = self.data(), address] { vx::detach(s->openMaps(address)); });
    QToolButton *close = action(QStringLiteral("closeCustomer"), QStringLiteral("Đóng"), QStringLiteral("✕"));
    connect(close, &QToolButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    outer->addLayout(top);

    auto *tabs = new QTabWidget(dialog);
    tabs->setObjectName(QStringLiteral("customerTabs"));
    outer->addWidget(tabs, 1);

    // The customer's fields by section; empty rows take no space.
    auto *infoScroll = new QScrollArea;
    infoScroll->setWidgetResizable(true);
    infoScroll->setFrameShape(QFrame::NoFrame);
    auto *info = new QWidget(infoScroll);
    auto *ic = new QVBoxLayout(info);
    // Adds a heading at once, whether or not any row follows it, so a section whose fields are all
    // empty still shows its title.
    const auto section = [ic](const char *text) {
        QLabel *h = customerLabel(QString::fromUtf8(text), 16, true, QStringLiteral("#1565C0"));
        h->setObjectName(QStringLiteral("customerSection"));
        ic->addSpacing(6);
        ic->addWidget(h);
    };
    // Adds a label and its value, in the order of the calls. A phone value becomes a button that
    // calls it, and any other value a text that can be selected with the mouse.
    const auto row = [ic, self, info](const char *label, const QString &value, bool isPhone = false) {
        if (value.isEmpty())
            return;
        auto *w = new QWidget(info);
        w->setObjectName(QStringLiteral("customerRow"));
        w->setProperty("label", QString::fromUtf8(label));
        w->setProperty("value", value);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 1, 0, 1);
        QLabel *l = customerLabel(QString::fromUtf8(label), 13, true, QStringLiteral("#607D8B"));
        // The fixed width lines up the values of all rows in one column, though each row has a
        // layout of its own.
        l->setFixedWidth(120);
        h->addWidget(l, 0, Qt::AlignTop);
        if (isPhone) {
            auto *b = new QPushButton(value, w);
            b->setObjectName(QStringLiteral("phoneLink"));
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QPushButton { color: #1E88E5; text-decoration: underline; border: none; "
                                            "text-align: left; padding: 0; font-size: 13px; }"));
            QObject::connect(b, &QPushButton::clicked, self, [s = self.data(), value] { vx::detach(s->callCustomer(value)); });
            h->addWidget(b, 1);
        } else {
            QLabel *v = customerLabel(value, 13, false);
            v->setTextInteractionFlags(Qt::TextSelectableByMouse);
            h->addWidget(v, 1);
        }
        ic->addWidget(w);
    };
    // Turns a missing field into an empty string, which row then skips, so absent and empty values
    // are treated alike.
    const auto t = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    const KhachHangModel &c = customer;
    section("Thông tin cơ bản");
    row("UID:", t(c.uid));
    row("Tên dự án:", t(c.tenDuAn));
    row("Tên kỹ thuật:", t(c.tenKyThuat));
    row("Tên rút gọn:", t(c.tenRutGon));
    row("Người dùng:", t(c.nguoiDung));
    row("Phân loại:", t(c.phanLoai));
    row("Vùng miền:", t(c.vungMien));
    row("Loại hình:", t(c.loaiHinh));
    row("Loại công trình:", t(c.loaiCongTrinh));
    row("Trạng thái HĐ:", t(c.trangThaiHopDong));
    section("Thông tin liên hệ");
    row("Địa chỉ:", t(c.diaChi));
    row("Địa chỉ VP:", t(c.diaChiVanPhong));
    row("Tỉnh thành:", t(c.tinhThanh));
    row("Quận huyện:", t(c.quanHuyen));
    row("Phường xã:", t(c.phuongXa));
    row("Điện thoại:", t(c.soDienThoai), true);
    row("Fax:", t(c.fax));
    row("Website:", t(c.website));
    row("Email:", t(c.email));
    section("Thông tin doanh nghiệp");
    row("Mã số thuế:", t(c.maSoThue));
    row("Số tài khoản:", t(c.soTaiKhoan));
    row("Ngân hàng:", t(c.nganHang));
    row("Loại mua hàng:", t(c.loaiMuaHang));
    row("Kênh tiếp cận:", t(c.kenhTiepCan));
    section("Thông tin dự án");
    row("Dự kiến triển khai:", t(c.duKienTrienKhai));
    row("Tiềm năng DVTM:", t(c.tiemNangDVTM));
    row("Giám sát:", t(c.giamSat));
    row("QLDV:", t(c.qldv));
    section("Thông tin nhân sự");
    row("Yêu cầu nhân sự:", t(c.yeuCauNhanSu));
    row("Cách thức tuyển:", t(c.cachThucTuyen));
    row("Mức lương tuyển:", t(c.mucLuongTuyen));
    row("Lương BP:", t(c.luongBP));
    section("Thông tin khác");
    row("Ghi chú:", t(c.ghiChu));
    row("Đánh dấu:", t(c.danhDau));
    row("Ngày khởi tạo:", customerDateText(c.ngayKhoiTao, QStringLiteral("dd/MM/yyyy HH:mm")));
    row("Cập nhật cuối:", customerDateText(c.ngayCapNhatCuoi, QStringLiteral("dd/MM/yyyy HH:mm")));
    ic->addStretch();
    infoScroll->setWidget(info);
    tabs->addTab(infoScroll, QStringLiteral("Thông tin khách hàng"));

    // The contacts as painted cards of one list; a card's phone is a painted
    // link that calls it.
    const int contactCount = int(contacts.size());
    QWidget *contactPage = nullptr;
    if (contacts.isEmpty()) {
        contactPage = new QWidget;
        auto *pc = new QVBoxLayout(contactPage);
        pc->addStretch();
        QLabel *icon = customerLabel(QStringLiteral("👥"), 56, false, QStringLiteral("#B0BEC5"));
        icon->setAlignment(Qt::AlignCenter);
        pc->addWidget(icon);
        QLabel *none = customerLabel(QStringLiteral("Không có người liên hệ"), 15, false, QStringLiteral("#757575"));
        none->setObjectName(QStringLiteral("noContacts"));
        none->setAlignment(Qt::AlignCenter);
        pc->addWidget(none);
        pc->addStretch();
    } else {
        auto *cards = new hs::CardView;
        cards->setObjectName(QStringLiteral("contactCards"));
        // Model and delegate have the card view as parent and are deleted with it.
        auto *model = new hs::StoredContactModel(cards);
        model->setContacts(std::move(contacts));
        cards->setModel(model);
        cards->setItemDelegate(new hs::StoredContactDelegate(cards));
        // The clickable areas come from the delegate's own function, fed with the contact, the
        // cell and the view's font. A change of the view's font is therefore taken into account at
        // the next request.
        cards->setAreas([cards, model](int row, const QRect &cell) {
            return hs::StoredContactDelegate::areas(model->contact(row), cell, cards->font());
        });
        cards->setCardMargins(8, 4);
        cards->setStyleSheet(QStringLiteral("QListView { background: white; }"));
        // Shared by mouse and keyboard. The number is read from the model at the time of the
        // click, and a contact without one is passed over in silence.
        const auto call = [s = self.data(), model](int row) {
            const QString phone = model->index(row).data(hs::ContactPhoneRole).toString();
            if (!phone.isEmpty())
                vx::detach(s->callCustomer(phone));
        };
        connect(cards, &hs::CardView::areaClicked, self, [call](int row, int area) {
            if (area == hs::StoredContactDelegate::PhoneArea)
                call(row);
        });
        connect(cards, &hs::CardView::keyAction, self, [call](int row, int key) {
            // Enter, Return and Space do for a row what a click on the painted phone does; other
            // keys are ignored here.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
                call(row);
        });
        contactPage = cards;
    }
    tabs->addTab(contactPage, QStringLiteral("Người liên hệ (%1)").arg(contactCount));
    // Shown last, when both tabs are complete, so the dialog doesn't change its contents before
    // the user's eyes.
    nav->showDialog(dialog);
}
