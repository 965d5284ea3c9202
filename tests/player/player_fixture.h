#pragma once
// A player on the real compressor (loaded by the plug window, no editor), its
// sound going to a capture file that runs faster than real time; helpers
// that write test files with sox, wait for the capture and read WAV files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/plug_wnd.h"
#include "audio/player.h"
#include "audio/wave_file.h"
#include "platform/audio_faults.h"
#include "tests/support/message_capture.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_folder.h"

namespace playertest {

// A whole WAV file as float channels (at most two are kept).
struct Sound {
    int channels = 0;
    double rate = 0.0;
    std::vector<float> left, right;
    std::size_t frames() const { return left.size(); }
};

inline Sound readSound(const std::string& path) {
    Sound s;
    audio::CWaveFile file(path.c_str(), 1 << 16);
    if (!file.isOpen()) return s;
    s.channels = file.getChannels();
    s.rate = file.getSampleRate();
    const std::int64_t total = file.getTotalFrames();
    s.left.resize(std::size_t(total));
    s.right.resize(std::size_t(total));
    std::vector<std::vector<float>> lanes(std::size_t(std::max(s.channels, 2)),
                                          std::vector<float>(1 << 16));
    std::vector<float*> out;
    for (auto& lane : lanes) out.push_back(lane.data());
    for (std::int64_t at = 0; at < total; at += 1 << 16) {
        const std::int32_t n = std::int32_t(std::min<std::int64_t>(1 << 16, total - at));
        file.readAt(at, out.data(), 0, n);
        for (std::int32_t i = 0; i < n; ++i) {
            s.left[std::size_t(at + i)] = out[0][i];
            s.right[std::size_t(at + i)] = s.channels > 1 ? out[1][i] : out[0][i];
        }
    }
    return s;
}

// Frames in a WAV file's data chunk as its header says now (the capture
// keeps its header complete after every buffer).
inline std::int64_t framesIn(const std::string& path) {
    audio::CWaveFile file(path.c_str(), 16);
    return file.isOpen() ? file.getTotalFrames() : 0;
}

inline bool waitForFrames(const std::string& path, std::int64_t frames, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (framesIn(path) >= frames) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// sox -n with the given output options and synth effect: a file of noise.
inline std::string soxFile(const std::filesystem::path& dir, const std::string& name,
                           const std::vector<std::string>& format, const std::string& seconds,
                           const std::string& kind = "whitenoise") {
    const std::string path = (dir / name).string();
    std::vector<std::string> args{"sox", "-R", "-n"};
    for (const std::string& f : format) args.push_back(f);
    args.push_back(path);
    for (const char* a : {"synth"}) args.push_back(a);
    args.push_back(seconds);
    args.push_back(kind);
    args.push_back("vol");
    args.push_back("0.4");
    EXPECT_EQ(testtool::run(args), 0) << "sox could not write " << path;
    return path;
}

inline audio::PlayerTiming quickTiming() {
    audio::PlayerTiming t;
    t.threadStartMs = 0;
    t.firstStartMs = 0;
    return t;
}

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testwav::testFolder();
        plug = std::make_unique<app::CPlugWnd>(nullptr);
        ASSERT_TRUE(plug->loadEffect());
        useCapture("capture.wav");
        platform::AudioFaults faults;
        faults.speed = 25.0;
        platform::setAudioFaults(faults);
    }
    void TearDown() override {
        player.reset();
        platform::clearAudioFaults();
        unsetenv("COMPRESSOR_DEMO_AUDIO");
    }
    // Outputs opened from now on capture into this file of the test's folder.
    void useCapture(const std::string& name) {
        capture = (dir / name).string();
        setenv("COMPRESSOR_DEMO_AUDIO", ("capture:" + capture).c_str(), 1);
    }
    void makePlayer(const audio::PlayerTiming& timing = quickTiming()) {
        player = std::make_unique<audio::CPlayer>(plug.get(), timing);
        ASSERT_TRUE(player->isReady());
    }
    std::int32_t latency() const { return plug->effectDescriptor()->latency; }

    std::filesystem::path dir;
    std::unique_ptr<app::CPlugWnd> plug;
    std::unique_ptr<audio::CPlayer> player;
    std::string capture;
    testwav::MessageCapture boxes;
};

}  // namespace playertest
