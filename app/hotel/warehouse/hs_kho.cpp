/*
 * Turns the full order list into filtered cards and runs the stock actions behind them. A load
 * keeps the waiting orders in one list; a filter pass yields positions in it, and the model and
 * delegate draw through those positions, so a new list needs a new filter pass. The delegate
 * reports clicks as a row and an action, which the screen starts as detached coroutines. Receiving
 * and exporting check the user's rights per warehouse, then give the dialog its data and a
 * callback that reloads the orders. After a wait, a QPointer tells whether the screen still
 * exists.
 */
#include "hotel/warehouse/hs_kho.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho_details.h"
#include "hotel/warehouse/hs_kho_input.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_overlay.h"
#include "ui/page_header.h"
#include "ui/searchable_dropdown.h"

Q_LOGGING_CATEGORY(lcWarehouse, "vx.hotel.warehouse.stock")

namespace vx::warehouse {

using vx::data::DBHelper;
using vx::data::DonHangModel;
using vx::data::KhoModel;

namespace {


// Asks the registry on each call and keeps no reference here, so whatever preferences object is
// registered at that moment is the one used.
vx::platform::Preferences &khoPrefs()
{
    return vx::platform::Registry::get<vx::platform::Preferences>();
}

// Reports through `present` whether the text existed, because a missing text and an empty one both
// come back as an empty string.
QString khoLowered(const std::optional<QString> &text, bool *present)
{
    *present = text.has_value();
    return text ? text->toLower() : QString();
}

// Holds the registered factory in a function-local static. It is built on first use, so a
// registration made during another file's static initialisation still finds a valid object.
HistoryTabFactory &khoHistoryFactory()
{
    static HistoryTabFactory factory;
    return factory;
}

// Same first-use storage as the history factory, but read at each export, so an opener registered
// while a screen is open takes effect on the next export.
StockDialogOpener &khoOutputOpener()
{
    static StockDialogOpener opener;
    return opener;
}

// Until the history module registers its tabs: the tab's title in the middle.
class TitledHistoryTab final : public HistoryTab {
public:
    TitledHistoryTab(const QString &title, QWidget *parent)
        : HistoryTab(parent)
    {
        setObjectName(QStringLiteral("historyPlaceholder"));
        auto *col = new QVBoxLayout(this);
        auto *label = new QLabel(title, this);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 18px; font-weight: bold;"));
        col->addWidget(label);
    }
    // Being empty at all times makes the screen call reload() on every visit to the tab, which
    // costs nothing here because reload() does nothing.
    bool isEmpty() const override { return true; }
    void reload() override { }
};

// Until the issue module registers its dialog: a titled dialog that closes.
QWidget *titledOutputDialog(HSKhoScreen *screen, const StockDialogArgs &)
{
    Navigator *nav = Navigator::of(screen);
    // Checked before the dialog is built, so nothing is created when there is no navigator to show
    // it.
    if (!nav)
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog(screen->window());
    dialog->setObjectName(QStringLiteral("WarehouseOutputDialog"));
    dialog->setDismissible(false);
    auto *col = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("XUẤT KHO"), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    col->addWidget(title, 0, Qt::AlignCenter);
    auto *close = new QPushButton(QStringLiteral("Hủy"), dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    col->addWidget(close, 0, Qt::AlignRight);
    dialog->resize(420, 200);
    nav->showDialog(dialog);
    return dialog;
}

QPushButton *khoActionButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: #1E88E5; color: white; border: none;"
                                    " border-radius: 6px; padding: 8px 16px; font-size: 14px; }"));
    return b;
}

} // namespace

// ---------------------------------------------------------------- orders

QString orderStatusText(const std::optional<QString> &trangThai)
{
    if (!trangThai)
        return QStringLiteral("Không xác định");
    const QString &s = *trangThai;
    if (s == QLatin1String("0"))
        return QStringLiteral("Đang xử lý");
    if (s == QLatin1String("1"))
        return QStringLiteral("Đã duyệt");
    if (s == QLatin1String("2"))
        return QStringLiteral("Đang giao hàng");
    if (s == QLatin1String("3"))
        return QStringLiteral("Hoàn thành");
    if (s == QLatin1String("4"))
        return QStringLiteral("Đã hủy");
    return s; // "Cần xuất" shows itself too
}

// Decides which orders the screen keeps at all. Status "1" (approved) is not in the set, so such
// an order is dropped at load and no search can bring it up. A missing status is not pending.
bool isPendingStatus(const std::optional<QString> &trangThai)
{
    return trangThai
        && (*trangThai == QLatin1String("0") || *trangThai == QStringLiteral("Cần xuất")
            || *trangThai == QStringLiteral("Xuất Nội bộ xong"));
}

// The last entry is a label, not a branch code. The constructor turns it into AllBranches when
// picked and chooseBranch() turns it back for display, so its spelling must stay the same in all
// three places.
QStringList branchChoices()
{
    return { QStringLiteral("HN"), QStringLiteral("HN2"), QStringLiteral("ĐN"), QStringLiteral("NT"),
        QStringLiteral("SG"), QStringLiteral("Tất cả") };
}

PendingOrder PendingOrder::from(DonHangModel order)
{
    PendingOrder p;
    // The search fields are made from `order` before it is moved into the result below; after the
    // move its texts could no longer be relied on.
    p.soPhieu = khoLowered(order.soPhieu, &p.hasSoPhieu);
    p.tenKhachHang = khoLowered(order.tenKhachHang, &p.hasKhachHang);
    p.tenKhachHang2 = khoLowered(order.tenKhachHang2, &p.hasKhachHang2);
    p.nguoiTao = khoLowered(order.nguoiTao, &p.hasNguoiTao);
    p.order = std::move(order);
    return p;
}

QList<PendingOrder> pendingOrders(QList<DonHangModel> all)
{
    QList<PendingOrder> out;
    // Iterates by mutable reference so that each kept order can be moved out rather than copied.
    // The elements left behind are not read again and go away with the by-value list.
    for (DonHangModel &o : all)
        if (isPendingStatus(o.trangThai))
            out.append(PendingOrder::from(std::move(o)));
    return out;
}

// Returns positions instead of orders, so a keystroke copies no order data. The positions hold
// just as long as `orders` keeps its contents and order. For example, if orders 0 and 3 of five
// match, the result is {0, 3}.
QList<qsizetype> filterOrders(const QList<PendingOrder> &orders, const QString &branch, const QString &search)
{
    const bool every = branch == QLatin1String(AllBranches);
    QList<qsizetype> out;
    out.reserve(orders.size());
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const PendingOrder &p = orders[i];
        // The branch code is compared with thoiGianDatHang, case included, and no folding is done
        // as it is for the search fields.
        if (!every && p.order.thoiGianDatHang != branch)
            continue;
        // One matching field is enough. The presence flags keep a missing field from taking part,
        // and an empty search skips the test, leaving the branch as the sole condition.
        if (!search.isEmpty()
            && !((p.hasSoPhieu && p.soPhieu.contains(search)) || (p.hasKhachHang && p.tenKhachHang.contains(search))
                || (p.hasKhachHang2 && p.tenKhachHang2.contains(search))
                || (p.hasNguoiTao && p.nguoiTao.contains(search))))
            continue;
        out.append(i);
    }
    return out;
}

// ---------------------------------------------------------------- permissions

PermissionTable PermissionTable::fromJson(const QJsonValue &value)
{
    PermissionTable table;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QList<StaffEntry> entries;
        // A value that is not an array yields no entries, but its code is still inserted with an
        // empty list. That matters to forWarehouse(), which falls back to the default list just
        // for codes that are absent.
        for (const QJsonValue &v : it.value().toArray()) {
            const QJsonObject e = v.toObject();
            StaffEntry entry;
            if (e.value(QStringLiteral("name")).isString())
                entry.name = e.value(QStringLiteral("name")).toString();
            if (e.value(QStringLiteral("position")).isString())
                entry.position = e.value(QStringLiteral("position")).toString();
            if (e.value(QStringLiteral("canImport")).isBool())
                entry.canImport = e.value(QStringLiteral("canImport")).toBool();
            if (e.value(QStringLiteral("canExport")).isBool())
                entry.canExport = e.value(QStringLiteral("canExport")).toBool();
            entries.append(entry);
        }
        table.m_lists.insert(it.key(), entries);
    }
    return table;
}

// Parses the setting anew on each call, so a changed permission setting counts from the next check
// without reopening the screen.
PermissionTable PermissionTable::fromSettings()
{
    return fromJson(vx::Settings::current().value(QLatin1String(SettingKey)));
}

QList<StaffEntry> PermissionTable::forWarehouse(const QString &code) const
{
    // Looks for the key rather than for entries: a warehouse listed with an empty list gives
    // nobody a right, even if "default" names staff. The two lists are never merged, so someone
    // named in "default" must be repeated in a warehouse's own list.
    const auto it = m_lists.constFind(code);
    if (it != m_lists.constEnd())
        return *it;
    return m_lists.value(QLatin1String(DefaultKey));
}

QList<StaffEntry> PermissionTable::forWarehouse(const std::optional<QString> &code) const
{
    if (!code)
        return m_lists.value(QLatin1String(DefaultKey));
    return forWarehouse(*code);
}

bool PermissionTable::allows(const QString &code, const QString &user, StockRight right) const
{
    // Goes on after a matching name whose flag is unset or false, so with duplicate entries for
    // one user a single true flag is enough. An entry without a name matches no user, and an unset
    // flag counts as no.
    for (const StaffEntry &e : forWarehouse(code)) {
        const std::optional<bool> &flag = right == StockRight::Import ? e.canImport : e.canExport;
        if (e.name == user && flag.value_or(false))
            return true;
    }
    return false;
}

QList<KhoModel> permittedWarehouses(const PermissionTable &table, const QList<KhoModel> &all, const QString &user,
    StockRight right)
{
    QList<KhoModel> out;
    for (const KhoModel &k : all)
        if (k.khoHangID && table.allows(*k.khoHangID, user, right))
            out.append(k);
    return out;
}

// ---------------------------------------------------------------- hooks

void setHistoryTabFactory(HistoryTabFactory factory)
{
    khoHistoryFactory() = std::move(factory);
}

void setOutputDialogOpener(StockDialogOpener opener)
{
    khoOutputOpener() = std::move(opener);
}

// ---------------------------------------------------------------- list

void PendingOrderModel::setOrders(const QList<PendingOrder> *all, QList<qsizetype> rows)
{
    beginResetModel();
    m_all = all;
    m_rows = std::move(rows);
    endResetModel();
}

void PendingOrderModel::refreshStruck()
{
    // With no rows the last index would be row -1, which is no valid range to announce.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), { StruckRole });
}

// Looks the number up in the screen's own set, exactly as stored and not in the lower-cased form
// used for searching. An order without a number is never struck.
bool PendingOrderModel::isStruck(int row) const
{
    const auto &number = orderAt(row).soPhieu;
    return m_struck && number && m_struck->contains(*number);
}

int PendingOrderModel::rowCount(const QModelIndex &parent) const
{
    // A list model has no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PendingOrderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DonHangModel &o = orderAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString(QStringLiteral("Đơn hàng #") + o.soPhieu.value_or(QString()));
    case StruckRole:
        return isStruck(index.row());
    default:
        return {};
    }
}

namespace {

constexpr int KhoCardPad = 12;
constexpr int KhoStripHeight = 36;

// Takes the gap between cards off the bottom of the row. A 156-pixel row becomes a 148-pixel card
// with 8 empty pixels under it; painting and hit testing both start from this box and so agree.
QRect khoCardBox(const QRect &rect)
{
    return rect.adjusted(0, 0, 0, -OrderCardDelegate::Spacing);
}

// The second customer name wins whenever it is present, even if it is empty; "N/A" appears when
// both are missing.
QString khoCustomerText(const DonHangModel &o)
{
    if (o.tenKhachHang2)
        return *o.tenKhachHang2;
    return o.tenKhachHang.value_or(QStringLiteral("N/A"));
}

void khoPaintEye(QPainter *p, const QRect &r, bool open, const QColor &colour)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 2);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // In the 32 by 32 strike button this leaves a shape 22 wide and 12 high. The curves' control
    // points lie 6 beyond its edges, 12 from the centre; a quadratic curve goes half way to its
    // control point, so the lids just touch the top and bottom edges.
    const QRectF eye = QRectF(r).adjusted(5, 10, -5, -10);
    QPainterPath path;
    path.moveTo(eye.left(), eye.center().y());
    path.quadTo(eye.center().x(), eye.top() - 6, eye.right(), eye.center().y());
    path.quadTo(eye.center().x(), eye.bottom() + 6, eye.left(), eye.center().y());
    p->drawPath(path);
    p->setBrush(colour);
    p->drawEllipse(eye.center(), 3, 3);
    if (!open)
        p->drawLine(QPointF(eye.left() + 2, eye.bottom() + 4), QPointF(eye.right() - 2, eye.top() - 4));
    p->restore();
}

} // namespace

// The single source of the card's geometry, used for painting and for hit testing. It takes the
// full row rectangle including the gap, so callers must not pass an already reduced card box.
QRect OrderCardDelegate::actionRect(const QRect &rect, CardAction action)
{
    const QRect card = khoCardBox(rect);
    // QRect::bottom() is the last pixel inside the rectangle, hence the + 1. For a card 148 high
    // starting at 0, bottom() is 147 and the strip covers 112 to 147, which is 36 pixels.
    const int stripTop = card.bottom() - KhoStripHeight + 1;
    const int third = card.width() / 3;
    switch (action) {
    case CardAction::Open:
        return card;
    case CardAction::Strike:
        return { card.right() - 76, card.top() + KhoCardPad, 32, 32 };
    case CardAction::Pxk:
        return { card.left(), stripTop, third, KhoStripHeight };
    case CardAction::Qr:
        return { card.left() + third, stripTop, third, KhoStripHeight };
    case CardAction::Export:
        // The last button takes what integer division leaves over. At a width of 400 the first two
        // get 133 each and this one 134, so no dead column remains at the right edge.
        return { card.left() + 2 * third, stripTop, card.width() - 2 * third, KhoStripHeight };
    }
    return card;
}

CardAction OrderCardDelegate::actionAt(const QRect &rect, const QPoint &point)
{
    // Open is left out of the loop because its rectangle is the whole card and would match first.
    // It is the answer when none of the smaller areas holds the point.
    for (CardAction a : { CardAction::Strike, CardAction::Pxk, CardAction::Qr, CardAction::Export })
        if (actionRect(rect, a).contains(point))
            return a;
    return CardAction::Open;
}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return { 1, CardHeight }; // the view gives the card its whole width
}

void OrderCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast requires the view to sit directly on a PendingOrderModel; with a proxy model in
    // between, nothing would be drawn.
    const auto *model = qobject_cast<const PendingOrderModel *>(index.model());
    if (!model)
        return;
    const DonHangModel &o = model->orderAt(index.row());
    const bool struck = model->isStruck(index.row());
    const QRect card = khoCardBox(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QColor(0xE0, 0xE0, 0xE0));
    p->setBrush(struck ? QColor(0xEE, 0xEE, 0xEE) : QColor(Qt::white));
    // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp with
    // antialiasing on and is not clipped at the card's edge.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const QColor ink = struck ? QColor(0x9E, 0x9E, 0x9E) : QColor(0x21, 0x21, 0x21);
    QFont title = option.font;
    title.setPixelSize(16);
    title.setBold(true);
    title.setStrikeOut(struck);
    QFont line = option.font;
    line.setPixelSize(14);
    line.setStrikeOut(struck);
    // Keeps the text clear of the eye and the chevron. At a card width of 400 the text is 292 wide
    // and ends near 304, while the eye begins at 323.
    const int textWidth = card.width() - 2 * KhoCardPad - 84;
    const int left = card.left() + KhoCardPad;
    int y = card.top() + KhoCardPad;
    p->setPen(ink);
    p->setFont(title);
    p->drawText(QRect(left, y, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(title).elidedText(QStringLiteral("Đơn hàng #") + o.soPhieu.value_or(QString()), Qt::ElideRight,
            textWidth));
    // From here the three lines start at 38, 58 and 78 below the card's top and end at 98, above
    // the button strip at 112. A fourth line of 20 would run into the strip.
    y += 26;
    p->setFont(line);
    const QStringList lines = {
        QStringLiteral("Khách hàng: ") + khoCustomerText(o),
        QStringLiteral("Ngày: ") + o.ngay.value_or(QStringLiteral("N/A")) + QStringLiteral(", / KD: ")
            + o.nguoiTao.value_or(QStringLiteral("N/A")),
        QStringLiteral("Trạng thái: ") + orderStatusText(o.trangThai),
    };
    for (const QString &text : lines) {
        p->drawText(QRect(left, y, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(line).elidedText(text, Qt::ElideRight, textWidth));
        y += 20;
    }

    // The struck state is passed as `open`: the icon shows what a click will do, so a struck card
    // has the plain eye and an ordinary card the crossed one.
    khoPaintEye(p, actionRect(option.rect, CardAction::Strike), struck, QColor(0x61, 0x61, 0x61));
    const QRect chevron(card.right() - 36, card.top() + KhoCardPad, 24, 32);
    QFont glyph = option.font;
    glyph.setPixelSize(22);
    p->setFont(glyph);
    p->setPen(QColor(0x75, 0x75, 0x75));
    p->drawText(chevron, Qt::AlignCenter, QStringLiteral("›"));

    const int stripTop = card.bottom() - KhoStripHeight + 1;
    p->setPen(QColor(0xE0, 0xE0, 0xE0));
    p->drawLine(card.left() + 1, stripTop, card.right() - 1, stripTop);
    QFont button = option.font;
    button.setPixelSize(13);
    button.setBold(true);
    p->setFont(button);
    const QList<std::pair<CardAction, QString>> buttons = { { CardAction::Pxk, QStringLiteral("PXK") },
        { CardAction::Qr, QStringLiteral("Mã QR") }, { CardAction::Export, QStringLiteral("Xuất kho") } };
    for (const auto &[action, text] : buttons) {
        p->setPen(action == CardAction::Export ? kui::Green : kui::Blue);
        p->drawText(actionRect(option.rect, action), Qt::AlignCenter, text);
    }
    p->restore();
}

// Acts on release of the left button and ignores the gap below the card. The point goes through
// the same rectangles that paint() uses, so a click lands on the button that was drawn there.
bool OrderCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !khoCardBox(option.rect).contains(mouse->position().toPoint()))
        return false;
    Q_EMIT activated(index.row(), actionAt(option.rect, mouse->position().toPoint()));
    return true;
}

bool OrderCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
    const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && actionRect(option.rect, CardAction::Strike).contains(event->pos())) {
        const bool struck = index.data(PendingOrderModel::StruckRole).toBool();
        QToolTip::showText(event->globalPos(), struck ? QStringLiteral("Bỏ gạch chéo") : QStringLiteral("Gạch chéo"), view);
        return true;
    }
    QToolTip::hideText();
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---------------------------------------------------------------- screen

HSKhoScreen::HSKhoScreen(const QString &username, QWidget *parent)
    : QWidget(parent)
    , m_username(username)
{
    setObjectName(QStringLiteral("HSKhoScreen"));
    QBoxLayout *content = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, QStringLiteral("Quản lý kho"), &content);
    auto *details = new QPushButton(QStringLiteral("Chi tiết"), header);
    details->setObjectName(QStringLiteral("detailsButton"));
    details->setCursor(Qt::PointingHandCursor);
    details->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid white;"
                                          " border-radius: 4px; padding: 4px 12px; font-size: 14px; }"));
    header->addWidget(details);
    // The coroutine is detached because a click handler cannot wait for it; the same holds for the
    // other buttons that start one.
    connect(details, &QPushButton::clicked, this, [this] { vx::detach(showWarehouseDetails()); });

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("khoTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    // The order fixes the tab numbers 0, 1 and 2. The pages are added to m_pages in the same
    // order, and handleTabChange() uses the tab number directly as the page number.
    for (const char *t : { "Đơn hàng", "Lịch sử nhập", "Lịch sử xuất" })
        m_tabs->addTab(QString::fromUtf8(t));
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 10px; font-size: 14px; color: #616161; }"
                                         " QTabBar::tab:selected { color: #1E88E5; border-bottom: 2px solid #1E88E5;"
                                         " font-weight: bold; }"));
    content->addWidget(m_tabs);

    auto *body = new QWidget(this);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(8);
    content->addWidget(body, 1);

    auto *actions = new QHBoxLayout;
    auto *scan = khoActionButton(QStringLiteral("Quét mã"), QStringLiteral("scanButton"), body);
    auto *receive = khoActionButton(QStringLiteral("Nhập kho"), QStringLiteral("inputButton"), body);
    actions->addWidget(scan, 1);
    actions->addWidget(receive, 1);
    col->addLayout(actions);
    connect(scan, &QPushButton::clicked, this, [this] { showScanDialog(); });
    connect(receive, &QPushButton::clicked, this, [this] { vx::detach(showWarehouseInputDialog()); });

    m_filterRow = new QWidget(body);
    auto *filters = new QHBoxLayout(m_filterRow);
    filters->setContentsMargins(0, 0, 0, 0);
    m_searchField = new QLineEdit(m_filterRow);
    m_searchField->setObjectName(QStringLiteral("orderSearch"));
    m_searchField->setPlaceholderText(QStringLiteral("Tìm kiếm đơn hàng, khách hàng..."));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMinimumHeight(36);
    filters->addWidget(m_searchField, 1);
    m_branchBox = new vx::ui::SearchableDropdown(m_filterRow);
    m_branchBox->setObjectName(QStringLiteral("branchBox"));
    m_branchBox->setItems(branchChoices());
    m_branchBox->setValue(m_branch);
    m_branchBox->setFixedWidth(140);
    filters->addWidget(m_branchBox);
    col->addWidget(m_filterRow);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &t) { searchOrders(t); });
    connect(m_branchBox, &vx::ui::SearchableDropdown::picked, this, [this](const QString &item) {
        // Turns the visible label into the value filterOrders() understands; passed on as it is,
        // it would be compared as a branch code.
        chooseBranch(item == QStringLiteral("Tất cả") ? QString::fromLatin1(AllBranches) : item);
    });

    m_pages = new QStackedWidget(body);
    col->addWidget(m_pages, 1);

    m_orderArea = new QStackedWidget(m_pages);
    auto *empty = new QWidget(m_orderArea);
    empty->setObjectName(QStringLiteral("ordersEmpty"));
    auto *emptyCol = new QVBoxLayout(empty);
    emptyCol->addStretch();
    auto *inbox = new QLabel(QStringLiteral("📥"), empty);
    inbox->setAlignment(Qt::AlignCenter);
    inbox->setStyleSheet(QStringLiteral("font-size: 48px; color: #BDBDBD;"));
    auto *emptyText = new QLabel(QStringLiteral("Không có đơn hàng nào cần xử lý"), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setStyleSheet(QStringLiteral("font-size: 16px; color: #757575;"));
    emptyCol->addWidget(inbox);
    emptyCol->addWidget(emptyText);
    emptyCol->addStretch();
    // The empty notice must be page 0 and the list page 1, since refresh() selects them by number.
    m_orderArea->addWidget(empty);

    m_list = new QListView(m_orderArea);
    m_list->setObjectName(QStringLiteral("orderList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one card for all rows, which is valid because sizeHint() gives every
    // row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_model = new PendingOrderModel(m_list);
    // The model gets pointers to the screen's own members, not copies. A change to the struck set
    // is visible to it at once, but it still has to be told to announce the change to the view.
    m_model->setStruck(&m_struck);
    m_model->setOrders(&m_pending, {});
    m_delegate = new OrderCardDelegate(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    connect(m_delegate, &OrderCardDelegate::activated, this, [this](int row, CardAction a) { activate(row, a); });
    m_orderArea->addWidget(m_list);
    m_pages->addWidget(m_orderArea);

    // Falls back to the titled placeholder both when no factory is registered and when the factory
    // returns null, so the two tab pointers can be used later without a check.
    const auto makeTab = [this](HistoryKind kind, const QString &title) -> HistoryTab * {
        if (khoHistoryFactory())
            if (HistoryTab *tab = khoHistoryFactory()(this, kind, m_pages))
                return tab;
        return new TitledHistoryTab(title, m_pages);
    };
    m_receiptTab = makeTab(HistoryKind::Receipt, QStringLiteral("Lịch sử nhập"));
    m_issueTab = makeTab(HistoryKind::Issue, QStringLiteral("Lịch sử xuất"));
    m_pages->addWidget(m_receiptTab);
    m_pages->addWidget(m_issueTab);
    // Connected after the pages exist: adding the first tab already makes the tab bar emit
    // currentChanged, and the handler uses m_pages and the history tabs.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { handleTabChange(); });

    m_overlay = new vx::ui::BusyOverlay(this);

    // Has to follow the creation of the overlay. A QCoro task runs at once up to its first real
    // wait, so setBusy() and refresh() are called while the constructor is still running.
    vx::detach(fetchPendingOrders());
    vx::detach(loadStrikedThroughOrders());
    refresh();
}

HSKhoScreen::~HSKhoScreen() = default;

// The name given to the constructor wins over the stored one. The result may be empty, which
// checkPermission() refuses with a request to log in again.
QString HSKhoScreen::actingUser() const
{
    if (!m_username.isEmpty())
        return m_username;
    return khoPrefs().getString(QStringLiteral("username")).value_or(QString());
}

QList<DonHangModel> HSKhoScreen::filteredOrders() const
{
    QList<DonHangModel> out;
    for (int r = 0; r < m_model->rowCount(); ++r)
        out.append(m_model->orderAt(r));
    return out;
}

bool HSKhoScreen::isOrderStrikedThrough(const std::optional<QString> &soPhieu) const
{
    return soPhieu && m_struck.contains(*soPhieu);
}

int HSKhoScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

HistoryTab *HSKhoScreen::historyTab(HistoryKind kind) const
{
    return kind == HistoryKind::Receipt ? m_receiptTab : m_issueTab;
}

void HSKhoScreen::setCurrentTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

namespace {

// From inside a catch block: logs the read that failed and, while the screen
// lives, lifts its busy state and shows `shown` followed by the error.
void failLoad(HSKhoScreen *screen, const char *logged, const QString &shown)
{
    // Depends on the exception being handled at this moment; called outside a catch block,
    // std::current_exception() would hold nothing to describe.
    const QString error = vx::describeError(std::current_exception());
    qCWarning(lcWarehouse).noquote() << logged + error;
    if (screen) {
        screen->setBusy(false);
        screen->showErrorSnackBar(shown + error);
    }
}

} // namespace

QCoro::Task<> HSKhoScreen::fetchPendingOrders()
{
    QPointer<HSKhoScreen> self(this);
    // Numbers the load so that a slower, older one cannot overwrite newer data. If load 1 returns
    // after load 2 has begun, it sees 1 against 2 and leaves without lifting the busy state, which
    // load 2 still needs.
    const quint64 generation = ++m_loadGeneration;
    setBusy(true);
    QList<DonHangModel> all;
    try {
        all = co_await DBHelper::instance().getAllDonHang();
    } catch (...) {
        // Passes the QPointer, not `this`: it turns into null if the screen was destroyed during
        // the wait, and then the error is just logged.
        failLoad(self, "Error loading pending orders: ", QStringLiteral("Lỗi tải dữ liệu đơn hàng: "));
        co_return;
    }
    // Must come before the generation check, because reading m_loadGeneration already touches the
    // screen.
    if (!self)
        co_return;
    // A later load has started meanwhile: its result is the one to show.
    if (generation != m_loadGeneration)
        co_return;
    // The qualified name is needed because the member pendingOrders() hides the free function of
    // the same name inside the class.
    m_pending = vx::warehouse::pendingOrders(std::move(all));
    setBusy(false);
    // The model's rows are still positions in the previous list, so they are computed again here
    // with the branch and search text now in force.
    applyFilter();
}

void HSKhoScreen::searchOrders(const QString &text)
{
    // Lower-cased here once, since filterOrders() compares with fields that are already
    // lower-cased and does no folding itself.
    m_search = text.toLower();
    applyFilter();
}

void HSKhoScreen::chooseBranch(const QString &value)
{
    m_branch = value.isEmpty() ? QStringLiteral("HN") : value;
    // m_branch keeps the code while the drop-down shows the label: "ALL" is stored and "Tất cả"
    // displayed. Any other value is shown as it is.
    m_branchBox->setValue(m_branch == QLatin1String(AllBranches) ? QStringLiteral("Tất cả") : m_branch);
    applyFilter();
}

void HSKhoScreen::applyFilter()
{
    m_model->setOrders(&m_pending, filterOrders(m_pending, m_branch, m_search));
    refresh();
}

// Replaces the marks in memory with the stored ones. It contains no wait, so the call made in the
// constructor finishes before the constructor goes on.
QCoro::Task<> HSKhoScreen::loadStrikedThroughOrders()
{
    try {
        const QStringList stored = khoPrefs().getStringList(QLatin1String(StruckKey)).value_or(QStringList());
        m_struck.clear();
        m_struckOrder.clear();
        for (const QString &n : stored)
            if (!m_struck.contains(n)) {
                m_struck.insert(n);
                m_struckOrder.append(n);
            }
        m_model->refreshStruck();
        refresh();
    } catch (...) {
        qCWarning(lcWarehouse).noquote()
            << "Error loading striked through orders: " + vx::describeError(std::current_exception());
    }
    // Makes the function a coroutine although nothing in it waits; without it the function would
    // have to return a task object itself.
    co_return;
}

QCoro::Task<> HSKhoScreen::saveStrikedThroughOrders()
{
    try {
        // Stores the list and not the set, because a QSet has no dependable order. A failed write
        // is logged and the marks in memory stay as they are.
        if (!khoPrefs().setStringList(QLatin1String(StruckKey), m_struckOrder))
            qCWarning(lcWarehouse).noquote() << "Error saving striked through orders: the file was not written";
    } catch (...) {
        qCWarning(lcWarehouse).noquote()
            << "Error saving striked through orders: " + vx::describeError(std::current_exception());
    }
    co_return;
}

QCoro::Task<> HSKhoScreen::toggleOrderStrikethrough(DonHangModel order)
{
    if (!order.soPhieu)
        co_return;
    const QString number = *order.soPhieu;
    // remove() tells whether the number was there, so one lookup both tests and clears the mark.
    // Each branch changes the set and the list together; drawing reads the set and saving reads
    // the list, so they must not drift apart.
    if (m_struck.remove(number)) {
        m_struckOrder.removeAll(number);
    } else {
        m_struck.insert(number);
        m_struckOrder.append(number);
    }
    m_model->refreshStruck();
    m_list->viewport()->update();
    refresh();
    QPointer<HSKhoScreen> self(this);
    co_await saveStrikedThroughOrders();
    if (!self)
        co_return;
    // Reads the set again after the save instead of remembering the branch taken, so the message
    // matches the state at the time it is shown.
    notify(m_struck.contains(number) ? QStringLiteral("Đã gạch chéo đơn hàng")
                                     : QStringLiteral("Đã bỏ gạch chéo đơn hàng"),
        kui::Green, 2000);
}

// Needs at least one warehouse, since first() on an empty list is invalid. Callers make sure of it
// by leaving early when checkPermission() gives a refusal.
StockDialogArgs HSKhoScreen::dialogArgs(QList<KhoModel> warehouses, QList<DonHangModel> orders, HistoryKind kind)
{
    StockDialogArgs args;
    args.user = actingUser();
    // Taken before the list is moved away in the next statement.
    args.initialKho = warehouses.first().khoHangID.value_or(QString());
    args.warehouses = std::move(warehouses);
    args.orders = std::move(orders);
    QPointer<HSKhoScreen> self(this);
    // The dialog keeps this callback and may call it after the screen is gone, so it holds a
    // QPointer and does nothing once that is null. It captures nothing else but the kind, so it
    // can run once per saved receipt or issue.
    args.onDone = [self, kind] {
        if (!self)
            return;
        vx::detach(self->fetchPendingOrders());
        // These are the tab numbers set up in the constructor. The history is reloaded here if its
        // tab is the one showing.
        const int tab = kind == HistoryKind::Receipt ? 1 : 2;
        if (self->currentTab() == tab)
            self->historyTab(kind)->reload();
        Q_EMIT self->stockChanged(kind);
    };
    return args;
}

namespace {

// The warehouses the acting user may use for a right, or the refusal shown.
struct PermissionCheck {
    QList<KhoModel> warehouses;
    // Empty means granted, and then `warehouses` has at least one entry. Callers test this text
    // alone and rely on that.
    QString refusal;
};

// Takes the user by value because the coroutine's frame must own the text across the wait. It
// knows nothing of the screen, so callers check for themselves that the screen still exists when
// it returns.
QCoro::Task<PermissionCheck> checkPermission(QString user, StockRight right)
{
    PermissionCheck check;
    if (user.isEmpty()) {
        check.refusal = QStringLiteral("Không thể xác định người dùng. Vui lòng đăng nhập lại.");
        co_return check;
    }
    QList<KhoModel> all;
    try {
        all = co_await DBHelper::instance().getAllKho();
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcWarehouse).noquote() << "Error loading warehouses: " + error;
        check.refusal = QStringLiteral("Lỗi khi tải dữ liệu kho: ") + error;
        co_return check;
    }
    // The permission table is read after the wait, so the decision uses the settings in force when
    // the warehouses arrive, not those at the click.
    check.warehouses = permittedWarehouses(PermissionTable::fromSettings(), all, user, right);
    if (check.warehouses.isEmpty())
        check.refusal = right == StockRight::Import ? QStringLiteral("Bạn không có quyền nhập kho.")
                                                    : QStringLiteral("Bạn không có quyền xuất kho.");
    co_return check;
}

} // namespace

QCoro::Task<> HSKhoScreen::showWarehouseInputDialog()
{
    QPointer<HSKhoScreen> self(this);
    const QString user = actingUser();
    const PermissionCheck check = co_await checkPermission(user, StockRight::Import);
    // The check may have outlasted the screen, so this comes before any message or dialog,
    // including the refusal.
    if (!self)
        co_return;
    if (!check.refusal.isEmpty()) {
        showErrorSnackBar(check.refusal);
        co_return;
    }
    StockDialogArgs args = dialogArgs(check.warehouses, {}, HistoryKind::Receipt);
    showWarehouseInputDialogOver(this, std::move(args));
}

// Takes the order by value: the coroutine waits for the permission check, and a reload during that
// time may replace the list the order came from.
QCoro::Task<> HSKhoScreen::directOrderExport(DonHangModel order)
{
    QPointer<HSKhoScreen> self(this);
    const QString user = actingUser();
    const PermissionCheck check = co_await checkPermission(user, StockRight::Export);
    if (!self)
        co_return;
    if (!check.refusal.isEmpty()) {
        showErrorSnackBar(check.refusal);
        co_return;
    }
    StockDialogArgs args = dialogArgs(check.warehouses, { std::move(order) }, HistoryKind::Issue);
    // The opener is looked up only now, after the rights are settled; without one the titled
    // dialog takes its place and leaves the arguments unused.
    if (khoOutputOpener())
        khoOutputOpener()(this, std::move(args));
    else
        titledOutputDialog(this, args);
}

QCoro::Task<> HSKhoScreen::showWarehouseDetails()
{
    QPointer<HSKhoScreen> self(this);
    setBusy(true);
    QList<KhoModel> all;
    try {
        all = co_await DBHelper::instance().getAllKho();
    } catch (...) {
        failLoad(self, "Error loading warehouses: ", QStringLiteral("Lỗi khi tải dữ liệu kho: "));
        co_return;
    }
    if (!self)
        co_return;
    // Lifted before the empty test so that both ways out leave the overlay down.
    setBusy(false);
    if (all.isEmpty()) {
        showErrorSnackBar(QStringLiteral("Không có kho hàng nào trong hệ thống"));
        co_return;
    }
    if (Navigator *nav = Navigator::of(this))
        nav->showDialog(new WarehouseDetailsDialog(all, window()));
}

// Entry point for every click on a card. Each action runs as its own detached coroutine, so this
// returns without waiting for the result.
void HSKhoScreen::activate(int row, CardAction action)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, because orderAt() refers into m_pending and a load that finishes while an action is
    // waiting replaces that list.
    const DonHangModel order = m_model->orderAt(row);
    switch (action) {
    case CardAction::Open:
        // Details are fetched by number, so a card without one does not react to being opened.
        if (order.soPhieu)
            vx::detach(showOrderDetails(*order.soPhieu));
        break;
    case CardAction::Strike:
        vx::detach(toggleOrderStrikethrough(order));
        break;
    case CardAction::Pxk:
        vx::detach(generatePXK(order));
        break;
    case CardAction::Qr:
        vx::detach(showOrderQRCode(order));
        break;
    case CardAction::Export:
        vx::detach(directOrderExport(order));
        break;
    }
}

// Shows the page for the tab and hides the search row on the history tabs, as it filters just the
// orders. A history tab loads on a visit while it is empty; once it holds entries, coming back to
// it does not reload it.
void HSKhoScreen::handleTabChange()
{
    const int tab = currentTab();
    m_pages->setCurrentIndex(tab);
    m_filterRow->setVisible(tab == 0);
    if (tab == 1 && m_receiptTab->isEmpty())
        m_receiptTab->reload();
    else if (tab == 2 && m_issueTab->isEmpty())
        m_issueTab->reload();
    Q_EMIT stateChanged();
}

// A plain flag and not a counter: the latest call decides, whichever operation made it.
void HSKhoScreen::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void HSKhoScreen::showErrorSnackBar(const QString &message)
{
    notify(message, kui::Red, 3000);
}

// Needs a navigator above the screen; without one the message is dropped silently.
void HSKhoScreen::notify(const QString &text, const QColor &colour, int milliseconds)
{
    if (Navigator *nav = Navigator::of(this))
        nav->showSnackBar(text, colour, milliseconds);
}

// Brings the overlay and the order area in line with the current state, so it has to run after
// each change to the busy flag or the row count. Its stateChanged signal tells listeners of the
// same changes.
void HSKhoScreen::refresh()
{
    m_overlay->setVisible(m_busy);
    // Raised each time because widgets created or raised later could otherwise lie above the
    // overlay.
    if (m_busy)
        m_overlay->raise();
    // The empty notice needs zero rows and no running work. During the first load there are no
    // rows yet, but the busy flag keeps the list page up, so the screen does not claim there are
    // no orders before the answer is in.
    m_orderArea->setCurrentIndex(m_model->rowCount() == 0 && !m_busy ? 0 : 1);
    Q_EMIT stateChanged();
}

} // namespace vx::warehouse
