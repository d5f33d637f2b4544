/*
 * Shows the signed-in account's dashboard: a top bar with its profile, and below it either the
 * requests grouped by week or the list of other users. Loading runs as a chain of coroutines, from
 * user name to accounts to requests and jobs, that fills the member state; rebuild() then replaces
 * the whole content widget from that state. The two lists are painted row by row instead of
 * holding a widget per card, and report taps as a row and an area name. Because the widget may be
 * destroyed while a coroutine waits, the loaders check a QPointer after waiting before they touch
 * members.
 */
#include "projects/requests/request_dashboard.h"

#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "projects/requests/dashboard_back.h"
#include "projects/requests/request_flows.h"
#include "projects/requests/requests_log.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

namespace vx::requests {
namespace {

QString orText(const std::optional<QString> &value, const QString &fallback)
{
    return value ? *value : fallback;
}

// The size is set in pixels through the font. The style sheet is set only when a colour is given,
// so other labels keep the colour of their palette.
QLabel *textLabel(const QString &text, int pixelSize, QWidget *parent, bool bold = false,
    const QString &colour = QString())
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

// Clips the picture to a circle on a transparent square. When the resource for this number can't
// be loaded, a plain grey disc of the same size takes its place.
QPixmap circularAvatar(int number, int size)
{
    const QPixmap source(QStringLiteral(":/assets/avatar/avatar_%1.png").arg(number));
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, size, size));
    p.setClipPath(clip);
    if (source.isNull())
        p.fillRect(out.rect(), QColor(0xBD, 0xBD, 0xBD));
    else
        p.drawPixmap(out.rect(), source);
    return out;
}

// Gives `draw` a transparent 24 by 24 canvas with a white round-capped pen and no fill, so the
// icons share one stroke style and their coordinates must stay within 0 to 24.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    QPixmap pix(24, 24);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return QIcon(pix);
}

QIcon refreshIcon()
{
    return drawnIcon([](QPainter &p) {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at 60 degrees and sweeps 290, which leaves a 70 degree gap at the right
        // for the arrow head.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(16, 2.5);
        head.lineTo(16.5, 7.5);
        head.lineTo(11.5, 7.5);
        p.drawPath(head);
    });
}

QIcon databaseIcon()
{
    return drawnIcon([](QPainter &p) {
        p.drawEllipse(QRectF(5, 3, 14, 5));
        p.drawLine(QPointF(5, 5.5), QPointF(5, 18.5));
        p.drawLine(QPointF(19, 5.5), QPointF(19, 18.5));
        // Starting at 180 degrees and sweeping another 180 draws just the lower half of the
        // ellipse, the visible front edge of a cylinder.
        p.drawArc(QRectF(5, 9, 14, 5), 180 * 16, 180 * 16);
        p.drawArc(QRectF(5, 16, 14, 5), 180 * 16, 180 * 16);
    });
}

// Reads four random bytes as an unsigned number, so the remainder can't be negative and lies in 0
// to 20. The bytes are copied with memcpy because a QByteArray's data may not be read through a
// quint32 pointer.
int drawAvatarNumber()
{
    const QByteArray bytes = RandomSource::current().bytes(4);
    quint32 n = 0;
    std::memcpy(&n, bytes.constData(), sizeof n);
    return int(n % 21);
}

} // namespace

// ---------------------------------------------------------------- board

namespace {

// Scaling and clipping an avatar at each repaint would be wasteful, so the result is kept for the
// life of the program. The returned reference holds until a later call inserts another picture;
// use it at once.
const QPixmap &boardAvatar(int number, int size)
{
    static QHash<int, QPixmap> cache;
    // Packs both values into one key: avatar 7 at 36 pixels is 7036. Keys stay distinct as long as
    // sizes are below 1000.
    const int key = number * 1000 + size;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, circularAvatar(number, size));
    return *it;
}

// Works on its own copy of the colour, so the shared constants keep their full opacity.
QColor boardTint(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

constexpr int BoardPadX = 12, BoardPadY = 10, BoardHeadingGap = 8, BoardSectionGap = 16;

QFont boardChipFont()
{
    return projects::paint::font(12, true);
}

} // namespace

RequestBoardView::RequestBoardView(QWidget *parent)
    : PaintedRowsView(parent)
{
    // The base view asks for heights, texts, painting and tap areas through the callbacks set
    // here. They read m_rows, m_weeks and m_cards at the time of the call, so new data needs no
    // new callbacks, but these three lists must agree with each other.
    setObjectName(QStringLiteral("weekList"));
    setViewportMargins(0, 0, 4, 16);
    rowTaps = false;
    rowHeight = [this](int row, int width) { return rowHeightAt(row, width); };
    rowText = [this](int row) -> QString {
        // A row with a negative `first` is a week's heading. Any other row holds `count`
        // neighbouring cards, starting at index `first` of m_cards.
        const Row &r = m_rows.at(row);
        if (r.first < 0)
            return m_weeks.at(r.week).title;
        QStringList titles;
        for (int i = 0; i < r.count; ++i)
            titles << m_cards.at(r.first + i).face.title;
        return titles.join(QLatin1Char('\n'));
    };
    paintRow = [this](QPainter &p, int row, const QRect &rect, bool) {
        const Row &r = m_rows.at(row);
        if (r.first < 0) {
            paintHeading(p, m_weeks.at(r.week), rect);
            return;
        }
        for (int i = 0; i < r.count; ++i)
            paintCard(p, m_cards.at(r.first + i), cellRect(rect, i));
    };
    areas = [this](int row, const QRect &rect) {
        QList<Area> out;
        const Row &r = m_rows.at(row);
        // The test on r.first keeps heading rows free of areas. The number in an area's name is
        // the column within the row, not the index of the card; cardOf turns it back into that
        // index.
        for (int i = 0; i < r.count && r.first >= 0; ++i) {
            const QRect cell = cellRect(rect, i);
            const RequestCardFace &face = m_cards.at(r.first + i).face;
            if (face.confirmable) {
                // Font, padding and position must match the button drawn in paintCard, or taps
                // would miss the visible pill. The + 1 is there because QRect::bottom() is the
                // last pixel inside the rectangle, not the edge after it.
                const QSize size = projects::paint::pillSize(
                    QStringLiteral("Xác nhận"), projects::paint::font(12), 10, 3);
                out.append({ QStringLiteral("confirm:%1").arg(i),
                    QRect(QPoint(cell.left() + BoardPadX, cell.bottom() - BoardPadY - size.height() + 1),
                        size) });
            }
            out.append({ QStringLiteral("card:%1").arg(i), cell });
        }
        return out;
    };
}

// Each week names its cards by `first` and `count`, so the cards must lie in `cards` week after
// week, in the same order as `weeks`.
void RequestBoardView::setBoard(QList<Week> weeks, QList<Card> cards)
{
    m_weeks = std::move(weeks);
    m_cards = std::move(cards);
    // No real column count equals -1, so relayout() rebuilds the rows even when the width has not
    // changed.
    m_columns = -1;
    relayout();
}

int RequestBoardView::columns() const
{
    // Follows the width of the whole window, not of this view, so margins around the list don't
    // shift the limits in columnsForWidth.
    return columnsForWidth(window()->width());
}

// Splits the weeks into rows when the column count changes. At three columns, a week with first 10
// and count 7 becomes a heading and the card rows {10, 3}, {13, 3} and {16, 1}. An empty week
// would leave its heading alone.
void RequestBoardView::relayout()
{
    const int cols = columns();
    if (cols != m_columns) {
        m_columns = cols;
        m_rows.clear();
        for (int w = 0; w < m_weeks.size(); ++w) {
            const Week &week = m_weeks.at(w);
            m_rows.append({ w, -1, 0 });
            for (int i = 0; i < week.count; i += cols)
                m_rows.append({ w, week.first + i, std::min(cols, week.count - i) });
        }
        setRowCount(int(m_rows.size()));
    }
    // Needed even when the columns are unchanged, because the height of a card follows from the
    // width.
    relayoutRows();
}

int RequestBoardView::cellHeight(int width) const
{
    // m_columns is -1 until the first relayout(); the lower bound keeps the division below valid
    // until then.
    const int cols = std::max(1, m_columns);
    // Four columns share the width left over after three gaps. The height then follows from the
    // fixed ratio of width to height.
    const double cellWidth = double(width - Spacing * (cols - 1)) / cols;
    return int(cellWidth / Aspect);
}

QRect RequestBoardView::cellRect(const QRect &row, int column) const
{
    const int cols = std::max(1, m_columns);
    const double cellWidth = double(row.width() - Spacing * (cols - 1)) / cols;
    // The offset is computed in floating point from the left edge and cut to whole pixels once, so
    // rounding losses don't add up from column to column.
    return QRect(row.left() + int(column * (cellWidth + Spacing)), row.top(), int(cellWidth),
        cellHeight(row.width()));
}

int RequestBoardView::rowHeightAt(int row, int width) const
{
    const Row &r = m_rows.at(row);
    if (r.first < 0) {
        // The heading is as high as the taller of its title and its chips, plus the gap below.
        // paintHeading takes the same gap off again, so the two must change together.
        const int title = QFontMetrics(projects::paint::font(15, true)).height();
        const int chip = projects::paint::pillSize(QStringLiteral("0"), boardChipFont(), 8, 2).height();
        return std::max(title, chip) + BoardHeadingGap;
    }
    const Week &week = m_weeks.at(r.week);
    // The last card row of a week gets the wider gap that separates it from the next heading. For
    // a week with first 10 and count 7, the row {16, 1} reaches 17, which equals 10 + 7, so it is
    // the last.
    const bool last = r.first + r.count >= week.first + week.count;
    return cellHeight(width) + (last ? BoardSectionGap : Spacing);
}

void RequestBoardView::paintHeading(QPainter &p, const Week &week, const QRect &rect) const
{
    const QRect line = rect.adjusted(0, 0, 0, -BoardHeadingGap);
    const QColor colours[] = { colour::Grey, colour::Orange, colour::Green };
    // Holds the first pixel after the free space, hence the + 1 on QRect's inclusive right edge.
    int right = line.right() + 1;
    // Chips are placed from the right edge inwards, last one first, so they read in their given
    // order and the title gets whatever width remains.
    for (int i = int(week.chips.size()) - 1; i >= 0; --i) {
        const QSize size = projects::paint::pillSize(week.chips[i], boardChipFont(), 8, 2);
        const QRect chip(QPoint(right - size.width(), line.top() + (line.height() - size.height()) / 2), size);
        // Any chip after the third would reuse the last colour instead of reading past the array.
        const QColor c = colours[std::min(i, 2)];
        projects::paint::pill(p, chip, week.chips[i], boardChipFont(), c, boardTint(c, 0.15), 8);
        right = chip.left() - 8;
    }
    projects::paint::text(p, QRect(line.left(), line.top(), right - line.left(), line.height()), week.title,
        projects::paint::font(15, true), QColor(0x21, 0x21, 0x21), 1);
}

// Title, job counts, site and period run down from the top, while the confirm button and the days
// chip are pinned to the bottom corners. The height of the card is fixed by its width, so the
// texts don't make it grow.
void RequestBoardView::paintCard(QPainter &p, const Card &card, const QRect &rect) const
{
    const RequestCardFace &f = card.face;
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.setBrush(f.background);
    // The half-pixel inset centres the one-pixel outline on the pixels, which keeps it sharp and
    // inside the cell.
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRect inner = rect.adjusted(BoardPadX, BoardPadY, -BoardPadX, -BoardPadY);
    using namespace projects::paint;

    // The badge is measured before the title is drawn, because the title's width ends six pixels
    // to the left of it.
    const QSize badge = pillSize(f.badge, boardChipFont(), 8, 2);
    const QRect badgeRect(QPoint(inner.right() - badge.width() + 1, inner.top()), badge);
    pill(p, badgeRect, f.badge, boardChipFont(), f.badgeColour, boardTint(f.badgeColour, 0.2), 8);
    int y = inner.top();
    // The rectangle goes in with zero height; the value that text() returns moves y on, so the
    // lines below follow the space the title took.
    y += text(p, QRect(inner.left(), y, badgeRect.left() - 6 - inner.left(), 0), f.title, projects::paint::font(14, true),
        QColor(0x21, 0x21, 0x21), 2);
    y += 4;
    const QFont small = projects::paint::font(12);
    const QFontMetrics fm(small);
    p.setFont(small);
    p.setPen(QColor(0x21, 0x21, 0x21));
    // The shortened text is also the one measured for the start of the orange part, so that part
    // begins right where this one ends, even after eliding.
    const QString jobs = fm.elidedText(f.jobs, Qt::ElideRight, inner.width());
    p.drawText(QRect(inner.left(), y, inner.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, jobs);
    if (!f.inProgress.isEmpty()) {
        const int x = inner.left() + fm.horizontalAdvance(jobs);
        p.setPen(colour::DarkOrange);
        p.drawText(QRect(x, y, inner.right() - x, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(f.inProgress, Qt::ElideRight, inner.right() - x));
    }
    y += fm.height() + 4;
    y += text(p, QRect(inner.left(), y, inner.width(), 0), f.site, small, QColor(0x61, 0x61, 0x61), 1) + 4;
    text(p, QRect(inner.left(), y, inner.width(), 0), f.period, small, QColor(0x61, 0x61, 0x61), 1);

    if (f.confirmable) {
        const QSize size = pillSize(QStringLiteral("Xác nhận"), small, 10, 3);
        const QRect button(QPoint(inner.left(), inner.bottom() - size.height() + 1), size);
        pill(p, button, QStringLiteral("Xác nhận"), small, Qt::white, colour::Purple, 6);
    }
    if (!f.daysLeft.text.isEmpty()) {
        // A default QColor is invalid; such a chip is drawn in grey.
        const QColor c = f.daysLeft.colour.isValid() ? f.daysLeft.colour : colour::Grey;
        const QSize size = pillSize(f.daysLeft.text, boardChipFont(), 8, 2);
        const QRect chip(QPoint(inner.right() - size.width() + 1, inner.bottom() - size.height() + 1), size);
        pill(p, chip, f.daysLeft.text, boardChipFont(), c, boardTint(c, 0.1), 8);
    }
}

// Turns a tap back into a card index and whether the confirm button was hit. In a row whose first
// card is 13, "confirm:2" gives 15 and true. Headings, rows out of range and names without a colon
// give -1, which callers must check before indexing.
std::pair<int, bool> RequestBoardView::cardOf(int row, const QString &area) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).first < 0)
        return { -1, false };
    const int colon = int(area.indexOf(QLatin1Char(':')));
    if (colon < 0)
        return { -1, false };
    const int column = area.mid(colon + 1).toInt();
    return { m_rows.at(row).first + column, area.startsWith(QStringLiteral("confirm")) };
}

// The reverse of cardOf: finds the row that holds the card and asks for the area of its column. An
// index that is in no row gives an empty rectangle.
QRect RequestBoardView::cardRect(int card) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &r = m_rows.at(row);
        if (r.first >= 0 && card >= r.first && card < r.first + r.count)
            return areaRect(row, QStringLiteral("card:%1").arg(card - r.first));
    }
    return {};
}

// Searches as cardRect does, but for the button's area, which is listed only for cards that can be
// confirmed.
QRect RequestBoardView::confirmRect(int card) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &r = m_rows.at(row);
        if (r.first >= 0 && card >= r.first && card < r.first + r.count)
            return areaRect(row, QStringLiteral("confirm:%1").arg(card - r.first));
    }
    return {};
}

AccountListView::AccountListView(QWidget *parent)
    : PaintedRowsView(parent)
{
    setObjectName(QStringLiteral("otherUsers"));
    // Valid because rowHeight below ignores the row and gives one height for all of them.
    setUniformItemSizes(true);
    const auto nameFont = projects::paint::font(14, true), small = projects::paint::font(12);
    // The fonts are captured by value, since the callback outlives this constructor.
    rowHeight = [=](int, int) {
        const int texts = QFontMetrics(nameFont).height() + 2 + QFontMetrics(small).height();
        // At least the 36 pixel avatar, plus 8 pixels of padding above and below and an 8 pixel
        // gap under the card. paintRow subtracts the same amounts.
        return std::max(36, texts) + 16 + 8;
    };
    rowText = [this](int row) -> QString {
        const BriskoTaiKhoanModel &a = m_entries.at(row).account;
        return orText(a.taiKhoan, QStringLiteral("Không có tên")) + QLatin1Char('\n')
            + orText(a.phanLoai, QStringLiteral("Chưa phân loại")) + QLatin1Char('\n')
            + orText(a.nhom, QStringLiteral("Chưa có nhóm"));
    };
    paintRow = [=, this](QPainter &p, int row, const QRect &rect, bool) {
        const Entry &e = m_entries.at(row);
        const QRect card = rect.adjusted(0, 0, 0, -8);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(card), 10, 10);
        const QRect inner = card.adjusted(12, 8, -12, -8);
        p.drawPixmap(inner.left(), inner.top() + (inner.height() - 36) / 2, boardAvatar(e.avatar, 36));
        const QString group = orText(e.account.nhom, QStringLiteral("Chưa có nhóm"));
        // The group name may take up to a third of the card, so a long one can't crowd out the
        // account name.
        const int groupWidth = std::min(QFontMetrics(small).horizontalAdvance(group), inner.width() / 3);
        projects::paint::text(p,
            QRect(inner.right() - groupWidth + 1, inner.top(), groupWidth, inner.height()), group, small,
            QColor(0x1E, 0x88, 0xE5), 1);
        // The name and role fill the space between avatar and group, with 10 pixels kept free on
        // both sides.
        const int x = inner.left() + 36 + 10, width = inner.right() - groupWidth - 10 - x;
        const int h = QFontMetrics(nameFont).height() + 2 + QFontMetrics(small).height();
        const int y = inner.top() + (inner.height() - h) / 2;
        projects::paint::text(p, QRect(x, y, width, 0), orText(e.account.taiKhoan, QStringLiteral("Không có tên")),
            nameFont, QColor(0x21, 0x21, 0x21), 1);
        projects::paint::text(p, QRect(x, y + QFontMetrics(nameFont).height() + 2, width, 0),
            orText(e.account.phanLoai, QStringLiteral("Chưa phân loại")), small, QColor(0x75, 0x75, 0x75), 1);
    };
    // One unnamed area covers the card and leaves out the gap below it, so the space between two
    // cards belongs to neither.
    areas = [](int, const QRect &rect) { return QList<Area> { { QString(), rect.adjusted(0, 0, 0, -8) } }; };
    rowTaps = false;
}

void AccountListView::setEntries(QList<Entry> entries)
{
    // The entries must be in place before the row count changes, because the callbacks index into
    // them.
    m_entries = std::move(entries);
    setRowCount(int(m_entries.size()));
}

// ----------------------------------------------------------- dashboard

RequestDashboard::RequestDashboard(bool withConfirm, QWidget *parent)
    : QWidget(parent)
    , m_withConfirm(withConfirm)
{
    // Without this the widget would not paint the window colour set in the palette below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(pal);

    QBoxLayout *body = nullptr;
    m_header = ui::addPageHeader(this, QString(), &body);
    m_header->setFixedHeight(TopBarHeight);
    // The profile block built below takes the place of the title.
    m_header->titleLabel()->hide();
    installDashboardBack(m_header, this);

    auto *profile = new QWidget(m_header);
    profile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(profile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_avatarLabel = vx::ui::plainLabel({}, profile);
    m_avatarLabel->setObjectName(QStringLiteral("profileAvatar"));
    m_avatarLabel->setFixedSize(44, 44);
    row->addWidget(m_avatarLabel);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_nameLabel = textLabel(QString(), 16, profile, true, QStringLiteral("white"));
    m_nameLabel->setObjectName(QStringLiteral("profileName"));
    m_roleLabel
        = textLabel(QString(), 13, profile, false, QStringLiteral("rgba(255,255,255,0.85)"));
    m_roleLabel->setObjectName(QStringLiteral("profileRole"));
    names->addStretch();
    names->addWidget(m_nameLabel);
    names->addWidget(m_roleLabel);
    names->addStretch();
    row->addLayout(names, 1);
    m_header->addWidget(profile);

    m_refresh = m_header->addAction(refreshIcon(), QStringLiteral("Tải lại"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    // Starts again at the accounts, so profile, requests and jobs are all read anew, while the
    // user name from the first load is kept.
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        m_loading = true;
        rebuild();
        vx::detach(loadUserProfile());
    });
    m_database = m_header->addAction(databaseIcon(), QStringLiteral("Cơ sở dữ liệu"));
    m_database->setObjectName(QStringLiteral("databaseButton"));
    connect(m_database, &QToolButton::clicked, this, [this] { vx::detach(showDatabaseCounts()); });

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_body, 1);

    // Picked once for each dashboard, so the picture stays the same through reloads.
    m_avatar = drawAvatarNumber();
    updateTopBar();
    rebuild();
    // Starts the load from the event loop, after the constructor has returned, so the creator can
    // connect to loaded() first. With `this` as context, the call is dropped if the widget is
    // destroyed before then.
    QTimer::singleShot(0, this, [this] { vx::detach(loadUsername()); });
}

// Completes when the whole load has ended, so a caller can await it before reading the new state.
QCoro::Task<> RequestDashboard::reload()
{
    m_loading = true;
    rebuild();
    co_await loadUserProfile();
}

void RequestDashboard::setShowsOtherUsers(bool on)
{
    m_otherUsers = on;
    rebuild();
}

// First link of the loading chain. If the name can't be read, it stays empty and the chain goes
// on, so the dashboard still leaves its loading state.
QCoro::Task<> RequestDashboard::loadUsername()
{
    // Turns null when the widget is destroyed during a wait. The coroutine itself lives on, so
    // members may be used only after testing this.
    QPointer<RequestDashboard> self(this);
    QString name;
    try {
        UserCredentials *credentials = co_await UserCredentials::instance();
        name = credentials->username();
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error reading the user name:" << describeError(std::current_exception());
    }
    if (!self)
        co_return;
    m_username = name;
    updateTopBar();
    co_await loadUserProfile();
}

// Second link of the chain: finds the account whose name equals m_username, keeps the full list
// for the other users' tab, and hands over to loadWorkRequests, which needs the profile to filter
// by role.
QCoro::Task<> RequestDashboard::loadUserProfile()
{
    QPointer<RequestDashboard> self(this);
    m_loading = true;
    rebuild();
    try {
        const QList<BriskoTaiKhoanModel> accounts
            = co_await data::DBHelper::instance().getAllBriskoTaiKhoan();
        if (!self)
            co_return;
        qCInfo(lcRequests).noquote()
            << QStringLiteral("Loaded %1 users from database").arg(accounts.size());
        // Stays a default model when no account matches. m_profile is then set but has no account
        // name, which is why rebuild() tests both.
        BriskoTaiKhoanModel found;
        for (const BriskoTaiKhoanModel &account : accounts)
            if (account.taiKhoan && *account.taiKhoan == m_username) {
                found = account;
                break;
            }
        qCInfo(lcRequests).noquote()
            << "Found matching user:" << orText(found.taiKhoan, QString())
            << orText(found.phanLoai, QString()) << orText(found.diaDiem, QString());
        m_profile = found;
        m_accounts = accounts;
        updateTopBar();
        // m_loading is still true here, so the content keeps its progress bar; only the top bar
        // shows the new profile yet.
        rebuild();
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error loading user profile: " + describeError(std::current_exception());
        // The chain ends here on failure, so the flag that loadWorkRequests would clear is cleared
        // in this branch. The former profile and board are still in place, and loaded() is emitted
        // so that listeners don't wait on.
        if (self) {
            m_loading = false;
            rebuild();
            Q_EMIT loaded();
        }
        co_return;
    }
    co_await loadWorkRequests();
}

// Last link of the chain, also run alone after a request is created. It doesn't set m_loading, so
// in that case the present board stays visible until the new one is ready.
QCoro::Task<> RequestDashboard::loadWorkRequests()
{
    QPointer<RequestDashboard> self(this);
    try {
        qCInfo(lcRequests) << "Loading work requests...";
        const QList<BriskoYeuCauModel> all
            = co_await data::DBHelper::instance().getAllBriskoYeuCau();
        if (!self)
            co_return;
        // The jobs have their own handler: if reading them fails, the requests are still shown,
        // counted against the jobs of the previous load, or none if there was no such load.
        try {
            const QList<BriskoCongViecModel> jobs
                = co_await data::DBHelper::instance().getAllBriskoCongViec();
            if (!self)
                co_return;
            m_jobs = jobs;
        } catch (...) {
            qCWarning(lcRequests).noquote()
                << "Error loading all tasks: " + describeError(std::current_exception());
            if (!self)
                co_return;
        }
        m_allRequests = all;
        // Without a profile an empty model is used, which has neither role nor site and therefore
        // sees no requests.
        m_board = buildBoard(all, m_jobs, m_profile.value_or(BriskoTaiKhoanModel {}), m_username);
        qCInfo(lcRequests).noquote() << QStringLiteral("Filtered to %1 work requests for display")
                                            .arg(m_board.requests.size());
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error loading work requests: " + describeError(std::current_exception());
        if (!self)
            co_return;
    }
    // Reached after success and failure alike. When the requests could not be read, m_board is
    // unchanged and the earlier board is shown again.
    m_loading = false;
    rebuild();
    Q_EMIT loaded();
}

// Reads the three counts one after another and shows them in a message for three seconds. The
// widget is tested after the last wait, since the code between the waits uses the database helper
// and no members.
QCoro::Task<> RequestDashboard::showDatabaseCounts()
{
    QPointer<RequestDashboard> self(this);
    auto &db = data::DBHelper::instance();
    const qint64 jobs = co_await db.getBriskoCongViecCount();
    const qint64 requests = co_await db.getBriskoYeuCauCount();
    const qint64 accounts = co_await db.getBriskoTaiKhoanCount();
    if (!self)
        co_return;
    if (Navigator *nav = Navigator::of(this))
        nav->showSnackBar(QStringLiteral("Database: CongViec(%1), YeuCau(%2), TaiKhoan(%3)")
                              .arg(jobs)
                              .arg(requests)
                              .arg(accounts),
            3000);
}

QCoro::Task<> RequestDashboard::createRequest()
{
    QPointer<RequestDashboard> self(this);
    const bool created = co_await RequestFlows::current().createRequest(this);
    // Only the requests and jobs are read again; a new request doesn't alter the profile. If the
    // flow reports that nothing was created, the board is left alone.
    if (self && created)
        co_await loadWorkRequests();
}

// Also called before any profile is loaded: the name then falls back to m_username, and role and
// group to their placeholder texts.
void RequestDashboard::updateTopBar()
{
    m_avatarLabel->setPixmap(circularAvatar(m_avatar, 44));
    const BriskoTaiKhoanModel p = m_profile.value_or(BriskoTaiKhoanModel {});
    m_nameLabel->setText(orText(p.taiKhoan, m_username));
    m_roleLabel->setText(orText(p.phanLoai, QStringLiteral("Chưa xác định")) + QStringLiteral(" • ")
        + orText(p.nhom, QStringLiteral("Chưa phân nhóm")));
}

// Builds the content from the member state alone, so after any change of state a call to this is
// enough. Loading takes precedence, then a missing profile, then the chosen tab.
void RequestDashboard::rebuild()
{
    if (m_content) {
        m_body->removeWidget(m_content);
        m_content->hide();
        // Deletion waits for the event loop because rebuild() may be running inside a click on a
        // button of this very content, such as a tab; deleting it at once would destroy the sender
        // during its own signal.
        m_content->deleteLater();
    }
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_loading) {
        auto *busy = new QProgressBar(content);
        busy->setObjectName(QStringLiteral("loadingIndicator"));
        // Equal bounds of zero make Qt show a bar that moves without a percentage, as the length
        // of the load isn't known.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedWidth(160);
        layout->addWidget(busy, 0, Qt::AlignCenter);
    } else if (!m_profile || !m_profile->taiKhoan) {
        auto *missing = textLabel(QStringLiteral("Không tìm thấy hồ sơ người dùng"), 16, content);
        missing->setObjectName(QStringLiteral("noProfile"));
        layout->addWidget(missing, 0, Qt::AlignCenter);
    } else {
        layout->addWidget(buildProfileCard());
        layout->addWidget(buildTabSwitch());
        // Just the chosen tab is built, so switching tabs creates it afresh from the loaded data
        // without reading the database.
        layout->addWidget(m_otherUsers ? buildOtherUsersTab() : buildRequestsTab(), 1);
    }
    m_body->addWidget(content);
    // Shown at once, not on the layout's deferred show, so the new content
    // never lags a frame behind the state it was built from.
    content->show();
    m_content = content;
}

QWidget *RequestDashboard::buildProfileCard()
{
    // Requires a loaded profile; rebuild() calls this only after checking for one.
    const BriskoTaiKhoanModel &p = *m_profile;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("profileCard"));
    // The id selector limits the white background and round corners to the frame; a bare rule
    // would also reach the labels inside it.
    card->setStyleSheet(QStringLiteral("#profileCard { background: white; border-radius: 12px; }"));
    auto *outer = new QHBoxLayout(card);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(24);
    // Takes the optional values directly, so a missing one shows as "N/A" while an empty text
    // stays empty.
    auto column = [card](const QList<QPair<QString, std::optional<QString>>> &rows) {
        auto *col = new QVBoxLayout;
        col->setSpacing(6);
        for (const auto &[label, value] : rows) {
            auto *line = textLabel(
                label + QStringLiteral(": ") + orText(value, QStringLiteral("N/A")), 13, card);
            line->setWordWrap(true);
            // Long values wrap, but the label is capped at two lines plus two pixels so the card
            // stays low.
            line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
            col->addWidget(line);
        }
        col->addStretch();
        return col;
    };
    outer->addLayout(
        column({ { QStringLiteral("SĐT"), p.sdt }, { QStringLiteral("Email"), p.email },
            { QStringLiteral("Trạng thái"), p.trangThai } }),
        1);
    outer->addLayout(
        column({ { QStringLiteral("Địa điểm"), p.diaDiem }, { QStringLiteral("Địa chỉ"), p.diaChi },
            { QStringLiteral("Phân loại"), p.phanLoai } }),
        1);
    // The outer widget carries the margins around the card. It has no parent yet; the layout in
    // rebuild() that receives it takes it into the widget tree.
    auto *wrap = new QWidget;
    auto *wrapLayout = new QVBoxLayout(wrap);
    wrapLayout->setContentsMargins(16, 12, 16, 4);
    wrapLayout->addWidget(card);
    return wrap;
}

QWidget *RequestDashboard::buildTabSwitch()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("tabSwitch"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 4, 16, 4);
    auto tab
        = [this, bar, row](const QString &text, bool chosen, bool otherUsers, const char *name) {
              auto *button = new QPushButton(text, bar);
              button->setObjectName(QString::fromLatin1(name));
              button->setFlat(true);
              button->setCursor(Qt::PointingHandCursor);
              button->setStyleSheet(
                  QStringLiteral(
                      "QPushButton { border: none; font-size: 15px; color: %1; font-weight: %2;"
                      " padding: 8px 12px; }")
                      .arg(chosen ? QStringLiteral("#1E88E5") : QStringLiteral("#9E9E9E"),
                          chosen ? QStringLiteral("bold") : QStringLiteral("normal")));
              // `otherUsers` is copied into the handler, which runs long after this function has
              // returned. The click rebuilds the content, replacing this button with a newly
              // styled one.
              connect(button, &QPushButton::clicked, this,
                  [this, otherUsers] { setShowsOtherUsers(otherUsers); });
              row->addWidget(button, 1);
          };
    tab(QStringLiteral("Yêu cầu công việc"), !m_otherUsers, false, "requestsTab");
    tab(QStringLiteral("Người dùng khác"), m_otherUsers, true, "otherUsersTab");
    return bar;
}

QWidget *RequestDashboard::buildRequestsTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(16, 4, 16, 0);
    layout->setSpacing(8);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(
        textLabel(QStringLiteral("Yêu cầu công việc theo tuần"), 17, tab, true), 1);
    auto *add = new QPushButton(QStringLiteral("Thêm mới"), tab);
    add->setObjectName(QStringLiteral("addRequest"));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FF5722; color: white; border: none;"
        " border-radius: 8px; padding: 6px 14px; font-size: 14px; font-weight: bold; }"));
    connect(add, &QPushButton::clicked, this, [this] { vx::detach(createRequest()); });
    headerRow->addWidget(add);
    layout->addLayout(headerRow);

    // Tests the weeks, not the requests: requests without a valid start belong to no week, so a
    // list made up of those alone also gives the empty state.
    if (m_board.weeks.isEmpty()) {
        layout->addWidget(buildEmptyState(), 1);
        return tab;
    }
    // Read once for all cards, so their day counts and backgrounds are measured against the same
    // moment.
    const qint64 now = Clock::current().microsecondsSinceEpoch();
    // Confirming needs both a dashboard created with it and an "Admin" profile; the state of each
    // request is checked below.
    const bool admin = m_withConfirm && m_profile && m_profile->phanLoai
        && *m_profile->phanLoai == QStringLiteral("Admin");
    QList<RequestBoardView::Week> weeks;
    QList<RequestBoardView::Card> cards;
    cards.reserve(m_board.requests.size());
    for (const WeekGroup &group : std::as_const(m_board.weeks)) {
        // The week is recorded before its cards are added, so the current size is the index of its
        // first card. Weeks of 3 and 5 requests get first 0, count 3 and first 3, count 5.
        weeks.append({ QStringLiteral("Tuần ") + group.key,
            { QStringLiteral("Tổng: %1").arg(group.totals.total),
                QStringLiteral("Đang làm: %1").arg(group.totals.inProgress),
                QStringLiteral("Hoàn thành: %1").arg(group.totals.completed) },
            int(cards.size()), int(group.requests.size()) });
        for (const BriskoYeuCauModel &request : group.requests) {
            // Decides both whether the button is painted and whether it has a tap area, since the
            // view reads the same flag for each.
            const bool confirmable
                = admin && request.xacNhan && *request.xacNhan == QStringLiteral("Chờ xác nhận");
            cards.append({ request, cardFace(request, m_board.jobs, now, confirmable) });
        }
    }
    auto *board = new RequestBoardView(tab);
    board->setBoard(std::move(weeks), std::move(cards));
    connect(board, &RequestBoardView::tapped, this, [this, board](int row, const QString &area) {
        const auto [card, confirm] = board->cardOf(row, area);
        // Taps on headings give -1 and are ignored here.
        if (card < 0)
            return;
        // A copy, because a reload while the flow runs can replace the board view and the cards it
        // owns.
        const BriskoYeuCauModel request = board->cards().at(card).request;
        if (confirm)
            RequestFlows::current().confirm(this, request);
        else
            RequestFlows::current().showDetails(this, request);
    });
    m_boardView = board;
    layout->addWidget(board, 1);
    return tab;
}

QWidget *RequestDashboard::buildEmptyState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    auto *line = textLabel(QStringLiteral("Không có yêu cầu công việc nào phù hợp"), 16, box, false,
        QStringLiteral("#616161"));
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    // The branches below mirror the roles in visibleRequests, so the hint tells the account which
    // rule left its list empty. A change to one should be carried over to the other.
    const QString role = m_profile ? m_profile->phanLoai.value_or(QString()) : QString();
    QString hint;
    if (m_profile && m_profile->phanLoai && role == QStringLiteral("Admin"))
        hint = QStringLiteral("Tất cả yêu cầu sẽ hiển thị ở đây");
    else if (m_profile && m_profile->phanLoai && role == QStringLiteral("Kỹ thuật"))
        hint = QStringLiteral("Chỉ hiển thị yêu cầu có bạn trong danh sách thực hiện");
    else
        hint = QStringLiteral("Chỉ hiển thị yêu cầu tại ")
            + (m_profile ? orText(m_profile->diaDiem, QStringLiteral("địa điểm của bạn"))
                         : QStringLiteral("địa điểm của bạn"));
    auto *hintLabel = textLabel(hint, 13, box, false, QStringLiteral("#9E9E9E"));
    hintLabel->setObjectName(QStringLiteral("emptyHint"));
    hintLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(hintLabel);
    layout->addStretch();
    return box;
}

QWidget *RequestDashboard::buildOtherUsersTab()
{
    QList<AccountListView::Entry> entries;
    for (int i = 0; i < m_accounts.size(); ++i) {
        const BriskoTaiKhoanModel &account = m_accounts[i];
        if (account.taiKhoan && *account.taiKhoan == m_username)
            continue; // the signed-in user is not listed
        // The picture depends on the position in the full list: index 23 gets avatar 2. Skipping
        // the signed-in user therefore doesn't shift the pictures of those after it.
        entries.append({ account, i % 21 });
    }
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 4, 16, 8);
    auto *list = new AccountListView(box);
    list->setEntries(std::move(entries));
    // Captures the list so that the row is looked up in the entries it shows, not in m_accounts,
    // where the skipped user shifts the positions.
    connect(list, &AccountListView::tapped, this, [this, list](int row, const QString &) {
        if (row >= 0 && row < list->entries().size())
            showAccount(list->entries().at(row).account);
    });
    m_accountView = list;
    layout->addWidget(list);
    return box;
}

// Shows six fields of one account over the page. The texts are copied into labels before the
// dialog is handed to the navigator, so `account` need not outlive the call.
void RequestDashboard::showAccount(const BriskoTaiKhoanModel &account)
{
    Navigator *nav = Navigator::of(this);
    // Checked before anything is created, so without a navigator no dialog is left without an
    // owner.
    if (!nav)
        return;
    auto *dialog = new ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("accountDialog"));
    const QString title = QStringLiteral("Thông tin: ") + account.taiKhoan.value_or(QString());
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = textLabel(title, 17, dialog, true);
    heading->setObjectName(QStringLiteral("accountDialogTitle"));
    layout->addWidget(heading);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(4);
    const QList<QPair<QString, std::optional<QString>>> left { { QStringLiteral("Phân loại"),
                                                                   account.phanLoai },
        { QStringLiteral("SĐT"), account.sdt }, { QStringLiteral("Email"), account.email } };
    const QList<QPair<QString, std::optional<QString>>> right {
        { QStringLiteral("Địa điểm"), account.diaDiem }, { QStringLiteral("Nhóm"), account.nhom },
        { QStringLiteral("Trạng thái"), account.trangThai }
    };
    auto put = [&](const QList<QPair<QString, std::optional<QString>>> &rows, int column) {
        // Each field takes two grid rows, the caption above its value: the third field, r = 2,
        // uses rows 4 and 5. Both columns use the same rows and so line up.
        for (int r = 0; r < rows.size(); ++r) {
            grid->addWidget(textLabel(rows[r].first, 12, dialog, false, QStringLiteral("#757575")),
                r * 2, column);
            auto *value = textLabel(orText(rows[r].second, QStringLiteral("N/A")), 14, dialog);
            value->setObjectName(QStringLiteral("accountValue"));
            grid->addWidget(value, r * 2 + 1, column);
        }
    };
    put(left, 0);
    put(right, 1);
    layout->addLayout(grid);
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("closeAccount"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    nav->showDialog(dialog);
}

void RequestDashboard::resizeEvent(QResizeEvent *event)
{
    // The board view takes its column count from the window's width, so it is told here to lay
    // itself out again. The pointer is tested because no board exists while loading, on the empty
    // state or before the requests tab is first built.
    QWidget::resizeEvent(event);
    if (m_boardView)
        m_boardView->relayout();
}

} // namespace vx::requests
