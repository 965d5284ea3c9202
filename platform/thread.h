#pragma once
// Threads with a best-effort priority, and a manual-reset event. Time-critical
// asks for real-time scheduling where the system permits it and silently
// stays at normal priority where it does not; it is never an error.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/message.h"

namespace platform {

enum class ThreadPriority { BelowNormal, Normal, TimeCritical };

// Applies to the calling thread. Returns whether the system granted exactly
// that priority (false is not an error).
bool setCurrentThreadPriority(ThreadPriority priority);

class Thread {
public:
    Thread() = default;
    ~Thread();  // joins
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts body on a new thread. False if a thread is already running or
    // none could be started.
    bool start(std::function<void()> body);
    // The new thread's platform id (postThreadMessage), known once start returned.
    ThreadId id() const { return id_.load(); }
    bool running() const { return thread_.joinable(); }
    // Best effort, from any thread; the thread applies it at once if it is
    // the caller, otherwise the system is asked for it directly.
    bool setPriority(ThreadPriority priority);
    void join();

private:
    std::thread thread_;
    std::atomic<ThreadId> id_{0};
};

// Manual reset: once set, every wait returns until reset is called.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}
    void set();
    void reset();
    bool isSet() const;
    // Waits until set; negative timeout = no limit. Returns whether it was set.
    bool wait(int timeoutMs = -1);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;
};

}  // namespace platform
