/*
 * Builds the widgets from which the trend dialogs are put together and passes finished dialogs and
 * notices to the navigator. trendFrameDialog returns a dialog and, through its out parameter, the
 * column a caller fills, for example with cards and chips, before handing the dialog to
 * showTrendDialog. Creating and showing are separate steps, so the content can be complete before
 * the dialog appears. The style sheets select by object name, so the names set here decide how the
 * widgets look.
 */
#include "hotel/trends/trend_dialog_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/navigator.h"
#include "hotel/trends/trend_views.h"
#include "ui/barrier_dialog.h"
#include "ui/elided_label.h"

namespace vx::hotel::trends {

QString tintCss(const QColor &colour)
{
    // The alpha is a plain number out of 255: TrendGreen gives "rgba(76,175,80,26)".
    return QStringLiteral("rgba(%1,%2,%3,26)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

QLabel *tintChip(const QString &text, const QColor &colour, QWidget *parent, int px)
{
    auto *chip = trendTextLabel(text, px, true, colour, parent);
    chip->setObjectName(QStringLiteral("tintChip"));
    // Keeps the colour readable as a QColor, without taking it back out of the style sheet.
    chip->setProperty("chipColour", colour);
    chip->setAlignment(Qt::AlignCenter);
    chip->setStyleSheet(QStringLiteral("QLabel#tintChip { background: %1; color: %2; "
                                       "border-radius: 10px; padding: 3px 10px; }")
                            .arg(tintCss(colour), colour.name()));
    return chip;
}

// The column belongs to the card. `body` is written on every call, so it must point to a variable.
QFrame *trendCard(const QString &heading, QVBoxLayout **body, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("trendSectionCard"));
    card->setStyleSheet(QStringLiteral("QFrame#trendSectionCard { background: white; "
                                       "border-radius: 12px; border: 1px solid #E0E0E0; }"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    if (!heading.isEmpty()) {
        auto *title = trendTextLabel(heading, 16, true, Qt::black, card);
        title->setObjectName(QStringLiteral("cardHeading"));
        col->addWidget(title);
    }
    *body = col;
    return card;
}

QLabel *introBox(const QString &text, QWidget *parent)
{
    auto *intro = trendTextLabel(text, 14, false, QColor(0x5D, 0x40, 0x37), parent);
    intro->setObjectName(QStringLiteral("tabIntro"));
    // Without wrapping, a long introduction would ask for the width of its whole text on one line.
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral(
        "QLabel#tabIntro { background: #FFF3E0; border-radius: 8px; padding: 12px; }"));
    return intro;
}

vx::ui::BarrierDialog *trendFrameDialog(
    QWidget *from, const QString &objectName, const QString &title, QVBoxLayout **column)
{
    QWidget *win = from ? from->window() : nullptr;
    auto *dialog = new vx::ui::BarrierDialog(win);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    // The name becomes an id selector, so it has to be a plain identifier without blanks.
    dialog->setStyleSheet(QStringLiteral("QDialog#%1 { background: #FAFAFA; }").arg(objectName));
    // A window of 1000 × 700 gives a dialog of 968 × 560; the width does not go below 320. Without
    // a window the dialog has no parent and no size is set.
    if (win)
        dialog->resize(std::max(320, win->width() - 32),
            std::min(int(win->height() * 0.8), std::max(300, win->height() - 48)));

    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 12, 8, 12);
    auto *heading = new vx::ui::ElidedLabel(title, 1, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    titleRow->addWidget(heading, 1);
    auto *close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(trendIcon(QStringLiteral("close"), QColor(0x42, 0x42, 0x42)));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Đóng"));
    // The close button accepts the dialog, so an accepted result does not mean that the user
    // confirmed anything.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::accept);
    titleRow->addWidget(close);
    outer->addLayout(titleRow);
    auto *line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    outer->addWidget(line);
    *column = outer;
    return dialog;
}

void showTrendDialog(QWidget *from, vx::ui::BarrierDialog *dialog)
{
    // A missing `from` and a page without a navigator end the same way, with a plain show().
    if (Navigator *nav = from ? Navigator::of(from) : nullptr)
        nav->showDialog(dialog);
    else
        dialog->show();
}

void trendNotice(const QWidget *from, const QString &text, bool error)
{
    if (Navigator *nav = from ? Navigator::of(from) : nullptr)
        nav->showSnackBar(text, error ? TrendRed : TrendGreen);
}

} // namespace vx::hotel::trends
