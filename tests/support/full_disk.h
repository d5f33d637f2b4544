#pragma once

// A full disk for the duration of a scope, as writes meet it: every write
// that would take a file of this process past `bytes` fails (EFBIG), as a
// disk without free space fails it (ENOSPC). Works as root too, where a
// read-only folder stops nothing.

#include <csignal>
#include <sys/resource.h>

namespace vx::test {

class FullDisk final {
public:
    explicit FullDisk(rlim_t bytes = 64)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_saved {};
    void (*m_signal)(int) = nullptr;
};

} // namespace vx::test
