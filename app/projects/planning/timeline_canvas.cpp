/*
 * Draws the day timeline as one widget and hands clicks on its marks to a callback. rebuild()
 * walks the screen's projects and lanes to place the marks and fix the widget's size; paintEvent()
 * repeats that walk to draw titles, lanes and grid, then draws the stored marks on top. Both walks
 * must advance y by the same heights in the same order, or marks leave their lanes. Painting reads
 * projects, records and zoom from the screen afresh but the marks from the last rebuild(), so a
 * change in the screen's state needs a rebuild() to show consistently.
 */
#include "projects/planning/timeline_canvas.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTime>

#include "core/clock.h"
#include "projects/planning/projecttimeline.h"
#include "projects/planning/timeline_painters.h"

namespace vx::planning {

namespace {

const QColor TimelineCurrentRed(0xF4, 0x43, 0x36);

void drawLaneIcon(QPainter &p, QRectF box, bool photo)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x61, 0x61, 0x61), 1.4));
    p.setBrush(Qt::NoBrush);
    if (photo) {
        const QRectF body = box.adjusted(1, 3, -1, -1);
        p.drawRoundedRect(body, 2, 2);
        p.drawEllipse(body.center(), body.height() / 3.2, body.height() / 3.2);
        p.drawLine(QPointF(body.left() + 3, body.top()), QPointF(body.left() + 5, box.top() + 1));
    } else {
        for (int i = 0; i < 4; ++i) {
            // Four lines spread evenly between 2 px below the top and 2 px above the bottom: a 14
            // px box puts them at 2, 5.3, 8.7 and 12. The last one ends 4 px short of the others.
            const double y = box.top() + 2 + i * (box.height() - 4) / 3;
            p.drawLine(QPointF(box.left() + 1, y), QPointF(box.right() - (i == 3 ? 5 : 1), y));
        }
    }
    p.restore();
}

} // namespace

// The screen is kept as a bare pointer and is not made the parent here, so it must outlive any
// call that rebuilds or paints.
TimelineCanvas::TimelineCanvas(ProjectTimeline *screen)
    : m_screen(screen)
{
    setObjectName(QStringLiteral("timelineCanvas"));
    // Qt does not clear the background of an opaque widget, so paintEvent() has to cover the whole
    // rectangle itself; its white fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimelineCanvas::rebuild()
{
    const double width = m_screen->timelineWidth();
    const double hoursWidth = width - ProjectTimeline::NameColumn;
    m_marks.clear();
    double y = ProjectTimeline::HeaderHeight;
    for (const QString &project : m_screen->projectsForDisplay()) {
        y += ProjectTimeline::TitleRowHeight;
        for (bool photo : { false, true }) {
            for (const auto &record : m_screen->projectRecords(project, photo)) {
                // timeToPosition() feeds markLeft() the width of the hour area alone, so the name
                // column is added back to get canvas coordinates.
                const double left = ProjectTimeline::NameColumn
                    + ProjectTimeline::markLeft(
                        ProjectTimeline::timeToPosition(record.gio), hoursWidth);
                const int size = photo ? ProjectTimeline::StarSize : ProjectTimeline::CircleSize;
                // This one rectangle, in canvas coordinates, serves both drawing and hit testing,
                // so a mark is clickable exactly where its box is.
                m_marks.append(
                    { QRectF(left, y + ProjectTimeline::MarkTop, size, size), photo, record });
            }
            // Added for an empty lane too, because paintEvent() draws both lanes of a project
            // whatever they hold.
            y += ProjectTimeline::LaneHeight;
        }
    }
    // Rounded up so that a fractional width or height does not cut off the last pixel.
    setFixedSize(int(std::ceil(width)), int(std::ceil(y)));
    update();
}

std::optional<vx::data::TaskHistoryModel> TimelineCanvas::recordAt(QPointF point) const
{
    // Searches backwards because later marks are painted over earlier ones, so the first hit is
    // the one on top. The full box counts, including the corners outside a star or circle.
    for (auto it = m_marks.crbegin(); it != m_marks.crend(); ++it)
        if (it->rect.contains(point))
            return it->record;
    return std::nullopt;
}

void TimelineCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // recordAt() returns a copy, so the handler may call rebuild(), which clears m_marks, and
    // still use its record.
    if (const auto record = recordAt(event->position()); record && onMarkTapped)
        onMarkTapped(*record);
}

void TimelineCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const double width = m_screen->timelineWidth();
    const double hoursWidth = width - ProjectTimeline::NameColumn;
    const double zoom = m_screen->zoom();
    const int name = ProjectTimeline::NameColumn;

    // Header.
    p.fillRect(QRectF(0, 0, width, ProjectTimeline::HeaderHeight), QColor(0xF5, 0xF5, 0xF5));
    QFont bold = font();
    bold.setPixelSize(14);
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(QColor(0x21, 0x21, 0x21));
    p.drawText(QRectF(12, 0, name - 12, ProjectTimeline::HeaderHeight),
        Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Dự án"));
    p.save();
    // The scale painter draws from x = 0, so the origin moves to the right edge of the name
    // column.
    p.translate(name, 0);
    TimeScalePainter(zoom).paint(p, QSizeF(hoursWidth, ProjectTimeline::HeaderHeight));
    p.restore();

    const bool today = m_screen->isSelectedDateToday();
    const QTime now = vx::Clock::current().now().time();
    // Seconds are dropped: 14:30:45 gives 14.5. The time is read once per paint, so the red lines
    // of all lanes agree.
    const double nowHours = now.hour() + now.minute() / 60.0;
    QFont small = font();
    small.setPixelSize(11);
    double y = ProjectTimeline::HeaderHeight;
    for (const QString &project : m_screen->projectsForDisplay()) {
        // Both lists are needed before the title row, whose count adds them up.
        const auto withText = m_screen->projectRecords(project, false);
        const auto withPhoto = m_screen->projectRecords(project, true);
        // Title row: the name on at most two lines, then the record count.
        p.setPen(QColor(0xE0, 0xE0, 0xE0));
        p.drawLine(QPointF(0, y), QPointF(width, y));
        p.setFont(bold);
        p.setPen(QColor(0x21, 0x21, 0x21));
        const QString count = QStringLiteral(" (%1)").arg(withText.size() + withPhoto.size());
        const QFontMetrics metrics(bold);
        // The room left on a line after the count. Both lines of a long name keep to it, though
        // the count follows only the last.
        const int textWidth = name - 16 - metrics.horizontalAdvance(count);
        QString firstLine = project;
        QString secondLine;
        // Shortens the name one character at a time until it fits, keeping at least one, then
        // moves back to the last space. If "Alpha Beta G" is what fits of "Alpha Beta Gamma", cut
        // goes from 12 to 11 and the lines become "Alpha Beta" and "Gamma".
        if (metrics.horizontalAdvance(project) > textWidth) {
            int cut = project.size();
            while (cut > 1 && metrics.horizontalAdvance(project.left(cut)) > textWidth)
                --cut;
            const int space = project.left(cut).lastIndexOf(QLatin1Char(' '));
            // A space at index 0 is ignored, since breaking there would leave the first line
            // empty.
            if (space > 0)
                cut = space + 1;
            firstLine = project.left(cut).trimmed();
            secondLine = metrics.elidedText(project.mid(cut), Qt::ElideRight, textWidth);
        }
        // The count is added after eliding, so a long name loses its own end and not the number.
        const QString shown = secondLine.isEmpty()
            ? QString(firstLine + count)
            : QString(firstLine + QLatin1Char('\n') + secondLine + count);
        p.drawText(QRectF(8, y, name - 12, ProjectTimeline::TitleRowHeight),
            Qt::AlignVCenter | Qt::AlignLeft, shown);
        y += ProjectTimeline::TitleRowHeight;

        for (bool photo : { false, true }) {
            const qsizetype n = photo ? withPhoto.size() : withText.size();
            p.setPen(QColor(0xEE, 0xEE, 0xEE));
            p.drawLine(QPointF(0, y), QPointF(width, y));
            drawLaneIcon(p, QRectF(12, y + 13, 14, 14), photo);
            p.setFont(small);
            p.setPen(QColor(0x61, 0x61, 0x61));
            p.drawText(QRectF(32, y, name - 36, ProjectTimeline::LaneHeight),
                Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                (photo ? QStringLiteral("Có hình") : QStringLiteral("Văn bản"))
                    + QStringLiteral(" (%1)").arg(n));
            p.save();
            p.translate(name, y);
            const QSizeF lane(hoursWidth, ProjectTimeline::LaneHeight);
            GridPainter(zoom).paint(p, lane);
            if (today) {
                // Less 1 to centre the 2 px line on the time: at 12:00 on a width of 1200, x is
                // 599 and the line covers 599 to 601. The 8 px dot starts at x - 3 and so shares
                // the centre 600.
                const double x = nowHours / 24 * hoursWidth - 1;
                QColor faded = TimelineCurrentRed;
                faded.setAlphaF(0.7);
                p.fillRect(QRectF(x, 8, 2, lane.height() - 8), faded);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(TimelineCurrentRed);
                p.drawEllipse(QRectF(x - 3, 0, 8, 8));
                p.setRenderHint(QPainter::Antialiasing, false);
            }
            p.restore();
            y += ProjectTimeline::LaneHeight;
        }
    }

    // Marks come after all lanes so that neither the grid nor the red line crosses them.
    p.setRenderHint(QPainter::Antialiasing);
    for (const Mark &mark : m_marks) {
        const QColor colour = ProjectTimeline::resultColor(mark.record.ketQua);
        if (mark.star) {
            p.save();
            p.translate(mark.rect.topLeft());
            StarPainter(colour).paint(p, mark.rect.size());
            p.restore();
        } else {
            p.setPen(Qt::NoPen);
            // A faint shadow 1 px lower, then the disc. The disc is inset by 1 px because half of
            // its 2 px white pen falls outside the ellipse; this keeps the outline within the
            // mark's box.
            p.setBrush(QColor(0, 0, 0, 0x30));
            p.drawEllipse(mark.rect.translated(0, 1));
            p.setBrush(colour);
            p.setPen(QPen(Qt::white, 2));
            p.drawEllipse(mark.rect.adjusted(1, 1, -1, -1));
        }
    }
}

} // namespace vx::planning
