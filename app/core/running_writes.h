#pragma once

#include <functional>

class QObject;
class QWidget;

namespace vx {

// The writes under way (to the backend or to a local table) that must finish
// their own steps before the program ends: closing the main window waits for
// them. A write holds one token from its first step to its last.
class RunningWrite final {
public:
    RunningWrite();
    ~RunningWrite();
    RunningWrite(const RunningWrite &) = delete;
    RunningWrite &operator=(const RunningWrite &) = delete;
};

// How many writes are under way.
int runningWrites();

// Calls `then` on the event loop once no write is under way (on the next
// turn when none is), unless `context` is gone by then.
void afterRunningWrites(QObject *context, std::function<void()> then);

// A close of `window` while writes are under way waits for them, the window
// and its busy states staying on screen, then closes it; with none under way
// the window closes at once.
void closeAfterRunningWrites(QWidget *window);

} // namespace vx
