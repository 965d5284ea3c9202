// The editor at display scale 2 in a headless window: its pixels are twice
// the layout's, the pointer's device pixels map back to the layout's, and a
// drag given in device pixels moves the handle under it.

#include "platform/display_scale.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

// Set before the fixture makes its windows.
struct AtScaleTwo {
    AtScaleTwo() { platform::setDisplayScale(2.0); }
    ~AtScaleTwo() { platform::setDisplayScale(1.0); }
};

class ScaledEditor : public AtScaleTwo, public EditorFixture {
protected:
    // The device pixel in the middle of a panel pixel, in the host window's
    // content (what a desktop backend reports for the pointer).
    platform::Point device(CPos panel) {
        const platform::Point screenPoint = screen(panel);
        const platform::Point origin = hl::screenPoint(window.window, platform::Point{0, 0});
        return platform::Point{2 * (screenPoint.x - origin.x) + 1,
                               2 * (screenPoint.y - origin.y) + 1};
    }
    hl::InputStep at(CPos panel, unsigned held) {
        return {hl::screenPointFromDevice(window.window, device(panel)), held};
    }
    bool greyNear(const platform::Surface& s, CPos panel) {
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const int x = 2 * panel.x + 1 + dx, y = 2 * panel.y + 1 + dy;
                if (!s.contains(x, y)) continue;
                const platform::Pixel p = s.at(x, y);
                const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r == g && g == b && r >= 140) return true;
            }
        return false;
    }
};

TEST_F(ScaledEditor, ThePanelHasTwiceItsLayoutPixels) {
    platform::Surface pixels;
    ASSERT_TRUE(platform::captureClient(panelWindow(), pixels));
    const CBounds b = editor->panel()->bounds();
    EXPECT_EQ(pixels.width(), 2 * b.width());
    EXPECT_EQ(pixels.height(), 2 * b.height());
    EXPECT_EQ(pixels.scale(), 2.0);
}

TEST_F(ScaledEditor, PointerDevicePixelsMapBackToTheLayoutPixelUnderThem) {
    for (const CPos p : {CPos(0, 0), CPos(150, 190), CPos(469, 151), CPos(614, 311)}) {
        const platform::Point d = device(p);
        for (const platform::Point corner : {platform::Point{d.x - 1, d.y - 1}, d}) {
            const platform::Point s = hl::screenPointFromDevice(window.window, corner);
            EXPECT_EQ(s.x, screen(p).x) << p.x << "," << p.y;
            EXPECT_EQ(s.y, screen(p).y) << p.x << "," << p.y;
        }
    }
}

TEST_F(ScaledEditor, ADragInDevicePixelsMovesTheBorderHandleUnderThePointer) {
    // The border between bands 0 and 1 of the default program, dragged as at
    // scale 1 in the end-to-end test: Border1 lands near 10.1 (log2 Hz).
    platform::Surface before;
    ASSERT_TRUE(platform::captureClient(panelWindow(), before));
    ASSERT_TRUE(greyNear(before, CPos(150, 190)));
    ASSERT_FALSE(greyNear(before, CPos(200, 190)));
    hl::setInput(at(CPos(150, 190), platform::kHeldLeftButton));
    std::vector<hl::InputStep> steps;
    for (int x = 160; x <= 200; x += 10)
        steps.push_back(at(CPos(x, 190), platform::kHeldLeftButton));
    steps.push_back(at(CPos(200, 190), 0));
    hl::setInputScript(steps);
    testhost::HostWindow::pump();
    idle();
    const float border = params().getValue(kParamBorder1);
    EXPECT_GT(border, 9.5f);
    EXPECT_LT(border, 10.8f);
    platform::Surface after;
    ASSERT_TRUE(platform::captureClient(panelWindow(), after));
    EXPECT_TRUE(greyNear(after, CPos(200, 190)));
    EXPECT_FALSE(greyNear(after, CPos(150, 190)));
}

}  // namespace
}  // namespace editortest
