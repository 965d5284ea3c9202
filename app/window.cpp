/*
 * Gives an object its platform window and routes that window's messages back to it. create()
 * registers the class if needed, makes the window and calls attach(), which stores the object
 * pointer that windowProcedure() looks up for each message. The handlers here are fallbacks for
 * derived classes to override. The tie can end from either side: a destroy message clears the
 * object's handles, while the destructor empties the slot before it destroys the window.
 */
#include "app/window.h"

#include "platform/window.h"

namespace app {

CWindow::CWindow(void* moduleInstance) : instance(moduleInstance) {}

CWindow::~CWindow() {
    // The window must not outlive its object with the slot still pointing
    // here: the next message (the destroy its parent sends, say) would call
    // into a dead object. Detach first, so the destroy finds no object.
    if (!window || !platform::isWindow(window)) return;
    // The slot is cleared only while it holds this object, so a pointer stored there by another
    // one survives.
    if (platform::windowUserData(window) == this) platform::setWindowUserData(window, nullptr);
    platform::destroyWindow(window);
}

bool CWindow::create(WindowHandle parentWindow) {
    parent = parentWindow;
    if (!platform::isWindowClassRegistered("CWINDOW")) {
        platform::WindowClass windowClass;
        windowClass.name = "CWINDOW";
        windowClass.procedure = &CWindow::windowProcedure;
        windowClass.style = platform::kClassOwnContext;
        // Background brush value 5: the system colour one below it.
        windowClass.background = platform::systemColour(platform::kSysColourMenu);
        platform::registerWindowClass(windowClass);
    }
    const WindowHandle created =
        platform::createWindow("CWINDOW", "", 0, 0, 0, 0, 0, 0, parentWindow);
    // On failure window and dc keep their old values, but parent has already changed.
    if (!created) return false;
    attach(created);
    return true;
}

void CWindow::attach(WindowHandle created) {
    window = created;
    platform::setWindowUserData(created, this);
    dc = platform::getDC(created);
}

CWindow::LResult CWindow::onDestroy(WindowHandle, std::uint32_t, WParam, LParam) {
    // Ends the thread's message loop, so a derived class whose window may close while the program
    // goes on must override this.
    platform::postQuitMessage(0);
    return 0;
}

CWindow::LResult CWindow::onTimer(WindowHandle, std::uint32_t, WParam, LParam) { return 0; }
CWindow::LResult CWindow::onCommand(WindowHandle, std::uint32_t, WParam, LParam) { return 0; }
CWindow::LResult CWindow::onUser(WindowHandle, std::uint32_t, WParam, LParam) { return 0; }

CWindow::LResult CWindow::onPaint(WindowHandle w, std::uint32_t message, WParam wparam,
                                  LParam lparam) {
    // With no update pending the message ends here. Otherwise the whole window is marked valid
    // first, so the same region does not bring another paint message.
    if (!platform::getUpdateRect(w, nullptr)) return 0;
    platform::validateRect(w, nullptr);
    return platform::defaultWindowProcedure(w, message, wparam, lparam);
}

CWindow::LResult CWindow::onVScroll(WindowHandle w, std::uint32_t message, WParam wparam,
                                    LParam lparam) {
    return platform::defaultWindowProcedure(w, message, wparam, lparam);
}

CWindow::LResult CWindow::onKeyDown(WindowHandle, std::uint32_t, WParam, LParam) { return 0; }
CWindow::LResult CWindow::onLeftButtonDown(WindowHandle, std::uint32_t, WParam, LParam) {
    return 0;
}

CWindow::LResult CWindow::windowProcedure(WindowHandle w, std::uint32_t message, WParam wparam,
                                          LParam lparam) {
    // No object: the window is being made, or its object is gone.
    auto* object = static_cast<CWindow*>(platform::windowUserData(w));
    if (!object) return platform::defaultWindowProcedure(w, message, wparam, lparam);
    switch (message) {
        case platform::kMsgDestroy: {
            // The handler runs while window and dc are still set, so it can use both. It must not
            // delete the object, whose members are read right after it returns.
            LResult result = object->onDestroy(w, message, wparam, lparam);
            // The handle dies with this message; the object may live on.
            if (object->window == w) {
                object->window = nullptr;
                object->dc = nullptr;
            }
            return result;
        }
        case platform::kMsgTimer: return object->onTimer(w, message, wparam, lparam);
        case platform::kMsgCommand: return object->onCommand(w, message, wparam, lparam);
        case platform::kMsgUser: return object->onUser(w, message, wparam, lparam);
        case platform::kMsgPaint: return object->onPaint(w, message, wparam, lparam);
        case platform::kMsgVScroll: return object->onVScroll(w, message, wparam, lparam);
        case platform::kMsgKeyDown: return object->onKeyDown(w, message, wparam, lparam);
        case platform::kMsgLeftButtonDown:
            return object->onLeftButtonDown(w, message, wparam, lparam);
        default: return platform::defaultWindowProcedure(w, message, wparam, lparam);
    }
}

}  // namespace app
