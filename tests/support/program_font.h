#pragma once

// The program's text size for a test that checks what fits on a screen: the
// main window sets 14-pixel text at start (shell/my_app.cpp), larger than
// the toolkit's default the tests otherwise run with. Restored when done.

#include <QApplication>
#include <QFont>

namespace vx::test {

class ProgramFont {
public:
    ProgramFont()
        : m_old(QApplication::font())
    {
        QFont font = m_old;
        font.setPixelSize(14);
        QApplication::setFont(font);
    }
    ~ProgramFont() { QApplication::setFont(m_old); }
    ProgramFont(const ProgramFont &) = delete;
    ProgramFont &operator=(const ProgramFont &) = delete;

private:
    QFont m_old;
};

} // namespace vx::test
