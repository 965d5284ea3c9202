#pragma once
// The DPI the desktop asks programs to draw at: the X resource Xft.dpi where
// the session sets one (desktops put their text scaling there), else what SDL
// works out from the display's size. Nothing when neither is known.

#include <optional>

namespace platform::sdl {

// Call after SDL's video is initialised.
std::optional<double> desktopDpi();

}  // namespace platform::sdl
