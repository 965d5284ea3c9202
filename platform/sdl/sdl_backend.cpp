// The SDL2 backend: one SDL window per visible top-level window (its client
// area plus scroll bar; the window manager draws the frame), pixels shown
// through the window surface, events turned into the window system's input.
//
// Contents: helpers, windows, presenting, events and input, boxes and dialogs, window events,
// start-up.

#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/display_scale.h"
#include "platform/file_chooser.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/sdl/desktop_chooser.h"
#include "platform/sdl/display_dpi.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace platform::sdl {

// ---- helpers ------------------------------------------------------------------------------------

namespace {

unsigned heldFrom(std::uint32_t buttons, SDL_Keymod mods) {
    unsigned held = 0;
    if (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) held |= kHeldLeftButton;
    if (buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) held |= kHeldMiddleButton;
    if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) held |= kHeldRightButton;
    if (mods & KMOD_SHIFT) held |= kHeldShift;
    if (mods & KMOD_CTRL) held |= kHeldControl;
    if (mods & KMOD_ALT) held |= kHeldAlt;
    return held;
}

unsigned buttonBit(std::uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return kHeldLeftButton;
        case SDL_BUTTON_RIGHT: return kHeldRightButton;
        case SDL_BUTTON_MIDDLE: return kHeldMiddleButton;
        default: return 0;
    }
}

SDL_threadID gStartThread = 0;  // the thread that started the backend

void showSdlBox(const char* caption, const char* text, unsigned) {
    const bool error = caption && std::strcmp(caption, "ERROR") == 0;
    if (SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION,
                                 caption ? caption : "", text ? text : "", nullptr) != 0) {
        // No way to show it: the message must not be lost.
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    }
    // SDL keeps per-thread data for the box and frees it only for threads it
    // made itself (and for the starting thread when it quits): an audio
    // thread that reports an error would leave it behind.
    if (SDL_ThreadID() != gStartThread) SDL_TLSCleanup();
}

// ---- windows ------------------------------------------------------------------------------------

class SdlBackend final : public Backend {
public:
    SdlBackend() : wakeEvent_(SDL_RegisterEvents(1)) {}
    ~SdlBackend() override {
        for (auto& [w, native] : natives_) {
            if (native.window) SDL_DestroyWindow(native.window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* name() const override { return "sdl"; }

    // The window system's screen is logical: the display's pixels over the
    // scale. Native windows are placed and sized in device pixels.
    int screenWidth() const override {
        SDL_Rect r;
        return SDL_GetDisplayBounds(0, &r) == 0 ? toLogical(r.w, scale_) : 1024;
    }
    int screenHeight() const override {
        SDL_Rect r;
        return SDL_GetDisplayBounds(0, &r) == 0 ? toLogical(r.h, scale_) : 768;
    }

    void windowCreated(WindowHandle w) override { natives_[w]; }
    void windowDestroyed(WindowHandle w) override {
        auto it = natives_.find(w);
        if (it == natives_.end()) return;
        if (it->second.window) {
            byId_.erase(SDL_GetWindowID(it->second.window));
            SDL_DestroyWindow(it->second.window);
        }
        natives_.erase(it);
        if (raised_ == w) raised_ = nullptr;
    }

    void windowChanged(WindowHandle w) override {
        Native& n = natives_[w];
        const Rect content = toDevice(windowContentRect(w), scale_);
        const bool wanted = isWindowVisible(w) && content.width() > 0 && content.height() > 0;
        if (!wanted) {
            if (n.window && n.shown) SDL_HideWindow(n.window);
            n.shown = false;
            return;
        }
        if (!n.window) {
            n.window = SDL_CreateWindow(windowTitle(w).c_str(), content.left, content.top,
                                        content.width(), content.height(), SDL_WINDOW_HIDDEN);
            if (!n.window) return;
            byId_[SDL_GetWindowID(n.window)] = w;
            n.title = windowTitle(w);
            n.placed = content;
            setIcon(w, n.window);
        }
        if (n.placed.width() != content.width() || n.placed.height() != content.height()) {
            SDL_SetWindowSize(n.window, content.width(), content.height());
        }
        if (n.placed.left != content.left || n.placed.top != content.top) {
            SDL_SetWindowPosition(n.window, content.left, content.top);
        }
        n.placed = content;
        if (n.title != windowTitle(w)) {
            n.title = windowTitle(w);
            SDL_SetWindowTitle(n.window, n.title.c_str());
        }
        if (!n.shown) {
            SDL_ShowWindow(n.window);
            n.shown = true;
            n.exposed = true;
        }
        // Raise when the window became the top of the z-order.
        WindowHandle top = nullptr;
        forEachTopLevel(
            [](WindowHandle h, void* out) {
                if (isWindowVisible(h)) *static_cast<WindowHandle*>(out) = h;
            },
            &top);
        if (top == w && raised_ != w) {
            SDL_RaiseWindow(n.window);
            raised_ = w;
        }
    }

    // ---- presenting -----------------------------------------------------------------------------

    void present(WindowHandle w, const Surface& pixels) override {
        auto it = natives_.find(w);
        if (it == natives_.end() || !it->second.window || !it->second.shown) return;
        // Windows are marked changed whenever someone may have drawn; most
        // idle passes draw nothing, and the X server need not hear of them.
        Native& n = it->second;
        const std::size_t count =
            static_cast<std::size_t>(pixels.width()) * static_cast<std::size_t>(pixels.height());
        if (!n.exposed && n.shownWidth == pixels.width() && n.lastShown.size() == count &&
            std::equal(n.lastShown.begin(), n.lastShown.end(), pixels.data())) {
            return;
        }
        n.lastShown.assign(pixels.data(), pixels.data() + count);
        n.shownWidth = pixels.width();
        n.exposed = false;
        SDL_Surface* target = SDL_GetWindowSurface(it->second.window);
        if (!target) return;
        const int width = std::min(target->w, pixels.width());
        const int height = std::min(target->h, pixels.height());
        if (width <= 0 || height <= 0) return;
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, pixels.data(),
                          pixels.width() * static_cast<int>(sizeof(Pixel)), target->format->format,
                          target->pixels, target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        SDL_UpdateWindowSurface(it->second.window);
    }

    // ---- events and input -----------------------------------------------------------------------

    void pump() override {
        SDL_Event e;
        bool moved = false;
        Point lastMove{};
        unsigned lastHeld = 0;
        while (SDL_PollEvent(&e)) {
            if (e.type == wakeEvent_) continue;
            switch (e.type) {
                case SDL_QUIT: postCloseAll(); break;  // SIGTERM: as if the windows were closed
                case SDL_WINDOWEVENT: windowEvent(e.window); break;
                case SDL_MOUSEMOTION:
                    moved = true;  // only the last position of a burst matters
                    lastMove = screenPoint(e.motion.windowID, e.motion.x, e.motion.y);
                    lastHeld = heldFrom(e.motion.state, SDL_GetModState());
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (moved) {
                        postMouseMove(lastMove, lastHeld);
                        moved = false;
                    }
                    const unsigned bit = buttonBit(e.button.button);
                    if (!bit) break;
                    int x = 0, y = 0;
                    const unsigned held = heldFrom(SDL_GetMouseState(&x, &y), SDL_GetModState());
                    const unsigned after =
                        e.type == SDL_MOUSEBUTTONDOWN ? (held | bit) : (held & ~bit);
                    postMouseButton(screenPoint(e.button.windowID, e.button.x, e.button.y), bit,
                                    e.type == SDL_MOUSEBUTTONDOWN, after);
                    break;
                }
                case SDL_MOUSEWHEEL: {
                    int x = 0, y = 0;
                    SDL_GetMouseState(&x, &y);
                    const int delta =
                        (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) *
                        120;
                    if (delta)
                        postMouseWheel(screenPoint(e.wheel.windowID, x, y), delta,
                                       heldFrom(0, SDL_GetModState()));
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (const std::uint32_t vk = virtualKey(e.key.keysym.sym))
                        postKey(vk, e.type == SDL_KEYDOWN);
                    break;
                default: break;
            }
        }
        if (moved) postMouseMove(lastMove, lastHeld);
    }

    void waitForEvents(int timeoutMs) override {
        if (timeoutMs < 0) {
            SDL_WaitEvent(nullptr);
        } else {
            SDL_WaitEventTimeout(nullptr, timeoutMs);
        }
    }

    void wake() override {
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e);
    }

    // Coordinates relative to the window that has the mouse (SDL captures it
    // while a button is held, so they stay right outside the window too).
    InputState input(bool) override {
        InputState state;
        int x = 0, y = 0;
        std::uint32_t buttons = 0;
        SDL_Window* focus = SDL_GetMouseFocus();
        if (focus) {
            buttons = SDL_GetMouseState(&x, &y);
            state.cursor = screenPoint(SDL_GetWindowID(focus), x, y);
        } else {
            buttons = SDL_GetGlobalMouseState(&x, &y);
            state.cursor = toLogical(Point{x, y}, scale_);
        }
        state.held = heldFrom(buttons, SDL_GetModState());
        return state;
    }

    // ---- boxes and dialogs ----------------------------------------------------------------------

    void showMessageBox(const char* caption, const char* text, unsigned style) override {
        showSdlBox(caption, text, style);
    }

    std::optional<std::string> openFileDialog(const OpenFileRequest& request) override {
        const ChooserResult result = runDesktopChooser(request, [this] { keepShowing(); });
        switch (result.outcome) {
            case ChooserOutcome::Chosen: return result.path;
            case ChooserOutcome::Cancelled: return std::nullopt;
            case ChooserOutcome::Unavailable: break;
        }
        return runBuiltInFileChooser(request);
    }

private:
    struct Native {
        SDL_Window* window = nullptr;
        bool shown = false;
        Rect placed;
        std::string title;
        std::vector<Pixel>
            lastShown;  // what the screen shows, to skip presents that change nothing
        int shownWidth = 0;
        bool exposed = true;
    };

    // ---- window events --------------------------------------------------------------------------

    // Window coordinates -> screen coordinates through our own record of where
    // the window is (kept in step with the window manager's moves on X11; on
    // Wayland, where no program learns its global position, it stays where we
    // put it, which keeps the mapping consistent).
    Point screenPoint(std::uint32_t windowId, int x, int y) const {
        auto it = byId_.find(windowId);
        if (it == byId_.end()) return toLogical(Point{x, y}, scale_);
        return screenFromContentDevice(windowContentRect(it->second), Point{x, y}, scale_);
    }

    void windowEvent(const SDL_WindowEvent& e) {
        auto it = byId_.find(e.windowID);
        if (it == byId_.end()) return;
        WindowHandle w = it->second;
        switch (e.event) {
            case SDL_WINDOWEVENT_CLOSE: postCloseRequest(w); break;
            case SDL_WINDOWEVENT_MOVED: {
                nativeWindowMoved(w, toLogical(Point{e.data1, e.data2}, scale_));
                Native& n = natives_[w];
                n.placed = toDevice(windowContentRect(w), scale_);
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_GAINED: nativeWindowFocused(w); break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_SHOWN:
                natives_[w].exposed = true;
                nativeWindowExposed(w);
                break;
            default: break;
        }
    }

    // While a desktop chooser runs: show our windows again when they are
    // uncovered, and drop the input meant for them (the dialog is modal).
    void keepShowing() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT) {
                auto it = byId_.find(e.window.windowID);
                if (it != byId_.end() && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                    natives_[it->second].exposed = true;
                    nativeWindowExposed(it->second);
                }
            } else if (e.type == SDL_QUIT) {
                postCloseAll();
            }
        }
        pumpEvents();
    }

    void setIcon(WindowHandle w, SDL_Window* native) {
        const Surface* icon = nullptr;
        const WindowClass& info = w->windowClass->info;
        for (int id : {info.largeIconId, info.smallIconId}) {
            if (id && (icon = findIcon(id))) break;
        }
        if (!icon) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<Pixel*>(icon->data()), icon->width(), icon->height(), 32, icon->width() * 4,
            SDL_PIXELFORMAT_RGB888);
        if (!s) return;
        SDL_SetWindowIcon(native, s);
        SDL_FreeSurface(s);
    }

    std::uint32_t wakeEvent_;
    std::unordered_map<WindowHandle, Native> natives_;
    std::unordered_map<std::uint32_t, WindowHandle> byId_;
    WindowHandle raised_ = nullptr;
    const double scale_ = displayScale();  // chosen before the backend was made
};

}  // namespace

// ---- start-up -----------------------------------------------------------------------------------

bool startSdl(std::string* error) {
    // Software surfaces straight to the window; the default goes through a
    // software OpenGL renderer, about ten times slower.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");  // closing is the program's business
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_PING, "0");
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    gStartThread = SDL_ThreadID();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = std::string("No display found: ") + SDL_GetError() +
                     " (is DISPLAY or WAYLAND_DISPLAY set? COMPRESSOR_DEMO_BACKEND=headless runs "
                     "without one)";
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; refuse
    // them unless they were asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                   std::strcmp(driver, "evdev") == 0);
    if (invisible && !(requested && std::strcmp(requested, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error) {
            *error = std::string("No display found (SDL video driver '") + driver +
                     "'): set DISPLAY or WAYLAND_DISPLAY, or COMPRESSOR_DEMO_BACKEND=headless";
        }
        return false;
    }
    setDisplayScale(chooseDisplayScale(desktopDpi()));
    installBackend(std::make_unique<SdlBackend>());
    setMessageBoxHandler(&showSdlBox);
    return true;
}

}  // namespace platform::sdl
