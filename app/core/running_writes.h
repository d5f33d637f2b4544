#pragma once

#include <coroutine>
#include <functional>

class QObject;
class QWidget;

namespace vx {

// The writes under way (to the backend or to a local table) that must finish
// their own steps before the program ends: every way the program ends waits
// for them. A write holds one token from its first step to its last: an
// operation of several requests across all of them, and past the answer until
// its local write is done. Every request that writes holds one of its own
// too (vx::http::send), so none is cut while it is on its way.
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

// `co_await vx::noRunningWrites()` resumes once no write is under way (at
// once when none is), on a later turn of the event loop.
struct NoRunningWrites {
    bool await_ready() const noexcept { return runningWrites() == 0; }
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const noexcept {}
};
inline NoRunningWrites noRunningWrites() { return {}; }

// Makes `window` the program's main window for its end: every close of it
// (its close button, Alt+F4, a window manager's close, also while a dialog is
// up, which the toolkit alone would drop) closes the dialogs as Escape does,
// waits for the running writes while the window shows "Đang lưu dữ liệu, vui
// lòng chờ..." and takes no new work, then closes it. With nothing running it
// closes at once. Installed once per window.
void closeAfterRunningWrites(QWidget *window);

// The program is ending: the main window shows its busy state and takes no
// new work until it ends.
void showEnding();
// The end did not come after all (a sign-out that failed): the window works again.
void stopEnding();
bool isEnding();

} // namespace vx
