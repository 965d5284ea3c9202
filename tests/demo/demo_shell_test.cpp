// The main window headless: start-up and its failure, the toolbar's hit
// tests, Play and Stop as the player answers them, the keys, and the preset
// menu's choices reaching the effect and its editor.
#include <filesystem>
#include <fstream>

#include "audio/player.h"
#include "demo_fixture.h"
#include "effect/compressor_effect.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "resources/demo_resource_ids.h"
#include "tests/support/test_folder.h"

namespace demotest {
namespace {

using namespace demo_resources;

// True when the w x h block at (x, y) of the window shows the given half of a
// key bitmap.
bool shows(const platform::Surface& screen, int x, int y, int bitmap, int w, int h, int offset) {
    // A picture that was not registered counts as not shown, so the check fails instead of reading
    // through a null pointer.
    const platform::Surface* image = platform::findBitmap(bitmap);
    if (!image) return false;
    // The two images of a key lie one above the other in its bitmap. Offset 0 compares with the
    // upper, released image, and an offset of one key height compares with the lower, pressed one.
    // A single differing pixel is enough to return false.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            if (screen.at(x + col, y + row) != image->at(col, row + offset)) return false;
    return true;
}

using DemoStart = DemoFixture;

// start() builds the application and then drains the message queue, so the checks here see the
// state after the start-up messages have been handled, with the delays cut to 0 ms. The window
// coordinates belong to the 1024 x 768 screen that the fixture sets up.
TEST_F(DemoStart, OpensBothWindowsPlaysAndShowsPlayPressed) {
    start();
    ASSERT_FALSE(quit.has_value());
    ASSERT_TRUE(platform::isWindowVisible(mainHandle()));
    EXPECT_EQ(platform::windowTitle(mainHandle()), "Compressor Demo");
    const platform::Rect outer = platform::windowRect(mainHandle());
    EXPECT_EQ(outer.left, 194);
    EXPECT_EQ(outer.top, 164);
    EXPECT_EQ(platform::clientRect(mainHandle()).width(), 615);
    EXPECT_EQ(platform::clientRect(mainHandle()).height(), 359);

    ASSERT_NE(demo()->info(), nullptr);  // opened once after start-up
    EXPECT_EQ(platform::windowTitle(demo()->info()->handle()), "Compressor Info");
    EXPECT_TRUE(demo()->isPlaying());
    ASSERT_NE(demo()->playerObject(), nullptr);
    EXPECT_TRUE(demo()->playerObject()->isPlaying());

    const platform::Surface pixels = client(mainHandle());
    // Play and Stop are drawn as a pair: while the player runs, Play shows its pressed half and
    // Stop its released half. The tests for the stopped state look for the pressed half of Stop
    // instead.
    EXPECT_TRUE(shows(pixels, 109, 4, kPlayBitmap, kKeyWidth, kKeyHeight, kKeyHeight));
    EXPECT_TRUE(shows(pixels, 83, 4, kStopBitmap, kKeyWidth, kKeyHeight, 0));
    EXPECT_TRUE(shows(pixels, 5, 4, kOpenBitmap, kKeyWidth, kKeyHeight, 0));
    EXPECT_TRUE(shows(pixels, 1, 32, kBypassBitmap, kSwitchWidth, kSwitchHeight, 0));
    EXPECT_EQ(pixels.at(300, 40), 0u);  // black below the toolbar strip
    // For a look at both windows: test-files/DemoStart/.../screen.png
    EXPECT_TRUE(
        platform::headless::writeScreenshot((testwav::testFolder() / "screen.png").string()));
}

// Stands in for the effect's factory and returns null, which makes the effect load fail without
// needing a broken effect.
EffectDescriptor* noEffect(HostCallback) { return nullptr; }

// The quit code comes from pump(), which returns the wparam of the quit message as soon as it
// meets one. Messages queued behind it stay there until the pump() in TearDown. The application
// object still exists after the quit, which is why demo() can be asked about its windows.
TEST_F(DemoStart, AFailedEffectLoadQuitsWith4711AndShowsNothing) {
    app::DemoOptions options = fastOptions();
    options.factory = &noEffect;
    // The live count is a static number shared by the info windows of the whole process, so the
    // test compares it with its value from before the start and does not expect zero.
    const int infoBefore = app::CInfoWnd::liveCount();
    start(options);
    ASSERT_TRUE(quit.has_value());
    EXPECT_EQ(*quit, 4711);
    // The command posted at creation ran before the quit: it opened nothing
    // and did not raise the hidden main window.
    EXPECT_EQ(demo()->info(), nullptr);
    // A null info() alone would not reveal a window that was created and then forgotten by the
    // main window; the unchanged live count rules that out as well.
    EXPECT_EQ(app::CInfoWnd::liveCount(), infoBefore);
    EXPECT_FALSE(platform::isWindowVisible(mainHandle()));
    EXPECT_EQ(demo()->playerObject(), nullptr);
    // Keys that still reach the window find no player and change nothing.
    platform::sendMessage(mainHandle(), platform::kMsgKeyDown, platform::kKeySpace, 0);
    // The keys go straight to the window procedure with sendMessage, so they arrive although the
    // main window is hidden. Space and Return are the two keys that start playback when a player
    // exists.
    platform::sendMessage(mainHandle(), platform::kMsgKeyDown, platform::kKeyReturn, 0);
    EXPECT_FALSE(demo()->isPlaying());
}

// A missing default file is not fatal, unlike a failed effect load: no quit message arrives, one
// box is shown and the window stays in its stopped state. The path is given with backslashes and
// is expected back in the message with forward slashes.
TEST_F(DemoStart, AMissingDefaultFileIsReportedAndPlayStaysUp) {
    app::DemoOptions options = fastOptions();
    options.defaultFile = "Audio\\Nowhere\\Missing.wav";
    start(options);
    ASSERT_FALSE(quit.has_value());
    const auto& boxes = platform::headless::messageBoxes();
    // This has to be an ASSERT, because the lines below index the first box and must not run on an
    // empty list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_NE(boxes[0].text.find("Audio/Nowhere/Missing.wav"), std::string::npos);
    EXPECT_FALSE(demo()->isPlaying());
    EXPECT_TRUE(shows(client(mainHandle()), 83, 4, kStopBitmap, kKeyWidth, kKeyHeight, kKeyHeight));
}

// What the screen showed when a message box came up.
struct ScreenAtBox {
    // The handler that was installed before this one. recordScreenAtBox passes the call on to it,
    // so the box still reaches the headless list that the test reads afterwards.
    platform::MessageBoxHandler next = nullptr;
    platform::WindowHandle main = nullptr;
    app::CDemoWnd* demo = nullptr;
    // Copies of the client areas, taken while the box is up. Painting that happens after the box
    // is answered cannot change them.
    platform::Surface mainPixels, infoPixels;
    // Tells whether infoPixels was filled; without an info window it stays an empty surface.
    bool infoOpen = false;
};
// A global, because the handler's signature has no room for a context pointer. The test resets it
// before use, so nothing from an earlier run is left in it.
ScreenAtBox g_atBox;

// Runs in the middle of pump(), at the moment the program asks for the box. It takes its pictures
// first and calls the next handler last, so that they show the screen as it was before the box was
// dealt with.
void recordScreenAtBox(const char* caption, const char* text, unsigned style) {
    platform::captureClient(g_atBox.main, g_atBox.mainPixels);
    g_atBox.infoOpen = g_atBox.demo->info() != nullptr;
    if (g_atBox.infoOpen)
        platform::captureClient(g_atBox.demo->info()->handle(), g_atBox.infoPixels);
    g_atBox.next(caption, text, style);
}

// The box about a missing default file comes over windows already painted
// (the toolbar, the info window), and says where the program looked.
TEST_F(DemoStart, AMissingDefaultFileIsToldOverPaintedWindowsWithThePlacesSearched) {
    app::DemoOptions options = fastOptions();
    options.defaultFile = "Audio\\Nowhere\\Missing.wav";
    // The steps of start() are written out here because the handler needs the main window's
    // handle, which exists once the application is constructed, and must be in place before pump()
    // runs the queued start-up work that leads to the box.
    app = std::make_unique<app::CDemoApp>(nullptr, options);
    g_atBox = {};
    g_atBox.main = mainHandle();
    g_atBox.demo = demo();
    g_atBox.next = platform::setMessageBoxHandler(&recordScreenAtBox);
    quit = pump();
    // The old handler goes back before the first assertion, since a failing ASSERT returns at once
    // and would leave this test's handler installed for the tests that follow.
    platform::setMessageBoxHandler(g_atBox.next);
    ASSERT_FALSE(quit.has_value());

    const auto& boxes = platform::headless::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    const std::string& text = boxes[0].text;
    // rfind with position 0 can match only at the start of the string, so this is a "starts with"
    // test that does not search the rest of the text.
    EXPECT_EQ(text.rfind("Default file not found: Audio/Nowhere/Missing.wav\nLooked in:\n", 0), 0u)
        << text;
    // The expected path is built from the current folder at run time, so the test does not depend
    // on where it is started. For the other two places only the label is checked.
    const std::string here =
        (std::filesystem::current_path() / "Audio/Nowhere/Missing.wav").string();
    EXPECT_NE(text.find(here + "  (the working folder)"), std::string::npos) << text;
    EXPECT_NE(text.find("  (beside the program)"), std::string::npos) << text;
    EXPECT_NE(text.find("  (the installed share folder)"), std::string::npos) << text;

    EXPECT_TRUE(shows(g_atBox.mainPixels, 5, 4, kOpenBitmap, kKeyWidth, kKeyHeight, 0))
        << "the toolbar was painted before the box";
    EXPECT_TRUE(shows(g_atBox.mainPixels, 83, 4, kStopBitmap, kKeyWidth, kKeyHeight, kKeyHeight));
    ASSERT_TRUE(g_atBox.infoOpen) << "the info window opens first";
    // One pixel that is not black proves that something was painted, and both loops stop at the
    // first one found.
    bool drawn = false;
    for (int y = 0; y < g_atBox.infoPixels.height() && !drawn; ++y)
        for (int x = 0; x < g_atBox.infoPixels.width() && !drawn; ++x)
            drawn = g_atBox.infoPixels.at(x, y) != 0u;
    EXPECT_TRUE(drawn) << "the info window was painted before the box";
}

TEST_F(DemoStart, APlaybackThatEndsByItselfReleasesPlay) {
    // The fault setting must be in the environment before start() brings up the player. It is
    // removed straight after, ahead of the assertions, so that a failure here cannot pass the
    // fault on to later tests.
    setenv("COMPRESSOR_DEMO_AUDIO_FAULTS", "remove-after=5", 1);
    start();
    unsetenv("COMPRESSOR_DEMO_AUDIO_FAULTS");
    ASSERT_FALSE(quit.has_value());
    // Playing, though on a slow machine (a sanitizer build) the five buffers
    // may be gone before start returns: the message below shows it played.
    ASSERT_NE(demo()->playerObject(), nullptr);
    // The device disappears after five buffers; the player says so once and
    // the window shows Stop.
    for (int waited = 0; waited < 5000 && demo()->isPlaying(); waited += 20) {
        // No message loop runs between the test's own calls, so the wait is followed by pump() to
        // dispatch what has arrived. The loop gives up after 250 rounds (5000 / 20), so a lost
        // message ends in a failed check and not in a hang.
        platform::waitMessage(20);
        pump();
    }
    EXPECT_FALSE(demo()->isPlaying());
    EXPECT_FALSE(demo()->playerObject()->isPlaying());
    EXPECT_TRUE(shows(client(mainHandle()), 83, 4, kStopBitmap, kKeyWidth, kKeyHeight, kKeyHeight));
    EXPECT_EQ(platform::headless::messageBoxes().size(), 1u);
}

// --- toolbar --------------------------------------------------------------------

class Toolbar : public DemoFixture {
protected:
    // The base SetUp must come first: start() needs the headless screen, the registered pictures
    // and the editor factory. A failed ASSERT in SetUp makes the test framework skip the test
    // body, so the toolbar tests can rely on a demo that is running and has no info window.
    void SetUp() override {
        DemoFixture::SetUp();
        start();
        ASSERT_FALSE(quit.has_value());
        // Close the info window, so Info's effect can be seen.
        platform::destroyWindow(demo()->info()->handle());
        // Handles the messages left by the destruction before info() is checked. The Info button
        // is judged by info() going from null to a window, so it has to be null here.
        pump();
        ASSERT_EQ(demo()->info(), nullptr);
    }
};

// A button's area with its border. The border pixels do not react: for Stop, x 83 and width 23
// make 84 to 105 the columns that act, while 83 and 106 do nothing.
struct ButtonEdge {
    const char* name;
    int x, y, width, height;
};
// The order matters because the buttons are tried in one run of the program. Stop comes before
// Play since playback is already running after start(), so its click has something to stop.
constexpr ButtonEdge kButtons[] = {
    {"Bypass", 1, 32, 34, 14}, {"Stop", 83, 4, 23, 22}, {"Info", 587, 4, 23, 22},
    {"Play", 109, 4, 23, 22},  {"Open", 5, 4, 23, 22},
};

// What a click on the button did, as one number that changes when it acts.
int effectOf(const char* name, app::CDemoWnd* w) {
    // Turned into a std::string so that the comparisons below look at the characters and not at
    // the addresses of two literals.
    const std::string n = name;
    if (n == "Bypass") return w->isBypassOn();
    // One value serves both buttons: Stop takes it from 1 to 0 and Play from 0 to 1. The caller
    // must therefore put the player in the opposite state before it clicks.
    if (n == "Stop" || n == "Play") return w->isPlaying();
    if (n == "Info") return w->info() != nullptr;
    // Counts the dialogs shown so far, so a click on Open registers whatever answer the dialog
    // gives.
    return static_cast<int>(platform::headless::fileDialogs().size());  // Open
}

TEST_F(Toolbar, EdgePixelsDoNothingTheFirstPixelInsideActs) {
    for (const ButtonEdge& b : kButtons) {
        SCOPED_TRACE(b.name);
        // Column 89 lies inside Stop (83 to 106). Play can only show an effect from the stopped
        // state, so the test makes sure of that state even though the Stop entry has run earlier.
        if (std::string(b.name) == "Play") click(mainHandle(), 84 + 5, 10);  // stop first
        const int midX = b.x + b.width / 2, midY = b.y + b.height / 2;
        const int before = effectOf(b.name, demo());
        // The points are the middles of the left, right, top and bottom borders. For Stop they are
        // (83, 15), (106, 15), (94, 4) and (94, 26), and the first pixel that acts is (84, 5).
        for (auto [x, y] : {std::pair{b.x, midY}, std::pair{b.x + b.width, midY},
                            std::pair{midX, b.y}, std::pair{midX, b.y + b.height}}) {
            click(mainHandle(), x, y);
            EXPECT_EQ(effectOf(b.name, demo()), before) << "edge " << x << "," << y;
        }
        click(mainHandle(), b.x + 1, b.y + 1);
        EXPECT_NE(effectOf(b.name, demo()), before);
    }
}

// The window keeps its own playing flag, so the test looks at that flag and at the player. Both
// must change together, and a second click on the key that is already pressed must change neither.
TEST_F(Toolbar, PlayAndStopFollowThePlayer) {
    ASSERT_TRUE(demo()->isPlaying());
    click(mainHandle(), 110, 10);  // Play while playing: nothing
    EXPECT_TRUE(demo()->playerObject()->isPlaying());
    click(mainHandle(), 90, 10);  // Stop
    EXPECT_FALSE(demo()->isPlaying());
    EXPECT_FALSE(demo()->playerObject()->isPlaying());
    EXPECT_TRUE(shows(client(mainHandle()), 83, 4, kStopBitmap, kKeyWidth, kKeyHeight, kKeyHeight));
    click(mainHandle(), 90, 10);  // Stop while stopped: nothing
    EXPECT_FALSE(demo()->isPlaying());
    click(mainHandle(), 115, 10);  // Play
    EXPECT_TRUE(demo()->isPlaying());
    EXPECT_TRUE(demo()->playerObject()->isPlaying());
    EXPECT_TRUE(
        shows(client(mainHandle()), 109, 4, kPlayBitmap, kKeyWidth, kKeyHeight, kKeyHeight));
}

// Opening a bad file while another one plays ends the playback, and the refused file stays the
// current one. That is why the later click on Play leads to another complaint and does not resume
// the old file.
TEST_F(Toolbar, ARefusedFileLeavesStopPressedAndPlayAsksThePlayerAgain) {
    const auto folder = testwav::testFolder();
    const auto text = folder / "not-a-wave.wav";
    std::ofstream(text) << "this is no RIFF file at all, just text";
    // Clears earlier boxes so that the count taken below belongs to the refused file.
    platform::headless::clearMessageBoxes();
    // The answer must be queued before the click, because click() drains the queue and the dialog
    // opens and closes within it.
    platform::headless::queueOpenFileAnswer(text.string());
    click(mainHandle(), 10, 10);  // Open
    EXPECT_FALSE(demo()->isPlaying());
    EXPECT_FALSE(demo()->playerObject()->isPlaying());
    EXPECT_TRUE(shows(client(mainHandle()), 83, 4, kStopBitmap, kKeyWidth, kKeyHeight, kKeyHeight));
    // The number of boxes for one refusal is left open; the test needs at least one here and a
    // larger total after Play.
    const size_t shown = platform::headless::messageBoxes().size();
    EXPECT_GE(shown, 1u);

    click(mainHandle(), 115, 10);  // Play: the player checks the file again and refuses it
    EXPECT_FALSE(demo()->isPlaying());
    EXPECT_GT(platform::headless::messageBoxes().size(), shown);
}

TEST_F(Toolbar, OpenPlaysTheChosenFileAndCancelChangesNothing) {
    // Goes up two levels from the default file and down into a neighbouring folder. The path is
    // made absolute so that it can be handed to the dialog and compared with the player's path
    // later on.
    const auto bass =
        std::filesystem::absolute(demo()->playerObject()->path()).parent_path().parent_path() /
        "Larkspur" / "Bass.wav";
    ASSERT_TRUE(std::filesystem::exists(bass)) << bass;
    // Playback is stopped first so that the two outcomes can be told apart: cancelling must leave
    // it stopped, while choosing a file must start it.
    click(mainHandle(), 90, 10);  // Stop
    platform::headless::queueOpenFileAnswer(std::nullopt);
    click(mainHandle(), 10, 10);  // Open, cancelled
    EXPECT_FALSE(demo()->isPlaying());
    platform::headless::queueOpenFileAnswer(bass.string());
    click(mainHandle(), 10, 10);
    EXPECT_TRUE(demo()->isPlaying());
    EXPECT_EQ(std::filesystem::path(demo()->playerObject()->path()), bass);
    const auto& dialogs = platform::headless::fileDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().filterName, "Wave-Datei (*.wav)");
}

// Each step starts from the state the previous one left, beginning with playback running. Space
// toggles, Return plays and stays playing when repeated, numpad 0 stops and stays stopped when
// repeated, and a letter without a meaning changes nothing.
TEST_F(Toolbar, KeysPlayAndStop) {
    // The point (300, 40) is on the black part below the toolbar, so the click gives the window
    // the keys without pressing a button.
    click(mainHandle(), 300, 40);  // the main window gets the keys
    struct Step {
        std::uint32_t key;
        bool playingAfter;
    };
    const Step steps[] = {
        {platform::kKeySpace, false},
        {platform::kKeySpace, true},
        {platform::kKeyReturn, true},
        {platform::kKeyNumpad0, false},
        {platform::kKeyNumpad0, false},
        {platform::kKeyReturn, true},
        {'A', true},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(demo()->isPlaying(), s.playingAfter) << "key " << s.key;
        EXPECT_EQ(demo()->playerObject()->isPlaying(), s.playingAfter) << "key " << s.key;
    }
}

TEST_F(Toolbar, BypassTogglesThePlayerAndItsPicture) {
    click(mainHandle(), 10, 38);
    EXPECT_TRUE(demo()->isBypassOn());
    EXPECT_TRUE(shows(client(mainHandle()), 1, 32, kBypassBitmap, kSwitchWidth, kSwitchHeight,
                      kSwitchHeight));
    click(mainHandle(), 10, 38);
    EXPECT_FALSE(demo()->isBypassOn());
}

TEST_F(Toolbar, ASecondInfoClickBringsTheOpenWindowToTheFront) {
    click(mainHandle(), 595, 10);
    app::CInfoWnd* first = demo()->info();
    ASSERT_NE(first, nullptr);
    click(mainHandle(), 300, 40);  // main window on top
    click(mainHandle(), 595, 10);
    EXPECT_EQ(demo()->info(), first);
    // This screen point lies in both windows: the info window covers x 354 to 979 and y 0 to 384,
    // and the main window starts at (194, 164) and is more than 600 pixels wide. The window found
    // there is therefore the one in front.
    EXPECT_EQ(platform::windowFromPoint(platform::Point{600, 300}), first->handle());
}

// --- presets ----------------------------------------------------------------------

class Presets : public Toolbar {
protected:
    // Opens the menu with the Preset button and picks the item; 0 cancels.
    void choose(int item) {
        // The lower right corner of the Preset button, in client coordinates: 579 + 34 = 613 and
        // 32 + 14 = 46. The layout computed from it is right only if the window opens its menu at
        // the same corner with the same alignment.
        platform::Point corner{613, 46};
        platform::clientToScreen(mainHandle(), corner);
        const platform::PopupMenuLayout layout = platform::popupMenuLayout(
            demo()->menu(), platform::kMenuRightAlign, corner.x, corner.y, mainHandle());
        // Items count from 1 and are hit in the middle of their row, so item 4 is three and a half
        // item heights below itemTop. For 0 the point lies 40 pixels left of the menu and 30 below
        // it, which dismisses it.
        const platform::Point pick =
            item > 0 ? platform::Point{layout.screen.left + 10, layout.itemTop +
                                                                    (item - 1) * layout.itemHeight +
                                                                    layout.itemHeight / 2}
                     : platform::Point{layout.screen.left - 40, layout.screen.bottom + 30};
        // The script moves to the point, presses the left button there and lets go. It has to be
        // set before the click below, because the menu takes its input while that click is being
        // handled.
        platform::headless::setInputScript(
            {{pick, 0}, {pick, 0}, {pick, platform::kHeldLeftButton}, {pick, 0}, {pick, 0}});
        click(mainHandle(), 590, 38);
        pump();
    }
    // Reads parameter 0 from the effect itself and not from the window, so a changed value proves
    // that the preset got through to the effect.
    float gain() const {
        EffectDescriptor* d = app->plugWnd()->effectDescriptor();
        return d->getParameter(d, 0);
    }
};

TEST_F(Presets, EachMenuItemLoadsItsPresetIntoTheEffectAndTheEditor) {
    struct Expect {
        int item;
        float normalisedGain, actBand, limiter;
    };
    // Items 1 and 3 expect the same values, so item 2 stands between them and forces the active
    // band to change on the way to item 3.
    const Expect table[] = {
        {4, 0.22916667f, 2.0f, 0.0f},
        {1, 0.5f, 1.0f, 1.0f},
        {2, 0.5f, 0.0f, 1.0f},
        {3, 0.5f, 1.0f, 1.0f},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.item);
        // Emptied before each choice, so the echoes checked below come from this preset and not
        // from the one before.
        g_echoes = {};
        choose(e.item);
        EXPECT_FALSE(demo()->isPresetDown());
        EXPECT_NEAR(gain(), e.normalisedGain, 1e-5);
        EXPECT_EQ(g_echoes.last[7], e.actBand);
        EXPECT_EQ(g_echoes.last[8], 4.0f);
        EXPECT_EQ(g_echoes.last[14], e.limiter);
        EXPECT_GE(g_echoes.chunks, 1);
    }
}

TEST_F(Presets, ACancelledMenuChangesNothingAndReleasesTheButton) {
    const float before = gain();
    // Loads item 4 first so that the gain has left its starting value. A cancelled menu that reset
    // the effect would then be noticed.
    choose(4);
    ASSERT_NE(gain(), before);
    const float acoustic = gain();
    g_echoes = {};
    choose(0);
    EXPECT_EQ(gain(), acoustic);
    // No echo at all means that the cancelled menu did not even send the old values again.
    EXPECT_TRUE(g_echoes.last.empty());
    EXPECT_FALSE(demo()->isPresetDown());
    EXPECT_TRUE(
        shows(client(mainHandle()), 579, 32, kPresetBitmap, kSwitchWidth, kSwitchHeight, 0));
}

}  // namespace
}  // namespace demotest
