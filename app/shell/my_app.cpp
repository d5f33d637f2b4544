/*
 * Builds the top-level widget: it sets the application-wide style, palette and font, then fills
 * itself with one navigator holding a new MainScreen, and publishes that navigator as the root for
 * other code to find.
 */
#include "shell/my_app.h"

#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "core/running_writes.h"
#include "shell/main_screen.h"
#include "ui/program_font.h"
#include "ui/program_style.h"

namespace {
void applyLightBlueTheme()
{
    // The style comes first because the palette below is read from the style in force;
    // QApplication takes ownership of the object.
    QApplication::setStyle(new vx::ui::ProgramStyle);
    QPalette palette = QApplication::style()->standardPalette();
    const QColor blue(0x21, 0x96, 0xF3);
    palette.setColor(QPalette::Highlight, blue);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, blue.darker(120));
    QApplication::setPalette(palette);
    QApplication::setFont(vx::ui::programFont(QApplication::font()));
}
} // namespace

MyApp::MyApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("myApp"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(Title));
    applyLightBlueTheme();
    m_navigator = new vx::Navigator(new MainScreen, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    vx::Navigator::setRoot(m_navigator);
}

MyApp::~MyApp()
{
    // The navigator is a child and dies after this body, so the root must not keep pointing at it;
    // another navigator set since is left alone.
    if (vx::Navigator::root() == m_navigator)
        vx::Navigator::setRoot(nullptr);
}

bool MyApp::event(QEvent *event)
{
    // Once in the main window: its close waits for the writes under way.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && window() != this)
        vx::closeAfterRunningWrites(window());
    return QWidget::event(event);
}
