/*
 * Shows a worker's jobs in a today tab and an upcoming tab, and takes a job through its start and
 * finish. Loading is a chain of coroutines (user name, account profile, jobs with requests) that
 * fill members, from which rebuild() draws the whole content anew. One view paints the list from
 * flat rows; its taps open the detail sheet or begin an action. An action gathers its inputs,
 * sends them to the backend, then updates the local row. A flag and held buttons keep actions from
 * overlapping, and coroutines check a QPointer after waiting, since the dashboard may be gone.
 */
#include "projects/requests/projectmanagement4kt.h"

#include <QScopeGuard>
#include <QBoxLayout>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <functional>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "platform/file_picker.h"
#include "platform/registry.h"
#include "projects/requests/dashboard_back.h"
#include "projects/requests/request_board.h"
#include "projects/requests/requests_log.h"
#include "projects/requests/worker_dialogs.h"
#include "session/user_credentials.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_ring.h"
#include "ui/detail_section.h"
#include "ui/elided_label.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/write_guard.h"

namespace {

// Passed around as plain int, in the rows of the task list too. A new value needs its own case in
// workerIconPixmap, otherwise the pixmap stays transparent.
enum WorkerIcon {
    IconHourglass,
    IconAssignment,
    IconTick,
    IconWarning,
    IconCalendar,
    IconPin,
    IconBuilding,
    IconClock,
    IconEmpty,
    IconRefresh,
    IconClose,
};

// Draws on a 24 by 24 grid that is scaled to the wanted size, so all coordinates below are grid
// units. The pen scales too: at size 16 the factor is 0.667 and the 2 unit stroke comes out about
// 1.3 pixels wide.
QPixmap workerIconPixmap(int icon, const QColor &colour, int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case IconHourglass: {
        p.drawLine(QPointF(6, 3), QPointF(18, 3));
        p.drawLine(QPointF(6, 21), QPointF(18, 21));
        QPainterPath glass;
        glass.moveTo(7, 3);
        glass.lineTo(17, 3);
        glass.lineTo(12, 12);
        glass.lineTo(17, 21);
        glass.lineTo(7, 21);
        glass.lineTo(12, 12);
        glass.closeSubpath();
        p.drawPath(glass);
        break;
    }
    // The two share the clipboard outline and differ in what is on it: text lines for an
    // assignment, a cross for the empty state.
    case IconAssignment:
    case IconEmpty:
        p.drawRoundedRect(QRectF(5, 4, 14, 17), 2, 2);
        p.drawRect(QRectF(9, 2, 6, 4));
        if (icon == IconAssignment) {
            p.drawLine(QPointF(8.5, 11), QPointF(15.5, 11));
            p.drawLine(QPointF(8.5, 15), QPointF(13.5, 15));
        } else {
            p.drawLine(QPointF(9, 11), QPointF(15, 17));
            p.drawLine(QPointF(15, 11), QPointF(9, 17));
        }
        break;
    case IconTick:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawPolyline(QPolygonF({ QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9) }));
        break;
    case IconWarning: {
        QPainterPath tri;
        tri.moveTo(12, 3);
        tri.lineTo(22, 20);
        tri.lineTo(2, 20);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17.2));
        break;
    }
    case IconCalendar:
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        break;
    case IconPin: {
        QPainterPath pin;
        pin.moveTo(12, 22);
        pin.cubicTo(5, 14, 5, 11, 5, 9.5);
        // Starts at the left end (5, 9.5), where the curve before it stopped, and sweeps clockwise
        // over the top to (19, 9.5), where the next curve begins. Changing the rectangle alone
        // would leave a kink in the outline.
        pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
        pin.cubicTo(19, 11, 19, 14, 12, 22);
        p.drawPath(pin);
        p.drawEllipse(QRectF(9.5, 7, 5, 5));
        break;
    }
    case IconBuilding:
        p.drawRect(QRectF(5, 3, 14, 18));
        for (int y : { 7, 11, 15 }) {
            p.drawPoint(QPointF(9, y));
            p.drawPoint(QPointF(15, y));
        }
        break;
    case IconClock:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawPolyline(QPolygonF({ QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14) }));
        break;
    case IconRefresh: {
        // QPainter counts arc angles in sixteenths of a degree. The arc starts at 60 degrees and
        // runs 290, which leaves a gap of 70 degrees at the right for the arrow head.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(16, 2.5);
        head.lineTo(16.5, 7.5);
        head.lineTo(11.5, 7.5);
        p.drawPath(head);
        break;
    }
    case IconClose:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    }
    return pix;
}

// The fixed size equals the pixmap's, so a layout can neither stretch nor squeeze the icon.
QLabel *workerIconLabel(int icon, const QColor &colour, int size, QWidget *parent)
{
    auto *label = vx::ui::plainLabel({}, parent);
    label->setPixmap(workerIconPixmap(icon, colour, size));
    label->setFixedSize(size, size);
    return label;
}

// An empty colour sets no style sheet, so the label keeps the text colour it inherits.
QLabel *workerLabel(const QString &text, int pixelSize, QWidget *parent, bool bold = false,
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

// Cuts the picture to a circle and puts a white ring with a thinner blue one around it. At size 46
// the picture fills the 42 pixel circle that starts at (2, 2), which leaves room for the rings
// inside the pixmap.
QPixmap workerAvatar(int number, int size)
{
    const QPixmap source(QStringLiteral(":/assets/avatar/avatar_%1.png").arg(number));
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF inner(2, 2, size - 4, size - 4);
    QPainterPath clip;
    clip.addEllipse(inner);
    p.setClipPath(clip);
    // A picture that can't be loaded gives a grey disc instead of an empty ring.
    if (source.isNull())
        p.fillRect(out.rect(), QColor(0xBD, 0xBD, 0xBD));
    else
        p.drawPixmap(inner.toRect(), source);
    // The rings lie partly outside the clip circle, so clipping has to end before they are drawn
    // or their outer part would be cut off.
    p.setClipping(false);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setPen(QPen(vx::requests::colour::Blue, 1.5));
    p.drawEllipse(inner);
    return out;
}

// Turns four random bytes into a number from 0 to 20, the range used for the avatar file names;
// 43, for example, gives 1. The count of 21 has to follow the number of pictures in the resources.
int workerAvatarNumber()
{
    // memcpy reads exactly four bytes, so the source must deliver at least that many.
    const QByteArray bytes = vx::RandomSource::current().bytes(4);
    quint32 n = 0;
    std::memcpy(&n, bytes.constData(), sizeof n);
    return int(n % 21);
}

// A status other than the three tested here gets the assignment icon, so a new status still shows
// something.
int workerSectionIcon(const QString &status)
{
    if (status == vx::requests::worker::Doing)
        return IconHourglass;
    if (status == vx::requests::worker::Done)
        return IconTick;
    if (status == vx::requests::worker::Missed)
        return IconWarning;
    return IconAssignment;
}

// The colour paints text and border when outlined, and the background under white text otherwise.
// The name matters beyond styling: isJobActionButton finds the start and finish buttons by it.
QPushButton *workerActionButton(
    const QString &text, const char *name, const QColor &colour, bool outlined, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(32);
    if (outlined)
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 6px;"
                           " padding: 0 14px; background: transparent; font-size: 13px; }")
                .arg(colour.name()));
    else
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; border-radius: 6px;"
                           " padding: 0 14px; font-size: 13px; font-weight: bold; }")
                .arg(colour.name()));
    return button;
}

// Makes an empty text the same as a missing one, so the detail sheet treats blank and absent
// values alike.
std::optional<QString> workerFilled(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// The scroll area takes ownership of the content and is itself returned without a parent, so the
// caller has to place it in a layout. Resizing the content with the viewport is what lets wrapped
// titles follow the sheet's width.
QScrollArea *workerScroller(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// Measures shared by heightOf, actionRectIn and paintRowAt. The gap below a row is part of the
// row's own height: TaskGap between cards, TaskSectionGap after the last card of a section.
constexpr int TaskPadX = 14, TaskPadY = 12, TaskSpacing = 6, TaskGap = 8, TaskSectionGap = 12, TaskButton = 32;

QFont taskFont(int pixelSize, bool bold = false)
{
    return vx::projects::paint::font(pixelSize, bold);
}

// Font and padding have to fit those of paintTaskChip, because heightOf and paintRowAt reserve
// room for the chip by this size.
QSize taskChipSize(const QString &text)
{
    return vx::projects::paint::pillSize(text, taskFont(12, true), 10, 3);
}

void paintTaskChip(QPainter &p, const QRect &rect, const QString &text, const QColor &colour)
{
    vx::projects::paint::pill(p, rect, text, taskFont(12, true), colour, vx::ui::tintOf(colour), 10);
}

// Icons drawn once per kind, colour and size.
const QPixmap &taskIcon(int icon, const QColor &colour, int size)
{
    // Lives as long as the program and drops nothing, which stays small because icons, colours and
    // sizes come from short fixed sets. Use the returned reference at once: a later insert may
    // rehash the table and move its entries.
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(icon).arg(colour.rgba()).arg(size);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, workerIconPixmap(icon, colour, size));
    return *it;
}

} // namespace

namespace vx::requests {

// Hands the base view its callbacks for height, painting, text and tap areas. They index m_rows
// directly, so the row count given to the base must not exceed the number of rows.
WorkerTaskView::WorkerTaskView(QWidget *parent)
    : PaintedRowsView(parent)
{
    setObjectName(QStringLiteral("taskList"));
    setViewportMargins(16, 12, 16, 16);
    rowTaps = false;
    rowHeight = [this](int row, int width) { return heightOf(row, width); };
    paintRow = [this](QPainter &p, int row, const QRect &rect, bool) { paintRowAt(p, row, rect); };
    // Gives a painted row a text form, since there are no labels to read it from. A heading yields
    // its title, a card its fields on separate lines; a card without an area has an empty line
    // there.
    rowText = [this](int row) -> QString {
        const Row &r = m_rows.at(row);
        if (r.heading)
            return r.title;
        return QStringList { r.title, r.date, r.area, r.site, r.time, r.status, r.actionText }.join(QLatin1Char('\n'));
    };
    // A heading has no tap areas. On a card the button lies inside the card's rectangle, so a
    // point on it belongs to both, and the action is listed first. The handler in buildTaskList
    // compares these names, so they must change together.
    areas = [this](int row, const QRect &rect) {
        const Row &r = m_rows.at(row);
        if (r.heading)
            return QList<Area> {};
        const QRect card = rect.adjusted(0, 0, 0, -TaskGap);
        return QList<Area> { { QStringLiteral("action"), actionRectIn(r, card) }, { QStringLiteral("card"), card } };
    };
}

// The rows have to be in place before the count is set, because the callbacks look them up by
// index as soon as the base asks.
void WorkerTaskView::setRows(QList<Row> rows)
{
    m_rows = std::move(rows);
    setRowCount(int(m_rows.size()));
}

// Adds up the same parts that paintRowAt draws, so a change to one needs the same change in the
// other. Example: with a 20 pixel chip, a one-line title of 18 and text lines of 16, a card with
// an area is 12+20+6, then 16+6, then 16+6+32+12, which makes 126, plus a gap of 8 or 12.
int WorkerTaskView::heightOf(int row, int width) const
{
    const Row &r = m_rows.at(row);
    // The next row being a heading, or there being no next row, marks the end of a section. The
    // bounds test comes first so that at() isn't called past the end.
    const bool lastOfSection = row + 1 >= m_rows.size() || m_rows.at(row + 1).heading;
    if (r.heading)
        return 8 + std::max(20, QFontMetrics(taskFont(15, true)).height()) + 8 + TaskGap;
    const int inner = width - 2 * TaskPadX;
    // The title may take two lines and shares its width with the date chip plus 6 pixels between
    // them, so a wider date can make the card taller.
    const int title = vx::projects::paint::textHeight(r.title, taskFont(15, true), inner - taskChipSize(r.date).width() - 6, 2);
    const int line = std::max(16, QFontMetrics(taskFont(13)).height());
    int h = TaskPadY + std::max(title, taskChipSize(r.date).height()) + TaskSpacing;
    if (!r.area.isEmpty())
        h += line + TaskSpacing;
    h += line + TaskSpacing + TaskButton + TaskPadY;
    return h + (lastOfSection ? TaskSectionGap : TaskGap);
}

// Puts the button in the lower right corner of the card, 28 pixels wider than its text.
// QRect::right() is the last pixel inside, hence the +1: a card from x 0 to 299 with a 100 pixel
// button gives x 186, so the button ends at 285 and leaves 14 pixels free.
QRect WorkerTaskView::actionRectIn(const Row &r, const QRect &card) const
{
    // Details is set in normal weight and the other actions in bold. paintRowAt picks the font by
    // the same test, otherwise the text would not fit the measured width.
    const QFont f = taskFont(13, r.action != Details);
    const int w = QFontMetrics(f).horizontalAdvance(r.actionText) + 28;
    return QRect(card.right() - TaskPadX - w + 1, card.bottom() - TaskPadY - TaskButton + 1, w, TaskButton);
}

// Draws a heading as a tinted band and returns, or draws a card from top to bottom with y moving
// past each part, while the chip and button at the bottom are placed from the card's lower edge.
void WorkerTaskView::paintRowAt(QPainter &p, int row, const QRect &rect) const
{
    using vx::projects::paint::text;
    const Row &r = m_rows.at(row);
    const bool lastOfSection = row + 1 >= m_rows.size() || m_rows.at(row + 1).heading;
    if (r.heading) {
        const QRect band = rect.adjusted(0, 0, 0, -TaskGap);
        p.setPen(Qt::NoPen);
        p.setBrush(vx::ui::tintOf(r.colour, 0.12));
        p.drawRoundedRect(QRectF(band), 8, 8);
        // The same 12 and 8 pixel margins apply on both sides. The title starts 28 pixels in: 20
        // for the icon and 8 of space.
        const QRect inner = band.adjusted(12, 8, -12, -8);
        p.drawPixmap(inner.left(), inner.top() + (inner.height() - 20) / 2, taskIcon(r.icon, r.colour, 20));
        text(p, QRect(inner.left() + 28, inner.top() + (inner.height() - QFontMetrics(taskFont(15, true)).height()) / 2,
                    inner.width() - 28, 0),
            r.title, taskFont(15, true), r.colour, 1);
        return;
    }
    const QRect card = rect.adjusted(0, 0, 0, -(lastOfSection ? TaskSectionGap : TaskGap));
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.setBrush(r.background);
    // The half pixel inset puts the 1 pixel border on pixel centres, so it stays sharp and inside
    // the card.
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QRect inner = card.adjusted(TaskPadX, TaskPadY, -TaskPadX, -TaskPadY);
    const QSize dateSize = taskChipSize(r.date);
    paintTaskChip(p, QRect(QPoint(inner.right() - dateSize.width() + 1, inner.top()), dateSize), r.date, colour::Blue);
    int y = inner.top();
    const int title = text(p, QRect(inner.left(), y, inner.width() - dateSize.width() - 6, 0), r.title,
        taskFont(15, true), QColor(0x21, 0x21, 0x21), 2);
    // The next line starts under whichever is taller, title or chip, as heightOf counted it. Using
    // the title alone would let a one-line title run the next line into the chip.
    y += std::max(title, dateSize.height()) + TaskSpacing;
    const QFont small = taskFont(13);
    const int line = std::max(16, QFontMetrics(small).height());
    const QColor grey(0x75, 0x75, 0x75);
    // Captures y by reference, so a call draws at the height reached so far; the caller has to
    // move y on itself. The icon is 16 pixels wide and the text starts 22 in.
    const auto iconLine = [&](int icon, const QString &value, int x, int width) {
        p.drawPixmap(x, y + (line - 16) / 2, taskIcon(icon, grey, 16));
        text(p, QRect(x + 22, y + (line - QFontMetrics(small).height()) / 2, width - 22, 0), value, small,
            QColor(0x21, 0x21, 0x21), 1);
    };
    // A job without an area leaves the whole line out, as heightOf does, so no blank strip
    // remains.
    if (!r.area.isEmpty()) {
        iconLine(IconPin, r.area, inner.left(), inner.width());
        y += line + TaskSpacing;
    }
    // Site and time share one line with 12 pixels between them. With an inner width of 300 both
    // get 144, and the time starts 156 pixels in.
    const int half = (inner.width() - 12) / 2;
    iconLine(IconBuilding, r.site, inner.left(), half);
    iconLine(IconClock, r.time, inner.left() + half + 12, half);

    // The chip is centred on the height of the button beside it: a 20 pixel chip next to the 32
    // pixel button sits 6 pixels lower than the button's top.
    const QSize statusSize = taskChipSize(r.status);
    paintTaskChip(p,
        QRect(QPoint(inner.left(), inner.bottom() - TaskButton + 1 + (TaskButton - statusSize.height()) / 2), statusSize),
        r.status, r.colour);
    const QRect button = actionRectIn(r, card);
    const QColor buttonColour = r.action == Finish ? colour::Green : colour::Blue;
    // Saved and restored so that the button's pen, brush and font don't carry over into what is
    // painted next.
    p.save();
    if (r.action == Details) {
        p.setPen(QPen(buttonColour, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(buttonColour);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(buttonColour);
        p.drawRoundedRect(QRectF(button), 6, 6);
        p.setPen(Qt::white);
    }
    p.setFont(taskFont(13, r.action != Details));
    p.drawText(button, Qt::AlignCenter, r.actionText);
    p.restore();
}

} // namespace vx::requests

namespace {
} // namespace

// Builds the fixed parts (header, profile block, refresh button, timer) once; what lies below the
// header is left to rebuild(). The first drawing happens here, before any data has been asked for.
WorkerDashboard::WorkerDashboard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WorkerDashboard"));
    // Without this the Window colour set in the palette would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(pal);

    QBoxLayout *body = nullptr;
    m_header = vx::ui::addPageHeader(this, QString(), &body);
    m_header->setFixedHeight(TopBarHeight);
    // The profile block below takes the place of the page title, so the title label is hidden, not
    // left empty beside it.
    m_header->titleLabel()->hide();
    vx::requests::installDashboardBack(m_header, this);

    auto *profile = new QWidget(m_header);
    profile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(profile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_avatarLabel = vx::ui::plainLabel({}, profile);
    m_avatarLabel->setObjectName(QStringLiteral("profileAvatar"));
    m_avatarLabel->setFixedSize(46, 46);
    row->addWidget(m_avatarLabel);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_nameLabel = workerLabel(QString(), 16, profile, true, QStringLiteral("white"));
    m_nameLabel->setObjectName(QStringLiteral("profileName"));
    // One line, cut with "…" when the site name is long.
    m_roleLabel = new vx::ui::ElidedLabel(QString(), 1, profile);
    m_roleLabel->setObjectName(QStringLiteral("profileRole"));
    QFont roleFont = m_roleLabel->font();
    roleFont.setPixelSize(13);
    m_roleLabel->setFont(roleFont);
    QPalette rolePalette = m_roleLabel->palette();
    // White at an alpha of 217 out of 255, about 85 percent, to set the role apart from the name
    // above it.
    rolePalette.setColor(QPalette::WindowText, QColor(255, 255, 255, 217));
    m_roleLabel->setPalette(rolePalette);
    m_roleLabel->setMinimumWidth(40);
    // Ignoring the text's own width keeps a long site name from widening the header; the label
    // takes what room is left, at least 40 pixels, and cuts the text.
    m_roleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addStretch();
    names->addWidget(m_nameLabel);
    names->addWidget(m_roleLabel);
    names->addStretch();
    row->addLayout(names, 1);
    m_header->addWidget(profile);

    m_refresh
        = m_header->addAction(QIcon(workerIconPixmap(IconRefresh, vx::requests::colour::Blue, 24)),
            QStringLiteral("Refresh data"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setFixedSize(40, 40);
    m_refresh->setStyleSheet(
        QStringLiteral("QToolButton#refreshButton { background: white; border-radius: 20px; }"));
    // Reloads jobs and requests but not the profile, which stays as it was loaded at the start.
    connect(m_refresh, &QToolButton::clicked, this, [this] { vx::detach(reloadTasks()); });

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_body, 1);

    // Today's and the coming lists change at midnight: draw them again then.
    m_dayTimer = new QTimer(this);
    // Looks once a minute, so the lists change within a minute after midnight. Only a new date
    // counts here, and a dashboard that is loading is passed over because the end of loading draws
    // it anyway.
    m_dayTimer->setInterval(60 * 1000);
    connect(m_dayTimer, &QTimer::timeout, this, [this] {
        if (!m_loading && vx::Clock::current().now().date() != m_drawnFor)
            rebuild();
    });
    m_dayTimer->start();

    // Chosen once per dashboard and kept, so that later calls of updateProfileBar show the same
    // picture. It has to be set before the first of them.
    m_avatar = workerAvatarNumber();
    updateProfileBar();
    rebuild();
    // Started from the event loop, so the constructor has returned and its caller has had a chance
    // to connect to loaded().
    QTimer::singleShot(0, this, [this] { vx::detach(loadUsername()); });
}

// The early return avoids a needless rebuild when the tab is already shown. Otherwise the whole
// content is rebuilt, because only the list of the current tab exists at a time.
void WorkerDashboard::setCurrentTab(int tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    rebuild();
}

// Reads the clock on every call, so groups follow the time of the drawing and not that of the
// loading.
QList<vx::requests::WorkerStatusGroup> WorkerDashboard::getGroupedTodayTasks() const
{
    return vx::requests::groupedTodayTasks(m_jobs, m_requests, vx::Clock::current().now());
}

// Works on the jobs alone; the requests are joined in later, row by row, in taskRow.
QList<BriskoCongViecModel> WorkerDashboard::getUpcomingTasks() const
{
    return vx::requests::upcomingTasks(m_jobs, vx::Clock::current().now());
}

// ------------------------------------------------------------- loading

QCoro::Task<> WorkerDashboard::loadUsername()
{
    // The coroutine can outlive the widget, so after waiting no member may be touched until this
    // pointer has been checked. The other coroutines here follow the same rule.
    QPointer<WorkerDashboard> self(this);
    QString name;
    try {
        UserCredentials *credentials = co_await UserCredentials::instance();
        name = credentials->username();
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error loading user info: " + vx::describeError(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // The bar shows the bare user name at once; account name, role and site follow when the
    // profile has been read.
    m_username = name;
    updateProfileBar();
    co_await loadUserProfile();
}

QCoro::Task<> WorkerDashboard::loadUserProfile()
{
    QPointer<WorkerDashboard> self(this);
    // Stays set through the profile and the jobs: on success it is loadWorkerTasks that clears it,
    // so the ring turns without a break.
    m_loading = true;
    rebuild();
    try {
        const QList<BriskoTaiKhoanModel> accounts
            = co_await vx::data::DBHelper::instance().getAllBriskoTaiKhoan();
        if (!self)
            co_return;
        // When no account matches, an empty model is stored. That is why rebuild tests taiKhoan as
        // well as m_profile before it shows the tabs.
        BriskoTaiKhoanModel found;
        for (const BriskoTaiKhoanModel &account : accounts)
            if (account.taiKhoan && *account.taiKhoan == m_username) {
                found = account;
                break;
            }
        m_profile = found;
        updateProfileBar();
        rebuild();
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error loading user profile: " + vx::describeError(std::current_exception());
        // A failure ends the loading here, because the jobs are not asked for. The signal is still
        // sent, so whoever waits for loaded() isn't left waiting.
        if (self) {
            m_loading = false;
            rebuild();
            Q_EMIT loaded();
        }
        co_return;
    }
    co_await loadWorkerTasks();
}

// Doesn't set m_loading itself: after a start or finish the old list stays visible until the new
// one is ready. Whoever wants the ring sets the flag first, as reloadTasks and loadUserProfile do.
QCoro::Task<> WorkerDashboard::loadWorkerTasks()
{
    QPointer<WorkerDashboard> self(this);
    // Copied before the first wait, because the lines after it use the name before the dashboard
    // is known to exist still.
    const QString username = m_username;
    qCInfo(lcRequests).noquote() << "Loading tasks for worker: " + username;
    try {
        auto &db = vx::data::DBHelper::instance();
        const QList<BriskoCongViecModel> all = co_await db.getAllBriskoCongViec();
        qCInfo(lcRequests).noquote()
            << QStringLiteral("Loaded %1 total tasks from database").arg(all.size());
        QList<BriskoCongViecModel> mine = vx::requests::workerJobsOf(all, username);
        qCInfo(lcRequests).noquote()
            << QStringLiteral("Found %1 tasks assigned to %2").arg(mine.size()).arg(username);
        const QList<BriskoYeuCauModel> requests = co_await db.getAllBriskoYeuCau();
        if (!self)
            co_return;
        // Both lists are replaced together, after both reads succeeded. If either read throws, the
        // jobs and requests loaded before stay in use and still fit each other.
        m_jobs = std::move(mine);
        m_requests = vx::requests::workerRequestMap(requests);
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error loading worker tasks: " + vx::describeError(std::current_exception());
    }
    // Needed once more because a read can also throw after the dashboard has gone. From here on
    // success and failure end alike: ring off, new drawing, signal.
    if (!self)
        co_return;
    m_loading = false;
    rebuild();
    Q_EMIT loaded();
}

// Draws the ring first, then loads; the flag is cleared at the end of loadWorkerTasks, whether
// that succeeded or not.
QCoro::Task<> WorkerDashboard::reloadTasks()
{
    m_loading = true;
    rebuild();
    co_await loadWorkerTasks();
}

// ------------------------------------------------------------- drawing

void WorkerDashboard::updateProfileBar()
{
    m_avatarLabel->setPixmap(workerAvatar(m_avatar, 46));
    // Until a matching account is found the name comes from m_username, which is empty before
    // loadUsername has finished.
    const bool named = m_profile && m_profile->taiKhoan;
    m_nameLabel->setText(named ? *m_profile->taiKhoan : m_username);
    const QString role
        = m_profile && m_profile->phanLoai ? *m_profile->phanLoai : QStringLiteral("Chưa xác định");
    const QString site = m_profile && m_profile->diaDiem ? *m_profile->diaDiem
                                                         : QStringLiteral("Chưa có địa điểm");
    const QString line = role + QStringLiteral(" • ") + site;
    m_roleLabel->setText(line);
    // The label may cut the line, so the tooltip carries it in full.
    m_roleLabel->setToolTip(vx::ui::plainToolTip(line));
}

// Throws the old content away and builds one of three states: the ring while loading, a notice
// when there is no profile, or the tabs with one list. Anything kept in the content's widgets is
// lost, so what must survive has to be a member, as m_tab is.
void WorkerDashboard::rebuild()
{
    if (m_content) {
        // A signal of the old content may still be on the stack: let it go later.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("workerContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Remembered for the day timer, which compares it with today's date to see whether the lists
    // have gone stale.
    m_drawnFor = vx::Clock::current().now().date();
    if (m_loading) {
        auto *ring = new vx::ui::BusyRing(40, content);
        ring->setObjectName(QStringLiteral("loadingIndicator"));
        column->addWidget(ring, 1, Qt::AlignCenter);
    } else if (!m_profile || !m_profile->taiKhoan) {
        auto *none = workerLabel(
            QStringLiteral("Không tìm thấy hồ sơ người dùng"), 16, content, false, "#757575");
        none->setObjectName(QStringLiteral("noProfileText"));
        column->addWidget(none, 1, Qt::AlignCenter);
    } else {
        auto *tabs = new QTabBar(content);
        tabs->setObjectName(QStringLiteral("workerTabs"));
        tabs->setDocumentMode(true);
        tabs->setExpanding(true);
        tabs->addTab(QStringLiteral("Công việc hôm nay"));
        tabs->addTab(QStringLiteral("Sắp tới"));
        // Set before the signal is connected, so putting the tab back doesn't trigger another
        // rebuild.
        tabs->setCurrentIndex(m_tab);
        tabs->setStyleSheet(QStringLiteral(
            "QTabBar { background: white; } QTabBar::tab { padding: 12px; font-size: 14px; }"
            " QTabBar::tab:selected { color: #1976D2; border-bottom: 3px solid #1976D2;"
            " font-weight: bold; }"));
        connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
            // The bar belongs to the content it rebuilds: switch once it is back.
            QTimer::singleShot(0, this, [this, index] { setCurrentTab(index); });
        });
        column->addWidget(tabs);
        // Only the chosen tab's list is built. The builders return widgets without a parent, and
        // the layout takes them over here.
        column->addWidget(m_tab == TodayTab ? buildTodayTasksList() : buildUpcomingTasksList(), 1);
    }
    m_content = content;
    m_body->addWidget(content, 1);
}

// The stretches above and below share the free height and so keep icon and text in the middle.
QWidget *WorkerDashboard::buildEmptyState(int icon, const QString &text)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(
        workerIconLabel(icon, QColor(0xBD, 0xBD, 0xBD), 64, box), 0, Qt::AlignHCenter);
    auto *label = workerLabel(text, 16, box, false, QStringLiteral("#757575"));
    label->setObjectName(QStringLiteral("emptyText"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Keeps the order in which groupedTodayTasks returns the groups and leaves out the empty ones, so
// no heading stands without a card. With nothing left, the empty state takes the list's place.
QWidget *WorkerDashboard::buildTodayTasksList()
{
    const QList<vx::requests::WorkerStatusGroup> groups = getGroupedTodayTasks();
    QList<std::tuple<QString, QColor, int, QList<BriskoCongViecModel>>> sections;
    for (const auto &group : groups)
        if (!group.jobs.isEmpty())
            sections.append({ group.status, vx::requests::workerStatusColour(group.status),
                workerSectionIcon(group.status), group.jobs });
    if (sections.isEmpty())
        return buildEmptyState(IconEmpty, QStringLiteral("Không có công việc nào cho hôm nay"));
    return buildTaskList(sections);
}

QWidget *WorkerDashboard::buildUpcomingTasksList()
{
    const QList<BriskoCongViecModel> upcoming = getUpcomingTasks();
    if (upcoming.isEmpty())
        return buildEmptyState(IconCalendar, QStringLiteral("Không có công việc nào sắp tới"));
    QList<std::tuple<QString, QColor, int, QList<BriskoCongViecModel>>> sections;
    // Here sections are days and not statuses, so the headings share one colour and icon; the
    // cards still get their colour from their own status.
    for (const auto &group : vx::requests::upcomingByDay(upcoming))
        sections.append({ group.title, vx::requests::colour::Purple, int(IconCalendar), group.jobs });
    return buildTaskList(sections);
}

// Flattens the sections into one row list, a heading followed by its jobs. Sections with 2 and 1
// jobs give five rows: heading, two cards, heading, card. The view tells where a section ends from
// the next heading.
QWidget *WorkerDashboard::buildTaskList(
    const QList<std::tuple<QString, QColor, int, QList<BriskoCongViecModel>>> &sections)
{
    using vx::requests::WorkerTaskView;
    QList<WorkerTaskView::Row> rows;
    for (const auto &[title, colour, icon, jobs] : sections) {
        WorkerTaskView::Row heading;
        heading.heading = true;
        // The count in brackets is the number of cards that follow, for example "(2)".
        heading.title = title + QStringLiteral(" (") + QString::number(jobs.size()) + QStringLiteral(")");
        heading.colour = colour;
        heading.icon = icon;
        rows.append(heading);
        for (const BriskoCongViecModel &job : jobs)
            rows.append(taskRow(job));
    }
    auto *view = new WorkerTaskView;
    view->setRows(std::move(rows));
    QPointer<WorkerDashboard> self(this);
    connect(view, &WorkerTaskView::tapped, this, [this, view](int row, const QString &area) {
        // Guards the lookup below against an index that no longer fits the rows, and ignores
        // headings, which carry no job.
        if (row < 0 || row >= view->shownRows().size() || view->shownRows().at(row).heading)
            return;
        // A copy, because acting on the tap can lead to a rebuild that replaces the view and its
        // rows.
        const WorkerTaskView::Row r = view->shownRows().at(row);
        // A tap beside the button opens the details, as does the Details button itself. With that
        // ruled out and Start tested next, the last branch can only be Finish.
        if (area != QStringLiteral("action") || r.action == WorkerTaskView::Details)
            showTaskDetails(r.job);
        else if (r.action == WorkerTaskView::Start)
            vx::detach(startTask(r.job));
        else
            vx::detach(finishTask(r.job));
    });
    m_taskView = view;
    return view;
}

// Joins a job with its request and fixes all texts, so painting needs no lookups. Status and
// action are those of the moment of drawing and change only with the next rebuild.
vx::requests::WorkerTaskView::Row WorkerDashboard::taskRow(const BriskoCongViecModel &job) const
{
    using vx::requests::WorkerTaskView;
    WorkerTaskView::Row r;
    r.job = job;
    r.status = vx::requests::getTaskStatus(job, vx::Clock::current().now());
    r.colour = vx::requests::workerStatusColour(r.status);
    r.background = vx::requests::workerCardBackground(r.status);
    const BriskoYeuCauModel *request = requestOf(job);
    r.title = request && request->moTaCongViec ? *request->moTaCongViec : QStringLiteral("Không có mô tả");
    r.date = vx::requests::workerShortDay(job.ngay);
    // Left empty when missing, unlike the other fields, because an empty area drops its line from
    // the card.
    if (request && request->khuVucThucHien)
        r.area = *request->khuVucThucHien;
    r.site = request && request->diaDiem ? *request->diaDiem : QStringLiteral("N/A");
    // Each end falls back on its own: a start of 08:00 without an end reads "08:00 - N/A".
    const QString from = request && request->thoiGianBatDau ? *request->thoiGianBatDau : QStringLiteral("N/A");
    const QString to = request && request->thoiGianKetThuc ? *request->thoiGianKetThuc : QStringLiteral("N/A");
    r.time = from + QStringLiteral(" - ") + to;
    // A missed job can still be started. Doing leads to the finish, and whatever remains, a done
    // job among it, only offers the details.
    if (r.status == vx::requests::worker::ToDo || r.status == vx::requests::worker::Missed) {
        r.action = WorkerTaskView::Start;
        r.actionText = QStringLiteral("Bắt đầu làm");
    } else if (r.status == vx::requests::worker::Doing) {
        r.action = WorkerTaskView::Finish;
        r.actionText = QStringLiteral("Xong việc");
    } else {
        r.action = WorkerTaskView::Details;
        r.actionText = QStringLiteral("Chi tiết");
    }
    return r;
}

// Returns a pointer into m_requests, or null when the job has no request ID or the ID isn't
// loaded. It is valid only until the map changes, so copy the request before keeping it or
// waiting.
const BriskoYeuCauModel *WorkerDashboard::requestOf(const BriskoCongViecModel &job) const
{
    if (!job.giaoViecID)
        return nullptr;
    const auto it = m_requests.constFind(*job.giaoViecID);
    return it == m_requests.cend() ? nullptr : &*it;
}

// Without a navigator around the dashboard the message is dropped silently.
void WorkerDashboard::message(const QString &text, const QColor &colour, int milliseconds)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, colour, milliseconds);
}

// ------------------------------------------------------------- details

vx::ui::BottomSheet *WorkerDashboard::showTaskDetails(const BriskoCongViecModel &job)
{
    const BriskoYeuCauModel *found = requestOf(job);
    if (!found) {
        message(QStringLiteral("Không tìm thấy thông tin yêu cầu công việc"),
            vx::requests::colour::Orange);
        return nullptr;
    }
    // Copied so the sheet is built from a value that doesn't depend on the loaded map staying
    // unchanged.
    const BriskoYeuCauModel request = *found;
    const QString status = vx::requests::getTaskStatus(job, vx::Clock::current().now());
    const QColor statusColour = vx::requests::workerStatusColour(status);

    auto *sheet = new vx::ui::BottomSheet(this);
    sheet->setObjectName(QStringLiteral("taskDetailsSheet"));
    sheet->setHeightRange(0.7, 0.5, 0.95);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("taskDetailsContent"));
    content->setStyleSheet(QStringLiteral("QWidget#taskDetailsContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 4, 20, 12);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    auto *title = workerLabel(request.moTaCongViec.value_or(QStringLiteral("Chi tiết công việc")),
        20, content, true, QStringLiteral("#212121"));
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setWordWrap(true);
    head->addWidget(title, 1);
    auto *chip = new vx::ui::StatusChip(status, statusColour, content);
    chip->setProperty("chipRole", QStringLiteral("sheetStatus"));
    head->addWidget(chip, 0, Qt::AlignTop);
    column->addLayout(head);
    // The text can be selected with the mouse, so that the IDs can be copied out of the sheet.
    auto infoLine = [content, column](const QString &text, const char *name) {
        auto *label = workerLabel(text, 14, content, false, QStringLiteral("#424242"));
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
    };
    infoLine(QStringLiteral("Ngày: ") + vx::requests::workerLongDay(job.ngay), "sheetDay");
    infoLine(QStringLiteral("ID Công việc: ") + job.lichLamViecID.value_or(QStringLiteral("N/A")),
        "sheetJobId");
    infoLine(QStringLiteral("ID Yêu cầu: ") + job.giaoViecID.value_or(QStringLiteral("N/A")),
        "sheetRequestId");
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);

    using vx::ui::detailItem;
    using vx::ui::detailSection;
    const QList<QWidget *> sections {
        detailSection(QStringLiteral("Địa điểm và thời gian"),
            { detailItem(QStringLiteral("Địa điểm"), workerFilled(request.diaDiem)),
                detailItem(QStringLiteral("Địa chỉ"), workerFilled(request.diaChi)),
                detailItem(
                    QStringLiteral("Khu vực thực hiện"), workerFilled(request.khuVucThucHien)),
                detailItem(
                    QStringLiteral("Thời gian bắt đầu"), workerFilled(request.thoiGianBatDau)),
                detailItem(
                    QStringLiteral("Thời gian kết thúc"), workerFilled(request.thoiGianKetThuc)) }),
        detailSection(QStringLiteral("Chi tiết công việc"),
            { detailItem(QStringLiteral("Yêu cầu công việc"), workerFilled(request.yeuCauCongViec)),
                detailItem(QStringLiteral("Số người thực hiện"), request.soNguoiThucHien),
                detailItem(QStringLiteral("Khối lượng công việc"), request.khoiLuongCongViec) }),
        detailSection(QStringLiteral("Công cụ và thiết bị"),
            { detailItem(QStringLiteral("Loại máy sử dụng"), workerFilled(request.loaiMaySuDung)),
                detailItem(QStringLiteral("Công cụ sử dụng"), workerFilled(request.congCuSuDung)),
                detailItem(
                    QStringLiteral("Hóa chất sử dụng"), workerFilled(request.hoaChatSuDung)) }),
        detailSection(QStringLiteral("Hướng dẫn và ghi chú"),
            { detailItem(QStringLiteral("Hướng dẫn"), workerFilled(request.huongDan)),
                detailItem(QStringLiteral("Ghi chú"), workerFilled(request.ghiChu)) }),
    };
    // detailSection can return null, so the check has to come before the widget is added.
    for (QWidget *section : sections)
        if (section)
            column->addWidget(section);
    // Shown only once the job has a start or an end mark; before that there is nothing to report
    // about the work.
    if (job.mocBatDau || job.mocKetThuc) {
        if (QWidget *done = detailSection(QStringLiteral("Thông tin thực hiện"),
                { detailItem(QStringLiteral("Thời điểm bắt đầu"), workerFilled(job.mocBatDau)),
                    detailItem(QStringLiteral("Thời điểm kết thúc"), workerFilled(job.mocKetThuc)),
                    detailItem(QStringLiteral("Đánh giá (1-5)"), job.thucHienDanhGia),
                    detailItem(QStringLiteral("Mô tả thực hiện"), workerFilled(job.moTaThucHien)),
                    detailItem(QStringLiteral("QR Code"), workerFilled(job.qrCode)) }))
            column->addWidget(done);
    }
    column->addStretch(1);
    sheet->body()->addWidget(workerScroller(content), 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 16);
    buttons->setSpacing(12);
    auto *close = workerActionButton(
        QStringLiteral("Đóng"), "sheetCloseButton", QColor(0x75, 0x75, 0x75), false, sheet);
    close->setIcon(QIcon(workerIconPixmap(IconClose, Qt::white, 18)));
    connect(close, &QPushButton::clicked, sheet, [sheet] { sheet->done(QDialog::Rejected); });
    buttons->addWidget(close, 1);
    QPointer<WorkerDashboard> self(this);
    // The same choice of action as in taskRow, with one difference: a job that can be neither
    // started nor finished gets only the close button.
    if (status == vx::requests::worker::ToDo || status == vx::requests::worker::Missed) {
        auto *start = workerActionButton(QStringLiteral("Bắt đầu làm"), "sheetStartButton",
            vx::requests::colour::Blue, false, sheet);
        // The sheet closes first, so the code scan doesn't open on top of it. It belongs to the
        // window and may outlast the dashboard, hence the checked pointer, and the job is captured
        // by value.
        connect(start, &QPushButton::clicked, sheet, [sheet, self, job] {
            sheet->done(QDialog::Accepted);
            if (self)
                vx::detach(self->startTask(job));
        });
        buttons->addWidget(start, 1);
    } else if (status == vx::requests::worker::Doing) {
        auto *finish = workerActionButton(QStringLiteral("Xong việc"), "sheetFinishButton",
            vx::requests::colour::Green, false, sheet);
        connect(finish, &QPushButton::clicked, sheet, [sheet, self, job] {
            sheet->done(QDialog::Accepted);
            if (self)
                vx::detach(self->finishTask(job));
        });
        buttons->addWidget(finish, 1);
    }
    sheet->body()->addLayout(buttons);

    // The sheet is shown as a plain window when there is no navigator to host it.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showDialog(sheet);
    else
        sheet->show();
    return sheet;
}

// ------------------------------------------------------- start, finish

QCoro::Task<QString> WorkerDashboard::scanQRCode()
{
    QPointer<vx::Navigator> nav(vx::Navigator::of(this));
    QString code = co_await vx::requests::scanWorkerCode(nav);
    if (!code.isEmpty())
        co_return code;
    code = co_await vx::requests::askManualWorkerCode(nav);
    co_return code;
}

// Returns true only when a photo has been stored in the member for this kind; "before" picks one,
// any other text the other. A cancelled shot or a closed dashboard gives false, while errors from
// the picker pass on to the caller, which catches them.
QCoro::Task<bool> WorkerDashboard::takePicture(QString kind)
{
    QPointer<WorkerDashboard> self(this);
    const bool before = kind == QStringLiteral("before");
    // A photo belongs to the action that takes it.
    if (before)
        m_beforePhoto.reset();
    else
        m_afterPhoto.reset();
    auto &picker = vx::platform::Registry::get<vx::platform::FilePicker>();
    vx::platform::FilePicker::ImageRequest request;
    request.source = vx::platform::FilePicker::ImageSource::Camera;
    std::optional<vx::platform::PickedImage> picked = co_await picker.pickImage(request);
    if (!self || !picked)
        co_return false;
    if (before)
        m_beforePhoto = std::move(picked);
    else
        m_afterPhoto = std::move(picked);
    co_return true;
}

namespace {

// Matches by object name, so renaming such a button where it is created silently takes it out of
// the hold.
bool isJobActionButton(const QObject *o)
{
    static const QStringList names { QStringLiteral("startButton"), QStringLiteral("finishButton"),
        QStringLiteral("sheetStartButton"), QStringLiteral("sheetFinishButton") };
    return names.contains(o->objectName());
}

} // namespace

// True while an action runs or any of its buttons is held. The flag is needed besides the holds: a
// rebuild during an action, at midnight for instance, creates a new list that isn't held.
bool WorkerDashboard::jobActionHeld() const
{
    if (m_jobActionRunning || (m_taskView && vx::ui::isHeld(m_taskView)))
        return true;
    for (const QPushButton *b : findChildren<QPushButton *>())
        if (isJobActionButton(b) && vx::ui::isHeld(b))
            return true;
    return false;
}

// Collects everything that could begin another action. The caller keeps the returned guard in a
// local for the whole action; letting it go early would end its protection early.
vx::ui::WriteGuard WorkerDashboard::holdJobActions() const
{
    vx::ui::WriteGuard hold;
    // The painted list's start and finish buttons: the whole list is held.
    if (m_taskView)
        hold.add(m_taskView);
    for (QPushButton *b : findChildren<QPushButton *>())
        if (isJobActionButton(b))
            hold.add(b);
    // The detail sheet is a dialog of the window, not a child of the dashboard.
    if (QWidget *top = window())
        for (QPushButton *b : top->findChildren<QPushButton *>())
            if (isJobActionButton(b))
                hold.add(b);
    return hold;
}

// Runs code, photo, upload, backend request and local row in that order, each needing the one
// before. The job is taken by value because the caller's copy may be gone by the first wait.
QCoro::Task<> WorkerDashboard::startTask(BriskoCongViecModel job)
{
    // Nothing waits between this test and setting the flag, so two quick taps can't both get
    // through.
    if (jobActionHeld())
        co_return;
    const vx::ui::WriteGuard hold = holdJobActions();
    m_jobActionRunning = true;
    QPointer<WorkerDashboard> self(this);
    // Clears the flag on every way out, exceptions and early returns included. Without it one
    // failed start would block all further starts and finishes.
    const auto running = qScopeGuard([self] {
        if (self)
            self->m_jobActionRunning = false;
    });
    QPointer<vx::Navigator> nav(vx::Navigator::of(this));
    const QString code = co_await scanQRCode();
    if (!self)
        co_return;
    // taskActionFinished is also sent when the user gives up, so a listener sees an end as long as
    // the dashboard exists.
    if (code.isEmpty()) {
        message(QStringLiteral("QR Code is required to start task"), vx::requests::colour::Orange);
        Q_EMIT taskActionFinished();
        co_return;
    }
    bool taken = false;
    bool noCamera = false;
    try {
        taken = co_await takePicture(QStringLiteral("before"));
    } catch (...) {
        // No camera to open: the start ends quietly.
        noCamera = true;
        qCWarning(lcRequests).noquote()
            << "Error in _startTask: " + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (!taken) {
        if (!noCamera)
            message(
                QStringLiteral("Hình ảnh trước khi làm là bắt buộc"), vx::requests::colour::Orange);
        Q_EMIT taskActionFinished();
        co_return;
    }
    // The file lives until the upload has read it, the screen closed or not.
    const vx::platform::PickedImage photoFile = *m_beforePhoto;
    const QString photo = photoFile.path();
    // Copied because the writes below go on even when the dashboard, and its member with it, is
    // gone.
    const QString username = m_username;
    const vx::RouteHandle progress
        = vx::requests::showWorkerProgress(nav, QStringLiteral("Đang tải lên hình ảnh..."));
    QString failure;
    try {
        // The photo, the start and its local row, also when the screen closes meanwhile.
        const vx::RunningWrite running;
        // Stays unset when the photo's file no longer exists; the start is then sent without an
        // address instead of failing.
        std::optional<QString> address;
        if (QFileInfo::exists(photo)) {
            // Named after the job, so an ID of A12 gives "A12_before"; a job without an ID gives
            // just the suffix.
            const QString name = job.lichLamViecID.value_or(QString()) + QStringLiteral("_before");
            const QString uploaded = co_await vx::requests::uploadWorkerImage(running, photo, name);
            address = uploaded;
        }
        // Taken after the upload and used twice, in the request and in the local row, so both
        // carry the same start time.
        const QString mark
            = vx::requests::workerTimeMark(vx::Clock::current().microsecondsSinceEpoch());
        const QByteArray body = vx::requests::taskStartBody(job, username, code, mark, address);
        // Must come before the local update: if it throws, the row stays as it was and the job can
        // be started again.
        co_await vx::requests::postTaskProgress(
            running, body, QStringLiteral("Failed to submit task start. Status code: "));
        // The backend took the start: the row follows even if the screen closed.
        const BriskoCongViecModel row
            = vx::requests::startedJob(job, username, code, mark, address);
        {
            // The block keeps the table locked for this one update only, not during the slow
            // upload and request above.
            const vx::data::TableLock lock
                = co_await vx::data::lockTable(QStringLiteral("Brisko_CongViec"));
            co_await vx::data::DBHelper::instance().updateBriskoCongViec(row);
        }
    } catch (...) {
        failure = vx::describeError(std::current_exception());
        if (failure.isEmpty())
            failure = QStringLiteral("Lỗi không xác định");
    }
    // Comes before the check on the dashboard, because the progress dialog hangs on the navigator
    // and has to close even if the dashboard is gone.
    vx::requests::closeWorkerProgress(nav, progress);
    if (!self)
        co_return;
    m_beforePhoto.reset();
    if (!failure.isEmpty()) {
        qCWarning(lcRequests).noquote() << "Error in _startTask: " + failure;
        message(QStringLiteral("Lỗi khi bắt đầu công việc: ") + failure, vx::requests::colour::Red,
            5000);
    } else {
        message(QStringLiteral("Đã bắt đầu công việc thành công"), vx::requests::colour::Green);
        // Not waited for, so the signal below reports the end of the action and not that of the
        // reload, which sends loaded() by itself.
        vx::detach(loadWorkerTasks());
    }
    Q_EMIT taskActionFinished();
}

// Runs photo, rating, upload and local row in that order. An error while taking the photo is kept
// in failure, which skips the steps in between and goes straight to the message at the end.
QCoro::Task<> WorkerDashboard::finishTask(BriskoCongViecModel job)
{
    if (jobActionHeld())
        co_return;
    const vx::ui::WriteGuard hold = holdJobActions();
    m_jobActionRunning = true;
    QPointer<WorkerDashboard> self(this);
    const auto running = qScopeGuard([self] {
        if (self)
            self->m_jobActionRunning = false;
    });
    QPointer<vx::Navigator> nav(vx::Navigator::of(this));
    const vx::RouteHandle processing
        = vx::requests::showWorkerProgress(nav, QStringLiteral("Đang xử lý công việc..."));
    bool taken = false;
    QString failure;
    try {
        taken = co_await takePicture(QStringLiteral("after"));
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    // Closed before the rating is asked, so the progress dialog doesn't lie over the question.
    vx::requests::closeWorkerProgress(nav, processing);
    if (!self)
        co_return;
    if (failure.isEmpty() && !taken) {
        message(QStringLiteral("Hình ảnh sau khi làm là bắt buộc"), vx::requests::colour::Orange);
        Q_EMIT taskActionFinished();
        co_return;
    }
    std::optional<vx::requests::WorkerRating> rating;
    if (failure.isEmpty()) {
        rating = co_await vx::requests::askWorkerRating(nav);
        if (!self)
            co_return;
        // Giving up the rating ends the finish without a message. The photo is dropped, as nothing
        // has been sent and the next try takes a new one.
        if (!rating) {
            m_afterPhoto.reset();
            Q_EMIT taskActionFinished();
            co_return;
        }
    }
    vx::RouteHandle uploading;
    if (failure.isEmpty()) {
        uploading
            = vx::requests::showWorkerProgress(nav, QStringLiteral("Đang tải lên dữ liệu..."));
        const QString mark
            = vx::requests::workerTimeMark(vx::Clock::current().microsecondsSinceEpoch());
        // The rating is surely set here: an empty failure means it was asked, and a missing answer
        // has already returned. Reading m_username is fine too, since nothing has waited after the
        // last check.
        const BriskoCongViecModel finished
            = vx::requests::finishedJob(job, m_username, mark, rating->rating, rating->description);
        // The file lives until the upload has read it, the screen closed or not.
        const std::optional<vx::platform::PickedImage> photoFile = m_afterPhoto;
        const std::optional<QString> photo
            = photoFile ? std::optional<QString>(photoFile->path()) : std::nullopt;
        try {
            // The photo, the finish and its local row, also when the screen closes meanwhile.
            const vx::RunningWrite running;
            // The row that comes back, and not the one passed in, is what goes into the local
            // table below.
            const BriskoCongViecModel sent
                = co_await vx::requests::submitTaskCompletion(running, finished, photo);
            // Closed as soon as the backend is done, so the dialog doesn't stay up while waiting
            // for the table lock.
            vx::requests::closeWorkerProgress(nav, uploading);
            {
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("Brisko_CongViec"));
                co_await vx::data::DBHelper::instance().updateBriskoCongViec(sent);
            }
        } catch (...) {
            failure = vx::describeError(std::current_exception());
            if (failure.isEmpty())
                failure = QStringLiteral("Lỗi không xác định");
        }
        // Reached after an error as well, where the close above was skipped; without it the dialog
        // would stay open.
        vx::requests::closeWorkerProgress(nav, uploading);
    }
    if (!self)
        co_return;
    // Dropped after success and failure alike, so a new attempt starts with a new photo.
    m_afterPhoto.reset();
    if (!failure.isEmpty()) {
        qCWarning(lcRequests).noquote() << "Error in _finishTask: " + failure;
        message(QStringLiteral("Lỗi khi gửi dữ liệu: ") + failure, vx::requests::colour::Red, 5000);
    } else {
        vx::detach(loadWorkerTasks());
        message(QStringLiteral("Đã hoàn thành công việc thành công"), vx::requests::colour::Green);
    }
    Q_EMIT taskActionFinished();
}
