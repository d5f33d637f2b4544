#pragma once

#include <functional>

namespace vx {

// Ends the program with `status`. The host's handler leaves the event loop;
// tests install one that records the status.
void exitProgram(int status);
void setExitHandler(std::function<void(int)> handler);

} // namespace vx
