// Draws the news panel's packaged pictures into assets/: logo3.png (the
// group's round logo, shown for a post without a logo of its own) and
// avatar.png (the neutral head of a comment's writer).
//   clang++-19 -std=c++20 -fPIC tools/assets/make_news_images.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/mknewsimages && QT_QPA_PLATFORM=offscreen /tmp/mknewsimages assets
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

QImage logo()
{
    constexpr int Size = 128;
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, Size, Size);
    fill.setColorAt(0, QColor(0x0D, 0x47, 0xA1));
    fill.setColorAt(1, QColor(0x42, 0xA5, 0xF5));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(2, 2, Size - 4, Size - 4));
    // A "V" and an "X" drawn as strokes.
    QPen pen(Qt::white, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath v;
    v.moveTo(24, 40);
    v.lineTo(44, 88);
    v.lineTo(64, 40);
    p.drawPath(v);
    p.drawLine(QPointF(74, 40), QPointF(104, 88));
    p.drawLine(QPointF(104, 40), QPointF(74, 88));
    return image;
}

QImage avatar()
{
    constexpr int Size = 96;
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCF, 0xD8, 0xDC));
    p.drawEllipse(QRectF(0, 0, Size, Size));
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, Size, Size));
    p.setClipPath(clip);
    p.setBrush(QColor(0x78, 0x90, 0x9C));
    p.drawEllipse(QRectF(31, 18, 34, 34));
    p.drawEllipse(QRectF(14, 58, 68, 60));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
    const bool ok = logo().save(folder + QStringLiteral("/logo3.png")) && avatar().save(folder + QStringLiteral("/avatar.png"));
    if (!ok)
        std::fprintf(stderr, "could not write into %s\n", qPrintable(folder));
    return ok ? 0 : 1;
}
