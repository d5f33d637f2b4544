/*
 * Builds the pages of the order wizard and keeps them in step with one shared state object. Text
 * typed into an input made by addInput() goes straight into the state, while redraw() carries
 * values the other way, into the page of the current step only. The two directions are kept from
 * chasing each other by comparing before setting, by blocking signals, or by listening to signals
 * that only user actions emit. The contact and date dialogs work on copies and change the state
 * only after the user has made a choice.
 */
#include "hotel/entry/hs_donhangmoi_steps.h"

#include "hotel/entry/card_list.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "hotel/entry/entry_widgets.h"
#include "hotel/entry/hs_donhangmoi.h"
#include "hotel/entry/order_goods_dialogs.h"
#include "hotel/entry/order_goods_view.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/day_calendar.h"
#include "ui/elided_label.h"
#include "ui/image_loader.h"
#include "ui/number_field.h"

namespace vx::hotel::entry {

using data::ChiTietDonModel;
using data::KhachHangContactModel;
using data::KhachHangModel;

namespace {

// Puts a state text into a single-line or multi-line input, but leaves the widget alone when it
// already shows that text. Setting an equal text again would still clear the undo history and move
// the caret, to the end of a QLineEdit or the start of a QPlainTextEdit, in the middle of typing.
// Other widget types are ignored.
void setInputText(QWidget *input, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(input)) {
        if (line->text() != text)
            line->setText(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(input)) {
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
    }
}

// Makes a combo box show a stored value without reporting it as a choice: setCurrentIndex() emits
// no textActivated, the signal the boxes of the details step are connected to. The match is exact
// and case-sensitive. With the options A and B, a stored C is appended at index 2 and selected,
// and it then stays in the list. An empty value that is not among the options adds a blank entry
// in the same way.
void selectChoice(QComboBox *box, const QString &value)
{
    int i = box->findText(value);
    if (i < 0) {
        // A stored value outside the options is shown as it is.
        box->addItem(value);
        i = box->count() - 1;
    }
    if (box->currentIndex() != i)
        box->setCurrentIndex(i);
}

} // namespace

// Adds the pages in the order of the Page enumerators, because redraw() uses those as stack
// indexes: the busy ring is 0 (LoadingPage) and the blank widget is 4 (EmptyPage). Adding,
// removing or moving an addWidget() call needs the same change in the enum. The ring is the
// current page until the first redraw(), since a stack shows its first widget by default.
WizardView::WizardView(_HSDonHangMoiScreenState &state, QWidget *parent)
    : QStackedWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("wizardBody"));
    auto *loading = new QWidget(this);
    auto *ll = new QVBoxLayout(loading);
    auto *ring = new ui::BusyRing(36, loading);
    ring->setColor(EntryAccent);
    ring->setObjectName(QStringLiteral("wizardLoading"));
    ll->addStretch();
    ll->addWidget(ring, 0, Qt::AlignCenter);
    ll->addStretch();
    addWidget(loading);
    addWidget(buildCustomerStep());
    addWidget(buildDetailsStep());
    // The function at the end writes three lines for an order: customer, date and PO number. A
    // missing value becomes an empty text, so an order without a PO number still gets that line
    // with only its caption.
    m_goods = new GoodsStepView(state,
        { QStringLiteral("Đơn hàng: "), QStringLiteral("Chưa có sản phẩm nào"), 17,
            [](const data::DonHangModel &o) -> QString {
                return QStringLiteral("Khách hàng: ") + o.tenKhachHang.value_or(QString()) + u'\n'
                    + QStringLiteral("Ngày: ") + o.ngay.value_or(QString()) + u'\n'
                    + QStringLiteral("Số PO: ") + o.soPO.value_or(QString());
            } },
        this);
    addWidget(m_goods);
    addWidget(new QWidget(this));
}

// Loading wins over the step number, so no step is refreshed while _isLoading is set. Otherwise
// the step's content is brought up to date before its page is switched to, so that old values
// don't show for a moment. A step number outside 0 to 2 lands on the blank page.
void WizardView::redraw()
{
    if (m_state._isLoading) {
        setCurrentIndex(LoadingPage);
        return;
    }
    switch (m_state._currentStep) {
    case 0:
        redrawCustomers();
        setCurrentIndex(CustomerPage);
        break;
    case 1:
        redrawDetails();
        setCurrentIndex(DetailsPage);
        break;
    case 2:
        m_goods->redraw();
        setCurrentIndex(GoodsPage);
        break;
    default:
        setCurrentIndex(EmptyPage);
        break;
    }
}

// ---- customer step --------------------------------------------------------------

QWidget *WizardView::buildCustomerStep()
{
    // The card list and the empty notice share the space below the search field, each with stretch
    // 1. redrawCustomers() shows exactly one of them.
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 0);
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("customerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm theo tên, địa chỉ, số điện thoại..."));
    m_search->setMinimumHeight(40);
    m_search->addAction(entryIcon(EntryGlyph::Search, EntryGrey), QLineEdit::LeadingPosition);
    m_searchClear
        = m_search->addAction(entryIcon(EntryGlyph::Clear, EntryGrey), QLineEdit::TrailingPosition);
    m_searchClear->setVisible(false);
    layout->addWidget(m_search);
    // Text equal to the query already held by the state is not passed on, so a mere echo of that
    // query doesn't start the filtering again.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != m_state._searchQuery)
            m_state._updateSearchQuery(text);
    });
    // clear() emits textChanged only if the field held text. The direct call resets the query even
    // when the field was already blank.
    connect(m_searchClear, &QAction::triggered, this, [this] {
        m_search->clear();
        m_state._updateSearchQuery(QString());
    });

    m_cards = new CardList(page);
    m_cards->setObjectName(QStringLiteral("customerCards"));
    layout->addWidget(m_cards, 1);
    // The position is looked up in the filtered list as it stands at the click, so an index past
    // its end, as after the list has shrunk, is ignored. So is a button outside 0 to 2. Index 3
    // with button 1, for example, passes the fourth customer on with OrderTypeQuote.
    connect(m_cards, &CardList::buttonClicked, this, [this](int index, int button) {
        // The kinds in the order of the card's buttons.
        const QString types[] = { OrderTypeForecast, OrderTypeQuote, OrderTypeNormal };
        if (index < m_state._filteredKhachHangList.size() && button >= 0 && button < 3)
            vx::detach(m_state._selectCustomer(m_state._filteredKhachHangList.at(index), types[button]));
    });

    m_customerEmpty = new QWidget(page);
    m_customerEmpty->setObjectName(QStringLiteral("customerEmpty"));
    auto *el = new QVBoxLayout(m_customerEmpty);
    el->addStretch();
    auto *icon = new QLabel(m_customerEmpty);
    icon->setPixmap(entryPixmap(EntryGlyph::Business, EntryGrey, 64));
    el->addWidget(icon, 0, Qt::AlignCenter);
    auto *none = new QLabel(QStringLiteral("Không tìm thấy khách hàng"), m_customerEmpty);
    none->setStyleSheet(QStringLiteral("color: #757575; font-size: 16px;"));
    el->addWidget(none, 0, Qt::AlignCenter);
    m_clearFilter = new QPushButton(QStringLiteral("Xóa bộ lọc"), m_customerEmpty);
    m_clearFilter->setObjectName(QStringLiteral("clearCustomerFilter"));
    m_clearFilter->setFlat(true);
    m_clearFilter->setStyleSheet(QStringLiteral("color: #33A7CE;"));
    el->addWidget(m_clearFilter, 0, Qt::AlignCenter);
    el->addStretch();
    layout->addWidget(m_customerEmpty, 1);
    connect(m_clearFilter, &QPushButton::clicked, this, [this] {
        m_search->clear();
        m_state._updateSearchQuery(QString());
    });
    return page;
}

bool WizardView::searchClearShown() const
{
    // This is the action's own flag, which stays the same when another page of the stack is on
    // screen. QWidget::isVisible() would turn false there.
    return m_searchClear->isVisible();
}

// The search field is filled with its signals blocked, so that a text coming from the state isn't
// handed back as a new query. The cards are rebuilt only when customerListVersion() has moved
// since the last draw. Code that changes the filtered list therefore has to change that version
// too, or the old cards stay.
void WizardView::redrawCustomers()
{
    if (m_search->text() != m_state._searchController) {
        const QSignalBlocker block(m_search);
        m_search->setText(m_state._searchController);
    }
    m_searchClear->setVisible(!m_state._searchQuery.isEmpty());
    const bool none = m_state._filteredKhachHangList.isEmpty();
    m_customerEmpty->setVisible(none);
    // Without a query there is no filter to remove, so an empty customer list then shows the
    // notice without this button.
    m_clearFilter->setVisible(!m_state._searchQuery.isEmpty());
    m_cards->setVisible(!none);
    if (m_drawnCustomerVersion != m_state.customerListVersion()) {
        m_drawnCustomerVersion = m_state.customerListVersion();
        // Rows are made by customerCard(), which indexes the filtered list, so the count has to be
        // the size of that same list.
        m_cards->setRows(
            int(m_state._filteredKhachHangList.size()), [this](int i) { return customerCard(i); });
    }
}

// Index has to lie within the filtered list. Address and phone get a line only when they hold
// text, so absent and empty values look the same. The title treats them differently: the fallback
// replaces an absent name, while a name that is present but empty gives an empty title.
CardRow WizardView::customerCard(int index) const
{
    const KhachHangModel &customer = m_state._filteredKhachHangList.at(index);
    CardRow card;
    card.title = customer.tenDuAn.value_or(QStringLiteral("Không có tên"));
    const QString address = customer.diaChi.value_or(QString());
    if (!address.isEmpty())
        card.lines << address;
    const QString phone = customer.sdtDuAn.value_or(QString());
    if (!phone.isEmpty())
        card.lines << QStringLiteral("ĐT: ") + phone;
    // The button positions are an agreement with the buttonClicked handler in buildCustomerStep():
    // 0 means OrderTypeForecast, 1 OrderTypeQuote and 2 OrderTypeNormal. Reordering them here
    // alone would start the wrong kind of order.
    card.buttons << CardButton { QStringLiteral("Đặt hàng"), {}, EntryGreen, true, {} }
                 << CardButton { QStringLiteral("Báo giá"), {}, EntryOrange, true, {} }
                 << CardButton { QStringLiteral("Tạo đơn"), {}, EntryAccent, true, {} };
    return card;
}

// ---- details step ---------------------------------------------------------------

QWidget *WizardView::addInput(QVBoxLayout *form, const QString &label, const QString &field,
    QString _HSDonHangMoiScreenState::*member, int lines, QWidget *leading)
{
    // The member pointer picks the QString of the state that this input edits. Each text change is
    // stored at once and without emitting changed() here, so typing doesn't by itself cause a
    // redraw of the form. The form must already be set on a widget, since the caption and the
    // input take that widget as their parent.
    QWidget *parent = form->parentWidget();
    auto *caption = new QLabel(label, parent);
    caption->setStyleSheet(QStringLiteral("color: #546E7A; font-size: 13px;"));
    form->addWidget(caption);
    QWidget *input = nullptr;
    if (lines > 1) {
        auto *plain = new QPlainTextEdit(parent);
        // Room for the requested lines plus 14 pixels: with a line spacing of 16, two lines give
        // 46. The font is measured once, so a later font change doesn't resize the field.
        plain->setFixedHeight(plain->fontMetrics().lineSpacing() * lines + 14);
        connect(plain, &QPlainTextEdit::textChanged, this,
            [this, plain, member] { m_state.*member = plain->toPlainText(); });
        input = plain;
    } else {
        auto *line = new QLineEdit(parent);
        line->setMinimumHeight(34);
        connect(line, &QLineEdit::textChanged, this,
            [this, member](const QString &text) { m_state.*member = text; });
        input = line;
    }
    // The prefix is part of the object name only. The field soPO is named detail_soPO, but
    // detailInput() expects plain soPO.
    input->setObjectName(QStringLiteral("detail_") + field);
    if (leading) {
        auto *row = new QHBoxLayout;
        leading->setParent(parent);
        row->addWidget(leading);
        row->addWidget(input, 1);
        form->addLayout(row);
    } else {
        form->addWidget(input);
    }
    form->addSpacing(4);
    // The binding is what lets detailInput() find the input and redrawDetails() refill it. Without
    // it the input would still write to the state but would not show changes made there.
    m_bindings.append({ field, input, member });
    return input;
}

QWidget *WizardView::buildDetailsStep()
{
    using S = _HSDonHangMoiScreenState;
    // The scroll area is the page itself and takes ownership of the content widget. Fields appear
    // from top to bottom in the order they are added below, so moving a call moves its field.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(16, 12, 16, 16);
    form->setSpacing(2);
    scroll->setWidget(content);

    auto *headerCard = entryCard(content);
    m_headerRows = new QVBoxLayout(headerCard);
    m_headerRows->setContentsMargins(12, 4, 12, 4);
    m_headerRows->setSpacing(0);
    // Captions are fixed here, and redrawDetails() later fills in only the values, matching them
    // by position with m_state.headerRows(). The order has to agree with those rows, or a value
    // ends up beside the wrong caption.
    const QStringList labels { QStringLiteral("Số phiếu:"), QStringLiteral("Người tạo:"),
        QStringLiteral("Ngày:"), QStringLiteral("Tên khách hàng:"), QStringLiteral("MST:"),
        QStringLiteral("Thời gian đặt hàng:"), QStringLiteral("Trạng thái:") };
    for (const QString &l : labels) {
        QWidget *row = _buildInfoField(l, QString(), headerCard);
        m_headerRows->addWidget(row);
        // Both labels are looked up by the object names they carry in the row from
        // _buildInfoField(). They are kept so that a redraw can set texts without rebuilding rows,
        // and they are used later without a null check, so the names have to match.
        m_headerLabels.append(qMakePair(row->findChild<QLabel *>(QStringLiteral("infoLabel")),
            row->findChild<QLabel *>(QStringLiteral("infoValue"))));
    }
    form->addWidget(headerCard);
    form->addSpacing(8);

    // This helper and the two similar ones below capture the local form and content pointers by
    // reference. They may be called only while this function runs and must not be stored in a
    // connection.
    const auto choice = [&](const QString &label, const QString &name, const QStringList &options) {
        auto *caption = new QLabel(label, content);
        caption->setStyleSheet(QStringLiteral("color: #546E7A; font-size: 13px;"));
        form->addWidget(caption);
        auto *box = new QComboBox(content);
        box->setObjectName(name);
        box->setMinimumHeight(34);
        box->addItems(options);
        form->addWidget(box);
        form->addSpacing(4);
        return box;
    };
    const auto pickerButton = [&](const QString &tip, const QString &name) {
        auto *b = new QToolButton(content);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setIcon(entryIcon(EntryGlyph::Person, EntryAccent));
        b->setAutoRaise(true);
        b->setFixedSize(34, 34);
        return b;
    };

    addInput(form, QStringLiteral("SĐT khách hàng"), QStringLiteral("sdtKhachHang"),
        &S::_sdtKhachHangController, 1);
    addInput(form, QStringLiteral("Địa chỉ"), QStringLiteral("diaChi"), &S::_diaChiController, 2);
    m_tapKH = choice(QStringLiteral("Tập KH *"), QStringLiteral("detail_tapKH"),
        { QStringLiteral("KH Truyền thống"), QStringLiteral("KH Mở mới"), QStringLiteral("KH Lẻ"),
            QStringLiteral("KH Chăm sóc lại") });
    connect(
        m_tapKH, &QComboBox::textActivated, this, [this](const QString &t) { m_state._tapKH = t; });
    // Made before its input, because addInput() takes the button as the leading widget and puts
    // both into one row.
    QToolButton *contact
        = pickerButton(QStringLiteral("Chọn người liên hệ"), QStringLiteral("pickContact"));
    addInput(form, QStringLiteral("Tên người giao dịch"), QStringLiteral("tenNguoiGiaoDich"),
        &S::_tenNguoiGiaoDichController, 1, contact);
    addInput(form, QStringLiteral("Bộ phận giao dịch"), QStringLiteral("boPhanGiaoDich"),
        &S::_boPhanGiaoDichController, 1);
    addInput(form, QStringLiteral("SĐT người giao dịch"), QStringLiteral("sdtNguoiGiaoDich"),
        &S::_sdtNguoiGiaoDichController, 1);
    QToolButton *recipient = pickerButton(
        QStringLiteral("Chọn người nhận hàng từ danh sách"), QStringLiteral("pickRecipient"));
    addInput(form, QStringLiteral("Tên người nhận hàng"), QStringLiteral("nguoiNhanHang"),
        &S::_nguoiNhanHangController, 1, recipient);
    addInput(form, QStringLiteral("SĐT người nhận hàng"), QStringLiteral("sdtNguoiNhanHang"),
        &S::_sdtNguoiNhanHangController, 1);
    addInput(form, QStringLiteral("Số PO"), QStringLiteral("soPO"), &S::_soPOController, 1);
    connect(contact, &QToolButton::clicked, this, &WizardView::showContactSelectionDialog);
    connect(
        recipient, &QToolButton::clicked, this, &WizardView::showRecipientContactSelectionDialog);

    auto *dateCaption = new QLabel(QStringLiteral("Ngày yêu cầu giao"), content);
    dateCaption->setStyleSheet(QStringLiteral("color: #546E7A; font-size: 13px;"));
    form->addWidget(dateCaption);
    m_date = new QPushButton(content);
    m_date->setObjectName(QStringLiteral("detail_ngayYeuCauGiao"));
    m_date->setIcon(entryIcon(EntryGlyph::Calendar, EntryAccent, 20));
    // The reversed direction puts the calendar icon to the right of the date.
    m_date->setLayoutDirection(Qt::RightToLeft);
    m_date->setMinimumHeight(36);
    m_date->setStyleSheet(
        QStringLiteral("QPushButton { text-align: right; border: 1px solid #BDBDBD;"
                       " border-radius: 4px; padding: 4px 8px; background: white; }"));
    form->addWidget(m_date);
    form->addSpacing(4);
    // The button keeps no date of its own. redrawDetails() writes its text from _ngayYeuCauGiao,
    // which the dialog changes.
    connect(m_date, &QPushButton::clicked, this, &WizardView::showCalendarDialog);

    m_payment = choice(QStringLiteral("Phương thức thanh toán *"),
        QStringLiteral("detail_phuongThucThanhToan"),
        { QStringLiteral("Chuyển khoản"), QStringLiteral("Tiền mặt") });
    connect(m_payment, &QComboBox::textActivated, this,
        [this](const QString &t) { m_state._phuongThucThanhToan = t; });

    // The day fields stand for numbers in the state, while a TextBinding can point only at a
    // QString. They are therefore made without addInput(), and redrawDetails() refreshes them
    // separately.
    const auto dayField = [&](const QString &label, const QString &name) {
        auto *caption = new QLabel(label, content);
        caption->setStyleSheet(QStringLiteral("color: #546E7A; font-size: 13px;"));
        form->addWidget(caption);
        auto *edit = new QLineEdit(content);
        edit->setObjectName(name);
        edit->setMinimumHeight(34);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        form->addWidget(edit);
        form->addSpacing(4);
        return edit;
    };
    m_paymentDays = dayField(QStringLiteral("Thanh toán sau nhận hàng X ngày"),
        QStringLiteral("detail_thanhToanSauNhanHangXNgay"));
    m_depositDays
        = dayField(QStringLiteral("Đặt cọc sau X ngày"), QStringLiteral("detail_datCocSauXNgay"));
    // Has to run after the setter, with the number it stored. A text that parses is left as typed.
    // Otherwise the stored number replaces it, and the caret is kept within the new text: with 30
    // stored and the caret at 5, the field shows 30 and the caret moves to 2.
    const auto applyDays = [](QLineEdit *edit, const QString &text, qint64 stored) {
        // A text that is no whole number stores the default, which the field shows.
        if (!vx::numtext::parseWholeNumber(text)) {
            const QString shown = QString::number(stored);
            if (text != shown) {
                const int caret = edit->cursorPosition();
                edit->setText(shown);
                edit->setCursorPosition(std::min(caret, int(shown.size())));
            }
        }
    };
    // The setter comes first, so that applyDays receives the number stored for this very text.
    // textEdited is used because setText() doesn't emit it; with textChanged, the correction
    // inside applyDays would call this handler again.
    connect(m_paymentDays, &QLineEdit::textEdited, this, [this, applyDays](const QString &text) {
        m_state.setPaymentDays(text);
        applyDays(m_paymentDays, text, m_state._thanhToanSauNhanHangXNgay);
    });
    connect(m_depositDays, &QLineEdit::textEdited, this, [this, applyDays](const QString &text) {
        m_state.setDepositDays(text);
        applyDays(m_depositDays, text, m_state._datCocSauXNgay);
    });

    addInput(form, QStringLiteral("Giấy tờ cần khi giao hàng"),
        QStringLiteral("giayToCanKhiGiaoHang"), &S::_giayToCanKhiGiaoHangController, 2);
    addInput(form, QStringLiteral("Thời gian viết hóa đơn"), QStringLiteral("thoiGianVietHoaDon"),
        &S::_thoiGianVietHoaDonController, 2);
    addInput(form, QStringLiteral("Thông tin viết hóa đơn"), QStringLiteral("thongTinVietHoaDon"),
        &S::_thongTinVietHoaDonController, 3);
    addInput(form, QStringLiteral("Địa chỉ giao hàng"), QStringLiteral("diaChiGiaoHang"),
        &S::_diaChiGiaoHangController, 2);
    addInput(form, QStringLiteral("Họ tên người nhận hoa hồng"),
        QStringLiteral("hoTenNguoiNhanHoaHong"), &S::_hoTenNguoiNhanHoaHongController, 1);
    addInput(form, QStringLiteral("SĐT người nhận hoa hồng"), QStringLiteral("sdtNguoiNhanHoaHong"),
        &S::_sdtNguoiNhanHoaHongController, 1);
    addInput(form, QStringLiteral("Hình thức chuyển hoa hồng"),
        QStringLiteral("hinhThucChuyenHoaHong"), &S::_hinhThucChuyenHoaHongController, 1);
    addInput(form, QStringLiteral("Thông tin nhận hoa hồng"), QStringLiteral("thongTinNhanHoaHong"),
        &S::_thongTinNhanHoaHongController, 2);
    addInput(form, QStringLiteral("Phương tiện giao hàng"), QStringLiteral("phuongTienGiaoHang"),
        &S::_phuongTienGiaoHangController, 1);
    addInput(form, QStringLiteral("Họ tên người giao hàng"), QStringLiteral("hoTenNguoiGiaoHang"),
        &S::_hoTenNguoiGiaoHangController, 1);
    addInput(form, QStringLiteral("Ghi chú"), QStringLiteral("ghiChu"), &S::_ghiChuController, 3);
    addInput(
        form, QStringLiteral("Giá Net (VNĐ)"), QStringLiteral("giaNet"), &S::_giaNetController, 1);
    addInput(form, QStringLiteral("Tên khách hàng 2"), QStringLiteral("tenKhachHang2"),
        &S::_tenKhachHang2Controller, 1);

    // Has to come after the addInput() calls for these fields, as detailInput() finds only inputs
    // already bound and its result is used without a null check. The hints guide an on-screen
    // keyboard and don't filter what a physical one types.
    for (const char *phone :
        { "sdtKhachHang", "sdtNguoiGiaoDich", "sdtNguoiNhanHang", "sdtNguoiNhanHoaHong" })
        detailInput(QString::fromLatin1(phone))->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    detailInput(QStringLiteral("giaNet"))->setInputMethodHints(Qt::ImhDigitsOnly);
    // The three number inputs hold whole numbers of digits: a keystroke or
    // a paste of anything else is refused with its reason ("1.500.000", as
    // money is written elsewhere, would go out as no price at all).
    for (QLineEdit *number : { m_paymentDays, m_depositDays,
             qobject_cast<QLineEdit *>(detailInput(QStringLiteral("giaNet"))) })
        ui::guardNumberFieldInMessageBar(number, PriceRule);

    auto *buttons = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("Quay lại"), content);
    m_back->setObjectName(QStringLiteral("detailsBack"));
    m_back->setMinimumHeight(40);
    m_continue = new QPushButton(QStringLiteral("Tiếp tục"), content);
    m_continue->setObjectName(QStringLiteral("detailsContinue"));
    m_continue->setMinimumHeight(40);
    m_continue->setStyleSheet(filledButtonStyle(EntryAccent));
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_continue, 1);
    form->addSpacing(12);
    form->addLayout(buttons);
    form->addStretch();
    // Neither button gathers the form first, because the inputs have already stored their contents
    // in the state as they were edited.
    connect(m_back, &QPushButton::clicked, this, [this] { m_state.setStep(0); });
    connect(m_continue, &QPushButton::clicked, this, [this] { m_state._createOrder(); });
    return scroll;
}

// Looks for the exact, case-sensitive name given to addInput(). The combo boxes, day fields and
// date button have no binding, so asking for them gives null; they have getters of their own.
QWidget *WizardView::detailInput(const QString &field) const
{
    for (const TextBinding &b : m_bindings)
        if (b.field == field)
            return b.input;
    return nullptr;
}

// Reads the labels themselves rather than m_state, so the values are those of the last
// redrawDetails() even if the state has changed since.
QList<QPair<QString, QString>> WizardView::shownHeaderRows() const
{
    QList<QPair<QString, QString>> out;
    for (const auto &[l, v] : m_headerLabels)
        out.append({ l->text(), v->text() });
    return out;
}

// Editable fields are written only where they differ from the state, which leaves the caret of a
// field in use where it is. The header values and the date button have no caret and are simply set
// again.
void WizardView::redrawDetails()
{
    const auto rows = m_state.headerRows();
    // Stops at the shorter list: if the state gave 5 rows for 7 captions, the last 2 would keep
    // their earlier values.
    for (int i = 0; i < rows.size() && i < m_headerLabels.size(); ++i)
        m_headerLabels[i].second->setText(rows[i].second);
    for (const TextBinding &b : m_bindings)
        setInputText(b.input, m_state.*(b.member));
    selectChoice(m_tapKH, m_state._tapKH);
    selectChoice(m_payment, m_state._phuongThucThanhToan);
    // Numbers are compared instead of texts, so a field that already parses to the stored number
    // keeps its spelling. A text that doesn't parse counts as different and is replaced.
    if (vx::numtext::parseWholeNumber(m_paymentDays->text()) != m_state._thanhToanSauNhanHangXNgay)
        m_paymentDays->setText(QString::number(m_state._thanhToanSauNhanHangXNgay));
    if (vx::numtext::parseWholeNumber(m_depositDays->text()) != m_state._datCocSauXNgay)
        m_depositDays->setText(QString::number(m_state._datCocSauXNgay));
    m_date->setText(m_state._ngayYeuCauGiao.date().toString(QStringLiteral("dd/MM/yyyy")));
}

void WizardView::showContactSelectionDialog()
{
    showContactPicker(false);
}

void WizardView::showRecipientContactSelectionDialog()
{
    showContactPicker(true);
}

// One dialog serves both roles. The flag selects the title, the object name and the state calls:
// _selectRecipientContact() and clearRecipient(), or _selectContact() and clearContact(). If no
// Navigator is found, nothing opens and the state stays as it is.
void WizardView::showContactPicker(bool recipient)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new ui::BarrierDialog(window());
    dialog->setObjectName(
        recipient ? QStringLiteral("recipientPicker") : QStringLiteral("contactPicker"));
    dialog->resize(420, 440);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(boldLabel(
        recipient ? QStringLiteral("Chọn người nhận hàng") : QStringLiteral("Chọn người liên hệ"),
        18, dialog));
    // This copy is also captured by the click handler, so a clicked row still refers to the list
    // that was drawn, even if the state gets other contacts while the dialog is open.
    const QList<KhachHangContactModel> contacts = m_state._customerContacts;
    if (contacts.isEmpty()) {
        auto *none
            = new QLabel(QStringLiteral("Không có người liên hệ cho khách hàng này"), dialog);
        none->setObjectName(QStringLiteral("noContacts"));
        none->setAlignment(Qt::AlignCenter);
        layout->addWidget(none, 1);
    } else {
        auto *list = new QListWidget(dialog);
        list->setObjectName(QStringLiteral("contactRows"));
        // Items are added in list order and not sorted, which makes an item's row its index in
        // contacts. A contact with a name and a phone number but no position gives two lines.
        for (const KhachHangContactModel &c : contacts) {
            QStringList lines { c.hoTen.value_or(QStringLiteral("Không có tên")) };
            if (!c.chucDanh.value_or(QString()).isEmpty())
                lines << *c.chucDanh;
            if (!c.soDienThoai.value_or(QString()).isEmpty())
                lines << QStringLiteral("ĐT: ") + *c.soDienThoai;
            list->addItem(lines.join(u'\n'));
        }
        layout->addWidget(list, 1);
        connect(list, &QListWidget::itemClicked, dialog,
            [this, dialog, list, contacts, recipient](QListWidgetItem *item) {
                // The row is read while the dialog is still open. The state is changed after
                // done(), so whatever that change sets off doesn't run with the picker still up.
                const int row = list->row(item);
                dialog->done(QDialog::Accepted);
                if (recipient)
                    m_state._selectRecipientContact(contacts.at(row));
                else
                    m_state._selectContact(contacts.at(row));
            });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *manual = new QPushButton(QStringLiteral("Tự nhập"), dialog);
    manual->setObjectName(QStringLiteral("contactManual"));
    manual->setFlat(true);
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("contactClose"));
    close->setFlat(true);
    buttons->addWidget(manual);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Accepts the dialog without a contact and clears the one for this role instead. The other
    // button rejects the dialog and leaves the state's contact alone.
    connect(manual, &QPushButton::clicked, dialog, [this, dialog, recipient] {
        dialog->done(QDialog::Accepted);
        if (recipient)
            m_state.clearRecipient();
        else
            m_state.clearContact();
    });
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    // Set before showDialog(), so the state already refers to the dialog when it comes up.
    m_state.openDialog = dialog;
    nav->showDialog(dialog);
}

// Offers the days from today up to 365 days ahead. The pick stays in a working copy until it is
// confirmed, so cancelling leaves _ngayYeuCauGiao unchanged.
void WizardView::showCalendarDialog()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // Read once, so the start of the range and the marked day agree even if midnight passes in
    // between.
    const QDate today = Clock::current().now().date();
    auto *dialog = new ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("requestedDateDialog"));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(boldLabel(QStringLiteral("Chọn ngày yêu cầu giao"), 18, dialog));
    auto *calendar = new ui::DayCalendar(dialog);
    calendar->setObjectName(QStringLiteral("requestedDateCalendar"));
    calendar->setRange(today, today.addDays(365));
    calendar->setToday(today);
    // A month calendar only.
    calendar->formatButton()->hide();
    // The predicate and both handlers below have to see the same date, and a plain local would not
    // outlive this function. The shared pointer keeps the date until the last lambda holding it is
    // gone.
    auto working = std::make_shared<QDate>(m_state._ngayYeuCauGiao.date());
    calendar->setFocusedDay(*working);
    calendar->setChosen([working](QDate d) { return d == *working; });
    calendar->refresh();
    layout->addWidget(calendar, 1);
    // The working day has to change before refresh(), since the setChosen() predicate compares
    // against it; in the other order the old day would still count as chosen.
    connect(calendar, &ui::DayCalendar::daySelected, dialog, [calendar, working](QDate day, QDate) {
        *working = day;
        calendar->refresh();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("dateCancel"));
    cancel->setFlat(true);
    auto *choose = new QPushButton(QStringLiteral("Chọn"), dialog);
    choose->setObjectName(QStringLiteral("dateChoose"));
    choose->setStyleSheet(filledButtonStyle(EntryAccent));
    buttons->addWidget(cancel);
    buttons->addWidget(choose);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    // setDate() replaces only the date part and keeps the time of day. Writing the member notifies
    // nobody, so changed() is emitted by hand. If no day was clicked, the same date is written
    // back.
    connect(choose, &QPushButton::clicked, dialog, [this, dialog, working] {
        dialog->done(QDialog::Accepted);
        m_state._ngayYeuCauGiao.setDate(*working);
        Q_EMIT m_state.changed();
    });
    m_state.openDialog = dialog;
    nav->showDialog(dialog);
}

} // namespace vx::hotel::entry

namespace vx::hotel::entry {

// This and the accessors below forward to the goods view, which the constructor creates, so they
// can be used as soon as the wizard view exists.
QWidget *WizardView::goodsEmpty() const
{
    return m_goods->emptyState();
}

CardList *WizardView::lineCards() const
{
    return m_goods->lineCards();
}

QLabel *WizardView::orderHeading() const
{
    return m_goods->orderHeading();
}

// The number is passed on unchecked, so its valid range is whatever GoodsStepView accepts.
QLabel *WizardView::totalsLabel(int which) const
{
    return m_goods->totalsLabel(which);
}

} // namespace vx::hotel::entry
