/*
 * Provides the input filter, icons and progress spinner used by the sign-in forms. The filter is a
 * validator that rewrites the text instead of refusing it, so a paste with a few forbidden
 * characters keeps the rest. The icons are painted in code on a shared 48 by 48 canvas, and the
 * spinner turns by a timer tied to its visibility.
 */
#include "shell/sign_in_widgets.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "shell/video_background.h"

namespace vx::signin {

FilteringValidator::FilteringValidator(const QString &allowedCharacter, int maxLength, QObject *parent)
    : QValidator(parent),
      m_allowed(QRegularExpression::anchoredPattern(allowedCharacter)),
      m_maxLength(maxLength)
{
}

// Removes forbidden characters and surplus length in place and reports Acceptable, so the field
// takes the corrected text. The cursor moves back by one for each character dropped before it.
QValidator::State FilteringValidator::validate(QString &input, int &pos) const
{
    QString kept;
    kept.reserve(input.size());
    int cursor = pos;
    for (int i = 0; i < input.size(); ++i) {
        // Characters are tested one at a time against an anchored pattern, so the pattern has to
        // describe a single character.
        if (m_allowed.match(QStringView(input).mid(i, 1)).hasMatch())
            kept.append(input.at(i));
        else if (i < pos)
            --cursor;
    }
    // Surplus is taken from just before the cursor, where new input lands, and any remainder from
    // the end. With a limit of 5, typing x into "abcde" after b gives "abxcde" and cursor 3; one
    // character goes at index 2, leaving "abcde" and cursor 2.
    if (kept.size() > m_maxLength) {
        const int excess = int(kept.size()) - m_maxLength;
        const int before = qMin(excess, cursor);
        kept.remove(cursor - before, before);
        cursor -= before;
        kept.truncate(m_maxLength);
    }
    input = kept;
    pos = qBound(0, cursor, int(input.size()));
    return Acceptable;
}

void FilteringValidator::fixup(QString &input) const
{
    // With the cursor at the end, surplus is cut from the tail.
    int pos = int(input.size());
    validate(input, pos);
}

void applyFilter(QLineEdit *field, const char *allowedCharacter, int maxLength)
{
    // setValidator() does not take ownership, so the field is made the parent.
    field->setValidator(new FilteringValidator(QString::fromLatin1(allowedCharacter), maxLength, field));
}

namespace {
QPixmap canvas()
{
    QPixmap pixmap(48, 48);
    // A new pixmap has undefined contents until filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}
const QColor IconColour(0x45, 0x5A, 0x64);
} // namespace

QIcon personIcon()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(IconColour);
    p.drawEllipse(QRectF(16, 6, 16, 16));
    QPainterPath body;
    body.moveTo(8, 42);
    body.cubicTo(8, 26, 40, 26, 40, 42);
    body.closeSubpath();
    p.drawPath(body);
    return QIcon(pixmap);
}

QIcon lockIcon()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(IconColour, 4));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: 180 * 16 draws the upper half of the ellipse, ending
    // at y = 18, where the two straight legs begin.
    p.drawArc(QRectF(14, 6, 20, 24), 0, 180 * 16);
    p.drawLine(QPointF(14, 18), QPointF(14, 22));
    p.drawLine(QPointF(34, 18), QPointF(34, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(IconColour);
    p.drawRoundedRect(QRectF(9, 21, 30, 22), 3, 3);
    return QIcon(pixmap);
}

QIcon keyboardHideIcon()
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(IconColour, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 6, 38, 24), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(IconColour);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            p.drawRect(QRectF(10 + col * 6.4, 11 + row * 6, 3.5, 3.5));
    p.drawRect(QRectF(15, 23, 18, 3));
    QPainterPath arrow;
    arrow.moveTo(16, 35);
    arrow.lineTo(32, 35);
    arrow.lineTo(24, 44);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return QIcon(pixmap);
}

BusyIndicator::BusyIndicator(QWidget *parent, QColor colour)
    : QWidget(parent), m_timer(new QTimer(this)), m_colour(colour)
{
    setObjectName(QStringLiteral("progressIndicator"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 12 degrees every 40 ms makes 30 steps, or 1.2 seconds, per turn.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_colour, 4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    // Positive angles run counter-clockwise, so the negated start turns the arc clockwise.
    p.drawArc(area, -m_angle * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Ticking only while shown spares a hidden spinner the repeated wake-ups.
    m_timer->start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

QWidget *videoBackground(QWidget *child) { return new VideoBackground(child); }

} // namespace vx::signin
