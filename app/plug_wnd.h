#pragma once
// CPlugWnd: the demo's host side of the effect interface. It creates the
// compressor through its factory and checks it, answers the effect's host
// requests, opens the effect's editor in a child window of the main window
// at y = 47, sizes and centres the main window around it, gives the editor
// idle time every 50 ms, and gives the player the effect's processing and
// its suspend and resume.
//
// The effect may have no editor (no editor factory installed: its flags lack
// the has-editor bit); the window is then made without one and no editor
// call is sent. An editor that answers the rectangle or open request with a
// failure, or hands out an empty or oversized rectangle, makes create() fail.
//
// The plug window is the host: when it goes, it closes the editor it opened
// and then the effect.
//
// Threads: everything on the GUI thread except process() (the player's audio
// thread) and the host callback (either thread; its answers are constants).

#include <cstdint>

#include "app/window.h"
#include "audio/played_effect.h"
#include "effect/editor.h"
#include "effect/effect_descriptor.h"

namespace app {

using EffectFactory = EffectDescriptor* (*)(HostCallback host);

class CPlugWnd : public CWindow, public audio::CPlayedEffect {
public:
    // The editor's offset in the main window's client area, and the main
    // window's frame around the editor.
    static constexpr int kEditorTop = 47;
    static constexpr int kFrameExtraWidth = 10;
    static constexpr int kFrameExtraHeight = 75;
    static constexpr int kIdleTimerId = 1;
    static constexpr unsigned kIdlePeriodMs = 50;
    static constexpr int kMaxEditorSide = 4096;

    explicit CPlugWnd(void* instance);
    // Closes the editor and the effect (the player must be gone by then).
    ~CPlugWnd() override;

    // Creates and checks the effect, selects program 0 and resumes it.
    bool loadEffect();
    bool create(WindowHandle parent) override;
    LResult onTimer(WindowHandle window, std::uint32_t message, WParam wparam,
                    LParam lparam) override;

    // --- for the player ---
    EffectDescriptor* effectDescriptor() const override { return descriptor; }
    int process(float** inputs, float** outputs, std::int32_t frames) override;
    void resume() override;
    void suspend() override;

    // The demo's answers to the effect's requests.
    static std::int32_t demoHostCallback(EffectDescriptor* descriptor, std::int32_t opcode,
                                         std::int32_t index, std::int32_t value, void* ptr,
                                         float opt);

    bool isEffectLoaded() const { return effectLoaded != 0; }
    bool hasEditor() const { return editorOpen; }
    const EditorRect* editorRectangle() const { return editorRect; }
    WindowHandle mainWindow() const { return parentWindow; }

    // Another factory or host callback (tests; before loadEffect).
    void setFactory(EffectFactory f) { factory = f; }
    void setHostCallback(HostCallback callback) { hostCallback = callback; }

private:
    std::int32_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::int32_t value = 0,
                          void* ptr = nullptr, float opt = 0.0f) const;
    bool openEditor();
    void closeEffect();

    WindowHandle parentWindow = nullptr;
    std::int32_t effectLoaded = 0;
    EditorRect* editorRect = nullptr;
    EffectDescriptor* descriptor = nullptr;
    EffectFactory factory = nullptr;
    HostCallback hostCallback = nullptr;
    bool editorOpen = false;
};

}  // namespace app
