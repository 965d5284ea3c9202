/*
 * Walks the chunks of a RIFF file and reads their contents. open records the file size and the
 * origin where the search for the outer chunk starts; findRiff and findChunk then share findIn,
 * which steps from sibling to sibling and leaves the position at the contents of the match. Seeks
 * only note the wanted position, and read moves the stream when the two differ.
 */
#include "platform/riff_file.h"

#include <sys/stat.h>
#include <algorithm>

namespace platform {
namespace {

bool seekStream(std::FILE* file, std::int64_t offset) {
#if defined(_WIN32)
    return _fseeki64(file, offset, SEEK_SET) == 0;
#else
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
#endif
}

std::uint32_t readLE32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Ids are stored in the file as four bytes in reading order.
std::uint32_t readId(const unsigned char* p) {
    // The first byte ends up highest, so the bytes of "RIFF" give 0x52494646.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

constexpr std::uint32_t kRiff = riffId("RIFF");
constexpr std::uint32_t kList = riffId("LIST");

}  // namespace

RiffFile::~RiffFile() { close(); }

// An already open file is closed first, so after a failure the object is closed, not back on the
// old file.
bool RiffFile::open(const char* path, std::int64_t origin) {
    close();
    if (!path || origin < 0) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
#if defined(_WIN32)
    struct _stat64 info;
    const bool ok = _fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFREG);
#else
    struct stat info;
    const bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
#endif
    if (!ok) {  // directories and devices are not files we can parse
        std::fclose(file);
        return false;
    }
    // Audio is read in large blocks straight into the caller's buffer; stdio's
    // buffer would only add a copy.
    std::setvbuf(file, nullptr, _IONBF, 0);
    file_ = file;
    size_ = std::int64_t(info.st_size);
    origin_ = origin;
    position_ = 0;
    streamAt_ = true;
    return true;
}

void RiffFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
    origin_ = 0;
    position_ = 0;
}

// Positions past the end are accepted; read then finds nothing available and returns 0.
bool RiffFile::seek(std::int64_t offset) {
    if (!file_ || offset < 0) return false;
    if (offset != position_) {
        position_ = offset;
        streamAt_ = false;
    }
    return true;
}

std::int64_t RiffFile::read(void* buffer, std::int64_t bytes) {
    if (!file_ || bytes <= 0 || !buffer) return 0;
    const std::int64_t available = std::max<std::int64_t>(0, size_ - position_);
    const std::int64_t wanted = std::min(bytes, available);
    if (wanted == 0) return 0;
    if (!streamAt_) {
        if (!seekStream(file_, position_)) return 0;
        streamAt_ = true;
    }
    const std::size_t got = std::fread(buffer, 1, std::size_t(wanted), file_);
    // Advances by what really arrived, so a short read leaves the position just after the last
    // byte delivered.
    position_ += std::int64_t(got);
    if (got < std::size_t(wanted)) {  // the file shrank or failed: resync on next use
        std::clearerr(file_);
        streamAt_ = false;
    }
    return std::int64_t(got);
}

// Each turn moves at least 8 bytes ahead, so the walk ends even on zero sizes, and a 32-bit size
// cannot overflow the 64-bit offset.
bool RiffFile::findIn(std::uint32_t id, std::uint32_t formType, std::int64_t from, std::int64_t end,
                      RiffChunk& chunk) {
    end = std::min(end, size_);
    std::int64_t at = from;
    unsigned char header[12];
    while (at + 8 <= end) {
        seek(at);
        if (read(header, 8) != 8) return false;
        const std::uint32_t chunkId = readId(header);
        const std::uint32_t declared = readLE32(header + 4);
        const std::int64_t start = at + 8;
        const bool hasForm = chunkId == kRiff || chunkId == kList;
        std::uint32_t form = 0;
        // If the form cannot be read it stays 0, which no search for a specific form type matches.
        if (hasForm && start + 4 <= end && read(header + 8, 4) == 4) form = readId(header + 8);
        if (chunkId == id && (formType == 0 || (hasForm && form == formType))) {
            chunk.id = chunkId;
            chunk.declaredSize = declared;
            chunk.formType = hasForm ? form : 0;
            chunk.start = start;
            // A declared size running past the parent or the file is cut to what is there: 1000
            // declared with 600 left gives 600. declaredSize keeps the original value.
            chunk.size = std::min<std::int64_t>(declared, end - start);
            // Children of RIFF and LIST chunks begin after the 4-byte form type.
            chunk.firstChild = hasForm ? std::min(start + 4, chunk.end()) : start;
            seek(chunk.firstChild);
            return true;
        }
        // Next sibling: contents plus the pad byte of an odd size.
        at = start + std::int64_t(declared) + (declared & 1u);
    }
    return false;
}

bool RiffFile::findRiff(std::uint32_t formType, RiffChunk& riff) {
    if (!file_) return false;
    return findIn(kRiff, formType, origin_, size_, riff);
}

bool RiffFile::findChunk(std::uint32_t id, const RiffChunk& parent, RiffChunk& chunk) {
    if (!file_) return false;
    return findIn(id, 0, parent.firstChild, parent.end(), chunk);
}

// Goes by the declared size and its pad byte, wherever reading stopped: start 20 with size 5 leads
// to 26. The result is capped at the end of the file.
bool RiffFile::leave(const RiffChunk& chunk) {
    if (!file_) return false;
    const std::int64_t next =
        chunk.start + std::int64_t(chunk.declaredSize) + (chunk.declaredSize & 1u);
    return seek(std::min(next, size_));
}

}  // namespace platform
