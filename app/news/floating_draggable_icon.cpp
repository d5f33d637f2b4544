/*
 * Draws a small badge that floats over a host widget, lets the user drag it, and swaps it for a
 * chat window when clicked. The overlay covers the whole host but masks itself down to what it
 * shows, so the mouse reaches the widgets beneath everywhere else. The badge turns mouse events
 * into calls on the overlay. A drop or a click ends in layoutContent, which places badge, panels
 * and chat from m_chatOpen and m_shownAt and then renews the mask. Places are kept in the
 * coordinates of the top-level window and converted to the overlay's own when a child is moved.
 */
#include "news/floating_draggable_icon.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include "core/dialog_hold.h"
#include "news/chat_window.h"

namespace vx::assistant {

// The label over the assistant's picture. It draws the same whether it is
// the badge itself or the copy that follows the pointer during a drag.
class AssistantBadge final : public QWidget {
public:
    // The copy made for dragging is not interactive: it lies under the pointer and must let the
    // mouse through, while the badge that was pressed goes on receiving the drag.
    AssistantBadge(FloatingDraggableIcon *icon, bool interactive, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_interactive(interactive),
          m_picture(QStringLiteral(":/assets/iconAI.png"))
    {
        setFixedSize(FloatingDraggableIcon::BadgeExtent);
        if (interactive)
            setCursor(Qt::OpenHandCursor);
        else
            setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // While dragged the badge's own place stays empty.
    void setEmpty(bool empty)
    {
        // Only the painting stops. The widget stays shown, so it still gets the moves and the
        // release of the drag in progress.
        m_empty = empty;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_empty)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Label: bold, 16, on a half-transparent white plate.
        const QRectF plate(0, 0, width(), 24);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawRoundedRect(plate, 10, 10);
        QFont font = p.font();
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(m_icon->labelColor());
        p.drawText(plate, Qt::AlignCenter, QStringLiteral("VX AI"));
        // The picture, 4 px below, over a soft shadow.
        const QRectF picture((width() - 52) / 2.0, 28, 52, 52);
        // Four faint ellipses, largest first, overlap into a shadow that darkens inwards. At i = 4
        // the ellipse is 4 px larger on each side and moved down by 3.
        for (int i = 4; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 20, 90, 14));
            p.drawEllipse(picture.adjusted(-i, -i + 3, i, i + 3));
        }
        p.drawPixmap(picture.toRect(), m_picture);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_interactive || event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_pressed = true;
        m_dragging = false;
        // The global point measures how far the pointer has gone. The local point below is the
        // offset inside the badge that keeps the copy under the same spot of the pointer.
        m_pressAt = event->globalPosition().toPoint();
        m_grab = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_pressed)
            return QWidget::mouseMoveEvent(event);
        const QPoint at = event->globalPosition().toPoint();
        // A press becomes a drag at the platform's drag distance: with a distance of 10, a move of
        // 6 across and 4 down is enough. Once begun it stays a drag, even if the pointer comes
        // back.
        if (!m_dragging && (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            setCursor(Qt::ClosedHandCursor);
            m_icon->beginDrag(m_grab);
        }
        if (m_dragging)
            m_icon->dragTo(at);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_pressed || event->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(event);
        m_pressed = false;
        setCursor(Qt::OpenHandCursor);
        const bool cancelled = vx::dialog_hold::isCancelledRelease(event);
        if (m_dragging) {
            m_dragging = false;
            // A cancelled release lies off the icon: the drag ends where the
            // pointer is.
            m_icon->endDrag(cancelled ? QCursor::pos() : event->globalPosition().toPoint());
        } else if (!cancelled) {
            // Reached only when the pointer never passed the drag distance; a cancelled release
            // does not count as a click.
            m_icon->badgeClicked();
        }
    }

private:
    FloatingDraggableIcon *m_icon;
    bool m_interactive;
    QPixmap m_picture;
    bool m_empty = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressAt;
    QPoint m_grab;
};

// Three translucent panels behind the open chat window, each breathing with
// its own pulse.
class PulsePanels final : public QWidget {
public:
    PulsePanels(FloatingDraggableIcon *icon, QWidget *parent) : QWidget(parent), m_icon(icon)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QRect panel; // in this widget's coordinates, at scale 1

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const std::array<QColor, 3> colours{QColor(123, 97, 255, 46), QColor(64, 156, 255, 40),
                                                   QColor(236, 92, 190, 34)};
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF centre = QRectF(panel).center();
        // Each panel grows around the same centre: a 400 x 300 panel at scale 1.15 is drawn 460 x
        // 345.
        for (int i = 0; i < 3; ++i) {
            const double scale = m_icon->pulseScale(i);
            QRectF r(0, 0, panel.width() * scale, panel.height() * scale);
            r.moveCenter(centre);
            p.setBrush(colours[i]);
            p.drawRoundedRect(r, 24, 24);
        }
    }

private:
    FloatingDraggableIcon *m_icon;
};

} // namespace vx::assistant

using vx::assistant::AssistantBadge;
using vx::assistant::PulsePanels;

namespace vx::assistant::badge {
constexpr int ChatTop = 60;
// Half a breath each: the constructor runs a wave for twice this time, so 2000 gives 4 seconds out
// and back.
constexpr std::array<int, 3> WavePeriodsMs{2000, 2500, 3000};
constexpr std::array<int, 3> WaveStartsMs{0, 400, 800};
// Growth at the peak, so scales run from 1.0 to 1.15. updateMask reserves the same share; a pulse
// growing further would be cut off.
constexpr double WaveGrowth = 0.15;
} // namespace vx::assistant::badge
using namespace vx::assistant::badge;

// The prompt is in Vietnamese. It asks for a short judgement of the photo and of the cleanliness
// in it, from the viewpoint of a cleaning-service manager, with a mark out of 10 and deep-cleaning
// advice below 7.
QString FloatingDraggableIcon::imageAnalysisRequest()
{
    return QStringLiteral(
        "Trả lời ngắn gọn: đánh giá việc chụp hình, chất lượng vệ sinh trong ảnh (nếu chưa tốt "
        "thì mô tả vị trí nào trong ảnh) và gợi ý ngắn gọn về việc làm tiếp theo nếu tôi là người "
        "quản lý dịch vụ vệ sinh (không phải quản lý toà nhà hay nhân viên kỹ thuật) ở đây. Đánh "
        "giá tổng quan trên hệ 10 điểm (nếu có thể thì gợi ý nhanh tôi cách chụp ảnh tốt hơn) Nếu "
        "dưới 7 điểm thì gợi ý cách làm sạch chuyên sâu bằng loại máy hoặc hoá chất phù hợp)");
}

// One handle for the whole process, made on first use. The constructor adds the badge to it and
// the destructor removes it.
vx::assistant::ShownHandle<FloatingDraggableIcon> &FloatingDraggableIcon::globalKey()
{
    static vx::assistant::ShownHandle<FloatingDraggableIcon> handle;
    return handle;
}

// In a window of 400 x 800 a drop at (390, -5) becomes (344, 0). In a window only 40 wide x
// becomes 40 - 56 = -16.
QPoint FloatingDraggableIcon::getPositionWithinBounds(QPoint drop, QSize screen)
{
    // The upper bound is applied last, so on a tiny screen it wins.
    const int x = std::min(std::max(drop.x(), 0), screen.width() - BadgeExtent.width());
    const int y = std::min(std::max(drop.y(), 0), screen.height() - BadgeExtent.height());
    return {x, y};
}

QPoint FloatingDraggableIcon::nearestFreePlace(QPoint preferred, QSize screen, const QList<QRect> &clear)
{
    constexpr int Gap = 8;
    constexpr int Step = 8;
    const auto isFree = [&](QPoint at) {
        const QRect badge(at, BadgeExtent);
        for (const QRect &r : clear)
            if (badge.intersects(r.adjusted(-Gap, -Gap, Gap, Gap)))
                return false;
        return true;
    };
    if (isFree(preferred))
        return preferred;
    std::optional<QPoint> best;
    qint64 bestDistance = 0;
    // The places tried form a grid of 8 px from the top-left corner, and the loop bounds keep the
    // whole badge inside. A window smaller than the badge gives no place to try, so `preferred`
    // comes back.
    for (int y = 0; y + BadgeExtent.height() <= screen.height(); y += Step)
        for (int x = 0; x + BadgeExtent.width() <= screen.width(); x += Step) {
            const QPoint at(x, y);
            const qint64 dx = x - preferred.x();
            const qint64 dy = y - preferred.y();
            const qint64 distance = dx * dx + dy * dy;
            // The distance is compared first, so the rectangles are checked only for a place that
            // would win. Of two equally near places the first found stays, the higher one and then
            // the one further left.
            if ((!best || distance < bestDistance) && isFree(at)) {
                best = at;
                bestDistance = distance;
            }
        }
    return best.value_or(preferred);
}

// Replaces the former list. The old widgets lose the event filter first, so they no longer trigger
// a new layout; null entries are dropped.
void FloatingDraggableIcon::keepClearOf(const QList<QWidget *> &widgets)
{
    for (const QPointer<QWidget> &w : std::as_const(m_keepClear))
        if (w)
            w->removeEventFilter(this);
    m_keepClear.clear();
    for (QWidget *w : widgets)
        if (w) {
            m_keepClear.append(w);
            w->installEventFilter(this);
        }
    layoutContent();
}

QPoint FloatingDraggableIcon::initialPlace() const
{
    const QSize screen = screenSize();
    // A window of 1000 x 600 gives (700, 420) as the wish, from which nearestFreePlace moves away
    // only when something is in the way.
    const QPoint preferred(screen.width() * 70 / 100, screen.height() * 70 / 100);
    const QWidget *top = window();
    QList<QRect> clear;
    // Widgets that were deleted or are hidden take no room. isVisibleTo also works before the
    // window itself is shown.
    for (const QPointer<QWidget> &w : m_keepClear)
        if (w && top && w->isVisibleTo(top))
            clear.append(QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
    return nearestFreePlace(preferred, screen, clear);
}

FloatingDraggableIcon::FloatingDraggableIcon(QWidget *host) : QWidget(host)
{
    setObjectName(QStringLiteral("FloatingDraggableIcon"));
    // Children made later lie above earlier ones: panels at the bottom, then the badge, then the
    // drag copy.
    m_panels = new PulsePanels(this, this);
    m_panels->hide();
    m_badge = new AssistantBadge(this, true, this);
    m_badge->setObjectName(QStringLiteral("assistantBadge"));
    m_dragCopy = new AssistantBadge(this, false, this);
    m_dragCopy->hide();

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(300);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    // Each step of the slide only changes where the badge is drawn; m_position already holds the
    // goal. The full layout is needed because the mask has to travel with the badge.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownAt = value.toPoint();
        layoutContent();
    });

    // 1. The label's colour, dark blue to purple, again and again.
    m_labelColor = new QVariantAnimation(this);
    m_labelColor->setStartValue(QColor(0x1A, 0x23, 0x7E));
    m_labelColor->setEndValue(QColor(0x8E, 0x24, 0xAA));
    m_labelColor->setDuration(3000);
    m_labelColor->setLoopCount(-1);
    // Both badges read labelColor() while painting, so a new colour shows only after a repaint.
    connect(m_labelColor, &QVariantAnimation::valueChanged, m_badge, qOverload<>(&QWidget::update));
    connect(m_labelColor, &QVariantAnimation::valueChanged, m_dragCopy, qOverload<>(&QWidget::update));
    m_labelColor->start();

    // 2. Three pulses; each runs 0 → 2 over two periods: out and back.
    for (int i = 0; i < 3; ++i) {
        auto *wave = new QVariantAnimation(this);
        wave->setStartValue(0.0);
        wave->setEndValue(2.0);
        wave->setDuration(2 * WavePeriodsMs[i]);
        wave->setLoopCount(-1);
        connect(wave, &QVariantAnimation::valueChanged, m_panels, [this] {
            if (m_chatOpen)
                m_panels->update();
        });
        m_waves[i] = wave;
        // Different starts and periods keep the three panels out of step. The wave is the timer's
        // context, so a wave destroyed before its start is not touched.
        if (WaveStartsMs[i] == 0)
            wave->start();
        else
            QTimer::singleShot(WaveStartsMs[i], wave, [wave] { wave->start(); });
    }

    globalKey().add(this);
    host->installEventFilter(this);
    placeInParent();
    // Also when the host is already on the screen.
    show();
    raise();

    // 3. The daily clearing of the stored conversation.
    ChatWindow::checkAndClearHistory();
}

FloatingDraggableIcon::~FloatingDraggableIcon()
{
    globalKey().remove(this);
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

bool FloatingDraggableIcon::pulseRunning(int i) const
{
    return m_waves[i]->state() == QAbstractAnimation::Running;
}

// Turns the wave's 0 to 2 into out and back: t = 1.5 is folded to 0.5, which the curve leaves at
// 0.5, giving 1.075. The peak, 1.15, is at t = 1. A wave that has not started rests at 1.0.
double FloatingDraggableIcon::pulseScale(int i) const
{
    if (m_waves[i]->state() != QAbstractAnimation::Running)
        return 1.0;
    const double t = m_waves[i]->currentValue().toDouble();
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    return 1.0 + WaveGrowth * curve.valueForProgress(t <= 1.0 ? t : 2.0 - t);
}

QColor FloatingDraggableIcon::labelColor() const { return m_labelColor->currentValue().value<QColor>(); }

QWidget *FloatingDraggableIcon::badge() const { return m_badge; }

QPoint FloatingDraggableIcon::badgeTopLeft() const { return m_shownAt; }

// "Screen" here means the top-level window the overlay lies in, not the monitor.
QSize FloatingDraggableIcon::screenSize() const
{
    const QWidget *top = window();
    return top ? top->size() : size();
}

QPoint FloatingDraggableIcon::toLocal(QPoint screenPoint) const
{
    // The mapping needs an ancestor. When the overlay is itself the window, both coordinate
    // systems are the same and the point is returned as it is.
    const QWidget *top = window();
    return top && top != this ? mapFrom(top, screenPoint) : screenPoint;
}

void FloatingDraggableIcon::placeInParent()
{
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
    layoutContent();
}

bool FloatingDraggableIcon::eventFilter(QObject *watched, QEvent *event)
{
    // Serves the widgets to keep clear of: while the user has not placed the badge, their moving
    // or hiding may free or block its place. The host is handled separately below.
    if (!m_placedByUser && watched != parentWidget()) {
        const QEvent::Type t = event->type();
        if (t == QEvent::Resize || t == QEvent::Move || t == QEvent::Show || t == QEvent::Hide)
            layoutContent();
    }
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            placeInParent();
        // Content the host adds later must not cover the badge.
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    // The event is only observed and goes on to the watched widget.
    return QWidget::eventFilter(watched, event);
}

void FloatingDraggableIcon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // layoutContent records m_position only while the overlay is visible, so this call gives
    // position() its first value.
    layoutContent();
}

void FloatingDraggableIcon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

// The one place that turns the state into geometry. It can be called at any time and as often as
// needed, since it works everything out afresh from the window's size.
void FloatingDraggableIcon::layoutContent()
{
    const QSize screen = screenSize();
    if (!m_placedByUser) {
        // Until the user places it, its place follows the window's size and
        // what it keeps clear of: the window may not have its final size
        // when the badge is first drawn.
        const QPoint initial = initialPlace();
        if (isVisible())
            m_position = initial;
        m_shownAt = initial;
    }
    m_badge->setVisible(!m_chatOpen);
    m_badge->move(toLocal(m_shownAt));
    if (m_chatOpen) {
        // A window of 1010 x 610 gives a side of 75, a width of 860, panels 518 high and a chat
        // 488 high, both starting at y = 60.
        const int side = int(screen.width() * 0.075);
        const int width = screen.width() - 2 * side;
        const QPoint topLeft = toLocal(QPoint(side, ChatTop));
        // The panels widget covers the overlay exactly, so topLeft is valid in both and can be
        // used for the panel and for the chat.
        m_panels->setGeometry(rect());
        m_panels->panel = QRect(topLeft, QSize(width, int(screen.height() * 0.85)));
        m_panels->show();
        if (m_chat) {
            m_chat->setGeometry(QRect(topLeft, QSize(width, screen.height() * 80 / 100)));
            m_chat->raise();
        }
    } else {
        m_panels->hide();
    }
    // Comes last because the mask is built from the geometry set above.
    updateMask();
}

void FloatingDraggableIcon::updateMask()
{
    QRegion region;
    if (m_chatOpen) {
        // Takes the panels at their full growth, so the mask need not change with every pulse.
        QRectF grown(0, 0, m_panels->panel.width() * (1 + WaveGrowth),
                     m_panels->panel.height() * (1 + WaveGrowth));
        grown.moveCenter(QRectF(m_panels->panel).center());
        region += grown.toAlignedRect();
        if (m_chat)
            region += m_chat->geometry();
    } else {
        region += m_badge->geometry();
        if (m_dragCopy->isVisible())
            region += m_dragCopy->geometry();
    }
    // An empty region would mean no mask at all, and the overlay would then take every click over
    // the host. One pixel avoids that.
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

// Every call ends the automatic placement for good. m_position gets the goal at once, while
// m_shownAt reaches it through the slide when animated.
void FloatingDraggableIcon::moveBadgeTo(QPoint screenPoint, bool animated)
{
    m_placedByUser = true;
    m_position = screenPoint;
    // A slide still running would go on overwriting m_shownAt.
    m_slide->stop();
    if (animated && m_shownAt != screenPoint) {
        m_slide->setStartValue(m_shownAt);
        m_slide->setEndValue(screenPoint);
        m_slide->start();
    } else {
        m_shownAt = screenPoint;
    }
    layoutContent();
}

// The copy gets its place from the dragTo call that the badge makes straight after this one.
void FloatingDraggableIcon::beginDrag(QPoint grabOffset)
{
    m_grabOffset = grabOffset;
    m_badge->setEmpty(true);
    m_dragCopy->show();
    m_dragCopy->raise();
}

void FloatingDraggableIcon::dragTo(QPoint globalPoint)
{
    m_dragCopy->move(mapFromGlobal(globalPoint) - m_grabOffset);
    // Without a new mask the copy would be clipped as soon as it left its former place.
    updateMask();
}

void FloatingDraggableIcon::endDrag(QPoint globalPoint)
{
    const QWidget *top = window();
    // From the pointer back to the badge's corner: grabbed at (10, 20) and dropped at (200, 300),
    // the corner lies at (190, 280).
    const QPoint local = mapFromGlobal(globalPoint) - m_grabOffset;
    const QPoint dropped = top && top != this ? mapTo(top, local) : local;
    m_dragCopy->hide();
    m_badge->setEmpty(false);
    // The slide starts at m_shownAt, the place the badge had before the drag, and ends at the drop
    // point.
    moveBadgeTo(getPositionWithinBounds(dropped, screenSize()), true);
}

void FloatingDraggableIcon::badgeClicked() { openChat(); }

void FloatingDraggableIcon::setChatOpen(bool open)
{
    m_chatOpen = open;
    // An open chat is reused; a second one is not made over it. The window is a child of the
    // overlay and reports its closing through the callback.
    if (open && !m_chat) {
        m_chat = new ChatWindow([this] { closeChat(); }, this);
        m_chat->show();
    }
    layoutContent();
}

void FloatingDraggableIcon::closeChat()
{
    if (m_chat) {
        // Closed from its own button: it goes once that click is over.
        ChatWindow::chatWindowKey().remove(m_chat);
        m_chat->hide();
        m_chat->deleteLater();
        // Cleared at once although the widget lives a little longer, so opening again makes a new
        // window and layoutContent leaves the old one alone.
        m_chat = nullptr;
    }
    m_chatOpen = false;
    const QSize screen = screenSize();
    // The badge does not return to its former place but goes to 80 % / 30 %: (800, 180) in a
    // window of 1000 x 600.
    moveBadgeTo(QPoint(screen.width() * 80 / 100, screen.height() * 30 / 100), true);
}

void FloatingDraggableIcon::openChat()
{
    setChatOpen(true);
    Q_EMIT chatOpened();
    QTimer::singleShot(0, this, [] {
        // Looked up when the timer fires, because the window may have been closed in the meantime.
        if (ChatWindow *chat = ChatWindow::chatWindowKey().current())
            chat->scrollToBottom();
    });
}

void FloatingDraggableIcon::analyzeImageWithAI(const QString &path)
{
    setChatOpen(true);
    // The window is there only once the open badge has been drawn; a badge
    // gone by then sends nothing (the timer goes with it).
    QTimer::singleShot(0, this, [this, path] {
        ChatWindow *chat = ChatWindow::chatWindowKey().current();
        if (!chat)
            return;
        // Stored only once a chat window is there to take the photo. Picture and text must both be
        // set before sendMessage.
        m_attachedImage = path;
        const QString prompt = imageAnalysisRequest();
        chat->setImage(path);
        chat->setMessageText(prompt);
        chat->sendMessage();
        Q_EMIT imageAnalysisRequested(path, prompt);
    });
}
