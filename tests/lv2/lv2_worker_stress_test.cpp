// The plugin's threads as a host runs them: run() on an audio thread with
// controls moving, the worker building new band counts on another, and a
// third saving the state now and then (saving may overlap run). Under
// ThreadSanitizer.
#include <gtest/gtest.h>
#include <lv2/worker/worker.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "effect/program_chunk.h"
#include "tests/lv2/lv2_test_host.h"

namespace {

// The host's worker: messages from run() are queued and handled on a thread.
class CWorkerThread {
public:
    // Sets instance_ and iface_ before the thread exists, so loop() can read them without the
    // lock. A message scheduled before this call waits in queue_, because loop() tests the queue
    // before it first sleeps.
    void start(LilvInstance* instance) {
        instance_ = instance;
        iface_ = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
        thread_ = std::thread([this] { loop(); });
    }
    // Lets loop() finish what is queued, then joins. Call it once after start() and while the
    // instance still exists, since a last work() call may run during the join.
    void stop() {
        {
            // Without the lock, the flag could change between loop()'s test and its sleep; the
            // notify would then be lost and the join would hang.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // Runs on the thread that calls run(). The bytes are copied into the queue because the
    // caller's buffer need only last for this call.
    static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle h, uint32_t size,
                                      const void* data) {
        auto* self = static_cast<CWorkerThread*>(h);
        const auto* b = static_cast<const std::uint8_t*>(data);
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->queue_.emplace_back(b, b + size);
        }
        self->wake_.notify_one();
        return LV2_WORKER_SUCCESS;
    }
    int handled() const { return handled_.load(); }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // An empty queue after the wait means stopping_ is set. Messages still pending are
            // handled before the thread ends.
            if (queue_.empty()) return;
            std::vector<std::uint8_t> message = std::move(queue_.front());
            queue_.pop_front();
            // work() runs unlocked so that schedule() on the audio thread need not wait while a
            // message is handled; the message was moved out first.
            lock.unlock();
            // The respond function is null, so work() has no way to send a reply through this
            // host.
            iface_->work(lilv_instance_get_handle(instance_), nullptr, nullptr,
                         uint32_t(message.size()), message.data());
            handled_.fetch_add(1);
            lock.lock();
        }
    }

    LilvInstance* instance_ = nullptr;
    const LV2_Worker_Interface* iface_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::vector<std::uint8_t>> queue_;
    bool stopping_ = false;
    std::atomic<int> handled_{0};
};

TEST(PluginThreads, RunWorkerAndSaveTogether) {
    lv2test::CWorld world;
    ASSERT_NE(world.plugin(), nullptr);
    CWorkerThread worker;
    LV2_Worker_Schedule schedule{&worker, &CWorkerThread::schedule};
    LV2_Feature scheduleFeature{LV2_WORKER__schedule, &schedule};
    const LV2_Feature* features[] = {world.features()[0], &scheduleFeature, nullptr};

    lv2test::CInstance p(world, 44100.0, features);
    ASSERT_TRUE(p.ok());
    p.connectAll();
    p.activate();
    // The save thread may not touch the world's URID map while the audio side
    // runs; map the key before.
    world.urids().id(lv2test::kProgramKey);
    worker.start(p.lilv());

    std::atomic<bool> done{false};
    std::atomic<int> saves{0};
    std::thread saver([&] {
        while (!done.load()) {
            if (p.saveProgram().size() == std::size_t(kProgramRecordSize)) saves.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const lv2test::Stereo in = lv2test::testSignal(lv2test::kMaxBlock, 44100.0);
    std::memcpy(p.audio(0), in.left.data(), lv2test::kMaxBlock * sizeof(float));
    std::memcpy(p.audio(1), in.right.data(), lv2test::kMaxBlock * sizeof(float));
    // The fixed seed repeats the same controls and block lengths; only the thread timing differs
    // between runs.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> frames(1, 4096), bands(1, 5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    bool finite = true;
    for (int i = 0; i < 600; ++i) {
        // New band counts come at blocks 0, 20, up to 580: 30 draws, some of which may repeat the
        // last count.
        if (i % 20 == 0) p.set("Bands", float(bands(random)));
        p.set("Gain", -6.0f + 12.0f * unit(random));
        p.set("Border1", 100.0f + 400.0f * unit(random));
        const std::uint32_t n = std::uint32_t(frames(random));
        lilv_instance_run(p.lilv(), n);
        // Samples every 97th frame: a 4096-frame block gives 43 checks, at 0, 97, up to 4074.
        for (std::uint32_t k = 0; k < n; k += 97) finite = finite && std::isfinite(p.audio(2)[k]);
    }
    // Both threads end before p is destroyed, since both call into its instance.
    done = true;
    saver.join();
    worker.stop();
    EXPECT_TRUE(finite);
    EXPECT_GT(worker.handled(), 0);
    EXPECT_GT(saves.load(), 0);
}

}  // namespace
