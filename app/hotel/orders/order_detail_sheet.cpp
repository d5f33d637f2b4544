/*
 * Builds the bottom sheet that shows one order: a header band with number and status, then
 * customer, order, product-line and totals blocks in a scrolling body. The list's controller
 * supplies the list kind, which decides where the customer block goes and what each line card
 * holds. The constructor builds everything once from the sheet's own copy of the order; afterwards
 * the controller's change signal only repaints the action button. Presses are handed to the list
 * view, which carries out the approval, status move or date scheduling. A small busy dialog, which
 * closes with its C++ object, and the text helpers for lines and sums are here too.
 */
#include "hotel/orders/order_detail_sheet.h"
#include "ui/plain_label.h"
#include "ui/write_guard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/money_text.h"
#include "hotel/orders/order_card.h"
#include "hotel/orders/order_import_date.h"
#include "hotel/orders/order_list_screens.h"
#include "hotel/orders/order_palette.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"

namespace vx::hotel {

using data::ChiTietDonModel;
using data::DonHangModel;

namespace {

constexpr QRgb SheetBrown = 0xFF534B0D;
constexpr QRgb SheetScheduleBlue = 0xFF1E88E5;

// Sheet amounts share the lists' format, so a missing amount reads "0 đ" here, not the "N/A" that
// missing texts get.
QString sheetMoney(const std::optional<qint64> &amount) { return orderMoneyText(amount); }

// The order's date "dd/MM/yyyy"; the text as stored when it is no date.
QString sheetDay(const std::optional<QString> &ngay)
{
    // There are two fallbacks: a text that does not read as a date is shown unchanged, and only an
    // absent one becomes "N/A".
    return orderDayText(ngay).value_or(ngay.value_or(QStringLiteral("N/A")));
}

// QColor::name() gives "#rrggbb" and drops the alpha byte, so SheetBrown 0xFF534B0D becomes
// "#534b0d", a form style sheets accept.
QString sheetColour(QRgb rgb) { return QColor::fromRgba(rgb).name(); }

// Labels wrap unless the caller turns it off, as the amounts do to stay on one line. An empty
// colour sets no style sheet, so the label keeps its inherited text colour.
QLabel *sheetLabel(const QString &text, QWidget *parent, int px = 14, bool bold = false, const QString &colour = {})
{
    auto *label = ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    label->setWordWrap(true);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

// A labelled text line: the label and ": " in grey, then the value in medium
// weight taking the rest of the width.
QWidget *detailItem(const QString &label, const std::optional<QString> &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("detailItem"));
    // The property keeps the bare label, without the ": " added to the visible text.
    row->setProperty("label", label);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(0);
    auto *name = sheetLabel(label + QStringLiteral(": "), row, 14, false, QStringLiteral("#757575"));
    // The name must not wrap: it keeps its natural width and the value, with stretch 1, takes what
    // is left.
    name->setWordWrap(false);
    auto *text = sheetLabel(value.value_or(QStringLiteral("N/A")), row);
    text->setObjectName(QStringLiteral("detailValue"));
    // The weight is set after sheetLabel() because its setBold(false) would put the weight back to
    // normal.
    QFont f = text->font();
    f.setWeight(QFont::Medium);
    text->setFont(f);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(name, 0, Qt::AlignTop);
    line->addWidget(text, 1);
    return row;
}

// A labelled value line: the label and ":" in two fifths of the width, the
// value's plain text (a number's bare digits) in the other three.
QWidget *detailRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("detailRow"));
    row->setProperty("label", label);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto *name = sheetLabel(label + QStringLiteral(":"), row, 14, false, QStringLiteral("#757575"));
    auto *text = sheetLabel(value, row);
    text->setObjectName(QStringLiteral("detailValue"));
    line->addWidget(name, 2);
    line->addWidget(text, 3);
    return row;
}

// The customer and delivery lines of the order list's sheet: a text field
// (shown as an item) or a whole-number field (shown as a value line).
struct CustomerLine {
    // These are UTF-8 bytes, so they have to be read with QString::fromUtf8, as
    // customerLineWidget() does.
    const char *label;
    // Exactly one of `text` and `value` is set in an entry. customerLineWidget() tests `value`
    // first and otherwise applies `text` without a check, so an entry with both null would
    // dereference a null member pointer. Being member pointers, they let one table serve any
    // order.
    std::optional<QString> DonHangModel::*text;
    std::optional<qint64> DonHangModel::*value;
    bool valueLine = false; // a text field shown as a value line
};

// The order of the entries matters twice: it is the order on screen, and the Daily sheet leaves
// entries out by their position. After inserting, removing or moving an entry, adjust the numbers
// in the constructor's Daily loop as well.
const QList<CustomerLine> &customerLines()
{
    using M = DonHangModel;
    // Built on the first call and then shared, so callers get a reference to the same list and
    // must not change it.
    static const QList<CustomerLine> lines {
        {"Tên khách hàng", &M::tenKhachHang2, nullptr},
        {"Số điện thoại", &M::sdtKhachHang, nullptr},
        {"Địa chỉ", &M::diaChi, nullptr},
        {"Mã số thuế", &M::mst, nullptr},
        {"Số PO", &M::soPO, nullptr, true},
        {"Tên người giao dịch", &M::tenNguoiGiaoDich, nullptr},
        {"SĐT người GD", &M::sdtNguoiGiaoDich, nullptr},
        {"Bộ phận GD", &M::boPhanGiaoDich, nullptr},
        {"Chi nhánh", &M::thoiGianDatHang, nullptr},
        {"Giấy tờ cần khi giao", &M::giayToCanKhiGiaoHang, nullptr},
        {"Thời gian viết hoá đơn", &M::thoiGianVietHoaDon, nullptr},
        {"Thông tin viết hoá đơn", &M::thongTinVietHoaDon, nullptr},
        {"Địa chỉ giao hàng", &M::diaChiGiaoHang, nullptr},
        {"Người nhận hoa hồng", &M::hoTenNguoiNhanHoaHong, nullptr},
        {"SĐT người nhận hoa hồng", &M::sdtNguoiNhanHoaHong, nullptr},
        {"Hình thức chuyển HH", &M::hinhThucChuyenHoaHong, nullptr},
        {"Thông tin nhận HH", &M::thongTinNhanHoaHong, nullptr},
        {"Gía net", nullptr, &M::giaNet},
        {"Tổng tiền", nullptr, &M::tongTien},
        {"VAT", nullptr, &M::vat10},
        {"Tổng cộng", nullptr, &M::tongCong},
        {"Hoa hồng 10%", nullptr, &M::hoaHong10},
        {"Tiền gửi 10%", nullptr, &M::tienGui10},
        {"Thuế TNDN", nullptr, &M::thueTNDN},
        {"Vận chuyển", nullptr, &M::vanChuyen},
        {"Thực thu", nullptr, &M::thucThu},
        {"Phương thức giao hàng", &M::phuongThucGiaoHang, nullptr},
        {"Phương tiện giao hàng", &M::phuongTienGiaoHang, nullptr},
        {"Người giao hàng", &M::hoTenNguoiGiaoHang, nullptr},
        {"Người nhận hàng", &M::nguoiNhanHang, nullptr},
        {"SĐT người nhận", &M::sdtNguoiNhanHang, nullptr},
        {"Tên khách hàng gốc", &M::tenKhachHang, nullptr},
    };
    return lines;
}

// Turns one table entry into a widget by applying its member pointer to `order`. Number fields and
// entries flagged `valueLine` become two-column rows; the other texts become selectable items.
QWidget *customerLineWidget(const CustomerLine &line, const DonHangModel &order, QWidget *parent)
{
    const QString label = QString::fromUtf8(line.label);
    const QString absent = QStringLiteral("N/A");
    if (line.value) {
        // The number is written as bare digits, without grouping or currency: 1500000 shows as
        // "1500000", whereas sheetMoney() would group it and add "đ".
        const std::optional<qint64> &value = order.*line.value;
        return detailRow(label, value ? QString::number(*value) : absent, parent);
    }
    if (line.valueLine)
        return detailRow(label, (order.*line.text).value_or(absent), parent);
    return detailItem(label, order.*line.text, parent);
}

QWidget *sheetHeading(const QString &text, QWidget *parent, const QString &colour = QStringLiteral("#212121"))
{
    auto *label = sheetLabel(text, parent, 16, true, colour);
    label->setObjectName(QStringLiteral("sheetHeading"));
    return label;
}

// Puts two widgets in equal halves of one line. They may arrive with another parent: adding them
// to the layout of `pair` makes `pair` their parent, and so their owner.
QWidget *sideBySide(QWidget *left, QWidget *right, QWidget *parent)
{
    auto *pair = new QWidget(parent);
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return pair;
}

// The rule has no :disabled part, so a disabled button keeps this look unless the caller adds one
// or sets another colour. The schedule button does the first, refreshAction() the second.
QString buttonStyle(QRgb background)
{
    return QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; font-size: 14px;"
                          " padding: 10px; border-radius: 8px; }")
        .arg(sheetColour(background));
}

} // namespace

// Takes the piece between the first and second " - " as the title: "A1 - Pump - Blue" gives
// "Pump", and "A1 - " gives an empty text. Without a separator the whole text is the title.
QString orderLineTitle(const std::optional<QString> &idHang)
{
    if (!idHang)
        return QStringLiteral("N/A");
    const QString separator = QStringLiteral(" - ");
    if (!idHang->contains(separator))
        return *idHang;
    // The contains() test above guarantees at least two pieces, which at(1) relies on.
    return idHang->split(separator).at(1);
}

// A missing quantity is shown as zero, so on the sheet it cannot be told from a stored 0.
QString orderQuantityText(const std::optional<double> &quantity) { return decimalText(quantity.value_or(0.0)); }

// With no unit the text still ends in the space that would have preceded it.
QString orderLineQuantity(const ChiTietDonModel &line)
{
    return QStringLiteral("SL: ") + orderQuantityText(line.soLuongYeuCau) + QLatin1Char(' ')
        + line.donViTinh.value_or(QString());
}

// Adds up the lines' own amounts, counting a missing one as 0: 100000, none and 50000 give 150000,
// and an empty list gives 0. The list bar shows this sum while the totals box shows the order's
// stored tongTien, so the two can differ.
qint64 orderLineSum(const QList<ChiTietDonModel> &lines)
{
    qint64 sum = 0;
    for (const ChiTietDonModel &line : lines)
        sum += line.thanhTien.value_or(0);
    return sum;
}

// ---- the busy dialog ----------------------------------------------------

OrderBusyDialog::OrderBusyDialog(QWidget *over, const QString &text) : m_nav(over ? Navigator::of(over) : nullptr)
{
    // With no widget or no navigator for it, nothing is opened, and close() later does nothing
    // because it tests m_nav first.
    if (!m_nav)
        return;
    auto *dialog = new ui::BarrierDialog(m_nav->window());
    dialog->setObjectName(QStringLiteral("orderBusyDialog"));
    // Dismissal is turned off because the dialog stands for work in progress; it is taken down by
    // close() or the destructor.
    dialog->setDismissible(false);
    auto *row = new QHBoxLayout(dialog);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(16);
    row->addWidget(new ui::BusyRing(36, dialog), 0, Qt::AlignCenter);
    if (!text.isEmpty()) {
        auto *label = new QLabel(text, dialog);
        label->setObjectName(QStringLiteral("busyText"));
        row->addWidget(label, 1);
    } else {
        // Without text only the ring should be seen, so the frame and background go. Both settings
        // belong before showDialog(): changing window flags hides a widget that is already
        // visible, and translucency has to be known when the native window is created.
        dialog->setWindowFlag(Qt::FramelessWindowHint);
        dialog->setAttribute(Qt::WA_TranslucentBackground);
    }
    m_route = m_nav->showDialog(dialog);
}

// Closing here means that an early return or an exception in the code owning this object also
// takes the dialog down.
OrderBusyDialog::~OrderBusyDialog() { close(); }

// Can be called repeatedly, for example by hand and then from the destructor. The isOpen() test
// covers a route that has already gone by other means, and clearing m_route turns later calls into
// no-ops.
void OrderBusyDialog::close()
{
    if (m_nav && !m_route.isNull() && m_nav->isOpen(m_route))
        m_nav->close(m_route);
    m_route = {};
}

// ---- the sheet ----------------------------------------------------------

OrderDetailSheet::OrderDetailSheet(OrderListView *list, OrderDetail detail, QWidget *parent)
    : ui::BottomSheet(parent), m_list(list), m_controller(list ? list->controller() : nullptr),
      m_detail(std::move(detail))
{
    setObjectName(QStringLiteral("orderDetailSheet"));
    setHeightRange(0.9, 0.5, 0.95);
    // Without a controller the sheet is laid out as for Mine, and buildLineCard() makes the same
    // choice; keep the two in step.
    const OrderListKind kind = m_controller ? m_controller->kind() : OrderListKind::Mine;
    // Refers to the member, because the `detail` parameter has already been moved from.
    const DonHangModel &order = m_detail.order;

    // Header band.
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("sheetBand"));
    // Needed for a plain QWidget to paint its style sheet background. The rule below selects by
    // object name, so it does not spread to the labels and button inside the band.
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#sheetBand { background: %1; }").arg(sheetColour(SheetBrown)));
    auto *bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(16, 12, 8, 12);
    auto *titleRow = new QHBoxLayout;
    auto *title = sheetLabel(QStringLiteral("Chi tiết đơn hàng"), band, 18, true, QStringLiteral("white"));
    title->setObjectName(QStringLiteral("sheetTitle"));
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 18px; }"));
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    bandColumn->addLayout(titleRow);
    auto *numberRow = new QHBoxLayout;
    auto *number = sheetLabel(QStringLiteral("Số phiếu: ") + m_detail.number, band, 14, false, QStringLiteral("white"));
    number->setObjectName(QStringLiteral("sheetNumber"));
    // From here on `status` holds a value, so the chip can dereference it when there is no
    // controller to give a display name.
    const std::optional<QString> status = order.trangThai ? order.trangThai : std::optional<QString>(QStringLiteral("N/A"));
    const QColor statusColour
        = QColor::fromRgba(m_controller ? m_controller->statusColor(status) : palette::Grey);
    auto *chip = ui::plainLabel(m_controller ? m_controller->statusDisplayName(status) : *status, band);
    chip->setObjectName(QStringLiteral("sheetStatus"));
    // The fill is the status colour at 20% and the border is the same colour in full. A status
    // colour of 0xFF1E88E5 gives rgba(30, 136, 229, 20%) and a border of "#1e88e5".
    chip->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(%1, %2, %3, 20%); border: 1px solid %4;"
                                       " border-radius: 12px; padding: 3px 10px; font-size: 12px; }")
                            .arg(statusColour.red())
                            .arg(statusColour.green())
                            .arg(statusColour.blue())
                            .arg(statusColour.name()));
    numberRow->addWidget(number, 1);
    numberRow->addWidget(chip);
    bandColumn->addLayout(numberRow);
    body()->addWidget(band);
    connect(close, &QToolButton::clicked, this, [this] { reject(); });

    // Scrolling body.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport; with the horizontal bar off, long labels wrap
    // instead of running out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent: setWidget() below hands it to the scroll area. That call comes after
    // the layout is installed, as QScrollArea requires.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sheetContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#sheetContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(8);
    scroll->setWidget(content);
    body()->addWidget(scroll, 1);

    // Customer block first on the summaries.
    if (kind == OrderListKind::Daily) {
        column->addWidget(sheetHeading(QStringLiteral("Thông tin khách hàng"), content));
        const QList<CustomerLine> &lines = customerLines();
        for (int i = 0; i < lines.size(); ++i) {
            // `n` is the 1-based position in customerLines(). Position 5 is "Số PO", which the
            // order block below shows anyway, and 18 to 26 are the nine amounts from "Gía net" to
            // "Thực thu". 22 of the 32 entries remain.
            const int n = i + 1;
            if (n == 5 || (n >= 18 && n <= 26))
                continue;
            column->addWidget(customerLineWidget(lines[i], order, content));
        }
        column->addSpacing(8);
    } else if (kind == OrderListKind::Xnk) {
        column->addWidget(sheetHeading(QStringLiteral("Thông tin khách hàng"), content));
        // Reads tenKhachHang, whereas the entry with the same label in customerLines() reads
        // tenKhachHang2; the table shows tenKhachHang under "Tên khách hàng gốc".
        column->addWidget(detailItem(QStringLiteral("Tên khách hàng"), order.tenKhachHang, content));
        column->addWidget(detailItem(QStringLiteral("Số điện thoại"), order.sdtKhachHang, content));
        column->addWidget(detailItem(QStringLiteral("Địa chỉ"), order.diaChi, content));
        column->addWidget(detailItem(QStringLiteral("Mã số thuế"), order.mst, content));
        column->addSpacing(8);
    }

    // Order block.
    column->addWidget(sheetHeading(QStringLiteral("Thông tin đơn hàng"), content));
    column->addWidget(sideBySide(detailItem(QStringLiteral("Ngày tạo"), sheetDay(order.ngay), content),
                                 detailItem(QStringLiteral("Số PO"), order.soPO, content), content));
    column->addWidget(sideBySide(detailItem(QStringLiteral("Người tạo"), order.nguoiTao, content),
                                 detailItem(QStringLiteral("Thanh toán"), order.phuongThucThanhToan, content), content));
    // Only an absent note reads "Không có"; a stored empty text leaves the value blank.
    column->addWidget(detailItem(QStringLiteral("Ghi chú"), order.ghiChu.value_or(QStringLiteral("Không có")), content));

    // List bar.
    auto *bar = new QWidget(content);
    bar->setObjectName(QStringLiteral("sheetListBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#sheetListBar { background: #EEEEEE; border-radius: 8px; }"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    auto *count = sheetLabel(QStringLiteral("Danh sách sản phẩm (") + QString::number(m_detail.lines.size())
                                 + QStringLiteral(")"),
                             bar, 15, true);
    count->setObjectName(QStringLiteral("sheetLineCount"));
    auto *sum = sheetLabel(sheetMoney(orderLineSum(m_detail.lines)), bar, 15, true, sheetColour(palette::Green));
    sum->setObjectName(QStringLiteral("sheetLineSum"));
    sum->setWordWrap(false);
    barRow->addWidget(count, 1);
    barRow->addWidget(sum);
    column->addWidget(bar);

    // Line cards.
    for (int i = 0; i < m_detail.lines.size(); ++i)
        column->addWidget(buildLineCard(m_detail.lines.at(i), i, content));

    // Totals box.
    auto *totals = new QWidget(content);
    totals->setObjectName(QStringLiteral("sheetTotals"));
    totals->setAttribute(Qt::WA_StyledBackground);
    totals->setStyleSheet(QStringLiteral("#sheetTotals { border-top: 1px solid #E0E0E0; }"));
    auto *totalsColumn = new QVBoxLayout(totals);
    totalsColumn->setContentsMargins(0, 12, 0, 0);
    // Adds one caption and amount line to the totals box. It captures the constructor's locals by
    // reference, so it may only be called while the constructor runs.
    const auto totalRow = [&](const QString &label, const std::optional<qint64> &amount, bool bold, int px,
                              const QString &colour, const char *name) {
        auto *row = new QHBoxLayout;
        row->addWidget(sheetLabel(label, totals, px, bold), 1);
        auto *value = sheetLabel(sheetMoney(amount), totals, px, bold, colour);
        value->setObjectName(QString::fromLatin1(name));
        value->setWordWrap(false);
        row->addWidget(value);
        totalsColumn->addLayout(row);
    };
    const QString green = sheetColour(palette::Green);
    totalRow(QStringLiteral("Tổng tiền:"), order.tongTien, true, 15, green, "sheetTongTien");
    totalRow(QStringLiteral("VAT:"), order.vat10, false, 14, QString(), "sheetVat");
    totalRow(QStringLiteral("Tổng cộng:"), order.tongCong, true, 18, green, "sheetTongCong");
    // For Mine the customer block comes last, inside the totals box, and with the whole table. The
    // amounts above therefore appear a second time, now as bare digits.
    if (kind == OrderListKind::Mine) {
        totalsColumn->addSpacing(12);
        auto *heading = sheetLabel(QStringLiteral("┇ Thông tin khách hàng ┇"), totals, 16, true,
                                   sheetColour(palette::Red));
        heading->setObjectName(QStringLiteral("sheetHeading"));
        totalsColumn->addWidget(heading);
        for (const CustomerLine &line : customerLines())
            totalsColumn->addWidget(customerLineWidget(line, order, totals));
    }
    column->addWidget(totals);

    // The status action.
    if (m_controller) {
        // Approval is asked first, so an order that qualifies for both gets the approve button;
        // the sheet offers at most one action. The choice is made once here and refreshAction()
        // does not revisit it.
        if (m_controller->sheetOffersApproval(order))
            m_kind = Action::Approve;
        else if (m_controller->sheetOffersStatusMove(order))
            m_kind = Action::Move;
    }
    if (m_kind != Action::None) {
        m_action = new QPushButton(content);
        m_action->setObjectName(QStringLiteral("sheetAction"));
        m_action->setMinimumHeight(44);
        // For Mine the button goes below the totals box, after the customer lines; for the other
        // kinds it is the last item inside the box.
        if (kind == OrderListKind::Mine)
            column->addSpacing(8);
        (kind == OrderListKind::Mine ? column : totalsColumn)->addWidget(m_action);
        connect(m_action, &QPushButton::clicked, this, &OrderDetailSheet::pressAction);
        // The controller's signal keeps the button in step with writes that start or end while the
        // sheet is open. As `this` is the receiver, the connection ends with the sheet.
        connect(m_controller, &OrderListController::changed, this, &OrderDetailSheet::refreshAction);
        // Gives the button its first text, colour and enabled state; without this call it would
        // stay blank until the controller next reports a change.
        refreshAction();
    }
    // Takes up spare height at the bottom, so a short order stays at the top instead of being
    // spread out.
    column->addStretch(1);
}

// Builds the card of one line and records its schedule button. It has to run once per line in list
// order, because each call appends one entry to m_schedule. Mine adds the delivered quantity and
// colours both figures; Xnk shows baoGia instead of the unit price and adds the note and the
// schedule button.
QWidget *OrderDetailSheet::buildLineCard(const ChiTietDonModel &line, int index, QWidget *parent)
{
    const OrderListKind kind = m_controller ? m_controller->kind() : OrderListKind::Mine;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("sheetLineCard"));
    card->setStyleSheet(QStringLiteral("#sheetLineCard { background: white; border: 1px solid #E0E0E0;"
                                       " border-radius: 8px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *title = sheetLabel(orderLineTitle(line.idHang), card, 15, true);
    title->setObjectName(QStringLiteral("lineTitle"));
    auto *amount = sheetLabel(sheetMoney(line.thanhTien), card, 15, true, sheetColour(palette::Green));
    amount->setObjectName(QStringLiteral("lineAmount"));
    amount->setWordWrap(false);
    top->addWidget(title, 1);
    top->addWidget(amount, 0, Qt::AlignTop);
    column->addLayout(top);
    auto *code = sheetLabel(QStringLiteral("Mã hàng: ") + line.maHang.value_or(QStringLiteral("N/A")), card, 13);
    code->setObjectName(QStringLiteral("lineCode"));
    column->addWidget(code);

    auto *figures = new QHBoxLayout;
    auto *quantity = sheetLabel(orderLineQuantity(line), card, 13, false,
                                kind == OrderListKind::Mine ? sheetColour(palette::Green) : QString());
    quantity->setObjectName(QStringLiteral("lineQuantity"));
    figures->addWidget(quantity, 1);
    if (kind == OrderListKind::Mine) {
        auto *delivered = sheetLabel(QStringLiteral("Thực giao: ") + orderQuantityText(line.soLuongThucGiao), card, 13,
                                     false, sheetColour(palette::Red));
        delivered->setObjectName(QStringLiteral("lineDelivered"));
        figures->addWidget(delivered, 1);
    }
    if (kind == OrderListKind::Xnk) {
        auto *seller = sheetLabel(QStringLiteral("NVKD: ") + line.baoGia.value_or(QStringLiteral("?")), card, 13);
        seller->setObjectName(QStringLiteral("lineSeller"));
        figures->addWidget(seller, 1);
    } else {
        auto *price = sheetLabel(QStringLiteral("Đơn giá: ") + sheetMoney(line.donGia), card, 13);
        price->setObjectName(QStringLiteral("linePrice"));
        figures->addWidget(price, 1);
    }
    column->addLayout(figures);

    // Stays null when the card offers no scheduling, and is recorded as null at the end.
    QPushButton *schedule = nullptr;
    if (kind == OrderListKind::Xnk) {
        // One test steers four things: the look of the note box, its icon, its text, and whether
        // the schedule button is offered.
        const bool hasDate = isDateInGhiChu(line.ghiChu);
        // A note of blanks only gets no box. The check also ensures there is a text to dereference
        // below.
        if (line.ghiChu && !line.ghiChu->trimmed().isEmpty()) {
            auto *box = new QWidget(card);
            box->setObjectName(hasDate ? QStringLiteral("importDateBox") : QStringLiteral("noteBox"));
            box->setAttribute(Qt::WA_StyledBackground);
            box->setStyleSheet(hasDate ? QStringLiteral("#importDateBox { background: #E8F5E9; border: 1px solid #4CAF50;"
                                                        " border-radius: 6px; }")
                                       : QStringLiteral("#noteBox { background: #F5F5F5; border: 1px solid #E0E0E0;"
                                                        " border-radius: 6px; }"));
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(8, 6, 8, 6);
            row->addWidget(new QLabel(hasDate ? QStringLiteral("📅") : QStringLiteral("📝"), box), 0, Qt::AlignTop);
            QLabel *text = hasDate
                ? sheetLabel(QStringLiteral("Ngày nhập: ") + formatDateFromGhiChu(*line.ghiChu), box, 13, true,
                             sheetColour(palette::DarkGreen))
                : sheetLabel(QStringLiteral("Ghi chú: ") + *line.ghiChu, box, 13);
            text->setObjectName(QStringLiteral("lineNote"));
            row->addWidget(text, 1);
            column->addWidget(box);
        }
        // This is the status of the whole order, not of the line, and the match is exact: it
        // depends on statusKey() returning this lower-case form.
        const bool approved = OrderListController::statusKey(m_detail.order) == QStringLiteral("xnk đặt hàng đã duyệt");
        // A line whose note already holds a date gets no button, even in an approved order.
        if (approved && !hasDate) {
            schedule = new QPushButton(QStringLiteral("🗓  Hẹn ngày nhập"), card);
            schedule->setObjectName(QStringLiteral("scheduleButton"));
            // The extra rule greys the button while it is disabled, which buttonStyle() alone
            // would not show.
            schedule->setStyleSheet(buttonStyle(SheetScheduleBlue)
                                    + QStringLiteral(" QPushButton:disabled { background: #BDBDBD; }"));
            // Captures the index, not the line: pressSchedule() uses it for both m_detail.lines
            // and m_schedule.
            connect(schedule, &QPushButton::clicked, this, [this, index] { pressSchedule(index); });
            column->addWidget(schedule);
        }
    }
    m_schedule.append(schedule);
    return card;
}

// Sets the action button from the current state, once at construction and again on each change the
// controller reports. A running write takes precedence over the kind of action.
void OrderDetailSheet::refreshAction()
{
    if (!m_action || !m_controller)
        return;
    // Processing is tracked by order number, so the button is also blocked by a write on this
    // order that was not started from this sheet.
    if (m_controller->processingOrders().contains(m_detail.number)) {
        m_action->setText(QStringLiteral("⌛  Đang xử lý..."));
        m_action->setStyleSheet(buttonStyle(palette::Grey));
        m_action->setEnabled(false);
        return;
    }
    // Undoes the disabling from an earlier call, once the order is no longer being processed.
    m_action->setEnabled(true);
    if (m_kind == Action::Approve) {
        m_action->setText(QStringLiteral("✔  Duyệt đơn hàng"));
        m_action->setStyleSheet(buttonStyle(palette::Green));
    } else if (OrderListController::isGroupOrder(m_detail.order)) {
        // A group order differs here only in text and colour; pressAction() sends both forms of
        // the move to the same confirmStatusMove().
        m_action->setText(QStringLiteral("⇄  Chuyển TT nhanh"));
        m_action->setStyleSheet(buttonStyle(palette::Orange));
    } else {
        m_action->setText(QStringLiteral("⇄  Chuyển trạng thái"));
        m_action->setStyleSheet(buttonStyle(palette::Blue));
    }
}

// Closes the sheet, then starts the approval or status move on the list. What is needed afterwards
// is copied into locals first, since members should not be relied on once the sheet has been
// closed.
void OrderDetailSheet::pressAction()
{
    // The QPointer turns null if the view is destroyed, which is checked after the sheet has
    // closed and before the view is used.
    QPointer<OrderListView> list = m_list;
    const DonHangModel order = m_detail.order;
    const Action kind = m_kind;
    // The sheet goes first; what follows belongs to the list.
    done(0);
    if (!list)
        return;
    // The list is the context object of the connection, not the sheet, so the task does not depend
    // on the sheet being alive. Anything but Approve means a move here, as the button only exists
    // when one of the two was chosen.
    if (kind == Action::Approve)
        QCoro::connect(list->handleApproval(order, false), list.data(), [] {});
    else
        QCoro::connect(list->confirmStatusMove(order), list.data(), [] {});
}

// Unlike pressAction(), this leaves the sheet open and holds only the button of the line
// concerned, so other lines can be scheduled meanwhile.
void OrderDetailSheet::pressSchedule(int index)
{
    if (!m_list || index < 0 || index >= m_detail.lines.size())
        return;
    // value() returns null for an index outside the list, where at() would assert.
    QPushButton *button = m_schedule.value(index);
    // A press that arrives while this line's earlier post is still running is dropped, so the line
    // is not sent twice at once.
    if (button && ui::isHeld(button))
        return;
    // Held from the press until the post has ended, dialogs included; after
    // a success the line can be scheduled again (a second post sends the
    // same line with the newly chosen date).
    auto hold = std::make_shared<ui::WriteGuard>(std::initializer_list<QWidget *> {button});
    // The callback's copy of `hold` keeps the guard alive after this function returns; an empty
    // capture would release the button at once. The result is ignored and the card is not rebuilt,
    // so its note stays as it was when the sheet opened.
    QCoro::connect(m_list->scheduleDeliveryDate(m_detail.lines.at(index)), this, [hold](bool) {});
}

} // namespace vx::hotel
