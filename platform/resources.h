#pragma once
// Resources by numeric id: bitmaps and icons from data embedded in the binary.
// The code that embeds them registers them once at start-up (before the first
// window is created); lookups decode on first use and keep the result for the
// life of the process.

#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

namespace platform {

enum class ResourceKind { Bitmap, Icon };

// Raw pixels (0x00RRGGBB, rows top to bottom); the data is not copied and must
// live as long as the process. Registering an id again replaces it.
void registerResourcePixels(ResourceKind kind, int id, int width, int height, const Pixel* pixels);
// PNG-encoded data, decoded on first lookup; not copied. A resource drawn at a
// display scale (1.5, 2, 3) is registered under the same id with its scale,
// its pixels that many times the logical size.
void registerResourcePng(ResourceKind kind, int id, const std::uint8_t* data, std::size_t size,
                         double scale = 1.0);

// Null if there is no such resource at that scale or it cannot be decoded. The
// surface carries the scale it was registered with.
const Surface* findResource(ResourceKind kind, int id, double scale = 1.0);
inline const Surface* findBitmap(int id, double scale = 1.0) {
    return findResource(ResourceKind::Bitmap, id, scale);
}
inline const Surface* findIcon(int id) { return findResource(ResourceKind::Icon, id); }

}  // namespace platform
