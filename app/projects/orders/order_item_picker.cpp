#include "projects/orders/order_item_picker.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/money_text.h"
#include "ui/remote_image.h"
#include "ui/plain_label.h"

namespace {

// Commits every keystroke, so the highlight, the amount and the order follow
// the quantity at once.
class OrderPickerLiveDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            connect(line, &QLineEdit::textEdited, this, [this, line] {
                auto *self = const_cast<OrderPickerLiveDelegate *>(this);
                Q_EMIT self->commitData(line);
            });
        }
        return editor;
    }
};

constexpr int OrderPickerCardBatch = 30;

} // namespace

vx::orders::OrderItemPicker::OrderItemPicker(OrderPickerModel::Mode mode, QList<OrderMatHangModel> catalogue,
                                             const QList<OrderChiTietModel> &lines, QWidget *parent)
    : QDialog(parent)
    , m_model(new OrderPickerModel(mode, this))
{
    setObjectName(QStringLiteral("orderItemPicker"));
    setWindowTitle(QStringLiteral("Thêm vật tư"));
    if (parent)
        resize(parent->window()->size());
    m_model->reset(std::move(catalogue), lines);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setStyleSheet(QStringLiteral("background:#1E88E5;"));
    auto *barRow = new QHBoxLayout(bar);
    auto *close = new QPushButton(QStringLiteral("✕"), bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("color:white;font-size:18px;border:none;"));
    barRow->addWidget(close);
    auto *title = vx::ui::plainLabel(QStringLiteral("Thêm vật tư"), bar);
    title->setStyleSheet(QStringLiteral("color:white;font-size:20px;"));
    barRow->addWidget(title, 1);
    m_save = new QPushButton(QStringLiteral("LƯU"), bar);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton{background:#43A047;color:white;font-weight:bold;border:none;border-radius:4px;padding:6px 16px;}"));
    barRow->addWidget(m_save);
    column->addWidget(bar);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm vật tư"));
    m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 4);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    if (mode == OrderPickerModel::Mode::Table) {
        m_table = new QTableView(this);
        m_table->setObjectName(QStringLiteral("pickerTable"));
        m_table->setModel(m_model);
        m_table->setItemDelegate(new OrderPickerLiveDelegate(m_table));
        m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
        m_table->setWordWrap(true);
        m_table->setTextElideMode(Qt::ElideRight);
        m_table->verticalHeader()->hide();
        m_table->horizontalHeader()->setSectionResizeMode(OrderPickerModel::Name, QHeaderView::Stretch);
        m_table->setColumnWidth(OrderPickerModel::Quantity, 90);
        m_table->setColumnWidth(OrderPickerModel::Note, 160);
        m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().lineSpacing() * 3 + 8);
        column->addWidget(m_table, 1);
        connect(m_search, &QLineEdit::textChanged, m_model, &OrderPickerModel::setSearchText);
    } else {
        auto *countRow = new QHBoxLayout;
        countRow->setContentsMargins(12, 0, 12, 0);
        m_count = vx::ui::plainLabel({}, this);
        m_count->setObjectName(QStringLiteral("countLabel"));
        m_count->setStyleSheet(QStringLiteral("color:#757575;font-style:italic;"));
        countRow->addWidget(m_count, 1);
        m_reload = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Tải lại"), this);
        m_reload->setObjectName(QStringLiteral("reloadButton"));
        countRow->addWidget(m_reload);
        column->addLayout(countRow);
        m_cardArea = new QScrollArea(this);
        m_cardArea->setWidgetResizable(true);
        m_cardArea->setFrameShape(QFrame::NoFrame);
        m_cardContent = new QWidget;
        m_cardColumn = new QVBoxLayout(m_cardContent);
        m_cardColumn->setContentsMargins(12, 4, 12, 12);
        m_cardColumn->addStretch(1);
        m_cardArea->setWidget(m_cardContent);
        column->addWidget(m_cardArea, 1);
        m_emptyBox = new QWidget(this);
        auto *emptyColumn = new QVBoxLayout(m_emptyBox);
        auto *icon = vx::ui::plainLabel({}, m_emptyBox);
        icon->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(64, 64));
        icon->setAlignment(Qt::AlignCenter);
        emptyColumn->addStretch(1);
        emptyColumn->addWidget(icon);
        m_emptyText = vx::ui::plainLabel({}, m_emptyBox);
        m_emptyText->setObjectName(QStringLiteral("emptyText"));
        m_emptyText->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(m_emptyText);
        emptyColumn->addStretch(1);
        column->addWidget(m_emptyBox, 1);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_model->setSearchText(text);
            refreshCards();
        });
        connect(m_reload, &QPushButton::clicked, this, [this] { m_search->clear(); });
        connect(m_cardArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (value >= m_cardArea->verticalScrollBar()->maximum() - 200)
                buildMoreCards();
        });
        connect(m_model, &OrderPickerModel::entryChanged, this, &OrderItemPicker::updateCard);
        refreshCards();
    }
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &OrderItemPicker::saveRequested);
}

void vx::orders::OrderItemPicker::refreshCards()
{
    for (const QPointer<QWidget> &c : m_cards)
        delete c.data();
    m_cards.clear();
    const int shown = m_model->shownCount(), all = m_model->catalogueSize();
    m_count->setText(QStringLiteral("Hiển thị: %1/%2 vật tư").arg(shown).arg(all));
    m_reload->setVisible(shown == 0 && all > 0);
    m_emptyText->setText(all == 0 ? QStringLiteral("Không có vật tư nào. Vui lòng thêm vật tư trước.")
                                  : QStringLiteral("Không tìm thấy vật tư phù hợp."));
    m_emptyBox->setVisible(shown == 0);
    m_cardArea->setVisible(shown > 0);
    buildMoreCards();
}

void vx::orders::OrderItemPicker::buildMoreCards()
{
    const int from = int(m_cards.size());
    const int to = std::min(m_model->shownCount(), from + OrderPickerCardBatch);
    for (int row = from; row < to; ++row) {
        QWidget *card = makeCard(m_model->catalogueIndexAt(row));
        m_cardColumn->insertWidget(m_cardColumn->count() - 1, card);
        m_cards.emplace_back(card);
        updateCard(m_model->catalogueIndexAt(row));
    }
}

QWidget *vx::orders::OrderItemPicker::makeCard(int i)
{
    const OrderMatHangModel &it = m_model->item(i);
    const OrderPickerModel::Entry &e = m_model->entry(i);
    auto *card = new QFrame(m_cardContent);
    card->setObjectName(QStringLiteral("itemCard"));
    card->setProperty("catalogueIndex", i);
    auto *row = new QHBoxLayout(card);
    if (it.hinhAnh && it.hinhAnh->startsWith(QLatin1String("assets/"))) {
        auto *picture = vx::ui::plainLabel({}, card);
        picture->setFixedSize(56, 56);
        picture->setStyleSheet(QStringLiteral("border:1px solid #BDBDBD;"));
        const QPixmap pixmap(QStringLiteral(":/") + *it.hinhAnh);
        if (pixmap.isNull())
            picture->setPixmap(style()->standardIcon(QStyle::SP_DialogNoButton).pixmap(32, 32));
        else
            picture->setPixmap(pixmap.scaled(54, 54, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture->setAlignment(Qt::AlignCenter);
        row->addWidget(picture, 0, Qt::AlignTop);
    } else if (it.hinhAnh && !it.hinhAnh->isEmpty()) {
        auto *picture = new vx::ui::RemoteImageView(card);
        picture->setFixedSize(56, 56);
        picture->setFit(vx::ui::RemoteImageView::Fit::Cover);
        picture->setStyleSheet(QStringLiteral("border:1px solid #BDBDBD;"));
        picture->setAddress(*it.hinhAnh);
        row->addWidget(picture, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    auto *name = vx::ui::plainLabel(it.ten, card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setWordWrap(true);
    texts->addWidget(name);
    texts->addWidget(vx::ui::plainLabel(QStringLiteral("Đơn vị: ") + it.donVi, card));
    texts->addWidget(vx::ui::plainLabel(QStringLiteral("Đơn giá: ") + vx::moneyText(it.donGia.value_or(0)), card));
    if (it.phanLoai)
        texts->addWidget(vx::ui::plainLabel(QStringLiteral("Phân loại: ") + *it.phanLoai, card));
    auto *amount = vx::ui::plainLabel({}, card);
    amount->setObjectName(QStringLiteral("amountLabel"));
    amount->setStyleSheet(QStringLiteral("color:#1B5E20;font-weight:bold;"));
    texts->addWidget(amount);
    auto *inputs = new QHBoxLayout;
    auto *qty = new QLineEdit(e.quantityText, card);
    qty->setObjectName(QStringLiteral("quantityField"));
    qty->setPlaceholderText(QStringLiteral("Số lượng"));
    inputs->addWidget(qty);
    auto *pays = new QCheckBox(QStringLiteral("Khách trả"), card);
    pays->setObjectName(QStringLiteral("paysBox"));
    pays->setChecked(e.customerPays);
    inputs->addWidget(pays);
    texts->addLayout(inputs);
    auto *note = new QLineEdit(e.note, card);
    note->setObjectName(QStringLiteral("noteField"));
    note->setPlaceholderText(QStringLiteral("Ghi chú"));
    texts->addWidget(note);
    row->addLayout(texts, 1);
    connect(qty, &QLineEdit::textEdited, this, [this, i](const QString &t) { m_model->setQuantityText(i, t); });
    connect(pays, &QCheckBox::toggled, this, [this, i](bool on) { m_model->setCustomerPays(i, on); });
    connect(note, &QLineEdit::textEdited, this, [this, i](const QString &t) { m_model->setNote(i, t); });
    return card;
}

void vx::orders::OrderItemPicker::updateCard(int i)
{
    for (const QPointer<QWidget> &c : m_cards) {
        if (!c || c->property("catalogueIndex").toInt() != i)
            continue;
        const OrderPickerModel::Entry &e = m_model->entry(i);
        c->setStyleSheet(e.chosen() ? QStringLiteral("QFrame#itemCard{background:#E8F5E9;border-radius:8px;}")
                                    : QStringLiteral("QFrame#itemCard{background:white;border-radius:8px;}"));
        if (auto *amount = c->findChild<QLabel *>(QStringLiteral("amountLabel"))) {
            amount->setVisible(e.chosen());
            amount->setText(QStringLiteral("Thành tiền: ") + vx::moneyText(m_model->amountOf(i)));
        }
    }
}
