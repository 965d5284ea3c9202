// The Output dial driven by scripted mouse input on the headless backend, on
// the real panel pictures: angle drags in coarse steps, Control drags one
// position a movement (with the counter running past the ends), Shift-click
// reset, the dead zone at the bottom, the wheel, and the pointer's path and
// pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/output_dial.h"
#include "gui/panel.h"
#include "gui/panel_editor.h"
#include "gui/picture.h"
#include "gui/picture_set.h"
#include "gui/widget_listener.h"
#include "platform/resources.h"
#include "resources/embedded_resources.h"
#include "resources/panel_layout.h"
#include "tests/gui/headless_host.h"
#include "tests/gui/test_effect.h"

namespace hl = platform::headless;
namespace pl = panel_layout;

namespace {

constexpr unsigned kLeft = platform::kHeldLeftButton;
constexpr unsigned kShift = platform::kHeldShift;
constexpr unsigned kControl = platform::kHeldControl;
constexpr float kPositions = 241.0f;  // -12 .. +12 dB in 0.1 dB

// An editor with nothing but the dial on the compressor's panel picture; it
// writes down every change the dial reports.
class DialEditor : public CPanelEditor, public CWidgetListener {
public:
    DialEditor(CEffect* effect, platform::WindowHandle parent, float positions)
        : CPanelEditor(effect), pictures_(pl::kPanelPicture, 5) {
        panel_ = new CPanel(CBounds(0, 0, pl::kPanelWidth, pl::kPanelHeight), parent, this);
        panel_->setBackground(pictures_.get(pl::kPanelPicture));
        dial = new COutputDial(pl::kOutputDial, this, 1, pl::kOutputDial.topLeft(),
                               pictures_.get(pl::kPanelPicture), pictures_.get(pl::kPointerPicture),
                               positions);
        panel_->addWidget(dial);
        dial->attach();
        dial->setCoarseStep(5);
    }
    ~DialEditor() override {
        delete panel_;
        panel_ = nullptr;
    }
    void valueChanged(CPainter& p, CParamWidget* w) override {
        changes.push_back(w->getValue());
        w->update(p);
    }
    float getDefaultValue(CParamWidget*) override { return 0.5f; }
    bool mouseWheel(CPainter& p, const CPos& where, int delta, bool fine) override {
        return dial->bounds().contains(where) && dial->turn(p, delta / 120, fine);
    }

    COutputDial* dial = nullptr;
    std::vector<float> changes;

private:
    CPictureSet pictures_;
};

class DialTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEmbeddedResources();
        editor = new DialEditor(&effect, host.window, kPositions);  // the effect owns it
        testhost::HostWindow::pump();                               // first paint
        hl::setPollPacing(false);
    }
    COutputDial& dial() { return *editor->dial; }
    platform::WindowHandle window() { return editor->panel()->window(); }
    platform::Point screen(CPos p) { return hl::screenPoint(window(), platform::Point{p.x, p.y}); }

    // Where a drag starts: on the knob, towards value.
    CPos onKnob(float value) { return towards(value, 8.0f); }
    // A point `radius` pixels from the knob's centre in the direction of a
    // dial value (0 lower left, 0.5 up, 1 lower right; beyond: the dead zone).
    CPos towards(float value, float radius = 20.0f) {
        const float a = (45.0f + 270.0f * value) * 3.14159265f / 180.0f;
        return CPos(dial().centreX() + int(std::lround(-std::sin(a) * radius)),
                    dial().centreY() + int(std::lround(std::cos(a) * radius)));
    }
    // Presses at `at` with `held`, then walks the cursor through `path` with
    // the same keys, then lets go of everything.
    void drag(CPos at, const std::vector<CPos>& path, unsigned held = kLeft) {
        hl::pressAt(window(), platform::Point{at.x, at.y}, held);
        std::vector<hl::InputStep> steps;
        for (const CPos& p : path) steps.push_back({screen(p), held});
        steps.push_back({screen(path.empty() ? at : path.back()), 0});
        hl::setInputScript(steps);
        testhost::HostWindow::pump();
    }
    platform::Pixel screenPixel(int x, int y) {
        const platform::Point s = screen(CPos(x, y));
        return hl::screenshot().at(s.x, s.y);
    }

    testhost::HostWindow host{700, 400};
    testeffect::TestEffect effect;
    DialEditor* editor = nullptr;
};

TEST_F(DialTest, PointerTravelsTheArcAroundTheKnobCentre) {
    EXPECT_EQ(dial().centreX(), 259);
    EXPECT_EQ(dial().centreY(), 53);
    EXPECT_FLOAT_EQ(dial().radiusX(), 8.0f);
    EXPECT_FLOAT_EQ(dial().radiusY(), 8.0f);
    struct Case {
        float value;
        CBounds expected;
    };
    const Case cases[] = {
        {0.0f, CBounds(249, 54, 257, 62)},   // lower left
        {0.5f, CBounds(255, 41, 263, 49)},   // straight up
        {1.0f, CBounds(260, 54, 268, 62)},   // lower right
        {0.25f, CBounds(247, 45, 255, 53)},  // left, a little up
    };
    for (const Case& c : cases) {
        dial().setValue(c.value);
        CBounds b;
        dial().getPointerBounds(b);
        EXPECT_EQ(b, c.expected) << c.value;
    }
}

TEST_F(DialTest, DrawingRestoresTheKnobUnderThePointersOldPlace) {
    const platform::Surface* panelPicture = platform::findBitmap(pl::kPanelPicture);
    ASSERT_NE(panelPicture, nullptr);
    auto pictureAt = [&](int x, int y) { return panelPicture->at(x, y); };
    dial().setValue(0.0f);
    editor->idle();  // the update pass draws the dial
    CBounds low;
    dial().getPointerBounds(low);
    const int cx = low.left + 3, cy = low.top + 3;  // the pointer's lit centre
    EXPECT_NE(screenPixel(cx, cy), pictureAt(cx, cy));
    // The pointer's white corners are left out: the knob shows through.
    EXPECT_EQ(screenPixel(low.left, low.top), pictureAt(low.left, low.top));

    dial().setValue(1.0f);
    editor->idle();
    EXPECT_EQ(screenPixel(cx, cy), pictureAt(cx, cy));  // knob back where it was
    CBounds high;
    dial().getPointerBounds(high);
    EXPECT_NE(screenPixel(high.left + 3, high.top + 3), pictureAt(high.left + 3, high.top + 3));
}

TEST_F(DialTest, AngleDragMovesInCoarseStepsOfHalfADecibel) {
    dial().setValue(0.5f);
    std::vector<CPos> path;
    for (float v = 0.5f; v >= 0.05f; v -= 0.037f) path.push_back(towards(v));
    for (float v = 0.05f; v <= 0.95f; v += 0.029f) path.push_back(towards(v));
    drag(onKnob(0.5f), path);
    ASSERT_GT(editor->changes.size(), 20u);
    for (float v : editor->changes) {
        const float steps = v * 240.0f / 5.0f;  // multiples of 5 positions
        EXPECT_NEAR(steps, std::round(steps), 1e-3f) << v;
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_NEAR(editor->changes.back(), std::floor(0.95f * 240.0f / 5.0f) * 5.0f / 240.0f, 0.03f);
}

TEST_F(DialTest, ClickWithoutMovementChangesNothing) {
    dial().setValue(0.3f);
    drag(onKnob(0.8f), {});
    EXPECT_TRUE(editor->changes.empty());
    EXPECT_FLOAT_EQ(dial().getValue(), 0.3f);
}

TEST_F(DialTest, DragThroughTheDeadZoneStaysAtTheEndItCameFrom) {
    struct Case {
        float start;
        std::vector<float> through;  // values beyond 0 .. 1 lie in the dead zone
        float expected;
    };
    const Case cases[] = {
        {0.5f, {0.7f, 0.9f, 1.0f, 1.05f, 1.1f, 1.15f, -0.1f, -0.05f, 0.02f}, 1.0f},
        {0.5f, {0.3f, 0.1f, 0.0f, -0.05f, -0.1f, -0.15f, 1.1f, 1.05f, 0.98f}, 0.0f},
    };
    for (const Case& c : cases) {
        dial().setValue(c.start);
        editor->changes.clear();
        std::vector<CPos> path;
        for (float v : c.through) path.push_back(towards(v));
        drag(onKnob(c.start), path);
        EXPECT_FLOAT_EQ(dial().getValue(), c.expected) << c.expected;
        for (float v : editor->changes)  // never a jump to the other end on the way
            EXPECT_LT(std::fabs(v - c.expected), 0.75f) << v;
    }
}

TEST_F(DialTest, ControlDragMovesOnePositionPerMovementAndCountsPastTheEnds) {
    const CPos start = onKnob(0.5f);
    auto rightBy = [&](int n) { return CPos(start.x + n, start.y); };
    // From 1.0 to the right: nothing moves.
    dial().setValue(1.0f);
    drag(start, {rightBy(1), rightBy(2), rightBy(3)}, kLeft | kControl);
    EXPECT_FLOAT_EQ(dial().getValue(), 1.0f);
    // One movement to the left gives 239/240.
    drag(start, {rightBy(-1)}, kLeft | kControl);
    EXPECT_FLOAT_EQ(dial().getValue(), 239.0f / 240.0f);
    // Three right at 1.0, then left: the fourth leftward movement is the
    // first that lowers the value.
    dial().setValue(1.0f);
    editor->changes.clear();
    drag(start, {rightBy(1), rightBy(2), rightBy(3), rightBy(2), rightBy(1), rightBy(0)},
         kLeft | kControl);
    EXPECT_FLOAT_EQ(dial().getValue(), 1.0f);
    dial().setValue(1.0f);
    drag(start,
         {rightBy(1), rightBy(2), rightBy(3), rightBy(2), rightBy(1), rightBy(0), rightBy(-1)},
         kLeft | kControl);
    EXPECT_FLOAT_EQ(dial().getValue(), 239.0f / 240.0f);
    // Fine steps are single positions in the middle, too; vertical movement
    // alone does nothing.
    dial().setValue(0.5f);
    drag(start, {rightBy(2), CPos(start.x + 2, start.y + 9), rightBy(5)}, kLeft | kControl);
    EXPECT_FLOAT_EQ(dial().getValue(), 122.0f / 240.0f);
    EXPECT_FALSE(dial().isFine());
}

TEST_F(DialTest, ControlDragGoesOnAfterTheButtonIsReleasedWhileControlIsHeld) {
    dial().setValue(0.5f);
    const CPos s = onKnob(0.5f);
    hl::pressAt(window(), platform::Point{s.x, s.y}, kLeft | kControl);
    hl::setInputScript({{screen(CPos(s.x + 1, s.y)), kLeft | kControl},
                        {screen(CPos(s.x + 2, s.y)), kControl},  // button up, Control held
                        {screen(CPos(s.x + 3, s.y)), kControl},
                        {screen(CPos(s.x + 4, s.y)), 0},  // everything released: the drag ends
                        {screen(CPos(s.x + 9, s.y)), 0}});
    testhost::HostWindow::pump();
    EXPECT_FLOAT_EQ(dial().getValue(), 123.0f / 240.0f);
}

TEST_F(DialTest, ShiftClickResetsToTheEditorsDefaultAtOnce) {
    dial().setValue(0.9f);
    const CPos s = onKnob(0.2f);
    hl::pressAt(window(), platform::Point{s.x, s.y}, kLeft | kShift);
    hl::setInputScript({{screen(towards(0.1f)), kLeft | kShift}, {screen(s), 0}});
    testhost::HostWindow::pump();
    ASSERT_EQ(editor->changes.size(), 1u);
    EXPECT_FLOAT_EQ(dial().getValue(), 0.5f);
}

TEST_F(DialTest, WheelTurnsByCoarseStepsOrSinglePositionsWithControl) {
    dial().setValue(0.5f);
    const platform::Point over{259, 53};
    hl::wheelAt(window(), over, 1);
    testhost::HostWindow::pump();
    EXPECT_FLOAT_EQ(dial().getValue(), 125.0f / 240.0f);  // +0.5 dB
    hl::wheelAt(window(), over, -3);
    testhost::HostWindow::pump();
    EXPECT_FLOAT_EQ(dial().getValue(), 110.0f / 240.0f);  // -1.5 dB
    hl::setInput({screen(CPos(259, 53)), kControl});
    hl::wheelAt(window(), over, 2);
    testhost::HostWindow::pump();
    hl::setInput({screen(CPos(259, 53)), 0});
    EXPECT_FLOAT_EQ(dial().getValue(), 112.0f / 240.0f);  // +0.2 dB
    // Never past the ends; a wheel elsewhere on the panel leaves the dial alone.
    dial().setValue(1.0f);
    editor->changes.clear();
    hl::wheelAt(window(), over, 4);
    hl::wheelAt(window(), platform::Point{100, 150}, -4);
    testhost::HostWindow::pump();
    EXPECT_FLOAT_EQ(dial().getValue(), 1.0f);
    EXPECT_TRUE(editor->changes.empty());
}

TEST(DialEdges, OnePositionAndContinuousDialsStayFiniteAndInRange) {
    registerEmbeddedResources();
    struct Case {
        float positions;
        float expectedStep;
    };
    const Case cases[] = {{1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {2.0f, 1.0f}};
    for (const Case& c : cases) {
        COutputDial d(pl::kOutputDial, nullptr, 1, CPos(), nullptr, nullptr, c.positions);
        EXPECT_FLOAT_EQ(d.positionStep(), c.expectedStep) << c.positions;
        EXPECT_FALSE(d.isReady());
        for (float p : {-3.0f, 0.0f, 1.0f, 7.0f}) {
            d.setPosition(p);
            EXPECT_TRUE(std::isfinite(d.getValue())) << c.positions << " " << p;
            EXPECT_GE(d.getValue(), 0.0f);
            EXPECT_LE(d.getValue(), 1.0f);
        }
        for (int x = 240; x < 280; x += 7) {
            const float v = d.valueFromPoint(x, 30, 0.5f);
            EXPECT_TRUE(std::isfinite(v)) << c.positions;
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
        d.setCoarseStep(5);  // refused: not below positions - 1
        EXPECT_FLOAT_EQ(d.coarseStep(), 1.0f);
    }
}

}  // namespace
