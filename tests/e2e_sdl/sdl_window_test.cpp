// Real SDL windows on a private X server (scripts/with-xvfb.sh), driven by
// xdotool from a second thread while the GUI thread runs its message loop
// or a widget-style polling loop.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/draw_context.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/png_file.h"
#include "platform/scroll_bar.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window.h"

// posix_spawnp takes the environment explicitly. Passing this one hands children the current
// DISPLAY and any variable a test has set with setenv.
extern char** environ;

namespace platform {
namespace {

// Runs a program with its arguments (no shell); returns its exit status and,
// if asked, its output.
int run(std::vector<std::string> args, std::string* output = nullptr) {
    int fds[2];
    // Close-on-exec: a program another thread starts meanwhile must not keep
    // this pipe open (the read below would never end).
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    // dup2 clears close-on-exec on the copy, so the child's stdout survives the exec while both
    // original pipe ends close there. Stderr is not redirected and still reaches the test log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The pointers reach into the strings of args, which is a by-value copy and must stay
    // unchanged until the spawn. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds its own copy of the write end, read can't report end of file.
    close(fds[1]);
    // posix_spawnp returns the error number directly instead of setting errno. The -1 returned
    // here is also what a child killed by a signal yields.
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    // Read until the program has ended rather than until end of file: a
    // process forked meanwhile (the message box runs in one) may still hold
    // the pipe's write end.
    std::string out;
    char buffer[4096];
    int status = 0;
    bool ended = false;
    // While the child runs, each round waits up to 20 ms for output and then checks for its exit.
    // After the exit the timeout is 0, so whatever is still in the pipe is drained before the loop
    // stops. Leaving at once when waitpid succeeds would lose text written just before the exit.
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, ended ? 0 : 20) > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) break;
        }
        if (ended) break;
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    close(fds[0]);
    // End of file can come before the exit has been noticed. The child is then waited for here,
    // which leaves no zombie and makes status valid for the return below.
    if (!ended) waitpid(pid, &status, 0);
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns once xdotool has exited, so consecutive calls send their events in order. The exit
// status is dropped: a failed call shows up only through the checks of the test.
void xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    run(args);
}

// Waits (polling) for an X window with exactly this name; returns its id or "".
// Looks through xwininfo's tree: some windows (the message box) carry only the
// newer name property, which `xdotool search` does not see.
std::string waitForXWindow(const std::string& name, int timeoutMs = 10000) {
    // xwininfo prints a line such as: 0x600003 "ERROR": (...). The space, quotes and colon are
    // part of the search text, so a window named "ERROR 2" does not match. For this line the
    // result is "0x600003".
    const std::string quoted = " \"" + name + "\":";
    const std::uint32_t start = tickCount();
    // The unsigned difference stays right even if the tick counter wraps around during the wait.
    while (tickCount() - start < static_cast<std::uint32_t>(timeoutMs)) {
        std::string out;
        if (run({"xwininfo", "-root", "-tree"}, &out) == 0) {
            const std::size_t at = out.find(quoted);
            if (at != std::string::npos) {
                // If the match is on the first line, rfind gives npos and adding 1 wraps to 0, the
                // start of the output. The test against at below rejects an id that belongs to a
                // later line.
                const std::size_t lineStart = out.rfind('\n', at) + 1;
                const std::size_t idStart = out.find("0x", lineStart);
                if (idStart < at) return out.substr(idStart, out.find(' ', idStart) - idStart);
            }
        }
        sleepMs(50);
    }
    return "";
}

// Counts the window as gone only when xwininfo itself succeeded. A failed listing is also without
// the name, but leads to another try.
bool waitForXWindowGone(const std::string& name, int timeoutMs) {
    const std::string quoted = " \"" + name + "\":";
    const std::uint32_t start = tickCount();
    while (tickCount() - start < static_cast<std::uint32_t>(timeoutMs)) {
        std::string out;
        if (run({"xwininfo", "-root", "-tree"}, &out) == 0 && out.find(quoted) == std::string::npos)
            return true;
        sleepMs(50);
    }
    return false;
}

// One entry per polling round, with the same index in both vectors. The window procedure fills it
// and the test reads it after runWhile has returned.
struct DragLog {
    std::vector<unsigned> held;
    std::vector<Point> cursor;
};

// Switches the polling loop of dragProcedure on. While it is null, a press goes on to the default
// procedure. It points at a local of the test, so it must be reset before that local goes away.
DragLog* g_drag = nullptr;
// Has no lock: the procedure appends while messages are dispatched, and tests read it after their
// loop has ended. Tests that count messages clear it after openWindow, which drops those from
// creating and showing the window.
std::vector<Message> g_seen;  // every message the test window got
constexpr ColorValue kInk = makeColor(255, 0, 0);

// What a widget does: on a press, follow the mouse by polling until release,
// drawing a mark at every position.
LResult dragProcedure(WindowHandle w, std::uint32_t message, WParam wparam, LParam lparam) {
    g_seen.push_back(Message{w, message, wparam, lparam, 0});
    if (message == kMsgLeftButtonDown && g_drag) {
        DrawContext* dc = getDC(w);
        // Messages are not dispatched by this loop, and the procedure returns only after the
        // release. Progress therefore depends on heldKeys and cursorPos giving fresh values on
        // each round.
        for (;;) {
            const unsigned held = heldKeys();
            if (!(held & kHeldLeftButton)) break;
            Point p;
            cursorPos(w, p);
            g_drag->held.push_back(held);
            g_drag->cursor.push_back(p);
            // The mark extends around the cursor on every side, so it covers the very pixel that
            // the test later looks up in the screenshot.
            dc->fillRect(Rect{p.x - 3, p.y - 3, p.x + 4, p.y + 4}, kInk);
        }
        releaseDC(w, dc);
        return 0;
    }
    if (message == kMsgPaint) {
        PaintInfo info;
        // endPaint is called even when beginPaint gives no context. The white fill is the
        // background that the drag test expects away from the marks.
        if (DrawContext* dc = beginPaint(w, info)) dc->fillRect(clientRect(w), 0xFFFFFF);
        endPaint(w, info);
        return 0;
    }
    return defaultWindowProcedure(w, message, wparam, lparam);
}

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here makes googletest skip the test body, but TearDown still runs, hence
        // its checks for a thread and a window.
        ASSERT_TRUE(sdl::startSdl(&error)) << error;
        WindowClass c;
        c.name = "E2EWND";
        c.procedure = &dragProcedure;
        c.background = 0xFFFFFF;
        registerWindowClass(c);
    }
    void TearDown() override {
        // Destroying a std::thread that is still joinable ends the program. The window goes next,
        // while the backend is still installed.
        if (driver_.joinable()) driver_.join();
        if (window_) destroyWindow(window_);
        installBackend(nullptr);
    }
    // A window whose client area starts at screen (100, 100).
    WindowHandle openWindow(std::uint32_t style = 0, int clientWidth = 400,
                            int clientHeight = 300) {
        // The scroll bar takes its width from the window, so the window is made wider by that
        // much. The client area keeps its 400 pixels and the bar starts at screen x 500.
        const int extra = (style & kStyleVScroll) ? kScrollBarWidth : 0;
        window_ =
            createWindow("E2EWND", "E2E Window", style, 0, 100 - kFrameBorder,
                         100 - kFrameBorder - kFrameCaption, clientWidth + extra + 2 * kFrameBorder,
                         clientHeight + 2 * kFrameBorder + kFrameCaption, nullptr);
        showWindow(window_);
        return window_;
    }
    // Runs the message loop until `driver` (on its own thread) is done.
    void runWhile(std::function<void()> driver) {
        // The thread refers to this local, which is valid because the join at the end comes before
        // the return.
        std::atomic<bool> done{false};
        WindowHandle w = window_;
        driver_ = std::thread([&done, w, driver = std::move(driver)] {
            // A failed ASSERT inside driver returns from that lambda only, so the flag is still
            // set and the loop still ends. The flag must be set before the message is posted: in
            // the other order the loop could handle the message, find done false and block again
            // in getMessage.
            driver();
            done = true;
            postMessage(w, kMsgUser);  // wakes the loop
        });
        Message m;
        // The 60 second limit is looked at between messages, and the join still waits for the
        // driver afterwards.
        const std::uint32_t start = tickCount();
        while (!done && tickCount() - start < 60000 && getMessage(m)) dispatchMessage(m);
        driver_.join();
    }
    WindowHandle window_ = nullptr;
    std::thread driver_;
};

TEST_F(SdlWindow, ADragWithShiftAndControlIsPolledAndItsDrawingReachesTheScreen) {
    openWindow();
    DragLog log;
    g_drag = &log;
    const std::string shot = ::testing::TempDir() + "/drag-during.png";
    // Removes a picture left by an earlier run, which could otherwise satisfy the checks if taking
    // the new one failed.
    std::remove(shot.c_str());
    const std::vector<Point> path{{150, 150}, {200, 160}, {250, 170}, {300, 180}};
    runWhile([&] {
        ASSERT_FALSE(waitForXWindow("E2E Window").empty());
        sleepMs(300);
        xdo({"mousemove", "150", "150"});
        xdo({"keydown", "shift"});
        xdo({"keydown", "ctrl"});
        xdo({"mousedown", "1"});
        for (const Point& p : path) {
            xdo({"mousemove", std::to_string(p.x), std::to_string(p.y)});
            // Gives the polling loop time to see this position before the pointer moves on. The
            // check below wants every point of the path in the log.
            sleepMs(120);
        }
        // While the button is still held: what does the screen show?
        run({"import", "-window", "root", shot});
        // This point is visited after the picture was taken. Its mark must be missing there, which
        // shows that the other marks reached the screen during the drag and not after it.
        xdo({"mousemove", "350", "190"});
        sleepMs(100);
        xdo({"mouseup", "1"});
        // Keys left down would stay down in the X server and affect later tests.
        xdo({"keyup", "ctrl"});
        xdo({"keyup", "shift"});
    });
    g_drag = nullptr;

    ASSERT_FALSE(log.held.empty()) << "the polling loop never ran";
    bool bothModifiers = false;
    for (unsigned h : log.held)
        bothModifiers = bothModifiers || h == (kHeldLeftButton | kHeldShift | kHeldControl);
    EXPECT_TRUE(bothModifiers);
    // Client coordinates: the client area starts at screen (100, 100).
    for (const Point& p : path) {
        bool seen = false;
        // The screen point (150, 150) has to be logged as client point (50, 50).
        for (const Point& c : log.cursor) seen = seen || (c.x == p.x - 100 && c.y == p.y - 100);
        EXPECT_TRUE(seen) << p.x << "," << p.y;
    }
    std::string error;
    auto screen = readPng(shot, &error);
    ASSERT_TRUE(screen) << error;
    for (const Point& p : path) {
        // The picture shows the root window, so screen coordinates index it directly, with no
        // shift by 100.
        EXPECT_EQ(screen->at(p.x, p.y), toPixel(kInk))
            << "mark at " << p.x << "," << p.y << " not on screen";
    }
    EXPECT_EQ(screen->at(120, 380), 0xFFFFFFu);      // the window's own background elsewhere
    EXPECT_NE(screen->at(350, 190), toPixel(kInk));  // not drawn yet when the picture was taken
}

TEST_F(SdlWindow, ClicksKeysAndTheWheelArriveAsMessages) {
    openWindow();
    g_seen.clear();
    runWhile([&] {
        ASSERT_FALSE(waitForXWindow("E2E Window").empty());
        sleepMs(200);
        // Screen (130, 140) is client (30, 40), the position expected in lparam of the
        // right-button message.
        xdo({"mousemove", "130", "140"});
        xdo({"click", "3"});
        xdo({"key", "space"});
        xdo({"key", "KP_0"});
        // The loop stops once the driver is done, so the last events need this time to arrive and
        // be dispatched.
        sleepMs(200);
    });
    auto find = [](std::uint32_t message) {
        std::vector<Message> out;
        for (const Message& m : g_seen) {
            if (m.message == message) out.push_back(m);
        }
        return out;
    };
    const auto right = find(kMsgRightButtonDown);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].lparam, makeLParam(30, 40));
    EXPECT_EQ(find(kMsgRightButtonUp).size(), 1u);
    const auto keys = find(kMsgKeyDown);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].wparam, WParam{kKeySpace});
    EXPECT_EQ(keys[1].wparam, WParam{kKeyNumpad0});
}

TEST_F(SdlWindow, MessageBoxBlocksUntilDismissed) {
    std::atomic<bool> returned{false};
    // showMessageBox blocks the calling thread, so the box has to be found and dismissed from a
    // second one.
    std::thread dismiss([&] {
        const std::string id = waitForXWindow("ERROR");
        EXPECT_FALSE(id.empty());
        sleepMs(200);
        // The box has been up for at least 200 ms here, and the call must still be waiting.
        EXPECT_FALSE(returned.load());
        xdo({"key", "--window", id, "Return"});
    });
    showMessageBox("ERROR", "No open Wavefile");
    returned = true;
    dismiss.join();
}

TEST_F(SdlWindow, ScrollBarArrowOfARealWindowSendsLineSteps) {
    openWindow(kStyleVScroll);
    setScrollRange(window_, 0, 1000, true);
    g_seen.clear();
    runWhile([&] {
        ASSERT_FALSE(waitForXWindow("E2E Window").empty());
        sleepMs(200);
        // The pointer goes to the middle of the bar, 5 pixels above the lower end of the client
        // area at screen y 400. That is on the down arrow.
        xdo({"mousemove", std::to_string(100 + 400 + kScrollBarWidth / 2),
             std::to_string(100 + 300 - 5)});
        xdo({"click", "1"});
        sleepMs(200);
    });
    std::vector<std::uint32_t> codes;
    for (const Message& m : g_seen) {
        if (m.message == kMsgVScroll) codes.push_back(lowWord(m.wparam));
    }
    // A click held long enough may repeat the step, so the count is a lower bound and just the
    // first and last codes are fixed.
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), kScrollLineDown);
    EXPECT_EQ(codes.back(), kScrollEndScroll);
}

TEST_F(SdlWindow, DraggingTheThumbOfARealWindowTracksToTheEnd) {
    openWindow(kStyleVScroll);
    setScrollRange(window_, 0, 1000, true);
    g_seen.clear();
    const std::string x = std::to_string(100 + 400 + kScrollBarWidth / 2);
    // One bar width below the top edge skips the arrow, and half a width more lands on the thumb,
    // which rests at the top while the position is 0.
    const int thumbY = 100 + kScrollBarWidth + kScrollBarWidth / 2;
    runWhile([&] {
        ASSERT_FALSE(waitForXWindow("E2E Window").empty());
        sleepMs(200);
        xdo({"mousemove", x, std::to_string(thumbY)});
        xdo({"mousedown", "1"});
        // The steps are 40 pixels and the limit is 440, so the last y is above 400. The drag thus
        // ends below the client area, and the position must be held at the range's end, 1000.
        for (int y = thumbY; y <= 100 + 300 + 40; y += 40) {  // on past the bottom
            xdo({"mousemove", x, std::to_string(y)});
            sleepMs(40);
        }
        xdo({"mouseup", "1"});
        sleepMs(200);
    });
    std::vector<Message> scrolls;
    for (const Message& m : g_seen) {
        if (m.message == kMsgVScroll) scrolls.push_back(m);
    }
    // At least one track message, the final position and the end code. The index size() - 2 below
    // relies on this.
    ASSERT_GE(scrolls.size(), 3u);
    EXPECT_EQ(lowWord(scrolls.front().wparam), kScrollThumbTrack);
    const Message& final = scrolls[scrolls.size() - 2];
    EXPECT_EQ(lowWord(final.wparam), kScrollThumbPosition);
    EXPECT_EQ(highWord(final.wparam), 1000u);
    EXPECT_EQ(lowWord(scrolls.back().wparam), kScrollEndScroll);
}

TEST_F(SdlWindow, MessageBoxFromAnotherThreadWhileTheLoopRuns) {
    openWindow();
    std::atomic<bool> returned{false};
    runWhile([&] {
        std::thread audio([&] {  // as a device error is reported from the audio side
            showMessageBox("ERROR", "Output-Device busy", kMessageBoxTopMost);
            returned = true;
        });
        const std::string id = waitForXWindow("ERROR");
        EXPECT_FALSE(id.empty());
        sleepMs(200);
        xdo({"key", "--window", id, "Return"});
        // The box's thread must be joined before the driver returns, and this also guarantees that
        // returned is set when runWhile comes back.
        audio.join();
    });
    EXPECT_TRUE(returned.load());
}

TEST_F(SdlWindow, PopupMenuOverlayPicksAnItemWithTheMouse) {
    openWindow();
    MenuHandle menu = createPopupMenu();
    for (std::uint32_t id : {4711u, 4712u, 4713u, 4714u})
        appendMenuItem(menu, id, "Preset " + std::to_string(id));
    // Uses the same alignment, position and window as trackPopupMenu below, so the computed click
    // point fits the menu that really opens.
    const PopupMenuLayout layout = popupMenuLayout(menu, kMenuRightAlign, 400, 110, window_);
    const int itemX = (layout.screen.left + layout.screen.right) / 2;
    // Two whole items and a half below itemTop is the middle of the third item, whose id is 4713.
    const int itemY = layout.itemTop + 2 * layout.itemHeight + layout.itemHeight / 2;
    std::uint32_t chosen = 0;
    std::atomic<bool> mapped{false};
    std::atomic<bool> menuOpen{false};
    // runWhile does not fit here, because trackPopupMenu must itself hold the GUI thread while the
    // driver clicks.
    std::thread driver([&] {
        mapped = !waitForXWindow("E2E Window").empty();
        while (!menuOpen) sleepMs(10);
        sleepMs(300);  // inside trackPopupMenu by now
        xdo({"mousemove", std::to_string(itemX), std::to_string(itemY)});
        sleepMs(100);
        xdo({"click", "1"});
    });
    // Show the window first, then open the menu as a click handler would.
    const std::uint32_t start = tickCount();
    Message m;
    while (tickCount() - start < 500) {
        while (peekMessage(m)) dispatchMessage(m);
        sleepMs(10);
    }
    // Has to be set before the blocking call. The driver's 300 ms pause covers the gap until the
    // menu is up.
    menuOpen = true;
    chosen = trackPopupMenu(menu, kMenuRightAlign | kMenuReturnCommand, 400, 110, window_);
    driver.join();
    destroyMenu(menu);
    EXPECT_TRUE(mapped.load());
    EXPECT_EQ(chosen, 4713u);
}

// A folder with one wave file and one other file.
std::string makeFolder(const char* name) {
    std::string folder = ::testing::TempDir() + name;
    // The tests compare paths as strings, so symbolic links in the temporary folder are resolved
    // first. If realpath fails, the unresolved path stays. Its result comes from malloc and must
    // be freed.
    if (char* real = realpath(::testing::TempDir().c_str(), nullptr)) {
        folder = std::string(real) + "/" + name;
        free(real);
    }
    // With -p this creates the folder and its subfolder in one go, and accepts those left by an
    // earlier run.
    run({"mkdir", "-p", folder + "/sub"});
    std::ofstream(folder + "/take 1.wav") << "RIFF";
    std::ofstream(folder + "/notes.txt") << "x";
    return folder;
}

OpenFileRequest waveRequest(const std::string& folder) {
    OpenFileRequest request;
    request.title = "Open Wave";
    request.filterName = "Wave-Datei (*.wav)";
    request.pattern = "*.wav";
    request.initialFolder = folder;
    return request;
}

TEST_F(SdlWindow, DesktopChooserReturnsTheTypedPathAndEscapeCancels) {
    // A missing program gives a nonzero result from run, so the test is skipped rather than
    // failed.
    if (run({"zenity", "--version"}) != 0) GTEST_SKIP() << "zenity is not installed";
    setenv("COMPRESSOR_DEMO_FILE_CHOOSER", "zenity", 1);
    const std::string folder = makeFolder("zenity");
    const std::string file = folder + "/take 1.wav";
    for (bool cancel : {false, true}) {
        std::thread driver([&] {
            const std::string id = waitForXWindow("Open Wave", 15000);
            ASSERT_FALSE(id.empty());
            // The chooser may take a while to take keys on a busy machine: try
            // again until it has gone.
            for (int attempt = 0; attempt < 5; ++attempt) {
                sleepMs(500);
                xdo({"mousemove", "--window", id, "50", "50"});
                // With --sync xdotool waits until the window has the focus, which may not happen.
                // The timeout program ends it after 2 seconds so that the next attempt can follow.
                run({"timeout", "2", "xdotool", "windowfocus", "--sync",
                     id});  // no window manager hands out the focus
                sleepMs(100);
                if (cancel) {
                    xdo({"key", "Escape"});
                } else {
                    // Ctrl+L opens the path field of the GTK chooser. The path is passed as one
                    // argument without a shell, so the space in "take 1.wav" needs no quoting.
                    xdo({"key", "ctrl+l"});
                    xdo({"type", "--delay", "20", file});
                    sleepMs(300);
                    xdo({"key", "Return"});
                }
                if (waitForXWindowGone("Open Wave", 3000)) return;
                std::fprintf(stderr, "chooser attempt %d (%s) left it open\n", attempt,
                             cancel ? "cancel" : "choose");
            }
            ADD_FAILURE() << "the chooser did not close";
            std::string
                pid;  // end the chooser this test started, so the test fails instead of hanging
            // The output ends in a newline, which is cut off so that kill gets the bare number.
            // Once the chooser is gone, showOpenFileDialog can return and the join below is
            // reached.
            if (run({"xdotool", "getwindowpid", id}, &pid) == 0 && !pid.empty())
                run({"kill", pid.substr(0, pid.find('\n'))});
        });
        const std::optional<std::string> chosen = showOpenFileDialog(waveRequest(folder));
        driver.join();
        if (cancel) {
            EXPECT_EQ(chosen, std::nullopt);
        } else {
            EXPECT_EQ(chosen, file);
        }
    }
    unsetenv("COMPRESSOR_DEMO_FILE_CHOOSER");
}

TEST_F(SdlWindow, BuiltInChooserIsUsedWithoutADesktopChooser) {
    setenv("COMPRESSOR_DEMO_FILE_CHOOSER", "builtin", 1);
    const std::string folder = makeFolder("builtin");
    std::thread driver([&] {
        const std::string id = waitForXWindow("Open Wave");
        ASSERT_FALSE(id.empty());
        sleepMs(300);
        // The keys below name no window. While the X focus follows the pointer, they go to the
        // window beneath it.
        xdo({"mousemove", "--window", id, "200", "10"});
        // "..", "[sub]", "take 1.wav": the third entry, then open it.
        for (const char* key : {"Down", "Down", "Down", "Return"}) {
            xdo({"key", key});
            sleepMs(50);
        }
    });
    const std::optional<std::string> chosen = showOpenFileDialog(waveRequest(folder));
    driver.join();
    // Fatal on purpose of the next line: an empty optional must not be dereferenced.
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, folder + "/take 1.wav");
    unsetenv("COMPRESSOR_DEMO_FILE_CHOOSER");
}

TEST_F(SdlWindow, TermSignalAsksEveryWindowToClose) {
    openWindow();
    g_seen.clear();
    runWhile([] {
        sleepMs(200);
        // Without SDL's handler the default action of SIGTERM would end the whole test program.
        std::raise(SIGTERM);  // SDL turns it into a quit event
        sleepMs(200);
    });
    // runWhile leaves its loop as soon as the driver is done, so messages may still be queued.
    // They are dispatched for another 300 ms before g_seen is judged.
    Message m;
    for (const std::uint32_t start = tickCount(); tickCount() - start < 300;) {
        while (peekMessage(m)) dispatchMessage(m);
        sleepMs(5);
    }
    bool closed = false;
    for (const Message& m : g_seen)
        closed = closed || m.message == kMsgClose || m.message == kMsgDestroy;
    EXPECT_TRUE(closed);
    // Handling the close may already have destroyed the window. Clearing the handle keeps TearDown
    // from destroying it a second time.
    window_ = isWindow(window_) ? window_ : nullptr;
}

// Uses no fixture, since SetUp demands that SDL starts and here the start has to fail.
TEST(SdlStartup, NoDisplayIsSaidClearly) {
    setenv("DISPLAY", ":4095", 1);
    // With either of these variables set, SDL could choose a video driver that does not need the X
    // display named above.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    EXPECT_FALSE(sdl::startSdl(&error));
    EXPECT_NE(error.find("No display found"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
