#pragma once

class QMainWindow;

// Registers the Linux implementation of every platform facility, in the
// host's fixed order, then the credential store and the clipboard.
void registerLinuxFacilities(QMainWindow *window);
