// Scripted input walked through by polls, button messages and capture,
// message box recording, scripted dialog answers.

#include <fstream>

#include "platform/clock.h"
#include "platform/draw_context.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

using Input = WindowFixture;

TEST_F(Input, EachPollTakesTheNextStepAndTheLastOneStays) {
    WindowHandle w = topLevel(100, 100, 210, 128);
    showWindow(w);
    const Point a = headless::screenPoint(w, Point{10, 10});
    const Point b = headless::screenPoint(w, Point{20, 30});
    // Script points are screen positions, while cursorPos answers in client coordinates, hence the
    // conversion through screenPoint above.
    headless::setInputScript({{a, kHeldLeftButton | kHeldControl}, {b, kHeldShift}, {b, 0}});
    struct Expect {
        unsigned held;
        Point client;
    };
    // 17 is the left button with Control and 8 is Shift. There are four rounds for three steps:
    // the last row repeats the third because a used-up script keeps its final state.
    const Expect expected[] = {{17, {10, 10}}, {8, {20, 30}}, {0, {20, 30}}, {0, {20, 30}}};
    for (const Expect& e : expected) {
        // This poll moves the script on, and cursorPos then reads the position of the same step.
        // With the two calls swapped, the position would belong to the step before.
        EXPECT_EQ(heldKeys(), e.held);
        Point p;
        ASSERT_TRUE(cursorPos(w, p));
        EXPECT_EQ(p.x, e.client.x);
        EXPECT_EQ(p.y, e.client.y);
    }
    EXPECT_EQ(headless::remainingInput(), 0u);
}

TEST_F(Input, ButtonChangesReachTheWindowUnderTheCursorAndStayWithItWhileHeld) {
    WindowHandle top = topLevel(100, 100, 210, 128, kStyleClipChildren);
    WindowHandle c = child(top, 50, 50, 40, 20, kStyleVisible);
    showWindow(top);
    drain();
    // Showing the windows has already produced messages, so the log is emptied to leave only those
    // caused by the input below.
    log_.clear();
    headless::pressAt(c, Point{3, 4}, kHeldLeftButton | kHeldShift);
    headless::releaseAt(top, Point{5, 5});  // released outside the child
    drain();
    const auto downs = seen(kMsgLeftButtonDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, c);
    EXPECT_EQ(downs[0].lparam, makeLParam(3, 4));
    EXPECT_EQ(downs[0].wparam, WParam{kMouseLeft | kMouseShift});
    const auto ups = seen(kMsgLeftButtonUp);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].window, c);  // captured
    // The release is at (5, 5) in the parent and the child sits at (50, 50), so in the child's
    // coordinates it is 5 - 50 = -45 on both axes.
    EXPECT_EQ(ups[0].lparam, makeLParam(-45, -45));

    log_.clear();
    // With the left button up again the capture is over, so this press goes to the window under
    // the cursor, the parent.
    headless::pressAt(top, Point{5, 5}, kHeldRightButton);
    headless::releaseAt(top, Point{5, 5});
    drain();
    ASSERT_EQ(seen(kMsgRightButtonDown).size(), 1u);
    EXPECT_EQ(seen(kMsgRightButtonDown)[0].window, top);
}

TEST_F(Input, KeysGoToTheActiveWindow) {
    WindowHandle a = topLevel(0, 0, 100, 100);
    WindowHandle b = topLevel(300, 0, 100, 100);
    showWindow(a);
    showWindow(b);
    // b was shown last, so the click is what makes a the active window, and the key that follows
    // has to reach a and not b.
    headless::pressAt(a, Point{10, 10});
    headless::releaseAt(a, Point{10, 10});
    drain();
    log_.clear();
    headless::keyDown(kKeySpace);
    drain();
    ASSERT_EQ(seen(kMsgKeyDown).size(), 1u);
    EXPECT_EQ(seen(kMsgKeyDown)[0].window, a);
    EXPECT_EQ(seen(kMsgKeyDown)[0].wparam, WParam{kKeySpace});
}

TEST_F(Input, KeysGoToTheFocusedChildAndWhatItLeavesOnToItsTopLevelWindow) {
    WindowHandle top = topLevel(0, 0, 200, 100, kStyleClipChildren);
    WindowHandle inner = child(top, 10, 10, 80, 60, kStyleVisible);
    WindowHandle focused = child(inner, 5, 5, 40, 20, kStyleVisible);
    WindowHandle other = topLevel(300, 0, 200, 100);
    showWindow(top);
    showWindow(other);
    // The point (150, 20) lies to the right of inner, which spans x from 10 to 90, so the press
    // hits the top-level window itself and not one of its children.
    const auto activate = [&](WindowHandle w) {
        headless::pressAt(w, Point{150, 20});
        headless::releaseAt(w, Point{150, 20});
        drain();
    };
    activate(top);
    // The focus is set after the click, so the click cannot change it before the key arrives.
    setFocus(focused);
    EXPECT_EQ(focusWindow(), focused);
    log_.clear();
    headless::keyDown(kKeyTab);
    drain();
    // The focused child first; its default handling hands the key straight on
    // to the top-level window, past the window between them.
    auto downs = seen(kMsgKeyDown);
    // Exactly two entries: a third would mean that inner had been handed the key as well.
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].window, focused);
    EXPECT_EQ(downs[1].window, top);
    // Another top-level window active: its keys are its own.
    activate(other);
    log_.clear();
    headless::keyDown(kKeyTab);
    drain();
    downs = seen(kMsgKeyDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, other);
    // A destroyed focus window gives the keys back to its top-level window.
    destroyWindow(focused);
    // Needed because other was made active above; without this click the key would go there and
    // say nothing about the lost focus.
    activate(top);
    log_.clear();
    headless::keyDown(kKeyTab);
    drain();
    EXPECT_EQ(focusWindow(), nullptr);
    downs = seen(kMsgKeyDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, top);
}

TEST_F(Input, PollsArePacedSoALoopDoesNotSpinUnlessATestSaysSo) {
    const std::uint64_t start = microseconds();
    for (int i = 0; i < 25; ++i) heldKeys();
    // 25 polls have 24 waits between them. The 2000 microseconds taken off allow for timer
    // inaccuracy.
    EXPECT_GE(microseconds() - start, 24u * kPollIntervalMs * 1000u - 2000u);
    headless::setPollPacing(false);
    const std::uint64_t fast = microseconds();
    for (int i = 0; i < 25; ++i) heldKeys();
    // Half of the paced time is a wide limit, so a busy machine does not fail the test while a
    // remaining wait per poll still would.
    EXPECT_LT(microseconds() - fast, 24u * kPollIntervalMs * 1000u / 2);
    // Pacing is a setting of the headless platform and not of this fixture, so the test turns it
    // back on.
    headless::setPollPacing(true);
}

TEST_F(Input, PollsPresentWhatWasDrawnMeanwhile) {
    WindowHandle w = topLevel();
    showWindow(w);
    drain();
    // The context stays open and no message is dispatched until after the check, so a new present
    // can only come from the polls.
    DrawContext* dc = getDC(w);  // held by a drag loop
    const unsigned before = headless::presentCount();
    dc->fillRect(Rect{0, 0, 10, 10}, 0xFFFFFF);
    for (int i = 0; i < 10; ++i) heldKeys();  // at least 40 ms: beyond the 16 ms rate limit
    EXPECT_GT(headless::presentCount(), before);
    releaseDC(w, dc);
}

TEST_F(Input, MessageBoxesAreRecorded) {
    // The list of boxes is kept outside the fixture, so it is emptied before counting.
    headless::clearMessageBoxes();
    showMessageBox("ERROR", "No open Wavefile", kMessageBoxOk);
    showMessageBox("ERROR", "Output-Device busy", kMessageBoxTopMost);
    const auto& boxes = headless::messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].text, "No open Wavefile");
    EXPECT_EQ(boxes[1].style, kMessageBoxTopMost);
}

TEST_F(Input, OpenDialogAnswersFromTheScriptAndRefusesMissingFiles) {
    const std::string file = ::testing::TempDir() + "/chosen.wav";
    std::ofstream(file) << "x";
    headless::clearMessageBoxes();
    // One call to the dialog uses up two answers here: the missing file is refused with a message
    // box, which is the single box counted below, and the next answer is then taken.
    headless::queueOpenFileAnswer(file + ".missing");  // refused, asked again
    headless::queueOpenFileAnswer(file);
    headless::queueOpenFileAnswer(std::nullopt);
    OpenFileRequest request;
    request.filterName = "Wave-Datei (*.wav)";
    request.pattern = "*.wav";
    request.initialFolder = "./Audio/Larkspur";
    EXPECT_EQ(showOpenFileDialog(request), file);
    EXPECT_EQ(headless::messageBoxes().size(), 1u);
    EXPECT_EQ(showOpenFileDialog(request), std::nullopt);  // cancelled
    EXPECT_EQ(showOpenFileDialog(request), std::nullopt);  // nothing left: cancelled
    // Three calls were made. The lower bound holds whether or not the second asking within the
    // first call is recorded separately.
    ASSERT_GE(headless::fileDialogs().size(), 3u);
    EXPECT_EQ(headless::fileDialogs()[0].filterName, "Wave-Datei (*.wav)");
    EXPECT_EQ(headless::fileDialogs()[0].initialFolder, "./Audio/Larkspur");
}

}  // namespace
}  // namespace platform::testing
