// The chooser the program draws itself, driven headless with keys and clicks
// that a timer on another window delivers while the chooser's modal loop runs.

#include <filesystem>
#include <fstream>

#include "platform/file_chooser.h"
#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

// Each test queues its actions first and then blocks in the chooser's modal loop, so the actions
// can only run from inside that loop. The loop dispatches the timer messages of helper_, a window
// of the fixture's class, and the hook for kMsgTimer plays the next action.
class BuiltInChooser : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Results are compared as whole strings with paths built from folder_, so the path is
        // brought into canonical form up front. The weak variant also accepts a folder that does
        // not exist yet, as on the first run.
        folder_ = std::filesystem::weakly_canonical(std::filesystem::path(::testing::TempDir()) /
                                                    "chooser");
        std::filesystem::create_directories(folder_ / "Larkspur");
        std::ofstream(folder_ / "b.WAV") << "x";
        std::ofstream(folder_ / "a.wav") << "x";
        std::ofstream(folder_ / "readme.txt") << "x";
        std::ofstream(folder_ / "Larkspur" / "bass.wav") << "x";
        request_.title = "Open Wave";
        request_.pattern = "*.wav";
        request_.initialFolder = folder_.string();
        helper_ = topLevel();
    }
    // Runs the chooser; `actions` are played one per 10 ms timer tick.
    std::optional<std::string> runWith(std::vector<std::function<void()>> actions) {
        // An index past the end makes later ticks do nothing, so the last action has to end the
        // dialog, or the modal loop goes on.
        std::size_t next = 0;
        on_[kMsgTimer] = [&](WindowHandle, WParam, LParam) {
            if (next < actions.size()) actions[next++]();
            return LResult{0};
        };
        setTimer(helper_, 1, 10);
        auto result = runBuiltInFileChooser(request_);
        // The hook stays in on_ and refers to the locals next and actions, so the timer is stopped
        // before they go out of scope. The next runWith replaces the hook.
        killTimer(helper_, 1);
        return result;
    }
    // Finds the chooser without a handle from it: it has to be open and cover the centre of the
    // screen at the time of the call.
    static WindowHandle chooserWindow() {
        return windowFromPoint(Point{screenWidth() / 2, screenHeight() / 2});
    }
    std::filesystem::path folder_;
    OpenFileRequest request_;
    WindowHandle helper_ = nullptr;
};

TEST_F(BuiltInChooser, ListsFoldersThenMatchingFilesAndOpensWithKeys) {
    // "..", "[Larkspur]", "a.wav", "b.WAV" (the pattern ignores case; readme.txt is left out)
    auto key = [](std::uint32_t k) { return [k] { headless::keyDown(k); }; };
    // Nothing is selected at first, so the first Down lands on "..", the second on "[Larkspur]",
    // the third on "a.wav" and the fourth on "b.WAV".
    const auto chosen =
        runWith({key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyReturn)});
    EXPECT_EQ(chosen, (folder_ / "b.WAV").string());
}

TEST_F(BuiltInChooser, EntersAFolderAndDoubleClickOpens) {
    auto key = [](std::uint32_t k) { return [k] { headless::keyDown(k); }; };
    // Row 2 of the list (after "..", "[Larkspur]" is row 1) ... enter Larkspur first.
    const auto chosen =
        runWith({key(kKeyDown), key(kKeyDown), key(kKeyReturn), [] {
                     WindowHandle w = chooserWindow();
                     // Rows are 18 pixels high and 9 is half a row, so y = 28 + 1 + 18 + 9 = 56
                     // hits the middle of the second row.
                     const Point row{60, 28 + 1 + 1 * 18 + 9};  // "bass.wav" after ".."
                     headless::pressAt(w, row);
                     headless::releaseAt(w, row);
                     headless::pressAt(w, row);
                     headless::releaseAt(w, row);
                 }});
    EXPECT_EQ(chosen, (folder_ / "Larkspur" / "bass.wav").string());
}

TEST_F(BuiltInChooser, EscapeOrCancelGiveNothingAndOtherWindowsGetNoInput) {
    auto key = [](std::uint32_t k) { return [k] { headless::keyDown(k); }; };
    EXPECT_EQ(runWith({[this] {
                           headless::pressAt(helper_, Point{5, 5});
                           headless::releaseAt(helper_, Point{5, 5});
                       },
                       key(kKeyEscape)}),
              std::nullopt);
    // Checked before the second run: the press aimed at helper_ while the chooser was open must
    // not have reached its procedure.
    EXPECT_TRUE(seen(kMsgLeftButtonDown).empty());
    const auto cancelled = runWith({[] {
        WindowHandle w = chooserWindow();
        // Counted back from the chooser's right and bottom edges, so the point follows the Cancel
        // button when the size constants change.
        const Point cancel{kChooserWidth - 40, kChooserHeight - 20};
        headless::pressAt(w, cancel);
        headless::releaseAt(w, cancel);
    }});
    EXPECT_EQ(cancelled, std::nullopt);
}

TEST_F(BuiltInChooser, QuitDuringTheDialogCancelsItAndStaysPosted) {
    EXPECT_EQ(runWith({[] { postQuitMessage(3); }}), std::nullopt);
    Message m;
    // getMessage returns false only for a quit, so the chooser must have left the message, with
    // its code 3, for the loop outside it.
    EXPECT_FALSE(getMessage(m));
    EXPECT_EQ(m.wparam, 3u);
}

}  // namespace
}  // namespace platform::testing
