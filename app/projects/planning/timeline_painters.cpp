/*
 * Paints the timeline's hour scale, lane grid and star marks in local coordinates, from the origin
 * to the size passed in, so a caller moves the painter first. The scale and the grid both spread
 * 24 hours evenly over the width, and their lines meet only if they are given the same width. The
 * star goes from corner points to a path, which is filled, outlined and then covered by a blurred
 * shade. Each paint() saves the painter's state and restores it.
 */
#include "projects/planning/timeline_painters.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

namespace vx::planning {

namespace {

const QColor TimelineScaleGrey(0x75, 0x75, 0x75);
const QColor TimelineHourLine(0xBD, 0xBD, 0xBD);
const QColor TimelineHalfHourLine(0xE0, 0xE0, 0xE0);

// A gaussian blur (sigma 1) of an image's alpha, for the star's soft shade.
QImage timelineBlurred(const QImage &source)
{
    // Three sigmas on each side; the next weight out would be only about 0.0003 of the centre one.
    constexpr double Sigma = 1.0;
    constexpr int Radius = 3;
    double kernel[2 * Radius + 1];
    double sum = 0;
    for (int i = -Radius; i <= Radius; ++i)
        sum += kernel[i + Radius] = std::exp(-(i * i) / (2 * Sigma * Sigma));
    // Scaled to a sum of 1, so an area of even alpha keeps its value and results stay within 0 to
    // 255.
    for (double &k : kernel)
        k /= sum;
    const int w = source.width();
    const int h = source.height();
    std::vector<double> alpha(size_t(w) * h), pass(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(source.pixel(x, y));
    // First the rows, then the columns of that result. A gaussian splits this way, so a pixel
    // takes 7 + 7 samples and not 49.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            // Past the edge the border pixel is repeated, so the shade does not fade merely
            // because the image ends.
            for (int i = -Radius; i <= Radius; ++i)
                v += kernel[i + Radius] * alpha[size_t(y) * w + std::clamp(x + i, 0, w - 1)];
            pass[size_t(y) * w + x] = v;
        }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -Radius; i <= Radius; ++i)
                v += kernel[i + Radius] * pass[size_t(std::clamp(y + i, 0, h - 1)) * w + x];
            out.setPixel(x, y, qPremultiply(qRgba(0, 0, 0, int(std::lround(v)))));
        }
    return out;
}

} // namespace

QList<int> TimeScalePainter::hours() const
{
    QList<int> out;
    // Both steps divide 24, so the loop ends exactly on it: 13 hours with step 2, 25 with step 1.
    for (int hour = 0; hour <= 24; hour += stepHours())
        out << hour;
    return out;
}

QString TimeScalePainter::label(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

QPointF TimeScalePainter::labelTopLeft(int hour, QSizeF size, double labelWidth)
{
    // With width 1200, height 40 and a 30 px label, hour 6 gives (285, 10). Hour 0 gives x = -15,
    // so the first label reaches left of the origin and the last one past the width.
    return { hourX(hour, size.width()) - labelWidth / 2, size.height() - 30 };
}

void TimeScalePainter::paint(QPainter &painter, QSizeF size) const
{
    painter.save();
    QFont font = painter.font();
    // Kept at 1 or more because Qt takes only pixel sizes above zero. Zoom 0.85 gives 8.5, rounded
    // to 9; from zoom 1.4 the size stays 14.
    font.setPixelSize(std::max(1, int(std::lround(fontPixelSize()))));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (int hour : hours()) {
        const double x = hourX(hour, size.width());
        painter.setPen(QPen(TimelineScaleGrey, 1));
        painter.drawLine(QPointF(x, size.height() - 10), QPointF(x, size.height()));
        const QString text = label(hour);
        const QPointF topLeft = labelTopLeft(hour, size, metrics.horizontalAdvance(text));
        // Drawing at a point sets the baseline, so the ascent is added to bring the text's top to
        // topLeft.
        painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
    }
    painter.restore();
}

QList<double> GridPainter::hourLines(double width)
{
    QList<double> out;
    for (int i = 0; i <= 24; ++i)
        out << i / 24.0 * width;
    return out;
}

QList<double> GridPainter::halfHourLines(double width) const
{
    QList<double> out;
    if (m_zoom > 1.5)
        for (int i = 0; i < 24; ++i)
            out << (i + 0.5) / 24.0 * width;
    return out;
}

void GridPainter::paint(QPainter &painter, QSizeF size) const
{
    painter.save();
    painter.setPen(QPen(TimelineHourLine, 0.5));
    for (double x : hourLines(size.width()))
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    painter.setPen(QPen(TimelineHalfHourLine, 0.3));
    for (double x : halfHourLines(size.width()))
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    painter.restore();
}

QList<QPointF> StarPainter::points(QSizeF size)
{
    // Two pixels short of the edge, which leaves room for the white outline. A 24 px box has radii
    // 10 and 4, and its top tip lies at (12, 2).
    const double outer = size.width() / 2 - 2;
    const double inner = outer * 0.4;
    const QPointF centre(size.width() / 2, size.height() / 2);
    QList<QPointF> out;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        // Steps of 36 degrees from straight up; as y grows downwards, a growing angle runs
        // clockwise.
        const double angle = i * M_PI / 5 - M_PI / 2;
        out << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return out;
}

QPainterPath StarPainter::path(QSizeF size)
{
    const QList<QPointF> corners = points(size);
    QPainterPath out(corners.first());
    for (int i = 1; i < corners.size(); ++i)
        out.lineTo(corners[i]);
    out.closeSubpath();
    return out;
}

void StarPainter::paint(QPainter &painter, QSizeF size) const
{
    const QPainterPath star = path(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(star, m_fill);
    painter.strokePath(star, QPen(Qt::white, 1));
    // The soft shade: the star in black at alpha 0x42, blurred, over the star.
    const int w = std::max(1, int(std::ceil(size.width())));
    // At least 1, like w, because an image with a zero side is null and cannot be painted on.
    const int h = std::max(1, int(std::ceil(size.height())));
    QImage shape(w, h, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // The block ends this painter before the blur reads the image.
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(star, QColor(0, 0, 0, 0x42));
    }
    painter.drawImage(QPointF(0, 0), timelineBlurred(shape));
    painter.restore();
}

} // namespace vx::planning
