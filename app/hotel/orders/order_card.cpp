/*
 * Decides which buttons an order card offers, lays them out and paints the card. orderCardBar
 * picks the buttons from the kind of list, the user's rights and the order's status; the OrderCard
 * constructor stores that bar and calls layoutButtons, which chooses how labels are shown and
 * gives each button a rectangle. Painting, buttonRect and buttonToolTip then pair buttons and
 * rectangles by index, so the two lists must keep the same order. All geometry is relative to the
 * card's own top left corner, and only paint moves it to a place on the screen.
 */
#include "hotel/orders/order_card.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/money_text.h"
#include "hotel/orders/order_list_controller.h"
#include "hotel/orders/order_palette.h"

namespace vx::hotel {

using data::DonHangModel;

namespace {


// The switch has no default, so a kind added later without a case here ends at the empty string
// and its button is painted without an icon.
QString cardGlyph(const CardButton &b)
{
    switch (b.kind) {
    case CardButtonKind::Delete:
        return QStringLiteral("✕");
    case CardButtonKind::Edit:
        return QStringLiteral("✎");
    case CardButtonKind::Send:
        return QStringLiteral("➤");
    case CardButtonKind::Pxk:
        return QStringLiteral("▤");
    case CardButtonKind::Pyc:
        return QStringLiteral("▥");
    case CardButtonKind::Qr:
        return QStringLiteral("▦");
    case CardButtonKind::Approve:
        return QStringLiteral("✓");
    case CardButtonKind::Move:
        return QStringLiteral("⇄");
    }
    return {};
}

QFont cardFont(const QFont &base, int px, bool bold = false)
{
    // Works on a copy, so the family of the base font is kept. Sizes are in pixels, not points, to
    // agree with the card's pixel layout.
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

} // namespace

// The pointer leads into `buttons` and is valid only while that list is neither changed nor
// destroyed. Null means that the button is not offered.
const CardButton *CardBar::find(CardButtonKind kind) const
{
    for (const CardButton &b : buttons)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// The order of the add calls is the order of the buttons from left to right. `held` greys out the
// acting buttons, while edit and the three print buttons stay usable.
CardBar orderCardBar(const OrderListController &list, const DonHangModel &order, bool held)
{
    CardBar bar;
    const QString key = OrderListController::statusKey(order);
    // Only the creator's name is lowered here, so username() has to be in lower case already for
    // the two to match.
    const bool own = order.nguoiTao.value_or(QString()).toLower() == list.username();
    const bool group = OrderListController::isGroupOrder(order);
    const QString number = order.soPhieu.value_or(QString());
    const bool printable = order.soPhieu.has_value() && key != QStringLiteral("nháp");
    // The number is checked for presence first because a missing one reads as an empty text above,
    // which must not be looked up as if it were an order.
    const bool inFlight = order.soPhieu.has_value() && list.processingOrders().contains(number);
    // The colour does not follow from `enabled`: a caller that disables a button also has to pass
    // the grey.
    const auto add = [&](CardButtonKind kind, const char *label, QRgb colour, bool enabled = true) {
        bar.buttons.append({kind, QString::fromUtf8(label), colour, enabled});
    };

    if (list.kind() == OrderListKind::Mine) {
        bar.shown = true;
        // In the table view this button is not added, even for an order the user may delete.
        if (!list.isTableView() && list.canDeleteOrder(order)) {
            const bool busy = held || list.isOrderBeingProcessed(number);
            add(CardButtonKind::Delete, "Xoá", busy ? palette::Grey : palette::Red, !busy);
        }
        const bool editable = key == QStringLiteral("chưa xong") || key == QStringLiteral("xuất nội bộ");
        // A draft can be edited but not sent: sending also needs a group order in one of the two
        // editable statuses.
        if (own && (editable || key == QStringLiteral("nháp")))
            add(CardButtonKind::Edit, "Sửa", palette::Orange);
        if (own && group && editable)
            add(CardButtonKind::Send, "Gửi", held ? palette::Grey : palette::Blue, !held);
    }
    if (printable) {
        add(CardButtonKind::Pxk, "PXK", palette::Olive);
        add(CardButtonKind::Pyc, "PYC", palette::Olive);
        add(CardButtonKind::Qr, "QR", palette::Olive);
    }
    if (list.kind() == OrderListKind::Mine) {
        // Both conditions are needed: the user approves for this list, and the order is in a
        // status that is waiting for approval.
        const bool approver = list.isListApprover() && list.pendingStatuses().contains(key);
        if (approver) {
            if (inFlight)
                add(CardButtonKind::Approve, "Đang xử lý...", palette::Grey, false);
            else if (group)
                add(CardButtonKind::Approve, "Duyệt nhanh", held ? palette::Grey : palette::Orange, !held);
            else
                add(CardButtonKind::Approve, "Duyệt đơn", held ? palette::Grey : palette::Green, !held);
        }
    } else {
        // The move acts on the order number: an order without one is offered none.
        const bool mover = order.soPhieu.has_value() && list.isUserAllowedToApproveOrder(order);
        if (mover) {
            if (inFlight)
                add(CardButtonKind::Move, "Đang xử lý...", palette::Grey, false);
            else if (group)
                add(CardButtonKind::Move, "Chuyển TT nhanh", held ? palette::Grey : palette::Orange, !held);
            else
                add(CardButtonKind::Move, "Chuyển TT", held ? palette::Grey : palette::Blue, !held);
        }
        // Here the bar shows only if it has a button, whereas in the Mine list it is shown even
        // when it is empty.
        bar.shown = printable || mover;
    }
    return bar;
}

// More columns mean narrower cards and so smaller sizes. Any count below 2, zero included, gets
// the largest set.
CardSizes cardSizes(int columns)
{
    if (columns >= 3)
        return {13, 12, 11, 10, 12};
    if (columns == 2)
        return {14, 13, 12, 11, 14};
    return {16, 14, 13, 12, 16};
}

QString orderMoneyText(std::optional<qint64> amount)
{
    // A missing amount reads as zero and not as "N/A", unlike the card's other missing values.
    if (!amount)
        return QStringLiteral("0 đ");
    return moneyText(*amount);
}

std::optional<QString> orderDayText(const std::optional<QString> &ngay)
{
    if (!ngay)
        return std::nullopt;
    // A text with a time is tried first, then a bare date. The day is taken as written, without
    // conversion to local time: "2024-03-05T23:30:00Z" gives "05/03/2024" in every zone.
    QDateTime at = QDateTime::fromString(*ngay, Qt::ISODateWithMs);
    QDate day = at.isValid() ? at.date() : QDate::fromString(*ngay, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// The card keeps pointers to the list and the order, so both must outlive it. The buttons are
// worked out once, here; a change of `held` or of the status needs a new card to show in the bar.
OrderCard::OrderCard(const OrderListController &list, const DonHangModel &order, int columns, int width,
                     const QFont &font, bool held)
    : m_list(&list), m_order(&order), m_columns(columns), m_width(width), m_font(font)
{
    m_bar = orderCardBar(list, order, held);
    // Must come after m_bar is set, since the layout measures the labels of its buttons.
    layoutButtons();
}

// This and barRect share the fixed Height without overlap: what the bar takes is missing from the
// upper part.
QRect OrderCard::upperRect() const { return QRect(0, 0, m_width, Height - barHeight()); }

QRect OrderCard::barRect() const { return QRect(0, Height - barHeight(), m_width, barHeight()); }

QRect OrderCard::buttonRect(CardButtonKind kind) const
{
    // The second bound covers a bar that is not shown, for which no rectangles exist. A kind that
    // is not found gives a null rectangle.
    for (int i = 0; i < m_bar.buttons.size() && i < m_buttonRects.size(); ++i)
        if (m_bar.buttons.at(i).kind == kind)
            return m_buttonRects.at(i);
    return {};
}

void OrderCard::layoutButtons()
{
    // Cleared before the early return, so a hidden bar has no rectangles left that could answer a
    // click or a tooltip.
    m_buttonRects.clear();
    if (!m_bar.shown)
        return;
    const CardSizes s = cardSizes(m_columns);
    // Labels keep their place: a narrow cell first shrinks them, then wraps
    // them on two lines; only a cell too narrow for that shows icons alone.
    const auto widths = [&](const QFont &font, bool wrapped, bool labels, bool icons = true) {
        const QFontMetrics fm(font);
        QList<int> out;
        for (const CardButton &b : m_bar.buttons) {
            int text = 0;
            if (labels)
                for (const QString &line : wrapped ? wrappedLabel(b.label) : QStringList {b.label})
                    text = std::max(text, fm.horizontalAdvance(line) + 4);
            // A cell is the icon plus 12 of padding, or 8 without an icon, plus its widest line
            // and 4. With an icon of 14 and a label 30 wide that is 14 + 12 + 34 = 60, and 42
            // without the icon.
            out << (icons ? s.icon + 12 : 8) + text;
        }
        return out;
    };
    const auto fits = [&](const QList<int> &w) {
        // Counts the right margin of 8 and a gap of 4 per button. Three cells of 60 need 8 + 3 *
        // 64 = 200, so they just fit a card 200 wide.
        int total = 8;
        for (int x : w)
            total += x + 4;
        return total <= m_width;
    };
    QList<int> w;
    // Also serves as the "nothing fits yet" mark: the loops below run only while it stands, so the
    // first and therefore largest size that fits wins.
    m_labelMode = LabelMode::IconsOnly;
    for (bool wrapped : {false, true}) {
        for (int px = s.small; px >= MinLabelPixels && m_labelMode == LabelMode::IconsOnly; --px) {
            QFont f = cardFont(m_font, px, true);
            // Two lines have to fit the button's height as well as its width; a size that is too
            // tall is passed over and the next smaller one is tried.
            if (wrapped && 2 * QFontMetrics(f).height() > ButtonHeight)
                continue;
            const QList<int> candidate = widths(f, wrapped, true);
            if (fits(candidate)) {
                w = candidate;
                m_labelPixels = px;
                m_labelMode = wrapped ? LabelMode::Wrapped : LabelMode::OneLine;
            }
        }
        // Wrapping is tried only after one line has failed at every size, so a small single line
        // is preferred to a larger wrapped one.
        if (m_labelMode != LabelMode::IconsOnly)
            break;
    }
    // Still too wide: the labels without their icons, the label being what
    // tells PXK from PYC.
    for (int px = s.small; px >= MinLabelPixels && m_labelMode == LabelMode::IconsOnly; --px) {
        const QList<int> candidate = widths(cardFont(m_font, px, true), false, true, false);
        if (fits(candidate)) {
            w = candidate;
            m_labelPixels = px;
            m_labelMode = LabelMode::LabelsOnly;
        }
    }
    if (m_labelMode == LabelMode::IconsOnly)
        w = widths(m_font, false, false);
    int x = m_width - 8;
    QList<QRect> rects;
    // Placed from the right edge leftwards, and each rectangle is prepended so that index i still
    // belongs to button i. For three cells of 60 on a card 200 wide the left edges are 132, 68 and
    // 4.
    for (int i = int(w.size()) - 1; i >= 0; --i) {
        x -= w.at(i);
        rects.prepend(QRect(x, Height - barHeight() + 6, w.at(i), ButtonHeight));
        x -= 4;
    }
    m_buttonRects = rects;
}

QStringList OrderCard::wrappedLabel(const QString &label)
{
    // Split at the blank nearest the middle; a single word stays one line.
    const qsizetype mid = label.size() / 2;
    // "Chuyển TT nhanh" has 15 characters, so the middle is 7; the blanks at 6 and 9 are 1 and 2
    // away, which gives "Chuyển" and "TT nhanh". On a tie the earlier blank stays, as only a
    // strictly nearer one replaces it.
    qsizetype best = -1;
    for (qsizetype i = 0; i < label.size(); ++i)
        if (label.at(i) == QLatin1Char(' ') && (best < 0 || std::abs(i - mid) < std::abs(best - mid)))
            best = i;
    if (best < 0)
        return {label};
    return {label.left(best), label.mid(best + 1)};
}

// `at` is in card coordinates, so the caller first subtracts the card's position. The full label
// is returned in every label mode, which is what explains a button showing only its icon.
QString OrderCard::buttonToolTip(QPoint at) const
{
    for (int i = 0; i < m_bar.buttons.size() && i < m_buttonRects.size(); ++i)
        if (m_buttonRects.at(i).contains(at))
            return m_bar.buttons.at(i).label;
    return {};
}

OrderCard::ChipLayout OrderCard::chipGeometry() const
{
    const QString status = m_list->statusDisplayName(m_order->trangThai.has_value() ? m_order->trangThai
                                                                                   : std::optional<QString>("N/A"));
    const QFont chipFont = cardFont(m_font, cardSizes(m_columns).small, true);
    // Measured unrounded: a chip as wide as its text must not elide it.
    const int textW = int(std::ceil(QFontMetricsF(chipFont).horizontalAdvance(status))) + 1;
    // The chip may take at most half of the inner width, so a long status cannot push out the
    // customer's name. On a card 224 wide the limit is 100; a text measured at 95 would need 107
    // and is shortened to fit 88.
    const int room = (upperRect().width() - 24) / 2;
    if (textW + 12 <= room)
        return {textW + 12, status};
    return {room, QFontMetrics(chipFont).elidedText(status, Qt::ElideRight, std::max(0, room - 12))};
}

void OrderCard::paint(QPainter &p, QPoint at) const
{
    p.save();
    p.translate(at);
    // Intersecting keeps the caller's own clip in force, so a card that is partly scrolled out of
    // view does not paint outside the list.
    p.setClipRect(rect(), Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const CardSizes s = cardSizes(m_columns);
    // A pen one pixel wide is centred on its path, so the half-pixel inset lets the border fall on
    // whole pixels and look sharp.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(card, 8, 8);
    p.fillPath(outline, Qt::white);
    if (m_bar.shown) {
        p.save();
        // Clipped to the outline so that the bar's square corners do not stick out of the card's
        // rounded ones. The inner save and restore limit this clip to the bar.
        p.setClipPath(outline);
        p.fillRect(barRect(), QColor(0xF5, 0xF5, 0xF5));
        p.restore();
    }
    // The border is drawn after the white and the bar, which would otherwise cover its inner half.
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawPath(outline);

    const int left = 12, right = m_width - 12;
    const QRect upper = upperRect().adjusted(left, 10, -12, -8);

    // Status chip at the right of the title line.
    const QColor colour = QColor::fromRgba(m_list->statusColor(m_order->trangThai));
    const QFont chipFont = cardFont(m_font, s.small, true);
    const QFontMetrics chipFm(chipFont);
    const ChipLayout chipLayout = chipGeometry();
    const int chipW = chipLayout.width;
    const QFont titleFont = cardFont(m_font, s.title, true);
    const int titleH = QFontMetrics(titleFont).height();
    // At least as high as the title's line, because the title is centred in the chip's height and
    // the two share one row.
    QRect chip(right - chipW, upper.top(), chipW, std::max(titleH, chipFm.height() + 4));
    QColor tint = colour;
    tint.setAlphaF(0.1);
    p.setPen(colour);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setFont(chipFont);
    // The 6 taken off on each side are the 12 that chipGeometry added to the text's width.
    p.drawText(chip.adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextDontClip, chipLayout.text);

    p.setFont(titleFont);
    p.setPen(QColor(0x21, 0x21, 0x21));
    const QString title = QStringLiteral("✨") + m_order->tenKhachHang2.value_or(QStringLiteral("N/A"));
    // The title gets what the chip leaves, less a gap of 8. With a card 224 wide and the widest
    // chip of 100 that is 112 - 12 - 8 = 92.
    const int titleW = chip.left() - upper.left() - 8;
    p.drawText(QRect(upper.left(), upper.top(), titleW, chip.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleW));

    int y = chip.bottom() + 6;
    const QFont numberFont = cardFont(m_font, s.number);
    const QFontMetrics numberFm(numberFont);
    p.setFont(numberFont);
    p.drawText(QRect(upper.left(), y, upper.width(), numberFm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               numberFm.elidedText(QStringLiteral("Số phiếu: ") + m_order->soPhieu.value_or(QStringLiteral("N/A")),
                                   Qt::ElideRight, upper.width()));
    y += numberFm.height() + 4;

    const QFont dateFont = cardFont(m_font, s.date);
    const QFontMetrics dateFm(dateFont);
    const QString money = orderMoneyText(m_order->tongCong);
    const QFont moneyFont = cardFont(m_font, s.number, true);
    // The amount is measured before the date is drawn because it is shown in full, and the date
    // gets the rest of the line.
    const int moneyW = QFontMetrics(moneyFont).horizontalAdvance(money);
    p.setFont(moneyFont);
    p.setPen(QColor::fromRgba(palette::DarkGreen));
    p.drawText(QRect(right - moneyW, y, moneyW, dateFm.height() + 2), Qt::AlignRight | Qt::AlignVCenter, money);
    p.setFont(dateFont);
    p.setPen(QColor(0x75, 0x75, 0x75));
    QString day = QStringLiteral("N/A");
    // A date that cannot be parsed is shown as it is stored; "N/A" appears only when there is
    // none.
    if (m_order->ngay)
        day = orderDayText(m_order->ngay).value_or(*m_order->ngay);
    p.drawText(QRect(upper.left(), y, upper.width() - moneyW - 8, dateFm.height() + 2),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ngày: ") + day);

    // Creator and "Chi tiết" at the foot of the upper part.
    const int footH = std::max(dateFm.height(), s.small + 4);
    // Anchored to the bottom of the upper part and not to y, so the foot stays in place whatever
    // the heights of the lines above it.
    const QRect foot(upper.left(), upper.bottom() - footH, upper.width(), footH);
    const QFont smallFont = cardFont(m_font, s.small);
    const QString more = QStringLiteral("ℹ Chi tiết");
    const int moreW = QFontMetrics(smallFont).horizontalAdvance(more);
    p.setFont(smallFont);
    p.setPen(QColor::fromRgba(palette::Blue));
    p.drawText(QRect(right - moreW, foot.top(), moreW, footH), Qt::AlignRight | Qt::AlignVCenter, more);
    p.setFont(dateFont);
    p.setPen(QColor(0x75, 0x75, 0x75));
    p.drawText(QRect(foot.left(), foot.top(), foot.width() - moreW - 8, footH), Qt::AlignLeft | Qt::AlignVCenter,
               dateFm.elidedText(QStringLiteral("Người tạo: ") + m_order->nguoiTao.value_or(QStringLiteral("N/A")),
                                 Qt::ElideRight, foot.width() - moreW - 8));

    // The action bar.
    const QFont labelFont = cardFont(m_font, m_labelPixels, true);
    const QFont iconFont = cardFont(m_font, s.icon, true);
    // Uses the rectangles and the label mode that layoutButtons settled on; painting with another
    // font size than the one measured there would make labels overrun their buttons.
    for (int i = 0; i < m_bar.buttons.size() && i < m_buttonRects.size(); ++i) {
        const CardButton &b = m_bar.buttons.at(i);
        const QRect r = m_buttonRects.at(i);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(b.colour));
        p.drawRoundedRect(QRectF(r), 6, 6);
        p.setPen(Qt::white);
        p.setFont(iconFont);
        // These cells were measured without room for an icon, so the label is centred over the
        // whole button and the icon code is skipped.
        if (m_labelMode == LabelMode::LabelsOnly) {
            p.setFont(labelFont);
            p.drawText(r, Qt::AlignCenter | Qt::TextDontClip, b.label);
            continue;
        }
        const QRect iconBox(r.left() + 6, r.top(), s.icon, r.height());
        if (b.label == QStringLiteral("Đang xử lý...")) {
            // An hourglass: two triangles meeting at their tips.
            const QRectF g = QRectF(iconBox).adjusted(2, (r.height() - s.icon) / 2.0 + 2, -2,
                                                      -(r.height() - s.icon) / 2.0 - 2);
            // The insets leave a square of the icon's size less 4, centred in the button. For an
            // icon of 16 in a button 30 high, 9 come off at the top and bottom and 12 remain.
            const QPointF tip = g.center();
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({g.topLeft(), g.topRight(), tip}));
            p.drawPolygon(QPolygonF({g.bottomLeft(), g.bottomRight(), tip}));
        } else {
            p.drawText(iconBox, Qt::AlignCenter, cardGlyph(b));
        }
        if (m_labelMode != LabelMode::IconsOnly) {
            p.setFont(labelFont);
            // Split by the same function that was used for measuring, so the lines painted are the
            // ones whose widths were checked.
            const QString text = m_labelMode == LabelMode::Wrapped ? wrappedLabel(b.label).join(QLatin1Char('\n'))
                                                                   : b.label;
            p.drawText(QRect(iconBox.right() + 3, r.top(), r.right() - iconBox.right() - 3, r.height()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
        }
    }
    p.restore();
}

} // namespace vx::hotel
