// Stress: the writer, a controller thread and the notification thread meet in
// CWaveOut; the outputs' own threads hand buffers back meanwhile. Run under
// ThreadSanitizer; the counts must come out exact as well.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "audio/wave_out.h"
#include "platform/audio_faults.h"
#include "platform/clock.h"

namespace {

using audio::CWaveOut;
using platform::AudioFaults;

struct Silence {
    explicit Silence(std::uint32_t frames) : left(frames, 0.25f), right(frames, -0.25f) {}
    std::vector<float> left, right;
    const float* in[2] = {left.data(), right.data()};
};

const AudioFaults kDevices[] = {
    AudioFaults{.speed = 50},
    AudioFaults{.finishInWrite = true},
    AudioFaults{.failUnprepare = true, .speed = 50},
    AudioFaults{.stallAfter = 40, .speed = 50},
    AudioFaults{.removeAfter = 60, .speed = 50},
};
const char* const kDeviceNames[] = {"Null", "FinishInWrite", "FailUnprepare", "Stall", "Remove"};

class WaveOutStress : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        setenv("COMPRESSOR_DEMO_AUDIO", "null", 1);
        platform::setAudioFaults(kDevices[GetParam()]);
    }
    void TearDown() override { platform::clearAudioFaults(); }
};

// The writer writes and, now and then, closes and reopens; a controller
// cancels the writes at random moments (as stop does) and reads the state.
TEST_P(WaveOutStress, WriteCloseAndCancelAgainstTheNotificationThread) {
    constexpr std::uint32_t frames = 64;
    CWaveOut out(0, 2, 16, 44100, frames);
    out.setStallTimeoutMs(2000);
    ASSERT_TRUE(out.isUsable());
    ASSERT_TRUE(out.open());
    std::atomic<bool> done{false};
    std::atomic<int> opens{1};
    std::thread controller([&] {
        std::mt19937 random(7);
        while (!done.load()) {
            platform::sleepMs(1 + random() % 4);
            if (random() % 3 == 0) out.cancelWrites();
            (void)out.queuedBuffers();
            (void)out.failure();
            (void)out.buffersReturned();
        }
    });
    Silence block(frames);
    std::mt19937 random(11);
    int written = 0;
    const std::uint32_t start = platform::tickCount();
    while (platform::tickCount() - start < 3000) {
        if (out.write(block.in)) {
            ++written;
            const int q = out.queuedBuffers();
            ASSERT_GE(q, 0);
            ASSERT_LE(q, CWaveOut::kBufferCount);
        } else {
            // Cancelled (or a device fault): start again, as the player does.
            ASSERT_TRUE(out.close());
            ASSERT_EQ(out.queuedBuffers(), 0);
            ASSERT_TRUE(out.open());
            opens.fetch_add(1);
        }
        if (random() % 50 == 0) {
            ASSERT_TRUE(out.close());
            ASSERT_EQ(out.queuedBuffers(), 0);
            ASSERT_TRUE(out.open());
            opens.fetch_add(1);
        }
    }
    done.store(true);
    controller.join();
    ASSERT_TRUE(out.close());
    EXPECT_EQ(out.queuedBuffers(), 0);
    // Every buffer that went to the device came back, exactly once.
    EXPECT_EQ(out.buffersReturned(), static_cast<std::uint64_t>(written));
    EXPECT_GT(written, 100);
    EXPECT_GT(opens.load(), 5);
}

// Devices made and destroyed while their buffers are still coming back.
TEST_P(WaveOutStress, DestroyWhileBuffersAreInFlight) {
    Silence block(32);
    for (int round = 0; round < 40; ++round) {
        CWaveOut out(0, 2, 16, 44100, 32);
        ASSERT_TRUE(out.open());
        for (int i = 0; i < round % 12; ++i) out.write(block.in);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, WaveOutStress, ::testing::Range(0, 5),
                         [](const auto& info) { return std::string(kDeviceNames[info.index]); });

}  // namespace
