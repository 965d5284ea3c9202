// PNG files of surfaces: round trip, foreign formats, errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png_file.h"

namespace platform {
namespace {

// Writes surfaces to PNG files, reads them back from disk and from memory, and checks both the
// pixels and the error texts. Each test works in a folder made just before it and deleted with its
// contents afterwards. Generated noise serves as the image, and a comparison of size and pixels
// decides whether it survived.
class PngFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() /
            ("png_file_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static Surface pattern(int w, int h) {
        Surface s(w, h);
        std::uint32_t state = 12345;
        for (int i = 0; i < w * h; ++i) {
            // The unsigned product wraps at 32 bits, giving the same noise on each run. Shifting
            // by 8 clears the top byte, so pixels stay within 0x00FFFFFF, like the expected
            // colours further down.
            state = state * 1664525u + 1013904223u;
            s.data()[i] = state >> 8;
        }
        return s;
    }
    static bool samePixels(const Surface& a, const Surface& b) {
        // Sizes are compared first: && stops at a mismatch, so std::equal never reads past the end
        // of a smaller b.
        return a.width() == b.width() && a.height() == b.height() &&
               std::equal(a.data(), a.data() + a.width() * a.height(), b.data());
    }

    std::filesystem::path dir;
};

TEST_F(PngFiles, RoundTripKeepsEveryPixel) {
    const Surface original = pattern(37, 23);
    const std::string path = (dir / "shot.png").string();
    std::string error;
    ASSERT_TRUE(writePng(original, path, &error)) << error;
    const auto loaded = readPng(path, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_TRUE(samePixels(*loaded, original));

    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto fromMemory = readPngMemory(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(fromMemory) << error;
    EXPECT_TRUE(samePixels(*fromMemory, original));
}

TEST_F(PngFiles, ReadsPaletteGreySixteenBitAndAlphaImagesOfOtherTools) {
    // Written by the convert tool when it is there; otherwise nothing to compare.
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "convert not installed";
    struct Case {
        const char* name;
        const char* colour;
        const char* options;
        const char* prefix;
        Pixel expected;
    };
    const Case cases[] = {
        {"palette", "rgb(255,0,0)", "", "PNG8:", 0x00FF0000u},
        {"grey with alpha", "gray(50%)", "-alpha set -type GrayscaleAlpha", "PNG32:", 0x00808080u},
        {"16-bit", "rgb(0,128,255)", "-depth 16", "PNG48:", 0x000080FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "other.png").string();
        // The colour is quoted because its parentheses are shell syntax. The prefix, such as PNG8:
        // in the palette case, selects the kind of PNG written, whatever the file extension says.
        const std::string command = std::string("convert -size 4x3 xc:'") + c.colour + "' " +
                                    c.options + " '" + c.prefix + path + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string error;
        const auto loaded = readPng(path, &error);
        ASSERT_TRUE(loaded) << error;
        EXPECT_EQ(loaded->width(), 4);
        EXPECT_EQ(loaded->height(), 3);
        // Shifts 0, 8 and 16 visit the three colour bytes and leave out the top one. The tolerance
        // of 2 absorbs rounding: 50% grey may come out as 127 or 128.
        for (int channel = 0; channel < 24; channel += 8)
            EXPECT_NEAR(static_cast<int>((loaded->at(1, 1) >> channel) & 0xFF),
                        static_cast<int>((c.expected >> channel) & 0xFF), 2);
    }
}

TEST_F(PngFiles, ErrorsAreReportedAndLeaveNoFileBehind) {
    std::string error;
    // The folder "missing" is not created, so the file cannot be opened, and the message has to
    // name it.
    EXPECT_FALSE(writePng(pattern(2, 2), (dir / "missing" / "x.png").string(), &error));
    EXPECT_NE(error.find("x.png"), std::string::npos);
    EXPECT_FALSE(writePng(Surface{}, (dir / "empty.png").string(), &error));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));

    EXPECT_FALSE(readPng((dir / "nothing.png").string(), &error));
    const std::string text = (dir / "text.png").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // readPng opens it.
    std::ofstream(text) << "not an image at all";
    EXPECT_FALSE(readPng(text, &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos);

    // A real file cut short.
    const std::string good = (dir / "good.png").string();
    ASSERT_TRUE(writePng(pattern(50, 50), good));
    std::ifstream in(good, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // Half the bytes still include the whole PNG signature, so this input gets further than
    // text.png did.
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(readPngMemory(bytes.data(), bytes.size(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(readPngMemory(nullptr, 0, &error));
}

}  // namespace
}  // namespace platform
