// The editor under a host that answers the editor's own requests with editor
// operations: a close (or a second open) from inside the idle request of a
// drag loop or the report of a changed parameter, and an open on an editor
// that is open already. The widgets that run the press must outlive it, the
// drag must end, and the editor must open again afterwards.
#include <vector>

#include "editor/output_dial.h"
#include "gui/toggle_switch.h"
#include "resources/panel_layout.h"
#include "tests/editor/editor_fixture.h"

namespace pl = panel_layout;

namespace editortest {
namespace {

enum class Answer { kNothing, kClose, kCloseAndDestroyWindow, kOpenAgain };

// What the host does, and when: on the first request of kind `trigger`.
struct HostPlan {
    int32_t trigger = HOST_OPCODE_IDLE;
    Answer answer = Answer::kNothing;
    platform::WindowHandle window = nullptr;  // the host window the editor is in
    bool done = false;
    int32_t openAnswer = -1;
    int requestsAfter = 0;  // requests of kind `trigger` after the answer
};
HostPlan gPlan;

int32_t answeringHost(EffectDescriptor* d, int32_t opcode, int32_t, int32_t, void*, float) {
    if (opcode == HOST_OPCODE_VERSION) return 1;
    if (opcode != gPlan.trigger || gPlan.answer == Answer::kNothing) return 0;
    if (gPlan.done) {
        ++gPlan.requestsAfter;
        return 0;
    }
    gPlan.done = true;
    switch (gPlan.answer) {
        case Answer::kClose: d->dispatch(d, EFFECT_EDITOR_CLOSE, 0, 0, nullptr, 0.0f); break;
        case Answer::kCloseAndDestroyWindow:
            d->dispatch(d, EFFECT_EDITOR_CLOSE, 0, 0, nullptr, 0.0f);
            platform::destroyWindow(gPlan.window);
            break;
        case Answer::kOpenAgain:
            gPlan.openAnswer = d->dispatch(d, EFFECT_EDITOR_OPEN, 0, 0, gPlan.window, 0.0f);
            break;
        case Answer::kNothing: break;
    }
    return 0;
}

class HostRequests : public EditorFixture {
protected:
    HostRequests() { hostCallback = &answeringHost; }
    void SetUp() override {
        gPlan = HostPlan{};
        EditorFixture::SetUp();
    }
    void TearDown() override {
        gPlan = HostPlan{};
        EditorFixture::TearDown();
    }
};

constexpr unsigned kLeft = platform::kHeldLeftButton;

// A press and a drag of ten steps on one widget, in panel coordinates.
struct Gesture {
    const char* what;
    CPos from;
    int32_t trigger;
};

std::vector<CPos> tenSteps(CPos from) {
    std::vector<CPos> path;
    for (int i = 1; i <= 10; ++i) path.push_back(CPos(from.x + 2 * i, from.y - 2 * i));
    return path;
}

const Gesture kGestures[] = {
    {"output dial drag, idle request", CPos(259, 45), HOST_OPCODE_IDLE},
    {"output dial drag, parameter report", CPos(259, 45), HOST_OPCODE_PARAMETER_CHANGED},
    {"bands display drag", CPos(120, 190), HOST_OPCODE_IDLE},
    {"curve display drag", CPos(480, 200), HOST_OPCODE_IDLE},
};

TEST_F(HostRequests, ACloseDuringAPressEndsTheDragAndTheEditorOpensAgain) {
    for (const Gesture& g : kGestures) {
        SCOPED_TRACE(g.what);
        testhost::HostWindow host(700, 400);
        ASSERT_EQ(op(EFFECT_EDITOR_OPEN, 0, 0, host.window), 1);
        testhost::HostWindow::pump();
        gPlan = HostPlan{g.trigger, Answer::kClose, host.window};

        drag(g.from, tenSteps(g.from));
        ASSERT_TRUE(gPlan.done);
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(editor->panel(), nullptr);
        EXPECT_EQ(editor->outputDial(), nullptr);
        // The drag loop ended at the close: no request after it, and the rest
        // of the gesture was never read.
        EXPECT_EQ(gPlan.requestsAfter, 0);
        EXPECT_GT(hl::remainingInput(), 0u);
        hl::setInput({hl::screenPoint(host.window, platform::Point{0, 0}), 0});
        testhost::HostWindow::pump();

        // Opened again, the editor works: a click on Solo reaches the parameter.
        gPlan = HostPlan{};
        ASSERT_EQ(op(EFFECT_EDITOR_OPEN, 0, 0, host.window), 1);
        testhost::HostWindow::pump();
        const float solo = params().getValue(kParamSolo);
        click(CPos(pl::kSolo.x + 5, pl::kSolo.y + 5));
        EXPECT_NE(params().getValue(kParamSolo), solo);
        op(EFFECT_EDITOR_CLOSE);
    }
}

TEST_F(HostRequests, AHostThatClosesAndDestroysItsWindowDuringADragIsSurvived) {
    for (const Gesture& g : kGestures) {
        SCOPED_TRACE(g.what);
        testhost::HostWindow host(700, 400);
        ASSERT_EQ(op(EFFECT_EDITOR_OPEN, 0, 0, host.window), 1);
        testhost::HostWindow::pump();
        gPlan = HostPlan{g.trigger, Answer::kCloseAndDestroyWindow, host.window};
        drag(g.from, tenSteps(g.from));
        ASSERT_TRUE(gPlan.done);
        EXPECT_FALSE(platform::isWindow(host.window));
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(editor->panel(), nullptr);
        EXPECT_EQ(gPlan.requestsAfter, 0);
        hl::setInput({platform::Point{0, 0}, 0});
        testhost::HostWindow::pump();
    }
}

TEST_F(HostRequests, ASecondOpenDuringAPressIsRefusedAndTheDragGoesOn) {
    gPlan = HostPlan{HOST_OPCODE_IDLE, Answer::kOpenAgain, window.window};
    CPanel* panel = editor->panel();
    const CPos from(259, 45);
    drag(from, tenSteps(from));
    ASSERT_TRUE(gPlan.done);
    EXPECT_EQ(gPlan.openAnswer, 0);
    EXPECT_EQ(editor->panel(), panel);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_GT(gPlan.requestsAfter, 0);  // the loop ran on
    EXPECT_EQ(hl::remainingInput(), 0u);
}

// A host may send open twice without a close between (into the same window
// or another): the editor is built afresh, with pictures of its own, and the
// old panel's window is gone.
TEST_F(HostRequests, ASecondOpenBuildsTheEditorAfresh) {
    auto openAgainInto = [&](platform::WindowHandle into) {
        ASSERT_EQ(op(EFFECT_EDITOR_OPEN, 0, 0, into), 1);
        ASSERT_NE(editor->panel(), nullptr);
        EXPECT_EQ(CPanel::windowClassUses(), 1);  // the old panel and its window are gone
        EXPECT_EQ(platform::parentWindow(editor->panel()->window()), into);
        EXPECT_EQ(editor->rect().right, 615);
        EXPECT_EQ(editor->rect().bottom, 312);
        testhost::HostWindow::pump();  // paints every picture of the panel
        idle();
        const float solo = params().getValue(kParamSolo);
        click(CPos(pl::kSolo.x + 5, pl::kSolo.y + 5));
        EXPECT_NE(params().getValue(kParamSolo), solo);
    };
    {
        SCOPED_TRACE("the same window");
        openAgainInto(window.window);
    }
    {
        SCOPED_TRACE("another window");
        testhost::HostWindow other(700, 400);
        openAgainInto(other.window);
        op(EFFECT_EDITOR_CLOSE);
    }
}

}  // namespace
}  // namespace editortest
