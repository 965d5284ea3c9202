#pragma once
// PNG files of surfaces, for screenshots, reviews of generated pictures and
// tests. Written as 8-bit RGB; read from any PNG libpng understands (palette,
// grey, 16-bit and alpha are converted; alpha is dropped, not composited).

#include <cstddef>
#include <optional>
#include <string>

#include "platform/surface.h"

namespace platform {

// Returns false (and the reason in *error when given) if the file cannot be
// written; a partly written file is removed.
bool writePng(const Surface& surface, const std::string& path, std::string* error = nullptr);

std::optional<Surface> readPng(const std::string& path, std::string* error = nullptr);
std::optional<Surface> readPngMemory(const void* data, std::size_t size,
                                     std::string* error = nullptr);

}  // namespace platform
