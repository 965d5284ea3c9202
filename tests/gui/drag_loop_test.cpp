// A modal mouse-tracking loop on the headless backend: a press on a widget
// starts it, scripted polls move the cursor with Shift and Control held, the
// widget draws as it goes, and the drawing is on the screen during the drag.
#include <gtest/gtest.h>

#include <vector>

#include "gui/editor_widget.h"
#include "gui/modifier_keys.h"
#include "gui/painter.h"
#include "gui/panel.h"
#include "gui/panel_editor.h"
#include "gui/tick_source.h"
#include "gui/widget.h"
#include "headless_host.h"
#include "test_effect.h"

namespace hl = platform::headless;

namespace {

uint32_t gNow = 0;
uint32_t steppingTicks() { return gNow += 20; }  // every look at the clock is 20 ms later

struct Sample {
    CPos where;
    bool shift = false;
    bool control = false;
    bool previousOnScreen = true;  // the mark of the step before was visible
};

class DragWidget : public CEditorWidget, public CModifierKeys {
public:
    explicit DragWidget(const CBounds& b) : CEditorWidget(b, nullptr, 1) {}

    void mouse(CPainter& p, const CPos& where) override {
        samples.push_back(Sample{where});
        mark(p, where);
        while (p.heldKeys() & kHeldLeft) {
            Sample s;
            p.cursorPos(s.where);
            s.shift = isShiftDown();
            s.control = isControlDown();
            s.previousOnScreen = onScreen(samples.back().where);
            samples.push_back(s);
            mark(p, s.where);
            doIdle();
        }
    }
    std::vector<Sample> samples;

private:
    void mark(CPainter& p, const CPos& at) {
        p.setPaintColour(kRed);
        p.paintBox(CBounds(at.x - 2, at.y - 2, at.x + 2, at.y + 2));  // fills at-1 .. at+1
    }
    bool onScreen(const CPos& at) const {
        platform::Surface screen = hl::screenshot();
        platform::Point s = hl::screenPoint(panel()->window(), platform::Point{at.x, at.y});
        return screen.contains(s.x, s.y) && screen.at(s.x, s.y) == 0x00FF0000u;
    }
};

class Editor : public CPanelEditor {
public:
    explicit Editor(CEffect* effect) : CPanelEditor(effect) {}
    void build(platform::WindowHandle parent) {
        panel_ = new CPanel(CBounds(0, 0, 200, 120), parent, this);
    }
};

TEST(DragLoop, ScriptedDragIsFollowedWithModifiersAndDrawnAsItGoes) {
    testhost::HostWindow host;
    testeffect::TestEffect effect;
    auto* editor = new Editor(&effect);
    editor->build(host.window);
    auto* widget = new DragWidget(CBounds(10, 10, 190, 110));
    editor->panel()->addWidget(widget);
    widget->attachEditor();
    EXPECT_EQ(widget->editor(), editor);
    testhost::HostWindow::pump();  // first paint

    gNow = 0;
    gui::setTickSource(&steppingTicks);
    testeffect::gIdleRequests = 0;

    platform::WindowHandle win = editor->panel()->window();
    auto at = [&](int x, int y) { return hl::screenPoint(win, platform::Point{x, y}); };
    hl::pressAt(win, platform::Point{20, 20});
    const unsigned left = platform::kHeldLeftButton;
    hl::setInputScript({
        {at(30, 20), left},
        {at(40, 25), left | platform::kHeldShift},
        {at(50, 30), left | platform::kHeldShift},
        {at(60, 40), left | platform::kHeldShift | platform::kHeldControl},
        {at(250, 40), left | platform::kHeldControl},  // outside the window, still tracked
        {at(70, 50), left},
        {at(70, 50), 0},
    });
    testhost::HostWindow::pump();
    gui::setTickSource(nullptr);

    const std::vector<CPos> expected = {{20, 20}, {30, 20},  {40, 25}, {50, 30},
                                        {60, 40}, {250, 40}, {70, 50}};
    ASSERT_EQ(widget->samples.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(widget->samples[i].where, expected[i]) << i;
        // A mark outside the panel is clipped away; every other one is visible
        // while the drag still runs.
        if (i == 0 || expected[i - 1].x < 200) {
            EXPECT_TRUE(widget->samples[i].previousOnScreen) << i;
        }
    }
    EXPECT_FALSE(widget->samples[1].shift);
    EXPECT_TRUE(widget->samples[2].shift);
    EXPECT_FALSE(widget->samples[3].control);
    EXPECT_TRUE(widget->samples[4].shift && widget->samples[4].control);
    EXPECT_TRUE(widget->samples[5].control && !widget->samples[5].shift);
    // One host request per 50 ms of the loop (the clock moves 20 ms per look).
    EXPECT_GE(testeffect::gIdleRequests, 2);
    EXPECT_LE(testeffect::gIdleRequests, 4);

    // The last mark is on the screen after the loop, too.
    platform::Surface screen = hl::screenshot();
    platform::Point last = at(70, 50);
    EXPECT_EQ(screen.at(last.x, last.y), 0x00FF0000u);
}

TEST(DragLoop, HeldKeysReportButtonsAndModifiersAsBits) {
    testhost::HostWindow host;
    CPanel panel(CBounds(0, 0, 50, 50), host.window, nullptr);
    CPainter p(&panel, nullptr, panel.window());
    struct Case {
        unsigned held;
        int expected;
    };
    const Case cases[] = {
        {0, 0},
        {platform::kHeldShift, 8},
        {platform::kHeldLeftButton | platform::kHeldControl, 17},
        {platform::kHeldRightButton | platform::kHeldAlt, 36},
        {platform::kHeldMiddleButton, 2},
    };
    for (const Case& k : cases) {
        hl::setInput({hl::screenPoint(panel.window(), platform::Point{5, 6}), k.held});
        EXPECT_EQ(p.heldKeys(), k.expected) << k.held;
        CPos where;
        p.cursorPos(where);
        EXPECT_EQ(where, CPos(5, 6));
    }
    hl::setInput({hl::screenPoint(panel.window(), platform::Point{5, 6}), 0});
    testhost::HostWindow::pump();  // the button messages the steps implied
}

}  // namespace
