// The editor base: registration with the effect, the rectangle, the update
// flag, the idle pass and the 50 ms throttle of the host idle request.
#include <gtest/gtest.h>

#include "gui/panel.h"
#include "gui/panel_editor.h"
#include "gui/param_widget.h"
#include "gui/tick_source.h"
#include "headless_host.h"
#include "test_effect.h"

using testeffect::TestEffect;

namespace {

// Builds a TestEditor against a TestEffect and drives it on a fake clock: the fixture installs
// fakeTicks, so time moves only when a test assigns gNow. Effects show up in three places: the
// editor's own update counter, the log of a recording widget, and the global
// testeffect::gIdleRequests. Calls such as setParameter() and open() only post work, and idle()
// carries it out. A test that opens the editor also closes it, because close() is where TestEditor
// deletes its panel.
uint32_t gNow = 0;
uint32_t fakeTicks() { return gNow; }

class EditorBase : public ::testing::Test {
protected:
    void SetUp() override {
        // The editor stamps this value when it is constructed, so 1049 is the last tick that is
        // too early for a request and 1050 the first that is due.
        gNow = 1000;
        gui::setTickSource(&fakeTicks);
        // The counter is global and outlives a test; without the reset the absolute counts below
        // would depend on test order.
        testeffect::gIdleRequests = 0;
    }
    void TearDown() override { gui::setTickSource(nullptr); }
};

// Counts update() calls and can build a panel.
class TestEditor : public CPanelEditor {
public:
    using CPanelEditor::CPanelEditor;
    // Does not call the base version, so the count is the only effect.
    void update() override { ++updates; }
    // The base call comes first because it records the window and posts an update. The two
    // rectangles order their numbers differently: EditorRect takes top, left, bottom, right and
    // CBounds left, top, right, bottom, so both describe 120 wide by 80 high.
    int32_t open(void* window) override {
        CPanelEditor::open(window);
        rect_ = EditorRect{0, 0, 80, 120};
        panel_ =
            new CPanel(CBounds(0, 0, 120, 80), static_cast<platform::WindowHandle>(window), this);
        return 1;
    }
    void close() override {
        delete panel_;
        panel_ = nullptr;
    }
    int updates = 0;
};

TEST_F(EditorBase, RegistersWithItsEffect) {
    TestEffect effect;
    auto* editor = new TestEditor(&effect);  // the effect owns and deletes it
    EXPECT_EQ(effect.editor(), editor);
    EXPECT_TRUE(effect.descriptor()->flags & EFFECT_FLAG_HAS_EDITOR);
    EXPECT_EQ(editor->lastIdleTicks(), 1000u);
}

TEST_F(EditorBase, RectangleAddressIsValidBeforeOpenAndFilledByIt) {
    testhost::HostWindow host;
    TestEffect effect;
    auto* editor = new TestEditor(&effect);
    EditorRect* rect = nullptr;
    // Hands out the address of the editor's own rectangle, not a copy: the same pointer reads 0
    // now and 80 by 120 after open().
    EXPECT_EQ(editor->getRect(&rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 0);
    EXPECT_EQ(rect->right, 0);
    editor->open(host.window);
    EXPECT_EQ(rect->bottom, 80);
    EXPECT_EQ(rect->right, 120);
    EXPECT_EQ(editor->systemWindow(), host.window);
    editor->close();
}

TEST_F(EditorBase, IdleRunsUpdateOncePerPostedUpdate) {
    TestEffect effect;
    auto* editor = new TestEditor(&effect);
    editor->idle();
    EXPECT_EQ(editor->updates, 0);
    editor->setParameter(3, 0.5f);  // every parameter echo posts an update
    editor->idle();
    EXPECT_EQ(editor->updates, 1);
    // The previous idle pass used up the posted update, so this one finds none.
    editor->idle();
    EXPECT_EQ(editor->updates, 1);
    editor->open(nullptr);  // open posts one as well
    editor->idle();
    EXPECT_EQ(editor->updates, 2);
    EXPECT_EQ(editor->getDefaultValue(nullptr), 0.0f);
    editor->close();
}

TEST_F(EditorBase, IdleRunsThePanelsUpdatePassAfterItsFirstPaint) {
    testhost::HostWindow host;
    TestEffect effect;
    auto* editor = new TestEditor(&effect);
    editor->open(host.window);
    testhost::Log log;
    editor->panel()->addWidget(new testhost::RecordingWidget(CBounds(0, 0, 5, 5), "w", &log));
    editor->idle();
    EXPECT_EQ(log.joined(), "");
    testhost::HostWindow::pump();
    // The pump logged the widget's draw; clearing leaves only what idle() adds.
    log.events.clear();
    editor->idle();
    EXPECT_EQ(log.joined(), "update:w");
    editor->close();
}

TEST_F(EditorBase, HostIdleRequestsAreThrottledToOneIn50Ms) {
    TestEffect effect;
    auto* editor = new TestEditor(&effect);
    // requestsAfter is the running total. 1050 is 50 ms after 1000 and asks; 1099 is only 49 ms
    // after that; 1100 asks again. The long gap up to 1300 yields one request, not one per 50 ms
    // missed.
    struct Step {
        uint32_t at;
        int requestsAfter;
    };
    // Construction at 1000 counts as the last request.
    const Step steps[] = {{1049, 0}, {1050, 1}, {1099, 1}, {1100, 2},
                          {1100, 2}, {1149, 2}, {1300, 3}};
    for (const Step& s : steps) {
        gNow = s.at;
        editor->doIdle();
        EXPECT_EQ(testeffect::gIdleRequests, s.requestsAfter) << s.at;
    }
    // Across the counter's wrap-around the interval is still 50 ms.
    gNow = 0xFFFFFFF0u;
    // Far more than 50 ms after 1300, so this call asks and moves the stamp to just below the
    // wrap; the count is read only afterwards.
    editor->doIdle();
    int before = testeffect::gIdleRequests;
    gNow = 0xFFFFFFF0u + 49;  // wraps to 0x21
    // In 32-bit unsigned arithmetic 0x21 - 0xFFFFFFF0 is 49, one short of the interval.
    editor->doIdle();
    EXPECT_EQ(testeffect::gIdleRequests, before);
    gNow = 0xFFFFFFF0u + 50;
    editor->doIdle();
    EXPECT_EQ(testeffect::gIdleRequests, before + 1);
}

TEST_F(EditorBase, WidgetsReachTheThrottleThroughTheirPanel) {
    TestEffect effect;
    auto* editor = new TestEditor(&effect);
    CPanel panel(CBounds(0, 0, 10, 10), nullptr, editor);
    auto* w = new CParamWidget(CBounds(0, 0, 5, 5), nullptr, 1);
    w->doIdle();  // not on a panel yet: nothing
    panel.addWidget(w);
    gNow = 1049;
    w->doIdle();
    EXPECT_EQ(testeffect::gIdleRequests, 0);
    gNow = 1050;
    w->doIdle();
    EXPECT_EQ(testeffect::gIdleRequests, 1);

    CPanel orphan(CBounds(0, 0, 10, 10), nullptr, nullptr);
    auto* lone = new CParamWidget(CBounds(0, 0, 5, 5), nullptr, 2);
    orphan.addWidget(lone);
    // Long past the interval, so only the absent editor can keep the count at 1.
    gNow = 5000;
    lone->doIdle();  // a panel without editor: nothing
    EXPECT_EQ(testeffect::gIdleRequests, 1);
}

TEST_F(EditorBase, EditorWithoutEffectAsksNobody) {
    // Lives on the stack, as there is no effect to own and delete it.
    TestEditor editor(nullptr);
    gNow = 9000;
    editor.doIdle();
    EXPECT_EQ(testeffect::gIdleRequests, 0);
}

}  // namespace
