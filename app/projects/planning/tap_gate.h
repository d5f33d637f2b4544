#pragma once

// Taps on painted hit areas: a press and its release on the same area of
// the same row make one tap; the second press of a double click makes none,
// whether or not its first release came before it.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>

namespace vx::planning {

struct TapGate {
    void press(int row, int area)
    {
        m_row = row;
        m_area = area;
    }
    // The press of a double click: a fresh press unless it follows a tap on
    // the same area.
    void doublePress(int row, int area)
    {
        const bool second = row == m_tappedRow && area == m_tappedArea && m_sinceTap.isValid()
            && m_sinceTap.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
        if (second)
            m_row = -1;
        else
            press(row, area);
    }
    // Whether this release completes the press as a tap.
    bool release(int row, int area)
    {
        const bool tap = m_row >= 0 && row == m_row && area == m_area;
        m_row = -1;
        if (tap) {
            m_tappedRow = row;
            m_tappedArea = area;
            m_sinceTap.start();
        }
        return tap;
    }
    void clear()
    {
        m_row = -1;
        m_tappedRow = -1;
    }

private:
    int m_row = -1;
    int m_area = 0;
    int m_tappedRow = -1;
    int m_tappedArea = 0;
    QElapsedTimer m_sinceTap;
};

} // namespace vx::planning
