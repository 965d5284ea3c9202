#pragma once
// Builds RIFF/WAVE files byte by byte for tests and fuzz seeds, including the
// malformed ones real tools never write: chunks in any order, odd sizes,
// sizes that lie, cut-off files.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testwav {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void putId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(id[i]));
}
// Appends with push_back: gcc 12 warns falsely about vector::insert here.
inline void append(Bytes& b, const Bytes& more) {
    for (std::uint8_t v : more) b.push_back(v);
}

// One chunk: id, size field (the real size unless told otherwise), contents, pad byte.
inline Bytes chunk(const char* id, const Bytes& contents, std::int64_t declaredSize = -1,
                   bool pad = true) {
    Bytes b;
    putId(b, id);
    put32(b, std::uint32_t(declaredSize < 0 ? contents.size() : std::uint64_t(declaredSize)));
    append(b, contents);
    if (pad && (contents.size() & 1)) b.push_back(0);
    return b;
}

// The 16-byte format record; bytes per second and block align are filled in consistently.
inline Bytes fmtContents(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                         std::uint16_t bits) {
    Bytes b;
    const std::uint32_t align = std::uint32_t((bits + 7) / 8) * channels;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * align);
    put16(b, std::uint16_t(align));
    put16(b, bits);
    return b;
}

// The 40-byte extensible record with a sub-format GUID whose first two bytes are subTag.
inline Bytes extensibleContents(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rate,
                                std::uint16_t bits, std::uint16_t validBits) {
    Bytes b = fmtContents(0xFFFE, channels, rate, bits);
    put16(b, 22);
    put16(b, validBits);
    put32(b, channels == 1 ? 0x4 : 0x3);
    put16(b, subTag);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    for (std::uint8_t v : tail) b.push_back(v);
    return b;
}

// "RIFF" size "WAVE" followed by the given chunks, already encoded.
inline Bytes riffWave(const std::vector<Bytes>& chunks, std::int64_t declaredSize = -1) {
    Bytes body;
    putId(body, "WAVE");
    for (const Bytes& c : chunks) append(body, c);
    return chunk("RIFF", body, declaredSize);
}

// A well-formed PCM file: "fmt " then "data".
inline Bytes pcmWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                     const Bytes& samples) {
    return riffWave({chunk("fmt ", fmtContents(1, channels, rate, bits)), chunk("data", samples)});
}

// 16-bit little-endian samples.
inline Bytes samples16(const std::vector<int>& values) {
    Bytes b;
    for (int v : values) put16(b, std::uint32_t(v) & 0xFFFF);
    return b;
}

inline bool writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline Bytes readFile(const std::string& path) {
    Bytes b;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (std::size_t i = 0; i < n; ++i) b.push_back(buf[i]);
    std::fclose(f);
    return b;
}

}  // namespace testwav
