// The player through the capture output: what it plays (processed, bypassed,
// looped, mono), the files it refuses, and playback that ends or is stopped
// while the device misbehaves.

#include <cmath>
#include <cstdio>

#include "effect/factory_presets.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/player/player_fixture.h"
#include "tests/support/wav_builder.h"

namespace playertest {
namespace {

constexpr const char* kDefaultFile = "Audio\\Compressor\\Full Mix.wav";

// capture[offset + i] == reference[i] for i in [0, count), both channels.
::testing::AssertionResult samePlayed(const Sound& capture, std::size_t offset,
                                      const Sound& reference, std::size_t referenceStart,
                                      std::size_t count) {
    // Too few frames count as a failure, which keeps the indexes below in range. Callers pass
    // played.frames() - lat as count: were the capture shorter than the latency, that unsigned
    // difference would wrap to a huge number and the reference half of this test would reject it.
    if (capture.frames() < offset + count || reference.frames() < referenceStart + count)
        return ::testing::AssertionFailure()
               << "too short: capture " << capture.frames() << ", reference " << reference.frames();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t c = offset + i, r = referenceStart + i;
        if (capture.left[c] != reference.left[r] || capture.right[c] != reference.right[r])
            return ::testing::AssertionFailure()
                   << "frame " << i << " differs: capture (" << capture.left[c] << ", "
                   << capture.right[c] << "), reference (" << reference.left[r] << ", "
                   << reference.right[r] << ")";
    }
    return ::testing::AssertionSuccess();
}

// The end is clipped to the length of the sound, so an empty range or one past the end counts as
// silent. Callers use waitForFrames() first to have the frames captured.
bool allSilent(const Sound& s, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < s.frames(); ++i)
        if (s.left[i] != 0.0f || s.right[i] != 0.0f) return false;
    return true;
}

using PlayerOutput = PlayerFixture;

TEST_F(PlayerOutput, DefaultFileComesOutProcessedExactlyAsTheRendererRendersIt) {
    makePlayer();
    ASSERT_TRUE(player->loadFile(kDefaultFile));
    // A block is 40 ms: 44100 / 25 = 1764 frames; the 48 kHz files below give 48000 / 25 = 1920.
    EXPECT_EQ(player->blockFrames(), 1764);
    const std::int64_t wanted = 60 * 1764;
    ASSERT_TRUE(waitForFrames(capture, wanted));
    ASSERT_TRUE(player->stop());

    const std::string rendered = (dir / "rendered.wav").string();
    // The renderer gets the player's block size because the effect's engine is built for a block
    // length and its latency goes with it; with another size the two outputs could differ.
    ASSERT_EQ(testtool::run({COMPRESSOR_RENDER, "--block-size", "1764", player->path(), rendered},
                            (dir / "render.log").string()),
              0);
    const Sound played = readSound(capture);
    const Sound render = readSound(rendered);
    const Sound input = readSound(player->path());
    // With a latency of 0 the silence check below would look at an empty range and prove nothing.
    ASSERT_GT(latency(), 0);
    EXPECT_EQ(player->dryDelay(), latency());
    const std::size_t lat = std::size_t(latency());
    EXPECT_TRUE(allSilent(played, 0, lat));
    // The live output carries the latency as leading frames and the rendered file does not, so
    // played[lat + i] is held against render[i], up to the last captured frame.
    EXPECT_TRUE(samePlayed(played, lat, render, 0, played.frames() - lat));
}

// A preset handed over with setChunk while playing reaches the effect; a new
// playback then sounds as the renderer renders with that preset, and not
// like the input.
TEST_F(PlayerOutput, APresetChunkChangesTheSoundAsTheRendererHearsIt) {
    makePlayer();
    ASSERT_TRUE(player->loadFile(kDefaultFile));
    player->setChunk(factoryPreset(1), std::int32_t(sizeof(ProgramChunk)));
    ASSERT_TRUE(player->stop());
    // The first capture holds sound from before the preset, so the second playback gets a file of
    // its own. This has to come before play(), and from here capture names the new file.
    useCapture("preset.wav");
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(waitForFrames(capture, 150 * 1764));
    ASSERT_TRUE(player->stop());

    const std::string rendered = (dir / "rendered.wav").string();
    ASSERT_EQ(testtool::run({COMPRESSOR_RENDER, "--block-size", "1764", "--preset", "FM Radio",
                             player->path(), rendered},
                            (dir / "render.log").string()),
              0);
    const Sound played = readSound(capture);
    const Sound render = readSound(rendered);
    const Sound input = readSound(player->path());
    const std::size_t lat = std::size_t(latency());
    EXPECT_TRUE(samePlayed(played, lat, render, 0, played.frames() - lat));
    EXPECT_FALSE(samePlayed(played, lat, input, 0, played.frames() - lat));
}

TEST_F(PlayerOutput, BypassPlaysTheInputDelayedByTheLatencyOfTheEngineThatRuns) {
    makePlayer();
    // Bypass is set before the load so that the capture is dry from its first frame; a later
    // switch could leave processed frames at the start.
    player->setBypass(true);
    const std::string file = soxFile(dir, "noise.wav", {"-r", "44100", "-b", "16", "-c", "2"}, "4");
    ASSERT_TRUE(player->loadFile(file.c_str()));
    // 40 blocks are 1.6 s of a 4 s file. The comparison goes to the end of the capture, which may
    // run on a little until stop(), so the file needs the spare length.
    ASSERT_TRUE(waitForFrames(capture, 40 * 1764));
    ASSERT_TRUE(player->stop());
    // The latency of the engine built for 1764-frame blocks, not of the one
    // the effect had before (1024 frames).
    const Sound played = readSound(capture);
    const Sound input = readSound(file);
    const std::size_t lat = std::size_t(latency());
    EXPECT_EQ(player->dryDelay(), latency());
    EXPECT_TRUE(allSilent(played, 0, lat));
    EXPECT_TRUE(samePlayed(played, lat, input, 0, played.frames() - lat));
}

TEST_F(PlayerOutput, ALongFilePlaysItsFirst15_04SecondsAgainAndAgain) {
    makePlayer();
    player->setBypass(true);
    const std::string file = soxFile(dir, "long.wav", {"-r", "44100", "-b", "16", "-c", "2"}, "20");
    ASSERT_TRUE(player->loadFile(file.c_str()));
    // 663264 frames. 375 blocks are exactly 15 s, and the wrap comes one block later: 376 * 40 ms
    // = 15.04 s.
    const std::size_t loop = 376 * 1764;  // 15.04 s: the check follows the count
    // Read after loadFile(), which has the engine rebuilt for the file's block length; an earlier
    // value could belong to another engine.
    const std::size_t lat = std::size_t(latency());
    ASSERT_TRUE(waitForFrames(capture, std::int64_t(lat + loop + 20 * 1764)));
    ASSERT_TRUE(player->stop());
    const Sound played = readSound(capture);
    const Sound input = readSound(file);
    EXPECT_TRUE(samePlayed(played, lat, input, 0, loop));
    // The delay is not inserted again at the wrap: the frame after input[loop - 1] is input[0], so
    // the second pass starts at lat + loop.
    EXPECT_TRUE(samePlayed(played, lat + loop, input, 0, played.frames() - lat - loop));
}

// A 3 s file with a chunk after its sound data: 3 s of sound, then silence
// (never the trailing chunk's bytes) up to 4.04 s, then the file again.
TEST_F(PlayerOutput, AShortFileIsFollowedBySilenceNotByTheChunkAfterItsData) {
    makePlayer();
    player->setBypass(true);
    const std::string sox =
        soxFile(dir, "short-sox.wav", {"-r", "44100", "-b", "16", "-c", "2"}, "3");
    testwav::Bytes bytes = testwav::readFile(sox);
    // 44 header bytes and 529200 bytes of sound, 529244 together: sox wrote no further chunk, so
    // what is appended next follows the sound data directly.
    ASSERT_EQ(bytes.size(), 44u + 3u * 44100u * 4u);
    // Nonzero filler: read as 16-bit samples it would be 0x5A5A, far from silence, and the silence
    // check would catch it.
    testwav::Bytes junk(4000, 0x5A);
    testwav::append(bytes, testwav::chunk("junk", junk));
    // The RIFF size at bytes 4 to 7, low byte first, counts what follows the first 8 bytes and has
    // to take in the new chunk: 529244 + 8 + 4000 - 8 = 533244, stored as FC 22 08 00.
    const std::uint32_t riffSize = std::uint32_t(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[std::size_t(4 + i)] = std::uint8_t(riffSize >> (8 * i));
    const std::string file = (dir / "short.wav").string();
    ASSERT_TRUE(testwav::writeFile(file, bytes));

    ASSERT_TRUE(player->loadFile(file.c_str()));
    // 132300 frames fill 75 blocks exactly and the pass has 101, so 26 blocks, 45864 frames or
    // 1.04 s, must be silent before the file starts again.
    const std::size_t fileFrames = 3 * 44100, loop = 101 * 1764;  // 4.04 s
    const std::size_t lat = std::size_t(latency());
    ASSERT_TRUE(waitForFrames(capture, std::int64_t(lat + loop + 10 * 1764)));
    ASSERT_TRUE(player->stop());
    const Sound played = readSound(capture);
    const Sound input = readSound(sox);
    EXPECT_TRUE(samePlayed(played, lat, input, 0, fileFrames));
    EXPECT_TRUE(allSilent(played, lat + fileFrames, lat + loop));
    EXPECT_TRUE(samePlayed(played, lat + loop, input, 0, played.frames() - lat - loop));
}

TEST_F(PlayerOutput, AMonoFileIsHeardOnBothChannels) {
    makePlayer();
    const std::string file = soxFile(dir, "mono.wav", {"-r", "44100", "-b", "16", "-c", "1"}, "2");
    ASSERT_TRUE(player->loadFile(file.c_str()));
    ASSERT_TRUE(waitForFrames(capture, 30 * 1764));
    ASSERT_TRUE(player->stop());
    const Sound played = readSound(capture);
    ASSERT_EQ(played.channels, 2);
    // Two silent channels would also be equal, so at least one nonzero sample is required.
    bool sound = false;
    for (std::size_t i = 0; i < played.frames(); ++i) {
        ASSERT_EQ(played.left[i], played.right[i]) << "frame " << i;
        sound = sound || played.left[i] != 0.0f;
    }
    EXPECT_TRUE(sound);
}

// After a 48 kHz file the effect ran 1920-frame blocks; a 44.1 kHz file then
// plays through an engine built for 1764 frames, exactly as rendered.
TEST_F(PlayerOutput, A48kHzFileThenA44_1kHzFileEachPlayAsRendered) {
    makePlayer();
    const std::string file48 = soxFile(dir, "48k.wav", {"-r", "48000", "-b", "16", "-c", "2"}, "3");
    const std::string file44 = soxFile(dir, "44k.wav", {"-r", "44100", "-b", "16", "-c", "2"}, "3");
    ASSERT_TRUE(player->loadFile(file48.c_str()));
    EXPECT_EQ(player->blockFrames(), 1920);
    // Kept now, because loading the 44.1 kHz file replaces the engine and latency() then answers
    // for the new one.
    const std::int32_t latency48 = player->dryDelay();
    ASSERT_TRUE(waitForFrames(capture, 20 * 1920));
    const std::string capture48 = capture;
    // The name of the first capture is saved above before this changes it. The 48 kHz file is
    // still playing: loadFile() replaces it without a stop() in between, and the new sound goes to
    // the new file.
    useCapture("capture44.wav");
    ASSERT_TRUE(player->loadFile(file44.c_str()));
    EXPECT_EQ(player->blockFrames(), 1764);
    ASSERT_TRUE(waitForFrames(capture, 40 * 1764));
    ASSERT_TRUE(player->stop());

    // The input decides both settings: 1920 frames and the saved latency48 for the first pair,
    // 1764 and the current latency() for the second.
    for (const auto& [input, played] : {std::pair{file48, capture48}, std::pair{file44, capture}}) {
        const std::string rendered = input + ".rendered.wav";
        const std::string block = input == file48 ? "1920" : "1764";
        ASSERT_EQ(testtool::run({COMPRESSOR_RENDER, "--block-size", block, input, rendered}), 0);
        const Sound p = readSound(played), r = readSound(rendered);
        const std::size_t lat = std::size_t(input == file48 ? latency48 : latency());
        EXPECT_TRUE(samePlayed(p, lat, r, 0, p.frames() - lat)) << input;
    }
}

// --- refused files -------------------------------------------------------------
struct RefusedFile {
    // Becomes the suffix of the test's name through the generator below, so it must be unique and
    // made of letters, digits or underscores.
    const char* label;
    const char* name;
    std::vector<std::string> format;  // sox output options; empty: the file is missing
    const char* message;              // null: no message
};

class PlayerRefuses : public PlayerFixture, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(PlayerRefuses, WithItsMessageAndPlaysNothingUntilAGoodFileComes) {
    makePlayer();
    const RefusedFile& c = GetParam();
    // A good file plays first, so the refusal has to end a running playback for the checks on
    // isPlaying() and Idle to hold.
    const std::string good = soxFile(dir, "good.wav", {"-r", "44100", "-b", "16", "-c", "2"}, "1");
    ASSERT_TRUE(player->loadFile(good.c_str()));
    const std::string file =
        c.format.empty() ? (dir / "missing.wav").string() : soxFile(dir, c.name, c.format, "1");
    const std::size_t before = boxes.shown().size();
    EXPECT_FALSE(player->loadFile(file.c_str()));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->state(), audio::CPlayer::State::Idle);
    if (c.message) {
        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.shown().back().caption, "ERROR");
        EXPECT_EQ(boxes.shown().back().text, c.message);
    } else {
        EXPECT_EQ(boxes.shown().size(), before);
    }
    // The refused file is the one Play tries again (with its message again).
    EXPECT_FALSE(player->play());
    // One box from the load and one from play(): with before = 0 the count is 2. For the missing
    // file it stays at 0.
    EXPECT_EQ(boxes.shown().size(), before + (c.message ? 2 : 0));
    EXPECT_TRUE(player->loadFile(good.c_str()));
}

// The three format rows break one rule each and keep the others, e.g. 96 kHz but 16-bit stereo, so
// the message shows which check refused the file.
INSTANTIATE_TEST_SUITE_P(Files, PlayerRefuses,
                         ::testing::Values(RefusedFile{"Rate96k",
                                                       "96k.wav",
                                                       {"-r", "96000", "-b", "16", "-c", "2"},
                                                       "No 44.1 kHz or 48 kHz Wavefile"},
                                           RefusedFile{"Bits32",
                                                       "32bit.wav",
                                                       {"-r", "44100", "-b", "32", "-c", "2"},
                                                       "No 8 to 24 Bit Wavefile"},
                                           RefusedFile{"ThreeChannels",
                                                       "3ch.wav",
                                                       {"-r", "44100", "-b", "16", "-c", "3"},
                                                       "No Mono or Stereo File"},
                                           RefusedFile{"Missing", "missing.wav", {}, nullptr}),
                         [](const auto& info) { return std::string(info.param.label); });

using PlayerControl = PlayerFixture;

TEST_F(PlayerControl, PlayAndStopAnswerOnlyWhenTheyChangeSomething) {
    makePlayer();
    EXPECT_FALSE(player->stop());
    EXPECT_FALSE(player->play());
    EXPECT_EQ(boxes.lastText(), "No open Wavefile");
    const std::string file = soxFile(dir, "a.wav", {"-r", "44100", "-b", "16", "-c", "2"}, "1");
    ASSERT_TRUE(player->loadFile(file.c_str()));
    // loadFile() has started the playback already, so play() has nothing to change and answers
    // false; after the stop() below it starts the kept file again and answers true.
    EXPECT_FALSE(player->play());
    EXPECT_TRUE(player->stop());
    EXPECT_FALSE(player->stop());
    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(PlayerControl, PathsOfAnyLengthAreKept) {
    makePlayer();
    std::filesystem::path deep = dir;
    // Twelve folders of 40 letters give 12 * 41 = 492 characters with their separators and the
    // file name 14 more, so the path passes 500 wherever the test folder lies, while each of these
    // names stays under the usual limit of 255.
    for (int i = 0; i < 12; ++i) deep /= std::string(40, char('a' + i));
    std::filesystem::create_directories(deep);
    const std::string file =
        soxFile(deep, "long name.wav", {"-r", "44100", "-b", "16", "-c", "2"}, "1");
    ASSERT_GT(file.size(), 500u);
    ASSERT_TRUE(player->loadFile(file.c_str()));
    EXPECT_EQ(player->path(), file);
    ASSERT_TRUE(waitForFrames(capture, 10 * 1764));
    ASSERT_TRUE(player->stop());
    EXPECT_TRUE(player->play());  // the whole path again
}

TEST_F(PlayerControl, TheOpenDialogAsksForWaveFilesInLarkspurAndCancellingChangesNothing) {
    platform::headless::startHeadless();
    testwav::MessageCapture recorded;  // again: the headless backend installed its own
    makePlayer();
    const std::string first =
        soxFile(dir, "first.wav", {"-r", "44100", "-b", "16", "-c", "2"}, "1");
    const std::string second =
        soxFile(dir, "second.wav", {"-r", "48000", "-b", "16", "-c", "1"}, "1");
    ASSERT_TRUE(player->loadFile(first.c_str()));
    // The answer is queued before the dialog is opened, and an empty one stands for Cancel. The
    // first file is playing at this point, so the checks can tell that it was left alone.
    platform::headless::queueOpenFileAnswer(std::nullopt);
    EXPECT_FALSE(player->openWithDialog());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->path(), first);
    platform::headless::queueOpenFileAnswer(second);
    EXPECT_TRUE(player->openWithDialog());
    EXPECT_EQ(player->path(), second);
    EXPECT_EQ(player->blockFrames(), 1920);
    const auto& asked = platform::headless::fileDialogs();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].filterName, "Wave-Datei (*.wav)");
    EXPECT_EQ(asked[0].pattern, "*.wav");
    const std::string folder = asked[0].initialFolder;
    EXPECT_EQ(folder.substr(folder.size() - 14), "Audio/Larkspur");
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

}  // namespace
}  // namespace playertest
