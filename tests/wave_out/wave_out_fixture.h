#pragma once
// A CWaveOut on a chosen output with blocks of known samples, and the time
// helpers its tests share.

#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <vector>

#include "audio/wave_out.h"
#include "platform/audio_faults.h"
#include "platform/clock.h"

namespace testaudio {

// A stereo block of frames frames, both channels set to value.
struct Block {
    Block(std::uint32_t frames, float value) : left(frames, value), right(frames, value) {}
    std::vector<float> left, right;
    const float* channels[2] = {left.data(), right.data()};
    const float* const* in() const { return channels; }
};

inline std::uint64_t threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("COMPRESSOR_DEMO_AUDIO", "null", 1);
        unsetenv("COMPRESSOR_DEMO_AUDIO_FAULTS");
    }
    void TearDown() override { platform::clearAudioFaults(); }

    // Waits up to timeoutMs until the device has no buffer queued.
    static bool drained(const audio::CWaveOut& out, int timeoutMs = 3000) {
        const std::uint32_t start = platform::tickCount();
        while (out.queuedBuffers() > 0) {
            if (static_cast<int>(platform::tickCount() - start) > timeoutMs) return false;
            platform::sleepMs(1);
        }
        return true;
    }
};

}  // namespace testaudio
