// toolbar_art.h: the main window's toolbar bitmaps, drawn with the toolkit's
// painter: the 800 x 31 strip behind the transport keys, the four transport
// keys (Open, Stop, Play, Info) and the two small switches of the second
// strip (Bypass, Preset). Every key bitmap holds its released image above
// its pressed image.
#pragma once

#include "platform/surface.h"

namespace toolbar_art {

enum class Key { Open, Stop, Play, Info };
enum class Switch { Bypass, Preset };

// Sizes in logical pixels; the pixels are drawn at the display scale given.
platform::Surface drawBackground(double scale = 1.0);            // 800 x 31
platform::Surface drawKey(Key key, double scale = 1.0);          // 23 x 44
platform::Surface drawSwitch(Switch which, double scale = 1.0);  // 34 x 28

}  // namespace toolbar_art
