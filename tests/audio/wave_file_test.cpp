// The reader on files built byte by byte: its edge behaviour and its refusals.
#include "audio/wave_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/message_capture.h"
#include "tests/support/test_folder.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace testwav;
namespace fs = std::filesystem;

// Members are built before a test body runs, so the message capture is in place before a reader is
// opened. Files go into the test's own folder, which write() creates on first use.
class WaveFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const Bytes& bytes) {
        fs::create_directories(dir_);
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    // Frames 0 .. n-1 of a stereo ramp: left = i, right = -i.
    static Bytes stereoRamp(int n) {
        // The values must fit in 16 bits, so n may not go beyond 32768.
        std::vector<int> v;
        for (int i = 0; i < n; ++i) {
            v.push_back(i);
            v.push_back(-i);
        }
        return samples16(v);
    }
    // Owns one float array per channel and the pointer table the reader expects. The pointers lead
    // into data, so the arrays must not be resized, and a copy would still point at the arrays of
    // its source.
    struct Channels {
        // 55 lies outside the range of converted samples, so a slot that still holds it was not
        // written.
        explicit Channels(int n, int frames, float fill = 55.0f)
            : data(n, std::vector<float>(frames, fill)) {
            for (auto& c : data) ptrs.push_back(c.data());
        }
        std::vector<std::vector<float>> data;
        std::vector<float*> ptrs;
        float** out() { return ptrs.data(); }
    };
    MessageCapture messages_;
    fs::path dir_ = testFolder();
};

TEST_F(WaveFileTest, OpensAPcmFileAndReportsItsFormat) {
    const std::string path = write("ramp.wav", pcmWave(2, 48000, 16, stereoRamp(1000)));
    audio::CWaveFile wav(path.c_str(), 256);
    ASSERT_TRUE(wav.isOpen());
    EXPECT_EQ(wav.getChannels(), 2);
    EXPECT_EQ(wav.getBits(), 16);
    EXPECT_EQ(wav.getSampleRate(), 48000.0);
    EXPECT_EQ(wav.getTotalFrames(), 1000);
    EXPECT_TRUE(messages_.shown().empty());
}

// Several passes through a small scratch buffer give the same frames as one.
TEST_F(WaveFileTest, ReadsInPassesAndContinuesSequentially) {
    const std::string path = write("ramp.wav", pcmWave(2, 44100, 16, stereoRamp(1000)));
    // 7 divides neither 50 nor 60, so both reads end on a partly filled buffer.
    audio::CWaveFile wav(path.c_str(), 7);
    Channels ch(2, 120);
    // seek returns 1 on success; a closed reader returns 0, as checked in
    // RefusesBrokenFilesWithTheirMessage.
    ASSERT_EQ(wav.seek(100), 1);
    // The last two arguments are a half-open range in the output arrays, 10 to 59, and the result
    // is the number of frames read. The next call has no seek and must go on at file frame 150.
    EXPECT_EQ(wav.read(ch.out(), 10, 60), 50);
    EXPECT_EQ(wav.read(ch.out(), 60, 120), 60);
    for (int i = 10; i < 120; ++i) {
        // Index 60 is the first slot of the second read and must hold file frame 150.
        EXPECT_EQ(ch.data[0][i], float(100 + i - 10) * (1.0f / 32767.0f)) << i;
        EXPECT_EQ(ch.data[1][i], float(-(100 + i - 10)) * (1.0f / 32767.0f)) << i;
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ch.data[0][i], 55.0f) << "outside the range is untouched";
}

TEST_F(WaveFileTest, ReadingPastTheEndGivesSilenceAndKeepsTheFrameCount) {
    const std::string path = write("ramp.wav", pcmWave(2, 44100, 16, stereoRamp(1000)));
    audio::CWaveFile wav(path.c_str(), 1584000);
    Channels ch(2, 20);
    // Only the 10 frames that exist are counted, although all 20 slots are written.
    EXPECT_EQ(wav.readAt(990, ch.out(), 0, 20), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ch.data[0][i], float(990 + i) * (1.0f / 32767.0f));
    for (int c = 0; c < 2; ++c)
        for (int i = 10; i < 20; ++i) EXPECT_EQ(ch.data[c][i], 0.0f);
    EXPECT_EQ(wav.getTotalFrames(), 1000);
    // A start beyond the end is no error either: it yields no frames.
    EXPECT_EQ(wav.readAt(5000, ch.out(), 0, 20), 0);
}

TEST_F(WaveFileTest, ATrailingChunkIsReadAsSamplesAndRaisesTheFrameCount) {
    const Bytes trailer = chunk("junk", Bytes(32, 0x11));  // 40 bytes: 10 frames
    const std::string path =
        write("trailing.wav", riffWave({chunk("fmt ", fmtContents(1, 2, 44100, 16)),
                                        chunk("data", stereoRamp(1000)), trailer}));
    audio::CWaveFile wav(path.c_str(), 1584000);
    ASSERT_EQ(wav.getTotalFrames(), 1000);
    Channels ch(2, 20);
    // Ten frames come from the data chunk and ten from the 40 bytes behind it, so here the full
    // count is returned.
    EXPECT_EQ(wav.readAt(990, ch.out(), 0, 20), 20);
    // 990 + 20 frames were read, and the total rises from 1000 to 1010 to match.
    EXPECT_EQ(wav.getTotalFrames(), 1010);
    // The trailer begins with its id, so the first left sample is made of 'j' and 'u': 0x756A, or
    // 30058.
    EXPECT_EQ(ch.data[0][10], float(int('j') | (int('u') << 8)) * (1.0f / 32767.0f));
}

TEST_F(WaveFileTest, EightBitSilencePastTheEndIsZero) {
    const std::string path = write("eight.wav", pcmWave(1, 44100, 8, Bytes(10, 0xFF)));
    audio::CWaveFile wav(path.c_str(), 64);
    Channels ch(1, 20);
    EXPECT_EQ(wav.readAt(0, ch.out(), 0, 20), 10);
    EXPECT_EQ(ch.data[0][9], 1.0f);
    // 8-bit silence is byte 0x80. Zero bytes run through the conversion would give -1.007874
    // instead.
    for (int i = 10; i < 20; ++i) EXPECT_EQ(ch.data[0][i], 0.0f);
}

// Chunks are found by name, whatever their order or what lies between them.
TEST_F(WaveFileTest, FindsChunksInAnyOrderAcrossOddSizedChunks) {
    const Bytes fmt = chunk("fmt ", fmtContents(1, 2, 44100, 16));
    const Bytes data = chunk("data", stereoRamp(50));
    // 7 bytes of contents need the pad byte; without skipping it the search would look for the
    // next header one byte too early.
    const Bytes odd = chunk("odd ", Bytes(7, 0xEE));  // pad byte follows
    const Bytes list =
        chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 3, 0, 0, 0, 'a', 'b', 0, 0});
    // The first layout has the samples before their format, so the reader cannot count on meeting
    // "fmt " first.
    const std::vector<std::vector<Bytes>> layouts = {
        {data, fmt}, {odd, fmt, odd, data}, {list, fmt, list, data, list}, {fmt, odd, data, odd}};
    int n = 0;
    for (const auto& layout : layouts) {
        const std::string path = write("order" + std::to_string(n++) + ".wav", riffWave(layout));
        audio::CWaveFile wav(path.c_str(), 64);
        ASSERT_TRUE(wav.isOpen()) << path;
        EXPECT_EQ(wav.getTotalFrames(), 50);
        Channels ch(2, 50);
        EXPECT_EQ(wav.readAt(0, ch.out(), 0, 50), 50);
        // The last frame is checked in both channels: a start that is off by even one byte would
        // change it.
        EXPECT_EQ(ch.data[0][49], 49.0f * (1.0f / 32767.0f));
        EXPECT_EQ(ch.data[1][49], -49.0f * (1.0f / 32767.0f));
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(WaveFileTest, ReadsTheExtensibleHeaderWithThePcmSubFormat) {
    Bytes samples;
    for (int i = 0; i < 10; ++i) {
        samples.push_back(0);
        samples.push_back(0);
        samples.push_back(std::uint8_t(i));  // 24-bit value i << 16
    }
    // The first argument of extensibleContents is the sub-format: 1 is accepted here, while the 3
    // in the test of broken files is refused.
    const std::string path = write(
        "ext.wav",
        riffWave({chunk("fmt ", extensibleContents(1, 1, 96000, 24, 24)), chunk("data", samples)}));
    audio::CWaveFile wav(path.c_str(), 64);
    ASSERT_TRUE(wav.isOpen());
    EXPECT_EQ(wav.getBits(), 24);
    EXPECT_EQ(wav.getSampleRate(), 96000.0);
    Channels ch(1, 10);
    EXPECT_EQ(wav.readAt(0, ch.out(), 0, 10), 10);
    // Sample 3 has the bytes 00 00 03, which is 3 << 16 = 196608.
    EXPECT_EQ(ch.data[0][3], float(3 << 16) * (1.0f / 8388607.0f));
}

// A "data" chunk that claims more than the file holds counts only what is there.
TEST_F(WaveFileTest, ADataChunkCutShortCountsOnlyTheFramesPresent) {
    // The chunk holds 100 frames of 4 bytes, 400 bytes, but its header claims 400000.
    Bytes file = riffWave(
        {chunk("fmt ", fmtContents(1, 2, 44100, 16)), chunk("data", stereoRamp(100), 400000)});
    const std::string path = write("short.wav", file);
    audio::CWaveFile wav(path.c_str(), 64);
    ASSERT_TRUE(wav.isOpen());
    EXPECT_EQ(wav.getTotalFrames(), 100);
    Channels ch(2, 10);
    EXPECT_EQ(wav.readAt(95, ch.out(), 0, 10), 5);
    EXPECT_EQ(ch.data[0][9], 0.0f);
}

// The message tells how far opening got. Without RIFF, WAVE or "fmt " the file is no WAVE file. A
// missing "data" or an unusable "fmt " is a read error. A format other than PCM is named by its
// tag.
TEST_F(WaveFileTest, RefusesBrokenFilesWithTheirMessage) {
    const Bytes fmt = chunk("fmt ", fmtContents(1, 2, 44100, 16));
    const Bytes data = chunk("data", stereoRamp(10));
    Bytes truncatedFmt = riffWave({chunk("fmt ", fmtContents(1, 2, 44100, 16))});
    // 12 of the 16 bytes of format data remain.
    truncatedFmt.resize(truncatedFmt.size() - 4);  // the file ends inside "fmt "
    Bytes notRiff = pcmWave(2, 44100, 16, stereoRamp(10));
    // Only the last letter differs from a valid id, so all four must be compared.
    notRiff[0] = 'R', notRiff[1] = 'I', notRiff[2] = 'F', notRiff[3] = 'X';
    Bytes notWave = pcmWave(2, 44100, 16, stereoRamp(10));
    // Bytes 8 to 11 hold the form type.
    notWave[8] = 'A', notWave[9] = 'V', notWave[10] = 'I', notWave[11] = ' ';
    // Zero channels or zero bits would make a frame of no bytes. "hugeframe" goes the other way:
    // 65535 channels of 65535 bits are over 500 MB per frame. For "extfloat" the message gives the
    // outer tag 65534, not the sub-format 3.
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;  // %s stands for the path
    } cases[] = {
        {"norif.wav", notRiff, "%s ist keine WAVE-Datei"},
        {"nowave.wav", notWave, "%s ist keine WAVE-Datei"},
        {"nofmt.wav", riffWave({data}), "%s ist keine WAVE-Datei"},
        {"empty.wav", {}, "%s ist keine WAVE-Datei"},
        {"text.wav", Bytes{'h', 'e', 'l', 'l', 'o'}, "%s ist keine WAVE-Datei"},
        {"nodata.wav", riffWave({fmt}), "Fehler beim Lesen der Datei %s"},
        {"cutfmt.wav", truncatedFmt, "Fehler beim Lesen der Datei %s"},
        {"tinyfmt.wav", riffWave({chunk("fmt ", Bytes{1, 0, 2, 0, 0x44, 0xAC}), data}),
         "Fehler beim Lesen der Datei %s"},
        {"nochan.wav", riffWave({chunk("fmt ", fmtContents(1, 0, 44100, 16)), data}),
         "Fehler beim Lesen der Datei %s"},
        {"nobits.wav", riffWave({chunk("fmt ", fmtContents(1, 2, 44100, 0)), data}),
         "Fehler beim Lesen der Datei %s"},
        {"hugeframe.wav", riffWave({chunk("fmt ", fmtContents(1, 65535, 44100, 65535)), data}),
         "Fehler beim Lesen der Datei %s"},
        {"float.wav", riffWave({chunk("fmt ", fmtContents(3, 2, 44100, 32)), data}),
         "%s: Unbekanntes Daten-Format (3)"},
        {"adpcm.wav", riffWave({chunk("fmt ", fmtContents(2, 2, 44100, 4)), data}),
         "%s: Unbekanntes Daten-Format (2)"},
        {"extfloat.wav", riffWave({chunk("fmt ", extensibleContents(3, 2, 44100, 32, 32)), data}),
         "%s: Unbekanntes Daten-Format (65534)"},
    };
    for (const auto& c : cases) {
        const std::string path = write(c.name, c.bytes);
        audio::CWaveFile wav(path.c_str(), 64);
        EXPECT_FALSE(wav.isOpen()) << c.name;
        char expected[600];
        // The comparison below holds only while path and text stay within 255 characters, because
        // longer messages are cut.
        std::snprintf(expected, sizeof expected, c.message, path.c_str());
        ASSERT_FALSE(messages_.shown().empty()) << c.name;
        // Messages pile up over the loop, so the newest one belongs to this file.
        EXPECT_EQ(messages_.shown().back().text, expected);
        EXPECT_EQ(messages_.shown().back().caption, "ERROR");
        EXPECT_EQ(messages_.shown().back().style, 0x10u);
        Channels ch(2, 4, 3.0f);
        // A refused file leaves an object that can still be called: each call returns 0 and leaves
        // the output alone.
        EXPECT_EQ(wav.seek(0), 0);
        EXPECT_EQ(wav.read(ch.out(), 0, 4), 0);
        EXPECT_EQ(wav.readAt(0, ch.out(), 0, 4), 0);
        EXPECT_EQ(ch.data[0][0], 3.0f) << "a closed reader changes nothing";
    }
}

TEST_F(WaveFileTest, AMissingFileOrAFolderIsClosedWithoutAMessage) {
    fs::create_directories(dir_);
    // The folder is a case of its own, because on Linux fopen can open a directory for reading and
    // only the read fails.
    for (const std::string& path : {(dir_ / "missing.wav").string(), dir_.string()}) {
        audio::CWaveFile wav(path.c_str(), 64);
        EXPECT_FALSE(wav.isOpen());
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(WaveFileTest, MessagesAreCutTo255Characters) {
    // Split into two parts because common file systems limit a single name to 255 bytes. The
    // relative part alone has 150 + 1 + 150 + 4 = 305 characters.
    const std::string longName = std::string(150, 'x') + "/" + std::string(150, 'y') + ".wav";
    // write() creates only dir_, so the subfolder has to exist before it.
    fs::create_directories(dir_ / std::string(150, 'x'));
    // Without a "fmt " chunk the file is refused, which produces the message to be cut.
    const std::string path = write(longName, riffWave({chunk("data", stereoRamp(1))}));
    audio::CWaveFile wav(path.c_str(), 64);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.lastText().size(), 255u);
}

}  // namespace
