// Per-thread message queues: posting, sending across threads, the order in
// which messages are handed out (see message.h), timers, and waiting.
//
// Contents: queues, fetching and waiting, getting and dispatching, posting and sending, timers,
// backend side.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/message.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace platform {

// ---- queues -------------------------------------------------------------------------------------

namespace {

// One call waiting for another thread. It lives on the stack of sendMessage, and the queue holds
// just a pointer, so it stays valid only until the sender sees done, which is guarded by the
// call's own mutex.
struct SentCall {
    Window* window = nullptr;
    std::uint32_t message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    LResult result = 0;
    bool done = false;
    std::mutex mutex;
    std::condition_variable finished;
};

// Window and id together identify a timer; setting the same pair again replaces the entry and
// restarts its period.
struct Timer {
    Window* window = nullptr;
    std::uintptr_t id = 0;
    unsigned period = 0;
    std::uint64_t due = 0;  // ms, steady clock
};

// The mutex guards the plain fields below it; ownsWindows is atomic because fetch reads it without
// the lock. Queues are held by shared_ptr so that a thread still posting can finish after the
// owner has ended.
struct Queue {
    ThreadId id = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Message> posted;
    std::deque<SentCall*> sent;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool ended = false;
    // Set once the thread created a window: only such a thread looks through
    // the window tree for paint (other threads must not touch it).
    std::atomic<bool> ownsWindows{false};
};

std::uint64_t nowMs() { return microseconds() / 1000; }

std::mutex g_queuesMutex;
std::unordered_map<ThreadId, std::shared_ptr<Queue>> g_queues;
std::atomic<ThreadId> g_nextThreadId{1};
// Thread ids start at 1, so 0 matches no thread until setBackendThread is called.
std::atomic<ThreadId> g_backendThread{0};

thread_local ThreadId t_threadId = 0;

// Removes the thread's queue when the thread ends, so posts to it fail.
struct QueueOwner {
    std::shared_ptr<Queue> queue;
    ~QueueOwner() {
        if (!queue) return;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            // Set under the same mutex that enqueue and sendMessage take, so a thread that looked
            // the queue up earlier is still refused. The senders already waiting are then
            // released, with their result left at 0.
            queue->ended = true;
            for (SentCall* call : queue->sent) {
                std::lock_guard<std::mutex> callLock(call->mutex);
                call->done = true;
                call->finished.notify_all();
            }
            queue->sent.clear();
        }
        std::lock_guard<std::mutex> lock(g_queuesMutex);
        g_queues.erase(queue->id);
    }
};
thread_local QueueOwner t_queue;

std::shared_ptr<Queue> findQueue(ThreadId id) {
    std::lock_guard<std::mutex> lock(g_queuesMutex);
    auto it = g_queues.find(id);
    return it == g_queues.end() ? nullptr : it->second;
}

// The thread-local pointer makes later calls lock-free; the map entry is what lets other threads
// find the queue.
Queue& ownQueue() {
    if (!t_queue.queue) {
        auto queue = std::make_shared<Queue>();
        queue->id = currentThreadId();
        {
            std::lock_guard<std::mutex> lock(g_queuesMutex);
            g_queues[queue->id] = queue;
        }
        t_queue.queue = queue;
    }
    return *t_queue.queue;
}

void wakeQueue(Queue& queue) {
    queue.changed.notify_all();
    // The backend thread sleeps inside the backend and not on the condition variable, so it needs
    // a wake of its own.
    if (queue.id == g_backendThread.load()) {
        if (Backend* backend = currentBackend()) backend->wake();
    }
}

bool enqueue(ThreadId thread, const Message& msg) {
    std::shared_ptr<Queue> queue = findQueue(thread);
    if (!queue) return false;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        if (queue->ended) return false;
        // Moves of the mouse are coalesced, as the desktop does: only where it
        // is now matters, and a drag loop would otherwise leave hundreds.
        if (msg.message == kMsgMouseMove && !queue->posted.empty() &&
            queue->posted.back().message == kMsgMouseMove &&
            queue->posted.back().window == msg.window) {
            // Only the last entry is compared, so a move does not jump over a press: move, press,
            // move stays three messages, while two moves in a row become one.
            queue->posted.back() = msg;
        } else {
            queue->posted.push_back(msg);
        }
    }
    wakeQueue(*queue);
    return true;
}

LResult callProcedure(Window* w, std::uint32_t message, WParam wparam, LParam lparam) {
    // A message can outlive its window between being fetched and being dispatched, so the window
    // is tested again here; a dead one yields 0.
    if (!detail::isLive(w) || !w->windowClass || !w->windowClass->info.procedure) return 0;
    // A window with a context of its own may draw in any handler; others
    // draw through getDC / beginPaint, which mark the window themselves.
    if (w->ownContext) detail::markDirty(w);
    return w->windowClass->info.procedure(w, message, wparam, lparam);
}

void handleSentCalls(Queue& queue) {
    for (;;) {
        SentCall* call = nullptr;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.sent.empty()) return;
            call = queue.sent.front();
            // The call is taken out and the queue's mutex released before the procedure runs,
            // since the procedure may itself post or send and so lock the same non-recursive
            // mutex.
            queue.sent.pop_front();
        }
        LResult result = callProcedure(call->window, call->message, call->wparam, call->lparam);
        std::lock_guard<std::mutex> lock(call->mutex);
        call->result = result;
        call->done = true;
        // Notifying while the mutex is held matters: once the sender sees done it returns and
        // destroys the call, condition variable included.
        call->finished.notify_all();
    }
}

enum class Fetched { Nothing, Message, Quit };

// ---- fetching and waiting -----------------------------------------------------------------------

// One look at the queue in the documented order.
Fetched fetch(Queue& queue, Message& out, bool remove) {
    // Runs even when remove is false, so a mere peek can enter window procedures.
    handleSentCalls(queue);
    if (queue.id == g_backendThread.load()) {
        // Pumping posts input through enqueue, which locks the queue, so it must happen before the
        // lock below is taken.
        if (Backend* backend = currentBackend()) backend->pump();
    }
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // Messages of windows destroyed since they were posted are dropped.
        while (!queue.posted.empty()) {
            Message& front = queue.posted.front();
            if (front.window == nullptr || detail::isLive(front.window)) break;
            queue.posted.pop_front();
        }
        if (!queue.posted.empty()) {
            out = queue.posted.front();
            if (remove) queue.posted.pop_front();
            return Fetched::Message;
        }
        // Reached only with no posted message left, so everything posted earlier is handed out
        // before the quit. Taking it clears the flag, and the thread could then run another loop.
        if (queue.quit) {
            out = Message{nullptr, kMsgQuit, static_cast<WParam>(queue.quitCode), 0, tickCount()};
            if (remove) queue.quit = false;
            return Fetched::Quit;
        }
    }
    // Nothing is taken off here, whatever remove says: the window comes back at each fetch until
    // it no longer needs painting, and timers wait behind it.
    if (Window* w = queue.ownsWindows ? detail::windowNeedingPaint(queue.id) : nullptr) {
        out = Message{w, kMsgPaint, 0, 0, tickCount()};
        return Fetched::Message;
    }
    std::lock_guard<std::mutex> lock(queue.mutex);
    const std::uint64_t now = nowMs();
    Timer* next = nullptr;
    for (Timer& t : queue.timers) {
        // Picks the timer that has been due longest, so one with a short period cannot keep
        // starving the others.
        if (t.due <= now && (!next || t.due < next->due)) next = &t;
    }
    if (next) {
        out = Message{next->window, kMsgTimer, next->id, 0, tickCount()};
        // Counted from now and not from the old due time: with period 100, due 1000 and now 1350,
        // the next is 1450 and the missed ones are skipped.
        if (remove) next->due = now + next->period;  // a late timer fires once
        return Fetched::Message;
    }
    return Fetched::Nothing;
}

// Blocks until there may be something to fetch, at most limitMs (< 0: no limit).
void waitForWork(Queue& queue, int limitMs) {
    int timeout = limitMs;
    // Keeps the shortest limit, with negative meaning none: from -1, a present due in 12 ms and a
    // timer due in 5 ms give 5.
    auto tighten = [&timeout](int ms) {
        if (ms >= 0 && (timeout < 0 || ms < timeout)) timeout = ms;
    };
    const bool backendThread = queue.id == g_backendThread.load();
    if (backendThread) {
        int presentDue = detail::presentChanged(false);
        if (presentDue > 0) tighten(presentDue);
    }
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // Something is already there, so the caller should fetch again at once.
        if (!queue.posted.empty() || !queue.sent.empty() || queue.quit) return;
        const std::uint64_t now = nowMs();
        for (const Timer& t : queue.timers)
            tighten(t.due <= now ? 0 : static_cast<int>(t.due - now));
    }
    if (timeout == 0) return;
    Backend* backend = backendThread ? currentBackend() : nullptr;
    if (backend) {
        backend->waitForEvents(timeout);
        return;
    }
    std::unique_lock<std::mutex> lock(queue.mutex);
    // The lock was released since the check above, so work may have arrived in between. The wait
    // tests this condition before sleeping and so does not miss it.
    auto ready = [&queue] { return !queue.posted.empty() || !queue.sent.empty() || queue.quit; };
    if (timeout < 0) {
        queue.changed.wait(lock, ready);
    } else {
        queue.changed.wait_for(lock, std::chrono::milliseconds(timeout), ready);
    }
}

}  // namespace

// ---- getting and dispatching --------------------------------------------------------------------

ThreadId assignThreadId() {
    // A thread gets its id on first use and keeps it; 0 marks one that has none yet.
    if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

ThreadId currentThreadId() { return assignThreadId(); }

bool getMessage(Message& msg) {
    Queue& queue = ownQueue();
    for (;;) {
        switch (fetch(queue, msg, true)) {
            case Fetched::Message:
                return msg.message != kMsgQuit;  // a posted quit ends the loop too
            case Fetched::Quit: return false;
            case Fetched::Nothing: break;
        }
        // The wait may end with nothing to hand out, for example when only a sent call arrived, so
        // the loop fetches again.
        waitForWork(queue, -1);
    }
}

bool peekMessage(Message& msg, bool remove) {
    return fetch(ownQueue(), msg, remove) != Fetched::Nothing;
}

bool waitMessage(int timeoutMs) {
    Queue& queue = ownQueue();
    const std::uint64_t start = nowMs();
    Message msg;
    for (;;) {
        // Looks before checking the time, so a timeout of 0 still reports a message that is ready.
        if (fetch(queue, msg, false) != Fetched::Nothing) return true;
        int left = -1;
        if (timeoutMs >= 0) {
            const std::uint64_t waited = nowMs() - start;
            if (waited >= static_cast<std::uint64_t>(timeoutMs)) return false;
            // Only the rest is waited for after an early wake-up: with a limit of 100 and 30 ms
            // gone, 70 remain.
            left = timeoutMs - static_cast<int>(waited);
        }
        waitForWork(queue, left);
    }
}

LResult dispatchMessage(const Message& msg) {
    if (!msg.window) return 0;
    return callProcedure(msg.window, msg.message, msg.wparam, msg.lparam);
}

// ---- posting and sending ------------------------------------------------------------------------

bool postMessage(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
    ThreadId thread = 0;
    {
        // The window's mutex keeps it from being destroyed while its thread is read. If it dies
        // after that, fetch drops the message.
        std::lock_guard<std::mutex> lock(detail::windowMutex());
        if (!detail::isLiveLocked(window)) return false;
        thread = window->thread;
    }
    return enqueue(thread, Message{window, message, wparam, lparam, tickCount()});
}

bool postThreadMessage(ThreadId thread, std::uint32_t message, WParam wparam, LParam lparam) {
    return enqueue(thread, Message{nullptr, message, wparam, lparam, tickCount()});
}

LResult sendMessage(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
    ThreadId thread = 0;
    {
        std::lock_guard<std::mutex> lock(detail::windowMutex());
        if (!detail::isLiveLocked(window)) return 0;
        thread = window->thread;
    }
    // Queueing to itself would block for ever, as the thread that should handle the call would be
    // the one waiting.
    if (thread == currentThreadId()) return callProcedure(window, message, wparam, lparam);
    std::shared_ptr<Queue> queue = findQueue(thread);
    if (!queue) return 0;
    SentCall call;
    call.window = window;
    call.message = message;
    call.wparam = wparam;
    call.lparam = lparam;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        // Checked under the lock that ~QueueOwner uses: the call is either in the list before that
        // destructor releases the waiting senders, or refused here. Otherwise the wait below might
        // never end.
        if (queue->ended) return 0;
        queue->sent.push_back(&call);
    }
    wakeQueue(*queue);
    std::unique_lock<std::mutex> lock(call.mutex);
    call.finished.wait(lock, [&call] { return call.done; });
    return call.result;
}

void postQuitMessage(int exitCode) {
    Queue& queue = ownQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // Just a flag, not a queue entry: a second call before it is fetched replaces the exit
        // code.
        queue.quit = true;
        queue.quitCode = exitCode;
    }
    wakeQueue(queue);
}

int runMessageLoop() {
    Message msg;
    while (getMessage(msg)) dispatchMessage(msg);
    // Going through the signed type of the same width brings a negative exit code back intact.
    return static_cast<int>(static_cast<std::intptr_t>(msg.wparam));
}

// ---- timers -------------------------------------------------------------------------------------

bool setTimer(WindowHandle window, std::uintptr_t id, unsigned periodMs) {
    ThreadId thread = 0;
    {
        std::lock_guard<std::mutex> lock(detail::windowMutex());
        if (!detail::isLiveLocked(window)) return false;
        thread = window->thread;
    }
    std::shared_ptr<Queue> queue = findQueue(thread);
    // A thread may set a timer before it ever asked for a message, so its own queue is created
    // here. For another thread without a queue the call fails.
    if (!queue && thread == currentThreadId()) {
        ownQueue();
        queue = findQueue(thread);
    }
    if (!queue) return false;
    // A period of 0 would be due again at every look, and waitForWork would never sleep.
    const unsigned period = std::max(1u, periodMs);
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; });
        Timer t{window, id, period, nowMs() + period};
        if (it != queue->timers.end()) {
            *it = t;
        } else {
            queue->timers.push_back(t);
        }
    }
    wakeQueue(*queue);
    return true;
}

bool killTimer(WindowHandle window, std::uintptr_t id) {
    ThreadId thread = 0;
    {
        std::lock_guard<std::mutex> lock(detail::windowMutex());
        if (!detail::isLiveLocked(window)) return false;
        thread = window->thread;
    }
    std::shared_ptr<Queue> queue = findQueue(thread);
    if (!queue) return false;
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == queue->timers.end()) return false;
    // Timer messages are made in fetch when they are due and are not stored, so after this none is
    // left behind in the queue.
    queue->timers.erase(it);
    return true;
}

// ---- backend side -------------------------------------------------------------------------------

namespace detail {

bool isBackendThread() { return g_backendThread.load() == currentThreadId(); }

void setBackendThread(ThreadId thread) { g_backendThread.store(thread); }

// Reads w->thread, so it must run while the window object still exists. Sent calls stay queued
// because their senders are waiting; callProcedure answers them with 0 once the window is not
// live.
void discardQueuedFor(Window* w) {
    std::shared_ptr<Queue> queue = findQueue(w->thread);
    if (!queue) return;
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto& posted = queue->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [w](const Message& m) { return m.window == w; }),
                 posted.end());
    auto& timers = queue->timers;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [w](const Timer& t) { return t.window == w; }),
        timers.end());
}

void discardMouseMessages() {
    Queue& queue = ownQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    auto& posted = queue.posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [](const Message& m) {
                                    // The range covers moves, buttons and the wheel;
                                    // kMsgNcLeftButtonDown has a lower number and stays queued.
                                    return m.message >= kMsgMouseMove &&
                                           m.message <= kMsgMouseWheel;
                                }),
                 posted.end());
}

void postToWindowThread(Window* w, const Message& msg) { enqueue(w->thread, msg); }

}  // namespace detail
}  // namespace platform

namespace platform::detail {
// From here on, fetch also looks for windows of this thread that need painting.
void ensureOwnQueue() { ownQueue().ownsWindows = true; }
}  // namespace platform::detail

namespace platform::detail {
// Returns the oldest queued key press, or 0 if there is none, and drops the key releases it passes
// on the way. Other messages keep their place and order. It does not pump, so the caller must have
// polled first.
std::uint32_t takeQueuedKeyDown() {
    Queue& queue = ownQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    auto& posted = queue.posted;
    for (auto it = posted.begin(); it != posted.end();) {
        if (it->message == kMsgKeyUp) {
            it = posted.erase(it);
        } else if (it->message == kMsgKeyDown) {
            const auto key = static_cast<std::uint32_t>(it->wparam);
            posted.erase(it);
            return key;
        } else {
            ++it;
        }
    }
    return 0;
}
}  // namespace platform::detail

namespace platform::detail {
// Takes the oldest button press or release, including a press on the frame, and drops the moves
// ahead of it. Queue order is kept, so a quick click arrives as press, then release. When it
// returns false, out is unchanged.
bool takeQueuedMouseButton(Message& out) {
    Queue& queue = ownQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    auto& posted = queue.posted;
    for (auto it = posted.begin(); it != posted.end();) {
        const std::uint32_t m = it->message;
        if (m == kMsgMouseMove) {
            it = posted.erase(it);
        } else if ((m >= kMsgLeftButtonDown && m <= kMsgMiddleButtonUp) ||
                   m == kMsgNcLeftButtonDown) {
            out = *it;
            posted.erase(it);
            return true;
        } else {
            ++it;
        }
    }
    return false;
}
}  // namespace platform::detail
