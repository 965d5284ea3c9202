// Fonts and their glyph caches are shared: threads that resolve faces and
// draw text at the same time get the same pixels as one thread alone.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/draw_context.h"

namespace platform {
namespace {

constexpr const char* kFaces[] = {"Arial", "Small Fonts", "Symbol", "No Such Face"};

Surface render(int variant) {
    Surface s(120, 40, kWhitePixel);
    DrawContext dc(s);
    for (int round = 0; round < 4; ++round) {
        const int size = 9 + (variant + round) % 6;
        dc.setFont(Font::create(FontRequest{kFaces[(variant + round) % 4], size,
                                            round % 2 ? kFontWeightBold : kFontWeightNormal}));
        // Characters past the cached first 256 too.
        dc.drawText("Band \xE2\x82\xAC \xC3\xA4 -24.0 dB", {0, round * 10, 120, round * 10 + 10},
                    kTextVCenter);
    }
    return s;
}

TEST(FontThreads, ConcurrentDrawingMatchesSingleThreadedDrawing) {
    constexpr int kThreads = 4;
    std::vector<Surface> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&results, t] { results[t] = render(t); });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        const Surface alone = render(t);
        ASSERT_EQ(alone.width(), results[t].width());
        EXPECT_TRUE(std::equal(alone.data(), alone.data() + 120 * 40, results[t].data()))
            << "thread " << t;
    }
}

}  // namespace
}  // namespace platform
