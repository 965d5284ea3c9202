// Many threads at once on the message queues: posts and sends to a window of
// the GUI thread, thread messages to a worker, events, while the GUI thread
// pumps. Run under ThreadSanitizer.

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/thread.h"
#include "platform/window.h"

namespace platform {
namespace {

std::atomic<long> g_posted{0};
std::atomic<long> g_sent{0};

LResult countingProcedure(WindowHandle w, std::uint32_t message, WParam wparam, LParam lparam) {
    if (message == kMsgUser) g_posted += static_cast<long>(wparam);
    if (message == kMsgUser + 1) {
        g_sent += 1;
        return static_cast<LResult>(wparam + 1);
    }
    return defaultWindowProcedure(w, message, wparam, lparam);
}

TEST(MessageThreads, PostsSendsAndThreadMessagesFromManyThreadsAllArrive) {
    headless::startHeadless();
    WindowClass c;
    c.name = "THREADWND";
    c.procedure = &countingProcedure;
    registerWindowClass(c);
    WindowHandle w = createWindow("THREADWND", "", 0, 0, 0, 0, 100, 100, nullptr);
    ASSERT_TRUE(w);
    setTimer(w, 1, 1);

    // A worker with its own queue, like the output device's notification thread.
    std::atomic<long> workerGot{0};
    ManualResetEvent workerReady, workerDone;
    Thread worker;
    ASSERT_TRUE(worker.start([&] {
        Message m;
        peekMessage(m, false);
        workerReady.set();
        while (getMessage(m)) workerGot += static_cast<long>(m.wparam);
        workerDone.set();
    }));
    ASSERT_TRUE(workerReady.wait(5000));

    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::atomic<int> finished{0};
    std::atomic<long> sendResults{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                postMessage(w, kMsgUser, 1);
                postThreadMessage(worker.id(), kMsgUser, 1);
                if (i % 25 == 0)
                    sendResults += sendMessage(w, kMsgUser + 1, static_cast<WParam>(t));
            }
            ++finished;
            postMessage(w, kMsgNull);
        });
    }
    Message m;
    const std::uint32_t start = tickCount();
    int turns = 0;
    while ((finished < kThreads || g_posted < kThreads * kEach) && tickCount() - start < 20000) {
        if (getMessage(m)) dispatchMessage(m);
        // Windows come and go on this thread while the others post and wait.
        if (++turns % 20 == 0) {
            WindowHandle extra =
                createWindow("THREADWND", "", kStyleVisible, 0, 0, 0, 10, 10, nullptr);
            invalidateRect(extra, nullptr, true);
            destroyWindow(extra);
        }
    }
    for (auto& s : senders) s.join();
    postThreadMessage(worker.id(), kMsgQuit);
    ASSERT_TRUE(workerDone.wait(5000));
    worker.join();

    EXPECT_EQ(g_posted.load(), kThreads * kEach);
    EXPECT_EQ(g_sent.load(), kThreads * (kEach / 25));
    EXPECT_EQ(sendResults.load(), (kEach / 25) * (1 + 2 + 3 + 4));
    EXPECT_EQ(workerGot.load(), kThreads * kEach);
    destroyWindow(w);
    installBackend(nullptr);
}

}  // namespace
}  // namespace platform
