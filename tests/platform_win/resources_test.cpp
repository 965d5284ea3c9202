// Resources by id: raw pixels and PNG data, unknown ids, broken data.

#include <fstream>
#include <iterator>

#include "platform/png_file.h"
#include "platform/resources.h"
#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

// Registration gives no verdict here; whether an entry is usable shows in the lookup, which
// returns null for an unknown id, a different kind or data that cannot be decoded.
TEST(ResourcesTest, RawAndPngBitmapsAreFoundByIdAndBadOnesAreNot) {
    static const Pixel pixels[6] = {1, 2, 3, 4, 5, 6};
    registerResourcePixels(ResourceKind::Bitmap, 9001, 3, 2, pixels);
    const Surface* raw = findBitmap(9001);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->width(), 3);
    // Rows follow one another without gaps: (2, 1) at width 3 is index 1 * 3 + 2 = 5, which holds
    // the value 6.
    EXPECT_EQ(raw->at(2, 1), 6u);
    EXPECT_EQ(findIcon(9001), nullptr);  // kinds are separate
    EXPECT_EQ(findBitmap(9002), nullptr);

    Surface picture(4, 5, 0x00FF8040);
    const std::string path = ::testing::TempDir() + "/resource.png";
    ASSERT_TRUE(writePng(picture, path));
    std::ifstream in(path, std::ios::binary);
    // Registration is given just a pointer and a size, so static storage keeps the bytes valid
    // beyond the end of the test.
    static std::vector<std::uint8_t> png;
    png.assign(std::istreambuf_iterator<char>(in), {});
    registerResourcePng(ResourceKind::Icon, 118, png.data(), png.size());
    const Surface* icon = findIcon(118);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->height(), 5);
    EXPECT_EQ(icon->at(3, 4), 0x00FF8040u);
    EXPECT_EQ(findIcon(118), icon);  // decoded once

    // Begins like a PNG signature but breaks off after four bytes, so a check of just the start
    // would not reject it.
    static const std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 1, 2};
    registerResourcePng(ResourceKind::Bitmap, 9003, junk, sizeof junk);
    EXPECT_EQ(findBitmap(9003), nullptr);
}

}  // namespace
}  // namespace platform::testing
