#include "core/process.h"

#include <QCoreApplication>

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
    if (auto &handler = handlerSlot())
        handler(status);
    else
        QCoreApplication::exit(status);
}

void setExitHandler(std::function<void(int)> handler) { handlerSlot() = std::move(handler); }

} // namespace vx
