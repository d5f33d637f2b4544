/*
 * Holds the order side of the warehouse screen: showing and printing an order's QR code, finding
 * an order by scanning, listing its lines in a sheet and starting the export form. A scan travels
 * from the platform's scanner view to ScanDialogContent, which passes on one accepted code by
 * callback; the dialog then closes, and the screen looks the text up as an order number and opens
 * OrderDetailsSheet. The methods that read the database are coroutines: they mark the screen busy
 * before the read, and once it ends they test a QPointer to the screen before touching it again.
 */
#include "hotel/warehouse/hs_kho_order.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QPushButton>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/errors.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/forms/form_kit.h"
#include "hotel/forms/hs_pxkform.h"
#include "hotel/warehouse/hs_kho.h"
#include "hotel/warehouse/hs_kho_labels.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "platform/registry.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcWarehouseOrders, "vx.hotel.warehouse.orders")

namespace vx::warehouse {

using vx::data::ChiTietDonModel;
using vx::data::DBHelper;
using vx::data::DonHangModel;

namespace {


QString orderOrEmpty(const std::optional<QString> &v)
{
    return v.value_or(QString());
}

// The dimmed layer over the scanner's picture with its frame; clicks pass
// through to the view (its picture picker on a machine without camera).
class OrderScanFrame final : public QWidget {
public:
    explicit OrderScanFrame(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("scanFrame"));
        auto *col = new QVBoxLayout(this);
        col->addStretch();
        m_box = new QFrame(this);
        m_box->setObjectName(QStringLiteral("scanBox"));
        m_box->setFixedSize(220, 220);
        // The rule names the box by its object name, so the icon and the text inside it do not
        // take on the frame.
        m_box->setStyleSheet(QStringLiteral("#scanBox { border: 2px solid white; border-radius: 12px; background: transparent; }"));
        auto *inner = new QVBoxLayout(m_box);
        inner->addStretch();
        auto *icon = new QLabel(m_box);
        icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(40, 40));
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("border: none;"));
        auto *text = new QLabel(QStringLiteral("Đang quét..."), m_box);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: white; font-size: 14px; border: none;"));
        inner->addWidget(icon);
        inner->addWidget(text);
        inner->addStretch();
        col->addWidget(m_box, 0, Qt::AlignCenter);
        col->addStretch();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Alpha 77 of 255 is about 30 % black. It covers the whole widget, and the box is
        // transparent, so the picture inside the frame is dimmed like the rest.
        p.fillRect(rect(), QColor(0, 0, 0, 77));
    }

private:
    QFrame *m_box;
};

} // namespace

// Refuses retail codes by a substring of the lower-cased format name, so "upc" also catches longer
// names such as "UPC_A". A format with none of these names is judged by length alone: "DH-00123"
// has 8 units and passes, "DH-0123" has 7 and fails.
bool isAcceptedOrderScan(const vx::platform::ScannedCode &code)
{
    const QString format = code.format.toLower();
    for (const char *kind : { "upc", "ean8", "ean13", "ean_8", "ean_13" })
        if (format.contains(QLatin1String(kind)))
            return false;
    return code.text.size() >= 8;
}

// ---------------------------------------------------------------- QR dialog

QWidget *showOrderQrDialog(HSKhoScreen *screen, const DonHangModel &order)
{
    // Tested before the dialog is built, since without a navigator nothing would show it. Callers
    // must expect a null result.
    Navigator *nav = Navigator::of(screen);
    if (!nav)
        return nullptr;
    const QString number = order.soPhieu.value_or(QString());
    auto *dialog = new vx::ui::BarrierDialog(screen->window());
    dialog->setObjectName(QStringLiteral("orderQrDialog"));
    auto *col = new QVBoxLayout(dialog);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(12);
    col->addWidget(kui::heading(QStringLiteral("Mã QR đơn hàng"), dialog, 18), 0, Qt::AlignHCenter);
    auto *qr = new QLabel(dialog);
    qr->setObjectName(QStringLiteral("orderQrImage"));
    qr->setFixedSize(200, 200);
    qr->setPixmap(QPixmap::fromImage(vx::forms::qrImage(number, 200)));
    col->addWidget(qr, 0, Qt::AlignHCenter);
    auto *code = vx::ui::plainLabel(labels::shortOrderCode(number), dialog);
    code->setObjectName(QStringLiteral("orderShortCode"));
    code->setStyleSheet(QStringLiteral("background: black; color: white; font-weight: bold; font-size: 18px;"
                                       " border-radius: 8px; padding: 6px 16px;"));
    col->addWidget(code, 0, Qt::AlignHCenter);
    auto *caption = vx::ui::plainLabel(QStringLiteral("Đơn hàng: ") + number, dialog);
    caption->setObjectName(QStringLiteral("orderQrCaption"));
    caption->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    col->addWidget(caption, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    auto *print = kui::filledButton(QStringLiteral("🖨 In"), QStringLiteral("printButton"), kui::Blue, dialog);
    buttons->addWidget(close);
    buttons->addWidget(print);
    col->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    // The dialog's parent is the window, not the screen, so it can outlive the screen; the print
    // button then does nothing. The order is captured by copy because the parameter is a reference
    // that need not outlast this call.
    QPointer<HSKhoScreen> owner(screen);
    QObject::connect(print, &QPushButton::clicked, dialog, [owner, order] {
        if (owner)
            vx::detach(owner->printOrderQRCode(order));
    });
    nav->showDialog(dialog);
    return dialog;
}

// ---------------------------------------------------------------- scan

ScanDialogContent::ScanDialogContent(Callback onScanned, QWidget *parent)
    : QWidget(parent)
    , m_onScanned(std::move(onScanned))
{
    setObjectName(QStringLiteral("ScanDialogContent"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // A placeholder: initializeScanner clears it out of the layout when a scanner is registered
    // and otherwise leaves it in place.
    col->addWidget(new vx::ui::BusyRing(36, this), 0, Qt::AlignCenter);
    initializeScanner();
}

void ScanDialogContent::initializeScanner()
{
    // Set before the view is connected, so that onDetect does not drop a code reported straight
    // away.
    m_scanning = true;
    auto scanner = vx::platform::Registry::find<vx::platform::Scanner>();
    if (!scanner)
        return;
    // The cast holds because the constructor installs a QVBoxLayout; the two must change together.
    auto *col = static_cast<QVBoxLayout *>(layout());
    // takeAt hands the item over without freeing it or its widget, so both are deleted here. The
    // widget goes first because it is reached through the item.
    while (QLayoutItem *item = col->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_view = scanner->createView(this);
    col->addWidget(m_view);
    connect(m_view, &vx::platform::ScannerView::scanned, this,
        [this](const QList<vx::platform::ScannedCode> &codes) { onDetect(codes); });
    // Kept out of the layout, which would place it below the view instead of over it. Its geometry
    // is therefore set by hand, here and in resizeEvent, and raise puts it on top.
    m_overlay = new OrderScanFrame(this);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

void ScanDialogContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizes also arrive when no scanner was found and there is no frame.
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

// Judges only the first code of a report; if that one is empty or refused, the others are not
// tried. At most one code gets through to the callback unless initializeScanner runs again.
void ScanDialogContent::onDetect(const QList<vx::platform::ScannedCode> &codes)
{
    if (!m_scanning || codes.isEmpty() || codes.first().text.isEmpty())
        return;
    const vx::platform::ScannedCode &first = codes.first();
    if (!isAcceptedOrderScan(first)) {
        if (Navigator *nav = Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Mã vạch không hợp lệ. Vui lòng quét loại mã GS1-128 hoặc Code 128."),
                kui::Orange, 2000);
        // m_scanning stays true, so the user can go on to another code without reopening the
        // dialog.
        return;
    }
    // Cleared before the callback runs, because the view may report the same code again while the
    // dialog is closing. A second callback would look the order up twice and could open two
    // sheets.
    m_scanning = false;
    if (m_onScanned)
        m_onScanned(first.text);
}

// ---------------------------------------------------------------- details sheet

SheetLineTexts sheetLineTexts(const ChiTietDonModel &l)
{
    // A missing quantity reads as "0", while a missing unit is left blank, so a line with neither
    // ends in "0 ".
    const QString qty = l.soLuongYeuCau ? vx::decimalText(*l.soLuongYeuCau) : QStringLiteral("0");
    return { l.tenHang.value_or(QStringLiteral("Sản phẩm không tên")), QStringLiteral("Mã hàng: ") + l.maHang.value_or(QStringLiteral("N/A")),
        QStringLiteral("Số lượng: ") + qty + QLatin1Char(' ') + orderOrEmpty(l.donViTinh) };
}

// Turns the lines into display texts once, so that painting only reads finished strings. The swap
// happens between beginResetModel and endResetModel; without them an attached view would go on
// using indexes of the old rows.
void SheetLinesModel::setLines(QList<ChiTietDonModel> lines)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(lines.size());
    for (const ChiTietDonModel &l : std::as_const(lines))
        m_rows.append(sheetLineTexts(l));
    endResetModel();
}

int SheetLinesModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SheetLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SheetLineTexts &t = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return t.name;
    case CodeRole:
        return t.code;
    case QuantityRole:
        return t.quantity;
    case Qt::ToolTipRole:
        // The painted name is cut to the row's width.
        return vx::ui::plainToolTip(t.name);
    default:
        return {};
    }
}

QSize SheetLineDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width of 1 keeps a long name from widening the list. The width painted on comes from
    // option.rect.
    return { 1, RowHeight };
}

// Draws three elided lines at fixed offsets from the row's top: 6 to 25, 26 to 43 and 44 to 61.
// RowHeight must therefore be at least 61, and a change to a font size or an offset has to be
// checked against it. The base class is not called, so a selected row gets no look of its own.
void SheetLineDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    // The view hands the same painter to its other rows, so the font and pen set here must not
    // leak out.
    p->save();
    // The line is the top pixel of every row but the first, so none appears above the list or
    // beneath its last row.
    if (index.row() > 0)
        p->fillRect(QRect(r.left(), r.top(), r.width(), 1), QColor(0xE0, 0xE0, 0xE0));
    QFont name = option.font;
    name.setPixelSize(14);
    name.setBold(true);
    p->setFont(name);
    p->setPen(QColor(0x15, 0x65, 0xC0));
    kui::drawElided(p, QRect(r.left(), r.top() + 6, r.width(), 19), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    QFont line = option.font;
    line.setPixelSize(13);
    p->setFont(line);
    p->setPen(option.palette.color(QPalette::Text));
    kui::drawElided(p, QRect(r.left(), r.top() + 26, r.width(), 17), Qt::AlignLeft | Qt::AlignVCenter,
        index.data(SheetLinesModel::CodeRole).toString());
    kui::drawElided(p, QRect(r.left(), r.top() + 44, r.width(), 17), Qt::AlignLeft | Qt::AlignVCenter,
        index.data(SheetLinesModel::QuantityRole).toString());
    p->restore();
}

OrderDetailsSheet::OrderDetailsSheet(DonHangModel order, QList<ChiTietDonModel> lines, QWidget *parent)
    : BottomSheet(parent)
    , m_order(std::move(order))
    , m_lines(std::move(lines))
{
    setObjectName(QStringLiteral("OrderDetailsSheet"));
    setHeightRange(0.9, 0.6, 0.95);
    QVBoxLayout *body = this->body();
    auto *title = kui::heading(QStringLiteral("CHI TIẾT ĐƠN HÀNG"), this, 18);
    title->setAlignment(Qt::AlignCenter);
    body->addWidget(title);
    auto *scroll = new QScrollArea(this);
    // Ties the content to the sheet's width; with the horizontal bar off, the sheet scrolls only
    // up and down.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 8, 16, 16);
    auto *card = kui::card(content, QStringLiteral("orderCard"));
    auto *cardCol = new QVBoxLayout(card);
    auto *head = kui::heading(QStringLiteral("THÔNG TIN ĐƠN HÀNG"), card, 16, QColor(0x15, 0x65, 0xC0));
    head->setAlignment(Qt::AlignCenter);
    cardCol->addWidget(head);
    const auto divider = [](QWidget *parent) {
        auto *line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        return line;
    };
    cardCol->addWidget(divider(card));
    cardCol->addWidget(kui::heading(QStringLiteral("CHI TIẾT HÀNG HÓA"), card, 15));
    if (m_lines.isEmpty()) {
        auto *none = kui::text(QStringLiteral("Không có mặt hàng nào trong đơn"), card,
            QStringLiteral("color: #9E9E9E; font-style: italic; font-size: 14px;"));
        none->setObjectName(QStringLiteral("noLines"));
        cardCol->addWidget(none);
    }
    else {
        auto *view = new kui::FitListView(card);
        view->setObjectName(QStringLiteral("sheetLines"));
        // setModel and setItemDelegate do not take ownership, so the model and the delegate are
        // made children of the view and go away with it.
        auto *model = new SheetLinesModel(view);
        model->setLines(m_lines);
        view->setItemDelegate(new SheetLineDelegate(view));
        view->setModel(model);
        cardCol->addWidget(view);
        // Set only on this branch: an order without lines has the notice and no list.
        m_lineList = view;
    }
    cardCol->addWidget(divider(card));
    for (const auto &[label, value] : infoRows())
        cardCol->addWidget(kui::infoRow(label, value, 100, card));
    col->addWidget(card);
    auto *back = kui::filledButton(QStringLiteral("Quay lại"), QStringLiteral("backButton"), kui::Blue, content);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    col->addWidget(back);
    col->addStretch();
    scroll->setWidget(content);
    body->addWidget(scroll, 1);
}

// The order of the pairs is the order on screen. Of the first six, all but the status fall back to
// "N/A" when the field is absent; the others become blank. A field that is present but empty shows
// as empty, not as "N/A".
QList<std::pair<QString, QString>> OrderDetailsSheet::infoRows() const
{
    const DonHangModel &o = m_order;
    const QString na = QStringLiteral("N/A");
    // tenKhachHang2 wins whenever it is present, even as an empty text. tenKhachHang steps in only
    // when it is absent, and has a row of its own at the end in any case.
    const QString customer = o.tenKhachHang2 ? *o.tenKhachHang2 : o.tenKhachHang.value_or(na);
    return {
        { QStringLiteral("Số phiếu:"), o.soPhieu.value_or(na) },
        { QStringLiteral("Ngày tạo:"), o.ngay.value_or(na) },
        { QStringLiteral("Khách hàng:"), customer },
        { QStringLiteral("Người tạo:"), o.nguoiTao.value_or(na) },
        { QStringLiteral("Trạng thái:"), orderStatusText(o.trangThai) },
        { QStringLiteral("Ghi chú:"), o.ghiChu.value_or(na) },
        { QStringLiteral("Chi nhánh"), orderOrEmpty(o.thoiGianDatHang) },
        { QStringLiteral("Giấy tờ cần khi giao"), orderOrEmpty(o.giayToCanKhiGiaoHang) },
        { QStringLiteral("Địa chỉ giao hàng"), orderOrEmpty(o.diaChiGiaoHang) },
        { QStringLiteral("Phương thức giao hàng"), orderOrEmpty(o.phuongThucGiaoHang) },
        { QStringLiteral("Phương tiện giao hàng"), orderOrEmpty(o.phuongTienGiaoHang) },
        { QStringLiteral("Người giao hàng"), orderOrEmpty(o.hoTenNguoiGiaoHang) },
        { QStringLiteral("Người nhận hàng"), orderOrEmpty(o.nguoiNhanHang) },
        { QStringLiteral("SĐT người nhận"), orderOrEmpty(o.sdtNguoiNhanHang) },
        { QStringLiteral("Tên khách hàng gốc"), orderOrEmpty(o.tenKhachHang) },
    };
}

// ---------------------------------------------------------------- the screen's order actions

QCoro::Task<> HSKhoScreen::showOrderQRCode(DonHangModel order)
{
    // Absent and empty numbers are both refused: onDetect ignores an empty text, so such a code
    // could not be scanned back.
    if (!order.soPhieu || order.soPhieu->isEmpty()) {
        showErrorSnackBar(QStringLiteral("Không thể tạo mã QR: Số phiếu không hợp lệ"));
        co_return;
    }
    showOrderQrDialog(this, order);
}

QCoro::Task<> HSKhoScreen::printOrderQRCode(DonHangModel order)
{
    const QString number = order.soPhieu.value_or(QString());
    const QString job = labels::orderLabelJob(number);
    // Only wraps the layout, which then runs inside printLabel, where an exception from it becomes
    // a message. The callback holds its own copy of the order.
    std::function<QByteArray()> build = [order] { return labels::orderLabelPdf(order); };
    // printLabel uses the screen only to find the navigator before its first wait, so the screen
    // may close during printing.
    co_await labels::printLabel(this, job, std::move(build));
}

QCoro::Task<> HSKhoScreen::generatePXK(DonHangModel order)
{
    // Guards the dereference in the query below. An empty number that is present passes and is
    // looked up as it stands.
    if (!order.soPhieu) {
        showErrorSnackBar(QStringLiteral("Không thể tạo phiếu xuất kho: Số phiếu không hợp lệ"));
        co_return;
    }
    // Must be taken before the first co_await: after it `this` may point to a destroyed screen,
    // and only `self` can tell.
    QPointer<HSKhoScreen> self(this);
    setBusy(true);
    QList<ChiTietDonModel> lines;
    try {
        lines = co_await DBHelper::instance().getChiTietDonBySoPhieu(*order.soPhieu);
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        // Logged before `self` is tested, so a failure leaves a trace even when the screen is gone
        // and no message can be shown.
        qCWarning(lcWarehouseOrders).noquote() << "Error reading order lines: " + error;
        if (self) {
            setBusy(false);
            showErrorSnackBar(QStringLiteral("Lỗi khi tạo phiếu xuất kho: ") + error);
        }
        co_return;
    }
    if (!self)
        co_return;
    // Cleared before the form is generated, so the busy state covers the database read only.
    setBusy(false);
    // The order is moved only now, since the query above still needed its number.
    co_await vx::hotel::ExportFormGenerator::generateExportForm(this, std::move(lines), std::move(order));
}

QWidget *HSKhoScreen::showScanDialog()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("scanDialog"));
    dialog->setStyleSheet(QStringLiteral("#scanDialog { background: white; border-radius: 12px; }"));
    auto *col = new QVBoxLayout(dialog);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = kui::heading(QStringLiteral("Quét mã QR đơn hàng"), dialog, 16);
    head->setContentsMargins(16, 12, 16, 12);
    col->addWidget(head);
    // Weak pointers, because the callback lives in the dialog's content while the window owns the
    // dialog: neither the dialog nor the screen is certain to exist when a code arrives.
    QPointer<vx::ui::BarrierDialog> guard(dialog);
    QPointer<HSKhoScreen> self(this);
    auto *content = new ScanDialogContent(
        [guard, self](const QString &code) {
            // The dialog closes first; the code is then taken as an order number.
            if (guard)
                guard->accept();
            // The callback is an ordinary function and cannot await, so the lookup is detached and
            // runs on after the dialog has closed.
            if (self)
                vx::detach(self->showOrderDetails(code));
        },
        dialog);
    col->addWidget(content, 1);
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 12);
    footer->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    footer->addWidget(cancel);
    col->addLayout(footer);
    const QWidget *win = window();
    // Leaves 32 pixels of the window's width free but does not go below 280: a window 360 wide
    // gives 328, one 300 wide gives 280 instead of 268.
    dialog->resize(std::max(280, win->width() - 32), 400);
    nav->showDialog(dialog);
    return dialog;
}

QCoro::Task<> HSKhoScreen::showOrderDetails(QString soPhieu)
{
    QPointer<HSKhoScreen> self(this);
    setBusy(true);
    std::optional<DonHangModel> order;
    QList<ChiTietDonModel> lines;
    try {
        // The lines are read even when no order was found; they then go unused. One try block
        // covers both reads, so if only the lines fail the user still gets the error and no sheet.
        order = co_await DBHelper::instance().getDonHangBySoPhieu(soPhieu);
        lines = co_await DBHelper::instance().getChiTietDonBySoPhieu(soPhieu);
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcWarehouseOrders).noquote() << "Error looking up order: " + error;
        if (self) {
            setBusy(false);
            showErrorSnackBar(QStringLiteral("Lỗi khi tìm kiếm đơn hàng: ") + error);
        }
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    // An unknown number is not an exception but an empty optional, and gets its own message. The
    // dereference below relies on this return.
    if (!order) {
        showErrorSnackBar(QStringLiteral("Không tìm thấy đơn hàng với mã: ") + soPhieu);
        co_return;
    }
    // The sheet is created only once a navigator is at hand, so none is left behind unshown.
    if (Navigator *nav = Navigator::of(this))
        nav->showDialog(new OrderDetailsSheet(*order, lines, window()));
}

} // namespace vx::warehouse
