// The SDL output through SDL's disk driver (raw PCM to a file, paced like a
// device): the callback consumes the ring in order and hands every buffer
// back; reset returns the rest; with no device, opening fails with SDL's reason.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/audio_output.h"
#include "platform/backend_choice/backend_choice.h"
#include "platform/sdl/sdl_audio.h"
#include "tests/audio_output/done_recorder.h"
#include "tests/support/test_folder.h"

namespace {

using testaudio::DoneRecorder;
using testaudio::TestBuffers;

// Two channels of 16 bits make a frame 4 bytes, and at 44100 Hz the 1764-frame buffers used below
// last 40 ms each.
platform::AudioOpenRequest request(platform::ThreadId notify) {
    platform::AudioOpenRequest r;
    r.format = {2, 16, 44100};
    r.notify = notify;
    return r;
}

TEST(SdlAudio, PlaysTheRingInOrderThroughTheDevice) {
    const auto raw = testwav::testFolder() / "disk.raw";
    // SDL takes its driver and output file from the environment, so both must be set before the
    // open; the final 1 replaces values an earlier test left.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    DoneRecorder rec;
    std::string error;
    auto out = platform::sdl::openSdlAudio(request(rec.id()), &error);
    ASSERT_TRUE(out) << error;
    EXPECT_STREQ(out->name(), "sdl");
    TestBuffers b(6, 1764);
    for (auto& h : b.headers) ASSERT_TRUE(out->prepare(h) && out->write(h)) << out->error();
    // Six buffers hold only 240 ms of sound, so the 5 s limit leaves room for a slow machine.
    ASSERT_TRUE(rec.waitFor(6, 5000));
    const auto done = rec.done();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(done[i].buffer, &b.headers[i]) << i;
    EXPECT_EQ(out->framesPlayed(), 6u * 1764u);
    EXPECT_EQ(out->health(), platform::AudioHealth::Ok);
    // Closing comes before the read below, so that the file is complete.
    ASSERT_TRUE(out->close());

    // The device got the buffers back to back, with no silence between them.
    // (SDL feeds a paused device silence, so the file may begin with some.)
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data());
    const std::size_t count = bytes.size() / 2;
    std::size_t first = 0;
    while (first < count && samples[first] == 0) ++first;
    // A lower bound, because silence may follow the material too; it also keeps the loop below
    // inside the data.
    ASSERT_GE(count - first, 6u * 1764u * 2u);
    // The material counts up from 1 to 21168 (6 * 1764 * 2), which fits in 16 bits without
    // wrapping. It holds no zero, so skipping the leading silence cannot swallow a real sample.
    for (std::size_t i = 0; i < 6u * 1764u * 2u; ++i) {
        ASSERT_EQ(samples[first + i], static_cast<std::int16_t>(i + 1)) << "sample " << i;
    }
}

TEST(SdlAudio, ResetReturnsTheQueueAndTheDeviceGoesOn) {
    const auto raw = testwav::testFolder() / "disk.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    DoneRecorder rec;
    std::string error;
    auto out = platform::sdl::openSdlAudio(request(rec.id()), &error);
    ASSERT_TRUE(out) << error;
    TestBuffers b(8, 44100);  // a second each
    for (auto& h : b.headers) ASSERT_TRUE(out->prepare(h) && out->write(h));
    // Gives the device time to start on the first buffer, so the reset falls in the middle of
    // playing.
    platform::sleepMs(50);
    ASSERT_TRUE(out->reset());
    // One buffer lasts a second, so playing alone could not return all eight within 200 ms.
    ASSERT_TRUE(rec.waitFor(8, 200)) << "reset did not hand everything back at once";
    const auto done = rec.done();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(done[i].buffer, &b.headers[i]) << i;

    TestBuffers again(2, 1764);
    for (auto& h : again.headers) ASSERT_TRUE(out->prepare(h) && out->write(h));
    // The recorder still counts the eight from the reset, hence 8 + 2.
    ASSERT_TRUE(rec.waitFor(10, 5000));
    // The count starts afresh at the reset: 3528 frames, with nothing from the earlier buffers.
    EXPECT_EQ(out->framesPlayed(), 2u * 1764u);
}

TEST(SdlAudio, NoDeviceFailsWithAReason) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    DoneRecorder rec;
    std::string error;
    EXPECT_FALSE(platform::sdl::openSdlAudio(request(rec.id()), &error));
    EXPECT_NE(error.find("audio"), std::string::npos) << error;
    // A bare "audio" would pass the check above; the length asks for more text.
    EXPECT_GT(error.size(), 10u) << error;
}

TEST(SdlAudio, TheProgramsBackendChoiceInstallsItAndRefusesUnknownOutputs) {
    setenv("COMPRESSOR_DEMO_BACKEND", "headless", 1);
    setenv("COMPRESSOR_DEMO_AUDIO", "loudspeaker", 1);
    std::string error;
    EXPECT_FALSE(platform::startBackendFromEnvironment(&error));
    EXPECT_NE(error.find("COMPRESSOR_DEMO_AUDIO=loudspeaker"), std::string::npos) << error;
    unsetenv("COMPRESSOR_DEMO_AUDIO");
    // Also shows that the refused start does not block a later one.
    ASSERT_TRUE(platform::startBackendFromEnvironment(&error)) << error;

    const auto raw = testwav::testFolder() / "disk.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    DoneRecorder rec;
    // Goes through the general opener, so the name shows which output the backend choice
    // installed.
    auto out = platform::openAudioOutput(request(rec.id()), &error);  // the default: sdl
    ASSERT_TRUE(out) << error;
    EXPECT_STREQ(out->name(), "sdl");
}

}  // namespace
