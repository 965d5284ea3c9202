/*
 * Hosts one effect: loadEffect() creates and checks it, create() opens its editor in a child
 * window and fits the parent window around it, and a timer then gives the editor idle time.
 * loadEffect() has to come first, because create() reads the descriptor's flags to learn whether
 * there is an editor. The player reaches the effect through process(), resume() and suspend(), and
 * the destructor closes the editor and then the effect.
 */
#include "app/plug_wnd.h"

#include "platform/clock.h"
#include "platform/window.h"

namespace app {

CPlugWnd::CPlugWnd(void* moduleInstance)
    : CWindow(moduleInstance), factory(&createEffect), hostCallback(&demoHostCallback) {}

CPlugWnd::~CPlugWnd() {
    // The timer stops first, so no further idle request is due for an editor about to close.
    if (window) platform::killTimer(window, kIdleTimerId);
    closeEffect();
}

void CPlugWnd::closeEffect() {
    if (!descriptor) return;
    // The host's last duty: close the editor it opened, then the effect,
    // whose entry destroys it with the close request.
    if (editorOpen) dispatch(EFFECT_EDITOR_CLOSE);
    editorOpen = false;
    editorRect = nullptr;
    // descriptor is cleared before the close request, which destroys the effect: dispatch() and
    // process() then find null rather than a freed object, and a second closeEffect() returns at
    // once.
    EffectDescriptor* d = descriptor;
    descriptor = nullptr;
    effectLoaded = 0;
    d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
}

std::int32_t CPlugWnd::demoHostCallback(EffectDescriptor*, std::int32_t opcode, std::int32_t index,
                                        std::int32_t, void*, float) {
    // The answers use no object state, so the effect may already ask from inside factory(), before
    // descriptor is set. Pins 0 and 1 answer 0, the others 1.
    switch (opcode) {
        case HOST_OPCODE_PARAMETER_CHANGED: return 0;
        case HOST_OPCODE_VERSION: return 2;
        case HOST_OPCODE_CURRENT_ID: return EFFECT_FOURCC('T', 'E', 'S', 'T');
        case HOST_OPCODE_IDLE: platform::sleepMs(5); return 0;
        case HOST_OPCODE_PIN_CONNECTED: return (index == 0 || index == 1) ? 0 : 1;
        default: return 0;
    }
}

std::int32_t CPlugWnd::dispatch(std::int32_t opcode, std::int32_t index, std::int32_t value,
                                void* ptr, float opt) const {
    if (!descriptor || !descriptor->dispatch) return 0;
    return descriptor->dispatch(descriptor, opcode, index, value, ptr, opt);
}

bool CPlugWnd::loadEffect() {
    // Resources are embedded in the program, and the editor's panel class is
    // named by the toolkit itself: no module instance is handed on here.
    if (!factory) return false;
    EffectDescriptor* d = factory(hostCallback);
    if (!d || !d->dispatch) return false;
    if (d->magic != EFFECT_MAGIC) {
        d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);  // destroys it
        return false;
    }
    if (d->dispatch(d, EFFECT_IDENTIFY, 0, 0, nullptr, 0.0f) != EFFECT_IDENTIFICATION) return false;
    d->dispatch(d, EFFECT_SET_PROGRAM, 0, 0, nullptr, 0.0f);
    d->dispatch(d, EFFECT_SUSPEND_RESUME, 0, 1, nullptr, 0.0f);
    // Stored only after the checks have passed, so a failed load leaves descriptor null; until
    // here the requests go through d.
    descriptor = d;
    effectLoaded = 1;
    return true;
}

bool CPlugWnd::openEditor() {
    EditorRect* rect = nullptr;
    if (dispatch(EFFECT_EDITOR_GET_RECT, 0, 0, &rect) != 1 || !rect) return false;
    if (dispatch(EFFECT_EDITOR_OPEN, 0, 0, window) == 0) return false;
    // The editor fills its rectangle when it opens.
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    // The editor is already open at this point, so a refused rectangle has to close it here:
    // editorOpen is still false, and closeEffect() would skip it.
    if (width <= 0 || height <= 0 || rect->right > kMaxEditorSide ||
        rect->bottom > kMaxEditorSide) {
        dispatch(EFFECT_EDITOR_CLOSE);
        return false;
    }
    editorRect = rect;
    editorOpen = true;
    return true;
}

bool CPlugWnd::create(WindowHandle parentHandle) {
    parentWindow = parentHandle;
    parent = parentHandle;
    if (!platform::isWindowClassRegistered("CPLUGWND")) {
        platform::WindowClass windowClass;
        windowClass.name = "CPLUGWND";
        windowClass.procedure = &CWindow::windowProcedure;
        windowClass.style = platform::kClassOwnContext;
        windowClass.background = 0x000000;  // the black stock brush
        platform::registerWindowClass(windowClass);
    }
    const WindowHandle created = platform::createWindow(
        "CPLUGWND", "",
        platform::kStyleChild | platform::kStyleClipSiblings | platform::kStyleClipChildren, 0, 0,
        0, 0, 0, parentHandle);
    if (!created) return false;
    attach(created);

    const bool wantsEditor = descriptor && (descriptor->flags & EFFECT_FLAG_HAS_EDITOR);
    if (wantsEditor && !openEditor()) {
        // Clearing window and dc as well keeps the destructor from using the destroyed window's
        // handle.
        platform::destroyWindow(created);
        window = nullptr;
        dc = nullptr;
        return false;
    }
    dispatch(20);  // answered with 0 by the compressor; kept for other effects

    const int width = editorRect ? editorRect->right : 0;
    const int height = editorRect ? editorRect->bottom : 0;
    platform::moveWindow(window, 0, kEditorTop, width, height, false);
    platform::showWindow(window, platform::kShowNormal);
    // The main window's outer frame around the editor and the toolbar,
    // centred on the screen (divisions truncate toward zero).
    const int x = (platform::screenWidth() - width) / 2 - kFrameExtraWidth;
    // For a 640 by 400 editor on a 1920 by 1080 screen, x = 640 - 10 = 630 and y = 340 - 64 = 276;
    // the main window becomes 650 by 475.
    const int y = (platform::screenHeight() - height) / 2 - 64;
    platform::moveWindow(parentHandle, x, y, width + kFrameExtraWidth, height + kFrameExtraHeight,
                         false);
    platform::setTimer(window, kIdleTimerId, kIdlePeriodMs);
    return true;
}

CWindow::LResult CPlugWnd::onTimer(WindowHandle, std::uint32_t, WParam, LParam) {
    if (editorOpen) dispatch(EFFECT_EDITOR_IDLE);
    return 0;
}

int CPlugWnd::process(float** inputs, float** outputs, std::int32_t frames) {
    // Runs on the audio thread, so the player must be gone before closeEffect() clears descriptor.
    // Without an effect or its processing entry, outputs stay untouched and the answer is still 1.
    if (descriptor && descriptor->processOverwrite)
        descriptor->processOverwrite(descriptor, inputs, outputs, frames);
    return 1;
}

void CPlugWnd::resume() { dispatch(EFFECT_SUSPEND_RESUME, 0, 1); }
void CPlugWnd::suspend() { dispatch(EFFECT_SUSPEND_RESUME, 0, 0); }

}  // namespace app
