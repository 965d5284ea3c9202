// demo_wnd.h: CDemoWnd, the main window "Compressor Demo": the toolbar (Open,
// Stop, Play and Info in the top strip, Bypass and Preset below), the preset
// menu, the keys, the player it owns, and the info window it opens once
// after start-up and again from Info.
//
// The Play and Stop keys show what the player answered: a refused file or a
// busy device leaves Stop pressed, and a playback that ends by itself (the
// device stalled or disappeared) releases Play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/tool_button.h"
#include "app/window.h"
#include "platform/menu.h"

namespace audio {
class CPlayer;
struct PlayerTiming;
}  // namespace audio

namespace app {

class CInfoWnd;
class CPlugWnd;

class CDemoWnd : public CWindow {
public:
    // Commands and menu items.
    enum : std::uint32_t {
        kCommandOpenInfo = 2053,
        kMenuFirstPreset = 4711,  // .. 4714, the presets 1 to 4
    };
    // Posted to the main window: a closed info window is freed; the player
    // ended a playback by itself.
    // The default file was not found: said once the windows are painted.
    enum : std::uint32_t { kUserFreeInfo = 1, kUserDefaultMissing = 2 };
    static constexpr const char* kDefaultFile = "Audio\\Compressor\\Full Mix.wav";

    explicit CDemoWnd(void* instance);
    ~CDemoWnd() override;

    bool create(platform::WindowHandle parent) override;
    LResult onDestroy(WindowHandle window, std::uint32_t message, WParam wparam,
                      LParam lparam) override;
    LResult onCommand(WindowHandle window, std::uint32_t message, WParam wparam,
                      LParam lparam) override;
    LResult onUser(WindowHandle window, std::uint32_t message, WParam wparam,
                   LParam lparam) override;
    LResult onPaint(WindowHandle window, std::uint32_t message, WParam wparam,
                    LParam lparam) override;
    LResult onKeyDown(WindowHandle window, std::uint32_t message, WParam wparam,
                      LParam lparam) override;
    LResult onLeftButtonDown(WindowHandle window, std::uint32_t message, WParam wparam,
                             LParam lparam) override;

    // Creates the player, loads the default file and starts it.
    virtual void startPlayer(void* instance, CPlugWnd* plugWindow);

    // Called by the info window while it is destroyed.
    void infoWindowClosed(CInfoWnd* closed);

    // --- for tests ---
    void setPlayerTiming(const audio::PlayerTiming& timing);
    void setDefaultFile(const std::string& path) { defaultFile = path; }
    CInfoWnd* info() const { return infoWindow; }
    audio::CPlayer* playerObject() const { return player.get(); }
    bool isPlaying() const { return playing != 0; }
    bool isBypassOn() const { return bypassOn != 0; }
    bool isPresetDown() const { return presetDown != 0; }
    platform::MenuHandle menu() const { return presetMenu; }

private:
    bool openInfoWindow();
    void reportMissingDefaultFile();
    void aimContext();
    void showPlaying();  // Play and Stop as the playing field says
    void play();
    void stop();

    CInfoWnd* infoWindow = nullptr;
    std::unique_ptr<CInfoWnd> ownedInfo;    // the open info window
    std::unique_ptr<CInfoWnd> retiredInfo;  // closed, freed by the next kUserFreeInfo
    CPlugWnd* plugWindow = nullptr;
    std::unique_ptr<audio::CPlayer> player;
    std::unique_ptr<audio::PlayerTiming> playerTiming;
    std::string defaultFile = kDefaultFile;
    bool started = false;  // startPlayer ran: the start-up succeeded
    int bypassOn = 0;
    int presetDown = 0;
    int playing = 0;
    platform::MenuHandle presetMenu = nullptr;
    std::unique_ptr<CToolButton> bypassButton, presetButton, playButton, stopButton, openButton,
        infoButton;
};

}  // namespace app
