// Preloaded into a test's child process: a name server that answers late.
// Names under ".test" resolve to 127.0.0.1; "slow.test" only after
// VX_LOOKUP_DELAY_MS milliseconds (6000 when unset). Every other name goes
// to the system's resolver.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

namespace {

bool endsWith(const char *text, const char *tail)
{
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && std::strcmp(text + n - m, tail) == 0;
}

} // namespace

extern "C" int getaddrinfo(
    const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    using Real = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && std::strcmp(node, "slow.test") == 0) {
        const char *delay = std::getenv("VX_LOOKUP_DELAY_MS");
        ::usleep(useconds_t((delay ? std::atol(delay) : 6000) * 1000));
    }
    if (node && endsWith(node, ".test"))
        node = "127.0.0.1";
    return real(node, service, hints, res);
}
