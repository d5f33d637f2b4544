#include "platform/linux/mpv_video.h"

#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QResource>
#include <QTimer>
#include <clocale>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <functional>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>
#include <mutex>
#include <type_traits>

#include "core/errors.h"

Q_LOGGING_CATEGORY(lcMpv, "vx.video.mpv", QtInfoMsg)

namespace vx::platform {

namespace {

// libmpv and the libraries it pulls in take long to load and weigh tens of
// MiB; every process of the program (and every test) would pay for it at
// start. It is opened when the first player is made instead, and a missing or
// unusable library is reported to that player's maker.
struct MpvApi {
    decltype(&::mpv_client_api_version) client_api_version = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback
        = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_set_property_string) set_property_string = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_stream_cb_add_ro) stream_cb_add_ro = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
};

MpvApi g_mpvApi;
bool g_mpvApiLoaded = false;

const MpvApi &mpvApi()
{
    return g_mpvApi;
}

void loadMpvApi()
{
    if (g_mpvApiLoaded)
        return;
    static QLibrary library(QStringLiteral("mpv"), 2);
    if (!library.load())
        throw vx::Error(
            QStringLiteral("Không mở được thư viện video libmpv: %1").arg(library.errorString()));
    MpvApi api;
    bool complete = true;
    auto resolve = [&](auto &slot, const char *symbol) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(symbol));
        complete = complete && slot;
    };
    resolve(api.client_api_version, "mpv_client_api_version");
    resolve(api.command, "mpv_command");
    resolve(api.command_async, "mpv_command_async");
    resolve(api.create, "mpv_create");
    resolve(api.error_string, "mpv_error_string");
    resolve(api.get_property, "mpv_get_property");
    resolve(api.initialize, "mpv_initialize");
    resolve(api.observe_property, "mpv_observe_property");
    resolve(api.render_context_create, "mpv_render_context_create");
    resolve(api.render_context_free, "mpv_render_context_free");
    resolve(api.render_context_render, "mpv_render_context_render");
    resolve(api.render_context_set_update_callback, "mpv_render_context_set_update_callback");
    resolve(api.render_context_update, "mpv_render_context_update");
    resolve(api.request_log_messages, "mpv_request_log_messages");
    resolve(api.set_option_string, "mpv_set_option_string");
    resolve(api.set_property_async, "mpv_set_property_async");
    resolve(api.set_property_string, "mpv_set_property_string");
    resolve(api.set_wakeup_callback, "mpv_set_wakeup_callback");
    resolve(api.stream_cb_add_ro, "mpv_stream_cb_add_ro");
    resolve(api.terminate_destroy, "mpv_terminate_destroy");
    resolve(api.wait_event, "mpv_wait_event");
    if (!complete)
        throw vx::Error(QStringLiteral("Thư viện video libmpv trên máy thiếu chức năng cần dùng"));
    if (api.client_api_version() >> 16 != MPV_CLIENT_API_VERSION >> 16)
        throw vx::Error(QStringLiteral("Thư viện video (libmpv) trên máy không đúng phiên bản"));
    g_mpvApi = api;
    g_mpvApiLoaded = true;
}

// Our own protocol for files among the program's resources, read straight from
// the resource data so nothing is copied to disk.
constexpr char ResourceProtocol[] = "vxqrc";
constexpr char ResourcePrefix[] = "vxqrc://";

// The software renderer is slow; beyond this the picture only gets bigger, not better.
constexpr int MaxRenderWidth = 1920;
constexpr int MaxRenderHeight = 1080;

struct ResourceStream {
    QByteArray data;
    qint64 pos = 0;
};

int64_t resourceRead(void *cookie, char *buf, uint64_t nbytes)
{
    auto *s = static_cast<ResourceStream *>(cookie);
    const qint64 n = qMin<qint64>(qint64(nbytes), s->data.size() - s->pos);
    if (n <= 0)
        return 0;
    std::memcpy(buf, s->data.constData() + s->pos, size_t(n));
    s->pos += n;
    return n;
}

int64_t resourceSeek(void *cookie, int64_t offset)
{
    auto *s = static_cast<ResourceStream *>(cookie);
    if (offset < 0 || offset > s->data.size())
        return MPV_ERROR_GENERIC;
    s->pos = offset;
    return offset;
}

int64_t resourceSize(void *cookie)
{
    return static_cast<ResourceStream *>(cookie)->data.size();
}

void resourceClose(void *cookie)
{
    delete static_cast<ResourceStream *>(cookie);
}

// Runs on mpv's demuxer thread; QResource only reads the compiled-in tables.
int resourceOpen(void *, char *uri, mpv_stream_cb_info *info)
{
    const QString path = QString::fromUtf8(uri).mid(int(std::strlen(ResourcePrefix)));
    QResource resource(QLatin1Char(':') + path);
    if (!resource.isValid() || !QFileInfo(resource.absoluteFilePath()).isFile())
        return MPV_ERROR_LOADING_FAILED;
    auto *stream = new ResourceStream;
    stream->data = resource.uncompressedData();
    info->cookie = stream;
    info->read_fn = resourceRead;
    info->seek_fn = resourceSeek;
    info->size_fn = resourceSize;
    info->close_fn = resourceClose;
    return 0;
}

// ---------------------------------------------------------------- http(s)

// Streamed sources are read with the program's own network stack and handed
// to mpv through a protocol of ours: the player library is loaded only once
// the server has answered with the file, and https is checked like every
// other connection of the program. Nothing is kept beyond a small buffer; a
// seek outside it (mpv looking at the end of the file, a repeat from the
// start) asks again from that byte on.
constexpr char HttpProtocol[] = "vxhttp";
// Debian's bundle of the system's certificate authorities.
constexpr char SystemCaFile[] = "/etc/ssl/certs/ca-certificates.crt";
constexpr char HttpPrefix[] = "vxhttp://";

// At most this much of a reply waits for the demuxer in our buffer, and as
// much again in the network reply's own.
constexpr qint64 HttpBufferBytes = 512 * 1024;
// How long the first answer may take.
constexpr int AnswerTimeoutMs = 60 * 1000;

} // namespace

// What the demuxer thread and the interface thread share of one reply.
struct HttpStreamState {
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray buffer; // the bytes from `position` on
    int64_t position = 0;
    int64_t size = -1; // -1 while unknown
    bool ended = false; // the reply for `position` has delivered everything
    bool cancelled = false; // by mpv, or the player is gone
    QString error;
    // Bumped by every seek outside the buffer: data of an older reply is dropped.
    quint64 generation = 0;
    bool pullQueued = false;
    HttpClipStream *feeder = nullptr; // null once it is gone
};

// The protocol's handle: where mpv finds the stream of the current source.
struct HttpStreamSlot {
    std::mutex mutex;
    std::shared_ptr<HttpStreamState> current;
};

// The interface-thread side: one GET at a time, read as the demuxer empties
// the buffer.
class HttpClipStream final : public QObject {
public:
    HttpClipStream(const QUrl &url, QObject *parent)
        : QObject(parent)
        , m_url(url)
        , m_network(new QNetworkAccessManager(this))
        , m_state(std::make_shared<HttpStreamState>())
    {
        m_state->feeder = this;
    }

    ~HttpClipStream() override
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->feeder = nullptr;
            m_state->cancelled = true;
        }
        m_state->changed.notify_all();
        dropReply();
    }

    const std::shared_ptr<HttpStreamState> &state() const { return m_state; }

    // Called once: the server answered with the file (status 200).
    std::function<void()> answered;
    // Called instead when the first answer is not the file, or never came.
    std::function<void(const QString &)> refused;

    void start()
    {
        request(0, 0);
        // A server that takes the connection but never answers: given up as
        // the player library would have given up on it.
        QTimer::singleShot(AnswerTimeoutMs, this, [this] {
            if (!m_answered)
                fail(QStringLiteral("máy chủ không trả lời"));
        });
    }

    // From the demuxer's seek, on this thread.
    void restart(int64_t offset, quint64 generation)
    {
        if (generation != currentGeneration())
            return; // a later seek follows
        request(offset, generation);
    }

    // Moves what the reply holds into the buffer, as far as it has room.
    void pull()
    {
        std::unique_lock lock(m_state->mutex);
        m_state->pullQueued = false;
        if (!m_reply || !m_checked || m_generation != m_state->generation)
            return;
        bool moved = false;
        while (m_reply->bytesAvailable() > 0) {
            if (m_skip > 0) {
                // The server ignored the range: what lies before it is not wanted.
                const qint64 skipped = m_reply->skip(m_skip);
                if (skipped <= 0)
                    break;
                m_skip -= skipped;
                continue;
            }
            const qint64 room = HttpBufferBytes - m_state->buffer.size();
            if (room <= 0)
                break;
            const QByteArray chunk = m_reply->read(room);
            if (chunk.isEmpty())
                break;
            m_state->buffer += chunk;
            moved = true;
        }
        if (m_replyDone && m_reply->bytesAvailable() == 0) {
            m_state->ended = true;
            moved = true;
        }
        lock.unlock();
        if (moved)
            m_state->changed.notify_all();
    }

private:
    quint64 currentGeneration()
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->generation;
    }

    void dropReply()
    {
        if (!m_reply)
            return;
        // Deleting it ends the transfer; an abort here, inside one of its own
        // signals, would report its end twice.
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }

    void request(int64_t offset, quint64 generation)
    {
        dropReply();
        m_offset = offset;
        m_generation = generation;
        m_skip = 0;
        m_checked = false;
        m_replyDone = false;
        QNetworkRequest request(m_url);
        // Byte offsets must be those of the file, not of a compressed body.
        request.setRawHeader("Accept-Encoding", "identity");
        if (offset > 0)
            request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
        m_reply = m_network->get(request);
        m_reply->setReadBufferSize(HttpBufferBytes);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { checkAnswer(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] {
            if (checkAnswer())
                pull();
        });
        connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

    // Looks at the answer's status once it is known; false until then, or
    // when it is not the file.
    bool checkAnswer()
    {
        if (m_checked)
            return true;
        const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid())
            return false;
        const int status = code.toInt();
        if (status >= 300 && status < 400)
            return false; // being redirected
        qCDebug(lcMpv) << "stream answer" << status << "from byte" << m_offset
                       << m_reply->rawHeader("Content-Range")
                       << m_reply->header(QNetworkRequest::ContentLengthHeader);
        const auto reason = [&] {
            const QString phrase
                = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            return QStringLiteral("máy chủ trả lời %1 %2").arg(status).arg(phrase).trimmed();
        };
        int64_t size = -1;
        // "bytes FIRST-LAST/TOTAL": a part of the file. Some servers send it
        // with a 200 as well.
        const QByteArray range = m_reply->rawHeader("Content-Range");
        if ((status == 200 || status == 206) && !range.isEmpty()) {
            const qsizetype dash = range.indexOf('-'), slash = range.indexOf('/');
            bool ok = range.startsWith("bytes ") && dash > 6;
            const qint64 first = ok ? range.mid(6, dash - 6).trimmed().toLongLong(&ok) : -1;
            if (!ok || first != m_offset) {
                fail(QStringLiteral("máy chủ trả sai đoạn của tệp"));
                return false;
            }
            if (slash > 0)
                size = range.mid(slash + 1).trimmed().toLongLong(&ok);
            if (!ok)
                size = -1;
        } else if (status == 200) {
            // The whole file, whatever was asked for.
            m_skip = m_offset;
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                size = length.toLongLong();
        } else if (status == 416 && m_offset > 0) {
            // Asked from the end of the file on: nothing more to read.
            m_checked = true;
            {
                std::lock_guard lock(m_state->mutex);
                if (m_generation == m_state->generation)
                    m_state->ended = true;
            }
            m_state->changed.notify_all();
            dropReply();
            return false;
        } else {
            fail(reason());
            return false;
        }
        m_checked = true;
        if (size >= 0) {
            std::lock_guard lock(m_state->mutex);
            m_state->size = size;
        }
        if (!m_answered) {
            m_answered = true;
            if (answered)
                answered();
        }
        return true;
    }

    void onFinished()
    {
        if (!m_reply)
            return;
        const QNetworkReply::NetworkError error = m_reply->error();
        if (!m_checked)
            checkAnswer(); // a status that is not the file says so itself
        if (!m_reply)
            return;
        if (!m_checked || error != QNetworkReply::NoError) {
            fail(error != QNetworkReply::NoError ? networkErrorText(error)
                                                 : QStringLiteral("máy chủ không gửi tệp"));
            return;
        }
        m_replyDone = true;
        pull();
    }

    // The reply's own text repeats the address, which is not ours to print.
    static QString networkErrorText(QNetworkReply::NetworkError error)
    {
        return QStringLiteral("lỗi mạng %1")
            .arg(QString::fromLatin1(
                QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)));
    }

    void fail(const QString &why)
    {
        m_checked = true;
        dropReply();
        if (!m_answered) {
            m_answered = true;
            if (refused)
                refused(why);
            return;
        }
        {
            std::lock_guard lock(m_state->mutex);
            m_state->error = why;
        }
        m_state->changed.notify_all();
    }

    QUrl m_url;
    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    std::shared_ptr<HttpStreamState> m_state;
    int64_t m_offset = 0;
    qint64 m_skip = 0; // bytes of a whole-file answer before the wanted offset
    quint64 m_generation = 0;
    bool m_checked = false;
    bool m_replyDone = false;
    bool m_answered = false;
};

namespace {

// The stream callbacks run on mpv's demuxer thread (cancel on another one).
// The cookie is a shared_ptr of its own, so the state outlives the player.
HttpStreamState &httpState(void *cookie)
{
    return **static_cast<std::shared_ptr<HttpStreamState> *>(cookie);
}

// Asks the interface thread for more once the demuxer has taken some.
void requestPull(HttpStreamState &s)
{
    if (s.pullQueued || !s.feeder || s.buffer.size() > HttpBufferBytes / 2)
        return;
    s.pullQueued = true;
    HttpClipStream *feeder = s.feeder;
    QMetaObject::invokeMethod(
        feeder, [feeder] { feeder->pull(); }, Qt::QueuedConnection);
}

int64_t httpRead(void *cookie, char *buf, uint64_t nbytes)
{
    HttpStreamState &s = httpState(cookie);
    std::unique_lock lock(s.mutex);
    requestPull(s);
    s.changed.wait(
        lock, [&] { return !s.buffer.isEmpty() || s.ended || s.cancelled || !s.error.isEmpty(); });
    if (s.cancelled || !s.error.isEmpty())
        return -1;
    if (s.buffer.isEmpty())
        return 0;
    const qsizetype n = qsizetype(qMin<uint64_t>(nbytes, uint64_t(s.buffer.size())));
    std::memcpy(buf, s.buffer.constData(), size_t(n));
    s.buffer.remove(0, n);
    s.position += n;
    requestPull(s);
    return n;
}

int64_t httpSeek(void *cookie, int64_t offset)
{
    HttpStreamState &s = httpState(cookie);
    std::unique_lock lock(s.mutex);
    if (s.cancelled || offset < 0 || (s.size >= 0 && offset > s.size))
        return MPV_ERROR_GENERIC;
    if (offset >= s.position && offset <= s.position + s.buffer.size()) {
        s.buffer.remove(0, qsizetype(offset - s.position));
        s.position = offset;
        return offset;
    }
    if (!s.feeder)
        return MPV_ERROR_GENERIC;
    s.buffer.clear();
    s.position = offset;
    s.error.clear();
    s.ended = s.size >= 0 && offset == s.size;
    const quint64 generation = ++s.generation;
    if (!s.ended) {
        HttpClipStream *feeder = s.feeder;
        QMetaObject::invokeMethod(
            feeder, [feeder, offset, generation] { feeder->restart(offset, generation); },
            Qt::QueuedConnection);
    }
    return offset;
}

int64_t httpSize(void *cookie)
{
    HttpStreamState &s = httpState(cookie);
    std::lock_guard lock(s.mutex);
    return s.size >= 0 ? s.size : int64_t(MPV_ERROR_UNSUPPORTED);
}

void httpCancel(void *cookie)
{
    HttpStreamState &s = httpState(cookie);
    {
        std::lock_guard lock(s.mutex);
        s.cancelled = true;
    }
    s.changed.notify_all();
}

void httpClose(void *cookie)
{
    delete static_cast<std::shared_ptr<HttpStreamState> *>(cookie);
}

int httpOpen(void *slot, char *, mpv_stream_cb_info *info)
{
    auto *streams = static_cast<HttpStreamSlot *>(slot);
    std::shared_ptr<HttpStreamState> state;
    {
        std::lock_guard lock(streams->mutex);
        state = streams->current;
    }
    if (!state)
        return MPV_ERROR_LOADING_FAILED;
    {
        std::lock_guard lock(state->mutex);
        if (state->cancelled)
            return MPV_ERROR_LOADING_FAILED;
    }
    info->cookie = new std::shared_ptr<HttpStreamState>(std::move(state));
    info->read_fn = httpRead;
    info->seek_fn = httpSeek;
    info->size_fn = httpSize;
    info->close_fn = httpClose;
    info->cancel_fn = httpCancel;
    return 0;
}

// What mpv is asked to load for `source`; empty when it names nothing playable.
QByteArray mpvTarget(const QUrl &source)
{
    const QString scheme = source.scheme().toLower();
    if (scheme == QLatin1String("qrc"))
        return QByteArray(ResourcePrefix) + source.path().toUtf8();
    if (scheme.isEmpty() && source.path().startsWith(QLatin1String(":/")))
        return QByteArray(ResourcePrefix) + source.path().mid(1).toUtf8();
    if (source.isLocalFile())
        return source.toLocalFile().toUtf8();
    if (scheme.isEmpty() && source.path().startsWith(QLatin1Char('/')))
        return source.path().toUtf8();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return source.toString(QUrl::FullyEncoded).toUtf8();
    return {};
}

void check(int status, const char *what)
{
    if (status < 0)
        throw vx::Error(
            QStringLiteral("Thư viện video báo lỗi khi %1: %2")
                .arg(QString::fromLatin1(what), QString::fromUtf8(mpvApi().error_string(status))));
}

} // namespace

MpvEngine::MpvEngine(QString audioOutput)
    : m_audioOutput(std::move(audioOutput))
{
}

void MpvEngine::ensureInitialized()
{
    if (m_initialized)
        return;
    // The library itself is opened by the first player, after the first frame.
    // mpv refuses to start unless numbers are parsed in the C locale; the
    // host sets it after the QApplication, this keeps it so for every caller.
    std::setlocale(LC_NUMERIC, "C");
    m_initialized = true;
}

MediaPlayer *MpvEngine::createPlayer(const MediaPlayer::Options &options, QObject *parent)
{
    ensureInitialized();
    return new MpvPlayer(m_audioOutput, options, parent);
}

MpvPlayer::MpvPlayer(QString audioOutput, const Options &options, QObject *parent)
    : MediaPlayer(parent)
    , m_audioOutput(std::move(audioOutput))
    , m_httpSlot(std::make_unique<HttpStreamSlot>())
    , m_muted(options.muted)
    , m_loop(options.loop)
    , m_volume(options.muted ? 0.0 : 1.0)
{
}

// Loads the library and makes the core with what was asked of the player so
// far (sound, volume, repeating); throws vx::Error when either fails.
void MpvPlayer::makeCore()
{
    if (m_mpv)
        return;
    loadMpvApi();
    mpv_handle *mpv = mpvApi().create();
    if (!mpv)
        throw vx::Error(QStringLiteral("Không tạo được trình phát video"));
    auto opt = [mpv](const char *name, const char *value) {
        if (mpvApi().set_option_string(mpv, name, value) < 0)
            qCWarning(lcMpv) << "option not accepted:" << name << value;
    };
    opt("vo", "libmpv");
    if (!m_audioOutput.isEmpty())
        opt("ao", m_audioOutput.toUtf8().constData());
    if (m_muted)
        opt("aid", "no");
    opt("mute", m_muted || m_volume <= 0.0 ? "yes" : "no");
    opt("volume", QByteArray::number(m_volume * 100.0, 'f', 1).constData());
    opt("loop-file", m_loop ? "inf" : "no");
    // Stay on the last frame at the end so the caller can seek back.
    opt("keep-open", "yes");
    opt("idle", "yes");
    opt("pause", "yes");
    opt("hwdec", "no");
    // The program's videos are small decorations: two decoder threads keep up
    // with them, where mpv's default (one per core, plus one) costs every
    // player a thread, a frame context and a malloc arena per core. The
    // stream cache holds a few seconds, not mpv's 150 MiB.
    opt("vd-lavc-threads", "2");
    opt("demuxer-max-bytes", "8MiB");
    opt("demuxer-max-back-bytes", "2MiB");
    // Addresses come from outside data (news posts): no helper programs, no
    // user scripts or configuration files may join in.
    opt("config", "no");
    opt("ytdl", "no");
    opt("load-scripts", "no");
    // mpv's built-in scripts each run in a Lua state of their own.
    opt("load-stats-overlay", "no");
    opt("load-osd-console", "no");
    opt("load-auto-profiles", "no");
    opt("osc", "no");
    opt("input-default-bindings", "no");
    opt("input-vo-keyboard", "no");
    opt("terminal", "no");
    opt("sub-auto", "no");
    opt("audio-display", "no");
    // What mpv's own network code fetches (the entries of a playlist, for
    // one) is checked against the system's certificate authorities: mpv
    // leaves that off by default.
    opt("tls-verify", "yes");
    if (QFileInfo::exists(QLatin1String(SystemCaFile)))
        opt("tls-ca-file", SystemCaFile);
    try {
        check(mpvApi().initialize(mpv), "khởi động");
        check(mpvApi().stream_cb_add_ro(mpv, ResourceProtocol, nullptr, resourceOpen),
            "đăng ký nguồn");
        check(mpvApi().stream_cb_add_ro(mpv, HttpProtocol, m_httpSlot.get(), httpOpen),
            "đăng ký nguồn");
        mpv_render_param params[]
            = { { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW) },
                  { MPV_RENDER_PARAM_INVALID, nullptr } };
        check(mpvApi().render_context_create(&m_render, mpv, params), "tạo vùng vẽ");
    } catch (...) {
        mpvApi().terminate_destroy(mpv);
        m_render = nullptr;
        throw;
    }
    m_mpv = mpv;
    mpvApi().request_log_messages(m_mpv, "error");
    mpvApi().observe_property(m_mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
    mpvApi().observe_property(m_mpv, 0, "pause", MPV_FORMAT_FLAG);
    mpvApi().observe_property(m_mpv, 0, "dwidth", MPV_FORMAT_INT64);
    mpvApi().observe_property(m_mpv, 0, "dheight", MPV_FORMAT_INT64);
    mpvApi().observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpvApi().observe_property(m_mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    // The end of what the demuxer has read ahead, as a time in the file.
    mpvApi().observe_property(m_mpv, 0, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    mpvApi().render_context_set_update_callback(m_render, &MpvPlayer::onRenderUpdate, this);
    mpvApi().set_wakeup_callback(m_mpv, &MpvPlayer::onWakeup, this);
}

bool MpvPlayer::verifiesTls() const
{
    int flag = 0;
    return m_mpv && mpvApi().get_property(m_mpv, "tls-verify", MPV_FORMAT_FLAG, &flag) >= 0
        && flag != 0;
}

MpvPlayer::~MpvPlayer()
{
    // A read waiting for the network gives up, so mpv's threads can end.
    delete m_http;
    m_http = nullptr;
    if (!m_mpv)
        return;
    // Both setters wait for a callback in progress, so none can reach a freed player.
    mpvApi().set_wakeup_callback(m_mpv, nullptr, nullptr);
    if (m_render) {
        mpvApi().render_context_set_update_callback(m_render, nullptr, nullptr);
        mpvApi().render_context_free(m_render);
    }
    mpvApi().terminate_destroy(m_mpv);
}

// Both callbacks come from mpv's threads: hand the work to the interface thread.
void MpvPlayer::onWakeup(void *ctx)
{
    auto *self = static_cast<MpvPlayer *>(ctx);
    if (!self->m_wakeQueued.exchange(true))
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->m_wakeQueued = false;
                self->drainEvents();
            },
            Qt::QueuedConnection);
}

void MpvPlayer::onRenderUpdate(void *ctx)
{
    auto *self = static_cast<MpvPlayer *>(ctx);
    if (!self->m_renderQueued.exchange(true))
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->m_renderQueued = false;
                self->renderFrame();
            },
            Qt::QueuedConnection);
}

void MpvPlayer::open(const QUrl &source, bool autoPlay)
{
    m_initialized = false;
    m_lastLog.clear();
    m_startPlaying = autoPlay;
    if (m_position || m_duration || m_buffered) {
        m_position = m_duration = m_buffered = 0;
        Q_EMIT progressChanged();
    }
    if (m_mpv && m_http) {
        // The file still open reads from the stream dropped below.
        const char *stop[] = { "stop", nullptr };
        mpvApi().command(m_mpv, stop);
    }
    delete m_http;
    m_http = nullptr;
    const QString scheme = source.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        m_http = new HttpClipStream(source, this);
        {
            std::lock_guard lock(m_httpSlot->mutex);
            m_httpSlot->current = m_http->state();
        }
        const QByteArray target = HttpPrefix + source.fileName().toUtf8();
        m_http->answered = [this, target] { load(target); };
        m_http->refused = [this](const QString &why) { failLater(why); };
        m_http->start();
        return;
    }
    const QByteArray target = mpvTarget(source);
    if (target.isEmpty()) {
        failLater(QStringLiteral("Địa chỉ video không hợp lệ"));
        return;
    }
    load(target);
}

void MpvPlayer::load(const QByteArray &target)
{
    try {
        makeCore();
    } catch (...) {
        failLater(vx::describeError(std::current_exception()));
        return;
    }
    mpvApi().set_property_string(m_mpv, "pause", m_startPlaying ? "no" : "yes");
    const char *cmd[] = { "loadfile", target.constData(), nullptr };
    if (int status = mpvApi().command(m_mpv, cmd); status < 0)
        failLater(QString::fromUtf8(mpvApi().error_string(status)));
}

void MpvPlayer::play()
{
    m_startPlaying = true;
    setProperty("pause", "no");
}

void MpvPlayer::pause()
{
    m_startPlaying = false;
    setProperty("pause", "yes");
}

void MpvPlayer::seek(qint64 positionMs)
{
    if (!m_mpv)
        return; // nothing open yet: playback starts at the beginning anyway
    const QByteArray seconds = QByteArray::number(double(positionMs) / 1000.0, 'f', 3);
    const char *cmd[] = { "seek", seconds.constData(), "absolute", nullptr };
    mpvApi().command_async(m_mpv, 0, cmd);
}

void MpvPlayer::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
    setProperty("volume", QByteArray::number(m_volume * 100.0, 'f', 1));
    setProperty("mute", m_volume <= 0.0 ? "yes" : "no");
    if (m_volume > 0.0 && m_muted) {
        // Made without sound: bring the audio track in now that it is wanted.
        m_muted = false;
        setProperty("aid", "auto");
    }
}

void MpvPlayer::setLooping(bool loop)
{
    m_loop = loop;
    setProperty("loop-file", loop ? "inf" : "no");
}

// Before the core exists the members hold what is wanted; makeCore applies it.
void MpvPlayer::setProperty(const char *name, const QByteArray &value)
{
    if (!m_mpv)
        return;
    const char *text = value.constData();
    mpvApi().set_property_async(m_mpv, 0, name, MPV_FORMAT_STRING, &text);
}

void MpvPlayer::failLater(const QString &error)
{
    QTimer::singleShot(0, this, [this, error] { Q_EMIT failed(error); });
}

void MpvPlayer::drainEvents()
{
    QPointer<MpvPlayer> self(this);
    while (self && m_mpv) {
        mpv_event *event = mpvApi().wait_event(m_mpv, 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return;
        case MPV_EVENT_FILE_LOADED:
            m_initialized = true;
            Q_EMIT opened();
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                m_initialized = false;
                QString error = QString::fromUtf8(mpvApi().error_string(end->error));
                // mpv's own line says why (refused, not found); leave out those that
                // repeat the address, which is not ours to print.
                if (!m_lastLog.isEmpty() && !m_lastLog.contains(QLatin1String("://")))
                    error += QLatin1String(": ") + m_lastLog;
                Q_EMIT failed(error);
            }
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE:
            handleProperty(*static_cast<mpv_event_property *>(event->data));
            break;
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *msg = static_cast<mpv_event_log_message *>(event->data);
            m_lastLog = QString::fromUtf8(msg->text).trimmed();
            qCDebug(lcMpv).noquote() << msg->prefix << m_lastLog;
            break;
        }
        default:
            break;
        }
    }
}

void MpvPlayer::handleProperty(const mpv_event_property &property)
{
    const bool present = property.format != MPV_FORMAT_NONE && property.data;
    const char *name = property.name;
    if (std::strcmp(name, "eof-reached") == 0) {
        const bool eof = present && *static_cast<int *>(property.data) != 0;
        if (eof != m_eof) {
            m_eof = eof;
            Q_EMIT endOfFileChanged(eof);
        }
    } else if (std::strcmp(name, "pause") == 0) {
        const bool paused = !present || *static_cast<int *>(property.data) != 0;
        if (paused != m_paused) {
            m_paused = paused;
            Q_EMIT playingChanged(!paused);
        }
    } else if (qint64 *target = std::strcmp(name, "time-pos") == 0 ? &m_position
                   : std::strcmp(name, "duration") == 0           ? &m_duration
                   : std::strcmp(name, "demuxer-cache-time") == 0 ? &m_buffered
                                                                  : nullptr) {
        const double seconds = present && property.format == MPV_FORMAT_DOUBLE
            ? *static_cast<double *>(property.data)
            : 0.0;
        const qint64 ms = std::isfinite(seconds) && seconds > 0 ? qint64(seconds * 1000.0 + 0.5) : 0;
        if (ms != *target) {
            *target = ms;
            Q_EMIT progressChanged();
        }
    } else if (std::strcmp(name, "dwidth") == 0 || std::strcmp(name, "dheight") == 0) {
        const int value = present ? int(*static_cast<int64_t *>(property.data)) : 0;
        QSize size = m_size;
        if (name[1] == 'w')
            size.setWidth(value);
        else
            size.setHeight(value);
        if (size != m_size) {
            m_size = size;
            if (!size.isEmpty())
                Q_EMIT videoSizeChanged(size);
        }
    }
}

QSize MpvPlayer::renderSize()
{
    if (m_size.isEmpty()) {
        // The first frame can come before the size change is delivered.
        int64_t w = 0, h = 0;
        mpvApi().get_property(m_mpv, "dwidth", MPV_FORMAT_INT64, &w);
        mpvApi().get_property(m_mpv, "dheight", MPV_FORMAT_INT64, &h);
        m_size = QSize(int(w), int(h));
    }
    QSize size = m_size;
    if (size.width() > MaxRenderWidth || size.height() > MaxRenderHeight)
        size = size.scaled(MaxRenderWidth, MaxRenderHeight, Qt::KeepAspectRatio);
    return size;
}

void MpvPlayer::renderFrame()
{
    if (!m_render || !(mpvApi().render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME))
        return;
    const QSize known = m_size;
    const QSize size = renderSize();
    if (size.isEmpty())
        return;
    if (m_size != known) {
        QPointer<MpvPlayer> self(this);
        Q_EMIT videoSizeChanged(m_size);
        if (!self)
            return;
    }
    // Drawn into the last frame's buffer unless a copy of it is still held
    // elsewhere: one picture's memory per player, not a new block every frame.
    QImage image = m_frame.size() == size ? std::move(m_frame) : QImage(size, QImage::Format_RGB32);
    int dims[2] = { size.width(), size.height() };
    size_t stride = size_t(image.bytesPerLine());
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    char format[] = "bgr0"; // bytes B, G, R, x: the 0xffRRGGBB words of Format_RGB32
#else
    char format[] = "0rgb";
#endif
    mpv_render_param params[] = { { MPV_RENDER_PARAM_SW_SIZE, dims },
        { MPV_RENDER_PARAM_SW_FORMAT, format }, { MPV_RENDER_PARAM_SW_STRIDE, &stride },
        { MPV_RENDER_PARAM_SW_POINTER, image.bits() }, { MPV_RENDER_PARAM_INVALID, nullptr } };
    if (mpvApi().render_context_render(m_render, params) < 0) {
        m_frame = std::move(image);
        return;
    }
    // The padding byte is left undefined; Format_RGB32 wants it opaque.
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] |= 0xff000000u;
    }
    m_frame = std::move(image);
    Q_EMIT frameReady();
}

} // namespace vx::platform
