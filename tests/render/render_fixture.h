/*
 * Lets a test make a WAV file, run the renderer on it as a separate process and look at the result
 * as float samples or raw bytes. makeInput() writes a signal into the fixture's folder, render()
 * runs the binary and keeps its output in log_, and load() turns a file into an Audio that rms()
 * and maxDifferenceInSteps() measure. SetUp() creates the folder, so a derived fixture has to call
 * it before it writes there.
 */
#pragma once
// What the renderer's tests share: the built binary run on files written by
// sox, its output read back with the reader.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/wave_file.h"
#include "tests/support/message_capture.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_folder.h"
#include "tests/support/wav_builder.h"

#ifndef RENDER_BINARY
#error "RENDER_BINARY must name the compressor-render executable"
#endif

namespace rendertest {

namespace fs = std::filesystem;
using testwav::readFile;
using testwav::testFolder;

// Samples are stored as samples[channel][frame] with equal lengths, so frames() can go by channel
// 0. A default Audio has no channels and 0 frames.
struct Audio {
    int bits = 0, channels = 0;
    double rate = 0;
    std::vector<std::vector<float>> samples;
    std::int64_t frames() const { return samples.empty() ? 0 : std::int64_t(samples[0].size()); }
};

inline Audio load(const std::string& path) {
    testwav::MessageCapture quiet;
    audio::CWaveFile wav(path.c_str(), 4096);
    Audio a;
    // A file the reader refuses gives an empty Audio, so tests notice it by frames() being 0.
    if (!wav.isOpen()) return a;
    a.bits = wav.getBits();
    a.channels = wav.getChannels();
    a.rate = wav.getSampleRate();
    const std::int64_t n = wav.getTotalFrames();
    a.samples.assign(std::size_t(a.channels), std::vector<float>(std::size_t(n)));
    // These pointers lead into a.samples, which must not be resized between here and the read.
    std::vector<float*> out;
    for (auto& c : a.samples) out.push_back(c.data());
    wav.readAt(0, out.data(), 0, std::int32_t(n));
    return a;
}

inline double rms(const Audio& a) {
    double sum = 0;
    for (const auto& c : a.samples)
        for (float x : c) sum += double(x) * x;
    // The mean runs over the samples of both channels together. The lower bound of 1 makes an
    // empty Audio give 0 instead of 0 / 0; a full-scale square gives 1.
    return std::sqrt(sum / double(std::max<std::int64_t>(1, a.frames() * a.channels)));
}

// Largest difference between two files of the same shape, in steps of the first's width.
inline double maxDifferenceInSteps(const Audio& a, const Audio& b) {
    // The width is rounded up to whole bytes: 16 bits give 1 / 32767, and 20 bits count as 24, 1 /
    // 8388607. The loops index b by a's shape, so compare the frame counts first.
    const double step = 1.0 / double((std::int64_t(1) << (((a.bits + 7) / 8) * 8 - 1)) - 1);
    double worst = 0;
    for (int c = 0; c < a.channels; ++c)
        for (std::size_t i = 0; i < a.samples[c].size(); ++i)
            worst = std::max(worst, std::fabs(double(a.samples[c][i]) - b.samples[c][i]) / step);
    return worst;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testtool::available("sox")) << "sox is missing (deps/audio.txt lists it)";
        fs::create_directories(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Music-like test signal: a chord, a bass note that comes and goes, noise bursts.
    std::string makeInput(const std::string& name, int bits, int channels, int rate,
                          double seconds = 1.5) {
        const std::string out = path(name);
        std::vector<std::string> args = {"sox",
                                         "-n",
                                         "-r",
                                         std::to_string(rate),
                                         "-b",
                                         std::to_string(bits),
                                         "-c",
                                         std::to_string(channels),
                                         out,
                                         "synth",
                                         std::to_string(seconds),
                                         "sine",
                                         "110",
                                         "sine",
                                         "660",
                                         "pinknoise",
                                         "tremolo",
                                         "3",
                                         "80",
                                         "remix",
                                         "-",
                                         "gain",
                                         "-n",
                                         "-3"};
        if (channels == 2) {
            // Different content left and right.
            args = {"sox",
                    "-n",
                    "-r",
                    std::to_string(rate),
                    "-b",
                    std::to_string(bits),
                    "-c",
                    "2",
                    out,
                    "synth",
                    std::to_string(seconds),
                    "sine",
                    "110",
                    "pinknoise",
                    "tremolo",
                    "3",
                    "80",
                    "gain",
                    "-n",
                    "-3"};
        }
        // WAV stores 8-bit samples unsigned. Position 4 lies just before "-b" in both argument
        // lists; an argument added ahead of it would shift this.
        if (bits == 8) args.insert(args.begin() + 4, {"-e", "unsigned-integer"});
        // Not ASSERT_EQ, which cannot be used in a function that returns a value.
        EXPECT_EQ(testtool::run(args), 0) << out;
        return out;
    }
    // Runs the renderer; returns its exit code and leaves its output in log_.
    int render(std::vector<std::string> args) {
        args.insert(args.begin(), RENDER_BINARY);
        const std::string logPath = path("render.log");
        const int rc = testtool::run(args, logPath);
        const testwav::Bytes bytes = readFile(logPath);
        // Replaced on each run, so log_ speaks for the latest one.
        log_.assign(bytes.begin(), bytes.end());
        return rc;
    }
    // Looks at the folder's direct entries and not into subfolders, which need a call of their
    // own.
    bool leftoversIn(const fs::path& folder) const {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".partial") != std::string::npos) return true;
        return false;
    }

    fs::path dir_ = testFolder();
    std::string log_;
};

}  // namespace rendertest
