#pragma once

// The program's text size for a test that checks what fits on a screen: the
// main window sets it at start, larger than the toolkit's default the tests
// otherwise run with. Restored when done.

#include <QApplication>
#include <QFont>

#include "ui/program_font.h"

namespace vx::test {

class ProgramFont {
public:
    ProgramFont()
        : m_old(QApplication::font())
    {
        QApplication::setFont(vx::ui::programFont(m_old));
    }
    ~ProgramFont() { QApplication::setFont(m_old); }
    ProgramFont(const ProgramFont &) = delete;
    ProgramFont &operator=(const ProgramFont &) = delete;

private:
    QFont m_old;
};

} // namespace vx::test
