// Queues: order, quit, thread messages, cross-thread sends, timers.

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

using MessageQueue = WindowFixture;

TEST_F(MessageQueue, PostedMessagesComeInOrderAndQuitComesAfterThem) {
    WindowHandle w = topLevel();
    ASSERT_TRUE(postMessage(w, kMsgUser, 1));
    ASSERT_TRUE(postMessage(w, kMsgUser + 1, 2));
    postQuitMessage(42);
    ASSERT_TRUE(postMessage(w, kMsgUser + 2, 3));  // posted after quit: still before it

    Message m;
    std::vector<std::uint32_t> order;
    while (getMessage(m)) order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{kMsgUser, kMsgUser + 1, kMsgUser + 2}));
    // getMessage fills in the message even when it returns false, which is how a loop gets at the
    // exit code.
    EXPECT_EQ(m.message, kMsgQuit);
    EXPECT_EQ(static_cast<int>(m.wparam), 42);
}

TEST_F(MessageQueue, RunMessageLoopReturnsTheQuitCode) {
    WindowHandle w = topLevel();
    on_[kMsgUser] = [](WindowHandle, WParam, LParam) {
        postQuitMessage(4711);
        return LResult{0};
    };
    postMessage(w, kMsgUser);
    EXPECT_EQ(runMessageLoop(), 4711);
}

TEST_F(MessageQueue, PaintAndTimersComeOnlyWhenNothingIsPosted) {
    WindowHandle w = topLevel();
    showWindow(w);  // pending paint
    setTimer(w, 7, 1);
    // Longer than the 1 ms period, so paint, timer and posted message are all waiting together.
    // The posted one was added last and still has to come out first.
    sleepMs(5);
    postMessage(w, kMsgUser);
    Message m;
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(m.message, kMsgUser);
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(m.message, kMsgPaint);
    // Until the window is validated its paint stays pending and would come again ahead of the
    // timer.
    dispatchMessage(m);  // validates through the default handling
    ASSERT_TRUE(peekMessage(m));
    EXPECT_EQ(m.message, kMsgTimer);
    EXPECT_EQ(m.wparam, 7u);
}

TEST_F(MessageQueue, MouseMovesInARowAreCoalescedToTheLastOne) {
    WindowHandle w = topLevel();
    // The moves x = 0 to 4 collapse into the last, (4, 1). The posted kMsgUser separates them from
    // the move to (9, 9), which therefore stays a message of its own.
    for (int x = 0; x < 5; ++x) postMessage(w, kMsgMouseMove, 0, makeLParam(x, 1));
    postMessage(w, kMsgUser);
    postMessage(w, kMsgMouseMove, 0, makeLParam(9, 9));
    drain();
    const auto moves = seen(kMsgMouseMove);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].lparam, makeLParam(4, 1));
    EXPECT_EQ(moves[1].lparam, makeLParam(9, 9));
}

TEST_F(MessageQueue, MessagesOfADestroyedWindowAreDropped) {
    WindowHandle w = topLevel();
    postMessage(w, kMsgUser);
    setTimer(w, 1, 1);
    destroyWindow(w);
    EXPECT_FALSE(postMessage(w, kMsgUser));
    // Long enough for the 1 ms timer to have come due, had it survived its window.
    sleepMs(3);
    Message m;
    EXPECT_FALSE(peekMessage(m));
}

TEST_F(MessageQueue, ThreadMessagesNeedAQueueAndStopWhenTheThreadEnds) {
    std::atomic<int> got{0};
    ManualResetEvent ready;
    Thread worker;
    ASSERT_TRUE(worker.start([&] {
        Message m;
        peekMessage(m, false);  // creates the queue
        // Signalled only once the queue exists, because posting to a thread without one fails. The
        // test waits for this before its first post.
        ready.set();
        while (getMessage(m)) {
            // A message posted to a thread carries no window, which tells it apart from one meant
            // for a window.
            if (m.message == kMsgUser && m.window == nullptr) got += static_cast<int>(m.wparam);
        }
    }));
    ASSERT_TRUE(ready.wait(2000));
    EXPECT_TRUE(postThreadMessage(worker.id(), kMsgUser, 5));
    // Queued behind the kMsgUser message, so the 5 is added before the loop ends.
    EXPECT_TRUE(postThreadMessage(worker.id(), kMsgQuit, 0));  // ends the worker's loop
    worker.join();
    EXPECT_EQ(got.load(), 5);
    EXPECT_FALSE(postThreadMessage(worker.id(), kMsgUser, 1));

    Thread idle;  // never asks for messages: no queue
    ManualResetEvent release;
    ASSERT_TRUE(idle.start([&] { release.wait(2000); }));
    EXPECT_FALSE(postThreadMessage(idle.id(), kMsgUser, 1));
    release.set();
}

TEST_F(MessageQueue, SendFromAnotherThreadRunsOnTheOwnerAndReturnsTheResult) {
    WindowHandle w = topLevel();
    const ThreadId owner = currentThreadId();
    // Written by the hook and read after the join. It shows which thread ran the procedure,
    // whereas the doubled value, 21 * 2 = 42, shows that the result came back to the sender.
    ThreadId ranOn = 0;
    on_[kMsgUser] = [&](WindowHandle, WParam wparam, LParam) {
        ranOn = currentThreadId();
        return static_cast<LResult>(wparam * 2);
    };
    std::atomic<LResult> result{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        result = sendMessage(w, kMsgUser, 21);
        done = true;
    });
    // The sender stays blocked in sendMessage until this thread handles messages, so the loop has
    // to serve the queue before the join. It gives up after 2 seconds.
    const std::uint32_t start = tickCount();
    while (!done && tickCount() - start < 2000) waitMessage(10), drain();
    sender.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(ranOn, owner);
}

TEST_F(MessageQueue, PostFromAnotherThreadWakesAWaitingLoop) {
    WindowHandle w = topLevel();
    std::thread poster([&] {
        // Gives the main thread time to find its queue empty and start waiting, so that the post
        // really has to wake it.
        sleepMs(20);
        postMessage(w, kMsgUser, 9);
    });
    Message m;
    ASSERT_TRUE(getMessage(m));
    EXPECT_EQ(m.message, kMsgUser);
    EXPECT_EQ(m.wparam, 9u);
    poster.join();
}

TEST_F(MessageQueue, TimerFiresPeriodicallyUntilKilled) {
    WindowHandle w = topLevel();
    ASSERT_TRUE(setTimer(w, 1, 20));
    int ticks = 0;
    const std::uint32_t start = tickCount();
    Message m;
    // The window is hidden and nothing is posted, so getMessage wakes up only for the timer.
    while (tickCount() - start < 110 && getMessage(m)) {
        if (m.message == kMsgTimer && m.wparam == 1) ++ticks;
    }
    // 110 ms at a period of 20 ms make five ticks. The range from 3 to 6 leaves room for
    // scheduling delays.
    EXPECT_GE(ticks, 3);
    EXPECT_LE(ticks, 6);
    EXPECT_TRUE(killTimer(w, 1));
    EXPECT_FALSE(killTimer(w, 1));
    // Longer than one period, so a timer that was still running would have produced a message.
    sleepMs(30);
    EXPECT_FALSE(peekMessage(m));
}

TEST_F(MessageQueue, ALateTimerFiresOnceNotOncePerMissedPeriod) {
    WindowHandle w = topLevel();
    setTimer(w, 3, 5);
    // Twelve periods of 5 ms pass without a look at the queue, yet only one message may come out.
    sleepMs(60);
    drain();
    EXPECT_EQ(seen(kMsgTimer).size(), 1u);
}

TEST_F(MessageQueue, WaitMessageTimesOut) {
    const std::uint32_t start = tickCount();
    EXPECT_FALSE(waitMessage(30));
    // 5 ms below the timeout, to allow for the coarseness of the tick counter.
    EXPECT_GE(tickCount() - start, 25u);
}

}  // namespace
}  // namespace platform::testing
