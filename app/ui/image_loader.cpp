/*
 * Downloads pictures over HTTP and shows them in a widget. ImageLoader::load is a coroutine that
 * looks in a shared memory cache, checks the address, downloads within limits of size and time,
 * decodes, and throws when a step fails. NetworkImage::setSource starts fetch, which awaits load,
 * turns exceptions into a failure line and sets the state that setLook draws. A counter raised by
 * each setSource lets fetch drop the result of a source replaced meanwhile. Limits, cache and
 * network manager are shared by all loads.
 */
#include "ui/image_loader.h"

#include <QBoxLayout>
#include <QCache>
#include <QCoroSignal>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QStyle>
#include <QIcon>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

#include "core/errors.h"
#include "ui/busy_ring.h"

namespace vx::ui {
namespace {

// Returned by reference so that the setter and load() use one value. A load copies it before it
// first waits, so a change does not affect downloads under way.
qint64 &imageLoaderMaxBytes()
{
    static qint64 value = 20 * 1024 * 1024;
    return value;
}

std::chrono::milliseconds &imageLoaderTimeout()
{
    static std::chrono::milliseconds value { 30000 };
    return value;
}

// Cost in kilobytes; about 64 MB of decoded pictures.
QCache<QString, QImage> &imageLoaderCache()
{
    static QCache<QString, QImage> cache(64 * 1024);
    return cache;
}

QNetworkAccessManager &imageLoaderNetwork()
{
    // Made on first use as a child of the application object, which must therefore exist by then.
    // The redirect policy refuses to go from https to http.
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager(qApp);
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

} // namespace

bool ImageLoader::isLoadable(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void ImageLoader::setMaxBytes(qint64 bytes)
{
    imageLoaderMaxBytes() = bytes;
}

qint64 ImageLoader::maxBytes()
{
    return imageLoaderMaxBytes();
}

void ImageLoader::setTimeout(std::chrono::milliseconds timeout)
{
    imageLoaderTimeout() = timeout;
}

std::chrono::milliseconds ImageLoader::timeout()
{
    return imageLoaderTimeout();
}

void ImageLoader::clearCache()
{
    imageLoaderCache().clear();
}

QCoro::Task<QImage> ImageLoader::load(QString address, Progress progress)
{
    return load(std::move(address), std::move(progress), {}, true);
}

QCoro::Task<QImage> ImageLoader::load(
    QString address, Progress progress, Headers headers, bool cached)
{
    // The trimmed address alone is the cache key; headers are not part of it. With `cached` false
    // the cache is neither read nor filled.
    const QString key = address.trimmed();
    if (cached)
        if (const QImage *kept = imageLoaderCache().object(key))
            co_return *kept;
    if (!isLoadable(key))
        throw NetworkError(QStringLiteral("Địa chỉ ảnh không được phép tải"));

    QNetworkRequest request { QUrl(key) };
    request.setTransferTimeout(int(imageLoaderTimeout().count()));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (request.url().scheme().toLower() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    // The coroutine may resume inside the reply's own finished signal, where deleting the reply
    // directly is not allowed, so it is released with deleteLater(), also when something below
    // throws.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        imageLoaderNetwork().get(request), [](QNetworkReply *r) { r->deleteLater(); });
    if (progress)
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
            [progress](qint64 received, qint64 total) { progress(received, total); });
    // A picture address comes from outside data: a huge or endless reply is
    // cut off instead of filling the memory.
    const qint64 cap = imageLoaderMaxBytes();
    // An aborted reply looks like any other failed one; this flag tells the size limit apart from
    // them.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
        [r = reply.get(), cap, tooLarge](qint64 received, qint64 total) {
            // `total` stops a reply as soon as its announced length is too big; `received` catches
            // one that announces none. Exactly `cap` bytes still pass.
            if (received > cap || total > cap) {
                *tooLarge = true;
                // The flag has to be set before this, as abort() emits finished, which can resume
                // the coroutine before this handler returns.
                r->abort();
            }
        });
    // The transfer time-out only measures silence; this bounds the whole request.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(imageLoaderTimeout());
    // A reply that is already finished will not emit the signal again, so waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    deadline.stop();
    if (*tooLarge)
        throw NetworkError(QStringLiteral("Ảnh quá lớn để tải"));

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without any HTTP answer, as when the connection is refused, the attribute is missing and
    // reads as 0; the network error code is reported instead.
    if (status <= 0)
        throw NetworkError(QStringLiteral("Không tải được ảnh (mã %1)").arg(int(reply->error())));
    const QByteArray body = reply->readAll();
    if (status != 200)
        throw HttpError(status, body, QStringLiteral("Không tải được ảnh: %1").arg(status));
    QImage image;
    if (!image.loadFromData(body))
        throw FormatError(QStringLiteral("Dữ liệu tải về không phải ảnh"));
    // The cache owns the new copy. The cost is in kilobytes: 1000 by 500 pixels at 4 bytes make
    // 1953. A tiny picture would round down to 0 and not count against the limit, hence the
    // minimum of 1.
    if (cached)
        imageLoaderCache().insert(
            key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    co_return image;
}

NetworkImage::NetworkImage(QWidget *parent)
    : QWidget(parent)
    , m_view(new QLabel(this))
    , m_mark(new QLabel(this))
    , m_ring(new BusyRing(24, this))
    , m_failureText(QStringLiteral("Không thể tải ảnh"))
{
    // Without this a QWidget subclass does not paint the background its style sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    m_view->setTextFormat(Qt::PlainText);
    setObjectName(QStringLiteral("networkImage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // This stretch and the one at the end centre the content; setViewFills finds them as the first
    // and last entries of the layout.
    layout->addStretch(1);
    m_mark->setAlignment(Qt::AlignCenter);
    m_mark->setObjectName(QStringLiteral("networkImageMark"));
    m_mark->hide();
    layout->addWidget(m_mark);
    layout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_ring->hide();
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setMinimumHeight(24);
    layout->addWidget(m_view);
    layout->addStretch(1);
    setLook();
}

void NetworkImage::setFailureText(const QString &text)
{
    m_failureText = text;
    // In other states the label holds the progress or the picture, which the new text must not
    // replace.
    if (m_state == State::Failed)
        m_view->setText(failureLine());
}

void NetworkImage::setFailureTextWithError(bool withError)
{
    m_failureWithError = withError;
    if (m_state == State::Failed)
        m_view->setText(failureLine());
}

QString NetworkImage::failureLine() const
{
    // The two parts are joined as they are, so the failure text has to bring its own separator.
    return m_failureWithError ? m_failureText + m_error : m_failureText;
}

void NetworkImage::setFailureColors(const QColor &text, const QColor &background)
{
    m_failureTextColor = text;
    m_failureBackground = background;
    setLook();
}

void NetworkImage::setProgressColor(const QColor &color)
{
    // The cast holds because the constructor makes m_ring a BusyRing.
    static_cast<BusyRing *>(m_ring)->setColor(color);
}

void NetworkImage::setFit(Fit fit)
{
    m_fit = fit;
    if (fit == Fit::Cover) {
        setFixedHeight(m_maxHeight);
        // The cropped picture must not widen the box it fills.
        m_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    if (m_state == State::Loaded)
        showImage();
}

QString NetworkImage::text() const
{
    return m_view->text();
}

void NetworkImage::setLook()
{
    // Derives the colours, the mark and the ring from m_state and m_progress, so it has to be
    // called after either changes. The ring turns only while no percentage is known.
    const bool failed = m_state == State::Failed;
    QString sheet = QStringLiteral("QLabel { color: %1; }").arg(m_failureTextColor.name());
    if (failed && m_failureBackground.isValid())
        sheet += QStringLiteral(" QWidget#networkImage { background: %1; }")
                     .arg(m_failureBackground.name(QColor::HexArgb));
    setStyleSheet(sheet);
    if (failed && m_mark->pixmap().isNull()) {
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        m_mark->setPixmap(icon.pixmap(28, 28));
    }
    m_mark->setVisible(failed);
    m_ring->setVisible(m_state == State::Loading && m_progress < 0);
}

void NetworkImage::setSource(const QString &address)
{
    setSource(address, {}, true);
}

void NetworkImage::setSource(
    const QString &address, const ImageLoader::Headers &headers, bool cached)
{
    // Raised before anything else, so that a fetch still under way no longer matches and leaves
    // the widget alone.
    const int generation = ++m_generation;
    m_image = QImage();
    setViewFills(false);
    m_state = State::Loading;
    m_progress = -1;
    m_view->setPixmap(QPixmap());
    m_view->setText(QString());
    setLook();
    // The coroutine runs at once up to its first wait. A cached picture needs none, so finished
    // can be emitted before setSource returns.
    QCoro::connect(fetch(address, headers, cached, generation), this, [] {});
}

QCoro::Task<> NetworkImage::fetch(
    QString address, ImageLoader::Headers headers, bool cached, int generation)
{
    // The widget may be destroyed during the wait; this pointer then turns null.
    QPointer<NetworkImage> self(this);
    QImage image;
    bool loaded = false;
    QString error;
    try {
        ImageLoader::Progress progress = [self, generation](qint64 got, qint64 total) {
            // A reply of unknown length has no positive total, so the ring keeps turning.
            // Otherwise 150 of 600 bytes shows 25%.
            if (!self || self->m_generation != generation || total <= 0)
                return;
            self->m_progress = double(got) / double(total);
            self->m_view->setText(QStringLiteral("%1%").arg(got * 100 / total));
            self->setLook();
        };
        image = co_await ImageLoader::load(address, progress, headers, cached);
        loaded = !image.isNull();
    } catch (...) {
        loaded = false;
        error = describeError(std::current_exception());
    }
    // `self` is tested first because reading m_generation needs a living widget.
    if (!self || m_generation != generation)
        co_return;
    // State and error are stored before failureLine() and setLook(), which read them.
    m_state = loaded ? State::Loaded : State::Failed;
    m_error = error;
    if (loaded) {
        m_image = image;
        m_view->setText(QString());
        showImage();
    } else {
        m_view->setText(failureLine());
    }
    setLook();
    // Comes last, when the state and the look are settled, so a listener may call setSource again.
    Q_EMIT finished(loaded);
}

void NetworkImage::showImage()
{
    if (m_image.isNull())
        return;
    const int width = qMax(1, this->width());
    if (m_fit == Fit::Cover) {
        const QSize box(width, qMax(1, height()));
        // Scales until the box is covered, then cuts the middle: 600 by 300 in a box of 200 by 200
        // becomes 400 by 200, cropped from x = 100.
        const QImage scaled
            = m_image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect crop(
            QPoint((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2), box);
        setViewFills(true);
        m_view->setPixmap(QPixmap::fromImage(scaled.copy(crop)));
        return;
    }
    // The whole picture is fitted and small ones are enlarged: 100 by 50 at width 300 with a
    // maximum height of 200 becomes 300 by 150.
    QImage scaled
        = m_image.scaled(width, m_maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_view->setPixmap(QPixmap::fromImage(scaled));
}

void NetworkImage::setViewFills(bool fills)
{
    auto *box = static_cast<QBoxLayout *>(layout());
    // When filling, both stretches give up their room to the picture; otherwise they share the
    // free height and keep the content in the middle.
    box->setStretch(0, fills ? 0 : 1);
    box->setStretch(box->count() - 1, fills ? 0 : 1);
    box->setStretchFactor(m_view, fills ? 1 : 0);
}

void NetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Scales again from the kept original, so repeated resizing does not blur the picture.
    if (m_state == State::Loaded)
        showImage();
}

} // namespace vx::ui
