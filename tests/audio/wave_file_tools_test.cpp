// The reader on files written by sox and ffmpeg: every width, channel count and
// rate they write, their extensible headers and extra chunks, and the same files
// rearranged (chunks moved, odd-sized chunks added) the way other writers do.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "audio/wave_file.h"
#include "tests/support/message_capture.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_folder.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace testwav;
namespace fs = std::filesystem;

// Describes the raw input given to a tool and, equally, what the reader must report for the file
// the tool wrote.
struct Format {
    int bits;
    int channels;
    int rate;
};

constexpr int kFrames = 3001;  // odd, so 8-bit mono data has an odd size

// Raw little-endian codes covering the extremes of the width, then random ones.
Bytes rawCodes(const Format& f, std::uint32_t seed) {
    const int width = f.bits / 8;
    std::mt19937 random(seed);
    Bytes b;
    const std::uint64_t span = std::uint64_t(1) << f.bits;
    for (int i = 0; i < kFrames * f.channels; ++i) {
        std::uint64_t code = std::uint64_t(random()) % span;
        // Samples 0 and 2 get the most negative code, 1 and 3 the largest: 0x8000 and 0x7FFF at 16
        // bits.
        if (i < 4)
            code = std::uint64_t(i & 1 ? span / 2 - 1
                                       : span / 2);  // largest and most negative (signed)
        // 8-bit codes are unsigned, so their extremes are 0 and 255 and replace the signed ones.
        if (f.bits == 8 && i < 4) code = i & 1 ? 255 : 0;
        for (int k = 0; k < width; ++k) b.push_back(std::uint8_t(code >> (8 * k)));
    }
    return b;
}

// What the reader must deliver for raw sample number index.
float expectedSample(const Bytes& raw, const Format& f, int index) {
    const int width = f.bits / 8;
    std::uint32_t u = 0;
    for (int k = 0; k < width; ++k)
        u |= std::uint32_t(raw[std::size_t(index * width + k)]) << (8 * k);
    // Worked out here without the converter, so an error in it cannot hide on both sides. The
    // factors must be the same floats, because the results are compared exactly.
    switch (f.bits) {
        case 8: return float(int(u) - 128) * (1.0f / 127.0f);
        case 16: return float(std::int16_t(u)) * (1.0f / 32767.0f);
        // Shifting up by 8 and back extends the sign: 0xFFFFFF becomes -1.
        case 24: return float(std::int32_t(u << 8) >> 8) * (1.0f / 8388607.0f);
        default: return float(std::int32_t(u)) * (1.0f / 2147483648.0f);
    }
}

class ToolFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing tool gives one
        // clear message per test.
        for (const char* tool : {"sox", "ffmpeg"})
            ASSERT_TRUE(testtool::available(tool))
                << tool << " is missing (deps/audio.txt lists it)";
        fs::create_directories(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::string writeWithSox(const Format& f, const std::string& raw, const std::string& name,
                             const char* encoding = nullptr) {
        const std::string out = path(name);
        // Raw input has no header, so sox must be told the encoding, width, channels, rate and
        // byte order. The default follows WAV: unsigned for 8 bits, signed above.
        const std::string enc = encoding      ? encoding
                                : f.bits == 8 ? "unsigned-integer"
                                              : "signed-integer";
        EXPECT_EQ(testtool::run({"sox", "-t", "raw", "-r", std::to_string(f.rate), "-e", enc, "-b",
                                 std::to_string(f.bits), "-c", std::to_string(f.channels), "-L",
                                 raw, out}),
                  0);
        return out;
    }
    std::string writeWithFfmpeg(const Format& f, const std::string& raw, const std::string& name,
                                std::string codec = "") {
        const std::string out = path(name);
        // Gives names such as "u8" or "s24le". The default codec is the same with "pcm_" in front,
        // so ffmpeg stores the codes unchanged; another codec makes it convert them.
        const std::string sample = f.bits == 8 ? "u8" : "s" + std::to_string(f.bits) + "le";
        if (codec.empty()) codec = "pcm_" + sample;
        // -nostdin keeps ffmpeg from reading the test's input, and -y overwrites an existing file
        // without asking.
        EXPECT_EQ(testtool::run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", sample, "-ar",
                                 std::to_string(f.rate), "-ac", std::to_string(f.channels), "-i",
                                 raw, "-c:a", codec, out}),
                  0);
        return out;
    }
    // Opens the file and checks format and every sample against the raw codes.
    void expectSamples(const std::string& file, const Format& f, const Bytes& raw) {
        // Puts the file name into every failure below, as callers run this in loops.
        SCOPED_TRACE(file);
        audio::CWaveFile wav(file.c_str(), 1000);
        // Leaves only this helper on failure; the calling test goes on with its next file.
        ASSERT_TRUE(wav.isOpen());
        EXPECT_EQ(wav.getBits(), f.bits);
        EXPECT_EQ(wav.getChannels(), f.channels);
        EXPECT_EQ(wav.getSampleRate(), double(f.rate));
        // For 8-bit mono the data is 3001 bytes and a pad byte, which must not count as a frame.
        EXPECT_EQ(wav.getTotalFrames(), kFrames);
        std::vector<std::vector<float>> data(f.channels, std::vector<float>(kFrames));
        std::vector<float*> out;
        for (auto& c : data) out.push_back(c.data());
        EXPECT_EQ(wav.readAt(0, out.data(), 0, kFrames), kFrames);
        // Counts all mismatches but prints only the first four, so a wholly wrong file does not
        // flood the log.
        int wrong = 0;
        for (int i = 0; i < kFrames; ++i)
            for (int c = 0; c < f.channels; ++c)
                if (data[c][i] != expectedSample(raw, f, i * f.channels + c) && ++wrong < 5)
                    ADD_FAILURE() << "frame " << i << " channel " << c << ": " << data[c][i];
        EXPECT_EQ(wrong, 0);
    }
    static std::uint16_t formatTag(const std::string& file) {
        // The tag is at bytes 20 and 21 only when "fmt " is the first chunk: 12 bytes of RIFF
        // header and 8 of chunk header come before it. A file too short for that gives 0.
        const Bytes b = readFile(file);
        return b.size() > 22 ? std::uint16_t(b[20] | (b[21] << 8)) : 0;
    }

    MessageCapture messages_;
    fs::path dir_ = testFolder();
};

TEST_F(ToolFilesTest, ReadsEveryFormatTheToolsWrite) {
    int extensible = 0, n = 0;
    // 4 widths, 2 channel counts and 3 rates make 24 formats, each written by both tools.
    for (int bits : {8, 16, 24, 32}) {
        for (int channels : {1, 2}) {
            for (int rate : {44100, 48000, 96000}) {
                const Format f{bits, channels, rate};
                // The running number seeds the codes and names the raw file, so each format has
                // its own data.
                const Bytes raw = rawCodes(f, std::uint32_t(++n));
                const std::string rawPath = path("in" + std::to_string(n) + ".raw");
                ASSERT_TRUE(writeFile(rawPath, raw));
                const std::string tag = std::to_string(bits) + "b" + std::to_string(channels) +
                                        "c" + std::to_string(rate);
                for (const std::string& file :
                     {writeWithSox(f, rawPath, "sox" + tag + ".wav"),
                      writeWithFfmpeg(f, rawPath, "ffmpeg" + tag + ".wav")}) {
                    expectSamples(file, f, raw);
                    // Counted because the tools choose the header themselves; the check at the end
                    // makes sure that the extensible form occurred.
                    if (formatTag(file) == 0xFFFE) ++extensible;
                }
            }
        }
    }
    EXPECT_GT(extensible, 0) << "the tools wrote no extensible header, so none was tested";
    EXPECT_TRUE(messages_.shown().empty());
}

// Splits a tool's file into its chunks so a test can rearrange them.
std::vector<Bytes> chunksOf(const Bytes& file) {
    std::vector<Bytes> chunks;
    // Skips "RIFF", the size and the form type.
    std::size_t at = 12;
    // A remainder shorter than a chunk header is dropped.
    while (at + 8 <= file.size()) {
        const std::uint32_t size = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) |
                                   (std::uint32_t(file[at + 7]) << 24);
        // A chunk keeps its header and its pad byte, so the pieces can be joined in any order. The
        // end is limited to the file: a size of 5 takes 8 + 5 + 1 = 14 bytes if they are there.
        const std::size_t next = std::min(file.size(), at + 8 + size + (size & 1));
        chunks.emplace_back(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(next));
        at = next;
    }
    return chunks;
}

std::string idOf(const Bytes& c) { return std::string(c.begin(), c.begin() + 4); }

TEST_F(ToolFilesTest, ReadsToolFilesWithChunksMovedAndAdded) {
    const Format f{8, 1, 44100};  // 3001 bytes of data: an odd-sized "data" chunk
    const Bytes raw = rawCodes(f, 99);
    const std::string rawPath = path("odd.raw");
    ASSERT_TRUE(writeFile(rawPath, raw));
    const Bytes original = readFile(writeWithFfmpeg(f, rawPath, "odd.wav"));
    std::vector<Bytes> chunks = chunksOf(original);
    // Also makes sure that others is not empty when front() is called below, provided "fmt " and
    // "data" occur once each.
    ASSERT_GE(chunks.size(), 3u) << "ffmpeg writes a LIST chunk before the data";
    Bytes fmt, data;
    std::vector<Bytes> others;
    for (const Bytes& c : chunks) {
        if (idOf(c) == "fmt ")
            fmt = c;
        else if (idOf(c) == "data")
            data = c;
        else
            others.push_back(c);
    }
    // 8 bytes of header, 3001 of samples and 1 of padding: 3010.
    ASSERT_EQ(data.size() % 2, 0u) << "pad byte present";
    const Bytes list = others.front();
    const Bytes odd = chunk("odd ", Bytes(5, 0x42));
    const std::vector<std::pair<std::string, std::vector<Bytes>>> layouts = {
        {"data-first", {data, list, fmt}},
        {"list-after-data", {fmt, data, list}},
        {"list-both-sides", {list, fmt, list, data, list}},
        {"odd-chunks", {odd, fmt, odd, data, odd}},
    };
    for (const auto& [name, layout] : layouts) {
        const std::string file = path(name + ".wav");
        ASSERT_TRUE(writeFile(file, riffWave(layout)));
        // The raw codes stay the same for each layout, and the frame count must remain 3001 even
        // with chunks after the data.
        expectSamples(file, f, raw);
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(ToolFilesTest, RefusesFloatFilesFromBothTools) {
    const Format f{32, 2, 48000};
    // The sample values do not matter, since the reader must refuse the file by its format. ffmpeg
    // converts these integers to float, while sox takes the bytes as floats.
    const Bytes raw = rawCodes(f, 5);
    const std::string rawPath = path("float.raw");
    ASSERT_TRUE(writeFile(rawPath, raw));
    for (const std::string& file : {writeWithFfmpeg(f, rawPath, "ffmpeg-float.wav", "pcm_f32le"),
                                    writeWithSox(f, rawPath, "sox-float.wav", "floating-point")}) {
        audio::CWaveFile wav(file.c_str(), 1000);
        EXPECT_FALSE(wav.isOpen());
        // Read from the file because it depends on the header the tool writes: 3 for a plain one,
        // 65534 for an extensible one.
        const std::string tag = std::to_string(formatTag(file));
        EXPECT_EQ(messages_.lastText(), file + ": Unbekanntes Daten-Format (" + tag + ")");
    }
    EXPECT_EQ(messages_.shown().size(), 2u);
}

}  // namespace
