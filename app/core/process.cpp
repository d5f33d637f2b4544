#include "core/process.h"

#include <QCoreApplication>

#include "core/running_writes.h"

namespace vx {
namespace {
std::function<void(int)> &handlerSlot()
{
    static std::function<void(int)> handler;
    return handler;
}
} // namespace

void exitProgram(int status)
{
    const auto end = [status] {
        if (auto &handler = handlerSlot())
            handler(status);
        else
            QCoreApplication::exit(status);
    };
    if (runningWrites() == 0) {
        end();
        return;
    }
    // The writes under way finish their own steps first, the window busy.
    showEnding();
    afterRunningWrites(QCoreApplication::instance(), end);
}

void setExitHandler(std::function<void(int)> handler) { handlerSlot() = std::move(handler); }

} // namespace vx
