// PNG files of surfaces: round trip, foreign formats, errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png_file.h"

namespace platform {
namespace {

class PngFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("png_file_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static Surface pattern(int w, int h) {
        Surface s(w, h);
        std::uint32_t state = 12345;
        for (int i = 0; i < w * h; ++i) {
            state = state * 1664525u + 1013904223u;
            s.data()[i] = state >> 8;
        }
        return s;
    }
    static bool samePixels(const Surface& a, const Surface& b) {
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

TEST_F(PngFiles, ReadsPaletteGreyAndAlphaImagesOfOtherTools) {
    // Written by ImageMagick when it is there; otherwise nothing to compare.
    const std::string path = (dir / "grey.png").string();
    const std::string command = "convert -size 4x3 xc:'gray(50%)' -alpha set -type GrayscaleAlpha '" + path +
                                "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "ImageMagick convert not installed";
    const auto loaded = readPng(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), 4);
    EXPECT_EQ(loaded->height(), 3);
    const Pixel p = loaded->at(1, 1);
    EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF) << "grey expands to equal channels";
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 2);
}

TEST_F(PngFiles, ErrorsAreReportedAndLeaveNoFileBehind) {
    std::string error;
    EXPECT_FALSE(writePng(pattern(2, 2), (dir / "missing" / "x.png").string(), &error));
    EXPECT_NE(error.find("x.png"), std::string::npos);
    EXPECT_FALSE(writePng(Surface{}, (dir / "empty.png").string(), &error));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));

    EXPECT_FALSE(readPng((dir / "nothing.png").string(), &error));
    const std::string text = (dir / "text.png").string();
    std::ofstream(text) << "not an image at all";
    EXPECT_FALSE(readPng(text, &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos);

    // A real file cut short.
    const std::string good = (dir / "good.png").string();
    ASSERT_TRUE(writePng(pattern(50, 50), good));
    std::ifstream in(good, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(readPngMemory(bytes.data(), bytes.size(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(readPngMemory(nullptr, 0, &error));
}

}  // namespace
}  // namespace platform
