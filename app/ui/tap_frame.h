#pragma once

#include <QFrame>
#include <QMouseEvent>
#include <functional>

#include "core/dialog_hold.h"

namespace vx::ui {

// A frame that runs `onTap` when it is clicked anywhere (a card of a list).
class TapFrame final : public QFrame {
public:
    TapFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && !dialog_hold::isCancelledRelease(event) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace vx::ui
