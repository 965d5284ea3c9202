#include "platform/thread.h"

#include <chrono>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace platform {

ThreadId assignThreadId();  // message_queue.cpp: gives the calling thread its id now

namespace {

// Real-time round-robin where permitted (a user with rtprio limits, root);
// otherwise the highest nice level we may take. Never an error.
bool applyPriority(pthread_t thread, ThreadPriority priority, bool isCaller) {
    sched_param param{};
    if (priority == ThreadPriority::TimeCritical) {
        param.sched_priority = sched_get_priority_min(SCHED_RR) + 10;
        if (pthread_setschedparam(thread, SCHED_RR, &param) == 0) return true;
        if (isCaller) setpriority(PRIO_PROCESS, 0, -10);  // may fail silently
        return false;
    }
    param.sched_priority = 0;
    bool ok = pthread_setschedparam(thread, SCHED_OTHER, &param) == 0;
    // The nice level is the calling thread's own; Normal undoes the fallback above.
    if (isCaller)
        ok = setpriority(PRIO_PROCESS, 0, priority == ThreadPriority::BelowNormal ? 5 : 0) == 0 &&
             ok;
    return ok;
}

}  // namespace

bool setCurrentThreadPriority(ThreadPriority priority) {
    return applyPriority(pthread_self(), priority, true);
}

Thread::~Thread() { join(); }

bool Thread::start(std::function<void()> body) {
    if (thread_.joinable() || !body) return false;
    // The new thread takes its id before the body runs, and start() does not
    // return until the id is known, so id() is valid as soon as start succeeds.
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    try {
        thread_ = std::thread([this, &m, &cv, &ready, body = std::move(body)]() mutable {
            {
                // Notified under the lock: start() may return (and its locals
                // go) as soon as it sees ready.
                std::lock_guard<std::mutex> lock(m);
                id_.store(assignThreadId());
                ready = true;
                cv.notify_one();
            }
            body();
        });
    } catch (...) {
        return false;
    }
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ready; });
    return true;
}

bool Thread::setPriority(ThreadPriority priority) {
    if (!thread_.joinable()) return false;
    return applyPriority(thread_.native_handle(), priority,
                         thread_.get_id() == std::this_thread::get_id());
}

void Thread::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ManualResetEvent::set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool ManualResetEvent::isSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

bool ManualResetEvent::wait(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeoutMs < 0) {
        changed_.wait(lock, [this] { return set_; });
        return true;
    }
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; });
}

}  // namespace platform
