// gui-snapshot OUT.png [OPEN.png]
// gui-snapshot --window
//
// Builds a panel with every standard widget of the toolkit on the headless
// backend, paints it and writes it to OUT.png; with OPEN.png also clicks the
// popup badge and writes the panel with the popup open. With --window the
// panel is shown in a window of the backend COMPRESSOR_DEMO_BACKEND names
// (sdl when unset) to be tried with the mouse, until the window is closed.
#include <cstdio>
#include <string>

#include "gui/painter.h"
#include "gui/panel.h"
#include "gui/popup_picture.h"
#include "platform/backend_choice/backend_choice.h"
#include "platform/headless/headless.h"
#include "platform/png_file.h"
#include "platform/window.h"
#include "snapshot_panel.h"
#include "snapshot_pictures.h"

namespace {

// Dispatches until no message is left, so painting and input have taken effect before the pixels
// are captured. A quit message ends the loop without being dispatched.
void pumpAll() {
    platform::Message msg;
    while (platform::peekMessage(msg, true)) {
        if (msg.message == platform::kMsgQuit) break;
        platform::dispatchMessage(msg);
    }
}

// Serves both the closed and the open picture. It reports its own failure to stderr, so the caller
// only has to turn false into an exit code.
bool writePanel(CPanel* panel, const std::string& path) {
    platform::Surface pixels;
    if (!platform::captureClient(panel->window(), pixels)) {
        std::fprintf(stderr, "gui-snapshot: the panel has no window\n");
        return false;
    }
    std::string error;
    if (!platform::writePng(pixels, path, &error)) {
        std::fprintf(stderr, "gui-snapshot: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// The window procedure gets no pointer to the panel, so it finds it here. It is null until the
// panel is built and again after the message loop; timer messages in those spans do nothing.
CPanel* gShownPanel = nullptr;
constexpr uintptr_t kIdleTimer = 1;

platform::LResult shownWindowProcedure(platform::WindowHandle window, uint32_t message,
                                       platform::WParam wparam, platform::LParam lparam) {
    // Each timer message gives the panel one idle() call. Every message, these two included, still
    // goes on to the default procedure.
    if (message == platform::kMsgTimer && wparam == kIdleTimer && gShownPanel) gShownPanel->idle();
    if (message == platform::kMsgDestroy) platform::postQuitMessage(0);
    return platform::defaultWindowProcedure(window, message, wparam, lparam);
}

int showInWindow() {
    std::string error;
    if (!platform::startBackendFromEnvironment(&error)) {
        std::fprintf(stderr, "gui-snapshot: %s\n", error.c_str());
        return 1;
    }
    platform::WindowClass shown;
    shown.name = "SNAPSHOTWINDOW";
    shown.procedure = &shownWindowProcedure;
    platform::registerWindowClass(shown);
    // The panel needs the full kSnapWidth by kSnapHeight inside the window, so the border is added
    // on both sides and the caption once, at the top.
    const int outerWidth = kSnapWidth + 2 * platform::kFrameBorder;
    const int outerHeight = kSnapHeight + 2 * platform::kFrameBorder + platform::kFrameCaption;
    platform::WindowHandle window = platform::createWindow(
        shown.name, "Toolkit snapshot", platform::kStyleVisible | platform::kStyleSysMenu, 0, 60,
        60, outerWidth, outerHeight, nullptr);
    if (!window) {
        std::fprintf(stderr, "gui-snapshot: cannot create a window\n");
        return 1;
    }
    SnapshotPanel s = buildSnapshotPanel(window);
    // Set before the timer starts, so the first tick already finds the panel.
    gShownPanel = s.panel;
    platform::setTimer(window, kIdleTimer, 50);
    // Returns after the quit message that shownWindowProcedure posts when the window is destroyed.
    int rc = platform::runMessageLoop();
    // Cleared before the delete so that the window procedure cannot reach a dead panel.
    gShownPanel = nullptr;
    delete s.panel;  // its window went with the main window
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--window") return showInWindow();
    // Wrong usage exits with 2; a failed window, capture, write or popup exits with 1.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr,
                     "usage: gui-snapshot OUT.png [OPEN.png]\n       gui-snapshot --window\n");
        return 2;
    }
    platform::headless::startHeadless();
    platform::WindowClass host;
    host.name = "SNAPSHOTHOST";
    host.procedure = &platform::defaultWindowProcedure;
    platform::registerWindowClass(host);
    // No frame allowance is added here, unlike in showInWindow: the window has the panel's own
    // size.
    platform::WindowHandle window = platform::createWindow(
        host.name, "gui-snapshot", platform::kStylePopup | platform::kStyleVisible, 0, 0, 0,
        kSnapWidth, kSnapHeight, nullptr);
    if (!window) {
        std::fprintf(stderr, "gui-snapshot: cannot create a window\n");
        return 1;
    }
    SnapshotPanel s = buildSnapshotPanel(window);
    pumpAll();  // the first paint
    int rc = writePanel(s.panel, argv[1]) ? 0 : 1;
    if (rc == 0 && argc == 3) {
        const CBounds badge = s.popup->bounds();
        // The middle of the badge: bounds of 480, 270, 600, 300 give the point 540, 285. The panel
        // starts at 0, 0, so widget coordinates serve as window coordinates.
        platform::Point at{(badge.left + badge.right) / 2, (badge.top + badge.bottom) / 2};
        platform::headless::pressAt(s.panel->window(), at);
        platform::headless::releaseAt(s.panel->window(), at);
        pumpAll();
        // Checked before writing, since otherwise a picture of the closed panel could be saved as
        // the open one.
        if (!s.popup->isOpen()) {
            std::fprintf(stderr, "gui-snapshot: the popup did not open\n");
            rc = 1;
        } else if (!writePanel(s.panel, argv[2])) {
            rc = 1;
        }
    }
    // Reached after write and popup failures too. The panel goes first because its parent window
    // still exists here.
    delete s.panel;
    platform::destroyWindow(window);
    return rc;
}
