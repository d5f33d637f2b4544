#pragma once

// Pieces shared by the dialogs of the demand-trend screen: the large
// dialog frame, cards, chips, introduction boxes, the band colours and the
// screen's short notices.

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace vx::ui {
class BarrierDialog;
}

namespace vx::hotel::trends {

inline const QColor TrendGreen { 0x4C, 0xAF, 0x50 };
inline const QColor TrendLightGreen { 0x8B, 0xC3, 0x4A };
inline const QColor TrendRed { 0xF4, 0x43, 0x36 };
inline const QColor TrendPurple { 0x9C, 0x27, 0xB0 };
inline const QColor TrendTeal { 0x00, 0x96, 0x88 };
inline const QColor TrendGrey { 0x9E, 0x9E, 0x9E };
inline const QColor TrendDarkGrey { 0x61, 0x61, 0x61 };

// `colour` at alpha 26 of 255 (about 10 %), as a style-sheet colour.
QString tintCss(const QColor &colour);

// A bold value in `colour` on a rounded tint of it.
QLabel *tintChip(const QString &text, const QColor &colour, QWidget *parent, int px = 13);

// A white rounded card headed by a bold title (none when empty); `body`
// receives the card's column.
QFrame *trendCard(const QString &heading, QVBoxLayout **body, QWidget *parent);

// The tinted box with a tab's introduction.
QLabel *introBox(const QString &text, QWidget *parent);

// A modal dialog over `from`'s window as wide as the window allows (16 at
// the sides), 80 % of its height, with a bold title (cut with an ellipsis)
// and a close button; `column` receives the layout under the title row.
vx::ui::BarrierDialog *trendFrameDialog(
    QWidget *from, const QString &objectName, const QString &title, QVBoxLayout **column);

// Shows a dialog over the page of `from`, as a route of its navigator.
void showTrendDialog(QWidget *from, vx::ui::BarrierDialog *dialog);

// A short notice at the foot of `from`'s window, green for success and
// red for failure; nothing when `from` has no navigator.
void trendNotice(const QWidget *from, const QString &text, bool error);

} // namespace vx::hotel::trends
