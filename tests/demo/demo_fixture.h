// The demo started headless the way main() starts it, with the player's start
// delays cut to nothing and the null audio output, plus a recording editor
// (the real one when it is built) so preset loads can be seen arriving.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "app/demo_app.h"
#include "app/demo_wnd.h"
#include "app/info_wnd.h"
#include "effect/editor.h"
#include "effect/editor_factory.h"
#include "effect/effect_base.h"
#include "platform/headless/headless.h"
#include "platform/message.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "resources/embedded_resources.h"

namespace demotest {

// Keeps every parameter echo the effect sends its editor.
struct EditorEchoes {
    std::map<int, float> last;
    int chunks = 0;  // curve data pushes (parameter 15)
};
inline EditorEchoes g_echoes;

class CRecordingEditor : public CEditor {
public:
    explicit CRecordingEditor(CEffect* effect) : CEditor(effect) { effect->registerEditor(this); }
    int32_t getRect(EditorRect** out) override {
        *out = &rect;
        return 1;
    }
    int32_t open(void* window) override {
        CEditor::open(window);
        return 1;
    }
    void setParameter(int32_t index, float value) override { g_echoes.last[index] = value; }
    void setParameterData(int32_t index, const void*, int32_t, int32_t) override {
        if (index == 15) ++g_echoes.chunks;
    }
    EditorRect rect{0, 0, 312, 615};
};
inline CEditor* makeRecordingEditor(CEffect* effect, CParamSet*) {
    return new CRecordingEditor(effect);
}

// Handles everything queued; returns the quit code if the quit message came.
inline std::optional<int> pump() {
    platform::Message m;
    for (int guard = 0; guard < 100000 && platform::peekMessage(m, true); ++guard) {
        if (m.message == platform::kMsgQuit) return static_cast<int>(m.wparam);
        platform::dispatchMessage(m);
    }
    return std::nullopt;
}

class DemoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("COMPRESSOR_DEMO_AUDIO", "null", 1);
        platform::headless::startHeadless(1024, 768);
        platform::headless::setPollPacing(false);
        registerEmbeddedResources();
        installEditorFactory(&makeRecordingEditor);
        g_echoes = {};
    }
    void TearDown() override {
        app.reset();
        pump();
        installEditorFactory(nullptr);
    }
    app::DemoOptions fastOptions() const {
        app::DemoOptions o;
        o.timing.threadStartMs = 0;
        o.timing.firstStartMs = 0;
        o.timing.idlePollMs = 1;
        return o;
    }
    void start(const app::DemoOptions& options) {
        app = std::make_unique<app::CDemoApp>(nullptr, options);
        quit = pump();
    }
    void start() { start(fastOptions()); }

    app::CDemoWnd* demo() const { return app->mainWnd(); }
    platform::WindowHandle mainHandle() const { return demo()->handle(); }

    void click(platform::WindowHandle w, int x, int y) {
        platform::headless::pressAt(w, platform::Point{x, y});
        platform::headless::releaseAt(w, platform::Point{x, y});
        pump();
    }
    void key(std::uint32_t virtualKey) {
        platform::headless::keyDown(virtualKey);
        pump();
    }
    platform::Surface client(platform::WindowHandle w) const {
        platform::Surface s;
        platform::captureClient(w, s);
        return s;
    }

    std::unique_ptr<app::CDemoApp> app;
    std::optional<int> quit;
};

}  // namespace demotest
