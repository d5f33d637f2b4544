/*
 * Shows the staff positions of a map zone, their reports and the photos attached to them, in three
 * dialogs and a zoomable image page. Constructors build the widgets with placeholder texts, and
 * the load() coroutines then query the database, staff records or image loader and fill the
 * results in. The zone dialog paints its positions and unfolded reports as rows of one list,
 * fetching photos and reporter names when a row is first drawn. Dialogs open nothing themselves:
 * taps leave them as signals. Because a window can close during a wait, coroutines hold a QPointer
 * to it and test that before touching members again.
 */
#include "maps/map_report_dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/clock.h"
#include "core/errors.h"
#include "data/db_helper.h"
#include "maps/map_geometry.h"
#include "maps/map_widgets.h"
#include "maps/maps_async.h"
#include "maps/maps_log.h"
#include "projects/card_list.h"
#include "ui/busy_ring.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/remote_image.h"

namespace vx::maps {

using data::MapPositionModel;
using data::MapZoneModel;

namespace {

QFont reportDialogFont(int px, bool bold = false, bool italic = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Takes its text as given, wraps it and applies a style sheet only when one is passed, so the
// other labels keep the look they inherit.
QLabel *reportDialogLabel(
    const QString &text, const QFont &font, QWidget *parent, const QString &style = {})
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// Finds the height that the dialogs limit their bodies to: the window holding `w` if it already
// has a height, else the primary screen's free area, else 800. A null `w` is allowed and goes
// straight to the screen.
int reportWindowHeight(const QWidget *w)
{
    if (const QWidget *top = w ? w->window() : nullptr; top && top->height() > 0)
        return top->height();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().height();
    return 800;
}

// Prefers the message carried by the application's own Error type; other exceptions give their
// what() text, read as UTF-8.
QString reportErrorOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Error *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// A missing field comes back as an empty string, so callers test isEmpty() to leave out a photo or
// a section and need no separate check for absence.
QString reportField(const QVariantMap &report, const char *key)
{
    return textOf(report.value(QLatin1String(key))).value_or(QString());
}

QPushButton *reportCloseButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("Đóng"), parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Joins the texts under `root`, labels first and buttons after them, one per line. Visibility is
// judged relative to `root`, so this also works before the dialog is on screen, while labels
// inside a hidden part are left out.
QString labelsText(const QWidget *root)
{
    QStringList parts;
    for (const QLabel *l : root->findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(root))
            parts << l->text();
    for (const QPushButton *b : root->findChildren<QPushButton *>())
        if (!b->text().isEmpty())
            parts << b->text();
    return parts.join(QLatin1Char('\n'));
}

// A row that answers a click.
class ReportClickRow final : public QWidget {
public:
    explicit ReportClickRow(std::function<void()> onClick, QWidget *parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Fires on release, and only inside the row, so a press that is dragged off the row and
        // let go elsewhere does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// A report photo that could not be loaded, drawn as the picture widget
// drew it in these boxes: the error mark over a grey "✖", where the box's
// height places them (40 and 80 pixel boxes).
void paintFailedThumb(QPainter &painter, const QRect &box, QStyle *style, const QFont &font)
{
    // Clip, font and pen are changed below; the save here and the restore at the end keep them
    // from leaking into the rows painted next.
    painter.save();
    painter.setClipRect(box);
    // The mark over a 24 pixel line; a box too low for both squeezes the mark.
    const bool small = box.height() < 56;
    // For an 80 pixel box the mark starts at (80 - 32) / 2 = 24 and is 28 high, and the text line
    // starts at 24 + 28 + 4 = 56 and ends exactly at 80. For a 40 pixel box the mark gets the top
    // 40 - 22 = 18 pixels and the text starts at 22, its last 6 pixels falling outside the clip.
    const QRect markBox(box.left(), box.top() + (small ? 0 : (box.height() - 32) / 2), box.width(),
        small ? box.height() - 22 : 28);
    const QPixmap mark = style->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(28, 28);
    const qreal ratio = mark.devicePixelRatio() > 0 ? mark.devicePixelRatio() : 1;
    // The pixmap's size is in device pixels; dividing by the ratio gives the logical size that the
    // centring below needs on high-density screens.
    const QSize size = (QSizeF(mark.size()) / ratio).toSize();
    // The mark is centred at its full size and cut to its area, not scaled. In the 18 pixel area a
    // 28 pixel mark starts 5 pixels above the box and loses as much at the bottom.
    painter.setClipRect(markBox & box);
    painter.drawPixmap(markBox.left() + (markBox.width() - size.width()) / 2,
        markBox.top() + (markBox.height() - size.height()) / 2, mark);
    painter.setClipRect(box);
    painter.setFont(font);
    painter.setPen(QColor(0x9E, 0x9E, 0x9E));
    painter.drawText(QRect(box.left(), markBox.bottom() + 1 + 4, box.width(), 24), Qt::AlignCenter,
        QStringLiteral("✖"));
    painter.restore();
}

} // namespace

// ---------------------------------------------------------------- helpers

QList<MapPositionModel> orderPositions(QList<MapPositionModel> positions,
    const QHash<QString, QList<QVariantMap>> &reports, const QString &today)
{
    // A position without a name has no key to look its reports up by, so it counts as not
    // reported.
    const auto reportedToday = [&](const MapPositionModel &p) {
        const QString name = p.viTri.value_or(QString());
        return !name.isEmpty() && hasReportToday(reports.value(name), today);
    };
    // Positions with a report today come first, and each of the two groups is ordered by name.
    // Sorting is stable, so positions with equal names keep the order they came in.
    std::stable_sort(positions.begin(), positions.end(),
        [&](const MapPositionModel &a, const MapPositionModel &b) {
            // Comparing the flag before the name is what keeps the groups apart: "B" reported
            // today sorts ahead of "A" that is not.
            const bool ta = reportedToday(a), tb = reportedToday(b);
            if (ta != tb)
                return ta;
            return a.viTri.value_or(QString()) < b.viTri.value_or(QString());
        });
    return positions;
}

// Asks for the reports one position at a time and keys them by name. The list is taken by value
// because the coroutine outlives the call expression, and a reference could dangle across a wait.
// An exception from one query leaves through the task, and the answers gathered so far are lost
// with it.
QCoro::Task<QHash<QString, QList<QVariantMap>>> positionReportsMap(
    QList<MapPositionModel> positions)
{
    QHash<QString, QList<QVariantMap>> map;
    for (const MapPositionModel &p : positions) {
        const QString name = p.viTri.value_or(QString());
        // Unnamed positions get no entry, so a later lookup with value() yields an empty list for
        // them.
        if (name.isEmpty())
            continue;
        QList<QVariantMap> reports = co_await data::DBHelper::instance().getReportsByPosition(name);
        map.insert(name, std::move(reports));
    }
    co_return map;
}

// ---------------------------------------------------------------- zone positions

namespace zone_rows {

// A position of the zone dialog with the reports folded under it.
struct Position {
    // The position's real name, empty if it has none; this is what a schedule request carries.
    QString name;
    // The text drawn in the row, which is a placeholder when `name` is empty.
    QString shown;
    // Picks the colour of the name: green if a report was made today, red if not.
    bool today = false;
    QList<QVariantMap> reports;
    bool expanded = false;
};

// Report photos drawn in boxes of a painted list: each address fetched when
// first drawn, kept at twice the box's size.
class Thumbs final {
public:
    explicit Thumbs(QWidget *surface)
        : m_surface(surface)
    {
    }
    // Draws whatever state the address is in now and starts its fetch on the first call. The kept
    // size comes from the box of that first call, so one cache suits boxes of one size.
    void paint(QPainter &painter, const QString &address, const QRect &box)
    {
        if (!m_pictures.contains(address)) {
            // The entry goes in before the fetch starts, so that a repaint during loading finds it
            // and doesn't start a second fetch.
            m_pictures.insert(address, Picture {});
            detach(fetch(address, box.size() * 2));
        }
        // Looked up after the fetch was started: the coroutine runs at once until its first wait
        // and may already have written to the hash, which would make an earlier reference
        // unreliable.
        const Picture &pic = m_pictures[address];
        // The loading ring is 24 pixels wide. In a 40 pixel box starting at 0, center() is 19, so
        // the ring starts at 19 - 12 + 1 = 8 and leaves 8 pixels on either side; the 1 makes up
        // for QRect rounding its centre down.
        if (pic.state == Shot::Loaded)
            ui::drawFitted(painter, pic.image, QRectF(box), ui::RemoteImageView::Fit::Cover);
        else if (pic.state == Shot::Loading)
            ui::paintBusyRing(painter,
                QRectF(box.center().x() - 12 + 1, box.center().y() - 12 + 1, 24, 24), 0,
                QColor(0x1E, 0x88, 0xE5));
        else
            paintFailedThumb(painter, box, m_surface->style(), m_surface->font());
    }

private:
    // Loading turns into Loaded or Failed once. A failed address keeps its entry and is not
    // fetched again by this cache.
    enum class Shot { Loading, Loaded, Failed };
    struct Picture {
        Shot state = Shot::Loading;
        QImage image;
    };

    // The surface owns this cache: while it lives, so does the cache.
    QCoro::Task<> fetch(QString address, QSize kept)
    {
        // Stands in for the lifetime of the cache itself: after the wait, neither `this` nor its
        // members may be used until this pointer has been tested.
        QPointer<QWidget> surface(m_surface);
        QImage image;
        try {
            image = co_await ui::ImageLoader::load(address);
        } catch (...) {
            // A thrown error and an image that comes back null end up the same way, as the failure
            // mark.
            image = QImage();
        }
        if (!surface)
            co_return;
        // Looked up again after the wait, since other addresses may have been inserted meanwhile
        // and moved the entries.
        Picture &pic = m_pictures[address];
        pic.state = image.isNull() ? Shot::Failed : Shot::Loaded;
        // Expanding makes the picture cover the kept size on both sides. With 80 by 80 kept, a
        // 4000 by 2000 photo becomes 160 by 80, leaving the drawing to crop the overhang. The full
        // image is not stored.
        if (!image.isNull())
            pic.image = image.scaled(kept, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        surface->update();
    }

    // Not owned. It supplies the style and font for the failure mark and is repainted when a
    // picture arrives.
    QWidget *m_surface;
    QHash<QString, Picture> m_pictures;
};

// The checklist dialog's photos in a row of 80 pixel boxes, drawn as the
// picture widgets stood, each fetched when first in sight. A tap opens its
// photo, once on a double click.
class PhotoStrip final : public QWidget {
public:
    static constexpr int Box = 80;

    PhotoStrip(QStringList photos, QWidget *parent)
        : QWidget(parent)
        , m_photos(std::move(photos))
        , m_thumbs(this)
    {
        setObjectName(QStringLiteral("photoStrip"));
        // Without tracking, move events arrive only while a button is down, and the hand cursor
        // would not follow the pointer.
        setMouseTracking(true);
        // A layout on a throwaway widget reveals the style's default spacing, so the boxes stand
        // as far apart as laid-out widgets would. A style may answer -1, which is raised to 0.
        QWidget probe;
        m_spacing = std::max(0, (new QHBoxLayout(&probe))->spacing());
        const int n = int(m_photos.size());
        // Gaps lie between boxes only: three photos at a spacing of 6 need 3 * 80 + 2 * 6 = 252
        // pixels. As a minimum size, this makes the scroll area around the strip scroll instead of
        // squeezing it.
        setMinimumSize(n * Box + std::max(0, n - 1) * m_spacing, Box);
    }

    // Receives the address of the tapped photo; it may be left unset.
    std::function<void(const QString &address)> onTap;
    int count() const { return int(m_photos.size()); }
    QRect boxRect(int i) const
    {
        // Boxes advance by 80 plus the spacing and are centred in the strip's height. Painting and
        // photoRect() use this, and at() must keep to the same horizontal step.
        return QRect(i * (Box + m_spacing), (height() - Box) / 2, Box, Box);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect dirty = event->rect();
        // Starts at the first box the dirty area can touch: with a step of 86, a left edge at 200
        // gives box 2. Painting a box is what triggers its fetch, so photos outside the painted
        // area are not loaded yet.
        const int first = std::max(0, dirty.left() / (Box + m_spacing));
        for (int i = first; i < count() && boxRect(i).left() <= dirty.right(); ++i)
            m_thumbs.paint(p, m_photos[i], boxRect(i));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Remembers which photo was pressed; a press with another button or in a gap clears it to
        // -1.
        m_pressed = event->button() == Qt::LeftButton ? at(event->position().toPoint()) : -1;
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The pressed photo is cleared on any release. The swallow flag is reached only for the
        // left button, because || stops at the first true operand, so releasing another button
        // does not use it up.
        const int pressed = std::exchange(m_pressed, -1);
        if (event->button() != Qt::LeftButton || std::exchange(m_swallow, false))
            return;
        // Press and release must hit the same photo; sliding from one to its neighbour opens
        // neither.
        if (pressed >= 0 && pressed == at(event->position().toPoint()) && onTap)
            onTap(m_photos[pressed]);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // The first click of the pair already opened the photo.
        m_swallow = true;
        // Qt sends press, release, double click, release. This clears the pressed photo, and the
        // swallow flag makes the last release return early, so one double click gives one tap.
        m_pressed = -1;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        setCursor(at(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    // The photo whose column is under `pos` (the whole height, as the
    // widgets' cells took it), or -1.
    int at(const QPoint &pos) const
    {
        // With a step of 86, x = 90 gives box 1 at offset 4, a hit, while x = 85 gives box 0 at
        // offset 85, which is in the gap and yields -1.
        const int i = pos.x() / (Box + m_spacing);
        // Negative x needs its own test, since integer division rounds toward zero and -5 / 86
        // would pass as box 0.
        if (pos.x() < 0 || i >= count() || pos.x() - i * (Box + m_spacing) >= Box)
            return -1;
        return rect().contains(pos) ? i : -1;
    }

    QStringList m_photos;
    Thumbs m_thumbs;
    int m_spacing = 6;
    int m_pressed = -1;
    // Set by a double click and consumed by the left release that follows it.
    bool m_swallow = false;
};

// The zone's positions and their unfolded reports as the rows of one list,
// as tall as its rows: the dialog's body scrolls it with the figures above,
// as it did when each position and report was a widget. Each row draws what
// the widgets drew; a report's photo is fetched and its reporter looked up
// when the row is first drawn, each address and user name once.
class PositionList final : public vx::projects::PaintedRowsView {
public:
    // Side of the square photo box in a report row.
    static constexpr int Thumb = 40;
    // How far the reports are set in from the left edge of their position's row.
    static constexpr int Indent = 28;

    explicit PositionList(QWidget *parent)
        : PaintedRowsView(parent)
        , m_arrow(new ArrowButton(this))
        , m_schedule(new QPushButton(QStringLiteral("Xem lịch"), this))
    {
        setObjectName(QStringLiteral("positionList"));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The drawing pieces: the widgets the rows used to be, hidden, so
        // the style draws the arrow and the button as it drew them.
        m_arrow->setAutoRaise(true);
        m_arrow->setCheckable(true);
        m_arrow->setArrowType(Qt::RightArrow);
        m_arrow->hide();
        m_schedule->setIcon(glyphIcon(QStringLiteral("🕒"), Qt::white, 14));
        m_schedule->setStyleSheet(
            QStringLiteral("QPushButton{background:#1E88E5;color:white;border:"
                           "none;border-radius:4px;padding:4px 10px}"));
        m_schedule->hide();
        // Polishing applies fonts and style before the size hints are read. These sizes are fixed
        // here once, and both the row heights and the tap areas are built on them.
        m_arrow->ensurePolished();
        m_schedule->ensurePolished();
        m_arrowSize = m_arrow->sizeHint();
        m_buttonSize = m_schedule->sizeHint();
        m_name = reportDialogFont(14, true);
        m_small = reportDialogFont(12);
        m_italic = reportDialogFont(12, false, true);
        m_result = reportDialogFont(13, true);
        // The spacing the rows' layouts had, from the style.
        QWidget columnProbe, lineProbe;
        m_spacing = std::max(0, (new QVBoxLayout(&columnProbe))->spacing());
        m_hSpacing = std::max(0, (new QHBoxLayout(&lineProbe))->spacing());
        // The base view asks for heights, painting, tap areas and text through these callbacks.
        // The four must agree on a row's geometry, which is why they share above(), below() and
        // the rectangle helpers.
        rowHeight = [this](int row, int width) { return heightOf(row, width); };
        paintRow
            = [this](QPainter &p, int row, const QRect &rect, bool) { paintOne(p, row, rect); };
        areas = [this](int row, const QRect &rect) { return areasOf(row, rect); };
        rowText = [this](int row) { return rowTextOf(row); };
        connect(this, &PaintedRowsView::tapped, this,
            [this](int row, const QString &area) { tap(row, area); });
    }

    std::function<void(const QString &name)> onSchedule;
    std::function<void(const QVariantMap &report)> onReport;

    // Replaces the contents and rebuilds the rows.
    void setPositions(QList<Position> positions)
    {
        m_positions = std::move(positions);
        // The kept report heights notice a changed width or number of reports, but not changed
        // texts, so new data has to discard them explicitly.
        m_ownWidth = -1;
        rebuild();
    }
    const QList<Position> &positions() const { return m_positions; }
    // Finds the shown row of a report, or of the position itself when `report` is -1. A report
    // folded out of sight has no row and gives -1.
    int rowOf(int position, int report) const
    {
        for (int r = 0; r < int(m_rows.size()); ++r)
            if (m_rows[r].position == position && m_rows[r].report == report)
                return r;
        return -1;
    }
    // Out-of-range positions and an unchanged state are ignored, which avoids measuring the rows
    // for nothing.
    void setExpanded(int position, bool expanded)
    {
        if (position < 0 || position >= m_positions.size()
            || m_positions[position].expanded == expanded)
            return;
        m_positions[position].expanded = expanded;
        rebuild();
    }

protected:
    void wheelEvent(QWheelEvent *event) override { event->ignore(); } // the body scrolls
    void resizeEvent(QResizeEvent *event) override
    {
        PaintedRowsView::resizeEvent(event);
        // fit() sets a fixed height and so causes a resize itself. Reacting to width changes only
        // keeps that from calling fit() again in a loop.
        if (event->size().width() != event->oldSize().width())
            fit();
    }

private:
    // Makes the protected initStyleOption() callable, so that paintHead() can have the hidden
    // button fill in its own style option.
    class ArrowButton final : public QToolButton {
    public:
        using QToolButton::initStyleOption;
        using QToolButton::QToolButton;
    };
    // A shown row: a position (report -1), one of its reports, or the line
    // saying it has none (report -2).
    struct Row {
        // Index into m_positions.
        int position;
        // Index into that position's reports, or one of the negative markers.
        int report;
    };
    static constexpr int NoReports = -2;

    // Flattens positions and unfolded reports into rows. If position 0 is unfolded with two
    // reports and position 1 is folded, the rows are {0,-1}, {0,0}, {0,1}, {1,-1}. Row numbers
    // therefore change with each folding.
    void rebuild()
    {
        m_rows.clear();
        for (int p = 0; p < m_positions.size(); ++p) {
            m_rows.push_back({ p, -1 });
            const Position &position = m_positions[p];
            if (!position.expanded)
                continue;
            if (position.reports.isEmpty())
                m_rows.push_back({ p, NoReports });
            for (int r = 0; r < position.reports.size(); ++r)
                m_rows.push_back({ p, r });
        }
        // Sized before setRowCount(), because heightOf() indexes this by row and a height asked
        // for during that call must find its slot. -1 marks a height not yet measured.
        m_heights.assign(m_rows.size(), -1);
        setRowCount(int(m_rows.size()));
        fit();
    }

    // Sets the height to the rows' at the current width.
    void fit()
    {
        // A view not laid out yet may have no width; 1 keeps the measuring valid until a resize
        // brings the real one.
        const int width = std::max(1, viewport()->width());
        int total = 0;
        for (int r = 0; r < int(m_rows.size()); ++r)
            total += heightOf(r, width);
        // The list is made as tall as its rows, so it never scrolls by itself and the scroll area
        // around it does.
        setFixedHeight(total);
        relayoutRows();
    }

    // Tells whether an entry, meaning a position with its unfolded rows, ends at this row: the
    // next row belongs to another position or there is none.
    bool lastOfEntry(int row) const
    {
        return row + 1 >= int(m_rows.size())
            || m_rows[size_t(row) + 1].position != m_rows[size_t(row)].position;
    }
    // Space above the row's own content: the gap to the previous entry, or
    // between two reports.
    int above(int row) const
    {
        // At a spacing of 6, the first position row gets 4, later position rows 6 + 4 = 10, the
        // first line under a position 2, and further reports 6.
        const Row &r = m_rows[size_t(row)];
        if (r.report == -1)
            return (row > 0 ? m_spacing : 0) + 4;
        if (r.report == 0 || r.report == NoReports)
            return 2;
        return m_spacing;
    }
    // An entry is closed by 4 pixels, whether it ends in its position row or in its last report.
    int below(int row) const { return lastOfEntry(row) ? 4 : 0; }

    // The name and count column of a position row.
    int textsWidth(int width) const
    {
        // The texts take what the arrow and button leave, with a 2 pixel gap on either side: 400
        // wide with a 20 arrow and an 80 button leaves 400 - 20 - 80 - 4 = 296. It stays at least
        // 1 on very narrow views.
        return std::max(1, width - m_arrowSize.width() - m_buttonSize.width() - 2 * 2);
    }
    // As tall as a word-wrapping label of `text` at `width`: one line's
    // height is measured once per font, wrapping texts one by one.
    int wrappedHeight(const QFont &font, int width, const QString &text) const
    {
        const QFontMetrics fm(font);
        // An empty text still takes up a line, so a report without a result keeps the shape of the
        // others.
        if (text.isEmpty())
            return fm.height();
        // The common case, a text that fits on one line, costs a width check and a cached height;
        // only longer or multi-line texts go through the layout.
        if (fm.horizontalAdvance(text) < width && !text.contains(QLatin1Char('\n')))
            return oneLine(font);
        // The height of 1 << 20 is just a bound that no text reaches, so wrapping is limited by
        // the width alone.
        return fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, text)
            .height();
    }
    int oneLine(const QFont &font) const
    {
        // Keyed by the font's description, so equal fonts share one measurement.
        const QString key = font.key();
        auto it = m_oneLine.constFind(key);
        if (it == m_oneLine.constEnd())
            it = m_oneLine.insert(key,
                QFontMetrics(font)
                    .boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap,
                        QStringLiteral("Ấy"))
                    .height());
        return *it;
    }
    QString countText(const Position &p) const
    {
        return QString::number(p.reports.size()) + QStringLiteral(" báo cáo");
    }
    // The head is as tall as its tallest part: arrow, button, or name and count stacked with 2
    // pixels between them. paintHead() repeats that stacking and has to change along with it.
    int headHeight(const Position &p, int width) const
    {
        const int texts = wrappedHeight(m_name, textsWidth(width), p.shown) + 2
            + wrappedHeight(m_small, textsWidth(width), countText(p));
        return std::max({ m_arrowSize.height(), texts, m_buttonSize.height() });
    }
    // The report's column: left of the arrow, right of the photo.
    int reportTextsLeft(const QVariantMap &report) const
    {
        // At a spacing of 6, texts start at 28 without a photo and at 28 + 40 + 6 = 74 with one.
        return Indent + (reportField(report, "HinhAnh").isEmpty() ? 0 : Thumb + m_hSpacing);
    }
    int reportTextsWidth(const QVariantMap &report, int width) const
    {
        // With a photo, a width of 400, a spacing of 6 and a chevron 5 wide, 400 - 74 - 6 - 5 =
        // 315 pixels remain for the texts.
        return std::max(1, width - reportTextsLeft(report) - m_hSpacing - chevronWidth());
    }
    int chevronWidth() const { return QFontMetrics(font()).horizontalAdvance(QStringLiteral("›")); }
    QString timeText(const QVariantMap &report) const
    {
        return formatReportTime(textOf(report.value(QStringLiteral("Ngay"))),
            textOf(report.value(QStringLiteral("Gio"))));
    }
    // Falls back to the raw user name until reporter() has stored a better text, so the row can be
    // measured and painted before the lookup ends.
    QString reporterOf(const QVariantMap &report) const
    {
        const QString user = reportField(report, "NguoiDung");
        return m_reporters.value(user, user);
    }
    int reportHeight(const QVariantMap &report, int width) const
    {
        const int w = reportTextsWidth(report, width);
        const int texts = wrappedHeight(m_result, w, reportField(report, "KetQua")) + m_spacing
            + wrappedHeight(m_small, w, timeText(report)) + m_spacing
            + wrappedHeight(m_italic, w, reporterOf(report));
        // The chevron is one line of the view's own font and may be taller than the texts.
        const int own = std::max(texts, QFontMetrics(font()).height());
        // The 2 pixels above and below are part of the report's own height; paintOne() takes them
        // off again before it calls paintReport().
        return 2 + std::max(own, reportField(report, "HinhAnh").isEmpty() ? 0 : Thumb) + 2;
    }

    // A report's own height, kept across foldings at one width: unfolding
    // one position measures only its reports.
    int reportOwnHeight(int position, int report, int width)
    {
        // All kept heights belong to one width, so another width, or another number of positions,
        // empties the store. Folding changes neither, which is why heights survive it.
        if (m_ownWidth != width || m_reportOwn.size() != size_t(m_positions.size())) {
            m_reportOwn.assign(size_t(m_positions.size()), {});
            m_ownWidth = width;
        }
        std::vector<int> &heights = m_reportOwn[size_t(position)];
        // Slots are made when a position's reports are first measured, with -1 meaning unmeasured.
        if (heights.size() != size_t(m_positions[position].reports.size()))
            heights.assign(size_t(m_positions[position].reports.size()), -1);
        int &own = heights[size_t(report)];
        if (own < 0)
            own = reportHeight(m_positions[position].reports[report], width);
        return own;
    }

    // Gives a row's full height including the space around it. Heights by row are dropped on every
    // rebuild, while those of reports come from reportOwnHeight() and outlast it.
    int heightOf(int row, int width)
    {
        if (row < 0 || row >= int(m_rows.size()))
            return 0;
        // A new width can wrap texts differently, so it invalidates all the rows at once.
        if (m_measuredWidth != width) {
            m_heights.assign(m_rows.size(), -1);
            m_measuredWidth = width;
        }
        int &h = m_heights[size_t(row)];
        if (h >= 0)
            return h;
        const Row &r = m_rows[size_t(row)];
        const Position &p = m_positions[r.position];
        int own = 0;
        if (r.report == -1)
            own = headHeight(p, width);
        else if (r.report == NoReports)
            own = wrappedHeight(font(), width - Indent, QStringLiteral("Không có báo cáo nào"));
        else
            own = reportOwnHeight(r.position, r.report, width);
        // For a second position row, folded, with a head of 40 and a spacing of 6, this is 10 + 40
        // + 4 = 54.
        h = above(row) + own + below(row);
        return h;
    }

    // The row's content, without the space around it.
    QRect contentOf(int row, const QRect &rect) const
    {
        // Undoes what heightOf() added, so painting and tap areas work on the same inner
        // rectangle.
        return rect.adjusted(0, above(row), 0, -below(row));
    }
    QRect arrowRect(const QRect &content) const
    {
        return QRect(
            QPoint(content.left(), content.top() + (content.height() - m_arrowSize.height()) / 2),
            m_arrowSize);
    }
    QRect scheduleRect(const QRect &content) const
    {
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the button's
        // width is subtracted.
        return QRect(QPoint(content.right() + 1 - m_buttonSize.width(),
                         content.top() + (content.height() - m_buttonSize.height()) / 2),
            m_buttonSize);
    }

    // Only position rows have named areas. Report rows and the line for no reports return none.
    QList<Area> areasOf(int row, const QRect &rect) const
    {
        if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].report != -1)
            return {};
        const QRect content = contentOf(row, rect);
        return { { QStringLiteral("schedule"), scheduleRect(content) },
            { QStringLiteral("expand"), arrowRect(content) } };
    }

    void tap(int row, const QString &area)
    {
        if (row < 0 || row >= int(m_rows.size()))
            return;
        // Copied, not referenced: setExpanded() below rebuilds m_rows and would leave a reference
        // dangling. The reference to the position is fine, since folding does not resize
        // m_positions.
        const Row r = m_rows[size_t(row)];
        const Position &p = m_positions[r.position];
        if (r.report == -1 && area == QLatin1String("schedule")) {
            if (onSchedule)
                onSchedule(p.name);
        } else if (r.report == -1) {
            // Reached for a tap with any area other than "schedule", so the arrow is not the only
            // way to unfold a position.
            setExpanded(r.position, !p.expanded);
        } else if (r.report >= 0 && onReport) {
            // The line saying there are no reports has a negative index as well and falls through
            // without an action.
            onReport(p.reports[r.report]);
        }
    }

    // Gives a row's drawn words as lines of text. They come from the same helpers as the painting,
    // so a reporter shows as the raw user name until the lookup has answered.
    QString rowTextOf(int row) const
    {
        if (row < 0 || row >= int(m_rows.size()))
            return {};
        const Row &r = m_rows[size_t(row)];
        const Position &p = m_positions[r.position];
        if (r.report == -1)
            return QStringList { p.shown, countText(p), m_schedule->text() }.join(
                QLatin1Char('\n'));
        if (r.report == NoReports)
            return QStringLiteral("Không có báo cáo nào");
        const QVariantMap &report = p.reports[r.report];
        return QStringList { reportField(report, "KetQua"), timeText(report), reporterOf(report) }
            .join(QLatin1Char('\n'));
    }

    void paintOne(QPainter &painter, int row, const QRect &rect)
    {
        const Row &r = m_rows[size_t(row)];
        const Position &p = m_positions[r.position];
        const QRect content = contentOf(row, rect);
        const QColor ink = palette().color(QPalette::WindowText);
        if (r.report == -1) {
            paintHead(painter, p, content, ink);
            return;
        }
        // Only the line for no reports uses this indented box. A report gets the full content,
        // because paintReport() adds the indent itself.
        const QRect inner = content.adjusted(Indent, 0, 0, 0);
        if (r.report == NoReports) {
            painter.setFont(font());
            painter.setPen(ink);
            painter.drawText(inner, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap),
                QStringLiteral("Không có báo cáo nào"));
            return;
        }
        paintReport(painter, p.reports[r.report], content.adjusted(0, 2, 0, -2), ink);
    }

    void paintHead(QPainter &painter, const Position &p, const QRect &content, const QColor &ink)
    {
        QStyleOptionToolButton arrow;
        // One hidden button serves every position row, so its direction and checked state must be
        // set for this row before the option is read from it.
        m_arrow->setArrowType(p.expanded ? Qt::DownArrow : Qt::RightArrow);
        m_arrow->setChecked(p.expanded);
        m_arrow->initStyleOption(&arrow);
        arrow.rect = arrowRect(content);
        // The option describes the hidden widget, not this row; hover and focus are cleared so
        // they can't show up in the painted arrow.
        arrow.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        style()->drawComplexControl(QStyle::CC_ToolButton, &arrow, &painter, m_arrow);

        QStyleOptionButton button;
        // initFrom() supplies general widget state such as palette and font; text, icon, rectangle
        // and the raised state of an unpressed button are added by hand.
        button.initFrom(m_schedule);
        button.text = m_schedule->text();
        button.icon = m_schedule->icon();
        button.iconSize = m_schedule->iconSize();
        button.rect = scheduleRect(content);
        button.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        button.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButton, &button, &painter, m_schedule);

        const int left = content.left() + m_arrowSize.width() + 2;
        const int width = textsWidth(content.width());
        const int nameHeight = wrappedHeight(m_name, width, p.shown);
        const int countHeight = wrappedHeight(m_small, width, countText(p));
        // The name and count are centred as one block. Their heights come from the same calls as
        // in headHeight(), so the block fits the row that was measured for it.
        const int top = content.top() + (content.height() - (nameHeight + 2 + countHeight)) / 2;
        painter.setFont(m_name);
        painter.setPen(p.today ? QColor(0x43, 0xA0, 0x47) : QColor(0xE5, 0x39, 0x35));
        painter.drawText(QRect(left, top, width, nameHeight),
            int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap), p.shown);
        painter.setFont(m_small);
        painter.setPen(ink);
        painter.drawText(QRect(left, top + nameHeight + 2, width, countHeight),
            int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap), countText(p));
    }

    void paintReport(
        QPainter &painter, const QVariantMap &report, const QRect &box, const QColor &ink)
    {
        const QString photo = reportField(report, "HinhAnh");
        if (!photo.isEmpty()) {
            const QRect thumb(
                box.left() + Indent, box.top() + (box.height() - Thumb) / 2, Thumb, Thumb);
            paintThumb(painter, photo, thumb);
        }
        const int left = box.left() + reportTextsLeft(report);
        const int width = reportTextsWidth(report, box.width());
        const QString result = reportField(report, "KetQua");
        const QString time = timeText(report);
        const QString reporter = reporterOf(report);
        // Drawing a report is what starts the lookup of its reporter, so rows that were never in
        // sight cost no query. This paint still uses the text read above.
        lookUp(reportField(report, "NguoiDung"));
        const int h1 = wrappedHeight(m_result, width, result);
        const int h2 = wrappedHeight(m_small, width, time);
        const int h3 = wrappedHeight(m_italic, width, reporter);
        // Centres the three lines as a block, which matters when the photo or the chevron makes
        // the row taller than its texts.
        int y = box.top() + (box.height() - (h1 + h2 + h3 + 2 * m_spacing)) / 2;
        // Draws one line and moves `y` down past it, so the calls below must stay in order from
        // top to bottom.
        const auto line = [&](const QFont &f, int h, const QString &text) {
            painter.setFont(f);
            painter.setPen(ink);
            painter.drawText(QRect(left, y, width, h),
                int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap), text);
            y += h + m_spacing;
        };
        line(m_result, h1, result);
        line(m_small, h2, time);
        line(m_italic, h3, reporter);
        // chevronWidth() measures with the view's own font, so that font has to be restored before
        // the chevron is drawn.
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(
            QRect(box.right() + 1 - chevronWidth(), box.top(), chevronWidth(), box.height()),
            int(Qt::AlignLeft | Qt::AlignVCenter), QStringLiteral("›"));
    }

    void paintThumb(QPainter &painter, const QString &address, const QRect &box)
    {
        m_thumbs.paint(painter, address, box);
    }

    // Called on each paint of a report, so the user is noted before the lookup starts; later
    // paints then return at once, whether or not the lookup brought anything.
    void lookUp(const QString &user)
    {
        if (m_asked.contains(user))
            return;
        m_asked.insert(user);
        detach(reporter(user));
    }
    QCoro::Task<> reporter(QString user)
    {
        // The list can be destroyed while the staff record is being read, for example when the
        // dialog closes.
        QPointer<PositionList> self(this);
        const std::optional<StaffInfo> info = co_await staffInfo(user);
        if (!self)
            co_return;
        const QString text = reporterText(info, user);
        // The text is already what the row shows, so nothing needs storing or repainting.
        if (text == user)
            co_return;
        m_reporters.insert(user, text);
        // A reporter too long for the narrowest report line may wrap there:
        // only then are the rows measured again.
        const int narrowest
            = viewport()->width() - Indent - Thumb - 2 * m_hSpacing - chevronWidth();
        // The limit matches a report line beside a photo: a width of 400, a spacing of 6 and a
        // chevron of 5 give 400 - 28 - 40 - 12 - 5 = 315. The strict comparison is the same as in
        // wrappedHeight().
        if (QFontMetrics(m_italic).horizontalAdvance(text) < narrowest) {
            viewport()->update();
            co_return;
        }
        // Both stores have to go: the rows' heights would otherwise be refilled from report
        // heights measured with the old text.
        m_measuredWidth = -1;
        m_ownWidth = -1;
        fit();
    }

    QList<Position> m_positions;
    std::vector<Row> m_rows;
    // Full height of each row at m_measuredWidth, parallel to m_rows; -1 until measured.
    std::vector<int> m_heights;
    int m_measuredWidth = -1;
    std::vector<std::vector<int>> m_reportOwn; // per position and report, at m_ownWidth; -1 unmeasured
    int m_ownWidth = -1;
    ArrowButton *m_arrow;
    QPushButton *m_schedule;
    QSize m_arrowSize;
    QSize m_buttonSize;
    QFont m_name, m_small, m_italic, m_result;
    int m_spacing = 6;
    int m_hSpacing = 6;
    // Built on the viewport, not the view, because the rows are painted there and its update() is
    // what redraws them when a photo arrives.
    Thumbs m_thumbs { viewport() };
    // User name to the text shown instead of it; a user whose text would be the same has no entry.
    QHash<QString, QString> m_reporters;
    QSet<QString> m_asked;
    // Mutable because it is filled from const measuring functions.
    mutable QHash<QString, int> m_oneLine;
};

} // namespace zone_rows

// ---------------------------------------------------------------- zone

ZoneInfoDialog::ZoneInfoDialog(MapZoneModel zone, QString floorUID, QString mapUID, QWidget *parent)
    : BarrierDialog(parent)
    , m_zone(std::move(zone))
    , m_floorUID(std::move(floorUID))
    , m_mapUID(std::move(mapUID))
{
    setObjectName(QStringLiteral("ZoneInfoDialog"));
    setMinimumWidth(460);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 12);
    auto *titleRow = new QHBoxLayout;
    m_title = reportDialogLabel(m_zone.tenKhuVuc.value_or(QStringLiteral("Khu vực không tên")),
        reportDialogFont(20, true), this);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    titleRow->addWidget(m_title, 1);
    m_badge = vx::ui::plainLabel({}, this);
    m_badge->setObjectName(QStringLiteral("positionBadge"));
    m_badge->setStyleSheet(QStringLiteral(
        "background:#1E88E5;color:white;border-radius:10px;padding:2px 10px;font-size:12px"));
    // Stays hidden until loadPositions() knows the number of positions.
    m_badge->hide();
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    outer->addLayout(titleRow);

    // Shown in place of the body, which is hidden at the end of this constructor; loadPositions()
    // swaps the two.
    m_waiting = busyBar(this);
    outer->addWidget(m_waiting);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Multiplied before dividing to stay in whole numbers: a window 900 high allows 630.
    // fitToContent() reads this maximum back.
    scroll->setMaximumHeight(reportWindowHeight(parent) * 7 / 10);
    m_body = new QWidget(scroll);
    auto *c = new QVBoxLayout(m_body);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    c->addWidget(reportDialogLabel(
        QStringLiteral("Thông tin khu vực:"), reportDialogFont(14, true), m_body));
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(vx::ui::plainLabel(QStringLiteral("Màu sắc: "), m_body));
    auto *square = vx::ui::plainLabel({}, m_body);
    square->setObjectName(QStringLiteral("colorSquare"));
    square->setFixedSize(16, 16);
    const QColor color = parseZoneColor(m_zone.mauSac);
    // The alpha is passed on too, so a translucent zone colour is shown as such in the square.
    square->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,%4);border:1px solid black")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(color.alpha()));
    colorRow->addWidget(square);
    colorRow->addWidget(
        vx::ui::plainLabel(QStringLiteral(" ") + m_zone.mauSac.value_or(DefaultZoneColorText), m_body));
    colorRow->addStretch(1);
    c->addLayout(colorRow);
    c->addWidget(
        reportDialogLabel(QStringLiteral("Thống kê:"), reportDialogFont(14, true), m_body));
    // Adds a line with icon, caption and value and returns the value's label, so that the caller
    // can name it and fill it in later.
    const auto statItem = [&](const QString &glyph, const QString &label, const QString &value) {
        auto *row = new QHBoxLayout;
        auto *icon = vx::ui::plainLabel({}, m_body);
        icon->setPixmap(glyphIcon(glyph, QColor(0x1B, 0x5E, 0x20), 16).pixmap(16, 16));
        row->addWidget(icon);
        row->addWidget(vx::ui::plainLabel(label, m_body), 1);
        auto *v = vx::ui::plainLabel(value, m_body);
        v->setFont(reportDialogFont(13, true));
        row->addWidget(v);
        c->addLayout(row);
        return v;
    };
    // The zero is a placeholder that loadCount() overwrites; if the query fails, it remains.
    m_count = statItem(QStringLiteral("📋"), QStringLiteral("Số lượt báo cáo"), QStringLiteral("0"));
    m_count->setObjectName(QStringLiteral("reportCount"));
    m_average = statItem(
        QStringLiteral("🕒"), QStringLiteral("Trung bình báo cáo/ngày"), QStringLiteral("0.0"));
    m_average->setObjectName(QStringLiteral("reportAverage"));
    // Worked out at once from the zone's corner points, so unlike the two figures above it waits
    // for no query.
    m_area = statItem(QStringLiteral("📐"), QStringLiteral("Diện tích khu vực"),
        QString::number(zoneArea(m_zone.cacDiemMoc), 'f', 2) + QStringLiteral(" m²"));
    m_area->setObjectName(QStringLiteral("zoneArea"));
    m_heading = reportDialogLabel(QString(), reportDialogFont(14, true), m_body);
    c->addWidget(m_heading);
    auto *listHolder = new QWidget(m_body);
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    // Marks the list as loading after the body has appeared but before the reports are in; filling
    // the list clears it away.
    m_list->addWidget(busyBar(listHolder));
    c->addWidget(listHolder);
    c->addWidget(reportDialogLabel(
        QStringLiteral("Zone UID: ") + m_zone.zoneUID.value_or(QStringLiteral("N/A")),
        reportDialogFont(11), m_body, QStringLiteral("color:#9E9E9E")));
    c->addWidget(reportDialogLabel(
        QStringLiteral("Floor UID: ") + m_zone.floorUID.value_or(QStringLiteral("N/A")),
        reportDialogFont(11), m_body, QStringLiteral("color:#9E9E9E")));
    c->addStretch(1);
    scroll->setWidget(m_body);
    scroll->hide();
    outer->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = reportCloseButton(this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    outer->addLayout(actions);
}

QString ZoneInfoDialog::titleText() const
{
    return m_title->text();
}
QString ZoneInfoDialog::badgeText() const
{
    // Empty until the badge is shown. Visibility is tested relative to the dialog, so the answer
    // does not depend on the dialog being on screen.
    return m_badge->isVisibleTo(this) ? m_badge->text() : QString();
}
QString ZoneInfoDialog::reportCountText() const
{
    return m_count->text();
}
QString ZoneInfoDialog::averageText() const
{
    return m_average->text();
}
QString ZoneInfoDialog::areaText() const
{
    return m_area->text();
}
QString ZoneInfoDialog::contentText() const
{
    // Painted rows are not labels and have to be added through the list's own text. Before the
    // reports are in there is no list, and the labels are all there is.
    QString text = labelsText(this);
    if (m_positions)
        for (int r = 0; r < m_positions->rowCount(); ++r)
            text += QLatin1Char('\n') + m_positions->rowText(r);
    return text;
}

// The returned task ends when the average has arrived. Positions and count run detached and may
// still be on their way, so its end does not mean the dialog is complete.
QCoro::Task<> ZoneInfoDialog::load()
{
    QPointer<ZoneInfoDialog> self(this);
    // Each part fills in when its own answer arrives.
    detach(loadPositions());
    // A detached part runs at once until its first wait, so the dialog is tested again before the
    // next part uses it.
    if (!self)
        co_return;
    detach(loadCount());
    if (!self)
        co_return;
    co_await loadAverage();
}

QCoro::Task<> ZoneInfoDialog::loadCount()
{
    QPointer<ZoneInfoDialog> self(this);
    try {
        // Kept as a local of the coroutine, so the argument stays valid even if the dialog goes
        // away during the query.
        const QString uid = m_zone.zoneUID.value_or(QString());
        const qint64 n = co_await data::DBHelper::instance().getReportCountForZone(uid);
        if (self)
            m_count->setText(QString::number(n));
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error getting zone report count: ")
                + reportErrorOf(e);
    }
}

QCoro::Task<> ZoneInfoDialog::loadAverage()
{
    QPointer<ZoneInfoDialog> self(this);
    try {
        const QString uid = m_zone.zoneUID.value_or(QString());
        const double v = co_await data::DBHelper::instance().getAverageDailyReportCountForZone(uid);
        // Shown with one decimal, so 2.34 appears as 2.3, in line with the initial "0.0".
        if (self)
            m_average->setText(QString::number(v, 'f', 1));
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error getting zone daily average: ")
                + reportErrorOf(e);
    }
}

// Fills the dialog in two steps: the number of positions as soon as they are known, which also
// reveals the body, and the list itself once the reports have been read.
QCoro::Task<> ZoneInfoDialog::loadPositions()
{
    QPointer<ZoneInfoDialog> self(this);
    QList<MapPositionModel> positions;
    try {
        // Copies held by the coroutine, so that the query's arguments do not depend on the
        // dialog's members during the wait.
        const QString floorUID = m_floorUID, mapUID = m_mapUID;
        const QString zoneUID = m_zone.zoneUID.value_or(QString());
        positions
            = co_await data::DBHelper::instance().getMapPositionsByZone(floorUID, mapUID, zoneUID);
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading zone positions: ")
                + reportErrorOf(e);
    }
    if (!self)
        co_return;
    m_positionsLoaded = true;
    m_waiting->hide();
    // QScrollArea::setWidget() moves the body into its viewport, so the scroll area is the body's
    // grandparent. Wrapping the body in another widget would break this cast.
    auto *scroll = static_cast<QScrollArea *>(m_body->parentWidget()->parentWidget());
    scroll->show();
    m_badge->setText(QString::number(positions.size()) + QStringLiteral(" vị trí"));
    m_badge->show();
    m_heading->setText(QStringLiteral("Vị trí nhân viên (%1):").arg(positions.size()));
    if (positions.isEmpty()) {
        clearLayout(m_list);
        m_list->addWidget(
            vx::ui::plainLabel(QStringLiteral("Không có vị trí nào trong khu vực này"), m_body));
        // With no positions there are no reports to wait for, so this stage is finished as well.
        m_reportsLoaded = true;
        fitToContent();
        co_return;
    }
    QHash<QString, QList<QVariantMap>> reports;
    // If reading the reports fails, the map stays empty and the positions are still listed, with
    // no reports under them.
    try {
        reports = co_await positionReportsMap(positions);
    } catch (const std::exception &e) {
        qCInfo(lcMaps).noquote() << QStringLiteral("Error loading position reports: ")
                + reportErrorOf(e);
    }
    if (!self)
        co_return;
    fillPositions(positions, reports);
    fitToContent();
}

void ZoneInfoDialog::fitToContent()
{
    // The body was hidden while the positions were read: grow to it now,
    // within seven tenths of the window.
    auto *scroll = static_cast<QScrollArea *>(m_body->parentWidget()->parentWidget());
    // A body of 500 with a maximum of 630 gets 500 and needs no scrolling; one of 900 gets 630 and
    // scrolls. The minimum is needed because a scroll area does not demand its content's full
    // height.
    scroll->setMinimumHeight(std::min(m_body->sizeHint().height(), scroll->maximumHeight()));
    adjustSize();
}

void ZoneInfoDialog::fillPositions(
    const QList<MapPositionModel> &positions, const QHash<QString, QList<QVariantMap>> &reports)
{
    // Removes the busy bar, or whatever else the layout holds, before the list goes in.
    clearLayout(m_list);
    m_names.clear();
    // Taken once, so that ordering and colouring use the same day even if midnight passes in
    // between.
    const QString today = Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    QList<zone_rows::Position> shown;
    for (const MapPositionModel &p : orderPositions(positions, reports, today)) {
        zone_rows::Position entry;
        entry.name = p.viTri.value_or(QString());
        entry.reports = entry.name.isEmpty() ? QList<QVariantMap>() : reports.value(entry.name);
        entry.today = hasReportToday(entry.reports, today);
        entry.shown = entry.name.isEmpty() ? QStringLiteral("Vị trí không tên") : entry.name;
        // Recorded before `entry` is moved from, and in display order, with the placeholder for
        // unnamed positions.
        m_names << entry.shown;
        shown << std::move(entry);
    }
    auto *list = new zone_rows::PositionList(m_list->parentWidget());
    list->onSchedule = [this](const QString &name) { Q_EMIT checklistRequested(name); };
    list->onReport = [this](const QVariantMap &report) { Q_EMIT reportTapped(report); };
    // The keyboard's row stays in sight of the body's scrolling.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this, list](const QModelIndex &current) {
            // ensureVisible() keeps a point in sight with a margin around it. The row's centre
            // with half its height plus 1 covers the whole row: for one 40 high, 21 pixels either
            // way.
            const QRect r = list->rowRect(current.row());
            const QPoint at = list->viewport()->mapTo(m_body, r.center());
            m_scroll->ensureVisible(at.x(), at.y(), 0, r.height() / 2 + 1);
        });
    m_list->addWidget(list);
    list->setPositions(std::move(shown));
    m_positions = list;
    m_reportsLoaded = true;
}

vx::projects::PaintedRowsView *ZoneInfoDialog::positionList() const
{
    return m_positions.data();
}

// Translates a position and report index into the list's current row; -1 while the list does not
// exist yet or the report is folded away.
int ZoneInfoDialog::listRow(int position, int report) const
{
    // The cast holds because fillPositions() is where m_positions is set, and it stores a
    // PositionList.
    const auto *list = static_cast<const zone_rows::PositionList *>(m_positions.data());
    return list ? list->rowOf(position, report) : -1;
}

// ---------------------------------------------------------------- checklist

PositionChecklistDialog::PositionChecklistDialog(
    QString positionName, QList<QVariantMap> checklist, QStringList photos, QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("PositionChecklistDialog"));
    setMinimumWidth(460);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 12);
    auto *title = reportDialogLabel(
        QStringLiteral("Vị trí: ") + positionName, reportDialogFont(20, true), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    outer->addWidget(title);
    auto *body = new QWidget(this);
    // Fixed, not a maximum as in the other dialogs, so this one is equally tall for short and long
    // checklists.
    body->setFixedHeight(reportWindowHeight(parent) * 7 / 10);
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    if (!photos.isEmpty()) {
        bl->addWidget(reportDialogLabel(QStringLiteral("Hình ảnh báo cáo (%1):").arg(photos.size()),
            reportDialogFont(14, true), body));
        auto *strip = new QScrollArea(body);
        strip->setFrameShape(QFrame::NoFrame);
        // Leaves 20 pixels beyond the 80 pixel boxes, room that a horizontal scroll bar can take.
        strip->setFixedHeight(100);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *holder = new zone_rows::PhotoStrip(photos, strip);
        holder->onTap = [this](const QString &address) { Q_EMIT imageRequested(address); };
        m_photos = holder;
        strip->setWidget(holder);
        // The strip fills the viewport if the photos are few, while its minimum width makes it
        // scroll if they are many.
        strip->setWidgetResizable(true);
        bl->addWidget(strip);
        auto *divider = new QFrame(body);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color:#E0E0E0"));
        bl->addWidget(divider);
    }
    bl->addWidget(reportDialogLabel(checklist.isEmpty()
            ? QStringLiteral("Danh sách công việc: Không có")
            : QStringLiteral("Danh sách công việc (%1):").arg(checklist.size()),
        reportDialogFont(14, true), body));
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    if (checklist.isEmpty()) {
        ll->addWidget(vx::ui::plainLabel(QStringLiteral("Không có công việc nào cho vị trí này"), list));
    } else {
        for (const QVariantMap &row : checklist) {
            auto *card = new QWidget(list);
            card->setObjectName(QStringLiteral("taskCard"));
            card->setAttribute(Qt::WA_StyledBackground);
            // The rule names the card's id, so its border and background do not spread to the
            // labels inside.
            card->setStyleSheet(QStringLiteral(
                "#taskCard{background:white;border:1px solid #E0E0E0;border-radius:6px}"));
            auto *cl = new QHBoxLayout(card);
            auto *icon = vx::ui::plainLabel({}, card);
            icon->setPixmap(
                glyphIcon(QStringLiteral("✔"), QColor(0x43, 0xA0, 0x47), 18).pixmap(18, 18));
            cl->addWidget(icon, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            const auto task = textOf(row.value(QStringLiteral("TASK")));
            texts->addWidget(reportDialogLabel(
                task.value_or(QStringLiteral("Không có tên")), reportDialogFont(13, true), card));
            const auto start = textOf(row.value(QStringLiteral("START")));
            const auto end = textOf(row.value(QStringLiteral("END")));
            // A time range is shown only when both ends are known; a single start or end is left
            // out.
            if (start && end)
                texts->addWidget(reportDialogLabel(
                    *start + QStringLiteral(" - ") + *end, reportDialogFont(12), card));
            if (const auto weekday = textOf(row.value(QStringLiteral("WEEKDAY"))))
                texts->addWidget(reportDialogLabel(*weekday, reportDialogFont(12), card));
            cl->addLayout(texts, 1);
            ll->addWidget(card);
        }
    }
    // Takes up the spare height, so a few cards stay together at the top and are not spread over
    // the list.
    ll->addStretch(1);
    scroll->setWidget(list);
    bl->addWidget(scroll, 1);
    outer->addWidget(body, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = reportCloseButton(this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    outer->addLayout(actions);
}

QRect PositionChecklistDialog::photoRect(int i) const
{
    const auto *strip = static_cast<const zone_rows::PhotoStrip *>(m_photos);
    // An empty rectangle answers an index out of range as well as a dialog without photos.
    // Otherwise the box is in the strip's own coordinates, before any scrolling.
    return strip && i >= 0 && i < strip->count() ? strip->boxRect(i) : QRect();
}

QString PositionChecklistDialog::contentText() const
{
    return labelsText(this);
}

// ---------------------------------------------------------------- report details

ReportDetailsDialog::ReportDetailsDialog(QVariantMap report, QWidget *parent)
    : BarrierDialog(parent)
    , m_report(std::move(report))
{
    setObjectName(QStringLiteral("ReportDetailsDialog"));
    setMinimumWidth(440);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 12);
    auto *title
        = reportDialogLabel(QStringLiteral("Chi tiết báo cáo"), reportDialogFont(20, true), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    outer->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(reportWindowHeight(parent) * 7 / 10);
    auto *body = new QWidget(scroll);
    auto *c = new QVBoxLayout(body);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    // For fields whose line always appears: a missing value reads "N/A" instead of leaving the
    // line bare.
    const auto orNA = [&](const char *key) {
        return textOf(m_report.value(QLatin1String(key))).value_or(QStringLiteral("N/A"));
    };
    c->addWidget(reportDialogLabel(
        QStringLiteral("Kết quả: ") + orNA("KetQua"), reportDialogFont(16, true), body));
    // Starts with the raw user name, which load() replaces by the full name. The value goes into
    // markup, so it is escaped; otherwise a "<" in it would be read as a tag.
    m_reporter = reportDialogLabel(QStringLiteral("Người báo cáo: <b>%1</b>")
                                       .arg(reportField(m_report, "NguoiDung").toHtmlEscaped()),
        reportDialogFont(13), body);
    m_reporter->setTextFormat(Qt::RichText);
    m_reporter->setObjectName(QStringLiteral("reporter"));
    c->addWidget(m_reporter);
    // Hidden while empty, so it takes no space in the layout unless load() finds a role.
    m_role = reportDialogLabel(QString(), reportDialogFont(13), body);
    m_role->hide();
    c->addWidget(m_role);
    c->addWidget(reportDialogLabel(QStringLiteral("Thời gian: ")
            + formatReportTime(textOf(m_report.value(QStringLiteral("Ngay"))),
                textOf(m_report.value(QStringLiteral("Gio")))),
        reportDialogFont(13), body));
    c->addWidget(reportDialogLabel(
        QStringLiteral("Vị trí: ") + reportField(m_report, "ViTri"), reportDialogFont(13), body));
    c->addWidget(reportDialogLabel(
        QStringLiteral("Bộ phận: ") + orNA("BoPhan"), reportDialogFont(13), body));
    // Field names paired with their headings, in display order. A section whose field is empty is
    // skipped along with its heading.
    const std::pair<const char *, const char *> sections[] = { { "ChiTiet", "Chi tiết:" },
        { "ChiTiet2", "Chi tiết bổ sung:" }, { "GiaiPhap", "Giải pháp:" } };
    for (const auto &[key, heading] : sections) {
        const QString text = reportField(m_report, key);
        if (text.isEmpty())
            continue;
        c->addWidget(
            reportDialogLabel(QString::fromUtf8(heading), reportDialogFont(13, true), body));
        c->addWidget(reportDialogLabel(text, reportDialogFont(13), body));
    }
    const QString photo = reportField(m_report, "HinhAnh");
    if (!photo.isEmpty()) {
        c->addWidget(
            reportDialogLabel(QStringLiteral("Hình ảnh:"), reportDialogFont(13, true), body));
        // Makes the whole cell around the picture clickable. The address is captured by value,
        // since the local is gone by the time of a click.
        auto *cell = new ReportClickRow([this, photo] { Q_EMIT imageRequested(photo); }, body);
        auto *cl = new QVBoxLayout(cell);
        cl->setContentsMargins(0, 0, 0, 0);
        auto *image = new ui::NetworkImage(cell);
        image->setObjectName(QStringLiteral("reportPhoto"));
        image->setMaxHeight(200);
        image->setFailureText(QStringLiteral("Không thể tải hình ảnh: "));
        image->setFailureTextWithError(true);
        image->setSource(photo);
        cl->addWidget(image);
        c->addWidget(cell);
        m_photo = cell;
    }
    c->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = reportCloseButton(this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    outer->addLayout(actions);
}

QCoro::Task<> ReportDetailsDialog::load()
{
    QPointer<ReportDetailsDialog> self(this);
    const QString user = reportField(m_report, "NguoiDung");
    const auto info = co_await staffInfo(user);
    // If no staff record was found, the raw user name stays and the role remains hidden.
    if (!self || !info)
        co_return;
    m_reporter->setText(
        QStringLiteral("Người báo cáo: <b>%1</b>").arg(info->hoTen.toHtmlEscaped()));
    if (!info->vaiTro.isEmpty()) {
        m_role->setText(QStringLiteral("Vai trò: ") + info->vaiTro);
        m_role->show();
    }
}

QString ReportDetailsDialog::contentText() const
{
    QStringList parts;
    // The reporter's label is rich text, so its bold tags are stripped here to give the words as
    // read; plain labels are passed on unchanged.
    for (const QLabel *l : findChildren<QLabel *>())
        if (!l->text().isEmpty() && !l->isHidden())
            parts << (l->textFormat() == Qt::RichText ? QString(l->text())
                                                            .remove(QStringLiteral("<b>"))
                                                            .remove(QStringLiteral("</b>"))
                                                      : l->text());
    return parts.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- image page

ReportImagePage::ReportImagePage(QString address, QWidget *parent)
    : QWidget(parent)
    , m_address(std::move(address))
{
    setObjectName(QStringLiteral("ReportImagePage"));
    QBoxLayout *body = nullptr;
    auto *header = ui::addPageHeader(this, QStringLiteral("Hình ảnh báo cáo"), &body);
    header->setColors(Qt::black, Qt::white);
    // A QWidget subclass paints a style sheet background only with this attribute set; without it
    // the black page colour would not appear.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ReportImagePage{background:black}"));
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("imageCanvas"));
    // The page paints the canvas and handles its wheel through eventFilter(), which spares a
    // separate canvas class.
    m_canvas->installEventFilter(this);
    auto *cl = new QVBoxLayout(m_canvas);
    m_message = vx::ui::plainLabel({}, m_canvas);
    m_message->setObjectName(QStringLiteral("imageMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color:white"));
    cl->addWidget(m_message);
    body->addWidget(m_canvas, 1);
}

QString ReportImagePage::messageText() const
{
    return m_message->text();
}

void ReportImagePage::setZoom(double zoom)
{
    // Every zoom change passes through here, so the factor stays between half and four times the
    // fitted size.
    m_zoom = std::clamp(zoom, 0.5, 4.0);
    m_canvas->update();
}

QCoro::Task<> ReportImagePage::load()
{
    QPointer<ReportImagePage> self(this);
    m_message->setText(QStringLiteral("Đang tải hình ảnh..."));
    QString failure;
    QImage image;
    try {
        const QString address = m_address;
        image = co_await ui::ImageLoader::load(address);
    } catch (const std::exception &e) {
        failure = reportErrorOf(e);
    }
    // The page may have been closed while the photo was on its way.
    if (!self)
        co_return;
    // A loader may throw or return a null image. In the second case there is no error text, and
    // the message ends after its colon.
    if (!failure.isEmpty() || image.isNull()) {
        m_message->setText(QStringLiteral("Không thể tải hình ảnh: ") + failure);
        co_return;
    }
    m_image = image;
    m_message->clear();
    // The label lies on the canvas, so it has to go before the photo is drawn there.
    m_message->hide();
    m_canvas->update();
}

bool ReportImagePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas) {
        // Until an image is there, paint events take their normal course and the message label is
        // what shows.
        if (event->type() == QEvent::Paint && !m_image.isNull()) {
            QPainter p(m_canvas);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // The zoom is relative to the size that fits the canvas. A 2000 by 1000 photo on an
            // 800 by 600 canvas fits as 800 by 400; at zoom 1.5 it is 1200 by 600 and starts at x
            // = (800 - 1200) / 2 = -200, cut off equally on both sides.
            const QSizeF fitted
                = QSizeF(m_image.size()).scaled(m_canvas->size(), Qt::KeepAspectRatio) * m_zoom;
            const QRectF target(
                QPointF(m_canvas->width() - fitted.width(), m_canvas->height() - fitted.height())
                    / 2,
                fitted);
            p.drawImage(target, m_image);
            // Returning true ends the handling here, so the canvas does not process the same paint
            // event again.
            return true;
        }
        if (event->type() == QEvent::Wheel) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            // Steps are factors, so one notch up and one down cancel out: 1 to 1.2 and back to 1.
            // Upward from 1, seven notches give about 3.58, and the eighth, 4.3, is held at 4.
            setZoom(m_zoom * (wheel->angleDelta().y() > 0 ? 1.2 : 1 / 1.2));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vx::maps
