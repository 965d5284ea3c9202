// icon_art.h: the program's icon at any size: a small display of the
// compressor's characteristic (amber grid, a green curve that bends at its
// threshold) on the panel's anthracite face.
#pragma once

#include "platform/surface.h"

namespace icon_art {

platform::Surface drawIcon(int size);

}  // namespace icon_art
