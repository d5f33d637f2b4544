#pragma once

// The grouped card view of the order lists: one section per status key, in
// the list's section order, each with a tappable header and a grid of cards.
// One list of lines (a section's header, or one row of its grid) is painted
// by one delegate: a section of thousands of orders makes no widget, and a
// keystroke only regroups the positions.

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>
#include <optional>

#include "hotel/orders/order_card.h"
#include "hotel/orders/order_list_controller.h"
#include "projects/card_list.h"

namespace vx::hotel {

struct OrderGroup {
    QString key;
    QList<int> rows; // positions in the list's filtered orders
};

// Groups `orders` by status key (missing status: "không xác định") in the
// section order of `kind`; orders keep their list order inside a group.
QList<OrderGroup> groupOrders(const QList<data::DonHangModel> &orders, OrderListKind kind);

inline const QString UnknownStatusKey = QStringLiteral("không xác định");

class OrderGroupedView final : public projects::PaintedRowsView {
    Q_OBJECT
public:
    OrderGroupedView(OrderListController &list, OrderCard::Press press, QWidget *parent = nullptr);

    // Whether a write holds the order now (its write buttons paint disabled).
    void setHeldCheck(std::function<bool(const QString &number)> held) { m_held = std::move(held); }

    // Regroups the list's filtered orders.
    void rebuild(int columns);
    // Applies the collapse flags, the in-flight state and the holds.
    void refresh();

    int columns() const { return m_columns; }
    QStringList sectionKeys() const;
    int sectionCount(const QString &key) const;
    bool isExpanded(const QString &key) const;
    QString headerText(const QString &key) const;
    // Where a section's header is, in the viewport.
    QRect headerRect(const QString &key) const;
    // The cards of the open sections, in section order.
    int cardCount() const;
    // The order shown by card `index` of the open sections.
    const data::DonHangModel *cardOrder(int index) const;
    // The card of order `number` scrolled into view: its place in the
    // viewport (invalid when no open section shows it) and its face.
    QRect showCard(const QString &number);
    std::optional<OrderCard> card(const QString &number) const;
    // The card the keyboard is on (-1: none).
    int currentCard() const;

    // Pixel gap between cells and around the grid.
    static constexpr int Gap = 8;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Section {
        OrderGroup group;
        bool expanded = false;
    };
    // One line: a header (first < 0) or a grid row from group position `first`.
    struct Line {
        int section;
        int first;
    };
    void layOutLines();
    int lineHeight(int line) const;
    void paintLine(QPainter &p, int line, const QRect &rect);
    QList<Area> lineAreas(int line, const QRect &rect) const;
    void tap(int line, const QString &area);
    QRect headerIn(int line, const QRect &rect) const;
    QRect cellIn(int line, const QRect &rect, int column) const;
    int cellWidth() const;
    int cardsIn(int line) const;
    int lineOfCard(const QString &number, int *column) const;
    const data::DonHangModel *orderIn(int line, int column) const;
    OrderCard faceOf(const data::DonHangModel &order) const;
    void paintHeader(QPainter &p, const Section &section, const QRect &box);

    OrderListController &m_list;
    OrderCard::Press m_press;
    std::function<bool(const QString &)> m_held;
    int m_columns = 1;
    QList<Section> m_sections;
    QList<Line> m_lines;
    // One hidden header, drawn in place of every section's header.
    QWidget *m_headerBox = nullptr;
    int m_headerHeight = 0;
    // Its drawing per section, count and width.
    QHash<QString, QPixmap> m_headerShots;
    int m_keyColumn = 0;
    bool m_keyboardShown = false;
};

} // namespace vx::hotel
