#pragma once

#include <coroutine>
#include <functional>

#include "core/errors.h"

class QObject;
class QWidget;

namespace vx {

// The writes under way (to the backend or to a local table) that must finish
// their own steps before the program ends: every way the program ends waits
// for them. A write holds one token from its first step to its last: an
// operation of several requests across all of them, and past the answer until
// its local write is done. Every request that writes holds one of its own
// too (vx::http::send), so none is cut while it is on its way.
//
// Once the program is ending and no write is left under way, a token is
// refused (WritesClosed): what a timer, a location update or queued work
// would start then never begins, and the end cannot come in its middle. A
// write still under way keeps taking the tokens of its own requests, so it
// finishes whole; the end waits for all of them.
class RunningWrite final {
public:
    // Throws WritesClosed when the program is ending and no write runs.
    RunningWrite();
    ~RunningWrite();
    RunningWrite(const RunningWrite &) = delete;
    RunningWrite &operator=(const RunningWrite &) = delete;
};

// A write that would begin after the end has taken the program: nothing was
// sent or stored. The screen that started it treats it as nothing done; its
// message, if any, is not shown (the window is ending).
class WritesClosed final : public Error {
public:
    WritesClosed();
};

// How many writes are under way.
int runningWrites();

// Calls `then` on the event loop once no write is under way (on the next
// turn when none is), unless `context` is gone by then. A write that has
// begun in between (after the last one ended, before that turn) is waited for
// too.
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
// closes at once. Installed once per window. The notice lies above every
// dialog still up; a window the program opens once the end has begun (a
// save's "Thành công", say) does not come on screen, and the dialogs go with
// the window when it closes.
void closeAfterRunningWrites(QWidget *window);

// Ends the program as a close of its main window does (the window system's
// close button): the notice, the running writes finish, then the end. Before
// a main window is shown, as exitProgram(0) does.
void endProgram();

// The program is ending: the main window shows its busy state and takes no
// new work until it ends; no new write begins once none runs.
void showEnding();
// The end did not come after all (a sign-out that failed): the window works again.
void stopEnding();
bool isEnding();

} // namespace vx
