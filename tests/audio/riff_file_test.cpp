// RIFF access: chunk search, padding, sizes that lie, offsets past 4 GB.
#include "platform/riff_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "audio/wave_file.h"
#include "tests/support/test_folder.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace testwav;
using platform::RiffChunk;
using platform::RiffFile;
using platform::riffId;
namespace fs = std::filesystem;

// One file per test, in the test's own folder.
std::string writeTemp(const std::string& name, const Bytes& bytes) {
    const fs::path dir = testFolder();
    const std::string path = (dir / name).string();
    // EXPECT_TRUE here, since a fatal ASSERT_TRUE returns without a value and does not compile in
    // a function that returns a string.
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
}

TEST(RiffFile, FourCharacterCodesPutTheFirstCharacterHigh) {
    EXPECT_EQ(riffId("RIFF"), 0x52494646u);
    EXPECT_EQ(riffId("fmt "), 0x666D7420u);
}

TEST(RiffFile, FindsTheFormAndChunksAcrossPadBytes) {
    const std::string path =
        writeTemp("chunks.wav",
                  riffWave({chunk("abc ", Bytes{1, 2, 3}), chunk("LIST", Bytes{'I', 'N', 'F', 'O'}),
                            chunk("xyz ", Bytes{9, 8})}));
    RiffFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    RiffChunk riff, c;
    ASSERT_TRUE(file.findRiff(riffId("WAVE"), riff));
    // Contents start after the 4-byte id and the 4-byte size, and the first child comes after the
    // 4-byte form type: 8 and 12.
    EXPECT_EQ(riff.start, 8);
    EXPECT_EQ(riff.firstChild, 12);
    EXPECT_EQ(file.tell(), 12);
    ASSERT_TRUE(file.findChunk(riffId("xyz "), riff, c));
    // 12 for the RIFF header, 8 + 4 for "abc " with its pad byte, 8 + 4 for LIST and 8 for this
    // chunk's own header give 44.
    EXPECT_EQ(c.start, 12 + 8 + 4 /* 3 + pad */ + 8 + 4 + 8);
    EXPECT_EQ(c.size, 2);
    EXPECT_EQ(file.tell(), c.start);
    std::uint8_t two[4] = {};
    EXPECT_EQ(file.read(two, 4), 2) << "the file ends after the chunk";
    EXPECT_EQ(two[0], 9);
    // Search starts again at the parent's first child: earlier chunks are found too.
    ASSERT_TRUE(file.findChunk(riffId("abc "), riff, c));
    EXPECT_EQ(c.size, 3);
    ASSERT_TRUE(file.leave(c));
    EXPECT_EQ(file.tell(), c.start + 4) << "leaving an odd chunk skips its pad byte";
    ASSERT_TRUE(file.findChunk(riffId("LIST"), riff, c));
    EXPECT_EQ(c.formType, riffId("INFO"));
    EXPECT_FALSE(file.findChunk(riffId("none"), riff, c));
    // The file is a RIFF, but its form is WAVE, so asking for another form fails.
    EXPECT_FALSE(file.findRiff(riffId("AVI "), riff));
}

TEST(RiffFile, ChunkSizesAreClippedToTheFileAndTheParent) {
    // RIFF claims 1 MB; the inner chunk claims more than the RIFF holds.
    const std::string path =
        writeTemp("liar.wav", riffWave({chunk("big ", Bytes(10, 1), 0xFFFFFFF0)}, 1000000));
    RiffFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    RiffChunk riff, c;
    ASSERT_TRUE(file.findRiff(riffId("WAVE"), riff));
    // The file has 30 bytes: 12 of RIFF header, 8 of chunk header and 10 of contents. The size
    // counts from byte 8, so the claimed 1000000 becomes 22.
    EXPECT_EQ(riff.size, file.fileSize() - 8);
    EXPECT_TRUE(riff.truncated());
    ASSERT_TRUE(file.findChunk(riffId("big "), riff, c));
    // The header's claim is kept unclipped beside the usable size.
    EXPECT_EQ(c.declaredSize, 0xFFFFFFF0u);
    EXPECT_EQ(c.size, 10);
    ASSERT_TRUE(file.leave(c));
    // Leaving goes by the clipped size: start 20 plus 10 is the end of the file, not a position
    // near 4 GB.
    EXPECT_EQ(file.tell(), file.fileSize());
    std::uint8_t b;
    EXPECT_EQ(file.read(&b, 1), 0);
    // A chunk after one that overruns is never found.
    EXPECT_FALSE(file.findChunk(riffId("next"), riff, c));
}

TEST(RiffFile, AClosedFileDoesNothing) {
    RiffFile file;
    RiffChunk c;
    std::uint8_t b;
    EXPECT_FALSE(file.open(nullptr));
    EXPECT_FALSE(file.findRiff(riffId("WAVE"), c));
    EXPECT_EQ(file.read(&b, 1), 0);
    EXPECT_FALSE(file.seek(0));
}

// A 3 GB file (sparse on disk): the reader's offsets must not wrap at 2 GB.
TEST(RiffFile, ReadsFramesBeyondTwoGigabytes) {
    // Above the signed 32-bit limit of 2147483647, yet within the unsigned 32-bit size field of a
    // chunk.
    const std::uint32_t dataBytes = 3000000000u;
    // The RIFF size adds 4 for the form type, 24 for the fmt chunk and 8 for the data header to
    // the samples: 3000000036.
    Bytes head = riffWave({chunk("fmt ", fmtContents(1, 2, 44100, 16))},
                          4 + 24 + 8 + std::int64_t(dataBytes));
    // The data header is appended by hand, because chunk() would need all the samples in memory.
    // resize_file then extends the file with zeros.
    putId(head, "data");
    put32(head, dataBytes);
    const std::string path = writeTemp("huge.wav", head);
    std::error_code error;
    fs::resize_file(path, head.size() + dataBytes, error);
    if (error) GTEST_SKIP() << "cannot make a 3 GB file here: " << error.message();
    const std::int64_t frame = 700000000;  // byte offset 2.8e9 into the data
    {
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // fseeko takes an off_t; the long of plain fseek has only 32 bits on some platforms.
        ASSERT_EQ(fseeko(f, off_t(head.size() + frame * 4), SEEK_SET), 0);
        // One little-endian stereo frame: left 0x1234 is 4660, right 0xEDCC is -4660.
        const std::uint8_t sample[4] = {0x34, 0x12, 0xCC, 0xED};
        ASSERT_EQ(std::fwrite(sample, 1, 4, f), 4u);
        std::fclose(f);
    }
    audio::CWaveFile wav(path.c_str(), 1024);
    ASSERT_TRUE(wav.isOpen());
    EXPECT_EQ(wav.getTotalFrames(), 750000000);
    float left[2] = {}, right[2] = {};
    float* out[] = {left, right};
    EXPECT_EQ(wav.readAt(frame, out, 0, 2), 2);
    EXPECT_EQ(left[0], float(0x1234) * (1.0f / 32767.0f));
    EXPECT_EQ(right[0], float(std::int16_t(0xEDCC)) * (1.0f / 32767.0f));
    EXPECT_EQ(left[1], 0.0f);
    fs::remove(path);
}

}  // namespace
