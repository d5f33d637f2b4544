/*
 * Builds the drawn glyphs, styled buttons, labels and press handling of the order-entry screens,
 * and the card list that paints its rows instead of holding widgets. CardList keeps a row count
 * and a function that makes a CardRow on demand; CardModel and CardDelegate hold no rows and ask
 * the list for them. One layout function serves size hints, painting and hit tests, so a press
 * lands on the button that was painted there. Painting a card asks GoodsPictures for its picture,
 * which starts the fetch if the address is new; when the fetch ends, a signal makes each list
 * repaint. New rows must come through setRows, which drops the press and hover state and resets
 * the model.
 */
#include "hotel/entry/entry_widgets.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/detach.h"
#include "core/errors.h"
#include "hotel/entry/card_list.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/tinted_icon.h"

namespace vx::hotel::entry {

// The glyphs are drawn on a 24 × 24 grid and the painter is scaled to the wanted size, so
// coordinates and pen width below are grid units. At size 48 the scale is 2 and the 2.2 pen
// becomes 4.4 pixels wide.
QPixmap entryPixmap(EntryGlyph glyph, const QColor &colour, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 24.0;
    p.scale(s, s);
    QPen pen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case EntryGlyph::Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case EntryGlyph::Clear:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case EntryGlyph::List:
        for (int y : { 6, 12, 18 }) {
            // A point drawn with the round-capped pen comes out as a dot as wide as the pen, which
            // makes the bullet.
            p.drawPoint(QPointF(4, y));
            p.drawLine(QPointF(8, y), QPointF(20, y));
        }
        break;
    case EntryGlyph::Check:
        p.drawLine(QPointF(4, 12.5), QPointF(9.5, 18));
        p.drawLine(QPointF(9.5, 18), QPointF(20, 6.5));
        break;
    case EntryGlyph::Edit:
        p.drawLine(QPointF(5, 19), QPointF(17, 7));
        p.drawLine(QPointF(15, 5), QPointF(19, 9));
        p.drawLine(QPointF(4, 20), QPointF(8, 19.5));
        break;
    case EntryGlyph::Add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case EntryGlyph::Calendar:
        p.drawRoundedRect(QRectF(4, 6, 16, 14), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8, 4), QPointF(8, 7));
        p.drawLine(QPointF(16, 4), QPointF(16, 7));
        break;
    case EntryGlyph::Person:
        p.drawEllipse(QPointF(12, 8), 3.5, 3.5);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is the upper half of the ellipse. The box runs from y 13 to 25, so the arc ends at
        // y 19, inside the grid.
        p.drawArc(QRectF(5, 13, 14, 12), 0, 180 * 16);
        break;
    case EntryGlyph::Cart:
        p.drawLine(QPointF(3, 5), QPointF(6, 5));
        p.drawLine(QPointF(6, 5), QPointF(8, 15));
        p.drawLine(QPointF(8, 15), QPointF(19, 15));
        p.drawLine(QPointF(19, 15), QPointF(20.5, 8));
        p.drawLine(QPointF(20.5, 8), QPointF(7, 8));
        p.drawEllipse(QPointF(9, 19), 1.4, 1.4);
        p.drawEllipse(QPointF(17, 19), 1.4, 1.4);
        break;
    case EntryGlyph::Goods:
        p.drawRect(QRectF(4, 8, 16, 12));
        p.drawLine(QPointF(4, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 4), QPointF(20, 4));
        p.drawLine(QPointF(20, 4), QPointF(20, 8));
        p.drawLine(QPointF(12, 8), QPointF(12, 13));
        break;
    case EntryGlyph::Business:
        p.drawRect(QRectF(4, 6, 9, 14));
        p.drawRect(QRectF(13, 11, 7, 9));
        for (int y : { 9, 13, 17 })
            p.drawLine(QPointF(7, y), QPointF(10, y));
        break;
    case EntryGlyph::Delete:
        p.drawLine(QPointF(5, 7), QPointF(19, 7));
        p.drawRect(QRectF(7, 7, 10, 13));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        break;
    }
    return pm;
}

// The icon holds this one pixmap, and QIcon does not enlarge a pixmap beyond its own size. Ask for
// at least the size at which the icon will be shown, as the floating buttons do with 20 and 24.
QIcon entryIcon(EntryGlyph glyph, const QColor &colour, int size)
{
    return QIcon(entryPixmap(glyph, colour, size));
}

QString filledButtonStyle(const QColor &background, int radius)
{
    // QColor::name() gives #RRGGBB without alpha, so a translucent background comes out opaque.
    return QStringLiteral(
        "QPushButton { background: %1; color: white; border: none; border-radius: %2px;"
        " padding: 6px 12px; font-weight: bold; } QPushButton:disabled { background: #BDBDBD; }")
        .arg(background.name())
        .arg(radius);
}

QLabel *boldLabel(const QString &text, int pixelSize, QWidget *parent)
{
    // Names, numbers and notes from the backend or the user: never markup.
    QLabel *label = ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The target becomes the parent, so the filter and its timer are deleted along with it and the
// caller need not keep the pointer. Whatever the action captures must live as long as the target.
LongPress::LongPress(QWidget *target, std::function<void()> action)
    : QObject(target)
    , m_timer(new QTimer(this))
    , m_action(std::move(action))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, [this] { m_action(); });
    target->installEventFilter(this);
}

// A right press runs the action at once and is swallowed, so the target does not see it. Another
// button starts the half-second timer, and a release or the pointer leaving before then cancels
// it. Those events return false and still reach the target.
bool LongPress::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            m_action();
            return true;
        }
        m_timer->start();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
        m_timer->stop();
        break;
    default:
        break;
    }
    return false;
}

QPushButton *smallButton(
    const QString &text, const QColor &colour, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
        " padding: 4px 8px; font-size: 12px; font-weight: bold; }")
                         .arg(colour.name()));
    return b;
}

QLabel *greyLabel(const QString &text, QWidget *parent)
{
    QLabel *l = ui::plainLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #616161;"));
    return l;
}

QFrame *entryCard(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("entryCard"));
    // The selector names this one frame because QLabel is a QFrame too: a plain QFrame rule would
    // put the border and rounded corners on the labels inside the card.
    f->setStyleSheet(
        QStringLiteral("QFrame#entryCard { background: white; border: 1px solid #E0E0E0;"
                       " border-radius: 8px; }"));
    return f;
}

// Adds the two actions and hands them back unconnected; the caller wires them up. The object names
// give other code a way to find them.
WizardActions styleWizardHeader(ui::PageHeader *header)
{
    header->setColors(EntryGradientTop, Qt::white);
    // The bar's sheet is replaced whole: dropping it first discards the
    // rules Qt worked out for the plain colour.
    header->setStyleSheet(QString());
    header->setStyleSheet(
        QStringLiteral("#pageHeader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #024965, stop:1 #03A6CF); } #pageTitle { color: white; }"
                       " QToolButton { color: white; border: none; }"));
    WizardActions a;
    a.review = header->addAction(
        entryIcon(EntryGlyph::List, Qt::white), QStringLiteral("Xem lại sản phẩm"));
    a.review->setObjectName(QStringLiteral("reviewProducts"));
    a.finalize = header->addAction(
        entryIcon(EntryGlyph::Check, Qt::white), QStringLiteral("Hoàn thành đơn hàng"));
    a.finalize->setObjectName(QStringLiteral("finalizeOrder"));
    return a;
}

// Sits directly on the screen, outside any layout, so it has no useful position until
// placeGoodsButtons has moved it. The same holds for the add button below.
QToolButton *floatingManageButton(QWidget *screen)
{
    auto *b = new QToolButton(screen);
    b->setObjectName(QStringLiteral("manageProducts"));
    b->setToolTip(QStringLiteral("Quản lý sản phẩm"));
    b->setIcon(entryIcon(EntryGlyph::Edit, Qt::white, 20));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(40, 40);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: #FB8C00; border-radius: 12px; border: none; }"));
    return b;
}

QToolButton *floatingAddButton(QWidget *screen)
{
    auto *b = new QToolButton(screen);
    b->setObjectName(QStringLiteral("addProduct"));
    b->setToolTip(QStringLiteral("Thêm sản phẩm"));
    b->setIcon(entryIcon(EntryGlyph::Add, Qt::white, 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(56, 56);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: #33A7CE; border-radius: 16px; border: none; }"));
    return b;
}

// Puts the add button in the bottom right corner and the manage button 12 pixels above it, centred
// on the same vertical line. On a 400 × 600 screen the 56-pixel add button goes to (328, 528) and
// the 40-pixel manage button to (336, 476). The positions are absolute, so call this again
// whenever the screen changes size.
void placeGoodsButtons(QWidget *screen, QToolButton *manage, QToolButton *add)
{
    const int margin = 16;
    int y = screen->height() - margin - add->height();
    add->move(screen->width() - margin - add->width(), y);
    // Raised so that siblings created later do not cover the floating buttons.
    add->raise();
    y -= 12 + manage->height();
    manage->move(screen->width() - margin - add->width() + (add->width() - manage->width()) / 2, y);
    manage->raise();
}

QWidget *_buildInfoField(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("infoField"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    auto *l = new QLabel(label, row);
    l->setObjectName(QStringLiteral("infoLabel"));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    // A fixed label column makes the values of stacked fields start at the same x; a longer label
    // wraps instead of pushing its value to the right.
    l->setFixedWidth(110);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel *v = ui::plainLabel(value, row); // names and addresses as typed
    v->setObjectName(QStringLiteral("infoValue"));
    v->setWordWrap(true);
    v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(l, 0, Qt::AlignTop);
    layout->addWidget(v, 1, Qt::AlignTop);
    return row;
}

// ==== card lists ====================================================================
// ---- pictures -------------------------------------------------------------------

GoodsPictures &GoodsPictures::instance()
{
    // Created on first use and not deleted, so it does not depend on the order in which static
    // objects are destroyed at exit.
    static GoodsPictures *pictures = new GoodsPictures;
    return *pictures;
}

// Asking is what loads: the first call for an address starts its fetch, later calls just report
// how it stands.
GoodsPictures::State GoodsPictures::state(const QString &address)
{
    auto at = m_entries.find(address);
    if (at == m_entries.end()) {
        // The entry goes in before the fetch starts. It stops a second ask from fetching again,
        // and loaded() ignores addresses that have no entry.
        m_entries.insert(address, Entry {});
        fetch(address);
        // Looked up afresh because the old iterator was the end, and fetch may already have
        // changed the state, as it does for an address that cannot be loaded.
        at = m_entries.find(address);
    }
    return at->state;
}

QImage GoodsPictures::picture(const QString &address) const
{
    return m_entries.value(address).image;
}

void GoodsPictures::clear()
{
    // Failed addresses are forgotten too, so they are tried again on the next ask. A fetch still
    // running is not stopped; its result is dropped unless the address has been asked for again by
    // then.
    m_entries.clear();
}

namespace {
// The arguments are taken by value because the coroutine goes on after fetch() has returned, when
// a reference to the caller's address could dangle. The guarded pointer is checked after the wait
// for the same reason.
QCoro::Task<> loadGoodsPicture(QPointer<GoodsPictures> pictures, QString address)
{
    QImage image;
    try {
        image = co_await ui::ImageLoader::load(address);
    } catch (...) {
        // A failure of any kind becomes a null image, which loaded() records as Failed; nothing is
        // thrown on to the detached task.
        image = QImage();
    }
    if (pictures)
        pictures->loaded(address, image);
}
} // namespace

void GoodsPictures::fetch(const QString &address)
{
    if (!ui::ImageLoader::isLoadable(address)) {
        // No changed signal here: state() reads the entry straight after this call, so the asker
        // already gets Failed.
        m_entries[address].state = State::Failed;
        return;
    }
    detach(loadGoodsPicture(QPointer<GoodsPictures>(this), address));
}

void GoodsPictures::loaded(const QString &address, const QImage &image)
{
    if (!m_entries.contains(address))
        return;
    Entry &entry = m_entries[address];
    entry.image = image;
    entry.state = image.isNull() ? State::Failed : State::Loaded;
    // Sent last, so that a listener asking for the state or picture sees the new values.
    Q_EMIT changed(address);
}

QPixmap GoodsPictures::boxPixmap(const QString &address, QSize size)
{
    const State now = state(address);
    if (now == State::Failed)
        return imageNotAvailablePixmap(std::min(size.width(), size.height()));
    QPixmap out(size);
    out.fill(QColor(0xF5, 0xF5, 0xF5));
    if (now == State::Loaded) {
        const QImage image = picture(address);
        // Scaled until the box is covered, then the middle is cut out. A 100 × 200 picture for a
        // 50 × 50 box becomes 50 × 100, and the source rectangle starts at (0, 25), dropping 25
        // rows at the top and at the bottom.
        const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPainter p(&out);
        p.drawImage(QPoint(0, 0), scaled,
            QRect((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                size.height()));
    }
    return out;
}

QPixmap imageNotAvailablePixmap(int size)
{
    return ui::tintedPixmap(
        QStringLiteral(":/assets/entry_icons/image_not_available.svg"), QColor(0x9E, 0x9E, 0x9E), QSize(size, size));
}

// ---- the model and the delegate --------------------------------------------------

class CardModel final : public QAbstractListModel {
public:
    // The list is both the parent and the source of the data; the model stores nothing else.
    explicit CardModel(CardList *list)
        : QAbstractListModel(list)
        , m_list(list)
    {
    }
    // Tells the view to forget what it knows and ask again for count and sizes. Call it after the
    // list's own fields are up to date.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_list->rowCount(); }
    // The delegate paints from the CardRow and does not come here; this text, title first and then
    // the lines, is what the view and accessibility tools read.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        const CardRow row = m_list->row(index.row());
        return (QStringList(row.title) + row.lines).join(u'\n');
    }

private:
    CardList *m_list;
};

namespace {

// This font and the two below serve both measuring and painting. A size changed in just one of
// those places would cut texts off or misplace them.
QFont cardTitleFont(const QFont &base, const CardRow &row)
{
    QFont f = base;
    f.setPixelSize(row.titleSize);
    f.setBold(true);
    return f;
}

QFont cardLineFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(13);
    return f;
}

QFont cardButtonFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

constexpr int CardVerticalPadding = 10;
constexpr int CardButtonHeight = 30;
constexpr int CardButtonSpacing = 6;
constexpr int CardLineSpacing = 2;

// Rectangles in the coordinates of the left and top given to layOutCard. The lines and buttons
// match those of the CardRow index by index.
struct CardGeometry {
    QRect card;
    QRect picture;
    QRect title;
    QList<QRect> lines;
    QList<QRect> buttons;
};

// Text 60 pixels wide gives 84 with 12 of padding on each side, and 106 with an icon. The offsets
// in paint() rely on these numbers, so change them together.
int cardButtonWidth(const CardButton &b, const QFontMetrics &fm)
{
    if (b.text.isEmpty())
        return 36;
    return fm.horizontalAdvance(b.text) + 24 + (b.icon.isNull() ? 0 : 22);
}

// The card's parts inside a cell `width` wide whose top is `top`.
CardGeometry layOutCard(const CardRow &row, const QFont &base, int left, int top, int width)
{
    CardGeometry g;
    const QFontMetrics tf(cardTitleFont(base, row)), lf(cardLineFont(base)), bf(cardButtonFont(base));
    const int cardWidth = std::max(120, width - 2 * CardList::Margin);
    // The total width of the buttons with the spaces between them: widths of 84 and 36 give 84 +
    // 36 + 6 = 126. Zero means there are no buttons, and the tests below use it that way.
    int buttons = 0;
    for (const CardButton &b : row.buttons)
        buttons += cardButtonWidth(b, bf) + (buttons ? CardButtonSpacing : 0);
    // In a 400-pixel cell the card is 384 wide. With a picture the text starts at 12 + 50 + 12 =
    // 74, and with 126 pixels of buttons it gets 384 - 74 - 12 - 138 = 160. The lower limits of
    // 120 and 40 keep the widths positive in a very narrow list.
    const int textLeft = CardList::Padding + (row.hasPicture ? CardList::Picture + CardList::Padding : 0);
    const int textWidth
        = std::max(40, cardWidth - textLeft - CardList::Padding - (buttons ? buttons + CardList::Padding : 0));
    // The 10000 is just a height no title reaches, so that wrapping is limited by the width alone.
    const int titleHeight = row.titleWraps
        ? tf.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, row.title).height()
        : tf.height();
    int textHeight = titleHeight;
    for (int i = 0; i < row.lines.size(); ++i)
        textHeight += CardLineSpacing + lf.height();
    // The tallest of text, picture and buttons sets the height: a picture beside shorter text
    // gives 50 + 20 = 70.
    const int content
        = std::max({ textHeight, row.hasPicture ? CardList::Picture : 0, buttons ? CardButtonHeight : 0 });
    // Half the gap lies above the card and sizeHint leaves the other half below, so neighbouring
    // cards stand a full gap apart.
    g.card = QRect(left + CardList::Margin, top + CardList::Gap / 2, cardWidth, content + 2 * CardVerticalPadding);
    const int innerTop = g.card.top() + CardVerticalPadding;
    if (row.hasPicture)
        g.picture = QRect(g.card.left() + CardList::Padding, innerTop, CardList::Picture, CardList::Picture);
    g.title = QRect(g.card.left() + textLeft, innerTop, textWidth, titleHeight);
    // QRect::bottom() is the last row inside the rectangle, hence the 1 to get to the next free
    // one; right() below needs the same.
    int y = g.title.bottom() + 1;
    for (int i = 0; i < row.lines.size(); ++i) {
        y += CardLineSpacing;
        g.lines.append(QRect(g.title.left(), y, textWidth, lf.height()));
        y += lf.height();
    }
    int x = g.card.right() + 1 - CardList::Padding - buttons;
    const int buttonTop = g.card.top() + (g.card.height() - CardButtonHeight) / 2;
    for (const CardButton &b : row.buttons) {
        const int w = cardButtonWidth(b, bf);
        g.buttons.append(QRect(x, buttonTop, w, CardButtonHeight));
        x += w + CardButtonSpacing;
    }
    return g;
}

} // namespace

class CardDelegate final : public QStyledItemDelegate {
public:
    explicit CardDelegate(CardList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }
    // Extra height for the last row's cell. The view keeps its size hints, so a new value takes
    // effect through the model reset in setBottomRoom.
    int bottomRoom = 0;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int width = m_list->viewport()->width();
        const int room = index.row() == m_list->rowCount() - 1 ? bottomRoom : 0;
        return { width, cardHeight(m_list->row(index.row()), option.font, width) + CardList::Gap + room };
    }

    // The list lays out every row whenever its rows or its width change:
    // a card whose title does not wrap is as tall as its shape says (title
    // size, lines, picture, buttons) at any width, so each shape is
    // measured once.
    int cardHeight(const CardRow &row, const QFont &font, int width) const
    {
        // A wrapped title's height depends on its text and on the width, so it is measured each
        // time and not stored.
        if (row.titleWraps)
            return layOutCard(row, font, 0, 0, width).card.height();
        // Stored heights hold for one base font; another font empties them.
        if (font != m_measuredFont) {
            m_heights.clear();
            m_measuredFont = font;
        }
        // Bit 0 says there are buttons, bit 1 a picture, the line count starts at bit 2 and the
        // title size at bit 32. Size 15 with two lines, picture and buttons gives 15 << 32 | 11.
        // The texts and the number of buttons are left out because they change widths, not this
        // height. Anything new that affects the height must join the key, or cards will share a
        // wrong one.
        const quint64 shape = quint64(row.titleSize) << 32 | quint64(row.lines.size()) << 2
            | (row.hasPicture ? 2u : 0u) | (row.buttons.isEmpty() ? 0u : 1u);
        const auto known = m_heights.constFind(shape);
        if (known != m_heights.cend())
            return *known;
        const int height = layOutCard(row, font, 0, 0, width).card.height();
        m_heights.insert(shape, height);
        return height;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CardRow row = m_list->row(index.row());
        // Laid out again from the row rather than remembered, with the same function the hit tests
        // use, so both agree as long as option.font is the list's font.
        const CardGeometry g = layOutCard(row, option.font, option.rect.left(), option.rect.top(), option.rect.width());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The half-pixel inset centres the one-pixel border on whole pixels, so antialiasing does
        // not smear it over two.
        card.addRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const bool hovered = row.hoverable && m_list->m_hovered == index.row();
        p->fillPath(card, hovered ? QColor(0xF5, 0xF5, 0xF5) : row.fill);
        // An invalid colour is the way to ask for a card without a border.
        if (row.border.isValid()) {
            p->setPen(QPen(row.border, 1));
            p->drawPath(card);
        }
        if (row.hasPicture) {
            // Pictures are asked for here and not during layout, so cards that are not painted
            // cause no fetch.
            const QPixmap picture = row.pictureAddress.isEmpty()
                ? row.icon
                : GoodsPictures::instance().boxPixmap(row.pictureAddress, g.picture.size());
            if (!picture.isNull()) {
                // Fitted whole and centred, enlarged if need be: a 24 × 48 icon is shown at 25 ×
                // 50. A loaded goods picture already has the box's size.
                const QSize shown = picture.size().scaled(g.picture.size(), Qt::KeepAspectRatio);
                p->drawPixmap(QRect(g.picture.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), picture);
            }
        }
        p->setPen(QColor(0x21, 0x21, 0x21));
        p->setFont(cardTitleFont(option.font, row));
        if (row.titleWraps)
            p->drawText(g.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.title);
        else
            p->drawText(g.title, Qt::AlignLeft | Qt::AlignTop,
                QFontMetrics(p->font()).elidedText(row.title, Qt::ElideRight, g.title.width()));
        p->setFont(cardLineFont(option.font));
        p->setPen(QColor(0x61, 0x61, 0x61));
        for (int i = 0; i < g.lines.size(); ++i)
            p->drawText(g.lines[i], Qt::AlignLeft | Qt::AlignTop,
                QFontMetrics(p->font()).elidedText(row.lines[i], Qt::ElideRight, g.lines[i].width()));
        p->setFont(cardButtonFont(option.font));
        for (int i = 0; i < g.buttons.size(); ++i) {
            const CardButton &b = row.buttons[i];
            const QRect r = g.buttons[i];
            if (b.filled) {
                QPainterPath shape;
                shape.addRoundedRect(QRectF(r), 6, 6);
                p->fillPath(shape, b.colour);
            }
            // Colours the text alone; the icon is painted with the colours it was made with.
            const QColor ink = b.filled ? QColor(Qt::white) : b.colour;
            int textLeft = r.left() + 12;
            if (!b.icon.isNull()) {
                // An icon without text is centred at 22 pixels; beside text it is 18 pixels, 10
                // from the left edge, and the text starts after it.
                const QRect iconBox = b.text.isEmpty() ? QRect(r.center() - QPoint(11, 11), QSize(22, 22))
                                                       : QRect(r.left() + 10, r.top() + (r.height() - 18) / 2, 18, 18);
                b.icon.paint(p, iconBox);
                textLeft = iconBox.right() + 5;
            }
            if (!b.text.isEmpty()) {
                p->setPen(ink);
                p->drawText(QRect(textLeft, r.top(), r.right() - textLeft - 11, r.height()), Qt::AlignCenter, b.text);
            }
        }
        p->restore();
    }

private:
    CardList *m_list;
    mutable QHash<quint64, int> m_heights;
    mutable QFont m_measuredFont;
};

// ---- the list -------------------------------------------------------------------

CardList::CardList(QWidget *parent)
    : QListView(parent)
    , m_model(new CardModel(this))
    , m_delegate(new CardDelegate(this))
    , m_timer(new QTimer(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Without tracking, moves arrive only while a button is held, and the hover look and cursor
    // would not follow the pointer.
    setMouseTracking(true);
    // Pressing a card leaves the keyboard focus where it was, for example in a search field.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);
    // Runs half a second after a press on a card body. The flag makes the release that follows
    // send no click as well.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_pressed >= 0 && m_pressed < m_count) {
            m_longFired = true;
            Q_EMIT rowLongPressed(m_pressed);
        }
    });
    // A repaint is enough, without a new layout, because the picture column has the same size
    // whether or not the picture has come.
    connect(&GoodsPictures::instance(), &GoodsPictures::changed, this, [this] { viewport()->update(); });
}

CardList::~CardList() = default;

// The function is called again for layout, painting and mouse moves, so it should be quick, and
// what it captures must stay valid until it is replaced. The pressed row is dropped so that a
// release after the change cannot click a different row under the old index.
void CardList::setRows(int count, std::function<CardRow(int)> row)
{
    m_row = std::move(row);
    m_count = count;
    m_pressed = -1;
    m_hovered = -1;
    m_timer->stop();
    m_model->reset();
}

CardRow CardList::row(int index) const
{
    if (!m_row || index < 0 || index >= m_count)
        return {};
    // Reached only with an index in range; others, and a list without a function, get an empty
    // default card above.
    return m_row(index);
}

void CardList::setBottomRoom(int pixels)
{
    m_delegate->bottomRoom = pixels;
    m_model->reset();
}

QRect CardList::cardRect(int index) const
{
    const QRect cell = visualRect(m_model->index(index));
    if (!cell.isValid())
        return {};
    // The cell's height is not passed on, so the room under the last card does not count as part
    // of the card.
    return layOutCard(row(index), font(), cell.left(), cell.top(), cell.width()).card;
}

QRect CardList::buttonRect(int index, int button) const
{
    const QRect cell = visualRect(m_model->index(index));
    if (!cell.isValid())
        return {};
    const CardGeometry g = layOutCard(row(index), font(), cell.left(), cell.top(), cell.width());
    return button >= 0 && button < g.buttons.size() ? g.buttons[button] : QRect();
}

// Gives the button's index, -1 for the card outside its buttons, or -2 for the margins, gaps and
// bottom room around it. Callers tell -1 and -2 apart: the first is a press on the card, the
// second on nothing.
int CardList::buttonAt(int index, const QPoint &at) const
{
    const QRect cell = visualRect(m_model->index(index));
    const CardGeometry g = layOutCard(row(index), font(), cell.left(), cell.top(), cell.width());
    for (int i = 0; i < g.buttons.size(); ++i)
        if (g.buttons[i].contains(at))
            return i;
    return g.card.contains(at) ? -1 : -2;
}

// The base class is not called, so the view's own press handling does not run. With long press
// enabled, a right press counts as one at once, even on a button or in the margin.
void CardList::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressed = index.isValid() ? index.row() : -1;
    m_longFired = false;
    if (m_pressed >= 0 && m_longPress) {
        if (event->button() == Qt::RightButton) {
            m_longFired = true;
            Q_EMIT rowLongPressed(m_pressed);
            m_pressed = -1;
            return;
        }
        // Only the card's body starts the timer; holding one of its buttons does not become a long
        // press.
        if (buttonAt(m_pressed, event->position().toPoint()) == -1)
            m_timer->start();
    }
    event->accept();
}

void CardList::mouseReleaseEvent(QMouseEvent *event)
{
    m_timer->stop();
    // Cleared before any signal goes out, so a slot that calls setRows finds no press pending; the
    // local copy serves the rest.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed < 0 || m_longFired || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // The release must be on the row that was pressed. Within that row, the point of release
    // decides between a button and the card.
    if (!index.isValid() || index.row() != pressed)
        return;
    const int button = buttonAt(pressed, at);
    if (button >= 0)
        Q_EMIT buttonClicked(pressed, button);
    else if (button == -1)
        Q_EMIT rowClicked(pressed);
}

void CardList::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const int hovered = index.isValid() ? index.row() : -1;
    // Moving off the pressed row ends the wait for a long press, while small movements within it
    // do not. With no press pending the stop has no effect.
    if (hovered != m_pressed)
        m_timer->stop();
    // Repaints only when the row changes, not on each move.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        viewport()->update();
    }
    const bool onButton = hovered >= 0 && buttonAt(hovered, event->position().toPoint()) >= 0;
    // Buttons show the hand on any card, the rest of the row only where the whole card can be
    // pressed.
    const bool pressable = hovered >= 0 && (onButton || row(hovered).hoverable);
    viewport()->setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CardList::leaveEvent(QEvent *event)
{
    m_timer->stop();
    m_hovered = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}

void CardList::resizeEvent(QResizeEvent *event)
{
    // The new layout is scheduled rather than done at once, so several resizes in a row can share
    // one pass over the rows.
    QListView::resizeEvent(event);
    // Heights follow the width (wrapped titles, elided lines).
    scheduleDelayedItemsLayout();
}

bool CardList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        // With no row under the pointer, -2 stands for no button, just as it does outside a card.
        const int button = index.isValid() ? buttonAt(index.row(), help->pos()) : -2;
        if (button >= 0) {
            const QString tip = row(index.row()).buttons.value(button).toolTip;
            if (!tip.isEmpty()) {
                QToolTip::showText(help->globalPos(), ui::plainToolTip(tip), viewport());
                return true;
            }
        }
        // Reached where there is no button or its tip is empty: a tip left from a neighbouring
        // button is taken away, and the base class does not get the event.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace vx::hotel::entry
