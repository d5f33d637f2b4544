/*
 * Lays out a blue page with a centred title above a progress bar, with equal stretches keeping
 * both in the middle.
 */
#include "main_screen.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

MainScreen::MainScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainScreen"));
    // A child widget does not paint its palette's window colour unless auto-fill is on.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x0D, 0x47, 0xA1));
    setPalette(p);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *title = new QLabel(QStringLiteral("VX GROUP"));
    QFont font = title->font();
    font.setPointSize(28);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("progressIndicator"));
    // A range of 0 to 0 shows a moving bar without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(240);
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    layout->addStretch();
}
