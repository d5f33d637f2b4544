// Draws the assistant's picture into assets/iconAI.png: a round violet-to-blue
// face with two eyes, a smile and a spark, in the style of our logo.
//   clang++-19 -std=c++20 -fPIC tools/assets/make_ai_icon.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/mkaiicon && QT_QPA_PLATFORM=offscreen /tmp/mkaiicon assets
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
    constexpr int Size = 128;
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient fill(0, 0, Size, Size);
    fill.setColorAt(0, QColor(0x6A, 0x3D, 0xE8));
    fill.setColorAt(1, QColor(0x2F, 0x9B, 0xF0));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(4, 4, Size - 8, Size - 8));

    // The face plate.
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(26, 38, 76, 56), 22, 22);
    // Eyes.
    p.setBrush(QColor(0x2A, 0x21, 0x60));
    p.drawEllipse(QRectF(42, 55, 14, 16));
    p.drawEllipse(QRectF(72, 55, 14, 16));
    // Smile.
    QPen smile(QColor(0x2A, 0x21, 0x60), 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(smile);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(50, 62, 28, 20), 200 * 16, 140 * 16);
    // Antenna with a spark.
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(64, 38), QPointF(64, 24));
    QPainterPath spark;
    const QPointF c(64, 18);
    spark.moveTo(c + QPointF(0, -10));
    spark.quadTo(c, c + QPointF(10, 0));
    spark.quadTo(c, c + QPointF(0, 10));
    spark.quadTo(c, c + QPointF(-10, 0));
    spark.quadTo(c, c + QPointF(0, -10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    p.drawPath(spark);
    p.end();

    const QString path = QDir(folder).filePath(QStringLiteral("iconAI.png"));
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
