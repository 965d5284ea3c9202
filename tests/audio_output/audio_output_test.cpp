// The null and capture outputs: order, pacing, reset, close, and a capture
// file that holds exactly what was played with a header that is always
// complete, also when the disk fills up under it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio_faults.h"
#include "platform/audio_output.h"
#include "tests/audio_output/done_recorder.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_folder.h"

namespace {

using platform::AudioBuffer;
using testaudio::DoneRecorder;
using testaudio::TestBuffers;

// Opens outputs by name through the environment variable and checks what comes back from them:
// done messages in a DoneRecorder, flags, frame counts and, for captures, the bytes of the file.
// The usual path is openChosen, queueAll, a wait on the recorder, then reset or close. The
// variable stays set for the process, so each open through this helper writes its own choice
// first. Tests declare the recorder before the output, so the thread that is notified outlives the
// device that posts to it.
std::unique_ptr<platform::AudioOutput> openChosen(const char* choice, platform::ThreadId notify,
                                                  std::string* error = nullptr) {
    setenv("COMPRESSOR_DEMO_AUDIO", choice, 1);
    platform::AudioOpenRequest request;
    request.format = {2, 16, 44100};
    request.notify = notify;
    std::string ignored;
    return platform::openAudioOutput(request, error ? error : &ignored);
}

// Stops at the first refusal and leaves the earlier buffers queued. The device hands back the
// address of each header, so the TestBuffers must stay alive and unmoved until its buffers have
// returned.
bool queueAll(platform::AudioOutput& out, TestBuffers& b) {
    for (auto& h : b.headers) {
        if (!out.prepare(h) || !out.write(h)) return false;
    }
    return true;
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, lowest first: 44 AC 00 00 in hex gives 0xAC44, which is 44100. The top byte is
// cast before the shift because a byte promotes to int, and a value of 0x80 or more shifted by 24
// would not fit there. The caller makes sure that at + 3 is inside the data.
std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

TEST(NullOutput, PlaysInOrderEachOnceAtTheSampleRate) {
    DoneRecorder rec;
    auto out = openChosen("null", rec.id());
    ASSERT_TRUE(out);
    EXPECT_STREQ(out->name(), "null");
    TestBuffers b(5, 441);  // 10 ms each
    // Taken before anything is queued, so the measured times can only come out longer than the
    // playing time.
    const std::uint64_t start = platform::microseconds();
    ASSERT_TRUE(queueAll(*out, b));
    ASSERT_TRUE(rec.waitFor(5));
    const auto done = rec.done();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(done[i].buffer, &b.headers[i]);
        EXPECT_TRUE(done[i].buffer->flags & platform::kAudioBufferDone);
        EXPECT_FALSE(done[i].buffer->flags & platform::kAudioBufferQueued);
        // Buffer i is done no earlier than (i + 1) x 10 ms after the start.
        EXPECT_GE(done[i].atUs - start, (i + 1) * 10000u - 1000u) << i;
    }
    EXPECT_EQ(out->framesPlayed(), 5u * 441u);
    // Three buffer lengths, long enough for a repeated message to show up.
    platform::sleepMs(30);
    EXPECT_EQ(rec.count(), 5u) << "a buffer came back twice";
}

TEST(NullOutput, ResetHandsBackEveryQueuedBufferAtOnceAndStaysOpen) {
    DoneRecorder rec;
    auto out = openChosen("null", rec.id());
    ASSERT_TRUE(out);
    TestBuffers b(8, 44100);  // a second each: none finishes before the reset
    ASSERT_TRUE(queueAll(*out, b));
    const std::uint64_t start = platform::microseconds();
    ASSERT_TRUE(out->reset());
    // Eight seconds of sound are queued; a reset that let even one buffer play out would miss this
    // limit by far.
    EXPECT_LT(platform::microseconds() - start, 100000u);
    ASSERT_TRUE(rec.waitFor(8, 1000));
    const auto done = rec.done();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(done[i].buffer, &b.headers[i]);
    // Buffers handed back by reset do not count as played.
    EXPECT_EQ(out->framesPlayed(), 0u);

    TestBuffers again(1, 441);
    ASSERT_TRUE(queueAll(*out, again));
    // The recorder keeps counting over the reset: eight returned buffers and the new one make
    // nine.
    ASSERT_TRUE(rec.waitFor(9));
    EXPECT_EQ(out->framesPlayed(), 441u);
    ASSERT_TRUE(out->close());
    EXPECT_FALSE(out->write(again.headers[0])) << "written after close";
}

TEST(NullOutput, RefusesBuffersThatBreakTheRules) {
    DoneRecorder rec;
    auto out = openChosen("null", rec.id());
    ASSERT_TRUE(out);
    // One second long, so it is still queued while the calls below try to queue it again and to
    // unprepare it.
    TestBuffers b(1, 44100);
    AudioBuffer& h = b.headers[0];
    EXPECT_FALSE(out->write(h)) << "not prepared";
    // A copy, so that changing its length leaves h valid for the steps that follow.
    AudioBuffer odd = h;
    odd.bytes = 6;  // one and a half frames
    EXPECT_FALSE(out->prepare(odd));
    AudioBuffer none;
    EXPECT_FALSE(out->prepare(none));
    ASSERT_TRUE(out->prepare(h));
    ASSERT_TRUE(out->write(h));
    EXPECT_FALSE(out->write(h)) << "queued twice";
    EXPECT_FALSE(out->unprepare(h)) << "unprepared while queued";
    EXPECT_FALSE(out->error().empty());
    // Close hands the queued buffer back, and only then may it be unprepared, which still works on
    // a closed output.
    ASSERT_TRUE(out->close());
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_TRUE(out->unprepare(h));
}

TEST(AudioChoice, NamesAndFormatsOutsideTheRulesAreRefused) {
    // The check judges the spelling alone, and null stands for an unset variable. So "sdl" passes
    // here although opening it fails further down; "NULL" fails because case matters, and
    // "capture:" because it has no path.
    struct Case {
        const char* value;
        bool ok;
    } cases[] = {{nullptr, true},     {"", true},          {"sdl", true},       {"null", true},
                 {"capture:x", true}, {"capture:", false}, {"speakers", false}, {"NULL", false}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(platform::checkAudioChoice(c.value, &error), c.ok) << (c.value ? c.value : "-");
        if (!c.ok) {
            EXPECT_NE(error.find("sdl, null or capture:PATH"), std::string::npos);
        }
    }
    DoneRecorder rec;
    std::string error;
    EXPECT_FALSE(openChosen("speakers", rec.id(), &error));
    EXPECT_NE(error.find("speakers"), std::string::npos);
    // This program installed no SDL opener: "sdl" says so instead of failing silently.
    EXPECT_FALSE(openChosen("sdl", rec.id(), &error));
    EXPECT_NE(error.find("no SDL audio"), std::string::npos) << error;

    setenv("COMPRESSOR_DEMO_AUDIO", "null", 1);
    platform::AudioOpenRequest request;
    request.notify = rec.id();
    request.format = {2, 24, 44100};
    EXPECT_FALSE(platform::openAudioOutput(request, &error)) << "24-bit output";
    // A valid format again, so that the next refusal can only come from the missing thread.
    request.format = {2, 16, 44100};
    request.notify = 0;
    EXPECT_FALSE(platform::openAudioOutput(request, &error)) << "no notification thread";
}

TEST(CaptureOutput, HoldsExactlyWhatWasPlayedWithACompleteHeader) {
    const auto dir = testwav::testFolder();
    const auto path = dir / "played.wav";
    DoneRecorder rec;
    auto out = openChosen(("capture:" + path.string()).c_str(), rec.id());
    ASSERT_TRUE(out);
    EXPECT_STREQ(out->name(), "capture");
    TestBuffers b(3, 441);
    ASSERT_TRUE(queueAll(*out, b));
    ASSERT_TRUE(rec.waitFor(1));
    // While it plays the file is already a valid WAV of what was played so far.
    auto partial = readFile(path);
    ASSERT_GE(partial.size(), 44u);
    // More buffers may have been written by now, so the header is compared with the size just read
    // and not with a fixed number. After one buffer of 1764 bytes the file has 1808 bytes, the
    // data size at offset 40 is 1764 and the RIFF size at offset 4 is 1800.
    EXPECT_EQ(le32(partial, 40) + 44, partial.size());
    EXPECT_EQ(le32(partial, 4) + 8, partial.size());

    ASSERT_TRUE(rec.waitFor(3));
    TestBuffers late(2, 44100);  // reset before they play: not in the capture
    ASSERT_TRUE(queueAll(*out, late));
    ASSERT_TRUE(out->reset());
    ASSERT_TRUE(out->close());

    const auto file = readFile(path);
    // Three buffers of 1764 bytes behind the 44-byte header, 5336 bytes in all; the two late
    // buffers left nothing.
    ASSERT_EQ(file.size(), 44u + 3u * 441u * 4u);
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(file[20] | file[21] << 8, 1);   // PCM
    EXPECT_EQ(file[22] | file[23] << 8, 2);   // channels
    EXPECT_EQ(le32(file, 24), 44100u);        // rate
    EXPECT_EQ(le32(file, 28), 44100u * 4u);   // bytes per second
    EXPECT_EQ(file[32] | file[33] << 8, 4);   // block align
    EXPECT_EQ(file[34] | file[35] << 8, 16);  // bits
    EXPECT_EQ(le32(file, 40), 3u * 441u * 4u);
    for (int i = 0; i < 3; ++i) {
        // The samples count on from one buffer to the next, starting at 1, 883 and 1765, so a
        // swapped or repeated buffer would not match.
        EXPECT_EQ(std::memcmp(file.data() + 44 + i * 441 * 4, b.data[i].data(), 441 * 4), 0) << i;
    }
}

TEST(CaptureOutput, EachOpenOfARunGetsItsOwnFileAndAnUnwritablePathFails) {
    const auto dir = testwav::testFolder();
    const std::string choice = "capture:" + (dir / "run.wav").string();
    DoneRecorder rec;
    for (int i = 0; i < 3; ++i) {
        auto out = openChosen(choice.c_str(), rec.id());
        ASSERT_TRUE(out);
        TestBuffers b(1, 441);
        ASSERT_TRUE(queueAll(*out, b));
        // One recorder serves all three opens, so the expected count grows by one each time.
        ASSERT_TRUE(rec.waitFor(i + 1));
        // Closed here while the buffers still exist: b is declared after out and is destroyed
        // before it.
        out->close();
    }
    for (const char* name : {"run.wav", "run.2.wav", "run.3.wav"})
        EXPECT_EQ(std::filesystem::file_size(dir / name), 44u + 441u * 4u) << name;

    std::string error;
    EXPECT_FALSE(
        openChosen(("capture:" + (dir / "no" / "such.wav").string()).c_str(), rec.id(), &error));
    EXPECT_NE(error.find("capture file"), std::string::npos) << error;
}

// A disk that fills up in the middle of a buffer: the device fails and says
// so, hands everything back, takes nothing more, and the file ends with the
// last whole buffer, its header counting exactly those frames.
TEST(CaptureOutput, AFullDiskFailsTheDeviceAndTheFileKeepsItsWholeBuffers) {
    const auto dir = testwav::testFolder();
    const auto path = dir / "full.wav";
    constexpr std::uint32_t kFrames = 441, kBytes = kFrames * 4;
    DoneRecorder rec;
    // Declared outside the block because its samples are compared with the file after the output
    // and the size limit are gone.
    TestBuffers b(5, kFrames);
    {
        // 44 + 3528 + 882 = 4454 bytes: the header and two buffers fit, and the third runs into
        // the limit halfway.
        testwav::ScopedFileSizeLimit disk(44 + 2 * kBytes + kBytes / 2);  // room for 2.5 buffers
        ASSERT_TRUE(disk.active());
        auto out = openChosen(("capture:" + path.string()).c_str(), rec.id());
        ASSERT_TRUE(out);
        ASSERT_TRUE(queueAll(*out, b));
        ASSERT_TRUE(rec.waitFor(5)) << "every buffer comes back, played or not";
        EXPECT_EQ(out->health(), platform::AudioHealth::Failed);
        EXPECT_NE(out->error().find("capture file"), std::string::npos) << out->error();
        // The third buffer was only partly accepted by the disk and does not count; the total
        // stays at 882 frames.
        EXPECT_EQ(out->framesPlayed(), 2u * kFrames);
        for (const auto& d : rec.done())
            EXPECT_FALSE(d.buffer->flags & platform::kAudioBufferQueued);

        TestBuffers later(1, kFrames);
        // Preparing still works on a failed device; it is the write that is refused, and the
        // failed state stays.
        EXPECT_TRUE(out->prepare(later.headers[0]));
        EXPECT_FALSE(out->write(later.headers[0])) << "a failed device takes nothing more";
        EXPECT_EQ(out->health(), platform::AudioHealth::Failed);
        EXPECT_TRUE(out->close());
    }
    const auto file = readFile(path);
    // 3572 bytes, so no part of the third buffer is left behind the second.
    ASSERT_EQ(file.size(), 44u + 2u * kBytes);
    // The RIFF size leaves out its own first 8 bytes, hence 36 for the rest of the 44-byte header.
    EXPECT_EQ(le32(file, 4), 36u + 2u * kBytes);
    EXPECT_EQ(le32(file, 40), 2u * kBytes);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(file.data() + 44 + i * kBytes, b.data[i].data(), kBytes), 0) << i;
}

}  // namespace

// A writer may hold a real-time priority only on an output that makes it
// wait: the clock-paced outputs above real time (and a fault wrapper around
// one) say that they do not.
TEST(PacedOutput, SaysWhenItPlaysFasterThanRealTime) {
    struct Case {
        double speed;
        bool withFault;
        bool faster;
    };
    for (const Case c : {Case{1.0, false, false}, Case{25.0, false, true}, Case{1.0, true, false},
                         Case{25.0, true, true}}) {
        // Fresh settings for each case, so a stall from an earlier one is not carried over. They
        // are installed before the open.
        platform::AudioFaults faults;
        faults.speed = c.speed;
        // Nothing is written in this test, so the stall never happens; it is set only to have a
        // fault in force, and the answer must still follow the speed.
        if (c.withFault) faults.stallAfter = 100;
        platform::setAudioFaults(faults);
        DoneRecorder rec;
        auto out = openChosen("null", rec.id());
        ASSERT_TRUE(out);
        EXPECT_EQ(out->fasterThanRealTime(), c.faster)
            << "speed " << c.speed << (c.withFault ? " with a fault" : "");
    }
    // The settings are process-wide and would otherwise reach outputs opened by later tests.
    platform::clearAudioFaults();
}
