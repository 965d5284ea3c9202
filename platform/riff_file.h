#pragma once
// RIFF file access: open a file read-only, find the RIFF form or a chunk by id
// inside a parent, read, seek and leave a chunk. Offsets are 64-bit throughout.
//
// Nothing in the file is trusted: a chunk's extent is its declared size clipped
// to its parent and to the end of the file, so a chunk that claims more bytes
// than exist is reported with the bytes that do exist (`size`) beside the
// declared size. Odd-sized chunks are followed by one pad byte, as RIFF wants.

#include <cstdint>
#include <cstdio>

namespace platform {

// A four-character code, first character in the most significant byte.
constexpr std::uint32_t riffId(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) |
           (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

struct RiffChunk {
    std::uint32_t id = 0;
    std::uint32_t declaredSize = 0;  // the size field as stored in the file
    std::uint32_t formType = 0;      // "RIFF" and "LIST" chunks only, else 0
    std::int64_t start = 0;          // file offset of the first byte of the contents
    std::int64_t size = 0;  // bytes of contents present: declaredSize clipped to parent and file
    std::int64_t firstChild = 0;  // where sub-chunks begin (after the form type of RIFF/LIST)

    std::int64_t end() const { return start + size; }
    bool truncated() const { return size < std::int64_t(declaredSize); }
};

class RiffFile {
public:
    RiffFile() = default;
    ~RiffFile();
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // Opens for reading; false when the file cannot be opened (or is not a regular file).
    // origin: where the RIFF contents begin in the file (a file handed over
    // part-way read, such as a standard input left at an offset); findRiff
    // searches from there. Offsets stay those of the file.
    bool open(const char* path, std::int64_t origin = 0);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    std::int64_t fileSize() const { return size_; }

    // Finds the top-level "RIFF" chunk of the given form type. On success the
    // file offset is at its first sub-chunk.
    bool findRiff(std::uint32_t formType, RiffChunk& riff);

    // Finds the first chunk with the given id among the sub-chunks of parent,
    // searched from the parent's first sub-chunk, so the order of chunks does not
    // matter. On success the file offset is at the chunk's contents.
    bool findChunk(std::uint32_t id, const RiffChunk& parent, RiffChunk& chunk);

    // Moves the file offset to the first byte after the chunk (pad byte included),
    // or to the end of the file when the chunk is cut short.
    bool leave(const RiffChunk& chunk);

    // Reads up to bytes bytes at the file offset; returns the bytes read (fewer at
    // the end of the file, 0 on a closed file or a negative request).
    std::int64_t read(void* buffer, std::int64_t bytes);

    // Absolute seek; offsets beyond the end are allowed (reads there return 0).
    bool seek(std::int64_t offset);
    std::int64_t tell() const { return position_; }

private:
    bool findIn(std::uint32_t id, std::uint32_t formType, std::int64_t from, std::int64_t end,
                RiffChunk& chunk);

    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t origin_ = 0;
    std::int64_t position_ = 0;  // our own view of the offset; synced to the stream lazily
    bool streamAt_ = true;       // true while the stream's offset equals position_
};

}  // namespace platform
