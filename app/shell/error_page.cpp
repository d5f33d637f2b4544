/*
 * Builds a vertically centred page from an icon drawn in code, a fixed heading, the given error
 * text and a closing button. The equal stretches at the top and bottom of the layout do the
 * centring.
 */
#include "shell/error_page.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/process.h"
#include "ui/plain_label.h"

namespace {
QPixmap errorIcon(int size)
{
    // Red circle with an exclamation mark.
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so it must be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xD3, 0x2F, 0x2F);
    // The measures scale with size. At 48 the pen is 4 wide and the circle's box runs from 4 to
    // 44, so the stroke, centred on that outline, reaches from 2 to 46 and is not cut off at the
    // edge.
    p.setPen(QPen(red, size / 12.0));
    p.drawEllipse(QRectF(size / 12.0, size / 12.0, size * 10 / 12.0, size * 10 / 12.0));
    // The mark is filled without an outline; the circle's pen would thicken both the bar and the
    // dot.
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRoundedRect(QRectF(size * 0.45, size * 0.25, size * 0.1, size * 0.32), 2, 2);
    p.drawEllipse(QPointF(size * 0.5, size * 0.70), size * 0.06, size * 0.06);
    return pixmap;
}
} // namespace

ErrorPage::ErrorPage(const QString &errorText, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("errorPage"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();

    auto *icon = vx::ui::plainLabel();
    icon->setObjectName(QStringLiteral("errorIcon"));
    icon->setPixmap(errorIcon(48));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addSpacing(16);

    auto *heading = vx::ui::plainLabel(QStringLiteral("Failed to initialize application"));
    heading->setObjectName(QStringLiteral("errorHeading"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(18);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addSpacing(8);

    auto *text = vx::ui::plainLabel(errorText);
    text->setObjectName(QStringLiteral("errorText"));
    QFont textFont = text->font();
    textFont.setPixelSize(14);
    text->setFont(textFont);
    text->setStyleSheet(QStringLiteral("color: grey;"));
    text->setAlignment(Qt::AlignCenter);
    // Long error texts wrap instead of widening the page, and selecting with the mouse lets the
    // user copy them.
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    layout->addSpacing(24);

    auto *close = new QPushButton(QStringLiteral("Close Application"));
    close->setObjectName(QStringLiteral("closeApplication"));
    connect(close, &QPushButton::clicked, this, [] { vx::exitProgram(0); });
    layout->addWidget(close, 0, Qt::AlignHCenter);
    layout->addStretch();
}
