/*
 * Pictures are fetched and drawn in two ways: by a widget that owns one photo, and by a helper
 * that paints many into a list; one shared routine turns a state into pixels. In the widget,
 * setAddress either settles the state at once or starts the fetch coroutine, which stores the
 * result and announces it through setState. In the list helper, the first paint of an address
 * inserts its entry and queues a fetch, and later paints read that entry. Both fetches outlive the
 * call that began them, so each checks after waiting that its object still exists.
 */
#include "projects/supervision/supervision_photo.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "core/detach.h"
#include "core/errors.h"
#include "ui/image_loader.h"
#include "ui/remote_image.h"

SupervisionPhoto::SupervisionPhoto(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *spin = new QTimer(this);
    spin->setInterval(60);
    connect(spin, &QTimer::timeout, this, [this] {
        // Twelve degrees every 60 ms makes a full turn in 30 ticks, or 1.8 seconds; the modulo
        // keeps the angle in 0..359.
        m_spin = (m_spin + 12) % 360;
        update();
    });
    // The timer runs on stateChanged alone, so the state has to change through setState. Assigning
    // m_state directly would leave the ring frozen, or leave the timer repainting a finished
    // photo.
    connect(this, &SupervisionPhoto::stateChanged, spin,
        [spin](State s) { s == State::Loading ? spin->start() : spin->stop(); });
}

void SupervisionPhoto::setState(State state)
{
    m_state = state;
    update();
    Q_EMIT stateChanged(state);
}

void SupervisionPhoto::setAddress(const QString &address)
{
    // Raised before the early returns, so a load still in flight becomes stale even when the new
    // address is empty or refused. With A loading as generation 1 and B set as 2, A's late reply
    // finds 1 != 2 and is dropped.
    ++m_generation;
    m_image = QImage();
    m_fraction = -1;
    if (address.isEmpty()) {
        setState(State::Empty);
        return;
    }
    if (!vx::ui::ImageLoader::isLoadable(address)) {
        setState(State::Failed);
        return;
    }
    setState(State::Loading);
    vx::detach(fetch(address, m_generation));
}

QCoro::Task<> SupervisionPhoto::fetch(QString address, int generation)
{
    QPointer<SupervisionPhoto> self(this);
    const vx::ui::ImageLoader::Progress progress = [self, generation](qint64 got, qint64 total) {
        if (!self || self->m_generation != generation)
            return;
        // A total of zero or less means the size is unknown; -1 then makes paintState draw the
        // turning arc instead of the received share.
        self->m_fraction = total > 0 ? double(got) / double(total) : -1;
        self->update();
    };
    QImage image;
    try {
        image = co_await vx::ui::ImageLoader::load(address, progress);
    } catch (const std::exception &) {
        image = QImage();
    }
    // The order of the two tests matters: m_generation is a member of this widget and may be read
    // only once self has proved that the widget still exists.
    if (!self || m_generation != generation)
        co_return;
    m_image = image;
    // A load that threw and one that returned a null image end alike, in Failed.
    setState(image.isNull() ? State::Failed : State::Loaded);
}

void SupervisionPhoto::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintState(p, rect(), m_state, m_image, m_fraction, m_spin, m_radius, m_emptyText);
}

void SupervisionPhoto::paintState(QPainter &p, const QRectF &r, State state, const QImage &image,
    double fraction, int spin, int radius, const QString &emptyText)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    // Intersecting keeps the clip the caller already set, such as a list's visible area; replacing
    // it would let a photo paint outside that area.
    p.setClipPath(clip, Qt::IntersectClip);
    if (state == State::Loaded) {
        vx::ui::drawFitted(p, image, r, vx::ui::RemoteImageView::Fit::Cover);
    } else if (state == State::Loading) {
        const QRectF ring(r.center().x() - 18, r.center().y() - 18, 36, 36);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 4));
        p.drawEllipse(ring);
        p.setPen(QPen(QColor(0x1E, 0x88, 0xE5), 4, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // 90 * 16 is the top and a negative span runs clockwise. A fraction of 0.25 gives a span
        // of -1440, a quarter turn from the top. With no fraction, a fixed quarter arc starts at
        // the negated spin and so turns clockwise.
        if (fraction >= 0)
            p.drawArc(ring, 90 * 16, -int(fraction * 360 * 16));
        else
            p.drawArc(ring, -spin * 16, 90 * 16);
    } else {
        p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
        if (state == State::Failed) {
            // A broken-picture mark.
            const QPointF c = r.center();
            p.setPen(QPen(QColor(0x75, 0x75, 0x75), 3, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(c.x() - 22, c.y() - 18, 44, 36), 4, 4);
            p.drawLine(QPointF(c.x() - 14, c.y() + 10), QPointF(c.x() - 2, c.y() - 4));
            p.drawLine(QPointF(c.x() - 2, c.y() - 4), QPointF(c.x() + 14, c.y() + 10));
            p.drawLine(QPointF(c.x() - 26, c.y() + 24), QPointF(c.x() + 26, c.y() - 24));
        } else if (!emptyText.isEmpty()) {
            p.setPen(QColor(0x61, 0x61, 0x61));
            p.drawText(r, Qt::AlignCenter, emptyText);
        }
    }
    p.restore();
}

namespace vx::supervision {

// The view is also the QObject parent and deletes this object along with itself, which is why
// m_view can be a plain pointer.
PaintedPhotos::PaintedPhotos(QWidget *view)
    : QObject(view)
    , m_view(view)
    , m_spin(new QTimer(this))
{
    m_spin->setInterval(60);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        bool loading = false;
        // One timer serves all pictures. It stops itself on the first tick that finds none
        // loading, and paint starts it again for the next new address.
        for (const Picture &p : std::as_const(m_pictures))
            loading = loading || p.state == SupervisionPhoto::State::Loading;
        if (!loading)
            m_spin->stop();
        m_view->update();
    });
}

SupervisionPhoto::State PaintedPhotos::state(const QString &address) const
{
    const auto it = m_pictures.constFind(address);
    return it == m_pictures.cend() ? SupervisionPhoto::State::Empty : it->state;
}

void PaintedPhotos::paint(
    QPainter &p, const QString &address, const QRectF &rect, int radius, const QString &emptyText)
{
    using State = SupervisionPhoto::State;
    if (address.isEmpty()) {
        SupervisionPhoto::paintState(p, rect, State::Empty, {}, -1, 0, radius, emptyText);
        return;
    }
    auto it = m_pictures.find(address);
    if (it == m_pictures.end()) {
        Picture picture;
        if (!vx::ui::ImageLoader::isLoadable(address)) {
            // The refusal is stored too, so later paints find the entry and skip the check. It
            // does not count in m_fetches.
            picture.state = State::Failed;
            it = m_pictures.insert(address, picture);
        } else {
            // A new Picture starts as Loading, and it is in the table before the fetch is queued,
            // so a repaint in between finds it and asks for nothing twice. A failed picture also
            // keeps its entry and is not tried again.
            it = m_pictures.insert(address, picture);
            ++m_fetches;
            // Started from the event loop: a cached picture answers at once.
            QTimer::singleShot(0, this, [this, address] { vx::detach(fetch(address)); });
            m_spin->start();
        }
    }
    SupervisionPhoto::paintState(p, rect, it->state, it->image, it->fraction, m_angle, radius, emptyText);
}

QCoro::Task<> PaintedPhotos::fetch(QString address)
{
    QPointer<PaintedPhotos> self(this);
    const vx::ui::ImageLoader::Progress progress = [self, address](qint64 got, qint64 total) {
        if (!self)
            return;
        // Looked up afresh on each report: another address painted meanwhile may have grown the
        // hash, which invalidates iterators and references into it.
        auto it = self->m_pictures.find(address);
        if (it != self->m_pictures.end())
            it->fraction = total > 0 ? double(got) / double(total) : -1;
        self->m_view->update();
    };
    QImage image;
    try {
        image = co_await vx::ui::ImageLoader::load(address, progress);
    } catch (const std::exception &) {
        image = QImage();
    }
    if (!self)
        co_return;
    // Kept at the size it is drawn at most, not as downloaded.
    if (!image.isNull() && image.width() > 1600)
        image = image.scaledToWidth(1600, Qt::SmoothTransformation);
    // Taken only after the wait, for the same reason. No generation is needed here, because the
    // result is filed under its own address.
    Picture &pic = m_pictures[address];
    pic.image = image;
    pic.state = image.isNull() ? SupervisionPhoto::State::Failed : SupervisionPhoto::State::Loaded;
    m_view->update();
}

} // namespace vx::supervision
