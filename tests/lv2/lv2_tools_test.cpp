// The bundle as the LV2 command-line tools see it: lv2_validate, lv2info,
// lv2apply against compressor-render, lv2bench, and cmake --install.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/wave_file.h"
#include "tests/support/message_capture.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_folder.h"
#include "tools/compressor-render/effect_host.h"

#if !defined(LV2_BUNDLE_DIR) || !defined(RENDER_BINARY) || !defined(BUILD_DIR)
#error "LV2_BUNDLE_DIR, RENDER_BINARY and BUILD_DIR must be defined"
#endif

namespace {

namespace fs = std::filesystem;
constexpr const char* kUri = "urn:compressor-demo:lv2:compressor";

// Returns an empty string when the file cannot be opened.
std::string readText(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// An environment variable set for a while, then put back.
class ScopedVariable {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // name is kept as a bare pointer and must outlive this object; the callers pass literals.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    // Empty when the variable did not exist, which differs from existing with an empty value: the
    // destructor unsets it in the first case and puts the empty value back in the second.
    std::optional<std::string> old_;
};

#ifdef SANITIZER_RUNTIME
constexpr const char* kSanitizerRuntime = SANITIZER_RUNTIME;
#else
constexpr const char* kSanitizerRuntime = "";
#endif

// Runs a tool with LV2_PATH set to dir; returns its exit status, output in text.
// In a sanitizer build the host tools get the sanitizer's runtime preloaded
// for the plugin they load; what the tools themselves leave unfreed is theirs,
// so the leak check is off for them (the plugin's own leaks are checked in
// the hosts of lv2_host_tests).
int runWithLv2Path(const std::string& dir, const std::vector<std::string>& args,
                   const fs::path& log, std::string& text) {
    // LV2_PATH replaces the default search folders, so the tools look for the bundle in dir and
    // not among installed plugins. It stays set after the call; each call sets it afresh.
    setenv("LV2_PATH", dir.c_str(), 1);
    // Declared outside the if so that both variables last through run() and the reading of the
    // log, then go back when the function returns.
    std::optional<ScopedVariable> preload, options;
    if (*kSanitizerRuntime) {
        preload.emplace("LD_PRELOAD", kSanitizerRuntime);
        // Settings already in the environment are kept and the new one is joined with a colon:
        // abort_on_error=1 becomes abort_on_error=1:detect_leaks=0. Without earlier settings no
        // stray colon is written.
        const char* asan = std::getenv("ASAN_OPTIONS");
        options.emplace("ASAN_OPTIONS", std::string(asan && *asan ? asan : "") +
                                            (asan && *asan ? ":" : "") + "detect_leaks=0");
    }
    const int rc = testtool::run(args, log.string());
    text = readText(log);
    return rc;
}

// One vector per channel. A default object, with no channels, is what load() returns for a file it
// cannot open; the tests' checks for two channels catch that.
struct Audio {
    int bits = 0;
    double rate = 0;
    std::vector<std::vector<float>> samples;
};

Audio load(const std::string& path) {
    testwav::MessageCapture quiet;
    audio::CWaveFile wav(path.c_str(), 4096);
    Audio a;
    if (!wav.isOpen()) return a;
    a.bits = wav.getBits();
    a.rate = wav.getSampleRate();
    const std::int64_t n = wav.getTotalFrames();
    a.samples.assign(std::size_t(wav.getChannels()), std::vector<float>(std::size_t(n)));
    // Taken after assign() has sized the channels, so the pointers stay valid for the read. One
    // call reads the whole file, with the frame count narrowed to 32 bits; the inputs here last at
    // most 2.5 seconds, 120000 frames at 48 kHz.
    std::vector<float*> out;
    for (auto& c : a.samples) out.push_back(c.data());
    wav.readAt(0, out.data(), 0, std::int32_t(n));
    return a;
}

class Lv2ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion or a skip in SetUp keeps the test body from running, so a missing tool
        // is reported by name and not as an odd failure later.
        for (const char* tool : {"lv2_validate", "lv2info", "lv2apply", "lv2bench", "sox"})
            ASSERT_TRUE(testtool::available(tool)) << tool << " is missing (deps/lv2.txt)";
        if (*kSanitizerRuntime && !fs::exists(kSanitizerRuntime))
            GTEST_SKIP() << "the sanitizer runtime " << kSanitizerRuntime
                         << " to preload into the LV2 host tools is not there";
        dir_ = testwav::testFolder();
    }
    // LV2_PATH lists folders that hold bundles, not bundles themselves: /build/compressor.lv2
    // gives /build.
    std::string bundleParent() const { return fs::path(LV2_BUNDLE_DIR).parent_path().string(); }
    fs::path dir_;
};

TEST_F(Lv2ToolsTest, GeneratedTurtleValidates) {
    std::vector<std::string> args = {"lv2_validate"};
    for (const char* f : {"manifest.ttl", "compressor.ttl", "presets.ttl"})
        args.push_back((fs::path(LV2_BUNDLE_DIR) / f).string());
    std::string text;
    EXPECT_EQ(runWithLv2Path(bundleParent(), args, dir_ / "validate.log", text), 0) << text;
    EXPECT_NE(text.find("Found 0 errors"), std::string::npos) << text;
}

TEST_F(Lv2ToolsTest, Lv2infoShowsPortsLatencyAndPresets) {
    std::string text;
    ASSERT_EQ(runWithLv2Path(bundleParent(), {"lv2info", kUri}, dir_ / "info.log", text), 0)
        << text;
    // The searches depend on lv2info's exact wording and column spacing. Ports count from 0, so
    // port 20 is the twenty-first.
    EXPECT_NE(text.find("Has latency:       yes, reported by port 20"), std::string::npos) << text;
    for (const char* preset : {"FM Radio", "Electric Bass", "Electric Guitar", "Acoustic Guitar"})
        EXPECT_NE(text.find("         " + std::string(preset) + "\n"), std::string::npos) << preset;
    // The newline closes the match, so that a longer symbol beginning with the same letters cannot
    // pass for the one sought.
    for (const char* symbol :
         {"in_l", "in_r", "out_l", "out_r", "Gain", "Solo", "BandGain1", "BandGain5", "ActBand",
          "Bands", "Border1", "Border4", "Type", "Limiter", "Peak", "latency"})
        EXPECT_NE(text.find("Symbol:      " + std::string(symbol) + "\n"), std::string::npos)
            << symbol;
    // Type is an enumeration with its two texts; borders in Hz, logarithmic.
    EXPECT_NE(text.find("lv2core#enumeration"), std::string::npos);
    EXPECT_NE(text.find("= \"Classic\""), std::string::npos) << text;
    EXPECT_NE(text.find("= \"Complex\""), std::string::npos);
    EXPECT_NE(text.find("Maximum:     65536.000000"), std::string::npos);
    EXPECT_NE(text.find("port-props#logarithmic"), std::string::npos);
    EXPECT_NE(text.find("lv2core#toggled"), std::string::npos);
}

// lv2apply (which runs the plugin one frame at a time) and compressor-render
// (whole 40 ms blocks, time-aligned) give the same samples, the plugin's
// shifted by its latency, within one step of the file's width.
TEST_F(Lv2ToolsTest, Lv2applyEqualsCompressorRenderShiftedByTheLatency) {
    struct Case {
        const char* what;
        int rate, bits;
        std::vector<std::pair<std::string, std::string>> settings;  // symbol, value in port unit
        std::vector<std::string> render;                            // the same for the renderer
    };
    // Each case states the same settings twice, in the form each program takes: Type 0 for the
    // plugin is Type=Classic for the renderer, Limiter 1 is Limiter=on. The case without settings
    // checks that both start from equal defaults.
    const Case cases[] = {
        {"five bands Classic, 16 bit",
         44100,
         16,
         {{"Bands", "5"},
          {"Type", "0"},
          {"Gain", "3.5"},
          {"Limiter", "1"},
          {"BandGain2", "6"},
          {"Border1", "800"},
          {"Border3", "5000"}},
         {"Bands=5", "Type=Classic", "Gain=3.5", "Limiter=on", "BandGain2=6", "Border1=800Hz",
          "Border3=5000Hz"}},
        {"defaults, 24 bit 48 kHz", 48000, 24, {}, {}},
        {"two bands soloed, 24 bit",
         44100,
         24,
         {{"Bands", "2"}, {"Solo", "1"}, {"ActBand", "1"}, {"Gain", "-4"}, {"Border1", "300"}},
         {"Bands=2", "Solo=on", "ActBand=1", "Gain=-4", "Border1=300Hz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string in = (dir_ / "in.wav").string(), viaPlugin = (dir_ / "lv2.wav").string(),
                          viaRender = (dir_ / "render.wav").string();
        // sox puts the 110 Hz sine on the first channel and pink noise on the second, for 2.5
        // seconds. The tremolo, 3 Hz at 80 percent depth, keeps the level moving, and the last
        // gain normalises the peak to -3 dB.
        ASSERT_EQ(testtool::run({"sox",     "-n",
                                 "-r",      std::to_string(c.rate),
                                 "-b",      std::to_string(c.bits),
                                 "-c",      "2",
                                 in,        "synth",
                                 "2.5",     "sine",
                                 "110",     "pinknoise",
                                 "tremolo", "3",
                                 "80",      "gain",
                                 "-n",      "-3"}),
                  0);
        std::vector<std::string> apply = {"lv2apply", "-i", in, "-o", viaPlugin};
        for (const auto& [symbol, value] : c.settings) {
            apply.insert(apply.end(), {"-c", symbol, value});
        }
        apply.push_back(kUri);
        std::string text;
        ASSERT_EQ(runWithLv2Path(bundleParent(), apply, dir_ / "apply.log", text), 0) << text;
        std::vector<std::string> render = {RENDER_BINARY, "--quiet"};
        for (const std::string& s : c.render) render.insert(render.end(), {"--set", s});
        render.insert(render.end(), {in, viaRender});
        ASSERT_EQ(testtool::run(render), 0);

        const Audio a = load(viaPlugin), b = load(viaRender);
        ASSERT_EQ(a.samples.size(), 2u);
        ASSERT_EQ(b.samples.size(), 2u);
        ASSERT_EQ(a.samples[0].size(), b.samples[0].size());
        CEffectHost host;
        const std::int32_t block = CEffectHost::blockFramesFor(c.rate);
        // The plugin is late by the effect's own delay, as prepare() reports it, plus the one
        // block it has to collect before the effect can run. A 40 ms block at 44100 Hz is 1764
        // frames.
        const std::size_t latency = std::size_t(host.prepare(c.rate, block, 2) + block);
        // Back to the stored integers (the reader divides by 2^(bits-1) - 1).
        const double scale = double((1 << (c.bits - 1)) - 1);
        double worst = 0, silentPart = 0, energy = 0;
        std::size_t differing = 0, compared = 0;
        for (int ch = 0; ch < 2; ++ch) {
            // Until the first block is full the plugin has nothing to give out, so these samples
            // must be exactly 0.
            for (std::size_t i = 0; i < std::size_t(block); ++i)  // the FIFO's first block
                silentPart = std::max(silentPart, double(std::fabs(a.samples[ch][i])));
            // Adding the latency to i, and not taking it from the size, avoids unsigned wraparound
            // when a file is shorter than the latency.
            for (std::size_t i = 0; i + latency < a.samples[ch].size(); ++i) {
                // Rounding both sides first makes d a whole number of steps: stored values 100 and
                // 101 give 1, the most that is allowed below.
                const double d = std::fabs(std::round(a.samples[ch][i + latency] * scale) -
                                           std::round(b.samples[ch][i] * scale));
                worst = std::max(worst, d);
                differing += d > 0 ? 1 : 0;
                ++compared;
                energy += std::fabs(b.samples[ch][i]);
            }
        }
        EXPECT_EQ(silentPart, 0.0);
        EXPECT_LE(worst, 1.0);
        // Two silent files would also agree, so the renderer's output must carry sound. Over about
        // 220000 samples a mean level near 0.0005 is enough.
        EXPECT_GT(energy, 100.0);
        std::printf(
            "[ figures  ] %s: latency %zu frames, largest difference %.3g LSB, %zu of %zu "
            "samples differ\n",
            c.what, latency, worst, differing, compared);
    }
}

// Another host, lv2file, which hands over a feature entry it never filled:
// it renders, and what it renders is the renderer's sound a latency later.
TEST_F(Lv2ToolsTest, Lv2fileRendersThePlugin) {
    // Unlike the tools SetUp insists on, this one may be absent, and then the test is skipped.
    if (!testtool::available("lv2file")) GTEST_SKIP() << "lv2file is missing (deps/lv2.txt)";
    const std::string in = (dir_ / "in.wav").string(), viaPlugin = (dir_ / "lv2file.wav").string(),
                      viaRender = (dir_ / "render.wav").string();
    ASSERT_EQ(testtool::run({"sox",     "-n", "-r",    "44100", "-b",   "16",  "-c",
                             "2",       in,   "synth", "2",     "sine", "110", "pinknoise",
                             "tremolo", "3",  "80",    "gain",  "-n",   "-9"}),
              0);
    // Well below full scale after the +3 dB: lv2file wraps a sample past
    // full scale around to the other end where the renderer clips it.
    std::string text;
    ASSERT_EQ(runWithLv2Path(bundleParent(),
                             {"lv2file", "-i", in, "-o", viaPlugin, "-p", "Bands:5", "-p",
                              "Border1:800", "-p", "Gain:3", kUri},
                             dir_ / "lv2file.log", text),
              0)
        << text;
    ASSERT_EQ(testtool::run({RENDER_BINARY, "--quiet", "--set", "Bands=5", "--set", "Border1=800Hz",
                             "--set", "Gain=3", in, viaRender}),
              0);
    const Audio a = load(viaPlugin), b = load(viaRender);
    ASSERT_EQ(a.samples.size(), 2u);
    ASSERT_EQ(b.samples.size(), 2u);
    ASSERT_EQ(a.samples[0].size(), b.samples[0].size());
    CEffectHost host;
    const std::int32_t block = CEffectHost::blockFramesFor(44100);
    const std::size_t latency = std::size_t(host.prepare(44100, block, 2) + block);
    double worst = 0, energy = 0;
    for (int ch = 0; ch < 2; ++ch) {
        for (std::size_t i = 0; i + latency < a.samples[ch].size(); ++i) {
            // Differences are counted in 16-bit steps of 1/32767, matching the width sox wrote the
            // input in.
            worst = std::max(worst, std::fabs(std::round(a.samples[ch][i + latency] * 32767.0) -
                                              std::round(b.samples[ch][i] * 32767.0)));
            energy += std::fabs(b.samples[ch][i]);
        }
    }
    EXPECT_LE(worst, 1.0);
    EXPECT_GT(energy, 100.0);
}

TEST_F(Lv2ToolsTest, Lv2benchRunsThePlugin) {
    std::string text;
    // The benchmark passes on its exit status and the URI in the output; no speed is demanded,
    // since that depends on the machine.
    ASSERT_EQ(runWithLv2Path(bundleParent(), {"lv2bench", "-b", "512", "-n", "88200", kUri},
                             dir_ / "bench.log", text),
              0)
        << text;
    EXPECT_NE(text.find(kUri), std::string::npos) << text;
    std::printf("[ figures  ] %s", text.c_str());
}

TEST_F(Lv2ToolsTest, InstallPutsTheBundleUnderLibLv2) {
    const fs::path prefix = dir_ / "prefix";
    // Installs just the lv2 component from the finished build into a prefix inside the test
    // folder, so the system's own folders are left alone.
    ASSERT_EQ(testtool::run({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix.string(),
                             "--component", "lv2"},
                            (dir_ / "install.log").string()),
              0)
        << readText(dir_ / "install.log");
    const fs::path bundle = prefix / "lib" / "lv2" / "compressor.lv2";
    for (const char* f : {"compressor.so", "manifest.ttl", "compressor.ttl", "presets.ttl"})
        EXPECT_TRUE(fs::exists(bundle / f)) << f;
    std::string text;
    // LV2_PATH now names the installed folder, so lv2info cannot fall back on the bundle in the
    // build tree; the binary's path below confirms which one it found.
    EXPECT_EQ(runWithLv2Path((prefix / "lib" / "lv2").string(), {"lv2info", kUri},
                             dir_ / "info.log", text),
              0);
    EXPECT_NE(text.find("Binary:            file://" + (bundle / "compressor.so").string()),
              std::string::npos)
        << text;
}

}  // namespace
