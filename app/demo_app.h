// demo_app.h: CAppBase (the message loop) and CDemoApp, which builds the demo:
// the main window, the plug window with the compressor and its editor, and,
// when both are there, the player.
#pragma once

#include <memory>

#include "app/plug_wnd.h"
#include "app/window.h"
#include "audio/player.h"

namespace app {

class CDemoWnd;

// What tests change about the start-up; the program uses the defaults.
struct DemoOptions {
    audio::PlayerTiming timing;
    const char* defaultFile = nullptr;  // null: "Audio\\Compressor\\Full Mix.wav"
    EffectFactory factory = nullptr;    // null: the compressor's own
};

class CAppBase {
public:
    explicit CAppBase(void* inst) : instance(inst) {}
    virtual ~CAppBase() = default;
    // Gets and dispatches messages until the quit message; returns its code.
    virtual int run();

protected:
    void* instance;
};

class CDemoApp : public CAppBase {
public:
    // Exit code of a start-up whose effect or editor window failed.
    static constexpr int kStartFailed = 4711;

    explicit CDemoApp(void* instance, const DemoOptions& options = DemoOptions());
    ~CDemoApp() override;

    CDemoWnd* mainWnd() const { return mainWindow.get(); }
    CPlugWnd* plugWnd() const { return plugWindow.get(); }
    bool started() const { return started_; }

private:
    // The plug window is a child of the main window: it goes first.
    std::unique_ptr<CDemoWnd> mainWindow;
    std::unique_ptr<CPlugWnd> plugWindow;
    bool started_ = false;
};

}  // namespace app
