// display_dpi.cpp: the desktop's DPI for the display scale.
#include "platform/sdl/display_dpi.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if COMPRESSOR_HAVE_XLIB
#include <X11/Xlib.h>
#endif

namespace platform::sdl {

std::optional<double> xftDpiFromResources(const char* resources) {
    if (!resources) return std::nullopt;
    std::string_view text(resources);
    constexpr std::string_view kKey = "Xft.dpi:";
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (line.substr(0, kKey.size()) == kKey) {
            const std::string value(line.substr(kKey.size()));
            char* stop = nullptr;
            const double dpi = std::strtod(value.c_str(), &stop);
            if (stop != value.c_str() && dpi > 0) return dpi;
            return std::nullopt;
        }
        pos = end + 1;
    }
    return std::nullopt;
}

namespace {

std::optional<double> xftDpi() {
#if COMPRESSOR_HAVE_XLIB
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return std::nullopt;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    const std::optional<double> dpi = xftDpiFromResources(XResourceManagerString(display));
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
