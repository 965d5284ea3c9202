// Generated bitmaps registered as resources for the toolkit tests.
#pragma once

#include <deque>
#include <vector>

#include "platform/resources.h"
#include "platform/surface.h"

namespace testpics {

// Registers a w x h bitmap under id whose pixels come from fn(x, y)
// (0x00RRGGBB). The pixels live for the rest of the process.
inline std::deque<std::vector<platform::Pixel>>& keptPixels() {
    static std::deque<std::vector<platform::Pixel>> kept;  // a deque never moves its elements
    return kept;
}

template <typename Fn>
void registerBitmap(int id, int w, int h, Fn&& fn) {
    std::vector<platform::Pixel>& pixels =
        keptPixels().emplace_back(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = fn(x, y);
    platform::registerResourcePixels(platform::ResourceKind::Bitmap, id, w, h, pixels.data());
}

}  // namespace testpics
