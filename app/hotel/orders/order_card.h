#pragma once

// One order as a card of the grouped lists: the order's header in the upper
// part (one tap target) and a bar of action buttons. The grouped view paints
// every card itself, so a section of thousands of orders makes no widget.

#include <QList>
#include <QRgb>
#include <QString>
#include <QFont>
#include <QRect>
#include <functional>
#include <optional>

class QPainter;

#include "data/models/hotel_orders_models.h"

namespace vx::hotel {

class OrderListController;

enum class CardButtonKind { Delete, Edit, Send, Pxk, Pyc, Qr, Approve, Move };

struct CardButton {
    CardButtonKind kind;
    QString label;
    QRgb colour;
    bool enabled = true;
    friend bool operator==(const CardButton &, const CardButton &) = default;
};

// The action bar of one order as its list offers it at this moment.
struct CardBar {
    bool shown = false;
    QList<CardButton> buttons;
    const CardButton *find(CardButtonKind kind) const;
};

// `held`: a write on the order is on its way; its write buttons show disabled.
CardBar orderCardBar(const OrderListController &list, const data::DonHangModel &order, bool held = false);

// Pixel sizes of the card's texts and icons for 1, 2 or 3 columns.
struct CardSizes {
    int title, number, date, small, icon;
};
CardSizes cardSizes(int columns);

// The lists' money text: vi_VN grouping, a no-break space and "đ"; a missing
// amount reads "0 đ" with a plain space.
QString orderMoneyText(std::optional<qint64> amount);

// "dd/MM/yyyy" of an ISO date or date-time text; nullopt when it does not read.
std::optional<QString> orderDayText(const std::optional<QString> &ngay);

// One card as the grouped view paints it: the layout of its bar at one width
// and its drawing. It is made when a card is painted or hit-tested, never
// kept per order.
class OrderCard final {
public:
    static constexpr int Height = 180;
    static constexpr int ButtonHeight = 28;

    // `press` runs for a tap on the upper part (nullopt) or an enabled button.
    using Press = std::function<void(std::optional<CardButtonKind>, const data::DonHangModel &)>;
    // The card of `order` laid out `width` pixels wide in `font`; `held`
    // paints the order's write buttons disabled while a write holds it.
    OrderCard(const OrderListController &list, const data::DonHangModel &order, int columns, int width,
              const QFont &font, bool held = false);

    const data::DonHangModel &order() const { return *m_order; }
    int columns() const { return m_columns; }
    const CardBar &bar() const { return m_bar; }

    // In the card's own coordinates (its top left corner is 0, 0).
    QRect rect() const { return QRect(0, 0, m_width, Height); }
    QRect upperRect() const;
    QRect barRect() const;
    QRect buttonRect(CardButtonKind kind) const;
    const QList<QRect> &buttonRects() const { return m_buttonRects; }

    // How the bar shows its labels in the card's width.
    enum class LabelMode { OneLine, Wrapped, LabelsOnly, IconsOnly };
    LabelMode labelMode() const { return m_labelMode; }
    int labelPixels() const { return m_labelPixels; }
    // The label of the button at `at` (what its tool tip shows); empty elsewhere.
    QString buttonToolTip(QPoint at) const;
    static QStringList wrappedLabel(const QString &label);
    static constexpr int MinLabelPixels = 8;
    // The status chip's text as drawn: the whole name unless the chip would
    // take more than half the title line.
    QString chipText() const { return chipGeometry().text; }

    // Draws the card with its top left corner at `at`.
    void paint(QPainter &p, QPoint at) const;

private:
    struct ChipLayout {
        int width;
        QString text;
    };
    ChipLayout chipGeometry() const;
    void layoutButtons();
    int barHeight() const { return m_bar.shown ? ButtonHeight + 12 : 0; }

    const OrderListController *m_list;
    const data::DonHangModel *m_order;
    int m_columns;
    int m_width;
    QFont m_font;
    CardBar m_bar;
    QList<QRect> m_buttonRects;
    LabelMode m_labelMode = LabelMode::OneLine;
    int m_labelPixels = 12;
};

} // namespace vx::hotel
