// Stress for the hand-over between the GUI thread and the audio thread, for
// ThreadSanitizer: requests cancelled at every stage (before the audio thread
// takes them, in the start delay, while the device opens and plays, while it
// ends by itself), files replaced, players destroyed mid-start, and the
// effect's settings changed while blocks run.

#include <cstring>
#include <random>

#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

class PlayerRace : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        setenv("COMPRESSOR_DEMO_AUDIO", "null", 1);
        platform::AudioFaults fast;
        fast.speed = 50.0;
        platform::setAudioFaults(fast);
        file = soxFile(dir, "a.wav", {"-r", "44100", "-b", "16", "-c", "2"}, "1");
        mono = soxFile(dir, "b.wav", {"-r", "48000", "-b", "16", "-c", "1"}, "1");
    }
    std::string file, mono;
};

TEST_F(PlayerRace, CancelAndReplaceAtEveryStageOfAStart) {
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        audio::PlayerTiming t = quickTiming();
        t.firstStartMs = int(random() % 4);
        player = std::make_unique<audio::CPlayer>(plug.get(), t);
        ASSERT_TRUE(player->isReady());
        ASSERT_TRUE(player->loadFile(round % 2 ? file.c_str() : mono.c_str()));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        switch (random() % 4) {
            case 0: player->stop(); break;
            case 1: ASSERT_TRUE(player->loadFile(round % 2 ? mono.c_str() : file.c_str())); break;
            case 2:
                player->stop();
                player->play();
                break;
            default: break;  // the destructor cancels
        }
        player->setBypass(random() % 2);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        player.reset();
    }
}

TEST_F(PlayerRace, SettingsChangeWhileBlocksRun) {
    makePlayer();
    ASSERT_TRUE(player->loadFile(file.c_str()));
    EffectDescriptor* d = plug->effectDescriptor();
    std::vector<unsigned char> chunk(1360, 0);
    void* current = nullptr;
    const std::int32_t size = d->dispatch(d, EFFECT_GET_CHUNK, 1, 0, &current, 0.0f);
    ASSERT_GE(size, 1360);
    std::memcpy(chunk.data(), current, 1360);
    for (int i = 0; i < 200; ++i) {
        player->setBypass(i % 3 == 0);
        d->setParameter(d, 0, float(i % 10) / 10.0f);
        if (i % 20 == 0) player->setChunk(chunk.data(), 1360);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(player->stop());
}

TEST_F(PlayerRace, StopMeetsADeviceThatEndsThePlaybackItself) {
    audio::PlayerTiming t = quickTiming();
    t.stallTimeoutMs = 20;
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        platform::AudioFaults faults;
        faults.speed = 50.0;
        faults.stallAfter = int(random() % 4);
        platform::setAudioFaults(faults);
        player = std::make_unique<audio::CPlayer>(plug.get(), t);
        ASSERT_TRUE(player->loadFile(file.c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
        if (!player->checkEnded()) player->stop();
        player.reset();
    }
}

}  // namespace
}  // namespace playertest
