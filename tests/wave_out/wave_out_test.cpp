// CWaveOut: the ring's back-pressure, close returning every buffer, the busy
// message, the conversion into the buffers, and the faults a broken or fast
// device brings (each case below failed before the count, the wait and the
// pacing were made safe).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "audio/sample_conversion.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_folder.h"
#include "tests/wave_out/wave_out_fixture.h"

namespace {

using audio::CWaveOut;
using platform::AudioFaults;
using testaudio::Block;
using testaudio::WaveOutTest;

constexpr std::uint32_t kBlock = 1764;  // 40 ms at 44.1 kHz, the player's block

TEST_F(WaveOutTest, NinthWriteWaitsUntilABufferComesBack) {
    CWaveOut out(0, 2, 16, 44100, kBlock);
    ASSERT_TRUE(out.isUsable());
    ASSERT_TRUE(out.open());
    Block block(kBlock, 0.25f);
    const std::uint64_t start = platform::microseconds();
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(out.write(block.in())) << i;
    const std::uint64_t eight = platform::microseconds() - start;
    EXPECT_EQ(out.queuedBuffers(), 8);
    ASSERT_TRUE(out.write(block.in()));
    const std::uint64_t nine = platform::microseconds() - start;
    EXPECT_LT(eight, 20000u) << "the first eight should not wait";
    EXPECT_GE(nine, 35000u) << "the ninth must wait for the first block to play";
    EXPECT_LE(out.queuedBuffers(), 8);
    EXPECT_TRUE(out.close());
    EXPECT_EQ(out.queuedBuffers(), 0);
}

TEST_F(WaveOutTest, CloseWithEightQueuedReturnsThemAll) {
    platform::ScopedAudioFaults faults(AudioFaults{.stallAfter = 0});
    CWaveOut out(0, 2, 16, 44100, kBlock);
    ASSERT_TRUE(out.open());
    Block block(kBlock, 0.0f);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(out.write(block.in()));
    EXPECT_EQ(out.queuedBuffers(), 8);
    EXPECT_EQ(out.buffersReturned(), 0u);
    EXPECT_TRUE(out.close());
    EXPECT_EQ(out.queuedBuffers(), 0);
    EXPECT_EQ(out.buffersReturned(), 8u);
    EXPECT_FALSE(out.isOpen());
    EXPECT_TRUE(out.close()) << "closing a closed device";
}

TEST_F(WaveOutTest, SecondDeviceOnAnExclusiveCardIsBusy) {
    platform::ScopedAudioFaults faults(AudioFaults{.exclusive = true});
    testwav::MessageCapture boxes;
    CWaveOut first(0, 2, 16, 44100, kBlock);
    CWaveOut second(0, 2, 16, 44100, kBlock);
    ASSERT_TRUE(first.open());
    EXPECT_FALSE(second.open());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "ERROR");
    EXPECT_EQ(boxes.shown()[0].text, "Output-Device busy");
    EXPECT_EQ(boxes.shown()[0].style, 0x40000u);
    EXPECT_EQ(second.failure(), CWaveOut::Failure::Busy);
    Block block(kBlock, 0.0f);
    EXPECT_FALSE(second.write(block.in()));
    first.close();
    EXPECT_TRUE(second.open());
    EXPECT_EQ(second.failure(), CWaveOut::Failure::None);
}

TEST_F(WaveOutTest, CaptureHoldsTheBlocksConvertedAndClipped) {
    const auto path = testwav::testFolder() / "out.wav";
    setenv("COMPRESSOR_DEMO_AUDIO", ("capture:" + path.string()).c_str(), 1);
    platform::ScopedAudioFaults faults(AudioFaults{.speed = 20});
    const float values[] = {1.5f, -1.5f, 0.5f, 0.0f, -1.0f, 1.0f, 0.333f};
    constexpr std::uint32_t frames = 64;
    std::vector<float> left(frames), right(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        left[i] = values[i % 7];
        right[i] = -values[(i + 3) % 7];
    }
    const float* in[2] = {left.data(), right.data()};
    {
        CWaveOut out(0, 2, 16, 44100, frames);
        ASSERT_TRUE(out.open());
        for (int b = 0; b < 3; ++b) ASSERT_TRUE(out.write(in));
        ASSERT_TRUE(drained(out));
        ASSERT_TRUE(out.close());
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 44u + 3u * frames * 4u);
    const auto* pcm = reinterpret_cast<const std::int16_t*>(bytes.data() + 44);
    for (std::uint32_t b = 0; b < 3; ++b) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            ASSERT_EQ(pcm[(b * frames + i) * 2], audio::floatToPcm16(left[i])) << i;
            ASSERT_EQ(pcm[(b * frames + i) * 2 + 1], audio::floatToPcm16(right[i])) << i;
        }
    }
    EXPECT_EQ(pcm[0], 32767);       // 1.5 clipped
    EXPECT_EQ(pcm[2 * 1], -32767);  // -1.5 clipped, never -32768
}

TEST_F(WaveOutTest, WriteWithoutAnOpenDeviceFails) {
    CWaveOut out(0, 2, 16, 44100, 441);
    Block block(441, 0.0f);
    EXPECT_FALSE(out.write(block.in()));
    EXPECT_FALSE(out.isOpen());
}

// A device that hands a buffer back before write() returns: counting after
// queuing missed that return, the count crept up to eight and write waited.
TEST_F(WaveOutTest, FastDeviceNeverLosesACount) {
    platform::ScopedAudioFaults faults(AudioFaults{.finishInWrite = true});
    CWaveOut out(0, 2, 16, 44100, kBlock);
    out.setStallTimeoutMs(500);
    ASSERT_TRUE(out.open());
    Block block(kBlock, 0.1f);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(out.write(block.in())) << "write " << i;
    EXPECT_TRUE(drained(out));
    EXPECT_EQ(out.buffersReturned(), 30u);
    EXPECT_EQ(out.failure(), CWaveOut::Failure::None);
}

// Un-preparing a returned buffer fails: its slot must be freed all the same,
// or after eight such buffers every write waits.
TEST_F(WaveOutTest, SlotIsFreedWhenUnpreparingFails) {
    platform::ScopedAudioFaults faults(AudioFaults{.failUnprepare = true, .speed = 40});
    CWaveOut out(0, 2, 16, 44100, kBlock);
    out.setStallTimeoutMs(500);
    ASSERT_TRUE(out.open());
    Block block(kBlock, 0.1f);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(out.write(block.in())) << "write " << i;
    EXPECT_TRUE(drained(out));
    EXPECT_EQ(out.buffersReturned(), 20u);
}

// A device that stops handing buffers back ends the wait with one failure;
// after close it opens again and plays.
TEST_F(WaveOutTest, StalledDeviceEndsTheWaitWithOneFailureAndOpensAgain) {
    CWaveOut out(0, 2, 16, 44100, 441);
    out.setStallTimeoutMs(200);
    Block block(441, 0.1f);
    {
        platform::ScopedAudioFaults faults(AudioFaults{.stallAfter = 3, .speed = 10});
        ASSERT_TRUE(out.open());
        for (int i = 0; i < 11; ++i) ASSERT_TRUE(out.write(block.in())) << i;  // 3 played + 8
        const std::uint64_t start = platform::microseconds();
        EXPECT_FALSE(out.write(block.in()));
        const std::uint64_t waited = platform::microseconds() - start;
        EXPECT_GE(waited, 190000u);
        EXPECT_LT(waited, 2000000u);
        EXPECT_EQ(out.failure(), CWaveOut::Failure::Stalled);
        EXPECT_STREQ(CWaveOut::failureText(out.failure()), "Output-Device stopped responding");
        const std::uint64_t again = platform::microseconds();
        EXPECT_FALSE(out.write(block.in())) << "a stalled device stays failed until reopened";
        EXPECT_LT(platform::microseconds() - again, 100000u) << "no second full wait";
        EXPECT_EQ(out.failure(), CWaveOut::Failure::Stalled);
        EXPECT_TRUE(out.close());
        EXPECT_EQ(out.queuedBuffers(), 0);
    }
    ASSERT_TRUE(out.open());
    EXPECT_EQ(out.failure(), CWaveOut::Failure::None);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(out.write(block.in())) << i;
    EXPECT_TRUE(out.close());
}

// A device removed while playing: write notices at once (not after the
// stall time-out), also while it waits with eight queued, fails with Removed,
// and a later open works.
TEST_F(WaveOutTest, RemovedDeviceEndsWithOneFailureAndOpensAgain) {
    CWaveOut out(0, 2, 16, 44100, 441);
    out.setStallTimeoutMs(10000);
    Block block(441, 0.1f);
    {
        platform::ScopedAudioFaults faults(AudioFaults{.removeAfter = 4});
        ASSERT_TRUE(out.open());
        const std::uint64_t start = platform::microseconds();
        int accepted = 0;
        while (out.write(block.in()) && accepted < 100) ++accepted;
        EXPECT_LT(platform::microseconds() - start, 1000000u);
        EXPECT_GE(accepted, 4);
        EXPECT_LE(accepted, 12);
        EXPECT_EQ(out.failure(), CWaveOut::Failure::Removed);
        EXPECT_STREQ(CWaveOut::failureText(out.failure()), "Output-Device removed");
        EXPECT_TRUE(out.close());
        EXPECT_EQ(out.queuedBuffers(), 0);
    }
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write(block.in()));
    EXPECT_EQ(out.failure(), CWaveOut::Failure::None);
}

// A writer at time-critical priority that goes on after a failed write must
// not spin: each failure takes its block's time, sleeping.
TEST_F(WaveOutTest, FailedWritesArePacedNotSpinning) {
    platform::ScopedAudioFaults faults(AudioFaults{.failWriteAfter = 0});
    CWaveOut out(0, 2, 16, 44100, 441);  // 10 ms blocks
    ASSERT_TRUE(out.open());
    Block block(441, 0.1f);
    const std::uint64_t wall = platform::microseconds();
    const std::uint64_t cpu = testaudio::threadCpuUs();
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(out.write(block.in()));
    const std::uint64_t wallUs = platform::microseconds() - wall;
    const std::uint64_t cpuUs = testaudio::threadCpuUs() - cpu;
    EXPECT_GE(wallUs, 20u * 9500u);
    EXPECT_LT(cpuUs * 10, wallUs) << "busy while failing: " << cpuUs << " us of " << wallUs;
    EXPECT_EQ(out.failure(), CWaveOut::Failure::WriteFailed);
    EXPECT_EQ(out.queuedBuffers(), 0) << "a refused buffer stayed counted";
}

// Stop or quit while the writer waits for a buffer: cancelWrites ends the
// wait at once, long before the stall time-out.
TEST_F(WaveOutTest, CancelEndsTheWaitAtOnce) {
    platform::ScopedAudioFaults faults(AudioFaults{.stallAfter = 0});
    CWaveOut out(0, 2, 16, 44100, kBlock);
    out.setStallTimeoutMs(20000);
    ASSERT_TRUE(out.open());
    Block block(kBlock, 0.1f);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(out.write(block.in()));
    std::atomic<bool> result{true};
    std::atomic<std::uint64_t> returnedAt{0};
    std::thread writer([&] {
        result = out.write(block.in());
        returnedAt = platform::microseconds();
    });
    platform::sleepMs(50);
    const std::uint64_t cancelled = platform::microseconds();
    out.cancelWrites();
    writer.join();
    EXPECT_FALSE(result.load());
    EXPECT_LT(returnedAt.load() - cancelled, 100000u);
    EXPECT_FALSE(out.write(block.in())) << "writes stay cancelled until the next open";
    EXPECT_EQ(out.failure(), CWaveOut::Failure::None) << "a cancel is no device failure";
    EXPECT_TRUE(out.close());
    EXPECT_EQ(out.queuedBuffers(), 0);
}

}  // namespace
