// A full paint of the editor leaves the panel's background out under the
// widgets that cover their bounds, and the displays start from their
// background pictures without a fill: every pixel must still be what a paint
// of the whole background under every widget gives, at every display scale.

#include <cstdio>

#include "gui/painter.h"
#include "gui/picture.h"
#include "platform/display_scale.h"
#include "platform/draw_context.h"
#include "platform/window.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

// Set before the fixture makes its windows.
struct AtScale {
    explicit AtScale(double scale) { platform::setDisplayScale(scale); }
    ~AtScale() { platform::setDisplayScale(1.0); }
};

class FullPaint : public ::testing::WithParamInterface<double>,
                  public AtScale,
                  public EditorFixture {
protected:
    FullPaint() : AtScale(GetParam()) {}

    // The panel painted the plain way, straight onto its window: the whole
    // background, then every widget over it, then the modal one.
    platform::Surface referencePaint() {
        CPanel* panel = editor->panel();
        platform::DrawContext* context = platform::getDC(panelWindow());
        EXPECT_NE(context, nullptr);
        if (context) {
            CPainter p(panel, context, panelWindow());
            CPicture* background = panel->background();
            if (background)
                background->draw(p, CBounds(0, 0, background->width(), background->height()),
                                 CPos(0, 0));
            for (int i = 0; i < panel->widgetCount(); ++i) panel->widget(i)->draw(p);
            if (panel->modalWidget()) panel->modalWidget()->draw(p);
        }
        platform::releaseDC(panelWindow(), context);
        return capture();
    }

    // Paints the window over in a colour the editor never uses, so any pixel
    // the next paint leaves out shows.
    void scribble() {
        platform::DrawContext* context = platform::getDC(panelWindow());
        ASSERT_NE(context, nullptr);
        {
            CPainter p(editor->panel(), context, panelWindow());
            const CBounds b = editor->panel()->bounds();
            p.setPaintColour(CRgb(255, 0, 255));
            p.paintBox(CBounds(-1, -1, b.width() + 1, b.height() + 1));
        }
        platform::releaseDC(panelWindow(), context);
    }

    platform::Surface panelPaint() {
        platform::invalidateRect(panelWindow(), nullptr, false);
        platform::updateWindow(panelWindow());
        return capture();
    }

    platform::Surface capture() {
        platform::Surface pixels;
        EXPECT_TRUE(platform::captureClient(panelWindow(), pixels));
        return pixels;
    }
};

TEST_P(FullPaint, EveryPixelIsThatOfTheWholeBackgroundUnderEveryWidget) {
    const platform::Surface reference = referencePaint();
    scribble();
    const platform::Surface painted = panelPaint();
    ASSERT_EQ(painted.width(), reference.width());
    ASSERT_EQ(painted.height(), reference.height());
    ASSERT_GT(painted.width(), 0);
    int differing = 0;
    char first[64] = "";
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.at(x, y) != reference.at(x, y) && differing++ == 0)
                std::snprintf(first, sizeof first, "(%d, %d): %06x, not %06x", x, y,
                              painted.at(x, y), reference.at(x, y));
    EXPECT_EQ(differing, 0) << "first at " << first;
}

INSTANTIATE_TEST_SUITE_P(Scales, FullPaint, ::testing::Values(1.0, 1.5, 2.0, 3.0));

}  // namespace
}  // namespace editortest
