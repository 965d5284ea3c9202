// demo_resources.h: the demo program's bitmaps and icons (ids in
// demo_resource_ids.h), drawn at build time and embedded in the binary.
#pragma once

#include <cstddef>
#include <cstdint>

namespace demo_resources {

// Registers bitmaps 109 to 117 and icons 118 and 119 with the platform
// layer. Call once before the first window is created.
void registerDemoResources();

// The embedded PNG of one resource (tests, installation); null if unknown.
struct EmbeddedPng {
    int id;
    bool icon;
    const std::uint8_t* data;
    std::size_t size;
};
const EmbeddedPng* findEmbedded(int id);

}  // namespace demo_resources
