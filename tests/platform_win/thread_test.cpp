// Threads and the manual-reset event.

#include <atomic>

#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

// Checks that a manual-reset event stays set for every waiter until it is reset, that a thread
// handle has its id and refuses a second start while running, and that the tick counter advances
// with sleep.
TEST(ManualResetEventTest, StaysSetUntilReset) {
    ManualResetEvent event;
    EXPECT_FALSE(event.wait(10));
    event.set();
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(-1));  // still set: manual reset
    event.reset();
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.wait(5));
}

TEST(ManualResetEventTest, ReleasesEveryWaiter) {
    ManualResetEvent event;
    std::atomic<int> released{0};
    Thread a, b;
    a.start([&] {
        if (event.wait(5000)) ++released;
    });
    b.start([&] {
        if (event.wait(5000)) ++released;
    });
    // Gives both threads time to block in wait(). One that arrives late still passes, because the
    // event stays set.
    sleepMs(10);
    event.set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(ThreadTest, TimeCriticalIsBestEffortAndTheIdIsKnownAtOnce) {
    std::atomic<ThreadId> inside{0};
    ManualResetEvent go;
    Thread t;
    ASSERT_TRUE(t.start([&] {
        inside = currentThreadId();
        setCurrentThreadPriority(ThreadPriority::TimeCritical);  // may or may not be granted
        // Keeps the thread alive while the second start and the priority changes below are tried
        // on it.
        go.wait(2000);
    }));
    EXPECT_NE(t.id(), 0u);
    EXPECT_FALSE(t.start([] {}));  // one at a time
    t.setPriority(ThreadPriority::TimeCritical);
    t.setPriority(ThreadPriority::BelowNormal);
    go.set();
    t.join();
    EXPECT_EQ(inside.load(), t.id());
    EXPECT_NE(t.id(), currentThreadId());
}

TEST(ClockTest, TickIsMonotonicMilliseconds) {
    const std::uint32_t a = tickCount();
    sleepMs(20);
    const std::uint32_t b = tickCount();
    // Unsigned subtraction stays right if the counter wraps between the readings; 19 allows for
    // tick rounding.
    EXPECT_GE(b - a, 19u);
    EXPECT_LT(b - a, 1000u);
}

}  // namespace
}  // namespace platform::testing
