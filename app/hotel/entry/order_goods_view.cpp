/*
 * Builds the goods step once in the constructor and afterwards only refreshes it through redraw(),
 * which shows either the empty state or the filled page with header, totals and line cards. The
 * order, lines and totals are read from the shared OrderGoodsState, and taps go back to it, so the
 * view never edits a line itself. It keeps its own copy of the lines last drawn, and both the
 * cards and the edit button work from that copy.
 */
#include "hotel/entry/order_goods_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "hotel/entry/card_list.h"
#include "hotel/entry/entry_widgets.h"
#include "hotel/entry/order_goods.h"
#include "ui/plain_label.h"

namespace vx::hotel::entry {

using data::ChiTietDonModel;

// Keeps a reference to the state, which must outlive the view. The texts parameter has been moved
// from, so the body reads m_texts instead.
GoodsStepView::GoodsStepView(OrderGoodsState &state, GoodsStepTexts texts, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_texts(std::move(texts))
{
    setObjectName(QStringLiteral("goodsStep"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("goodsEmpty"));
    auto *el = new QVBoxLayout(m_empty);
    el->addStretch();
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(entryPixmap(EntryGlyph::Goods, EntryGrey, 72));
    el->addWidget(icon, 0, Qt::AlignCenter);
    m_emptyLabel = new QLabel(m_texts.emptyText, m_empty);
    m_emptyLabel->setObjectName(QStringLiteral("goodsEmptyText"));
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color: #757575; font-size: 16px;"));
    // The whole width, its text centred: a wrapping label placed at its own
    // size hint is narrower than its line and loses the rest.
    el->addWidget(m_emptyLabel);
    auto *add = new QPushButton(
        entryIcon(EntryGlyph::Cart, Qt::white, 20), QStringLiteral("Thêm sản phẩm"), m_empty);
    add->setObjectName(QStringLiteral("emptyAddProduct"));
    add->setStyleSheet(filledButtonStyle(EntryAccent));
    el->addWidget(add, 0, Qt::AlignCenter);
    el->addStretch();
    connect(add, &QPushButton::clicked, this, [this] { m_state._showProductSelectionDialog(); });
    outer->addWidget(m_empty, 1);

    // Both pages share the outer layout with stretch 1; redraw() hides one, and a hidden widget
    // takes no room, so the other gets the full height.
    m_filled = new QWidget(this);
    auto *fl = new QVBoxLayout(m_filled);
    fl->setContentsMargins(12, 12, 12, 0);
    auto *headerCard = entryCard(m_filled);
    auto *hl = new QVBoxLayout(headerCard);
    m_heading = boldLabel(QString(), m_texts.headingSize, headerCard);
    m_heading->setObjectName(QStringLiteral("goodsOrderNumber"));
    m_headerLines = ui::plainLabel(QString(), headerCard);
    m_headerLines->setObjectName(QStringLiteral("goodsOrderLines"));
    hl->addWidget(m_heading);
    hl->addWidget(m_headerLines);
    fl->addWidget(headerCard);
    auto *totalsCard = entryCard(m_filled);
    auto *tl = new QHBoxLayout(totalsCard);
    for (int i = 0; i < 3; ++i) {
        m_totals[i] = boldLabel(QString(), 13, totalsCard);
        m_totals[i]->setObjectName(QStringLiteral("goodsTotal%1").arg(i));
        tl->addWidget(m_totals[i], 1, Qt::AlignCenter);
    }
    fl->addWidget(totalsCard);
    m_lines = new CardList(m_filled);
    m_lines->setObjectName(QStringLiteral("lineCards"));
    // Room under the last card for the floating buttons.
    m_lines->setBottomRoom(120);
    m_lines->setLongPressEnabled(true);
    fl->addWidget(m_lines, 1);
    // The second argument is ignored because lineCard() gives each card a single button. A
    // position past the drawn lines is dropped before at() could go out of range.
    connect(m_lines, &CardList::buttonClicked, this, [this](int position, int) {
        if (position < m_drawnLines.size())
            m_state._showEditProductDialog(m_drawnLines.at(position), position);
    });
    connect(m_lines, &CardList::rowLongPressed, this, [this](int position) { m_state._showLineActions(position); });
    outer->addWidget(m_filled, 1);
}

// Nothing here listens to the state, and the constructor leaves the labels blank with neither page
// hidden, so the owner has to call this after construction and after changes to the order or its
// lines.
void GoodsStepView::redraw()
{
    const bool none = m_state._orderItems.isEmpty();
    m_empty->setVisible(none);
    m_filled->setVisible(!none);
    // Without a current order a default one stands in, leaving the heading as just its prefix if
    // that order has no number.
    const data::DonHangModel order = m_state._currentOrder.value_or(data::DonHangModel {});
    m_heading->setText(m_texts.headingPrefix + order.soPhieu.value_or(QString()));
    // The callback is optional; calling an empty std::function would throw.
    m_headerLines->setText(m_texts.headerLines ? m_texts.headerLines(order) : QString());
    m_totals[0]->setText(QStringLiteral("Tổng: ") + moneyVnd(m_state._tongTien));
    m_totals[1]->setText(QStringLiteral("VAT: ") + moneyVnd(m_state._vat10));
    m_totals[2]->setText(QStringLiteral("Thành tiền: ") + moneyVnd(m_state._tongCong));
    // The cards are reset only when the lines differ. The flag lets the first call through even
    // with no lines, when the two empty lists would compare equal.
    if (!m_linesDrawn || m_drawnLines != m_state._orderItems) {
        m_linesDrawn = true;
        // Copied before setRows(), since lineCard() reads the row from this list.
        m_drawnLines = m_state._orderItems;
        m_lines->setRows(int(m_drawnLines.size()), [this](int i) { return lineCard(i); });
    }
}

// Builds one card from the line's stored values, with fallbacks for absent ones; no amount is
// recalculated.
CardRow GoodsStepView::lineCard(int position) const
{
    const ChiTietDonModel &line = m_drawnLines.at(position);
    CardRow card;
    card.hasPicture = true;
    card.pictureAddress = line.hinhAnh.value_or(QString());
    // Drawn once: every row asks for it at each layout and paint.
    static const QPixmap goodsIcon = entryPixmap(EntryGlyph::Goods, EntryGrey, 40);
    card.icon = goodsIcon;
    card.title = line.tenHang.value_or(QStringLiteral("Không có tên"));
    // Only a purchase order's lines name the staff member they came from.
    const QString quote = line.baoGia.value_or(QString());
    if (m_state.goodsMode() == LineFormMode::ImportExport && !quote.isEmpty())
        card.lines << QStringLiteral("Từ: ") + quote;
    // Code SP01, quantity 2, unit Cái, price 150000, amount 300000 and rate 10 give "Mã: SP01 |
    // 2.0 Cái", then the price, then the amount followed by " + VAT 10%". The suffix is the rate,
    // not a sum of money.
    card.lines << QStringLiteral("Mã: ") + line.maHang.value_or(QStringLiteral("N/A")) + QStringLiteral(" | ")
            + quantityText(line.soLuongYeuCau.value_or(0.0)) + u' ' + line.donViTinh.value_or(QString())
               << QStringLiteral("Đơn giá: ") + moneyVnd(line.donGia.value_or(0))
               << QStringLiteral("Thành tiền: ") + moneyVnd(line.thanhTien.value_or(0)) + QStringLiteral(" + VAT ")
            + QString::number(line.phanTramVAT.value_or(0)) + u'%';
    CardButton edit;
    edit.icon = entryIcon(EntryGlyph::Edit, EntryAccent);
    edit.colour = EntryAccent;
    edit.filled = false;
    edit.toolTip = QStringLiteral("Sửa sản phẩm");
    card.buttons << edit;
    return card;
}

} // namespace vx::hotel::entry
