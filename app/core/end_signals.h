#pragma once

namespace vx {

// Makes SIGTERM, SIGINT and SIGHUP (a desktop logout, a shutdown, kill,
// Ctrl+C in a terminal) end the program as a close of its main window does:
// the notice, the running writes finish, then the end (endProgram). The
// handler only writes the signal's number to a pipe; the event loop reads it.
// Installed once, by the host, after the application object exists.
void endOnSignals();

} // namespace vx
