#pragma once

class QMainWindow;

// Registers the Linux implementation of every platform facility, in the
// host's fixed order, then the credential store and the clipboard.
namespace vx::platform {
void registerLinuxFacilities(QMainWindow *window);
} // namespace vx::platform
