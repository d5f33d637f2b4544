// Draws the Work-tab launcher's item icons into assets/: one rounded
// tile per icon name, coloured by item kind, with a white glyph or initials,
// in the style of our logo (assets/logo.png).
//   clang++-19 -std=c++20 -fPIC tools/assets/make_launcher_icons.cpp $(pkg-config --cflags --libs Qt6Gui)
//   \
//       -o /tmp/mkicons && QT_QPA_PLATFORM=offscreen /tmp/mkicons assets
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Renders a set of square PNG tiles, each a rounded gradient background with a white symbol or
// short text on top. main walks a table that pairs a file name and two colours with a drawing
// function, tile paints the background and then calls that function on the same painter, and main
// saves the result. The drawing functions find the painter with no pen and the gradient still set
// as brush, so each sets the pen or brush it needs. Their coordinates are written for a 64 pixel
// square centred on (32, 32), so changing Size alone would leave the symbols off centre.
constexpr int Size = 64;
const QColor White(255, 255, 255);

using Glyph = std::function<void(QPainter &)>;

QPen stroke(qreal width)
{
    return QPen(White, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Returns a drawing function that keeps only the pointer to the text, so the text must outlive it;
// the table passes string literals, which do. pixelSize is in image pixels and does not depend on
// screen resolution.
Glyph initials(const char *text, int pixelSize)
{
    return [text, pixelSize](QPainter &p) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(pixelSize);
        p.setFont(font);
        p.setPen(White);
        p.drawText(QRectF(0, 0, Size, Size), Qt::AlignCenter, QString::fromUtf8(text));
    };
}

void clockFace(QPainter &p)
{
    p.setPen(stroke(4.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 32), 17, 17);
    p.drawLine(QPointF(32, 32), QPointF(32, 21));
    p.drawLine(QPointF(32, 32), QPointF(40, 36));
}

void building(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawRoundedRect(QRectF(18, 14, 28, 36), 3, 3);
    p.setBrush(QColor(0, 0, 0, 70));
    // Nine windows on an 8 pixel pitch: the columns start at x 22, 30 and 38, the rows at y 19, 27
    // and 35. The translucent black darkens the white wall to grey.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(22 + col * 8, 19 + row * 8, 4.5, 4.5));
    p.drawRect(QRectF(29, 42, 6, 8));
}

void sparkle(QPainter &p)
{
    // Joins four tips at distance r with curves whose control point is the centre, which pulls the
    // sides inwards and leaves thin points. With c (28, 35) and r 17 the top tip is at (28, 18).
    auto star = [&](QPointF c, qreal r) {
        QPainterPath path;
        path.moveTo(c.x(), c.y() - r);
        path.quadTo(c, QPointF(c.x() + r, c.y()));
        path.quadTo(c, QPointF(c.x(), c.y() + r));
        path.quadTo(c, QPointF(c.x() - r, c.y()));
        path.quadTo(c, QPointF(c.x(), c.y() - r));
        p.drawPath(path);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    star(QPointF(28, 35), 17);
    star(QPointF(45, 19), 8);
}

void document(QPainter &p)
{
    QPainterPath page;
    page.moveTo(20, 12);
    page.lineTo(37, 12);
    // The slanted edge from (37, 12) to (45, 20) cuts off the top right corner, like a folded
    // page.
    page.lineTo(45, 20);
    page.lineTo(45, 52);
    page.lineTo(20, 52);
    page.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawPath(page);
    p.setPen(QPen(QColor(0, 0, 0, 80), 3, Qt::SolidLine, Qt::RoundCap));
    for (int y : { 26, 33, 40 })
        p.drawLine(QPointF(25, y), QPointF(40, y));
    p.drawLine(QPointF(25, 47), QPointF(33, 47));
}

// Like initials, the returned function holds the bare pointer, so the text must stay alive as long
// as it does.
Glyph bubble(const char *text)
{
    return [text](QPainter &p) {
        QPainterPath path;
        path.addRoundedRect(QRectF(11, 14, 42, 30), 12, 12);
        QPainterPath tail;
        tail.moveTo(20, 40);
        tail.lineTo(16, 52);
        tail.lineTo(30, 42);
        tail.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(White);
        // The tail starts inside the balloon, and the union merges both into one outline. Putting
        // the two shapes in one path under the default odd-even fill would leave a hole where they
        // overlap.
        p.drawPath(path.united(tail));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(15);
        p.setFont(font);
        p.setPen(QColor(0, 0, 0, 150));
        // Centred in the balloon's own rectangle rather than the tile, so the tail does not shift
        // the text.
        p.drawText(QRectF(11, 14, 42, 30), Qt::AlignCenter, QString::fromUtf8(text));
    };
}

void chain(QPainter &p)
{
    p.setPen(stroke(5));
    p.setBrush(Qt::NoBrush);
    // Moves the origin to the tile's centre before turning, so the links rotate about the middle
    // and can be laid out along a level axis. They span x -21 to 3 and -3 to 21, so they overlap
    // by 6 pixels.
    p.translate(32, 32);
    p.rotate(-45);
    p.drawRoundedRect(QRectF(-21, -7, 24, 14), 7, 7);
    p.drawRoundedRect(QRectF(-3, -7, 24, 14), 7, 7);
    // Restores the identity, which is what tile starts with, so later drawing on this painter
    // would not be turned.
    p.resetTransform();
}

void play(QPainter &p)
{
    QPainterPath triangle;
    triangle.moveTo(25, 19);
    triangle.lineTo(46, 32);
    triangle.lineTo(25, 45);
    triangle.closeSubpath();
    // The outline with round joins softens the triangle's corners and widens it by 1.5 pixels on
    // each side.
    p.setPen(stroke(3));
    p.setBrush(White);
    p.drawPath(triangle);
}

void screenPlay(QPainter &p)
{
    p.setPen(stroke(4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(13, 16, 38, 26), 4, 4);
    p.drawLine(QPointF(25, 49), QPointF(39, 49));
    QPainterPath triangle;
    triangle.moveTo(28, 23);
    triangle.lineTo(38, 29);
    triangle.lineTo(28, 35);
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawPath(triangle);
}

void envelope(QPainter &p)
{
    p.setPen(stroke(4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(13, 19, 38, 27), 4, 4);
    p.drawPolyline(QPolygonF({ QPointF(15, 22), QPointF(32, 35), QPointF(49, 22) }));
}

void bars(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    // The tops differ but all three bars end at y 50 (34 + 16, 22 + 28, 28 + 22), so they stand
    // level on the base line drawn below.
    p.drawRoundedRect(QRectF(16, 34, 8, 16), 2, 2);
    p.drawRoundedRect(QRectF(28, 22, 8, 28), 2, 2);
    p.drawRoundedRect(QRectF(40, 28, 8, 22), 2, 2);
    p.setPen(stroke(3));
    p.drawLine(QPointF(13, 52), QPointF(51, 52));
}

void wrench(QPainter &p)
{
    p.translate(32, 32);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    // The handle starts at y -6, inside the head, whose lower edge is at y -1, so the two join
    // without a gap.
    p.drawRoundedRect(QRectF(-4, -6, 8, 28), 4, 4);
    QPainterPath head;
    head.addEllipse(QPointF(0, -12), 11, 11);
    QPainterPath notch;
    // The slot runs from above the head down to its centre at y -12. Cutting it out of the path,
    // instead of painting over it, lets the gradient show through the jaws.
    notch.addRect(QRectF(-4, -26, 8, 14));
    p.drawPath(head.subtracted(notch));
    p.resetTransform();
}

void note(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawEllipse(QPointF(25, 43), 8, 7);
    p.drawRect(QRectF(29, 14, 5, 30));
    QPainterPath flag;
    // The flag starts at x 34, the right edge of the stem (29 + 5), so it hangs on without a seam.
    flag.moveTo(34, 14);
    flag.cubicTo(36, 22, 44, 22, 46, 27);
    flag.lineTo(46, 21);
    flag.cubicTo(42, 17, 37, 17, 34, 14);
    p.drawPath(flag);
}

void globe(QPainter &p)
{
    p.setPen(stroke(3.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 32), 18, 18);
    p.drawEllipse(QPointF(32, 32), 8, 18);
    p.drawLine(QPointF(14, 32), QPointF(50, 32));
    // The circle is about 15.6 pixels wide on either side of the centre at 9 pixels above or below
    // it, so lines reaching 15 each way end just inside the ring.
    p.drawLine(QPointF(17, 23), QPointF(47, 23));
    p.drawLine(QPointF(17, 41), QPointF(47, 41));
}

struct Icon {
    const char *file;
    // The gradient runs diagonally, so top colours the upper left corner and bottom the lower
    // right one.
    QColor top, bottom;
    Glyph glyph;
};

// Paints the background first and the glyph over it. The glyph must hold a function, because
// calling an empty std::function throws.
QImage tile(const Icon &icon)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the area outside the rounded corners is never
    // painted, so it has to be cleared here.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient fill(0, 0, Size, Size);
    fill.setColorAt(0, icon.top);
    fill.setColorAt(1, icon.bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, Size - 4, Size - 4), 14, 14);
    icon.glyph(p);
    // The painter must let go of the image before it is handed back.
    p.end();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a running QGuiApplication, and the text glyphs draw with one.
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    const Icon icons[] = {
        { "timelogo.png", QColor(0x26, 0xA6, 0x9A), QColor(0x00, 0x69, 0x5C), clockFace },
        { "hotellogo.png", QColor(0xFF, 0xA7, 0x26), QColor(0xEF, 0x6C, 0x00), building },
        { "logobrisko.png", QColor(0x29, 0xB6, 0xF6), QColor(0x02, 0x77, 0xBD), sparkle },
        { "hopdonglogo.png", QColor(0x5C, 0x6B, 0xC0), QColor(0x28, 0x35, 0x93), document },
        { "zaloviplogo.png", QColor(0x1E, 0x88, 0xE5), QColor(0x0D, 0x47, 0xA1), bubble("OA") },
        { "linklogo.png", QColor(0xAB, 0x47, 0xBC), QColor(0x6A, 0x1B, 0x9A), chain },
        { "logoonline.png", QColor(0x66, 0xBB, 0x6A), QColor(0x2E, 0x7D, 0x32), screenPlay },
        { "emaillogo.png", QColor(0xEF, 0x53, 0x50), QColor(0xC6, 0x28, 0x28), envelope },
        { "dblogo.png", QColor(0x54, 0x6E, 0x7A), QColor(0x26, 0x32, 0x38), bars },
        { "logokt.png", QColor(0xFF, 0xCA, 0x28), QColor(0xF5, 0x7F, 0x17), wrench },
        { "zalologo.png", QColor(0x42, 0xA5, 0xF5), QColor(0x15, 0x65, 0xC0), bubble("Za") },
        { "fblogo.png", QColor(0x3F, 0x51, 0xB5), QColor(0x1A, 0x23, 0x7E), initials("Fb", 26) },
        { "tiktoklogo.png", QColor(0x42, 0x42, 0x42), QColor(0x10, 0x10, 0x10), note },
        { "weblogo.png", QColor(0x26, 0xC6, 0xDA), QColor(0x00, 0x83, 0x8F), globe },
        { "iglogo.png", QColor(0xEC, 0x40, 0x7A), QColor(0xAD, 0x14, 0x57), initials("Ig", 26) },
        { "ytlogo.png", QColor(0xF4, 0x43, 0x36), QColor(0xB7, 0x1C, 0x1C), play },
    };
    int failures = 0;
    for (const Icon &icon : icons) {
        const QString file = QDir(out).filePath(QString::fromLatin1(icon.file));
        // PNG is lossless, so the low quality value only asks for stronger compression.
        if (!tile(icon).save(file, "PNG", 9)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            // A failed file does not stop the loop: the others are still written, and the exit
            // code reports that at least one is missing.
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
