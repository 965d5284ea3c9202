// compressor-render as a user runs it: the built binary on files written by
// sox, its output read back with the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/render/render_fixture.h"

namespace {

using namespace rendertest;
namespace fs = std::filesystem;
using testwav::readFile;

// With no preset or setting the tool must be transparent, so input and output are compared
// directly. The loops cover 2 rates x 2 channel counts x 3 sample sizes, 12 files in all, each
// with its own tag so that no run reads another's files.
TEST_F(RenderTest, TheDefaultProgramReproducesItsInput) {
    for (int rate : {44100, 48000}) {
        for (int channels : {1, 2}) {
            for (int bits : {8, 16, 24}) {
                const std::string tag = std::to_string(rate) + "-" + std::to_string(channels) +
                                        "-" + std::to_string(bits);
                SCOPED_TRACE(tag);
                const std::string in = makeInput("in-" + tag + ".wav", bits, channels, rate);
                const std::string out = path("out-" + tag + ".wav");
                ASSERT_EQ(render({"--quiet", in, out}), 0) << log_;
                const Audio a = load(in), b = load(out);
                // Format and length are asserted before the samples are compared. A failed ASSERT
                // leaves the whole test, so the remaining combinations are not tried after it.
                ASSERT_EQ(b.bits, a.bits);
                ASSERT_EQ(b.channels, a.channels);
                ASSERT_EQ(b.rate, a.rate);
                ASSERT_EQ(b.frames(), a.frames()) << "as long as the input";
                EXPECT_LE(maxDifferenceInSteps(a, b), 1.0) << "within one step of the input";
            }
        }
    }
}

// The default block is the player's 40 ms, so a render sounds like playback
// (the crossovers work block by block, so other sizes compress slightly differently).
TEST_F(RenderTest, TheDefaultBlockIsFortyMilliseconds) {
    // 40 ms in frames depends on the rate: 44100 x 0.04 = 1764 and 48000 x 0.04 = 1920. They are
    // strings because they go straight onto the command line.
    for (const auto& [rate, frames] : {std::pair{44100, "1764"}, std::pair{48000, "1920"}}) {
        const std::string in =
            makeInput("blocks" + std::to_string(rate) + ".wav", 16, 2, rate, 0.5);
        ASSERT_EQ(render({"--quiet", "--preset", "FM Radio", in, path("blocks-default.wav")}), 0)
            << log_;
        // Preset 1 is FM Radio, so the byte comparison below also proves that a preset can be
        // chosen by name or by number. The explicit block size is the only other difference from
        // the run before.
        ASSERT_EQ(render({"--quiet", "--preset", "1", "--block-size", frames, in,
                          path("blocks-40ms.wav")}),
                  0)
            << log_;
        ASSERT_EQ(
            render({"--quiet", "--preset", "1", "--block-size=500", in, path("blocks-500.wav")}), 0)
            << log_;
        EXPECT_EQ(readFile(path("blocks-default.wav")), readFile(path("blocks-40ms.wav"))) << rate;
        // For 500 frames only the length is compared, since the samples may differ with the block
        // size.
        EXPECT_EQ(load(path("blocks-500.wav")).frames(), load(in).frames());
    }
}

TEST_F(RenderTest, PresetsAndSettingsChangeTheSound) {
    const std::string in = makeInput("change.wav", 16, 2, 44100);
    const Audio original = load(in);
    // Output gain alone scales the whole signal.
    ASSERT_EQ(render({"--quiet", "--set", "Gain=-6", in, path("gain.wav")}), 0) << log_;
    // A gain of -6 dB is a factor of 10^(-6/20) = 0.501, so the level ratio has to lie between
    // about 0.491 and 0.511.
    EXPECT_NEAR(rms(load(path("gain.wav"))) / rms(original), std::pow(10.0, -6.0 / 20.0), 0.01);
    // Every preset compresses: the result is not the input.
    for (int preset = 1; preset <= 4; ++preset) {
        // The files stay in place after the loop: preset1.wav is read again at the end of the
        // test, so this name must not change alone.
        const std::string out = path("preset" + std::to_string(preset) + ".wav");
        ASSERT_EQ(render({"--quiet", "--preset", std::to_string(preset), in, out}), 0) << log_;
        const Audio a = load(out);
        ASSERT_EQ(a.frames(), original.frames());
        EXPECT_GT(maxDifferenceInSteps(original, a), 100.0) << "preset " << preset;
    }
    // Settings on top of a preset: a band gain at 5 bands changes the result again.
    ASSERT_EQ(
        render({"--quiet", "--preset", "FM Radio", "--set", "Bands=5", "--set", "Type=Complex",
                "--set", "Border1=800Hz", "--set", "BandGain1=-12", in, path("set.wav")}),
        0)
        << log_;
    // Both files start from preset 1, FM Radio, so the difference comes from the added settings
    // and not from the preset.
    EXPECT_GT(maxDifferenceInSteps(load(path("preset1.wav")), load(path("set.wav"))), 100.0);
}

TEST_F(RenderTest, ExportedProgramsRenderLikeTheSettingsTheyCameFrom) {
    const std::string in = makeInput("program.wav", 16, 1, 48000, 0.5);
    const std::string program = path("radio.prog");
    // Exporting needs neither an input nor an output file. The lower-case name also checks that
    // presets are found regardless of case, as the render below uses number 1 and must match.
    ASSERT_EQ(render({"--preset", "fm radio", "--set", "Gain=2.5", "--export-program", program}), 0)
        << log_;
    EXPECT_EQ(fs::file_size(program), 1424u);
    ASSERT_EQ(render({"--quiet", "--preset", "1", "--set", "Gain=2.5", in, path("direct.wav")}), 0)
        << log_;
    ASSERT_EQ(render({"--quiet", "--program", program, in, path("from-program.wav")}), 0) << log_;
    // Whole files are compared, so the exported program has to carry each value exactly; a gain
    // rounded on the way could already change bytes.
    EXPECT_EQ(readFile(path("direct.wav")), readFile(path("from-program.wav")));
    // A bare 1360-byte chunk is a program too.
    testwav::Bytes bare = readFile(program);
    // Keeps the first 1360 of the 1424 bytes and drops the last 64. The render must still match,
    // so the settings that matter here lie in the part that is kept.
    bare.resize(1360);
    ASSERT_TRUE(testwav::writeFile(path("bare.prog"), bare));
    ASSERT_EQ(render({"--quiet", "--program", path("bare.prog"), in, path("from-bare.wav")}), 0)
        << log_;
    EXPECT_EQ(readFile(path("direct.wav")), readFile(path("from-bare.wav")));
}

// A border typed in hertz is that frequency in the engine (which designs the
// crossover for 2^value truncated to whole hertz), also where the plain
// log2 lands a hair low; a value typed as log2 is taken as it stands.
TEST_F(RenderTest, BordersTypedInHertzAreThoseFrequencies) {
    const std::string program = path("borders.prog");
    // Border4 is given as a plain log2 value, 2^7.5 or about 181 Hz, which is below Border3. The
    // checks therefore also expect each border to stay in its own slot, not sorted by frequency.
    ASSERT_EQ(render({"--set", "Border1=100Hz", "--set", "Border2=800Hz", "--set", "Border3=2.5kHz",
                      "--set", "Border4=7.5", "--export-program", program}),
              0)
        << log_;
    const testwav::Bytes chunk = readFile(program);
    ASSERT_EQ(chunk.size(), 1424u);
    const float expected[] = {100.0f, 800.0f, 2500.0f};
    for (int k = 0; k < 3; ++k) {
        float v;
        // The values are 4-byte floats starting at byte 28, and Border1 is the third of them: k =
        // 0 reads byte 28 + 4 x 2 = 36, k = 1 byte 40, k = 2 byte 44. Copying with memcpy avoids
        // reading a float through a byte pointer.
        std::memcpy(&v, chunk.data() + 28 + 4 * (2 + k), 4);  // units: ActBand, Bands, Border1..
        // The floor repeats the engine's truncation. A stored value only slightly under log2(100)
        // would give 99 here and fail, which a comparison with a tolerance would miss.
        EXPECT_EQ(std::floor(std::exp2(v)), expected[k]) << "Border" << k + 1;
    }
    float border4;
    std::memcpy(&border4, chunk.data() + 28 + 4 * 5, 4);
    // Exact equality is right here because 7.5 has an exact float representation.
    EXPECT_EQ(border4, 7.5f);
}

TEST_F(RenderTest, RefusesBadInputWithoutWritingAnything) {
    const std::string good = makeInput("good.wav", 16, 2, 44100, 0.2);
    ASSERT_TRUE(testwav::writeFile(path("text.wav"),
                                   testwav::Bytes{'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}));
    ASSERT_EQ(testtool::run({"sox", "-n", "-r", "44100", "-e", "floating-point", "-b", "32", "-c",
                             "2", path("float.wav"), "synth", "0.1", "sine", "440"}),
              0);
    ASSERT_EQ(testtool::run({"sox", "-n", "-r", "44100", "-b", "16", "-c", "6", path("six.wav"),
                             "synth", "0.1", "sine", "440"}),
              0);
    testwav::Bytes program(100, 0);
    ASSERT_TRUE(testwav::writeFile(path("short.prog"), program));
    // Each row holds the arguments without the output path, which the loop appends. In these rows
    // exit code 1 means a file could not be used and 2 means the command line itself was wrong.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{path("text.wav")}, 1, "ERROR: " + path("text.wav") + " ist keine WAVE-Datei"},
        {{path("float.wav")}, 1, "ERROR: " + path("float.wav") + ": Unbekanntes Daten-Format ("},
        {{path("missing.wav")}, 1, "cannot open " + path("missing.wav")},
        {{path("six.wav")}, 1, "6 channels"},
        {{"--set", "Gain=40", good}, 2, "Gain runs from -12 to 12 dB"},
        {{"--set", "Bands=2.5", good}, 2, "Bands takes whole numbers"},
        {{"--set", "Nothing=1", good}, 2, "no parameter named \"Nothing\""},
        {{"--set", "Peak=1", good}, 2, "Peak is the meter"},
        {{"--preset", "9", good}, 2, "no such preset"},
        {{"--program", path("short.prog"), good},
         1,
         "100 bytes; a program chunk has 1360 or 1424 bytes"},
        {{"--block-size", "0", good}, 2, "--block-size 0"},
        {{"--frobnicate", good}, 2, "unknown option --frobnicate"},
    };
    const std::string out = path("kept.wav");
    for (const auto& c : cases) {
        // The output is written anew for each case, so damage done by one case cannot show up as a
        // failure of the next.
        ASSERT_TRUE(testwav::writeFile(out, testwav::Bytes{'o', 'l', 'd'}));
        std::vector<std::string> args = c.args;
        args.push_back(out);
        EXPECT_EQ(render(args), c.exitCode) << log_;
        EXPECT_NE(log_.find(c.message), std::string::npos)
            << "expected \"" << c.message << "\" in: " << log_;
        EXPECT_EQ(readFile(out), (testwav::Bytes{'o', 'l', 'd'})) << "the old output is untouched";
    }
    EXPECT_FALSE(leftoversIn(dir_));
    // A folder that cannot take the output: an error, and nothing appears.
    EXPECT_EQ(render({"--quiet", good, path("no-such-folder/out.wav")}), 1);
    EXPECT_NE(log_.find("cannot write"), std::string::npos) << log_;
    // A single path names an input but no output, which counts as a command line error.
    EXPECT_EQ(render({good}), 2);
}

TEST_F(RenderTest, AnInterruptedRenderLeavesNothingBehind) {
    // Twenty minutes of silence, sparse on disk: long enough to be interrupted.
    const std::uint32_t dataBytes = 20u * 60u * 44100u * 4u;
    // The RIFF size is passed explicitly because the samples are not in the buffer: 4 bytes for
    // WAVE, 24 for the fmt chunk with its header, 8 for the data header, then the data. The data
    // header is appended by hand below.
    testwav::Bytes head =
        testwav::riffWave({testwav::chunk("fmt ", testwav::fmtContents(1, 2, 44100, 16))},
                          4 + 24 + 8 + std::int64_t(dataBytes));
    testwav::putId(head, "data");
    testwav::put32(head, dataBytes);
    const std::string in = path("long.wav");
    ASSERT_TRUE(testwav::writeFile(in, head));
    // Growing the file fills it with zeros, which are silence in 16-bit PCM, so the samples never
    // have to be built in memory.
    fs::resize_file(in, head.size() + dataBytes);
    const std::string out = path("interrupted.wav");
    fs::remove(out);
    ASSERT_TRUE(testtool::available("timeout"));
    const int rc =
        testtool::run({"timeout", "-s", "TERM", "0.3", RENDER_BINARY, "--quiet", in, out});
    // The large input is deleted before any check or skip can end the test.
    fs::remove(in);
    // Only a render that finished by itself returns 0. Any other code goes on to the check for
    // 124, so a render that failed on its own is not mistaken for an interrupted one.
    if (rc == 0) GTEST_SKIP() << "the render finished within 0.3 s; nothing to interrupt";
    EXPECT_EQ(rc, 124) << "timeout reports the signal";
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(leftoversIn(dir_));
}

// --at applies a change between two blocks: at 0 it is a setting from the
// start; later, everything the blocks before it produced stays as it was.
TEST_F(RenderTest, ChangesAtATimeComeBetweenTwoBlocks) {
    const std::string in = makeInput("at.wav", 16, 2, 44100, 1.0);
    const std::string program = path("at-radio.prog");
    ASSERT_EQ(render({"--preset", "FM Radio", "--export-program", program}), 0) << log_;
    ASSERT_EQ(render({"--quiet", in, path("at-plain.wav")}), 0) << log_;
    ASSERT_EQ(render({"--quiet", "--set", "Gain=-6", in, path("at-set.wav")}), 0) << log_;
    ASSERT_EQ(render({"--quiet", "--at", "0:Gain=-6", in, path("at-zero.wav")}), 0) << log_;
    // Time 0 lies before the first block, so the change must act on the very first sample and give
    // the same bytes as the setting.
    EXPECT_EQ(readFile(path("at-set.wav")), readFile(path("at-zero.wav")));

    const Audio plain = load(path("at-plain.wav"));
    // Blocks count from 0: 0.5 s is frame 22050, and 22050 / 1764 = 12.5, so the change belongs to
    // block 12, which starts at frame 21168.
    const std::size_t block = 1764, changedBlock = 12;  // 0.5 s lies in block 12
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"a parameter", {"--at", "0.5:Gain=-6"}},
        {"a preset", {"--at=0.5:preset=FM Radio"}},
        {"a program file", {"--at", "0.5:program=" + program}},
        {"a band count, then a band gain", {"--at", "0.52:BandGain1=-12", "--at", "0.5:Bands=5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {in, path("at-changed.wav")});
        ASSERT_EQ(render(args), 0) << log_;
        const Audio changed = load(path("at-changed.wav"));
        ASSERT_EQ(changed.frames(), plain.frames());
        // Nothing before the block that took the change (less the part of
        // the latency that comes after the gain) is touched; after it the
        // sound is another.
        const std::size_t untouched = changedBlock * block - 4 * block;
        const std::size_t later = (changedBlock + 4) * block;
        double before = 0, after = 0;
        for (int ch = 0; ch < 2; ++ch) {
            for (std::size_t i = 0; i < untouched; ++i)
                before = std::max(before,
                                  double(std::fabs(changed.samples[ch][i] - plain.samples[ch][i])));
            for (std::size_t i = later; i < plain.samples[ch].size(); ++i)
                after = std::max(after,
                                 double(std::fabs(changed.samples[ch][i] - plain.samples[ch][i])));
        }
        EXPECT_EQ(before, 0.0);
        EXPECT_GT(after, 0.01);
    }
    // A bad change is refused before anything is written.
    for (const char* bad : {"x:Gain=1", "-1:Gain=1", "1:Bogus=1", "1:preset=nine", "1:Gain",
                            "1:program=/nonexistent/file", "Gain=1"}) {
        SCOPED_TRACE(bad);
        // Here a program file that cannot be opened gives 2 and not 1, because it is part of a bad
        // --at argument.
        EXPECT_EQ(render({"--quiet", "--at", bad, in, path("at-bad.wav")}), 2) << log_;
        EXPECT_FALSE(fs::exists(path("at-bad.wav")));
    }
}

TEST_F(RenderTest, InformationOptions) {
    EXPECT_EQ(render({"--list-presets"}), 0);
    EXPECT_EQ(log_, "1  FM Radio\n2  Electric Bass\n3  Electric Guitar\n4  Acoustic Guitar\n");
    EXPECT_EQ(render({"--version"}), 0);
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix and leaves the version number open.
    EXPECT_EQ(log_.rfind("compressor-render ", 0), 0u);
    EXPECT_EQ(render({"--help"}), 0);
    for (const char* word : {"--preset", "--program", "--export-program", "--set", "--at",
                             "--block-size", "--quiet", "Border1", "Limiter"})
        EXPECT_NE(log_.find(word), std::string::npos) << word;
}

}  // namespace
