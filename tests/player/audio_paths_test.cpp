// The demo's fixed backslash paths as this system finds them: working folder
// first, then beside the program (and one folder up, as in a build tree),
// then the installed data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/audio_paths.h"
#include "tests/support/test_folder.h"

namespace {

TEST(DemoPaths, BackslashPathsBecomeLocalOnes) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c :
         {Case{"Audio\\Compressor\\Full Mix.wav", "Audio/Compressor/Full Mix.wav"},
          Case{".\\Audio\\Larkspur", "Audio/Larkspur"}, Case{"./Audio/Larkspur", "Audio/Larkspur"},
          Case{"plain.wav", "plain.wav"}})
        EXPECT_EQ(audio::toLocalPath(c.in), c.out) << c.in;
}

TEST(DemoPaths, TheWorkingFolderComesFirstThenThePlacesBesideTheProgram) {
    const auto roots = audio::demoDataRoots();
    ASSERT_GE(roots.size(), 3u);
    EXPECT_EQ(roots.front(), "");
    // The test program lives in build/bin: the generated Audio/ beside bin/ is found.
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path dir = testwav::testFolder();
    std::filesystem::current_path(dir);
    const std::string found = audio::findDemoPath("Audio\\Compressor\\Full Mix.wav");
    EXPECT_TRUE(std::filesystem::exists(found)) << found;
    EXPECT_NE(found.find("/Audio/Compressor/Full Mix.wav"), std::string::npos);
    // A file of that name in the working folder wins.
    std::filesystem::create_directories(dir / "Audio" / "Compressor");
    std::ofstream(dir / "Audio" / "Compressor" / "Full Mix.wav") << "x";
    EXPECT_EQ(audio::findDemoPath("Audio\\Compressor\\Full Mix.wav"),
              "Audio/Compressor/Full Mix.wav");
    // Nowhere: the working-folder path, so opening fails the usual way.
    EXPECT_EQ(audio::findDemoPath("Audio\\Nothing.wav"), "Audio/Nothing.wav");
    std::filesystem::current_path(here);
}

}  // namespace
