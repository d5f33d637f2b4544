#pragma once

#include <functional>

namespace vx {

// Ends the program with `status`, once the running writes have ended (the
// window shows its busy state meanwhile; at once when none runs). The host's
// handler leaves the event loop; tests install one that records the status.
void exitProgram(int status);
void setExitHandler(std::function<void(int)> handler);

} // namespace vx
