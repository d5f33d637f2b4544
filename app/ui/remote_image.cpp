/*
 * Fetches pictures over http(s), keeps the decoded ones in a process-wide cache and paints them in
 * a widget. A view given an address first looks in the cache and only then starts a coroutine that
 * downloads, decodes and stores the picture. A generation counter ties each download to the
 * request that began it, so a late reply can't replace a newer picture. State changes go through
 * one setter, which repaints and notifies, so the picture must be in place before it is called.
 */
#include "ui/remote_image.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/http.h"
#include "ui/image_loader.h"

namespace vx::ui {

namespace {
QCache<QString, QImage> &remoteImageCache()
{
    // Cost is kilobytes of pixels: about 64 MB of pictures at most.
    static QCache<QString, QImage> c(64 * 1024);
    return c;
}
} // namespace

bool isWebImageAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

QImage cachedRemoteImage(const QString &address)
{
    // The cache owns the object and may drop it on a later insert, so callers get a QImage of
    // their own; it shares the pixels, which makes the copy cheap.
    const QImage *hit = remoteImageCache().object(address);
    return hit ? *hit : QImage();
}

void clearRemoteImageCache()
{
    remoteImageCache().clear();
}

QCoro::Task<QImage> loadRemoteImage(QString address)
{
    if (const QImage *hit = remoteImageCache().object(address))
        co_return *hit;
    if (!isWebImageAddress(address))
        throw Error(QStringLiteral("Địa chỉ hình ảnh không phải http(s)"));
    const QUrl url(address, QUrl::StrictMode);
    http::Request request;
    request.url = url;
    // Addresses from outside data: no larger than the image loader takes.
    request.replyLimit = ImageLoader::maxBytes();
    const http::Response response = co_await http::send(request);
    if (response.status != 200)
        throw HttpError(response.status, {},
            QStringLiteral("Không tải được hình ảnh (mã %1)").arg(response.status));
    QImage image;
    if (!image.loadFromData(response.body))
        throw FormatError(QStringLiteral("Dữ liệu tải về không phải hình ảnh"));
    // The cache takes ownership of the new image. A 1024 × 1024 picture with 4 bytes per pixel
    // costs 4096, so 16 of them fill the cache; the floor of 1 keeps tiny pictures from counting
    // as free. An entry dearer than the whole cache is deleted at once, which leaves the returned
    // copy intact.
    remoteImageCache().insert(
        address, new QImage(image), int(qMax<qsizetype>(1, image.sizeInBytes() / 1024)));
    co_return image;
}

void drawFitted(
    QPainter &painter, const QImage &image, const QRectF &target, RemoteImageView::Fit fit)
{
    if (image.isNull() || target.isEmpty())
        return;
    const QSizeF src = image.size();
    if (fit == RemoteImageView::Fit::Stretch) {
        painter.drawImage(target, image);
        return;
    }
    const double sx = target.width() / src.width(), sy = target.height() / src.height();
    // The smaller scale keeps the whole picture visible: 200 × 100 in a 100 × 100 target gives
    // min(0.5, 1) = 0.5, drawn 100 × 50 and centred.
    if (fit == RemoteImageView::Fit::Contain) {
        const double s = std::min(sx, sy);
        QSizeF size = src * s;
        QRectF r(QPointF(), size);
        r.moveCenter(target.center());
        painter.drawImage(r, image);
        return;
    }
    // The larger scale leaves no gap, and the crop is worked out in source pixels: 200 × 100 in a
    // 100 × 100 target gives scale 1 and the middle part, x from 50 to 150.
    const double s = std::max(sx, sy);
    QSizeF part = target.size() / s;
    QRectF source(QPointF(), part);
    source.moveCenter(QRectF(QPointF(), src).center());
    painter.drawImage(target, image, source);
}

RemoteImageView::RemoteImageView(QWidget *parent)
    : QWidget(parent)
{
}

void RemoteImageView::setState(State state)
{
    m_state = state;
    update();
    Q_EMIT stateChanged(state);
}

void RemoteImageView::setAddress(const QString &address)
{
    m_address = address;
    m_image = QImage();
    // Makes any download still running stale, also when the new address is empty or cached.
    ++m_generation;
    if (address.isEmpty()) {
        setState(State::Empty);
        return;
    }
    const QImage hit = cachedRemoteImage(address);
    if (!hit.isNull()) {
        m_image = hit;
        setState(State::Loaded);
        return;
    }
    // Loading must be set before the call: an address that is not http(s) fails without ever
    // waiting, and its Failed state would otherwise be overwritten.
    setState(State::Loading);
    load(address);
}

void RemoteImageView::setImage(const QImage &image)
{
    ++m_generation;
    m_address.clear();
    m_image = image;
    setState(image.isNull() ? State::Failed : State::Loaded);
}

QCoro::Task<> RemoteImageView::load(QString address)
{
    // The widget may be deleted while the download runs, so after the wait it is reached only
    // through this pointer.
    QPointer<RemoteImageView> self(this);
    const quint64 generation = m_generation;
    QImage image;
    try {
        image = co_await loadRemoteImage(address);
    } catch (...) {
        image = QImage();
    }
    // If address A started at generation 1 and B raised it to 2, A's reply finds 2 ≠ 1 and is
    // dropped, whichever arrives first.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_image = image;
    self->setState(image.isNull() ? State::Failed : State::Loaded);
}

void RemoteImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(r, m_radius, m_radius);
        p.setClipPath(clip);
    }
    switch (m_state) {
    case State::Loaded:
        drawFitted(p, m_image, r, m_fit);
        break;
    case State::Loading: {
        // A short sweeping bar in the middle while the picture comes.
        p.setPen(QPen(QColor(0x21, 0x96, 0xF3), 3));
        const double d = std::min({ r.width(), r.height(), 24.0 });
        QRectF ring(0, 0, d, d);
        ring.moveCenter(r.center());
        // Angles are in sixteenths of a degree: from twelve o'clock, 270 degrees clockwise.
        p.drawArc(ring, 90 * 16, -270 * 16);
        break;
    }
    case State::Failed: {
        p.fillRect(r, m_placeholder);
        p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 2));
        const double d = std::min({ r.width(), r.height(), 28.0 }) * 0.8;
        QRectF mark(0, 0, d, d);
        // With a text the mark moves up 10 pixels to leave room below it.
        mark.moveCenter(m_failureText.isEmpty() ? r.center() : r.center() - QPointF(0, 10));
        p.drawRect(mark);
        p.drawLine(mark.topLeft(), mark.bottomRight());
        if (!m_failureText.isEmpty()) {
            QFont f = font();
            f.setPixelSize(12);
            p.setFont(f);
            p.setPen(QColor(0x75, 0x75, 0x75));
            p.drawText(
                r.adjusted(4, d + 6, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, m_failureText);
        }
        break;
    }
    case State::Empty:
        break;
    }
}

} // namespace vx::ui
