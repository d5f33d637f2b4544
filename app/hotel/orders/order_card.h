#pragma once

// One order as a card of the grouped lists: the order's header in the upper
// part (one tap target) and a bar of action buttons. The card is painted in
// one widget, so a section of thousands of orders builds quickly.

#include <QList>
#include <QRgb>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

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

CardBar orderCardBar(const OrderListController &list, const data::DonHangModel &order);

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

class OrderCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 180;
    static constexpr int ButtonHeight = 28;

    // `press` runs for a tap on the upper part (nullopt) or an enabled button.
    using Press = std::function<void(std::optional<CardButtonKind>, const data::DonHangModel &)>;
    OrderCard(const OrderListController &list, data::DonHangModel order, int columns, Press press,
              QWidget *parent = nullptr);

    const data::DonHangModel &order() const { return m_order; }
    int columns() const { return m_columns; }
    const CardBar &bar() const { return m_bar; }
    // Takes the bar again from the list (in-flight changes).
    void refreshBar();

    QRect upperRect() const;
    QRect buttonRect(CardButtonKind kind) const;

    // How the bar shows its labels in the card's present width.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct ChipLayout {
        int width;
        QString text;
    };
    ChipLayout chipGeometry() const;
    void layoutButtons();
    int barHeight() const { return m_bar.shown ? ButtonHeight + 12 : 0; }

    const OrderListController &m_list;
    data::DonHangModel m_order;
    int m_columns;
    Press m_press;
    CardBar m_bar;
    QList<QRect> m_buttonRects;
    LabelMode m_labelMode = LabelMode::OneLine;
    int m_labelPixels = 12;
};

} // namespace vx::hotel
