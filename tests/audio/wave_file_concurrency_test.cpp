// readAt keeps seek and read together when two threads read one reader
// (built into the unit suite and, for ThreadSanitizer, into the tsan suite).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/wave_file.h"
#include "tests/support/test_folder.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace testwav;

TEST(WaveFileConcurrency, ConcurrentReadAtCallsEachGetTheirOwnFrames) {
    std::vector<int> ramp;
    // The left value is the frame number itself, so a sample tells which frame was really read.
    for (int i = 0; i < 20000; ++i) {
        ramp.push_back(i);
        ramp.push_back(-i);
    }
    const std::string path = (testFolder() / "ramp.wav").string();
    ASSERT_TRUE(writeFile(path, pcmWave(2, 44100, 16, samples16(ramp))));
    audio::CWaveFile wav(path.c_str(), 100);
    auto reader = [&](int start, bool& ok) {
        std::vector<float> left(100), right(100);
        float* out[] = {left.data(), right.data()};
        ok = true;
        for (int round = 0; round < 500; ++round) {
            // Start frames stay below 19000, so a block of 100 ends before frame 19100 of 20000
            // and is never cut short.
            const int frame = (start + round * 97) % 19000;
            wav.readAt(frame, out, 0, 100);
            // If the other thread moved the position between seek and read, the first or last
            // value would belong to another frame.
            if (left[0] != float(frame) * (1.0f / 32767.0f) ||
                left[99] != float(frame + 99) * (1.0f / 32767.0f))
                ok = false;
        }
    };
    // Each thread writes only its own flag, and the flags are read after both joins.
    bool ok1 = false, ok2 = false;
    std::thread a(reader, 0, std::ref(ok1)), b(reader, 5000, std::ref(ok2));
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

}  // namespace
