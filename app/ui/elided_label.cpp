/*
 * Wraps and paints its text itself. lines() decides the breaks for measuring and for painting
 * alike: heightForWidth counts its result and paintEvent draws it, so the height asked for fits
 * what is drawn at that width. A new text therefore asks for a new layout, while a new alignment
 * only repaints, since it moves no break.
 */
#include "ui/elided_label.h"

#include <QPainter>
#include <QTextLayout>

namespace vx::ui {

ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(qMax(1, maxLines))
{
    // The text is painted, not held by a child label, so assistive tools learn it from this name.
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped because paintEvent centres each line in its own row.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QStringList ElidedLabel::lines(int width) const
{
    width = qMax(1, width);
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just its own part, so that
        // elidedText sees whether anything is left over. With two lines allowed, the second runs
        // from its start to the end of the text. simplified() turns line breaks in that rest into
        // spaces.
        if (out.size() == m_maxLines - 1) {
            out << fontMetrics().elidedText(
                m_text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        out << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // At least one line is returned, so the height never drops to zero.
    if (out.isEmpty())
        out << QString();
    return out;
}

QSize ElidedLabel::sizeHint() const
{
    // The width is capped: a text 600 pixels wide asks for 400 and wraps. Once the widget has a
    // width, the height is worked out for that one.
    const int w = qMin(fontMetrics().horizontalAdvance(m_text) + 2, 400);
    return { w, heightForWidth(width() > 0 ? width() : w) };
}

QSize ElidedLabel::minimumSizeHint() const
{
    return { 20, fontMetrics().lineSpacing() };
}

int ElidedLabel::heightForWidth(int width) const
{
    return fontMetrics().lineSpacing() * int(lines(width).size());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const int line = fontMetrics().lineSpacing();
    const QStringList shown = lines(width());
    for (int i = 0; i < shown.size(); ++i)
        p.drawText(
            QRect(0, i * line, width(), line), m_alignment | Qt::AlignVCenter, shown.at(i));
}

} // namespace vx::ui
