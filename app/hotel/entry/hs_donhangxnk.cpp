/*
 * Runs a two-step wizard that turns chosen approved forecast orders into the draft of one purchase
 * order. The state object holds the data and emits changed after updating it; the screen answers
 * by redrawing itself from that state and sends clicks and typing back to it. Showing the screen
 * starts a database read, whose rows are filtered in memory and drawn as cards. Creating the order
 * draws a number, builds the header, copies the lines of the chosen orders and only then moves to
 * the goods step. Database work runs in coroutines, so code after a co_await has to check that the
 * state still exists before touching it.
 */
#include "hotel/entry/hs_donhangxnk.h"

#include "hotel/entry/card_list.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "data/db_helper.h"
#include "hotel/entry/entry_widgets.h"
#include "hotel/entry/order_goods_view.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"

Q_LOGGING_CATEGORY(lcPurchaseOrder, "vx.hotel.entry.xnk")

using namespace vx::hotel::entry;
using vx::data::ChiTietDonModel;
using vx::data::DBHelper;
using vx::data::DonHangModel;

// Reads the whole approved list and leaves the search text out of the query; _applySearch narrows
// the rows afterwards in memory.
QCoro::Task<QList<DonHangModel>> XNKDonHangQueries::getApprovedDutruOrders()
{
    const QString sql
        = QStringLiteral("SELECT * FROM DonHang WHERE TrangThai = ? ORDER BY Ngay DESC");
    // The status is bound to the placeholder instead of being joined into the SQL, so its accented
    // text needs no quoting.
    const QVariantList args { ApprovedForecastStatus };
    const QList<QVariantMap> rows = co_await DBHelper::instance().rawQuery(sql, args);
    co_return vx::data::readRecords<DonHangModel>(rows);
}

namespace vx::hotel::entry {

// Lowers both sides before comparing, so the query "AB" finds the number "xab-7". A match in one
// of the three fields is enough.
QList<DonHangModel> searchForecastOrders(const QList<DonHangModel> &orders, const QString &query)
{
    if (query.isEmpty())
        return orders;
    const QString q = query.toLower();
    QList<DonHangModel> out;
    // An unset field counts as no match, so an order with all three fields unset drops out as soon
    // as the query has text.
    const auto has
        = [&q](const std::optional<QString> &v) { return v && v->toLower().contains(q); };
    for (const DonHangModel &o : orders)
        if (has(o.soPhieu) || has(o.tenKhachHang) || has(o.nguoiTao))
            out.append(o);
    return out;
}

// Builds the header from its arguments alone and reads no clock or setting, so equal input gives
// an equal header. With `now` on 5 March 2024 the name ends in "03/2024" and the order date is
// "2024-03-05". The name stands in both customer name fields, and purchaseOrderLine later copies
// it onto the lines.
DonHangModel purchaseOrderHeader(const QString &soPhieu, const QString &user, const QString &branch,
    const QDateTime &now, const QDateTime &requestedDelivery, const QList<DonHangModel> &chosen)
{
    const QString stamp = now.toString(StampFormat);
    const QString name
        = QStringLiteral("XNK Đặt hàng tháng ") + now.toString(QStringLiteral("MM/yyyy"));
    // The source numbers follow the choosing order and end up in the note: choosing A1 and then B2
    // gives a note ending in "A1, B2". An unset number adds an empty entry.
    QStringList numbers;
    for (const DonHangModel &o : chosen)
        numbers << o.soPhieu.value_or(QString());
    DonHangModel h;
    h.soPhieu = soPhieu;
    h.nguoiTao = user;
    h.ngay = now.toString(QStringLiteral("yyyy-MM-dd"));
    h.tenKhachHang = name;
    h.tenKhachHang2 = name;
    h.tapKH = QStringLiteral("KH Truyền thống");
    h.phuongThucThanhToan = QStringLiteral("Chuyển khoản");
    h.thanhToanSauNhanHangXNgay = 40;
    h.datCocSauXNgay = 0;
    h.phuongThucGiaoHang = QStringLiteral("VXGROUP");
    // This field carries the branch, not a time. purchaseOrderLine reads it back as the line's
    // branch, so the two have to change together.
    h.thoiGianDatHang = branch;
    h.ngayYeuCauGiao = requestedDelivery.toString(QStringLiteral("yyyy-MM-dd"));
    h.thoiGianVietHoaDon = QStringLiteral("Hoá đơn viết ngay khi giao hàng");
    h.thoiGianCapNhatTrangThai = stamp;
    h.thoiGianCapNhatMoiNhat = stamp;
    h.ghiChu = QStringLiteral("Tạo từ đơn dự trù đã duyệt: ") + numbers.join(QStringLiteral(", "));
    h.trangThai = PurchaseOrderStatus;
    // Walks a list of member pointers to give these fields an empty text, which differs from an
    // unset optional. A field neither listed here nor assigned above keeps the model's default, so
    // a new field needs its own decision.
    for (std::optional<QString> DonHangModel::*empty :
        { &DonHangModel::sdtKhachHang, &DonHangModel::soPO, &DonHangModel::diaChi,
            &DonHangModel::mst, &DonHangModel::tenNguoiGiaoDich, &DonHangModel::boPhanGiaoDich,
            &DonHangModel::sdtNguoiGiaoDich, &DonHangModel::giayToCanKhiGiaoHang,
            &DonHangModel::thongTinVietHoaDon, &DonHangModel::diaChiGiaoHang,
            &DonHangModel::hoTenNguoiNhanHoaHong, &DonHangModel::sdtNguoiNhanHoaHong,
            &DonHangModel::hinhThucChuyenHoaHong, &DonHangModel::thongTinNhanHoaHong,
            &DonHangModel::ngaySeGiao, &DonHangModel::phuongTienGiaoHang,
            &DonHangModel::hoTenNguoiGiaoHang })
        h.*empty = QString();
    return h;
}

// Starts from a full copy, so whatever is not overwritten below stays as it was in the forecast
// line. Number, branch and customer name come from the header, which therefore has to be complete
// before the first line is made.
ChiTietDonModel purchaseOrderLine(const ChiTietDonModel &source, const DonHangModel &header,
    const QString &creator, const QString &uid, const QDateTime &stamp)
{
    ChiTietDonModel l = source;
    l.uid = uid;
    l.soPhieu = header.soPhieu;
    l.trangThai = QStringLiteral("Nháp");
    l.chiNhanh = header.thoiGianDatHang;
    l.duyet = QStringLiteral("Chưa xong");
    l.baoGia = creator;
    l.tenKhachHang = header.tenKhachHang;
    l.updateTime = stamp.toString(StampFormat);
    return l;
}

} // namespace vx::hotel::entry

// ---- state ----------------------------------------------------------------------

_HSDonHangXNKScreenState::_HSDonHangXNKScreenState(QWidget *screen)
    : OrderGoodsState(LineFormMode::ImportExport, screen)
{
    setDialogContext(screen);
    _quoteUsers = quoteUsersSetting();
    // Seven days ahead is the starting value; purchaseOrderHeader later writes only its date part.
    _ngayYeuCauGiao = vx::Clock::current().now().addDays(7);
}

// Looks the signed-in user up in the staff code setting on each call and caches nothing. The
// prefix goes into the order number and the branch into the header.
StaffCode _HSDonHangXNKScreenState::staffCode() const
{
    return staffCodeFor(staffCodesSetting(QString::fromLatin1(entry_setting::PurchaseStaffCodes)),
        signedInUserName());
}

// The drawn part lets repeated calls on one day by one user give different numbers.
// _createXNKOrder relies on this when it hands the method to drawUnusedOrderNumber as a generator.
QString _HSDonHangXNKScreenState::_generateSoPhieu() const
{
    return orderNumber(staffCode().prefix, vx::Clock::current().now().date(), drawWhole(10, 99));
}

// Shows the progress ring, reads the list, filters it and redraws. It runs detached, so failures
// are handled here and reported in a snack instead of reaching a caller.
QCoro::Task<> _HSDonHangXNKScreenState::_loadApprovedDutruOrders()
{
    QPointer<_HSDonHangXNKScreenState> self(this);
    // Only the latest of overlapping reads (one per typed letter) is shown.
    const int generation = ++m_loadGeneration;
    _isLoading = true;
    Q_EMIT changed();
    try {
        QList<DonHangModel> orders = co_await XNKDonHangQueries::getApprovedDutruOrders();
        // A read that was overtaken leaves without clearing _isLoading, because the newer read
        // still needs the ring and clears it itself. If read 2 returns while m_loadGeneration is
        // already 3, its rows are dropped and the ring stays until read 3 ends.
        if (!self || generation != m_loadGeneration)
            co_return;
        _dutruOrders = std::move(orders);
        _applySearch();
        _isLoading = false;
        Q_EMIT changed();
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcPurchaseOrder).noquote() << "Error loading approved dutru orders: " + error;
        // The error is logged even for an overtaken read, but only the latest one may end the
        // loading state and show a message.
        if (!self || generation != m_loadGeneration)
            co_return;
        _isLoading = false;
        Q_EMIT changed();
        vx::ui::showScreenSnack(dialogContext(),
            QStringLiteral("Không thể tải dữ liệu đơn dự trù đã duyệt: ") + error,
            vx::ui::SnackTone::Plain);
    }
}

// Narrows the shown list in place, and the orders filtered out are not kept elsewhere. It
// therefore has to run on a freshly read list; a shorter query cannot bring orders back without
// another read.
void _HSDonHangXNKScreenState::_applySearch()
{
    _dutruOrders = searchForecastOrders(_dutruOrders, _searchQuery);
}

// Stores the text first, since the read applies whatever _searchQuery holds when its rows arrive.
// A new read is needed on each change because _applySearch has already discarded the orders that
// did not match.
void _HSDonHangXNKScreenState::_updateSearchQuery(const QString &text)
{
    _searchQuery = text;
    _searchController = text;
    vx::detach(_loadApprovedDutruOrders());
}

// Compares by order number, because every reload replaces the shown orders with new copies.
bool _HSDonHangXNKScreenState::isChosen(const DonHangModel &order) const
{
    for (const DonHangModel &o : _selectedDutruOrders)
        if (o.soPhieu == order.soPhieu)
            return true;
    return false;
}

// Removes the order if its number is already chosen, otherwise appends it. Appending keeps the
// choosing order, which the header's note and the sequence of copied lines follow. The selection
// is separate from the shown list, so it survives a new search.
void _HSDonHangXNKScreenState::_toggleSelectOrder(const DonHangModel &order)
{
    const auto at = std::find_if(_selectedDutruOrders.begin(), _selectedDutruOrders.end(),
        [&](const DonHangModel &o) { return o.soPhieu == order.soPhieu; });
    if (at != _selectedDutruOrders.end())
        _selectedDutruOrders.erase(at);
    else
        _selectedDutruOrders.append(order);
    // From here on `order` must not be read: the screen passes a reference into m_drawnOrders, and
    // the redraw set off by this signal replaces that list.
    Q_EMIT changed();
}

// Makes the draft in memory: number, header, copied lines, then the switch to the goods step. The
// order, its lines and the step are assigned only after all reads have succeeded, so a failed read
// leaves no half-filled order behind.
QCoro::Task<> _HSDonHangXNKScreenState::_createXNKOrder()
{
    if (_selectedDutruOrders.isEmpty()) {
        vx::ui::showScreenSnack(dialogContext(),
            QStringLiteral("Vui lòng chọn ít nhất một đơn dự trù để tạo đơn XNK."),
            vx::ui::SnackTone::Plain);
        co_return;
    }
    QPointer<_HSDonHangXNKScreenState> self(this);
    // Set before the first suspension, so the ring covers the create button and a second click
    // cannot start another run.
    _isLoading = true;
    Q_EMIT changed();
    // The generator can be called while this coroutine is suspended, so it goes through the
    // guarded pointer and gives an empty text once the state is gone.
    const std::function<QString()> generate
        = [self] { return self ? self->_generateSoPhieu() : QString(); };
    const QString number = co_await drawUnusedOrderNumber(generate);
    if (!self)
        co_return;
    // One time is taken for the whole order, so the header's stamps and the update time of the
    // lines agree.
    const QDateTime now = vx::Clock::current().now();
    const StaffCode code = staffCode();
    const DonHangModel header = purchaseOrderHeader(
        number, signedInUserName(), code.branch, now, _ngayYeuCauGiao, _selectedDutruOrders);
    // A copy, because the loop suspends at each read. It is taken without a suspension after the
    // header was built, so note and lines cover the same orders.
    const QList<DonHangModel> chosen = _selectedDutruOrders;
    QList<ChiTietDonModel> lines;
    try {
        for (const DonHangModel &order : chosen) {
            const QString sourceNumber = order.soPhieu.value_or(QString());
            const QList<ChiTietDonModel> source
                = co_await DBHelper::instance().getChiTietDonBySoPhieu(sourceNumber);
            for (const ChiTietDonModel &l : source) {
                // The uid is based on the current millisecond, and several lines can be copied
                // within one. The lines made so far are passed along so that the new uid can be
                // told apart from theirs.
                const qint64 ms = vx::Clock::current().now().toMSecsSinceEpoch();
                lines.append(purchaseOrderLine(l, header, order.nguoiTao.value_or(QString()),
                    unusedTemporaryLineUid(ms, lines), now));
            }
        }
    } catch (...) {
        // Nothing is made: the selection stays for another try.
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcPurchaseOrder).noquote() << "Error loading forecast order lines: " + error;
        if (!self)
            co_return;
        _isLoading = false;
        Q_EMIT changed();
        vx::ui::showScreenSnack(dialogContext(),
            QStringLiteral("Không thể tải chi tiết đơn dự trù: ") + error,
            vx::ui::SnackTone::Failure);
        co_return;
    }
    if (!self)
        co_return;
    _currentOrder = header;
    _orderItems = lines;
    // Works on the lines just assigned, so it has to follow them and come before the signal that
    // redraws the goods step.
    _updateTotals();
    // Detached, so the goods step opens without waiting for the product data.
    vx::detach(_loadProductData());
    _isLoading = false;
    _currentStep = GoodsStep;
    Q_EMIT changed();
}

// ---- screen ---------------------------------------------------------------------

HSDonHangXNKScreen::HSDonHangXNKScreen(QWidget *parent)
    : QWidget(parent)
    , m_state(new _HSDonHangXNKScreenState(this))
{
    setObjectName(QStringLiteral("HSDonHangXNKScreen"));
    QBoxLayout *body = nullptr;
    m_header = vx::ui::addPageHeader(this, QString(), &body);
    const WizardActions actions = styleWizardHeader(m_header);
    m_review = actions.review;
    m_finalize = actions.finalize;
    // Held while the order is being sent: no second sending can start.
    m_state->sendingControls = { m_finalize, m_review };
    connect(
        m_review, &QToolButton::clicked, this, &HSDonHangXNKScreen::_showFinalProductReviewDialog);
    connect(m_finalize, &QToolButton::clicked, this, &HSDonHangXNKScreen::_showFinalizeOrderDialog);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("xnkBody"));
    auto *loading = new QWidget(m_body);
    auto *ll = new QVBoxLayout(loading);
    auto *ring = new vx::ui::BusyRing(36, loading);
    ring->setColor(EntryAccent);
    ring->setObjectName(QStringLiteral("xnkLoading"));
    ll->addStretch();
    ll->addWidget(ring, 0, Qt::AlignCenter);
    ll->addStretch();
    // The order of adding matters: redraw selects the ring as index 0 and the selection page as
    // index 1. The goods page is selected by pointer.
    m_body->addWidget(loading);
    m_body->addWidget(_buildDutruSelectionStep());
    // The goods view is shared code and receives this wizard's wording here. The callable turns
    // the order into a three-line summary in which an unset field leaves its label without a
    // value.
    m_goods = new GoodsStepView(*m_state,
        { QStringLiteral("Đơn hàng XNK: "),
            QStringLiteral("Chưa có sản phẩm nào được tự động tạo. Hãy thêm thủ công."), 18,
            [](const DonHangModel &o) -> QString {
                return QStringLiteral("Khách hàng: ") + o.tenKhachHang.value_or(QString()) + u'\n'
                    + QStringLiteral("Ngày: ") + o.ngay.value_or(QString()) + u'\n'
                    + QStringLiteral("Trạng thái: ") + o.trangThai.value_or(QString());
            } },
        m_body);
    m_body->addWidget(m_goods);
    body->addWidget(m_body, 1);

    // These two buttons are children of the screen, not of a stack page, so redraw shows and hides
    // them itself and placeGoodsButtons is called again on each resize.
    m_manage = floatingManageButton(this);
    m_add = floatingAddButton(this);
    connect(m_manage, &QToolButton::clicked, m_state,
        &_HSDonHangXNKScreenState::_showBatchOperationsDialog);
    connect(m_add, &QToolButton::clicked, m_state,
        &_HSDonHangXNKScreenState::_showProductSelectionDialog);
    connect(m_state, &_HSDonHangXNKScreenState::changed, this, &HSDonHangXNKScreen::redraw);
    // The first drawing is called by hand, as no signal has been emitted yet. It has to stay last
    // because redraw uses the widgets created above.
    redraw();
}

HSDonHangXNKScreen::~HSDonHangXNKScreen() = default;

// Builds the search field, the card list, the empty notice and the create button on one page. List
// and notice share the same place, and redrawSelection shows one of them at a time.
QWidget *HSDonHangXNKScreen::_buildDutruSelectionStep()
{
    auto *page = new QWidget(m_body);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(12, 12, 12, 12);
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("xnkSearch"));
    m_search->setPlaceholderText(
        QStringLiteral("Tìm kiếm theo số phiếu, tên khách hàng, người tạo..."));
    m_search->setMinimumHeight(40);
    m_search->addAction(entryIcon(EntryGlyph::Search, EntryGrey), QLineEdit::LeadingPosition);
    m_searchClear
        = m_search->addAction(entryIcon(EntryGlyph::Clear, EntryGrey), QLineEdit::TrailingPosition);
    m_searchClear->setVisible(false);
    // textEdited fires for typing but not for clear(). The two clearing handlers therefore call
    // _updateSearchQuery themselves, and one action starts just one read.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_refocusSearch = true;
        m_state->_updateSearchQuery(text);
    });
    connect(m_searchClear, &QAction::triggered, this, [this] {
        m_search->clear();
        m_state->_updateSearchQuery(QString());
    });
    outer->addWidget(m_search);

    m_cards = new CardList(page);
    m_cards->setObjectName(QStringLiteral("xnkOrderCards"));
    outer->addWidget(m_cards, 1);
    // The position refers to m_drawnOrders, the copy the cards were made from, and not to the
    // state's list, which may have been replaced since.
    connect(m_cards, &CardList::buttonClicked, this, [this](int position, int) {
        if (position < m_drawnOrders.size())
            m_state->_toggleSelectOrder(m_drawnOrders.at(position));
    });

    m_empty = new QWidget(page);
    m_empty->setObjectName(QStringLiteral("xnkEmpty"));
    auto *el = new QVBoxLayout(m_empty);
    el->addStretch();
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(entryPixmap(EntryGlyph::Search, EntryGrey, 72));
    el->addWidget(icon, 0, Qt::AlignCenter);
    auto *none = new QLabel(QStringLiteral("Không tìm thấy đơn dự trù đã duyệt"), m_empty);
    none->setObjectName(QStringLiteral("xnkEmptyText"));
    none->setStyleSheet(QStringLiteral("color: #757575; font-size: 16px;"));
    el->addWidget(none, 0, Qt::AlignCenter);
    m_clearFilter = new QPushButton(QStringLiteral("Xóa bộ lọc"), m_empty);
    m_clearFilter->setObjectName(QStringLiteral("xnkClearFilter"));
    m_clearFilter->setStyleSheet(filledButtonStyle(EntryAccent));
    el->addWidget(m_clearFilter, 0, Qt::AlignCenter);
    el->addStretch();
    connect(m_clearFilter, &QPushButton::clicked, this, [this] {
        m_search->clear();
        m_state->_updateSearchQuery(QString());
    });
    outer->addWidget(m_empty, 1);

    m_create = new QPushButton(page);
    m_create->setObjectName(QStringLiteral("xnkCreate"));
    m_create->setFixedHeight(50);
    m_create->setStyleSheet(filledButtonStyle(EntryAccent, 8));
    connect(
        m_create, &QPushButton::clicked, this, [this] { vx::detach(m_state->_createXNKOrder()); });
    outer->addWidget(m_create);
    return page;
}

// Makes the card for one position in m_drawnOrders. A chosen order gets a tinted card and a grey
// button with the other label, and the same button takes the choice back.
CardRow HSDonHangXNKScreen::orderCard(int position) const
{
    const DonHangModel &order = m_drawnOrders.at(position);
    const bool chosen = m_state->isChosen(order);
    CardRow card;
    if (chosen) {
        card.fill = QColor(0xE1, 0xF5, 0xFE);
        card.border = QColor(0x81, 0xD4, 0xFA);
    }
    card.title = order.soPhieu.value_or(QStringLiteral("N/A")) + QStringLiteral(" - ")
        + order.tenKhachHang.value_or(QStringLiteral("Không có tên"));
    card.titleWraps = true;
    card.lines << QStringLiteral("Người tạo: ") + order.nguoiTao.value_or(QStringLiteral("N/A"))
               << QStringLiteral("Ngày: ") + order.ngay.value_or(QStringLiteral("N/A"));
    // An unset number falls back to empty text here, so the dereference below is reached only when
    // the optional holds a value.
    if (!order.soPO.value_or(QString()).isEmpty())
        card.lines << QStringLiteral("Số PO: ") + *order.soPO;
    card.buttons << CardButton { chosen ? QStringLiteral("Đã chọn") : QStringLiteral("Chọn"), {},
        chosen ? EntryGrey : EntryAccent, true, {} };
    return card;
}

void HSDonHangXNKScreen::redrawSelection()
{
    const auto &s = *m_state;
    // Has to come before setRows, whose callback reads m_drawnOrders through orderCard.
    m_drawnOrders = s._dutruOrders;
    m_cards->setRows(int(m_drawnOrders.size()), [this](int i) { return orderCard(i); });
    const bool none = m_drawnOrders.isEmpty();
    m_cards->setVisible(!none);
    m_empty->setVisible(none);
    // With no search text an empty list means there are no approved orders, so there is no filter
    // to offer for clearing.
    m_clearFilter->setVisible(!s._searchQuery.isEmpty());
    m_searchClear->setVisible(!m_search->text().isEmpty());
    // The ring page took the keyboard away while the list was loading. The flag is set only by
    // typing, so a redraw after a card click does not pull the focus back to the field.
    if (m_refocusSearch) {
        m_refocusSearch = false;
        m_search->setFocus();
    }
    // Counts the whole selection, including orders the current search hides: choose two, search
    // for something else, and the button still offers (2).
    const int chosen = int(s._selectedDutruOrders.size());
    m_create->setVisible(chosen > 0);
    m_create->setText(QStringLiteral("Tạo đơn XNK từ (%1) đơn đã chọn").arg(chosen));
}

bool HSDonHangXNKScreen::searchClearShown() const
{
    return m_searchClear->isVisible();
}

// Derives title, buttons and page from the state, so it can be called at any time after
// construction. Loading wins over the step, and the pages behind the ring are left undrawn until
// loading ends.
void HSDonHangXNKScreen::redraw()
{
    const auto &s = *m_state;
    const bool goods = s._currentStep == _HSDonHangXNKScreenState::GoodsStep;
    m_header->setTitle(
        goods ? QStringLiteral("Thêm sản phẩm XNK") : QStringLiteral("Chọn đơn dự trù đã duyệt"));
    const bool hasLines = !s._orderItems.isEmpty();
    m_review->setVisible(goods && hasLines);
    m_finalize->setVisible(goods && hasLines);
    m_manage->setVisible(goods && hasLines);
    m_add->setVisible(goods);
    if (s._isLoading) {
        m_body->setCurrentIndex(0);
    } else if (goods) {
        m_goods->redraw();
        m_body->setCurrentWidget(m_goods);
    } else {
        redrawSelection();
        m_body->setCurrentIndex(1);
    }
    placeGoodsButtons(this, m_manage, m_add);
}

void HSDonHangXNKScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeGoodsButtons(this, m_manage, m_add);
}

void HSDonHangXNKScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the window is hidden and shown, so the flag limits the
    // initial read to the first one.
    if (!m_started) {
        m_started = true;
        vx::detach(m_state->_loadApprovedDutruOrders());
    }
}

void HSDonHangXNKScreen::_showFinalProductReviewDialog()
{
    showFinalProductReviewDialog(*m_state);
}

void HSDonHangXNKScreen::_showFinalizeOrderDialog()
{
    showFinalizeOrderDialog(*m_state);
}
