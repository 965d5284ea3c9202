#pragma once
// CWindow: ties a platform window to an object and turns the few messages the
// demo handles into virtual calls. One window procedure serves every window
// class of the demo; it finds the object in the window's user-data slot (a
// pointer-sized slot) and hands messages that arrive before the object is
// stored there (those of the creation itself) or after it is gone to the
// default handling. An object that dies before its window clears the slot and
// destroys the window it still owns.

#include <cstdint>

#include "platform/message.h"

namespace platform {
class DrawContext;
}

namespace app {

class CWindow {
public:
    using WindowHandle = platform::WindowHandle;
    using LResult = platform::LResult;
    using WParam = platform::WParam;
    using LParam = platform::LParam;

    explicit CWindow(void* instance);
    // Detaches from a window that still exists and destroys it.
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Virtual operations in slot order (the destructor is slot 0).
    // The base version: a bare window of class "CWINDOW" under parent.
    virtual bool create(WindowHandle parent);
    // Posts the quit message with code 0.
    virtual LResult onDestroy(WindowHandle window, std::uint32_t message, WParam wparam,
                              LParam lparam);
    virtual LResult onTimer(WindowHandle window, std::uint32_t message, WParam wparam,
                            LParam lparam);
    virtual LResult onCommand(WindowHandle window, std::uint32_t message, WParam wparam,
                              LParam lparam);
    virtual LResult onUser(WindowHandle window, std::uint32_t message, WParam wparam,
                           LParam lparam);
    // Validates a pending update region, then the default handling.
    virtual LResult onPaint(WindowHandle window, std::uint32_t message, WParam wparam,
                            LParam lparam);
    virtual LResult onVScroll(WindowHandle window, std::uint32_t message, WParam wparam,
                              LParam lparam);
    virtual LResult onKeyDown(WindowHandle window, std::uint32_t message, WParam wparam,
                              LParam lparam);
    virtual LResult onLeftButtonDown(WindowHandle window, std::uint32_t message, WParam wparam,
                                     LParam lparam);

    WindowHandle handle() const { return window; }
    void* moduleInstance() const { return instance; }

    // The window procedure of every demo window class.
    static LResult windowProcedure(WindowHandle window, std::uint32_t message, WParam wparam,
                                   LParam lparam);

protected:
    // Stores this object in the new window and takes its drawing context.
    void attach(WindowHandle created);

    void* instance;
    WindowHandle window = nullptr;
    WindowHandle parent = nullptr;
    platform::DrawContext* dc = nullptr;
};

}  // namespace app
