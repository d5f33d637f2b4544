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
        m_spin = (m_spin + 12) % 360;
        update();
    });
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
    QImage image;
    try {
        image = co_await vx::ui::ImageLoader::load(
            address, [self, generation](qint64 got, qint64 total) {
                if (!self || self->m_generation != generation)
                    return;
                self->m_fraction = total > 0 ? double(got) / double(total) : -1;
                self->update();
            });
    } catch (const std::exception &) {
        image = QImage();
    }
    if (!self || m_generation != generation)
        co_return;
    m_image = image;
    setState(image.isNull() ? State::Failed : State::Loaded);
}

void SupervisionPhoto::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath clip;
    clip.addRoundedRect(r, m_radius, m_radius);
    p.setClipPath(clip);
    if (m_state == State::Loaded) {
        vx::ui::drawFitted(p, m_image, r, vx::ui::RemoteImageView::Fit::Cover);
        return;
    }
    if (m_state == State::Loading) {
        const QRectF ring(r.center().x() - 18, r.center().y() - 18, 36, 36);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 4));
        p.drawEllipse(ring);
        p.setPen(QPen(QColor(0x1E, 0x88, 0xE5), 4, Qt::SolidLine, Qt::RoundCap));
        if (m_fraction >= 0)
            p.drawArc(ring, 90 * 16, -int(m_fraction * 360 * 16));
        else
            p.drawArc(ring, -m_spin * 16, 90 * 16);
        return;
    }
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    if (m_state == State::Failed) {
        // A broken-picture mark.
        const QPointF c = r.center();
        p.setPen(QPen(QColor(0x75, 0x75, 0x75), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(c.x() - 22, c.y() - 18, 44, 36), 4, 4);
        p.drawLine(QPointF(c.x() - 14, c.y() + 10), QPointF(c.x() - 2, c.y() - 4));
        p.drawLine(QPointF(c.x() - 2, c.y() - 4), QPointF(c.x() + 14, c.y() + 10));
        p.drawLine(QPointF(c.x() - 26, c.y() + 24), QPointF(c.x() + 26, c.y() - 24));
    } else if (!m_emptyText.isEmpty()) {
        p.setPen(QColor(0x61, 0x61, 0x61));
        p.drawText(r, Qt::AlignCenter, m_emptyText);
    }
}
