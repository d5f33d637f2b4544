#pragma once

#include <QColor>
#include <QSize>
#include <functional>

#include "platform/channels.h"
#include "platform/facility.h"

class QWidget;

namespace vx::platform {

struct WindowOptions {
    QSize size{1280, 720};
    bool centred = true;
    QSize minimumSize{860, 480};
    QColor background{Qt::transparent};
    bool skipTaskbar = false;
    bool normalTitleBar = true;
};

// The program's one window.
class WindowManager : public Facility {
public:
    static constexpr auto Channel = channel::WindowManager;

    virtual void ensureInitialized() = 0;
    // Applies the options and calls `ready` once the window can be shown.
    virtual void waitUntilReadyToShow(const WindowOptions &options, std::function<void()> ready) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void maximize() = 0;
    virtual bool isMaximized() const = 0;
    // What the window shows; the window takes ownership.
    virtual void setContent(QWidget *content) = 0;
    virtual QWidget *content() const = 0;
    virtual QWidget *window() const = 0;
};

} // namespace vx::platform
