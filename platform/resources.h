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
// PNG-encoded data, decoded on first lookup; not copied.
void registerResourcePng(ResourceKind kind, int id, const std::uint8_t* data, std::size_t size);

// Null if there is no such resource or it cannot be decoded.
const Surface* findResource(ResourceKind kind, int id);
inline const Surface* findBitmap(int id) { return findResource(ResourceKind::Bitmap, id); }
inline const Surface* findIcon(int id) { return findResource(ResourceKind::Icon, id); }

}  // namespace platform
