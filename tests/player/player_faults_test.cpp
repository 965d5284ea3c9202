// What the player does about slow starts, busy, stalled and vanishing
// devices, and how it talks to the effect before each playback.

#include <chrono>
#include <optional>
#include <thread>

#include <sched.h>

#include "audio/played_effect.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "tests/player/player_fixture.h"
#include "tests/support/file_size_limit.h"

namespace playertest {
namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string goodFile(const std::filesystem::path& dir, const char* rate = "44100") {
    return soxFile(dir, std::string("good-") + rate + ".wav", {"-r", rate, "-b", "16", "-c", "2"},
                   "2");
}

using PlayerStart = PlayerFixture;

// The 3 s and 2 s start delays give way to Stop and to the destructor at once.
TEST_F(PlayerStart, StartDelaysAreCutShortByStopAndByTheDestructor) {
    audio::PlayerTiming slow = quickTiming();
    slow.firstStartMs = 5000;
    makePlayer(slow);
    ASSERT_TRUE(player->loadFile(goodFile(dir).c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(player->state(), audio::CPlayer::State::Starting);
    auto start = Clock::now();
    EXPECT_TRUE(player->stop());
    EXPECT_LT(msSince(start), 500);
    EXPECT_EQ(framesIn(capture), 0);  // nothing was played

    slow.threadStartMs = 5000;
    start = Clock::now();
    player = std::make_unique<audio::CPlayer>(plug.get(), slow);
    ASSERT_TRUE(player->loadFile(goodFile(dir).c_str()));
    player.reset();
    EXPECT_LT(msSince(start), 1000);
}

TEST_F(PlayerStart, WithTheFirstStartDelayPlaybackBeginsAfterIt) {
    audio::PlayerTiming t = quickTiming();
    t.firstStartMs = 300;
    makePlayer(t);
    const auto start = Clock::now();
    ASSERT_TRUE(player->loadFile(goodFile(dir).c_str()));
    ASSERT_TRUE(waitForFrames(capture, 1));
    EXPECT_GE(msSince(start), 280);
    // Only the first playback waits.
    ASSERT_TRUE(player->stop());
    useCapture("again.wav");
    const auto again = Clock::now();
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(waitForFrames(capture, 1));
    EXPECT_LT(msSince(again), 250);
}

TEST_F(PlayerStart, APlayerWhoseAudioThreadNeverStartedRefusesEverythingAndEndsAtOnce) {
    audio::PlayerTiming t = quickTiming();
    t.startThread = false;
    const auto start = Clock::now();
    {
        audio::CPlayer p(plug.get(), t);
        EXPECT_FALSE(p.isReady());
        EXPECT_FALSE(p.loadFile(goodFile(dir).c_str()));
        EXPECT_FALSE(p.play());
        EXPECT_FALSE(p.stop());
    }
    EXPECT_LT(msSince(start), 1000);
}

// --- the device --------------------------------------------------------------------
std::thread::id g_boxThread;
void recordThread(const char*, const char*, unsigned) { g_boxThread = std::this_thread::get_id(); }

using PlayerDevice = PlayerFixture;

TEST_F(PlayerDevice, ABusyDeviceIsReportedOnTheCallersThreadAndPlaybackStaysOff) {
    makePlayer();
    const std::string file = goodFile(dir);
    platform::AudioFaults busy;
    busy.busy = true;
    platform::setAudioFaults(busy);
    EXPECT_FALSE(player->loadFile(file.c_str()));
    EXPECT_EQ(boxes.lastText(), "Output-Device busy");
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->state(), audio::CPlayer::State::Idle);

    platform::MessageBoxHandler previous = platform::setMessageBoxHandler(&recordThread);
    EXPECT_FALSE(player->play());
    platform::setMessageBoxHandler(previous);
    EXPECT_EQ(g_boxThread, std::this_thread::get_id());

    platform::clearAudioFaults();  // the device is back
    EXPECT_TRUE(player->play());
    EXPECT_TRUE(waitForFrames(capture, 1764));
}

struct EndingFault {
    const char* label;
    platform::AudioFaults faults;
    const char* message;
};

class PlayerDeviceEnds : public PlayerFixture, public ::testing::WithParamInterface<EndingFault> {};

// A device that stops taking buffers or disappears ends the playback by
// itself: one message, nothing left running, and Play works again once the
// device is back.
TEST_P(PlayerDeviceEnds, WithOneMessageAndPlayWorksAgainAfterwards) {
    audio::PlayerTiming t = quickTiming();
    t.stallTimeoutMs = 200;
    makePlayer(t);
    platform::AudioFaults faults = GetParam().faults;
    faults.speed = 25.0;
    platform::setAudioFaults(faults);
    platform::headless::startHeadless();
    testwav::MessageCapture recorded;  // again: the headless backend installed its own
    if (!platform::isWindowClassRegistered("PLAYERTESTWND")) {
        platform::WindowClass c;
        c.name = "PLAYERTESTWND";
        c.procedure = &platform::defaultWindowProcedure;
        platform::registerWindowClass(c);
    }
    const platform::WindowHandle window = platform::createWindow(
        "PLAYERTESTWND", "", platform::kStylePopup, 0, 0, 0, 10, 10, nullptr);
    player->setEndNotification(window, platform::kMsgUser + 7);
    const std::string file = goodFile(dir);
    ASSERT_TRUE(player->loadFile(file.c_str()));
    // The audio thread says so by a message to the window.
    const auto start = Clock::now();
    bool told = false;
    while (!told && msSince(start) < 5000) {
        platform::Message msg;
        while (platform::peekMessage(msg, true))
            told = told || msg.message == platform::kMsgUser + 7;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(told);
    platform::destroyWindow(window);
    ASSERT_EQ(player->state(), audio::CPlayer::State::Ended);
    const std::size_t before = boxes.shown().size();
    // Reported once, by checkEnded or else by the next operation (here Play,
    // once the device is back).
    platform::AudioFaults healthy;
    healthy.speed = 25.0;
    const bool byPlay = GetParam().faults.removeAfter >= 0;
    if (byPlay) {
        platform::setAudioFaults(healthy);
        useCapture("after.wav");
        EXPECT_TRUE(player->play());
    } else {
        EXPECT_TRUE(player->checkEnded());
    }
    EXPECT_FALSE(player->checkEnded());
    ASSERT_EQ(boxes.shown().size(), before + 1);
    EXPECT_EQ(boxes.lastText(), GetParam().message);
    if (!byPlay) {
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->state(), audio::CPlayer::State::Idle);
        platform::setAudioFaults(healthy);
        useCapture("after.wav");
        EXPECT_TRUE(player->play());
    }
    EXPECT_TRUE(waitForFrames(capture, 10 * 1764));
    EXPECT_TRUE(player->stop());
}

platform::AudioFaults stallAfter(int n) {
    platform::AudioFaults f;
    f.stallAfter = n;
    return f;
}
platform::AudioFaults removeAfter(int n) {
    platform::AudioFaults f;
    f.removeAfter = n;
    return f;
}
platform::AudioFaults failWriteAfter(int n) {
    platform::AudioFaults f;
    f.failWriteAfter = n;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PlayerDeviceEnds,
    ::testing::Values(EndingFault{"Stall", stallAfter(3), "Output-Device stopped responding"},
                      EndingFault{"Removal", removeAfter(5), "Output-Device removed"},
                      EndingFault{"WriteFailure", failWriteAfter(4), "Output-Device write failed"}),
    [](const auto& info) { return std::string(info.param.label); });

// The capture output on a disk that fills up ends the playback as a removed
// device does: one message that says what failed, and a capture file whose
// header counts exactly the blocks it holds.
TEST_F(PlayerDevice, ACaptureThatCannotBeWrittenEndsThePlaybackWithAMessage) {
    makePlayer();
    const std::string file = goodFile(dir);
    constexpr std::int64_t kBlockBytes = 1764 * 4;
    testwav::ScopedFileSizeLimit disk(44 + 3 * kBlockBytes + kBlockBytes / 2);
    ASSERT_TRUE(disk.active());
    ASSERT_TRUE(player->loadFile(file.c_str()));
    const auto start = Clock::now();
    while (player->state() != audio::CPlayer::State::Ended && msSince(start) < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(player->state(), audio::CPlayer::State::Ended);
    const std::size_t before = boxes.shown().size();
    EXPECT_TRUE(player->checkEnded());
    ASSERT_EQ(boxes.shown().size(), before + 1);
    EXPECT_EQ(boxes.lastText().rfind("Output-Device failed: ", 0), 0u) << boxes.lastText();
    EXPECT_NE(boxes.lastText().find("capture file"), std::string::npos) << boxes.lastText();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(framesIn(capture), 3 * 1764);
    EXPECT_EQ(std::filesystem::file_size(capture), std::uintmax_t(44 + 3 * kBlockBytes));
}

// Keeps this thread, and the threads it starts, on one core while it lives.
class OneCore {
public:
    OneCore() {
        if (sched_getaffinity(0, sizeof all, &all) != 0) return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &all)) continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pinned = sched_setaffinity(0, sizeof one, &one) == 0;
            return;
        }
    }
    ~OneCore() {
        if (pinned) sched_setaffinity(0, sizeof all, &all);
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t all{};
    bool pinned = false;
};

// Also on a single core: there a time-critical audio thread that kept
// running after its answer (say, a sleep that returns at once) would hold
// the GUI thread off until the system's real-time limit cut in.
TEST_F(PlayerDevice, StopWhileTheDeviceHoldsEveryBufferReturnsAtOnce) {
    for (const bool oneCore : {false, true}) {
        SCOPED_TRACE(oneCore ? "on one core" : "on every core");
        std::optional<OneCore> pin;
        if (oneCore) pin.emplace();
        audio::PlayerTiming t = quickTiming();
        t.stallTimeoutMs = 60000;
        makePlayer(t);
        platform::AudioFaults faults;
        faults.stallAfter = 0;
        platform::setAudioFaults(faults);
        ASSERT_TRUE(player->loadFile(goodFile(dir).c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // eight queued, write waits
        const auto start = Clock::now();
        EXPECT_TRUE(player->stop());
        EXPECT_LT(msSince(start), 500);
        player.reset();
    }
}

// --- what the effect is told ---------------------------------------------------------
// An effect that logs the host's requests and changes its latency with the
// block size and again with the rate, as the compressor does.
class CLoggingEffect : public audio::CPlayedEffect {
public:
    CLoggingEffect() {
        descriptor_.magic = EFFECT_MAGIC;
        descriptor_.dispatch = &dispatchEntry;
        descriptor_.object = this;
    }
    EffectDescriptor* effectDescriptor() const override {
        return const_cast<EffectDescriptor*>(&descriptor_);
    }
    int process(float** in, float** out, std::int32_t frames) override {
        if (frames > blockSize_) ++oversizedBlocks;
        for (int c = 0; c < 2; ++c) std::copy(in[c], in[c] + frames, out[c]);
        return 1;
    }
    void resume() override { log.push_back("resume"); }
    void suspend() override { log.push_back("suspend"); }

    std::vector<std::string> log;
    std::atomic<int> oversizedBlocks{0};

private:
    static std::int32_t dispatchEntry(EffectDescriptor* d, std::int32_t opcode, std::int32_t,
                                      std::int32_t value, void*, float opt) {
        auto* self = static_cast<CLoggingEffect*>(d->object);
        if (opcode == EFFECT_SET_BLOCK_SIZE) {
            self->log.push_back("block " + std::to_string(value));
            self->blockSize_ = value;
            d->latency = 1000;  // a rebuild in between: not the final latency
        } else if (opcode == EFFECT_SET_SAMPLE_RATE) {
            self->log.push_back("rate " + std::to_string(int(opt)));
            d->latency = 500 + self->blockSize_ / 100;
        } else if (opcode == EFFECT_SET_CHUNK) {
            self->log.push_back("chunk " + std::to_string(value));
        }
        return 0;
    }
    EffectDescriptor descriptor_{};
    std::int32_t blockSize_ = 1024;
};

TEST_F(PlayerDevice, BlockSizeThenRateBeforeEveryPlayRequestAndTheLatencyReadAfter) {
    CLoggingEffect effect;
    audio::CPlayer p(&effect, quickTiming());
    ASSERT_TRUE(p.loadFile(goodFile(dir, "48000").c_str()));
    EXPECT_EQ(effect.log, (std::vector<std::string>{"block 1920", "rate 48000"}));
    EXPECT_EQ(p.dryDelay(), 500 + 19);
    ASSERT_TRUE(waitForFrames(capture, 5 * 1920));
    effect.log.clear();
    ASSERT_TRUE(p.stop());
    ASSERT_TRUE(p.play());
    EXPECT_EQ(effect.log,
              (std::vector<std::string>{"suspend", "block 1920", "rate 48000", "resume"}));
    effect.log.clear();
    useCapture("second.wav");
    ASSERT_TRUE(p.loadFile(goodFile(dir, "44100").c_str()));
    EXPECT_EQ(effect.log, (std::vector<std::string>{"block 1764", "rate 44100"}));
    EXPECT_EQ(p.dryDelay(), 500 + 17);
    ASSERT_TRUE(waitForFrames(capture, 5 * 1764));
    EXPECT_EQ(effect.oversizedBlocks.load(), 0);
    effect.log.clear();
    const unsigned char chunk[1360] = {};
    p.setChunk(chunk, 1360);
    EXPECT_EQ(effect.log, (std::vector<std::string>{"chunk 1360"}));
}

// An effect whose processing can be held up, as a stuck audio thread would be.
class CHeldEffect : public audio::CPlayedEffect {
public:
    CHeldEffect() {
        descriptor_.magic = EFFECT_MAGIC;
        descriptor_.dispatch = [](EffectDescriptor*, std::int32_t, std::int32_t, std::int32_t,
                                  void*, float) -> std::int32_t { return 0; };
    }
    EffectDescriptor* effectDescriptor() const override {
        return const_cast<EffectDescriptor*>(&descriptor_);
    }
    int process(float** in, float** out, std::int32_t frames) override {
        inside.store(true);
        while (hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int c = 0; c < 2; ++c) std::copy(in[c], in[c] + frames, out[c]);
        return 1;
    }
    void resume() override {}
    void suspend() override {}
    std::atomic<bool> hold{false}, inside{false};

private:
    EffectDescriptor descriptor_{};
};

// Stop gives up after its time-out instead of hanging with the audio thread;
// what that thread holds stays alive, and once it lets go all works again.
TEST_F(PlayerDevice, StopGivesUpOnAnAudioThreadThatDoesNotAnswerAndRecoversWhenItDoes) {
    CHeldEffect effect;
    audio::PlayerTiming t = quickTiming();
    t.answerTimeoutMs = 300;
    audio::CPlayer p(&effect, t);
    effect.hold.store(true);
    ASSERT_TRUE(p.loadFile(goodFile(dir).c_str()));
    const auto entered = Clock::now();
    while (!effect.inside.load() && msSince(entered) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(effect.inside.load());
    auto start = Clock::now();
    EXPECT_FALSE(p.stop());
    EXPECT_GE(msSince(start), 250);
    EXPECT_LT(msSince(start), 1500);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_FALSE(p.loadFile(goodFile(dir).c_str()));  // nothing is replaced under it
    effect.hold.store(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(p.stop());
    useCapture("recovered.wav");
    EXPECT_TRUE(p.play());
    EXPECT_TRUE(waitForFrames(capture, 5 * 1764));
}

}  // namespace
}  // namespace playertest
