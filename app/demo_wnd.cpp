// demo_wnd.cpp: the main window.
//
// Sections: construction and creation; paint; mouse and keys; commands and
// notifications; the player.
#include "app/demo_wnd.h"

#include <filesystem>
#include <string>

#include "app/info_wnd.h"
#include "app/plug_wnd.h"
#include "audio/audio_paths.h"
#include "audio/player.h"
#include "effect/factory_presets.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "resources/demo_resource_ids.h"

namespace app {

namespace {

using namespace demo_resources;

struct ButtonPlace {
    int x, y, width, height, bitmap, pressedOffset;
};
constexpr ButtonPlace kOpen{5, 4, kKeyWidth, kKeyHeight, kOpenBitmap, kKeyHeight};
constexpr ButtonPlace kStop{83, 4, kKeyWidth, kKeyHeight, kStopBitmap, kKeyHeight};
constexpr ButtonPlace kPlay{109, 4, kKeyWidth, kKeyHeight, kPlayBitmap, kKeyHeight};
constexpr ButtonPlace kInfo{587, 4, kKeyWidth, kKeyHeight, kInfoBitmap, kKeyHeight};
constexpr ButtonPlace kBypass{1, 32, kSwitchWidth, kSwitchHeight, kBypassBitmap, kSwitchHeight};
constexpr ButtonPlace kPreset{579, 32, kSwitchWidth, kSwitchHeight, kPresetBitmap, kSwitchHeight};

constexpr platform::Point kPresetMenuCorner{613, 46};  // the menu's top right, client pixels

std::unique_ptr<CToolButton> makeButton(const ButtonPlace& b, platform::DrawContext* target) {
    return std::make_unique<CToolButton>(
        b.x, b.y, b.width, b.height, platform::findBitmap(b.bitmap), target, 0, 0, b.pressedOffset);
}

}  // namespace

// --- construction and creation -------------------------------------------------

CDemoWnd::CDemoWnd(void* inst) : CWindow(inst) {}

// The player goes first because it plays through the plug window's effect and notifies this
// window. The info window follows while this object is still whole; its destructor clears its
// owner before destroying the window, so infoWindowClosed() is not called back from here.
CDemoWnd::~CDemoWnd() {
    player.reset();
    ownedInfo.reset();  // destroys the info window, if still open
    retiredInfo.reset();
    if (presetMenu) platform::destroyMenu(presetMenu);
}

// Makes the window and its fixed parts but no player; until startPlayer() runs, player is null and
// the handlers check for that. The window starts with size 0, and CPlugWnd::create() sizes it
// around the editor later. False means that no window was created.
bool CDemoWnd::create(platform::WindowHandle parentWindow) {
    parent = parentWindow;
    if (!platform::isWindowClassRegistered("CDEMOWND")) {
        platform::WindowClass wc;
        wc.name = "CDEMOWND";
        wc.procedure = &CWindow::windowProcedure;
        wc.style = platform::kClassOwnContext;
        wc.background = 0x000000;  // black below the toolbar strip
        wc.largeIconId = kLargeIcon;
        wc.smallIconId = kSmallIcon;
        platform::registerWindowClass(wc);
    }
    // Preset n gets the id kMenuFirstPreset + n - 1, so preset 3 is 4713; onCommand() turns it
    // back into n. The menu outlives a failed window creation, and a second create() reuses it.
    if (!presetMenu) {
        presetMenu = platform::createPopupMenu();
        for (int n = 1; n <= kFactoryPresetCount; ++n)
            platform::appendMenuItem(presetMenu, kMenuFirstPreset + n - 1, factoryPresetName(n));
    }
    attach(platform::createWindow(
        "CDEMOWND", "Compressor Demo",
        platform::kStyleClipChildren | platform::kStyleClipSiblings | platform::kStyleSysMenu,
        0x40300, 0, 0, 0, 0, parentWindow));
    if (!window) return false;

    bypassOn = presetDown = playing = 0;
    bypassButton = makeButton(kBypass, dc);
    presetButton = makeButton(kPreset, dc);
    playButton = makeButton(kPlay, dc);
    stopButton = makeButton(kStop, dc);
    openButton = makeButton(kOpen, dc);
    infoButton = makeButton(kInfo, dc);

    // Posted, not called: the command is handled once the message loop runs, when startPlayer()
    // has had its chance to set started.
    platform::postMessage(window, platform::kMsgCommand, kCommandOpenInfo, 0);
    return true;
}

// --- paint ------------------------------------------------------------------------

void CDemoWnd::aimContext() {
    // The window's own context keeps the clip of the moment it was aimed
    // (creation, at size 0); the buttons share it.
    if (window) platform::getDC(window);
}

// Draws exactly one of the two keys pressed, from the playing field alone, so callers set playing
// first. Both buttons must exist, which means create() has succeeded.
void CDemoWnd::showPlaying() {
    playButton->draw(playing != 0);
    stopButton->draw(playing == 0);
}

CDemoWnd::LResult CDemoWnd::onPaint(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) {
    // With nothing to repaint it ends here. Otherwise the area is validated before drawing, so the
    // default procedure at the end finds no pending area.
    if (!platform::getUpdateRect(w, nullptr)) return 0;
    platform::validateRect(w, nullptr);
    aimContext();
    if (dc) {
        if (const platform::Surface* strip = platform::findBitmap(kToolbarBitmap))
            dc->copyFrom(*strip, platform::Point{0, 0}, {kToolbarWidth, kToolbarHeight},
                         platform::Point{0, 0});
        bypassButton->draw(bypassOn != 0);
        showPlaying();
        openButton->draw(false);
        infoButton->draw(false);
        presetButton->draw(presetDown != 0);
    }
    return platform::defaultWindowProcedure(w, m, wp, lp);
}

// --- mouse and keys ------------------------------------------------------------------

CDemoWnd::LResult CDemoWnd::onLeftButtonDown(WindowHandle, std::uint32_t, WParam, LParam lp) {
    // The position arrives packed, x in the low word and y in the high word: 0x0004006D is x =
    // 109, y = 4, the top left corner of Play.
    const auto packed = static_cast<std::uintptr_t>(lp);
    const int x = static_cast<int>(platform::lowWord(packed));
    const int y = static_cast<int>(platform::highWord(packed));
    aimContext();

    if (bypassButton->hitTest(x, y)) {
        bypassOn = bypassOn ? 0 : 1;
        bypassButton->draw(bypassOn != 0);
        if (player) player->setBypass(bypassOn != 0);
    }
    if (openButton->hitTest(x, y)) {
        openButton->draw(true);
        if (player) {
            const bool opened = player->openWithDialog();
            // A refused file has stopped the old one: show what the player says.
            playing = opened || player->isPlaying() ? 1 : 0;
            showPlaying();
        }
        openButton->draw(false);
    }
    if (infoButton->hitTest(x, y)) {
        if (!infoWindow)
            openInfoWindow();
        else
            platform::bringWindowToTop(infoWindow->handle());
    }
    if (playButton->hitTest(x, y) && !playing) play();
    if (stopButton->hitTest(x, y) && playing) stop();
    if (presetButton->hitTest(x, y)) {
        // presetDown is 1 only while trackPopupMenu() below is running, so this branch takes a
        // click that arrives during that call and releases the key.
        if (presetDown) {
            presetDown = 0;
            presetButton->draw(false);
        } else {
            presetDown = 1;
            presetButton->draw(true);
            // The menu needs screen pixels, so clientToScreen() converts the corner in place; with
            // kMenuRightAlign the menu extends to the left of it. A chosen item comes back to this
            // window as a command for onCommand().
            platform::Point corner = kPresetMenuCorner;
            platform::clientToScreen(window, corner);
            platform::trackPopupMenu(presetMenu, platform::kMenuRightAlign, corner.x, corner.y,
                                     window);
            // A menu closed without a choice sends no command, so the key is released here as
            // well. The repaint is forced at once and redraws the whole toolbar, with Preset now
            // up.
            presetDown = 0;
            platform::invalidateRect(window, nullptr, false);
            platform::updateWindow(window);
        }
    }
    return 0;
}

// Return only starts, numpad 0 only stops and Space toggles; the playing tests keep Return from
// starting a running playback again.
CDemoWnd::LResult CDemoWnd::onKeyDown(WindowHandle, std::uint32_t, WParam wp, LParam) {
    aimContext();
    switch (static_cast<std::uint32_t>(wp)) {
        case platform::kKeyReturn:
            if (!playing) play();
            break;
        case platform::kKeySpace:
            if (playing)
                stop();
            else
                play();
            break;
        case platform::kKeyNumpad0:
            if (playing) stop();
            break;
        default: break;
    }
    return 0;
}

// --- commands and notifications --------------------------------------------------------

bool CDemoWnd::openInfoWindow() {
    // The new window stays in a local until create() succeeds, so a failure frees it and leaves
    // infoWindow null.
    auto created = std::make_unique<CInfoWnd>(instance, this);
    if (!created->create(nullptr)) return false;  // Info stays usable: the next click tries again
    infoWindow = created.get();
    ownedInfo = std::move(created);
    platform::showWindow(infoWindow->handle(), platform::kShowNormal);
    return true;
}

// Runs inside CInfoWnd::onDestroy(). Clearing infoWindow at once lets Info open a new window
// before the old object is freed. Ownership moves to retiredInfo, which onUser() empties, or the
// destructor when this window is already gone and nothing can be posted.
void CDemoWnd::infoWindowClosed(CInfoWnd* closed) {
    if (closed != infoWindow) return;
    infoWindow = nullptr;
    // Still inside the closed window's own handler: free it from the queue.
    retiredInfo = std::move(ownedInfo);
    if (window) platform::postMessage(window, platform::kMsgUser, kUserFreeInfo, 0);
}

CDemoWnd::LResult CDemoWnd::onCommand(WindowHandle, std::uint32_t, WParam wp, LParam) {
    const std::uint32_t command = platform::lowWord(wp);
    if (command == kCommandOpenInfo) {
        // Posted at creation; runs before the quit message of a failed
        // start-up, which must neither open the info window nor raise the
        // main window.
        if (!started || infoWindow) return 0;
        if (openInfoWindow()) platform::bringWindowToTop(window);
    } else if (command >= kMenuFirstPreset && command < kMenuFirstPreset + kFactoryPresetCount) {
        presetDown = 0;
        presetButton->draw(false);
        // The id gives the preset number back: 4713 - 4711 + 1 = 3.
        const ProgramChunk* chunk = factoryPreset(static_cast<int>(command - kMenuFirstPreset + 1));
        if (player && chunk) player->setChunk(chunk, static_cast<std::int32_t>(sizeof *chunk));
    }
    return 0;
}

CDemoWnd::LResult CDemoWnd::onUser(WindowHandle, std::uint32_t, WParam wp, LParam) {
    if (wp == kUserFreeInfo) retiredInfo.reset();
    if (wp == kUserDefaultMissing) reportMissingDefaultFile();
    // The player's end notification, or any user message: asking is cheap
    // and says yes only once per ended playback.
    if (player && player->checkEnded()) {
        aimContext();
        playing = 0;
        showPlaying();
    }
    return 0;
}

// Ends playback while the effect still exists, then clears window and dc so that later calls to
// aimContext() and infoWindowClosed() leave the destroyed window alone. The quit message makes
// run() return 0.
CDemoWnd::LResult CDemoWnd::onDestroy(WindowHandle, std::uint32_t, WParam, LParam) {
    if (player) {
        player->stop();
        player.reset();
    }
    window = nullptr;
    dc = nullptr;
    platform::postQuitMessage(0);
    return 0;
}

// --- the player --------------------------------------------------------------------------

void CDemoWnd::setPlayerTiming(const audio::PlayerTiming& timing) {
    // Kept behind a pointer because the header only forward-declares PlayerTiming. It is read
    // once, when startPlayer() makes the player, so a later call does not affect that player.
    playerTiming = std::make_unique<audio::PlayerTiming>(timing);
}

void CDemoWnd::play() {
    if (!player) return;
    playing = player->play() ? 1 : 0;
    showPlaying();
}

void CDemoWnd::stop() {
    if (!player) return;
    player->stop();
    playing = 0;
    showPlaying();
}

void CDemoWnd::reportMissingDefaultFile() {
    platform::paintPendingWindows();
    const std::string text = "Default file not found: " + audio::toLocalPath(defaultFile) +
                             "\nLooked in:\n" + audio::describeDemoSearch(defaultFile);
    platform::showMessageBox("ERROR", text.c_str());
}

void CDemoWnd::startPlayer(void*, CPlugWnd* plug) {
    plugWindow = plug;
    player = std::make_unique<audio::CPlayer>(plug,
                                              playerTiming ? *playerTiming : audio::PlayerTiming());
    player->setEndNotification(window, platform::kMsgUser);
    started = true;

    // The reader says nothing about a file that is not there at all: say it
    // here, once the message loop runs: after the info window opened (its
    // command was posted first) and over painted windows.
    const std::string resolved = audio::findDemoPath(defaultFile);
    std::error_code error;
    // With the error_code overload, a path that cannot be examined gives false instead of an
    // exception, so it is reported like a missing file.
    if (!std::filesystem::is_regular_file(resolved, error)) {
        platform::postMessage(window, platform::kMsgUser, kUserDefaultMissing, 0);
        playing = 0;
    } else {
        playing = player->loadFile(defaultFile.c_str()) ? 1 : 0;
    }
    showPlaying();
}

}  // namespace app
