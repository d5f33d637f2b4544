// While TZ is unset, glibc reads /etc/localtime again (a system call at the
// least) on every conversion to or from local time, and a QDateTime in local
// time makes several: reading a list with a date per row spent a good part of
// its time there. Naming the same file in TZ keeps the zone (Qt reads
// ":/etc/localtime" as the system's zone) and lets glibc keep what it read.
// Set while the library loads, before any thread starts.
#include <cstdlib>

namespace {

const bool vxLocalZonePinned = [] {
    if (std::getenv("TZ") == nullptr)
        ::setenv("TZ", ":/etc/localtime", 0);
    return true;
}();

} // namespace
