// The fault-injecting device: each fault does what a broken device would,
// and reset still hands back every buffer, so a caller can always recover.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio_faults.h"
#include "platform/audio_output.h"
#include "tests/audio_output/done_recorder.h"

namespace {

using platform::AudioFaults;
using testaudio::DoneRecorder;
using testaudio::TestBuffers;

// Runs the null output with one fault set at a time and watches what the caller gets back. Each
// test installs its faults first and opens the device after that, then writes small counted
// buffers and compares the flags and the recorder's messages with what the fault allows. The
// faults are process-wide state, so SetUp removes the environment form and TearDown clears
// whatever a test set in code. The recorder belongs to the fixture and outlives the devices, which
// are locals of the test bodies.
class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("COMPRESSOR_DEMO_AUDIO", "null", 1);
        unsetenv("COMPRESSOR_DEMO_AUDIO_FAULTS");
    }
    void TearDown() override { platform::clearAudioFaults(); }

    std::unique_ptr<platform::AudioOutput> open(std::string* error = nullptr) {
        // Two channels of 16 bits make 4-byte frames, the layout TestBuffers fills in.
        platform::AudioOpenRequest request;
        request.format = {2, 16, 44100};
        request.notify = rec.id();
        std::string ignored;
        return platform::openAudioOutput(request, error ? error : &ignored);
    }
    // Writes all; returns how many were accepted.
    int writeAll(platform::AudioOutput& out, TestBuffers& b) {
        // A refusal does not end the loop: the later buffers are still tried, so the count also
        // shows that a fault keeps refusing.
        int accepted = 0;
        for (auto& h : b.headers) {
            if (out.prepare(h) && out.write(h)) ++accepted;
        }
        return accepted;
    }

    DoneRecorder rec;
};

TEST_F(Faults, BusyAndExclusiveDevicesRefuseToOpen) {
    std::string error;
    platform::setAudioFaults(AudioFaults{.busy = true});
    EXPECT_FALSE(open(&error));
    EXPECT_NE(error.find("busy"), std::string::npos);

    platform::setAudioFaults(AudioFaults{.exclusive = true});
    auto first = open();
    ASSERT_TRUE(first);
    EXPECT_FALSE(open(&error)) << "a second device while the card allows one";
    EXPECT_NE(error.find("busy"), std::string::npos);
    // The card is freed by close itself; the first object still exists when the next open
    // succeeds.
    first->close();
    EXPECT_TRUE(open()) << "free again once the first is closed";
}

TEST_F(Faults, StalledDeviceHoldsItsBuffersUntilReset) {
    // At 20 times real time a buffer of 441 frames, 10 ms of sound, takes about 0.5 ms. Two of the
    // six play and four stay inside the device.
    platform::setAudioFaults(AudioFaults{.stallAfter = 2, .speed = 20});
    auto out = open();
    ASSERT_TRUE(out);
    TestBuffers b(6, 441);
    EXPECT_EQ(writeAll(*out, b), 6);
    ASSERT_TRUE(rec.waitFor(2));
    // Time for about a hundred buffers at this speed, so a count that stays at 2 means a stall and
    // not a slow device.
    platform::sleepMs(50);
    EXPECT_EQ(rec.count(), 2u) << "a stalled device handed back a buffer";
    ASSERT_TRUE(out->reset());
    ASSERT_TRUE(rec.waitFor(6, 500));
    const auto done = rec.done();
    // The two played buffers come first, then the four from reset, still in the order they were
    // written.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(done[i].buffer, &b.headers[i]) << i;
}

TEST_F(Faults, FailingWritesLeaveTheBufferWithTheCaller) {
    platform::setAudioFaults(AudioFaults{.failWriteAfter = 1, .speed = 20});
    auto out = open();
    ASSERT_TRUE(out);
    TestBuffers b(3, 441);
    // The first write succeeds and the other two are refused.
    EXPECT_EQ(writeAll(*out, b), 1);
    EXPECT_NE(out->error().find("write failed"), std::string::npos);
    // The queued flag tells who owns a buffer: clear after a refused write, it leaves the header
    // with the caller, and no done message will follow for it.
    EXPECT_FALSE(b.headers[2].flags & platform::kAudioBufferQueued);
    ASSERT_TRUE(rec.waitFor(1));
    platform::sleepMs(20);
    EXPECT_EQ(rec.count(), 1u) << "a refused buffer was handed back";
}

TEST_F(Faults, RemovedDeviceSaysSoAndResetStillReturnsEverything) {
    platform::setAudioFaults(AudioFaults{.removeAfter = 2, .speed = 20});
    auto out = open();
    ASSERT_TRUE(out);
    TestBuffers b(4, 441);
    EXPECT_EQ(writeAll(*out, b), 4);  // the last two are held: removed before they play
    ASSERT_TRUE(rec.waitFor(2));
    // The second done message may arrive before the health changes, so this polls for it, giving
    // up after 500 sleeps of 1 ms.
    for (int i = 0; i < 500 && out->health() == platform::AudioHealth::Ok; ++i)
        platform::sleepMs(1);
    EXPECT_EQ(out->health(), platform::AudioHealth::Removed);
    platform::sleepMs(20);
    EXPECT_EQ(rec.count(), 2u) << "a removed device handed back a buffer";
    TestBuffers more(1, 441);
    EXPECT_EQ(writeAll(*out, more), 0);
    EXPECT_NE(out->error().find("removed"), std::string::npos);
    // Close returns the two held buffers as reset would, which brings the count from 2 to 4; the
    // refused extra buffer adds nothing.
    ASSERT_TRUE(out->close());
    EXPECT_TRUE(rec.waitFor(4, 500));
    // Without this the next device would be opened with the same removal fault.
    platform::clearAudioFaults();
    auto again = open();
    ASSERT_TRUE(again) << "a device is there again";
    EXPECT_EQ(again->health(), platform::AudioHealth::Ok);
}

TEST_F(Faults, FinishInWriteHandsBackBeforeWriteReturns) {
    platform::setAudioFaults(AudioFaults{.failUnprepare = true, .finishInWrite = true});
    auto out = open();
    ASSERT_TRUE(out);
    TestBuffers b(1, 441);
    ASSERT_TRUE(out->prepare(b.headers[0]));
    ASSERT_TRUE(out->write(b.headers[0]));
    // Back before write returned (the receiver's message may still be on its way).
    EXPECT_TRUE(b.headers[0].flags & platform::kAudioBufferDone);
    EXPECT_FALSE(b.headers[0].flags & platform::kAudioBufferQueued);
    EXPECT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.done()[0].buffer, &b.headers[0]);
    // The buffer is done and no longer queued, so this refusal comes from the failUnprepare fault.
    EXPECT_FALSE(out->unprepare(b.headers[0]));
}

// Does not use the fixture, so it sets and removes the environment variable itself.
TEST(FaultSettings, EnvironmentFormParsesAndCodeTakesPrecedence) {
    AudioFaults f;
    std::string error;
    ASSERT_TRUE(platform::parseAudioFaults(
        "busy,exclusive,stall-after=3,fail-write-after=4,remove-after=5,fail-unprepare,"
        "finish-in-write,speed=2.5",
        &f, &error))
        << error;
    EXPECT_TRUE(f.busy && f.exclusive && f.failUnprepare && f.finishInWrite);
    EXPECT_EQ(f.stallAfter, 3);
    EXPECT_EQ(f.failWriteAfter, 4);
    EXPECT_EQ(f.removeAfter, 5);
    EXPECT_DOUBLE_EQ(f.speed, 2.5);
    // An unknown name, a missing value, a negative count, a zero speed and a value on a plain
    // switch are each refused.
    for (const char* bad : {"stall", "stall-after=", "stall-after=-1", "speed=0", "busy=1", "x"}) {
        EXPECT_FALSE(platform::parseAudioFaults(bad, &f, &error)) << bad;
        EXPECT_NE(error.find("item"), std::string::npos) << bad;
    }
    ASSERT_TRUE(platform::parseAudioFaults("", &f, &error));
    EXPECT_FALSE(f.busy);

    setenv("COMPRESSOR_DEMO_AUDIO_FAULTS", "stall-after=7", 1);
    EXPECT_EQ(platform::currentAudioFaults().stallAfter, 7);
    {
        // Faults set in code hide the environment only while this object lives; when the block
        // ends, the 7 from the variable applies again.
        platform::ScopedAudioFaults scoped(AudioFaults{.stallAfter = 1});
        EXPECT_EQ(platform::currentAudioFaults().stallAfter, 1);
    }
    EXPECT_EQ(platform::currentAudioFaults().stallAfter, 7);
    unsetenv("COMPRESSOR_DEMO_AUDIO_FAULTS");
}

}  // namespace
