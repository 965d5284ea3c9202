// The writer's files: read back by our reader and by sox, sample for sample.
#include "audio/wave_writer.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

TEST(WaveWriter, WritesFilesThatReadBackExactlyHereAndInSox) {
    ASSERT_TRUE(testtool::available("sox")) << "sox is missing (deps/audio.txt lists it)";
    const auto dir = testFolder();
    MessageCapture messages;
    std::mt19937 random(11);
    for (int bits : {8, 16, 24, 32}) {
        for (int channels : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            const int frames = 1001, block = 300;  // odd: 8-bit mono data needs its pad byte
            const double step = 1.0 / double((std::int64_t(1) << (bits - 1)) - 1);
            // Values on the sample grid, so the file must hold exactly these codes.
            std::vector<std::vector<float>> data(channels, std::vector<float>(frames));
            for (auto& c : data)
                for (float& x : c)
                    x = float(
                        std::round(std::uniform_real_distribution<double>(-1, 1)(random) / step) *
                        step);
            const std::string path =
                (dir / ("w" + std::to_string(bits) + "-" + std::to_string(channels) + ".wav"))
                    .string();
            audio::CWaveWriter writer;
            ASSERT_TRUE(writer.open(path.c_str(), 48000, channels, bits, block, true));
            std::vector<const float*> in;
            for (auto& c : data) in.push_back(c.data());
            for (int first = 0; first < frames; first += block)
                ASSERT_TRUE(writer.write(in.data(), first, std::min(block, frames - first)));
            ASSERT_TRUE(writer.finish());
            EXPECT_EQ(readFile(path).size() % 2, 0u) << "chunks are padded to even sizes";

            audio::CWaveFile wav(path.c_str(), 4096);
            ASSERT_TRUE(wav.isOpen()) << messages.lastText();
            EXPECT_EQ(wav.getBits(), bits);
            EXPECT_EQ(wav.getChannels(), channels);
            EXPECT_EQ(wav.getSampleRate(), 48000.0);
            ASSERT_EQ(wav.getTotalFrames(), frames);
            std::vector<std::vector<float>> back(channels, std::vector<float>(frames));
            std::vector<float*> out;
            for (auto& c : back) out.push_back(c.data());
            wav.readAt(0, out.data(), 0, frames);
            // The same code comes back: within a quarter step (a float holds 24 bits of a 32-bit
            // code).
            const double tolerance = std::max(step / 4, 1.2e-7);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    ASSERT_NEAR(back[c][i], data[c][i], tolerance) << c << "/" << i;

            // sox agrees on the header and the samples: it copies them out raw.
            const std::string raw = path + ".raw";
            ASSERT_EQ(testtool::run({"sox", path, "-t", "raw", raw}), 0);
            const Bytes wavBytes = readFile(path), rawBytes = readFile(raw);
            const std::size_t dataBytes = std::size_t(frames * channels * (bits / 8));
            ASSERT_EQ(rawBytes.size(), dataBytes);
            EXPECT_TRUE(std::equal(rawBytes.begin(), rawBytes.end(),
                                   wavBytes.end() - std::ptrdiff_t(dataBytes + (dataBytes & 1))));
        }
    }
}

TEST(WaveWriter, RefusesWhatItCannotWrite) {
    const auto dir = testFolder();
    const std::string path = (dir / "x.wav").string();
    audio::CWaveWriter writer;
    EXPECT_FALSE(writer.open(path.c_str(), 44100, 2, 12, 100));
    EXPECT_FALSE(writer.open(path.c_str(), 44100, 0, 16, 100));
    EXPECT_FALSE(writer.open((dir / "missing" / "x.wav").string().c_str(), 44100, 2, 16, 100));
    ASSERT_TRUE(writer.open(path.c_str(), 44100, 2, 16, 100));
    EXPECT_FALSE(audio::CWaveWriter().open(path.c_str(), 44100, 2, 16, 100, true))
        << "exclusive: the file exists";
    std::vector<float> zeros(200);
    const float* in[] = {zeros.data(), zeros.data()};
    EXPECT_FALSE(writer.write(in, 0, 200)) << "more than the block it was opened for";
    EXPECT_FALSE(writer.finish()) << "a failed write fails the file";
}

// The RIFF size counts the whole file but its first 8 bytes: the largest data
// chunk behind the 44-byte plain header is 0xFFFFFFD8 bytes (RIFF size
// 0xFFFFFFFC). Written in full, into a scratch null device.
TEST(WaveWriter, WritesUpToTheSizeLimitOfTheFormatAndNoFurther) {
    const auto dir = testFolder();
    const std::string sink = (dir / "null").string();
    if (mknod(sink.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make device nodes here";
    const std::int64_t frames = 0xFFFFFFD8ll / 4;  // 16-bit stereo
    const std::int32_t block = 1 << 20;
    std::vector<float> zeros(block);
    const float* in[] = {zeros.data(), zeros.data()};

    audio::CWaveWriter writer;
    ASSERT_TRUE(writer.open(std::fopen(sink.c_str(), "wb"), 44100, 2, 16, block, frames));
    for (std::int64_t done = 0; done < frames; done += block)
        ASSERT_TRUE(
            writer.write(in, 0, std::int32_t(std::min<std::int64_t>(block, frames - done))));
    EXPECT_FALSE(writer.write(in, 0, 1)) << "one frame more does not fit";
    EXPECT_EQ(writer.error(), "the file would pass the 4 GiB limit of the WAV format");
    EXPECT_FALSE(writer.finish());

    // Announced up front, a length that does not fit fails at once, and so
    // does the same data behind the 68-byte extensible header.
    EXPECT_FALSE(writer.open(std::fopen(sink.c_str(), "wb"), 44100, 2, 16, block, frames + 1));
    EXPECT_EQ(writer.error(), "the file would pass the 4 GiB limit of the WAV format");
    EXPECT_FALSE(writer.open(std::fopen(sink.c_str(), "wb"), 44100, 2, 32, block, frames / 2));
    EXPECT_TRUE(writer.open(std::fopen(sink.c_str(), "wb"), 44100, 2, 32, block, frames / 2 - 3));
    writer.abandon();
}

// A stream that cannot seek gets its sizes with the header; a failed call
// says what the system said.
TEST(WaveWriter, AnnouncedLengthsNeedNoSeekAndErrorsSayWhy) {
    const auto dir = testFolder();
    const std::string path = (dir / "pipe.wav").string();
    const std::string command = "cat > '" + path + "'";
    std::FILE* pipe = popen(command.c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    std::vector<float> ramp(1001);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 2000.0f;
    const float* in[] = {ramp.data()};
    audio::CWaveWriter writer;
    // The writer closes what it gets: a duplicate, so that pclose still waits for cat.
    const int fd = dup(fileno(pipe));
    ASSERT_TRUE(writer.open(fdopen(fd, "wb"), 8000, 1, 8, 1001, 1001));
    ASSERT_TRUE(writer.write(in, 0, 1001));
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(pclose(pipe), 0);
    MessageCapture messages;
    audio::CWaveFile wav(path.c_str(), 4096);
    ASSERT_TRUE(wav.isOpen()) << messages.lastText();
    EXPECT_EQ(wav.getTotalFrames(), 1001);
    EXPECT_EQ(readFile(path).size(), 44u + 1002u) << "with its pad byte";

    const std::string full = (dir / "full").string();
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make device nodes here";
    ASSERT_TRUE(writer.open(std::fopen(full.c_str(), "wb"), 8000, 1, 8, 1001, 1001));
    writer.write(in, 0, 1001);
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(writer.error(), "No space left on device");
}

}  // namespace
