/*
 * Gives the attendance pages one look: a fixed palette, text labels and white cards. colouredLabel
 * builds on label and passes its colour through css into a style sheet, while the parent handed in
 * owns each widget made.
 */
#pragma once

// Small pieces the hub, the request screens and the approval screen share.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QString>
#include "ui/plain_label.h"

namespace vx::attendance::look {

inline const QColor Red(0xE5, 0x39, 0x35);
inline const QColor Amber(0xFF, 0xA0, 0x00);
inline const QColor Green(0x43, 0xA0, 0x47);
inline const QColor Orange(0xFB, 0x8C, 0x00);
inline const QColor Purple(0x8E, 0x24, 0xAA);
inline const QColor Blue(0x1E, 0x88, 0xE5);
inline const QColor Grey(0x75, 0x75, 0x75);

inline QString css(const QColor &c)
{
    // HexRgb leaves out alpha, so a translucent colour would come out opaque; Red gives #e53935.
    return c.name(QColor::HexRgb);
}

inline QLabel *label(const QString &text, QWidget *parent, int px = 14, bool bold = false)
{
    auto *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

inline QLabel *colouredLabel(
    const QString &text, QWidget *parent, const QColor &colour, int px = 14, bool bold = false)
{
    QLabel *l = label(text, parent, px, bold);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(css(colour)));
    return l;
}

// A white rounded card.
inline QFrame *card(QWidget *parent, const QString &objectName = QStringLiteral("attendanceCard"))
{
    auto *f = new QFrame(parent);
    f->setObjectName(objectName);
    // QLabel is itself a QFrame, so without the object name in the selector each label inside
    // would get a border too.
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E0E0E0;"
                                    " border-radius: 10px; }")
                         .arg(objectName));
    return f;
}

} // namespace vx::attendance::look
