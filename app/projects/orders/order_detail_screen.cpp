/*
 * Shows one order with its lines and carries out the actions that its side and status allow.
 * loadOrderDetails reads the order and its lines from the local database, and redraw builds the
 * page anew from those members. A write goes to the backend first and reaches the local tables
 * once that has answered 200. Such work continues when the screen closes, which is why the
 * coroutines hold a guarded pointer to it. ActionScope and a shared set of order ids keep header
 * actions on one order from overlapping across open screens.
 */
#include "projects/orders/order_detail_screen.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QWheelEvent>
#include <memory>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/money_text.h"
#include "core/running_writes.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "projects/card_list.h"
#include "projects/orders/order_item_picker.h"
#include "projects/orders/order_lines.h"
#include "projects/orders/order_store.h"
#include "projects/orders/order_ui.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/remote_image.h"
#include "ui/write_guard.h"

Q_LOGGING_CATEGORY(lcOrderDetail, "vx.orders.detail")

using vx::orders::OrderDetailScreen;

namespace {

QString orderDetailText(const std::optional<QString> &t) { return t.value_or(QString()); }

// SP_CustomBase stands for no icon, and an empty colour leaves the platform's own button look. The
// object name matters beyond styling: button() finds buttons by it, and HeaderActionButtons
// selects by it.
QPushButton *orderDetailButton(const QString &name, const QString &text, const QString &colour, QWidget *parent,
                               QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(icon));
    if (!colour.isEmpty())
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:4px;"
                                        "padding:6px 12px;}QPushButton:disabled{background:#BDBDBD;}")
                             .arg(colour));
    return b;
}

// Orders whose send, header edit, deletion or decision is on its way, and the
// detail screens now open.
QSet<QString> &ordersInFlight()
{
    // One set for the whole process, created at first use. An id stays in it for as long as the
    // ActionScope of that order lives. It has no lock of its own, so use it from the GUI thread.
    static QSet<QString> ids;
    return ids;
}

QList<QPointer<vx::orders::OrderDetailScreen>> &openOrderScreens()
{
    // Guarded pointers, so an entry turns null instead of dangling once its screen is gone. The
    // screen's constructor adds the entry and its destructor takes it out.
    static QList<QPointer<vx::orders::OrderDetailScreen>> screens;
    return screens;
}

// The names of the buttons that act on the order as a whole. Those for adding, copying and
// removing lines are not in it, so holdActions and updateActionButtons leave them alone. A new
// header action has to be listed here, or it stays enabled while another one runs.
const QStringList HeaderActionButtons{QStringLiteral("editButton"), QStringLiteral("sendButton"),
                                      QStringLiteral("deleteButton"), QStringLiteral("approveButton"),
                                      QStringLiteral("rejectButton")};

const QString OrderBlue = QStringLiteral("#1E88E5");
const QString OrderRed = QStringLiteral("#E53935");
const QString OrderGreen = QStringLiteral("#43A047");

} // namespace

namespace vx::orders::detail_lines {

// The order's lines as painted cards of one list as tall as its cards: the
// page scrolls them with the header above, as it did when each line was a
// widget, and a picture is fetched once its card is first drawn.
class LinesList final : public vx::projects::PaintedRowsView {
public:
    static constexpr int Picture = 60;
    static constexpr int Gap = 8;

    // Sizes are worked out once, from the style and font in force now, and the widget is fixed to
    // the sum of its rows. m_lines isn't changed afterwards: redraw builds a new list when the
    // order's lines change.
    LinesList(QList<OrderChiTietModel> lines, QWidget *parent)
        : PaintedRowsView(parent)
        , m_lines(std::move(lines))
    {
        setObjectName(QStringLiteral("orderLines"));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The page keeps the keys: arrows and page keys scroll it as before.
        setFocusPolicy(Qt::NoFocus);
        rowTaps = false; // a line's card has no action
        m_margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
        // A style may report a negative layout spacing to say that it has no single value.
        // Clamping to 0 keeps that from shrinking the heights and offsets computed below.
        m_hSpacing = std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
        m_vSpacing = std::max(0, style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
        m_bold = font();
        m_bold.setBold(true);
        // The larger of the two heights serves each row of text, because the title is drawn bold
        // and the others in the normal font.
        m_lineHeight = std::max(QFontMetrics(font()).height(), QFontMetrics(m_bold).height());
        // The gap belongs to the row, below its card, and the last row has none: with cards of 78
        // pixels, three rows take 86 + 86 + 78 = 250.
        rowHeight = [this](int row, int) { return cardHeight(row) + (row + 1 < int(m_lines.size()) ? Gap : 0); };
        paintRow = [this](QPainter &p, int row, const QRect &rect, bool) { paintCard(p, row, rect); };
        rowText = [this](int row) { return cardTexts(row).join(QLatin1Char('\n')); };
        setRowCount(int(m_lines.size()));
        // This has to follow the metrics and callbacks above, as rowHeight uses them. rowHeight
        // ignores its second argument, so 0 will do.
        int total = 0;
        for (int r = 0; r < int(m_lines.size()); ++r)
            total += rowHeight(r, 0);
        setFixedHeight(total);
    }

    // Pictures follow the catalogue, also when it comes after the lines.
    void setCatalogue(const QList<OrderMatHangModel> &catalogue)
    {
        // The first entry wins when an id occurs twice. An item without a picture is stored as an
        // empty string, which paintPicture treats like an id that isn't in the catalogue. m_scaled
        // and m_shots are kept, since they are keyed by picture address and not by item.
        m_pictures.clear();
        for (const OrderMatHangModel &it : catalogue)
            if (!m_pictures.contains(it.itemId))
                m_pictures.insert(it.itemId, it.hinhAnh.value_or(QString()));
        viewport()->update();
    }

protected:
    void wheelEvent(QWheelEvent *event) override { event->ignore(); } // the page scrolls

private:
    enum class Shot { Loading, Loaded, Failed };

    // Title, the lines under it, then the amount.
    QStringList cardTexts(int row) const
    {
        // paintCard relies on this order: the first entry is drawn bold, the last is the amount at
        // the right edge, and those between fill the rows. An optional entry added here must be
        // counted in textCount too, or the card's height no longer fits its rows.
        const OrderChiTietModel &line = m_lines.at(row);
        QStringList out{line.ten.value_or(QStringLiteral("Chưa có tên")),
                        QStringLiteral("Số lượng: ") + vx::decimalText(line.soLuong.value_or(0.0)) + QLatin1Char(' ')
                            + line.donVi.value_or(QString()),
                        QStringLiteral("Đơn giá: ") + vx::moneyText(line.donGia.value_or(0))};
        if (line.phanLoai)
            out << QStringLiteral("Phân loại: ") + *line.phanLoai;
        if (line.ghiChu)
            out << QStringLiteral("Ghi chú: ") + *line.ghiChu;
        if (line.khachTra)
            out << QStringLiteral("Khách trả: Có");
        out << vx::moneyText(line.thanhTien.value_or(0));
        return out;
    }
    int textCount(int row) const
    {
        // Title, quantity and unit price are on each card. The amount isn't counted, as it stands
        // beside the column and not in it. A line with a kind and a note but no khachTra gives 3 +
        // 1 + 1 + 0 = 5.
        const OrderChiTietModel &line = m_lines.at(row);
        return 3 + (line.phanLoai ? 1 : 0) + (line.ghiChu ? 1 : 0) + (line.khachTra ? 1 : 0);
    }
    int cardHeight(int row) const
    {
        // The picture's size is the lower bound. With margin 9, spacing 6 and a text height of 16,
        // three rows need 3 * 16 + 2 * 6 = 60, so the card is 60 + 18 = 78 high; five rows need 80
        // + 24 = 104 and make it 122.
        const int n = textCount(row);
        return 2 * m_margin + std::max(Picture, n * m_lineHeight + (n - 1) * m_vSpacing);
    }

    void paintCard(QPainter &p, int row, const QRect &rect)
    {
        // The row's rect includes the gap, so the card takes its height from cardHeight and the
        // strip below it stays unpainted.
        const QRect card(rect.left(), rect.top(), rect.width(), cardHeight(row));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(card), 8, 8);
        const QRect inner = card.adjusted(m_margin, m_margin, -m_margin, -m_margin);
        paintPicture(p, row, QRect(inner.topLeft(), QSize(Picture, Picture)));

        const QStringList texts = cardTexts(row);
        const QString amount = texts.last();
        const int amountWidth = QFontMetrics(m_bold).horizontalAdvance(amount);
        // QRect::right() is left + width - 1, so the + 1 makes the amount end on the last pixel
        // column inside the margin. The amount gets its full width first, and the text rows share
        // what is left.
        const QRect amountRect(inner.right() - amountWidth + 1, inner.top(), amountWidth, inner.height());
        p.setFont(m_bold);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(amountRect, Qt::AlignRight | Qt::AlignVCenter, amount);

        // The text lines share the card's height as a column of labels does.
        const int n = int(texts.size()) - 1;
        const int left = inner.left() + Picture + m_hSpacing;
        // A wide amount in a narrow window would otherwise give a negative width.
        const int width = std::max(0, amountRect.left() - m_hSpacing - left);
        // When the picture decides the height, the spare pixels are spread over the rows: three
        // rows in an inner height of 60 with spacing 6 get (60 - 12) / 3 = 16 each. cardTexts
        // gives at least four entries, so n is never zero.
        const int slot = (inner.height() - (n - 1) * m_vSpacing) / n;
        for (int i = 0; i < n; ++i) {
            p.setFont(i == 0 ? m_bold : font());
            const QRect r(left, inner.top() + i * (slot + m_vSpacing), width, slot);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(texts.at(i), Qt::ElideRight, width));
        }
    }

    void paintPicture(QPainter &p, int row, const QRect &box)
    {
        const std::optional<QString> &itemId = m_lines.at(row).itemID;
        if (!itemId)
            return; // an empty box
        // An id that isn't in the catalogue yields an empty string and ends at the last greyBox
        // call, as does an address with neither of the two prefixes.
        const QString picture = m_pictures.value(*itemId);
        const auto greyBox = [&](QStyle::StandardPixmap icon) {
            p.fillRect(box, QColor(0xEE, 0xEE, 0xEE));
            const QPixmap mark = style()->standardIcon(icon).pixmap(Picture / 2, Picture / 2);
            // The centre of a box with an even side is rounded to the top left, which the last
            // offset makes up for: in a box from 0 to 59 the centre is 29, and a mark 30 pixels
            // wide starts at 29 - 15 + 1 = 15, leaving 15 on either side.
            p.drawPixmap(box.center() - QPoint(mark.width() / 2, mark.height() / 2) + QPoint(1, 1), mark);
        };
        // Painting drives the download: remoteShot starts it the first time this address is drawn,
        // and the box shows a ring until fetch stores a result and asks for a repaint.
        if (picture.startsWith(QLatin1String("http"))) {
            const Shot shot = remoteShot(picture);
            if (shot == Shot::Loaded) {
                p.drawPixmap(box.topLeft(), m_scaled.value(picture));
            } else if (shot == Shot::Failed) {
                p.fillRect(box, QColor(0xEE, 0xEE, 0xEE));
                p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 2));
                p.setBrush(Qt::NoBrush);
                const double d = 28.0 * 0.8;
                QRectF mark(0, 0, d, d);
                mark.moveCenter(QRectF(box).center());
                p.drawRect(mark);
                p.drawLine(mark.topLeft(), mark.bottomRight());
            } else {
                p.fillRect(box, QColor(0xEE, 0xEE, 0xEE));
                p.setPen(QPen(QColor(0x21, 0x96, 0xF3), 3));
                p.setBrush(Qt::NoBrush);
                QRectF ring(0, 0, 24, 24);
                ring.moveCenter(QRectF(box).center());
                // QPainter takes angles in sixteenths of a degree, anticlockwise from three
                // o'clock. This arc starts at the top and covers 270 degrees clockwise, leaving
                // the upper left quarter open.
                p.drawArc(ring, 90 * 16, -270 * 16);
            }
            return;
        }
        if (picture.startsWith(QLatin1String("assets/"))) {
            // A bundled picture is loaded and scaled once. One that can't be loaded is kept as a
            // null pixmap, so later paints draw the warning icon without trying the resource
            // again.
            auto found = m_scaled.find(picture);
            if (found == m_scaled.end()) {
                const QPixmap pixmap(QStringLiteral(":/") + picture);
                found = m_scaled.insert(picture, pixmap.isNull() ? QPixmap() : cover(pixmap.toImage()));
            }
            if (found->isNull())
                greyBox(QStyle::SP_MessageBoxWarning);
            else
                p.drawPixmap(box.topLeft(), *found);
            return;
        }
        greyBox(QStyle::SP_DialogNoButton);
    }

    static QPixmap cover(const QImage &image)
    {
        // Scales until both sides reach at least 60, then cuts from the top left corner: an image
        // of 300 by 200 becomes 90 by 60 and loses its right 30 columns. The three callers rule
        // out a null image first.
        return QPixmap::fromImage(image.scaled(Picture, Picture, Qt::KeepAspectRatioByExpanding,
                                               Qt::SmoothTransformation)
                                      .copy(0, 0, Picture, Picture));
    }

    // A web picture's state; its first asking starts the fetch.
    Shot remoteShot(const QString &address)
    {
        // An address keeps its state for the life of this list, so a failed picture isn't asked
        // for again on each repaint. The list built by the next redraw starts without states and
        // tries once more.
        const auto known = m_shots.constFind(address);
        if (known != m_shots.constEnd())
            return *known;
        const QImage cached = vx::ui::cachedRemoteImage(address);
        if (!cached.isNull()) {
            m_scaled.insert(address, cover(cached));
            m_shots.insert(address, Shot::Loaded);
            return Shot::Loaded;
        }
        // Loading has to be recorded before the download starts. Several cards can share one
        // address and each repaint comes through here, so without the entry each of them would
        // start another download.
        m_shots.insert(address, Shot::Loading);
        vx::detach(fetch(QPointer<LinesList>(this), address));
        return Shot::Loading;
    }

    // Static and given a guarded pointer instead of this, because redraw can replace the list
    // while a download is running. An exception from the loader is treated like an empty image,
    // and both end as Failed.
    static QCoro::Task<> fetch(QPointer<LinesList> self, QString address)
    {
        QImage image;
        try {
            image = co_await vx::ui::loadRemoteImage(address);
        } catch (...) {
            image = QImage();
        }
        if (!self)
            co_return;
        if (image.isNull()) {
            self->m_shots.insert(address, Shot::Failed);
        } else {
            self->m_scaled.insert(address, cover(image));
            self->m_shots.insert(address, Shot::Loaded);
        }
        self->viewport()->update();
    }

    QList<OrderChiTietModel> m_lines;
    QHash<QString, QString> m_pictures;
    // Keyed by web address; a Loaded entry goes with a pixmap in m_scaled under the same key.
    // m_scaled also holds the bundled pictures, which have no entry here.
    QHash<QString, Shot> m_shots;
    QHash<QString, QPixmap> m_scaled;
    QFont m_bold;
    int m_lineHeight = 0;
    int m_margin = 9;
    int m_hSpacing = 6;
    int m_vSpacing = 6;
};

} // namespace vx::orders::detail_lines

// One header action of an order, running for as long as this lives: "Gửi",
// "Đồng ý" and "Từ chối" contradict each other, so while one is on its way
// every open screen of the order disables its header buttons; when it ends,
// the other screens of the order read it again.
class OrderDetailScreen::ActionScope final {
public:
    // Create one only after isActionRunning() has returned false, with no wait in between. The set
    // holds an id just once, so if two scopes for one order overlapped, the first to end would
    // free the buttons while the other was still running.
    ActionScope(OrderDetailScreen *starter, QString orderId)
        : m_starter(starter)
        , m_orderId(std::move(orderId))
    {
        // The id goes in before refresh runs, because updateActionButtons reads the set to decide
        // whether the buttons are enabled.
        ordersInFlight().insert(m_orderId);
        refresh(false);
    }
    ~ActionScope()
    {
        // Taken out first, so that refresh enables the buttons again. The destructor runs on each
        // way out of the owning coroutine, by co_return or by exception, also when the starting
        // screen has closed.
        ordersInFlight().remove(m_orderId);
        refresh(true);
    }
    // A copy would take the id out of the set when it died, while the action was still running.
    ActionScope(const ActionScope &) = delete;
    ActionScope &operator=(const ActionScope &) = delete;

private:
    void refresh(bool ended)
    {
        // The loop runs over a copy, so a screen added to or removed from the shared list
        // meanwhile doesn't disturb it.
        const QList<QPointer<OrderDetailScreen>> screens = openOrderScreens();
        for (const QPointer<OrderDetailScreen> &s : screens) {
            if (!s || s->m_orderId != m_orderId)
                continue;
            s->updateActionButtons();
            // The starting screen updates itself; the others hold their own copy of the order and
            // have to fetch the new state. If the starter has closed, m_starter is null and the
            // remaining screens of this order are all reloaded.
            if (ended && s != m_starter)
                vx::detach(s->loadOrderDetails());
        }
    }

    QPointer<OrderDetailScreen> m_starter;
    QString m_orderId;
};

OrderDetailScreen::OrderDetailScreen(QString orderId, Side side, QWidget *parent)
    : QWidget(parent)
    , m_orderId(std::move(orderId))
    , m_side(side)
{
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Chi tiết đơn hàng"), &body);
    m_stack = new QStackedWidget(this);
    auto *busy = new QWidget(m_stack);
    (new QVBoxLayout(busy))->addWidget(new vx::ui::BusyRing(32, busy), 0, Qt::AlignCenter);
    auto *missing = vx::ui::plainLabel(QStringLiteral("Không tìm thấy đơn hàng"), m_stack);
    missing->setObjectName(QStringLiteral("notFoundText"));
    missing->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // redraw selects the first two pages by position, 0 for the busy ring and 1 for the not-found
    // text, so the order of these calls matters. The scroll area is selected by pointer.
    m_stack->addWidget(busy);
    m_stack->addWidget(missing);
    m_stack->addWidget(m_scroll);
    body->addWidget(m_stack, 1);
    // Registered before the loads begin, so an action on another screen of this order reaches this
    // one from the start.
    openOrderScreens().append(QPointer<OrderDetailScreen>(this));
    redraw();
    vx::detach(loadOrderDetails());
    vx::detach(loadAvailableItems());
}

OrderDetailScreen::~OrderDetailScreen()
{
    // The guarded pointers to this screen are cleared only later, by the base class destructor, so
    // its entry is found by comparing addresses. Entries already cleared are dropped in the same
    // pass.
    openOrderScreens().removeIf([this](const QPointer<OrderDetailScreen> &s) { return !s || s.data() == this; });
}

bool OrderDetailScreen::isActionRunning() const { return ordersInFlight().contains(m_orderId); }

vx::ui::WriteGuard OrderDetailScreen::holdActions() const
{
    // Covers the header buttons that exist at this moment. The caller keeps the returned guard in
    // its coroutine, so the buttons are also held while a confirmation is open, a time when the
    // order's id isn't in the in-flight set yet.
    vx::ui::WriteGuard hold;
    for (const QPointer<QPushButton> &b : m_buttons)
        if (b && HeaderActionButtons.contains(b->objectName()))
            hold.add(b);
    return hold;
}

bool OrderDetailScreen::actionsHeld() const
{
    for (const QPointer<QPushButton> &b : m_buttons)
        if (b && HeaderActionButtons.contains(b->objectName()) && vx::ui::isHeld(b))
            return true;
    return false;
}

void OrderDetailScreen::updateActionButtons()
{
    // A held button is skipped, so this can't enable it while a guard still covers it. redraw ends
    // with this call, which disables header buttons that were built anew during a running action.
    const bool free = !isActionRunning();
    for (const QPointer<QPushButton> &b : m_buttons)
        if (b && HeaderActionButtons.contains(b->objectName()) && !vx::ui::isHeld(b))
            b->setEnabled(free);
}

QStringList OrderDetailScreen::visibleButtons() const
{
    QStringList out;
    for (const QPointer<QPushButton> &b : m_buttons)
        if (b)
            out << b->text();
    return out;
}

QPushButton *OrderDetailScreen::button(const QString &objectName) const
{
    for (const QPointer<QPushButton> &b : m_buttons)
        if (b && b->objectName() == objectName)
            return b;
    return nullptr;
}

void OrderDetailScreen::redraw()
{
    // Emptied first and refilled only when an order is shown, so button() and visibleButtons()
    // find nothing while the page is loading, although the previous page still exists inside the
    // scroll area.
    m_buttons.clear();
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (!m_order) {
        m_stack->setCurrentIndex(1);
        return;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);
    column->addWidget(buildHeaderCard(content));

    const QString status = orderDetailText(m_order->trangThai);
    const bool approving = m_side == Side::Approving;
    // The approving side may also change the lines of an order that is sent or unseen, the
    // ordering side only those of a draft. With another status the page has the heading and the
    // cards but no line buttons.
    const bool linesEditable = approving ? (status == StatusDraft || status == StatusSent || status == StatusUnseen)
                                         : status == StatusDraft;
    auto *headingRow = new QHBoxLayout;
    auto *heading = vx::ui::plainLabel(approving ? QStringLiteral("Danh sách vật tư") : QStringLiteral("Danh sách VT:"), content);
    QFont hf = heading->font();
    hf.setPixelSize(18);
    hf.setBold(true);
    heading->setFont(hf);
    headingRow->addWidget(heading);
    headingRow->addStretch(1);
    if (linesEditable) {
        // On the approving side the buttons share the heading's row. The ordering side has one
        // button more and gives them a row of their own, which joins the column below the heading
        // further down.
        auto *buttonsRow = approving ? headingRow : new QHBoxLayout;
        auto *add = orderDetailButton(QStringLiteral("addItemsButton"), QStringLiteral("Thêm"), QString(), content,
                                      QStyle::SP_FileDialogNewFolder);
        connect(add, &QPushButton::clicked, this, [this] { vx::detach(showAddItemDialog()); });
        buttonsRow->addWidget(add);
        m_buttons << add;
        if (!approving) {
            auto *copy = orderDetailButton(QStringLiteral("copyPreviousButton"), QStringLiteral("Như tháng trước"),
                                           QString(), content, QStyle::SP_BrowserReload);
            connect(copy, &QPushButton::clicked, this, [this] { vx::detach(addItemsFromPreviousMonth()); });
            buttonsRow->addWidget(copy);
            m_buttons << copy;
        }
        auto *remove = orderDetailButton(QStringLiteral("removeItemsButton"), QStringLiteral("Xoá"), OrderRed, content,
                                         QStyle::SP_TrashIcon);
        connect(remove, &QPushButton::clicked, this, [this] { showDeleteItemsDialog(); });
        buttonsRow->addWidget(remove);
        m_buttons << remove;
        column->addLayout(headingRow);
        if (!approving) {
            buttonsRow->addStretch(1);
            column->addLayout(buttonsRow);
        }
    } else {
        column->addLayout(headingRow);
    }
    // The lines: painted cards of one list, however many there are.
    auto *lines = new detail_lines::LinesList(m_lines, content);
    // The catalogue may still be empty at this point. m_lineList lets loadAvailableItems hand it
    // over later without building the page again.
    lines->setCatalogue(m_catalogue);
    m_lineList = lines;
    column->addWidget(lines);
    if (m_lines.isEmpty())
        lines->hide(); // no gap below the heading, as without cards
    column->addStretch(1);
    // takeWidget gives the old page back to this code, as setWidget would otherwise delete it on
    // the spot. deleteLater waits for the event loop, so a page whose button is still handling a
    // click isn't destroyed under it.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (old)
        old->deleteLater();
    m_stack->setCurrentWidget(m_scroll);
    updateActionButtons();
}

QWidget *OrderDetailScreen::buildHeaderCard(QWidget *parent)
{
    const OrderModel &o = *m_order;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("headerCard"));
    card->setStyleSheet(QStringLiteral("QFrame#headerCard{background:white;border-radius:8px;}"));
    auto *column = new QVBoxLayout(card);
    const auto addLine = [&](const QString &name, const QString &text) {
        auto *l = vx::ui::plainLabel(text, card);
        l->setObjectName(name);
        l->setWordWrap(true);
        column->addWidget(l);
        return l;
    };
    addLine(QStringLiteral("nameLine"), QStringLiteral("Tên đơn: ") + orderDetailText(o.tenDon));
    addLine(QStringLiteral("departmentLine"), QStringLiteral("Bộ phận: ") + orderDetailText(o.boPhan));
    addLine(QStringLiteral("creatorLine"), QStringLiteral("Người tạo: ") + orderDetailText(o.nguoiDung));
    addLine(QStringLiteral("statusLine"), QStringLiteral("Trạng thái: ") + orderDetailText(o.trangThai));
    addLine(QStringLiteral("dateLine"), QStringLiteral("Ngày tạo: ")
                                             + (o.ngay ? o.ngay->at.toString(QStringLiteral("dd/MM/yyyy")) : QString()));
    // Missing amounts count as 0, and an order exactly on its norm isn't over it. A total of 1200
    // against a norm of 1000 gives an overrun of 200 in bold red; a total of 800 gives -200 in
    // green, since the difference keeps its sign.
    const qint64 total = o.tongTien.value_or(0), norm = o.dinhMuc.value_or(0);
    const bool over = total > norm;
    const QString colour = over ? QStringLiteral("#E53935") : QStringLiteral("#43A047");
    if (m_side == Side::Ordering)
        addLine(QStringLiteral("plainTotalLine"), QStringLiteral("Tổng tiền: ") + vx::moneyText(total));
    auto *overrun = addLine(QStringLiteral("overrunLine"), QStringLiteral("Tổng tiền: %1 (trội: %2)")
                                                                .arg(vx::moneyText(total), vx::moneyText(total - norm)));
    overrun->setStyleSheet(QStringLiteral("color:%1;font-weight:%2;").arg(colour, over ? "bold" : "normal"));
    auto *normLine = addLine(QStringLiteral("normLine"), QStringLiteral("Định mức: ") + vx::moneyText(norm));
    if (m_side == Side::Ordering)
        normLine->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:18px;").arg(colour));
    else
        normLine->setStyleSheet(QStringLiteral("color:%1;font-weight:%2;").arg(colour, over ? "bold" : "normal"));
    if (o.phanLoai)
        addLine(QStringLiteral("kindLine"), QStringLiteral("Phân loại: ") + *o.phanLoai);
    if (o.vanDe)
        addLine(QStringLiteral("issueLine"), QStringLiteral("Vấn đề: ") + *o.vanDe);
    if (o.ghiChu)
        addLine(QStringLiteral("noteLine"), QStringLiteral("Ghi chú: ") + *o.ghiChu);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    const QString status = orderDetailText(o.trangThai);
    // Puts the button into the row and into m_buttons together. One that is missing from m_buttons
    // would be left out when header actions are held or disabled.
    const auto add = [&](QPushButton *b) {
        row->addWidget(b);
        m_buttons << b;
    };
    // Both sides can edit and send a draft, but only the ordering side can delete it. The decision
    // buttons need the approving side and a sent or unseen order. In other cases the row stays
    // empty.
    if (status == StatusDraft) {
        auto *edit = orderDetailButton(QStringLiteral("editButton"), QStringLiteral("Sửa"), QString(), card);
        connect(edit, &QPushButton::clicked, this, [this] { vx::detach(editOrder()); });
        add(edit);
        auto *send = orderDetailButton(QStringLiteral("sendButton"), QStringLiteral("Gửi"), OrderBlue, card);
        connect(send, &QPushButton::clicked, this, [this] { vx::detach(sendOrder()); });
        add(send);
        if (m_side == Side::Ordering) {
            auto *del = orderDetailButton(QStringLiteral("deleteButton"), QStringLiteral("Xoá"), OrderRed, card);
            connect(del, &QPushButton::clicked, this, [this] { vx::detach(deleteOrder()); });
            add(del);
        }
    } else if (m_side == Side::Approving && (status == StatusSent || status == StatusUnseen)) {
        // The status constant serves as the button's text and as the value sent to the backend, so
        // changing it changes both.
        auto *yes = orderDetailButton(QStringLiteral("approveButton"), StatusApproved, OrderGreen, card);
        connect(yes, &QPushButton::clicked, this, [this] { vx::detach(updateOrderStatus(StatusApproved)); });
        add(yes);
        auto *no = orderDetailButton(QStringLiteral("rejectButton"), StatusRejected, OrderRed, card);
        connect(no, &QPushButton::clicked, this, [this] { vx::detach(updateOrderStatus(StatusRejected)); });
        add(no);
    }
    column->addLayout(row);
    return card;
}

QCoro::Task<> OrderDetailScreen::loadOrderDetails()
{
    QPointer<OrderDetailScreen> self(this);
    auto &db = vx::data::DBHelper::instance();
    // A member is replaced only after its read has succeeded and the screen is known to exist. If
    // a read throws, the earlier value stays: a failure on the lines leaves the new order beside
    // the old lines. The page is then still redrawn and detailsLoaded emitted, so the spinner
    // doesn't remain.
    try {
        const auto order = co_await db.getOrderByOrderId(m_orderId);
        if (!self)
            co_return;
        m_order = order;
        const auto lines = co_await db.getOrderChiTietByOrderId(m_orderId);
        if (!self)
            co_return;
        m_lines = lines;
    } catch (...) {
        qCWarning(lcOrderDetail) << "order details:" << vx::describeError(std::current_exception());
        if (!self)
            co_return;
    }
    m_loading = false;
    redraw();
    Q_EMIT detailsLoaded();
}

QCoro::Task<> OrderDetailScreen::loadAvailableItems()
{
    QPointer<OrderDetailScreen> self(this);
    auto &db = vx::data::DBHelper::instance();
    // The ordering side loads the catalogue in the background: it shows no spinner, and a failure
    // is just logged. The pictures reach the cards through setCatalogue, without a redraw.
    if (m_side == Side::Ordering) {
        try {
            const auto items = co_await db.getAllOrderMatHang();
            if (!self)
                co_return;
            m_catalogue = items;
            if (m_lineList)
                m_lineList->setCatalogue(m_catalogue);
        } catch (...) {
            qCWarning(lcOrderDetail) << "catalogue:" << vx::describeError(std::current_exception());
        }
        if (self)
            Q_EMIT itemsLoaded();
        co_return;
    }
    m_loading = true;
    redraw();
    try {
        QList<OrderMatHangModel> items = co_await db.getAllOrderMatHang();
        if (!self)
            co_return;
        // An empty local table is the sign that the catalogue has to be downloaded; otherwise the
        // stored rows are used without asking the server.
        if (items.isEmpty()) {
            notify(this, QStringLiteral("Đang đồng bộ danh sách vật tư từ server..."));
            try {
                // The lock is taken before the download and lasts until the end of this try block,
                // so no other holder of it can change the table between the download and the
                // replacement. The rows are then read back, so the message counts what was stored.
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("ordermathang"));
                const auto fetched = co_await fetchOrderMatHang();
                if (!self)
                    co_return;
                co_await replaceOrderMatHang(fetched);
                items = co_await db.getAllOrderMatHang();
                if (!self)
                    co_return;
                notify(this, QStringLiteral("Đã đồng bộ %1 vật tư thành công").arg(items.size()));
            } catch (...) {
                // The inner catch keeps a failed download apart from a failed read of the local
                // table, which the outer one reports with its own text. The work goes on with an
                // empty catalogue, so the order can still be shown.
                const QString why = vx::describeError(std::current_exception());
                qCWarning(lcOrderDetail) << "catalogue download:" << why;
                if (!self)
                    co_return;
                notify(this, QStringLiteral("Lỗi khi đồng bộ danh sách vật tư: ") + why, NoticeRed);
                items.clear();
            }
        }
        m_catalogue = items;
    } catch (...) {
        const QString why = vx::describeError(std::current_exception());
        qCWarning(lcOrderDetail) << "catalogue:" << why;
        if (!self)
            co_return;
        notify(this, QStringLiteral("Lỗi tải danh sách vật tư: ") + why);
    }
    m_loading = false;
    redraw();
    Q_EMIT itemsLoaded();
}

QCoro::Task<bool> OrderDetailScreen::confirm(QString objectName, QString title, QString text, QString no, QString yes,
                                             QString yesColor)
{
    // Without a navigator the question can't be shown, and the answer counts as no.
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        co_return false;
    auto *dialog = new QDialog(window());
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    auto *heading = vx::ui::plainLabel(title, dialog);
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    auto *body = vx::ui::plainLabel(text, dialog);
    body->setWordWrap(true);
    column->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *noButton = new QPushButton(no, dialog);
    noButton->setObjectName(QStringLiteral("noButton"));
    auto *yesButton = orderDetailButton(QStringLiteral("yesButton"), yes, yesColor, dialog);
    row->addWidget(noButton);
    row->addWidget(yesButton);
    column->addLayout(row);
    // Held outside the dialog and the screen, as either may be gone when the wait ends; nothing
    // after the wait touches a member. It starts as false and only the yes button changes it, so
    // cancelling or closing the dialog counts as no.
    auto answer = std::make_shared<bool>(false);
    connect(noButton, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(yesButton, &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = true;
        dialog->accept();
    });
    const vx::RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
    co_return *answer;
}

QCoro::Task<> OrderDetailScreen::sendOrder()
{
    // Two tests for two stages: isActionRunning sees a request on its way from whichever screen of
    // this order, while actionsHeld sees a confirmation still open on this screen, before anything
    // has been sent.
    if (isActionRunning() || actionsHeld())
        co_return;
    const vx::ui::WriteGuard hold = holdActions();
    QPointer<OrderDetailScreen> self(this);
    if (m_side == Side::Ordering) {
        const bool yes = co_await confirm(
            QStringLiteral("sendConfirm"), QStringLiteral("Xác nhận gửi đơn hàng"),
            QStringLiteral("Bạn có chắc chắn muốn gửi đơn hàng này? Sau khi gửi, bạn sẽ không thể chỉnh sửa đơn hàng nữa."),
            QStringLiteral("Hủy"), QStringLiteral("Xác nhận gửi"), OrderBlue);
        // Tested again because another screen of the same order may have started its own action
        // while the question was open.
        if (!self || !yes || isActionRunning())
            co_return;
    }
    // From here on the work outlives the screen: once the backend holds
    // "Gửi", the local row must say so too.
    const vx::RunningWrite running;
    // Copied into the coroutine, because m_orderId goes with the screen while the local write
    // below still needs it.
    const QString orderId = m_orderId;
    const ActionScope action(this, orderId);
    try {
        nlohmann::ordered_json body;
        body["OrderID"] = orderId.toStdString();
        const int status = co_await postOrderJson(running, "/ordervtgui", body);
        if (status != 200) {
            if (self)
                notify(this, QStringLiteral("Lỗi khi gửi đơn hàng: máy chủ trả về mã %1").arg(status), NoticeRed);
            co_return;
        }
        if (self) {
            // The screen changes as soon as the backend has accepted, before the local write. The
            // rebuilt header no longer has the draft's buttons; on the approving side it shows the
            // decision buttons, which stay disabled until this action ends.
            if (m_order)
                m_order->trangThai = StatusSent;
            redraw();
        }
        const vx::data::ColumnMap values{{QStringLiteral("TrangThai"), StatusSent}};
        {
            // The lock's block holds just the write, so the table is free again before the message
            // is shown.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("orders"));
            co_await vx::data::DBHelper::instance().updateOrder(orderId, values);
        }
        if (self)
            notify(this, QStringLiteral("Đã gửi đơn hàng thành công"));
    } catch (...) {
        qCWarning(lcOrderDetail) << "send:" << vx::describeError(std::current_exception());
        if (self)
            notify(this, QStringLiteral("Lỗi khi gửi đơn hàng"), NoticeRed);
    }
}

QCoro::Task<> OrderDetailScreen::editOrder()
{
    // Opening the dialog sends nothing, so no ActionScope is created here. saveEdit tests for a
    // running action again when the user saves.
    if (!m_order || isActionRunning())
        co_return;
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("editOrderDialog"));
    dialog->setWindowTitle(QStringLiteral("Sửa đơn hàng"));
    auto *column = new QVBoxLayout(dialog);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Sửa đơn hàng"), dialog);
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    column->addWidget(vx::ui::plainLabel(QStringLiteral("Tên đơn: ") + orderDetailText(m_order->tenDon), dialog));
    auto *form = new QFormLayout;
    auto *kind = new QComboBox(dialog);
    kind->setObjectName(QStringLiteral("kindBox"));
    kind->addItems(orderKinds());
    // A kind outside the list gives index -1, which leaves the box blank. The handler below
    // ignores negative indexes, so the blank box can't erase the stored kind.
    kind->setCurrentIndex(int(orderKinds().indexOf(m_order->phanLoai.value_or(QString()))));
    // The working kind is the order's own until one is chosen: a kind that is
    // none of the three shows blank but is kept.
    auto workingKind = std::make_shared<std::optional<QString>>(m_order->phanLoai);
    connect(kind, &QComboBox::currentIndexChanged, dialog, [kind, workingKind](int index) {
        if (index >= 0)
            *workingKind = kind->itemText(index);
    });
    form->addRow(QStringLiteral("Phân loại"), kind);
    auto *issue = new QLineEdit(orderDetailText(m_order->vanDe), dialog);
    issue->setObjectName(QStringLiteral("issueField"));
    form->addRow(QStringLiteral("Vấn đề"), issue);
    auto *note = new QLineEdit(orderDetailText(m_order->ghiChu), dialog);
    note->setObjectName(QStringLiteral("noteField"));
    form->addRow(QStringLiteral("Ghi chú"), note);
    column->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new QPushButton(QStringLiteral("Lưu"), dialog);
    save->setObjectName(QStringLiteral("saveButton"));
    row->addWidget(cancel);
    row->addWidget(save);
    column->addLayout(row);
    QPointer<QDialog> guard(dialog);
    // Taken when the dialog opens, so the save goes by the values the user was shown, even if the
    // order is reloaded meanwhile.
    const bool hadIssue = m_order->vanDe.has_value(), hadNote = m_order->ghiChu.has_value();
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The screen is the context of this connection, so once it is destroyed a press on the button
    // does nothing. The dialog is passed as a guarded pointer because it can be closed while the
    // save is running.
    connect(save, &QPushButton::clicked, this, [this, guard, workingKind, issue, note, hadIssue, hadNote] {
        // A field left empty that had no value stays none.
        vx::detach(saveEdit(guard, *workingKind, (hadIssue || !issue->text().isEmpty()) ? issue->text() : QString(),
                            (hadNote || !note->text().isEmpty()) ? note->text() : QString()));
    });
    nav->showDialog(dialog);
}

QCoro::Task<> OrderDetailScreen::saveEdit(QPointer<QDialog> dialog, std::optional<QString> kind, QString issue,
                                          QString note)
{
    // A second press while the first save is on its way ends here, as the first one's ActionScope
    // keeps the order's id in the set.
    if (isActionRunning())
        co_return;
    QPointer<OrderDetailScreen> self(this);
    const auto orNull = [](const std::optional<QString> &v) {
        return v ? nlohmann::ordered_json(v->toStdString()) : nlohmann::ordered_json();
    };
    // A null string means no value, an empty one a text that was there and has been cleared;
    // isNull tells them apart where isEmpty would not. No value goes out as JSON null and into the
    // table as a null QVariant.
    const std::optional<QString> vanDe = issue.isNull() ? std::nullopt : std::optional<QString>(issue);
    const std::optional<QString> ghiChu = note.isNull() ? std::nullopt : std::optional<QString>(note);
    // One moment for the request, the local row and the shown order, so that the three agree.
    const vx::data::DateTime now{vx::Clock::current().now(), 0};
    const vx::RunningWrite running;
    const QString orderId = m_orderId;
    const ActionScope action(this, orderId);
    try {
        nlohmann::ordered_json body;
        body["OrderID"] = orderId.toStdString();
        body["PhanLoai"] = orNull(kind);
        body["VanDe"] = orNull(vanDe);
        body["GhiChu"] = orNull(ghiChu);
        body["NgayCapNhat"] = now.toIso().toStdString();
        const int status = co_await postOrderJson(running, "/ordervtsua", body);
        if (status != 200) {
            if (self)
                notify(this, QStringLiteral("Lỗi khi cập nhật đơn hàng: máy chủ trả về mã %1").arg(status),
                       NoticeRed);
            co_return;
        }
        const auto variant = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
        const vx::data::ColumnMap values{{QStringLiteral("PhanLoai"), variant(kind)},
                                         {QStringLiteral("VanDe"), variant(vanDe)},
                                         {QStringLiteral("GhiChu"), variant(ghiChu)},
                                         {QStringLiteral("NgayCapNhat"), now.toIso()}};
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("orders"));
            co_await vx::data::DBHelper::instance().updateOrder(orderId, values);
        }
        // The dialog closes after both writes, also when the screen has gone. After a refusal or
        // an error it stays open with what was typed.
        if (dialog)
            dialog->accept();
        if (!self)
            co_return;
        // The shown order is changed in place and not read again, since ActionScope reloads only
        // the other screens of this order.
        if (m_order) {
            m_order->phanLoai = kind;
            m_order->vanDe = vanDe;
            m_order->ghiChu = ghiChu;
            m_order->ngayCapNhat = now;
        }
        redraw();
        notify(this, QStringLiteral("Đã cập nhật đơn hàng"));
    } catch (...) {
        qCWarning(lcOrderDetail) << "edit:" << vx::describeError(std::current_exception());
        if (self)
            notify(this, QStringLiteral("Lỗi khi cập nhật đơn hàng"), NoticeRed);
    }
}

QCoro::Task<> OrderDetailScreen::deleteOrder()
{
    if (isActionRunning() || actionsHeld())
        co_return;
    const vx::ui::WriteGuard hold = holdActions();
    QPointer<OrderDetailScreen> self(this);
    const bool yes = co_await confirm(
        QStringLiteral("deleteConfirm"), QStringLiteral("Xác nhận xoá đơn hàng"),
        QStringLiteral("Bạn có chắc chắn muốn xoá đơn hàng này? Hành động này không thể hoàn tác và tất cả vật tư "
                       "trong đơn sẽ bị xoá."),
        QStringLiteral("Huỷ"), QStringLiteral("Xác nhận xoá"), OrderRed);
    if (!self || !yes || isActionRunning())
        co_return;
    // The delete and its local rows, also when the screen closes meanwhile.
    const vx::RunningWrite running;
    const QString orderId = m_orderId;
    const ActionScope action(this, orderId);
    // The request has a try block of its own: a failure here leaves the local rows alone and is
    // reported differently from a local failure that follows a completed deletion on the backend.
    int status = 0;
    try {
        nlohmann::ordered_json body;
        body["OrderID"] = orderId.toStdString();
        status = co_await postOrderJson(running, "/ordervtxoa", body);
    } catch (...) {
        const QString why = vx::describeError(std::current_exception());
        qCWarning(lcOrderDetail) << "delete:" << why;
        if (self)
            notify(this, QStringLiteral("Lỗi khi xoá đơn hàng: ") + why, NoticeRed);
        co_return;
    }
    if (status != 200) {
        if (self)
            notify(this, QStringLiteral("Lỗi khi xoá đơn hàng từ máy chủ"), NoticeRed);
        co_return;
    }
    // The backend has deleted the order: so does the local table, whether or
    // not the screen is still open.
    bool localOk = true;
    try {
        {
            // One call takes both locks, and they last for the whole deletion, so another holder
            // of these locks doesn't come in between the removal of the lines and that of the
            // order.
            const vx::data::TableLocks locks = co_await vx::data::lockTables(
                { QStringLiteral("orderchitiet"), QStringLiteral("orders") });
            co_await deleteOrderWithLines(orderId);
        }
    } catch (...) {
        qCWarning(lcOrderDetail) << "delete, local:" << vx::describeError(std::current_exception());
        // A local failure doesn't stop the rest: the order no longer exists on the backend, so the
        // screen still closes, with a warning in place of the success message.
        localOk = false;
    }
    if (!self)
        co_return;
    if (localOk)
        notify(this, QStringLiteral("Đã xoá đơn hàng thành công"));
    else
        notify(this, QStringLiteral("Đơn hàng đã xoá từ máy chủ nhưng lỗi khi xoá cơ sở dữ liệu cục bộ"), NoticeOrange);
    if (auto *nav = vx::Navigator::of(this))
        nav->close(nav->routeOf(this));
}

QCoro::Task<> OrderDetailScreen::updateOrderStatus(QString status)
{
    if (isActionRunning() || actionsHeld())
        co_return; // the other decision (or a send) is on its way
    // Unlike sending on the ordering side and deleting, a decision asks for no confirmation. No
    // wait lies between the test above and ActionScope, so approve followed at once by reject
    // sends only the first.
    const vx::ui::WriteGuard hold = holdActions();
    const vx::RunningWrite running;
    QPointer<OrderDetailScreen> self(this);
    const QString orderId = m_orderId;
    const ActionScope action(this, orderId);
    try {
        nlohmann::ordered_json body;
        body["OrderID"] = orderId.toStdString();
        // The same endpoint serves the header edit and the totals; a decision sends just the id
        // and the new status.
        body["TrangThai"] = status.toStdString();
        const int code = co_await postOrderJson(running, "/ordervtsua", body);
        if (code != 200) {
            if (self)
                notify(this, QStringLiteral("Lỗi khi cập nhật trạng thái: máy chủ trả về mã %1").arg(code),
                       NoticeRed);
            co_return;
        }
        const vx::data::ColumnMap values{{QStringLiteral("TrangThai"), status}};
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("orders"));
            co_await vx::data::DBHelper::instance().updateOrder(orderId, values);
        }
        if (!self)
            co_return;
        // The shown status changes only after the backend and the local row have it. After a
        // refusal or an error the order keeps its status on the screen, and the decision can be
        // tried again.
        if (m_order)
            m_order->trangThai = status;
        redraw();
        notify(this, QStringLiteral("Đã cập nhật trạng thái đơn hàng"));
    } catch (...) {
        qCWarning(lcOrderDetail) << "status:" << vx::describeError(std::current_exception());
        if (self)
            notify(this, QStringLiteral("Lỗi khi cập nhật trạng thái"), NoticeRed);
    }
}

QCoro::Task<> OrderDetailScreen::showAddItemDialog()
{
    QPointer<OrderDetailScreen> self(this);
    const bool cards = m_side == Side::Approving;
    // The approving side reads the catalogue afresh at each opening, with the spinner in place of
    // the page, and stops if there is none. When that read fails, the catalogue already in memory
    // is used. The ordering side opens the picker at once with what loadAvailableItems has stored.
    if (cards) {
        m_loading = true;
        redraw();
        try {
            const auto items = co_await vx::data::DBHelper::instance().getAllOrderMatHang();
            if (!self)
                co_return;
            m_catalogue = items;
        } catch (...) {
            qCWarning(lcOrderDetail) << "catalogue:" << vx::describeError(std::current_exception());
            if (!self)
                co_return;
        }
        m_loading = false;
        redraw();
        if (m_catalogue.isEmpty()) {
            notify(this, QStringLiteral("Không thể tải danh sách vật tư. Vui lòng thử lại sau."));
            co_return;
        }
    }
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    auto *picker = new OrderItemPicker(cards ? OrderPickerModel::Mode::Cards : OrderPickerModel::Mode::Table,
                                       m_catalogue, m_lines, window());
    QPointer<OrderItemPicker> guard(picker);
    // Asking to save doesn't close the picker here: saveFromPicker does that when the save has
    // succeeded. It gets a guarded pointer because the picker may be closed while the request is
    // running.
    connect(picker, &OrderItemPicker::saveRequested, this, [this, guard] { vx::detach(saveFromPicker(guard)); });
    nav->showDialog(picker);
}

QCoro::Task<> OrderDetailScreen::saveFromPicker(QPointer<OrderItemPicker> picker)
{
    // One save at a time: a second "LƯU" while one runs would post the same
    // new lines again under new ids.
    if (!picker || m_saving)
        co_return;
    // The lines, their local rows and the total, also when the screen closes meanwhile.
    const vx::RunningWrite running;
    QPointer<OrderDetailScreen> self(this);
    const bool cards = m_side == Side::Approving;
    const QString orderId = m_orderId;
    m_saving = true;
    std::unique_ptr<BusyLayer> busy;
    // The ordering side is covered from here until finish(). The approving side is covered only
    // during the lines' request, once there is something to send.
    if (!cards)
        busy = std::make_unique<BusyLayer>(this);
    // Each way out from here on has to call this, or m_saving stays set and later saves are turned
    // away. With the screen gone it still closes the busy layer but leaves the members alone.
    const auto finish = [&] {
        if (busy)
            busy->close();
        if (self) {
            m_saving = false;
            Q_EMIT operationFinished();
        }
    };
    // Together these three tell how far the save got, which decides what is reloaded, closed and
    // reported below. Lines refused with 500 leave true, false, false; lines stored but the total
    // refused leave true, true, false.
    bool answered = false;    // the lines' request has had its answer
    bool linesStored = false; // ... and it was 200: the lines are on the backend
    bool saved = false;       // ... and so is the total
    int builtCount = 0;
    QString failure;
    try {
        // Built once, before the first wait, and kept in the coroutine, so the request and the
        // local rows use the same lines and uids even if the picker is edited or closed meanwhile.
        const QList<OrderPickerModel::BuiltLine> built = picker->model()->buildLines(orderId);
        builtCount = int(built.size());
        if (built.isEmpty()) {
            finish();
            notify(this, QStringLiteral("Vui lòng nhập số lượng cho ít nhất một vật tư"));
            co_return;
        }
        if (cards)
            busy = std::make_unique<BusyLayer>(this);
        nlohmann::ordered_json body = nlohmann::ordered_json::array();
        for (const auto &b : built)
            body.push_back(lineObject(b.line, b.isUpdate));
        const int status = co_await postOrderJson(running, "/ordervtthemct", body);
        answered = true;
        if (cards && busy)
            busy->close();
        if (status != 200) {
            finish();
            if (self)
                notify(this, QStringLiteral("Lỗi khi lưu: %1").arg(status), NoticeRed);
            co_return;
        }
        // The backend holds the lines: the local table gets them too, also
        // when the screen has closed meanwhile.
        linesStored = true;
        auto &db = vx::data::DBHelper::instance();
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("orderchitiet"));
            // An update goes to the row with the same uid, a new line is inserted. The lock spans
            // the whole loop, so other holders of it see the table before or after these lines,
            // not halfway.
            for (const auto &b : built) {
                if (b.isUpdate)
                    co_await db.updateOrderChiTiet(b.line.uid, b.line.toMap());
                else
                    co_await db.insertOrderChiTiet(b.line);
            }
        }
        // Computed after the local rows have been written, so that the total includes them. The
        // order's own row gets it only once the backend has accepted it.
        const qint64 total = co_await localOrderTotal(orderId);
        const int totalStatus
            = co_await postOrderJson(running, "/ordervtsua", totalObject(orderId, total));
        if (totalStatus == 200) {
            const vx::data::ColumnMap values{{QStringLiteral("TongTien"), total}};
            {
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("orders"));
                co_await db.updateOrder(orderId, values);
            }
            saved = true;
        }
    } catch (...) {
        failure = vx::describeError(std::current_exception());
        qCWarning(lcOrderDetail) << "save lines:" << failure;
    }
    // Done before the screen is tested, because the picker is a child of the window and may still
    // be open after the screen has gone.
    if (saved && picker)
        picker->accept();
    if (!self) {
        finish();
        co_return;
    }
    if (linesStored) {
        // Stored lines come back into the screen and, while the picker stays
        // open, into its entries: a second "LƯU" then updates them instead
        // of adding them again.
        co_await loadOrderDetails();
        if (!self) {
            finish();
            co_return;
        }
        if (!saved && picker)
            picker->model()->adoptLines(m_lines);
    }
    finish();
    if (saved) {
        notify(this, QStringLiteral("Đã lưu %1 vật tư").arg(builtCount));
        co_return;
    }
    if (failure.isNull())
        co_return; // a refused total: the picker stays open without a message
    if (cards) {
        // The top-most dialog goes: the spinner while the lines' request ran
        // (closed above), the picker once it had been answered.
        if (answered && picker)
            picker->reject();
        notify(this, QStringLiteral("Lỗi khi lưu vật tư: ") + failure, NoticeRed);
    } else {
        notify(this, QStringLiteral("Lỗi khi lưu vật tư"), NoticeRed);
    }
}

QCoro::Task<> OrderDetailScreen::addItemsFromPreviousMonth()
{
    // m_loading has two jobs here: it shows the spinner and it turns a second press away. leave()
    // clears it, so each exit with the screen still open has to go through leave().
    if (m_loading)
        co_return;
    QPointer<OrderDetailScreen> self(this);
    m_loading = true;
    redraw();
    const auto leave = [&](const QString &text, std::optional<QColor> colour) {
        m_loading = false;
        redraw();
        if (!text.isEmpty())
            notify(this, text, colour);
        Q_EMIT operationFinished();
    };
    auto &db = vx::data::DBHelper::instance();
    try {
        const auto order = co_await db.getOrderByOrderId(m_orderId);
        if (!self)
            co_return;
        if (!order) {
            leave(QStringLiteral("Không tìm thấy thông tin đơn hàng hiện tại"), std::nullopt);
            co_return;
        }
        // Tested before the search, because an order without a valid date has no month to look
        // back from.
        if (!order->ngay || !order->ngay->isValid()) {
            leave(QStringLiteral("Đơn hàng hiện tại không có ngày"), std::nullopt);
            co_return;
        }
        const auto source = co_await previousMonthSource(*order);
        if (!self)
            co_return;
        if (!source) {
            leave(QStringLiteral("Không tìm thấy đơn hàng nào có vật tư trong 6 tháng trước"), std::nullopt);
            co_return;
        }
        const auto sourceLines = co_await db.getOrderChiTietByOrderId(source->orderID);
        if (!self)
            co_return;
        if (sourceLines.isEmpty()) {
            leave(QStringLiteral("Đơn hàng được tìm thấy không có vật tư"), std::nullopt);
            co_return;
        }
        // The order's own lines are read from the table again and not taken from m_lines, so the
        // comparison uses the stored state.
        const auto own = co_await db.getOrderChiTietByOrderId(m_orderId);
        if (!self)
            co_return;
        // Items the order already has are skipped: with A in the order and A, B, B in the source,
        // both B lines are copied, as the set isn't extended during the loop. Lines without an
        // item id can't be compared and are copied too.
        QSet<QString> have;
        for (const OrderChiTietModel &l : own)
            if (l.itemID)
                have.insert(*l.itemID);
        QList<OrderChiTietModel> fresh;
        for (const OrderChiTietModel &s : sourceLines) {
            if (s.itemID && have.contains(*s.itemID))
                continue;
            // The copy keeps the source's other fields but becomes a line of its own, with a new
            // uid, this order's id and an amount worked out again by lineAmount.
            OrderChiTietModel l = s;
            l.uid = vx::newUuid();
            l.orderID = m_orderId;
            l.thanhTien = lineAmount(s.soLuong, s.donGia, s.khachTra);
            fresh.append(l);
        }
        if (fresh.isEmpty()) {
            leave(QStringLiteral("Không có vật tư mới để thêm từ đơn hàng trước đó"), std::nullopt);
            co_return;
        }
        // The copied lines, their local rows and the total, also when the
        // screen closes meanwhile.
        const vx::RunningWrite running;
        nlohmann::ordered_json body = nlohmann::ordered_json::array();
        for (const OrderChiTietModel &l : fresh)
            body.push_back(lineObject(l, false));
        const QString orderId = m_orderId;
        const int status = co_await postOrderJson(running, "/ordervtthemct", body);
        if (status != 200) {
            if (self)
                leave(QStringLiteral("Lỗi khi thêm vật tư từ đơn hàng trước đó"), NoticeRed);
            co_return;
        }
        // The backend holds the copied lines: so does the local table, and
        // the total follows, whether or not the screen is still open.
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("orderchitiet"));
            for (const OrderChiTietModel &l : fresh)
                co_await db.insertOrderChiTiet(l);
        }
        // The inserts have to come first here as well, or the total would lack the copied lines.
        const qint64 total = co_await localOrderTotal(orderId);
        const int totalStatus
            = co_await postOrderJson(running, "/ordervtsua", totalObject(orderId, total));
        // With the screen closed there is nothing to reload or report, so the accepted total is
        // stored and the work ends.
        if (totalStatus == 200 && !self) {
            const vx::data::ColumnMap values{{QStringLiteral("TongTien"), total}};
            {
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("orders"));
                co_await db.updateOrder(orderId, values);
            }
            co_return;
        }
        if (!self)
            co_return;
        // The lines are already stored on the backend and locally, so they are reloaded into the
        // page although the total was refused. The message carries the status of the total's
        // request.
        if (totalStatus != 200) {
            co_await loadOrderDetails();
            if (!self)
                co_return;
            leave(QStringLiteral("Lỗi khi lưu: %1").arg(totalStatus), NoticeRed);
            co_return;
        }
        const vx::data::ColumnMap values{{QStringLiteral("TongTien"), total}};
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("orders"));
            co_await db.updateOrder(m_orderId, values);
        }
        co_await loadOrderDetails();
        if (!self)
            co_return;
        leave(QStringLiteral("Đã thêm %1 vật tư từ đơn hàng %2")
                  .arg(fresh.size())
                  .arg(source->ngay->at.toString(QStringLiteral("dd/MM/yyyy"))),
              std::nullopt);
    } catch (...) {
        const QString why = vx::describeError(std::current_exception());
        qCWarning(lcOrderDetail) << "copy lines:" << why;
        if (self)
            leave(QStringLiteral("Lỗi: ") + why, NoticeRed);
    }
}

void OrderDetailScreen::showDeleteItemsDialog()
{
    auto *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("removeItemsDialog"));
    dialog->setWindowTitle(QStringLiteral("Xoá vật tư"));
    // At least 420 wide: a window of 1000 gives 920, one of 480 gives 420 and not 400.
    dialog->resize(std::max(420, window()->width() - 80), 420);
    auto *column = new QVBoxLayout(dialog);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Xoá vật tư"), dialog);
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    column->addWidget(vx::ui::plainLabel(QStringLiteral("Chọn vật tư cần xoá:"), dialog));
    // The lines as painted tick boxes of one model: thousands of lines make
    // no widget each.
    auto *chooser = new RemovalChooser(m_lines, dialog);
    chooser->setFixedHeight(300);
    column->addWidget(chooser);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Huỷ"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *remove = orderDetailButton(QStringLiteral("confirmRemoveButton"), QStringLiteral("Xoá"), OrderRed, dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    QPointer<QDialog> guard(dialog);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, [this, guard, chooser, remove, cancel] {
        // The guard created below covers this button until removeLines ends, so a second press
        // during a removal stops here.
        if (vx::ui::isHeld(remove))
            return;
        // The selection is taken as uids and not as row numbers, so it still names the same lines
        // if the page is reloaded while the dialog is open.
        const QStringList uids = chooser->tickedUids();
        if (uids.isEmpty()) {
            notify(this, QStringLiteral("Vui lòng chọn ít nhất một vật tư để xoá"));
            return;
        }
        // Moved into the coroutine's parameter, which keeps both buttons and the tick boxes held
        // after this handler returns. It goes with the coroutine, so after an error the dialog can
        // be used again.
        vx::ui::WriteGuard hold { remove, cancel, chooser };
        vx::detach(removeLines(guard, uids, std::move(hold)));
    });
    nav->showDialog(dialog);
}

QCoro::Task<> OrderDetailScreen::removeLines(QPointer<QDialog> dialog, QStringList uids, vx::ui::WriteGuard hold)
{
    Q_UNUSED(hold); // held until this write ends
    const vx::RunningWrite running;
    QPointer<OrderDetailScreen> self(this);
    const QString orderId = m_orderId;
    const bool approving = m_side == Side::Approving;
    // Emits operationFinished on each way out while the screen exists; once it has gone there is
    // no object left to signal from.
    const auto finish = [&] {
        if (self)
            Q_EMIT operationFinished();
    };
    try {
        nlohmann::ordered_json ids = nlohmann::ordered_json::array();
        for (const QString &u : uids)
            ids.push_back(u.toStdString());
        nlohmann::ordered_json body;
        // One request carries all the uids, so a single status decides for the whole group: after
        // 200 each of them is deleted locally, after another status none.
        body["ItemUIDs"] = ids;
        int status = 0;
        {
            // On the approving side the layer covers just this request. It is destroyed with this
            // block, also when the request throws.
            std::unique_ptr<BusyLayer> busy;
            if (approving)
                busy = std::make_unique<BusyLayer>(this);
            status = co_await postOrderJson(running, "/ordervtxoact", body);
        }
        if (status != 200) {
            finish();
            co_return;
        }
        // Removed on the backend: removed locally too, screen or no screen.
        auto &db = vx::data::DBHelper::instance();
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("orderchitiet"));
            for (const QString &u : uids)
                co_await db.deleteOrderChiTiet(u);
        }
        // The removed rows are already gone from the local table, so the total no longer counts
        // them.
        const qint64 total = co_await localOrderTotal(orderId);
        const int totalStatus
            = co_await postOrderJson(running, "/ordervtsua", totalObject(orderId, total));
        if (totalStatus != 200) {
            finish();
            co_return;
        }
        const vx::data::ColumnMap values{{QStringLiteral("TongTien"), total}};
        {
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("orders"));
            co_await db.updateOrder(orderId, values);
        }
        // The dialog is a child of the window and may outlast the screen, so it is closed here
        // too. The signal and the message need the screen and are left out.
        if (!self) {
            if (dialog)
                dialog->accept();
            co_return;
        }
        // Reloading before the dialog closes means that the page behind it already shows the
        // remaining lines and the new total.
        co_await loadOrderDetails();
        if (dialog)
            dialog->accept();
        if (!self)
            co_return;
        finish();
        notify(this, QStringLiteral("Đã xoá %1 vật tư").arg(uids.size()));
    } catch (...) {
        const QString why = vx::describeError(std::current_exception());
        qCWarning(lcOrderDetail) << "remove lines:" << why;
        // With the screen gone the error stays in the log, as there is no page to show the message
        // on.
        if (!self)
            co_return;
        finish();
        notify(this, approving ? QStringLiteral("Lỗi khi xoá vật tư: ") + why : QStringLiteral("Lỗi khi xoá vật tư"),
               NoticeRed);
    }
}
