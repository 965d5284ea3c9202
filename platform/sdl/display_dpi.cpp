// display_dpi.cpp: the desktop's DPI for the display scale.
#include "platform/sdl/display_dpi.h"

#include <SDL.h>

#include <cstring>

#include "platform/display_scale.h"

#if COMPRESSOR_HAVE_XLIB
#include <X11/Xlib.h>
#endif

namespace platform::sdl {

namespace {

// Reads the DPI from the X resources when SDL runs on X11, over a separate short-lived connection,
// and otherwise falls back to the horizontal DPI that SDL reports for display 0.
std::optional<double> xftDpi() {
#if COMPRESSOR_HAVE_XLIB
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return std::nullopt;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    // The resource string belongs to the display connection, so it has to be parsed before
    // XCloseDisplay.
    const std::optional<double> dpi = dpiFromXResources(XResourceManagerString(display));
    XCloseDisplay(display);
    return dpi;
#else
    return std::nullopt;
#endif
}

}  // namespace

std::optional<double> desktopDpi() {
    if (auto dpi = xftDpi()) return dpi;
    float diagonal = 0, horizontal = 0, vertical = 0;
    if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) == 0 && horizontal > 0)
        return static_cast<double>(horizontal);
    return std::nullopt;
}

}  // namespace platform::sdl
