#pragma once
// A disk that fills up, for tests: while a ScopedFileSizeLimit lives, no file
// this process (or a program it starts) writes may grow beyond the limit.
// Writes past it fail with EFBIG, as writes to a full disk fail with ENOSPC;
// the signal the system sends for them is ignored meanwhile. Process-wide:
// use it in tests that run in a process of their own (every CTest entry does).

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace testwav {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &previousAction_);
        active_ = getrlimit(RLIMIT_FSIZE, &previous_) == 0;
        if (!active_) return;
        struct rlimit limited = previous_;
        limited.rlim_cur = rlim_t(bytes);
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~ScopedFileSizeLimit() {
        if (active_) setrlimit(RLIMIT_FSIZE, &previous_);
        sigaction(SIGXFSZ, &previousAction_, nullptr);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool active() const { return active_; }

private:
    struct rlimit previous_ = {};
    struct sigaction previousAction_ = {};
    bool active_ = false;
};

}  // namespace testwav
