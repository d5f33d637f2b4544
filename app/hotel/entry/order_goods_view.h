#pragma once

// The goods step of both order wizards: a header card with the order, a
// totals card and one painted card per line (picture, name, the staff
// member on a purchase order, code and quantity, price, amount with VAT;
// edit button and long press), or the empty state with its "Thêm sản phẩm"
// button.

#include <QList>
#include <QWidget>
#include <functional>

#include "data/models/hotel_orders_models.h"

class QLabel;

namespace vx::hotel::entry {

class CardList;
struct CardRow;
class OrderGoodsState;

struct GoodsStepTexts {
    QString headingPrefix; // before the order number: "Đơn hàng: "
    QString emptyText;
    int headingSize = 18;
    // The header card's lines under the heading.
    std::function<QString(const data::DonHangModel &)> headerLines;
};

class GoodsStepView final : public QWidget {
    Q_OBJECT
public:
    GoodsStepView(OrderGoodsState &state, GoodsStepTexts texts, QWidget *parent);
    void redraw();

    QWidget *emptyState() const { return m_empty; }
    QLabel *emptyLabel() const { return m_emptyLabel; }
    CardList *lineCards() const { return m_lines; }
    QLabel *orderHeading() const { return m_heading; }
    QLabel *orderLines() const { return m_headerLines; }
    QLabel *totalsLabel(int which) const { return m_totals[which]; }

private:
    CardRow lineCard(int position) const;

    OrderGoodsState &m_state;
    GoodsStepTexts m_texts;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QWidget *m_filled = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_headerLines = nullptr;
    QLabel *m_totals[3] = { nullptr, nullptr, nullptr };
    CardList *m_lines = nullptr;
    QList<data::ChiTietDonModel> m_drawnLines;
    bool m_linesDrawn = false;
};

} // namespace vx::hotel::entry
