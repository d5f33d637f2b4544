/*
 * Moves a batch of goods to a shelf: a dialog loads the batches on offer, a searchable list paints
 * them as cards, and a confirmation sends the chosen one. A tap goes from the delegate's signal
 * through the list's callback to the confirmation, which closes both dialogs and then hands the
 * move to the screen. The move therefore runs on after the dialogs are gone. When the server
 * accepts it, the local row is changed first and the floor is reloaded second. The m_moving flag
 * refuses another move until the running one has ended.
 */
#include "hotel/warehouse/hs_kho2_transfer.h"
#include "core/number_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "hotel/warehouse/hs_kho2_detail.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "hotel/warehouse/warehouse_ops.h"
#include "ui/plain_label.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/search_icon.h"

Q_DECLARE_LOGGING_CATEGORY(lcWarehouseMap)

namespace vx::warehouse {

using vx::data::LoHangModel;

namespace {
const QColor Gold(0xD4, 0xAF, 0x37);
const QColor FailRed(0xD3, 0x2F, 0x2F);

// A missing quantity is shown as zero, both on the card badge and in the confirmation.
QString wholeCount(const std::optional<double> &q)
{
    return vx::numtext::wholePartText(q.value_or(0)) + QStringLiteral(" sản phẩm");
}

} // namespace

// A place without a tangKe reads as "Chung". Otherwise both parts are shown: ke "A" with tangKe
// "2" gives "Kệ A - 2", and a missing ke leaves its part blank.
QString transferTargetText(const Location &target)
{
    if (!target.tangKe)
        return QStringLiteral("Chung");
    return QStringLiteral("Kệ ") + target.ke.value_or(QString()) + QStringLiteral(" - ") + *target.tangKe;
}

// ---------------------------------------------------------------- the list

TransferCard transferCard(const LoHangModel &b, const QString &query)
{
    // Gathers the texts of one card in one place, so paint only has to lay them out. It is called
    // again on each paint, which is how a new query reaches the highlighting.
    TransferCard c;
    c.code = highlightRuns(b.maHangID.value_or(QStringLiteral("N/A")), query);
    c.batch = highlightRuns(b.loHangID.value_or(QStringLiteral("N/A")), query);
    c.quantity = wholeCount(b.soLuongHienTai);
    c.place = b.khuVucKhoID ? QStringLiteral("Vị trí ") + *b.khuVucKhoID : QStringLiteral("N/A");
    c.received = dateText(b.ngayNhap);
    // Without an expiry date shelfLife stays empty, and paint then leaves out that row. cardHeight
    // tests the same date, so the height and the rows agree.
    if (b.hanSuDung)
        c.shelfLife = shelfLifeText(*b.hanSuDung);
    // A query alone is enough here, because the list passes the model only rows that match it.
    c.matched = !query.isEmpty();
    return c;
}

// The shown list holds positions in batches, not copies: 0 and 2 mean the first and third batch.
// Rows and query change inside one reset, so the view never paints new rows with the old
// highlighting.
void TransferListModel::setRows(const QList<LoHangModel> *batches, QList<qsizetype> shown, QString query)
{
    beginResetModel();
    assignRows(batches, std::move(shown));
    m_query = std::move(query);
    endResetModel();
}

// Gives the view just the batch code as plain text. The delegate does not go through here but
// reads the whole batch with batchAt.
QVariant TransferListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    return batchAt(index.row()).loHangID.value_or(QString());
}

namespace {

// These measures are shared by cardHeight, moveRect and paint. A row added to the painting needs
// its height added in cardHeight too, or it runs into the button.
constexpr int TPad = 12;
constexpr int TTitle = 26;
constexpr int TLine = 22;
constexpr int TButton = 34;

// Runs of one line, the matching ones bold on a light gold.
void paintRuns(QPainter *p, const QRectF &area, const QList<TextRun> &runs, const QFont &base, const QColor &colour)
{
    QFont bold = base;
    bold.setBold(true);
    QColor mark = Gold;
    mark.setAlpha(77);
    // Runs are laid side by side, each starting where the one before ended, with bold runs
    // measured in the bold font they are drawn in.
    double x = area.left();
    for (const TextRun &r : runs) {
        const QFont &f = r.match ? bold : base;
        const QFontMetricsF fm(f);
        double w = fm.horizontalAdvance(r.text);
        QString text = r.text;
        // A run that would cross the right edge is shortened to the room left. With the edge at
        // 200 and x at 180, a run 50 wide is elided to fit 20.
        if (x + w > area.right()) {
            text = fm.elidedText(r.text, Qt::ElideRight, std::max(0.0, area.right() - x));
            w = fm.horizontalAdvance(text);
        }
        if (r.match)
            p->fillRect(QRectF(x, area.top(), w, area.height()), mark);
        p->setFont(f);
        p->setPen(colour);
        // The spare pixel and TextDontClip keep the last letter whole when the measured width is a
        // fraction.
        p->drawText(QRectF(x, area.top(), w + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
        x += w;
        if (x >= area.right())
            break;
    }
}

} // namespace

// The lines are batch, place and date received, with a fourth for the expiry date. That makes 12 +
// 26 + 66 + 34 + 12 = 150 without a date and 172 with one. The gap between cards is not included.
int TransferCardDelegate::cardHeight(const LoHangModel &batch)
{
    return TPad + TTitle + TLine * (batch.hanSuDung ? 4 : 3) + TButton + TPad;
}

// Takes the full item rectangle, gap included, and removes the gap itself. QRect's right() and
// bottom() name the last pixel inside, hence the added 1. On a card 400 x 172 at the origin the
// button spans x 238 to 388 and y 130 to 160, which leaves 12 at the right and bottom and 4 below
// the last line.
QRect TransferCardDelegate::moveRect(const QRect &rect)
{
    const QRect card = rect.adjusted(0, 0, 0, -Spacing);
    constexpr int W = 150;
    return { card.right() - TPad - W + 1, card.bottom() - TPad - TButton + 5, W, TButton - 4 };
}

// Uses the same cardHeight that the painting is laid out for, so cards with and without an expiry
// date can differ in height within one list.
QSize TransferCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return kui::cardSizeHint<TransferListModel>(
        index, Spacing, [](const TransferListModel &m, int row) { return cardHeight(m.batchAt(row)); });
}

void TransferCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Another kind of model has no batchAt, so the delegate draws nothing for it.
    const auto *model = qobject_cast<const TransferListModel *>(index.model());
    if (!model)
        return;
    const TransferCard c = transferCard(model->batchAt(index.row()), model->query());
    const QRect card = option.rect.adjusted(0, 0, 0, -Spacing);
    // The view uses one painter for all its items, so the state changed here is put back at the
    // end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(c.matched ? QPen(Gold, 2) : Qt::NoPen);
    p->setBrush(Qt::white);
    p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 8, 8);

    const int left = card.left() + TPad;
    const int width = card.width() - 2 * TPad;
    int y = card.top() + TPad;

    QFont badgeFont = option.font;
    badgeFont.setPixelSize(12);
    // The badge is measured before the title because the title gets only what is left of the line,
    // less a gap of 8.
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(c.quantity) + 16;
    const QRect badge(card.right() - TPad - badgeWidth + 1, y + 2, badgeWidth, 20);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x43, 0xA0, 0x47));
    p->drawRoundedRect(QRectF(badge), 10, 10);
    p->setFont(badgeFont);
    p->setPen(Qt::white);
    p->drawText(badge, Qt::AlignCenter, c.quantity);

    QFont title = option.font;
    title.setPixelSize(15);
    title.setBold(true);
    paintRuns(p, QRectF(left, y, width - badgeWidth - 8, TTitle - 2), c.code, title, QColor(0x2E, 0x7D, 0x32));
    y += TTitle;

    QFont label = option.font;
    label.setPixelSize(13);
    label.setBold(true);
    QFont value = option.font;
    value.setPixelSize(13);
    // The lambda holds y by reference, so each label lands on the line reached so far. y must be
    // moved on only after both the label and its value are drawn.
    const auto labelAt = [&](const QString &text) {
        p->setFont(label);
        p->setPen(QColor(0x61, 0x61, 0x61));
        p->drawText(QRect(left, y, 120, TLine), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    labelAt(QStringLiteral("Mã lô hàng:"));
    paintRuns(p, QRectF(left + 120, y, width - 120, TLine), c.batch, value, QColor(0x21, 0x21, 0x21));
    y += TLine;
    const QList<std::pair<QString, QString>> rows = [&] {
        QList<std::pair<QString, QString>> out { { QStringLiteral("Vị trí hiện tại"), c.place },
            { QStringLiteral("Ngày nhập"), c.received } };
        if (!c.shelfLife.isEmpty())
            out.append({ QStringLiteral("Hạn sử dụng"), c.shelfLife });
        return out;
    }();
    for (const auto &[name, text] : rows) {
        labelAt(name + u':');
        p->setFont(value);
        p->setPen(QColor(0x21, 0x21, 0x21));
        p->drawText(QRect(left + 120, y, width - 120, TLine), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(value).elidedText(text, Qt::ElideRight, width - 120));
        y += TLine;
    }

    // The item rectangle is passed, not card, because moveRect takes the gap off itself and would
    // otherwise take it off twice.
    const QRect move = moveRect(option.rect);
    p->setPen(Qt::NoPen);
    p->setBrush(Gold);
    p->drawRoundedRect(QRectF(move), 6, 6);
    QFont button = option.font;
    button.setPixelSize(13);
    p->setFont(button);
    p->setPen(Qt::white);
    p->drawText(move, Qt::AlignCenter, QStringLiteral("⬆ Chuyển về đây"));
    p->restore();
}

// The test is given the whole item, not moveRect, so the painted button has no hit area of its
// own. The signal carries only the row, and the list turns that into a batch.
bool TransferCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
    const QModelIndex &index)
{
    if (!kui::isCardTap(event, option.rect, Spacing))
        return false;
    Q_EMIT picked(index.row());
    return true;
}

SearchableBatchList::SearchableBatchList(QList<LoHangModel> batches, Locations targets, Confirm confirm,
    QWidget *parent)
    : QWidget(parent), m_batches(std::move(batches)), m_targets(std::move(targets)), m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("batchList"));
    // The lower-cased codes are stored once, so typing does not convert them again. Entry i
    // belongs to batch i, and rebuild depends on that, so neither list may be reordered alone.
    m_keys.reserve(m_batches.size());
    for (const LoHangModel &b : m_batches)
        m_keys.append({ b.maHangID.value_or(QString()).toLower(), b.loHangID.value_or(QString()).toLower() });
    auto *col = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("batchSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm theo mã hàng hoặc mã lô hàng..."));
    vx::ui::addSearchIcon(m_search);
    m_search->setClearButtonEnabled(true);
    col->addWidget(m_search);
    auto *countRow = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("batchCount"));
    m_clearFilter = new QPushButton(QStringLiteral("Xóa bộ lọc"), this);
    m_clearFilter->setObjectName(QStringLiteral("clearFilter"));
    m_clearFilter->setFlat(true);
    countRow->addWidget(m_count, 1);
    countRow->addWidget(m_clearFilter);
    col->addLayout(countRow);

    m_pages = new QStackedWidget(this);
    m_view = kui::cardListView(m_pages, QStringLiteral("transferList"), true);
    m_model = new TransferListModel(m_view);
    auto *delegate = new TransferCardDelegate(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(delegate);
    // The row is checked against the model again before use, and the batch is handed on as a copy,
    // so the callback does not hold a reference into the model's rows. An empty callback makes
    // taps do nothing.
    connect(delegate, &TransferCardDelegate::picked, this, [this](int row) {
        if (m_confirm && row >= 0 && row < m_model->rowCount())
            m_confirm(LoHangModel(m_model->batchAt(row)));
    });
    m_pages->addWidget(m_view);

    m_none = new QWidget(m_pages);
    m_none->setObjectName(QStringLiteral("noMatches"));
    auto *c = new QVBoxLayout(m_none);
    auto *icon = new QLabel(QStringLiteral("🔍"), m_none);
    icon->setAlignment(Qt::AlignCenter);
    c->addWidget(icon);
    // Each call adds one more label below the last, so the order of the calls is the order on the
    // page. The first two are kept because rebuild changes their text.
    const auto line = [&] {
        auto *l = vx::ui::plainLabel(QString(), m_none);
        l->setAlignment(Qt::AlignCenter);
        c->addWidget(l);
        return l;
    };
    m_noneText = line();
    m_noneQuery = line();
    line()->setText(QStringLiteral("Thử tìm kiếm với từ khóa khác"));
    c->addStretch();
    m_pages->addWidget(m_none);
    col->addWidget(m_pages, 1);

    // Typing, the field's own clear button and setSearchText all arrive here, which keeps m_query
    // in step with the field.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        qCInfo(lcWarehouseMap).noquote() << "Search query changed: " + text;
        m_query = text;
        rebuild();
    });
    connect(m_clearFilter, &QPushButton::clicked, this, [this] { setSearchText(QString()); });
    // Fills the model, the count and the right page before anything is typed. It has to be last,
    // since it touches the widgets made above.
    rebuild();
}

void SearchableBatchList::setSearchText(const QString &text)
{
    m_search->setText(text); // the field's signal rebuilds
    // Normally the signal has already set m_query and this is skipped. It matters when the field
    // sent no signal, or holds a text that differs from the one given.
    if (m_query != text) {
        m_query = text;
        rebuild();
    }
}

// Reads back through the model, so the result holds just the filtered batches, in the order they
// are listed.
QList<LoHangModel> SearchableBatchList::shown() const
{
    QList<LoHangModel> out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        out.append(m_model->batchAt(i));
    return out;
}

// Applies m_query to the stored codes and brings the count, the clear button, the visible page and
// the model into line. A match may sit anywhere in either code and ignores case: "ab" finds
// "LAB-12". An empty query lets every batch through.
void SearchableBatchList::rebuild()
{
    const QString q = m_query.toLower();
    QList<qsizetype> passing;
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        if (q.isEmpty() || m_keys[i].first.contains(q) || m_keys[i].second.contains(q))
            passing.append(i);
    m_count->setText(QStringLiteral("Tìm thấy ") + QString::number(passing.size()) + QStringLiteral(" lô hàng"));
    m_clearFilter->setVisible(!m_query.isEmpty());
    if (passing.isEmpty()) {
        // An empty result has two readings: with a query nothing matched and the query is quoted,
        // without one there are no batches at all.
        if (!m_query.isEmpty()) {
            m_noneText->setText(QStringLiteral("Không tìm thấy lô hàng nào"));
            m_noneQuery->setText(QStringLiteral("với từ khóa \"") + m_query + QLatin1Char('"'));
            m_noneQuery->show();
        } else {
            m_noneText->setText(QStringLiteral("Không có lô hàng nào"));
            m_noneQuery->hide();
        }
        m_pages->setCurrentWidget(m_none);
    } else {
        m_pages->setCurrentWidget(m_view);
    }
    // This comes last because it moves passing away, and the count and the page choice above still
    // need it. The model gets the query as typed, not the lower-cased form.
    m_model->setRows(&m_batches, std::move(passing), m_query);
}

// ---------------------------------------------------------------- the dialog

BatchTransferDialog::BatchTransferDialog(HSKho2Screen *screen, QString shelf, Locations targets, QWidget *parent)
    : vx::ui::BarrierDialog(parent), m_screen(screen), m_shelf(std::move(shelf)), m_targets(std::move(targets))
{
    setObjectName(QStringLiteral("batchTransfer"));
    // The dialog takes its size from the window it opens over: 1000 x 700 gives 900 x 560. Without
    // a parent the size is left alone.
    if (QWidget *win = parent ? parent->window() : nullptr)
        resize(int(win->width() * 0.9), int(win->height() * 0.8));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("transferHeader"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#transferHeader { background: #D4AF37; }"));
    auto *head = new QHBoxLayout(band);
    auto *title = vx::ui::plainLabel(QStringLiteral("Chuyển lô hàng về kệ ") + m_shelf, band);
    title->setObjectName(QStringLiteral("transferTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 17px;"));
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("closeTransfer"));
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(QStringLiteral("color: white; border: none; font-size: 18px;"));
    head->addWidget(title, 1);
    head->addWidget(close);
    col->addWidget(band);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    m_body = new QStackedWidget(this);
    auto *wait = new QWidget(m_body);
    auto *waitCol = new QVBoxLayout(wait);
    waitCol->addWidget(new vx::ui::BusyRing(36, wait), 0, Qt::AlignCenter);
    m_body->addWidget(wait);
    col->addWidget(m_body, 1);
    // The loading starts once m_body exists, because the coroutine runs straight away up to its
    // first wait and later puts its result page there.
    vx::detach(load());
}

QCoro::Task<> BatchTransferDialog::load()
{
    // The dialog can be closed and destroyed during the wait. No member may be touched after it
    // until self has been tested.
    QPointer<BatchTransferDialog> self(this);
    QPointer<HSKho2Screen> screen = m_screen;
    if (!screen)
        co_return;
    const QString shelf = m_shelf;
    const QList<LoHangModel> batches = co_await screen->fetchAvailableBatchesForTransfer(shelf);
    if (!self)
        co_return;
    // The fetch also returns an empty list when it fails, after logging the error, so this page
    // stands for both cases.
    if (batches.isEmpty()) {
        auto *none = new QWidget(m_body);
        none->setObjectName(QStringLiteral("noMovable"));
        auto *c = new QVBoxLayout(none);
        c->addStretch();
        auto *icon = new QLabel(QStringLiteral("📦"), none);
        icon->setAlignment(Qt::AlignCenter);
        c->addWidget(icon);
        auto *text = new QLabel(QStringLiteral("Không có lô hàng khả dụng để chuyển"), none);
        text->setAlignment(Qt::AlignCenter);
        c->addWidget(text);
        c->addStretch();
        m_body->addWidget(none);
        m_body->setCurrentWidget(none);
        co_return;
    }
    // The list sits inside this dialog and is destroyed with it, so the callback may hold a plain
    // this.
    m_list = new SearchableBatchList(batches, m_targets, [this](const LoHangModel &b) { showConfirmation(b); }, m_body);
    m_body->addWidget(m_list);
    m_body->setCurrentWidget(m_list);
}

// Asks before moving the batch and returns the open question, or null after a notice when there is
// no place to move to.
QDialog *BatchTransferDialog::showConfirmation(const LoHangModel &batch)
{
    if (m_targets.isEmpty()) {
        vx::ui::showNotice(this, QStringLiteral("Không tìm thấy vị trí đích hợp lệ"), true);
        return nullptr;
    }
    // The batch goes to the first target, whatever others are in the list. It is copied, so the
    // move uses the place named in the question even if the list changes.
    const Location target = *m_targets.first();
    auto *dialog = new vx::ui::BarrierDialog(this);
    dialog->setObjectName(QStringLiteral("transferConfirm"));
    auto *col = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Xác nhận chuyển lô hàng"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    col->addWidget(title);
    col->addWidget(new QLabel(QStringLiteral("Bạn có chắc chắn muốn chuyển lô hàng này không?"), dialog));
    auto *box = new QFrame(dialog);
    box->setObjectName(QStringLiteral("confirmBox"));
    box->setStyleSheet(QStringLiteral("#confirmBox { background: #F5F5F5; border-radius: 8px; }"));
    auto *boxCol = new QVBoxLayout(box);
    auto *head = new QLabel(QStringLiteral("Thông tin lô hàng:"), box);
    head->setStyleSheet(QStringLiteral("font-weight: bold;"));
    boxCol->addWidget(head);
    boxCol->addWidget(infoRow(QStringLiteral("Mã hàng"), batch.maHangID.value_or(QStringLiteral("N/A")), box));
    boxCol->addWidget(infoRow(QStringLiteral("Mã lô hàng"), batch.loHangID.value_or(QStringLiteral("N/A")), box));
    boxCol->addWidget(infoRow(QStringLiteral("Số lượng"), wholeCount(batch.soLuongHienTai), box));
    boxCol->addWidget(infoRow(QStringLiteral("Chuyển đến"), transferTargetText(target), box));
    col->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelTransfer"));
    cancel->setFlat(true);
    auto *confirm = new QPushButton(QStringLiteral("Xác nhận chuyển"), dialog);
    confirm->setObjectName(QStringLiteral("confirmTransfer"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #D4AF37; color: white; border: none;"
                                          " border-radius: 6px; padding: 6px 14px; }"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<HSKho2Screen> screen = m_screen;
    // Batch and target are captured by value because they are needed after this function has
    // returned. The screen is held weakly, as it may be gone when the button is pressed.
    connect(confirm, &QPushButton::clicked, this, [this, dialog, confirm, screen, batch, target] {
        // Confirmable once: the answer is taken and the dialog closes before the move is sent.
        if (!confirm->isEnabled())
            return;
        confirm->setEnabled(false);
        dialog->accept();
        // Closes the batch list as well. The move is then started on the screen, whose coroutine
        // does not need this dialog to stay alive.
        accept();
        if (screen)
            vx::detach(screen->transferBatch(batch, target));
    });
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(dialog);
    else
        dialog->show();
    return dialog;
}

// ---------------------------------------------------------------- the screen's side

QWidget *HSKho2Screen::showBatchTransferDialog(const QString &shelf, const Locations &targets)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    // The navigator's window is the parent, and the dialog measures its own size from it.
    auto *dialog = new BatchTransferDialog(this, shelf, targets, nav->window());
    nav->showDialog(dialog);
    return dialog;
}

// Loads the batches of the selected warehouse and keeps those that movableBatches offers for the
// shelf. Errors do not leave this function: they are logged and the caller gets an empty list.
QCoro::Task<QList<LoHangModel>> HSKho2Screen::fetchAvailableBatchesForTransfer(QString shelf)
{
    QPointer<HSKho2Screen> self(this);
    qCInfo(lcWarehouseMap).noquote() << "=== FETCHING AVAILABLE BATCHES ===";
    qCInfo(lcWarehouseMap).noquote() << "Current Aisle: " + shelf;
    qCInfo(lcWarehouseMap).noquote() << "Selected Warehouse: " + m_selectedWarehouse.value_or(QStringLiteral("null"));
    try {
        // This throw is caught further down in the same function, so a missing warehouse ends like
        // a failed load.
        if (!m_selectedWarehouse)
            throw vx::Error(QStringLiteral("No warehouse selected"));
        const QString kho = *m_selectedWarehouse;
        const QList<LoHangModel> all = co_await vx::data::DBHelper::instance().getAllLoHangByKhoID(kho);
        // The screen may have been closed during the query, and m_floorDetails below belongs to
        // it.
        if (!self)
            co_return QList<LoHangModel> {};
        qCInfo(lcWarehouseMap).noquote() << "Total batches in warehouse: " + QString::number(all.size());
        // Logs three batches at the most, as a sample, and the min keeps the index inside a
        // shorter list.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, all.size()); ++i)
            qCInfo(lcWarehouseMap).noquote() << "  " + all[i].loHangID.value_or(QString());
        // One line per batch is built only for a console that shows it.
        QStringList log;
        const bool tracing = lcWarehouseMap().isInfoEnabled();
        const QList<LoHangModel> offered = movableBatches(all, shelf, m_floorDetails, tracing ? &log : nullptr);
        for (const QString &line : log)
            qCInfo(lcWarehouseMap).noquote() << line;
        qCInfo(lcWarehouseMap).noquote() << "Available batches after filtering: " + QString::number(offered.size());
        for (qsizetype i = 0; i < std::min<qsizetype>(5, offered.size()); ++i)
            qCInfo(lcWarehouseMap).noquote() << "  " + offered[i].loHangID.value_or(QString());
        co_return offered;
    } catch (...) {
        qCWarning(lcWarehouseMap).noquote()
            << "Error fetching available batches: " + vx::describeError(std::current_exception());
    }
    co_return QList<LoHangModel> {};
}

// Points the stored batch at its new place. The row is read again and only its place is changed,
// so other fields keep the values they have in the database. The lock is held until the function
// ends and so covers both the reading and the writing. A batch that is not stored is left out
// without an error.
QCoro::Task<> recordTransferLocally(QString loHangID, QString chiTietID)
{
    // After a download of the batches under way has committed, not before.
    const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("lohang"));
    vx::data::DBHelper &db = vx::data::DBHelper::instance();
    std::optional<LoHangModel> stored = co_await db.getLoHangById(loHangID);
    if (!stored)
        co_return;
    stored->khuVucKhoID = chiTietID;
    co_await db.updateLoHang(*stored);
}

QCoro::Task<> HSKho2Screen::transferBatch(LoHangModel batch, Location target)
{
    // One move at a time: the map is reloading after the last one.
    if (m_moving)
        co_return;
    // Both ids are needed for the request. The test stands before any flag is set, so returning
    // here leaves nothing to undo.
    if (!batch.loHangID || !target.chiTietID) {
        notify(QStringLiteral("Thông tin không hợp lệ"), FailRed, 3000);
        co_return;
    }
    QPointer<HSKho2Screen> self(this);
    m_isLoading = true;
    m_moving = true;
    // Clears m_moving and announces it however the coroutine ends, be it by success, failure or an
    // early return. It holds the screen weakly because the screen can be destroyed while the move
    // is running.
    struct Moved {
        QPointer<HSKho2Screen> screen;
        ~Moved()
        {
            if (screen) {
                screen->m_moving = false;
                Q_EMIT screen->movingChanged(false);
            }
        }
    } moved { self };
    Q_EMIT movingChanged(true);
    refresh();
    const QString loHangID = *batch.loHangID;
    const QString chiTietID = *target.chiTietID;
    qCInfo(lcWarehouseMap).noquote() << "=== TRANSFER BATCH REQUEST ===";
    qCInfo(lcWarehouseMap).noquote() << "Method: POST" << "batch" << loHangID << "target" << chiTietID
                                     << "item" << batch.maHangID.value_or(QString()) << "shelf"
                                     << target.ke.value_or(QString()) << target.tangKe.value_or(QString());
    QString message;
    bool success = false;
    // The move and the local row that follows it: the program does not end
    // between them, or the next issue would post the old shelf back.
    std::optional<vx::RunningWrite> running(std::in_place);
    try {
        const vx::http::Response response = co_await postTransfer(loHangID, chiTietID);
        qCInfo(lcWarehouseMap).noquote() << "=== TRANSFER BATCH RESPONSE ===" << response.status;
        // Only 200 counts as done. Another status, 204 included, takes the branch that shows the
        // number and the reply.
        if (response.status == 200) {
            qCInfo(lcWarehouseMap).noquote() << "Transfer successful, refreshing data...";
            // The local row follows the move at once: a later issue posts the
            // whole row and would otherwise send the old place back.
            try {
                co_await recordTransferLocally(loHangID, chiTietID);
            } catch (...) {
                qCWarning(lcWarehouseMap).noquote()
                    << "Local batch not moved: " + vx::describeError(std::current_exception());
            }
            // The request and the local write are finished here, and the reload that follows need
            // not keep the program from ending.
            running.reset();
            // A screen closed meanwhile has no floor to reload.
            if (!self)
                co_return;
            if (!m_selectedFloor)
                throw vx::Error(QStringLiteral("No floor selected"));
            // The floor is copied out of the member before the wait that follows.
            const QString floor = *m_selectedFloor;
            co_await loadFloorDetails(floor);
            success = true;
            message = QStringLiteral("Đã chuyển lô hàng thành công");
        } else {
            qCWarning(lcWarehouseMap).noquote() << "Transfer failed with status: " + QString::number(response.status);
            message = QStringLiteral("Lỗi chuyển lô hàng: ") + QString::number(response.status)
                + QStringLiteral("\nPhản hồi: ") + response.text();
        }
    } catch (...) {
        // The exception is taken once, because both its text and the heading of the message are
        // made from it.
        const auto error = std::current_exception();
        const QString text = vx::describeError(error);
        qCWarning(lcWarehouseMap).noquote() << "=== TRANSFER BATCH ERROR ===" << text;
        message = transferFailureHeading(error) + QStringLiteral(": ") + text;
    }
    // The waits above may have outlasted the screen, and everything below uses its members.
    if (!self)
        co_return;
    // The loading state is cleared before the redraw so that the redraw shows it. m_moving is
    // still set here and is cleared only when moved is destroyed, after the message.
    m_isLoading = false;
    refresh();
    notify(message, success ? QColor(0x43, 0xA0, 0x47) : FailRed, 3000);
}

} // namespace vx::warehouse
