// Yardstick of the sign-in screen's memory: the same video library used
// barely. One window whose only content is an mpv software-render surface
// playing a local clip, muted and looping, with the options the program gives
// its players (two decoder threads, an 8 MiB demuxer cache, no hardware
// decoding), shown maximised.
//
//   bare_player CLIP
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QWidget>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <mpv/client.h>
#include <mpv/render.h>

namespace {

// A frame passes through three steps: mpv calls onUpdate, which queues render on the widget's
// thread; render draws into a new image and keeps it as m_frame; paintEvent then scales that image
// to the widget.
class Surface : public QWidget {
public:
    explicit Surface(const char *clip)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // mpv requires the C numeric locale, and QApplication has by now set the locale from the
        // environment, so it is put back before mpv_create.
        std::setlocale(LC_NUMERIC, "C");
        m_mpv = mpv_create();
        for (auto [name, value] : { std::pair { "vo", "libmpv" }, { "aid", "no" }, { "mute", "yes" },
                 { "loop-file", "inf" }, { "hwdec", "no" }, { "vd-lavc-threads", "2" },
                 { "demuxer-max-bytes", "8MiB" }, { "demuxer-max-back-bytes", "2MiB" },
                 { "ytdl", "no" }, { "load-scripts", "no" }, { "load-stats-overlay", "no" },
                 { "load-osd-console", "no" }, { "load-auto-profiles", "no" }, { "osc", "no" },
                 { "terminal", "no" } })
            mpv_set_option_string(m_mpv, name, value);
        if (mpv_initialize(m_mpv) < 0) {
            std::fprintf(stderr, "bare_player: mpv did not start\n");
            std::exit(1);
        }
        mpv_render_param params[]
            = { { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW) },
                  { MPV_RENDER_PARAM_INVALID, nullptr } };
        if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
            std::fprintf(stderr, "bare_player: no render context\n");
            std::exit(1);
        }
        // Registered before the clip is loaded, so the update for its first frame is not missed.
        mpv_render_context_set_update_callback(m_render, &Surface::onUpdate, this);
        const char *cmd[] = { "loadfile", clip, nullptr };
        mpv_command(m_mpv, cmd);
    }

    ~Surface() override
    {
        // The order matters: first no more callbacks into this object, then the render context,
        // and the player last, since the context must be freed before its player.
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        mpv_render_context_free(m_render);
        mpv_terminate_destroy(m_mpv);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull())
            return;
        // Fills the whole widget and cuts off what sticks out. A 1920x1080 frame in a 1000x1000
        // widget becomes 1777x1000 and is drawn from x = -388.
        const QSize scaled = m_frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint((width() - scaled.width()) / 2,
                                    (height() - scaled.height()) / 2),
                              scaled),
            m_frame);
    }

private:
    static void onUpdate(void *ctx)
    {
        auto *self = static_cast<Surface *>(ctx);
        // mpv may call this from its own threads and forbids calls to its API in here, so the work
        // is queued. While one call is waiting, further updates add none.
        if (!self->m_queued.exchange(true))
            QMetaObject::invokeMethod(self, [self] { self->render(); }, Qt::QueuedConnection);
    }

    void render()
    {
        // Cleared before the update is read: one that arrives during the drawing then queues
        // another call and is not lost.
        m_queued = false;
        if (!(mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME))
            return;
        int64_t w = 0, h = 0;
        mpv_get_property(m_mpv, "dwidth", MPV_FORMAT_INT64, &w);
        mpv_get_property(m_mpv, "dheight", MPV_FORMAT_INT64, &h);
        // Both sizes stay 0 while the video's size is not yet known, and there is nothing to draw.
        if (w <= 0 || h <= 0)
            return;
        QImage image(int(w), int(h), QImage::Format_RGB32);
        int dims[2] = { int(w), int(h) };
        // Lines are passed with the image's own length in bytes. On a little-endian machine
        // Format_RGB32 lies in memory as blue, green, red and an unused byte, which is what bgr0
        // asks for.
        size_t stride = size_t(image.bytesPerLine());
        char format[] = "bgr0";
        mpv_render_param params[] = { { MPV_RENDER_PARAM_SW_SIZE, dims },
            { MPV_RENDER_PARAM_SW_FORMAT, format }, { MPV_RENDER_PARAM_SW_STRIDE, &stride },
            { MPV_RENDER_PARAM_SW_POINTER, image.bits() }, { MPV_RENDER_PARAM_INVALID, nullptr } };
        // On failure the previous frame stays on show.
        if (mpv_render_context_render(m_render, params) < 0)
            return;
        m_frame = std::move(image);
        update();
    }

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    std::atomic<bool> m_queued { false };
    QImage m_frame;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_player CLIP\n");
        return 2;
    }
    QApplication app(argc, argv);
    QMainWindow window;
    // The window takes ownership of the surface and is destroyed before the application, so the
    // player is shut down while Qt is still up.
    window.setCentralWidget(new Surface(argv[1]));
    window.showMaximized();
    return app.exec();
}
