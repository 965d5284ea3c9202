/*
 * Keeps a table of embedded images under kind, id and scale, and turns them into surfaces on
 * demand. Registration stores only pointers and sizes; the first findResource for an entry builds
 * the surface and caches it, or caches the failure. One mutex guards the table and is held while
 * decoding, so threads asking for the same entry decode it once.
 */
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/png_file.h"

namespace platform {

namespace {

// Has either pixels or png as its source, depending on which function registered it.
struct Entry {
    int width = 0;
    int height = 0;
    const Pixel* pixels = nullptr;
    const std::uint8_t* png = nullptr;
    std::size_t pngSize = 0;
    std::unique_ptr<Surface> decoded;
    double scale = 1.0;
    bool failed = false;
};

std::mutex g_mutex;
std::map<std::tuple<int, int, int>, Entry> g_entries;

// Scales are kept in halves (1.5 -> 3), which names every supported one exactly.
std::tuple<int, int, int> key(ResourceKind kind, int id, double scale = 1.0) {
    return {static_cast<int>(kind), id, static_cast<int>(std::lround(scale * 2.0))};
}

}  // namespace

void registerResourcePixels(ResourceKind kind, int id, int width, int height, const Pixel* pixels) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Entry& e = g_entries[key(kind, id)];
    // Drops any cached surface and failure mark, so a pointer from findResource holds only until
    // the same key is registered again.
    e = Entry{};
    e.width = width;
    e.height = height;
    e.pixels = pixels;
}

void registerResourcePng(ResourceKind kind, int id, const std::uint8_t* data, std::size_t size,
                         double scale) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Entry& e = g_entries[key(kind, id, scale)];
    e = Entry{};
    e.png = data;
    e.pngSize = size;
    e.scale = scale;
}

const Surface* findResource(ResourceKind kind, int id, double scale) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_entries.find(key(kind, id, scale));
    if (it == g_entries.end()) return nullptr;
    Entry& e = it->second;
    if (e.decoded) return e.decoded.get();
    // A failed decode is remembered, so bad data is not parsed again at each lookup.
    if (e.failed) return nullptr;
    if (e.pixels && e.width > 0 && e.height > 0) {
        e.decoded = std::make_unique<Surface>(e.width, e.height);
        std::copy_n(e.pixels,
                    static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height),
                    e.decoded->data());
    } else if (e.png) {
        if (auto surface = readPngMemory(e.png, e.pngSize))
            e.decoded = std::make_unique<Surface>(std::move(*surface));
    }
    if (!e.decoded) e.failed = true;
    if (e.decoded) e.decoded->setScale(e.scale);
    return e.decoded.get();
}

}  // namespace platform
