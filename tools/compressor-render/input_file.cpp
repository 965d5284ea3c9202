/*
 * Turns the input argument into a path and a start offset for a reader that seeks. open sorts the
 * input by its file type: a regular file is used in place, while a pipe or socket goes through
 * spool, which checks the header and copies the stream into an unlinked temporary file. The path
 * of such a copy names a descriptor this object owns, so the object must outlive the reader's
 * opening of it.
 */
#include "tools/compressor-render/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The 32-bit RIFF size leaves out the first 8 bytes, so the limit is 4294967295 + 8 = 4294967303.
// The ll suffix keeps the sum in 64 bits.
constexpr std::int64_t kLargestRiffFile = 0xFFFFFFFFll + 8;

std::string describe(const std::string& input) { return input == "-" ? "standard input" : input; }

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // write may take only part of the data, hence the loop; a result of 0 counts as failure,
        // or the loop could spin without progress.
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

constexpr std::size_t kReadFailed = std::size_t(-1);

// Reads until size bytes came or the stream ended; kReadFailed on an error.
std::size_t readUpTo(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kReadFailed;
        // A pipe may deliver the data in pieces, say 5 bytes and then 7, so only a 0 from read
        // marks the end.
        if (n == 0) break;
        got += std::size_t(n);
    }
    return got;
}

}  // namespace

CInputFile::~CInputFile() {
    // Closing the descriptor also lets the system free the unlinked copy.
    if (spoolFd_ >= 0) close(spoolFd_);
}

bool CInputFile::open(const std::string& input, std::string& error) {
    struct stat info;
    const bool standardInput = input == "-";
    if (standardInput ? fstat(STDIN_FILENO, &info) != 0 : stat(input.c_str(), &info) != 0) {
        error = "cannot open " + describe(input) + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISREG(info.st_mode)) {
        path_ = standardInput ? "/dev/fd/0" : input;
        if (standardInput) {
            // Reopening /dev/fd/0 starts at the beginning of the file.
            const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
            // If 100 bytes were already consumed from standard input, the WAV file starts at 100.
            // A failed lseek gives -1 and counts as 0.
            origin_ = at > 0 ? std::int64_t(at) : 0;
        }
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        error = input + " is a folder, not a WAV file";
        return false;
    }
    if (!S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode)) {
        error = describe(input) + " is a device, not a WAV file";
        return false;
    }
    if (standardInput) return spool(STDIN_FILENO, input, error);
    // Opening a FIFO for reading waits here until a writer opens it.
    const int source = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        error = "cannot open " + input + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = spool(source, input, error);
    close(source);
    return ok;
}

bool CInputFile::spool(int source, const std::string& input, std::string& error) {
    // The header first: a stream that is no WAV file is refused before
    // anything is copied (an endless one would otherwise fill TMPDIR).
    char header[12];
    const std::size_t got = readUpTo(source, header, sizeof header);
    if (got == kReadFailed) {
        error = "cannot read " + describe(input) + ": " + std::strerror(errno);
        return false;
    }
    // The length is tested first, since a short read leaves part of header unset.
    if (got < sizeof header || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        // Worded as the reader words it for a file given by name.
        error = describe(input) + " ist keine WAVE-Datei";
        return false;
    }
    // The size is little-endian: bytes 24 08 00 00 (hex) give 2084, so the file ends at 2092. The
    // uint8_t casts keep bytes above 7F from being sign-extended.
    const std::uint32_t riffSize =
        std::uint32_t(std::uint8_t(header[4])) | std::uint32_t(std::uint8_t(header[5])) << 8 |
        std::uint32_t(std::uint8_t(header[6])) << 16 | std::uint32_t(std::uint8_t(header[7])) << 24;
    const std::int64_t fileEnd = std::min(kLargestRiffFile, 8 + std::int64_t(riffSize));

    std::error_code code;
    std::string folder = std::filesystem::temp_directory_path(code).string();
    if (code) folder = "/tmp";  // TMPDIR names no folder
    std::vector<char> name(folder.begin(), folder.end());
    const char pattern[] = "/compressor-render-XXXXXX";
    // sizeof pattern includes the terminating zero mkstemp needs; it replaces the X characters in
    // place, so the name must be writable.
    name.insert(name.end(), pattern, pattern + sizeof pattern);
    spoolFd_ = mkstemp(name.data());
    if (spoolFd_ < 0) {
        error = "cannot copy " + describe(input) + " to " + folder + ": " + std::strerror(errno);
        return false;
    }
    unlink(name.data());  // from now on it lives only as long as the descriptor

    auto copyFailed = [&] {
        error = "cannot copy " + describe(input) + " to " + folder + ": " + std::strerror(errno);
        return false;
    };
    // These 12 bytes are already gone from the stream, so they are written first and counted in
    // copied.
    if (!writeAll(spoolFd_, header, sizeof header)) return copyFailed();
    std::vector<char> buffer(std::size_t(1) << 16);
    std::int64_t copied = sizeof header;
    while (copied < fileEnd) {
        // Never asks for bytes past fileEnd, so whatever follows the RIFF form stays unread in the
        // stream.
        const std::size_t want =
            std::size_t(std::min<std::int64_t>(std::int64_t(buffer.size()), fileEnd - copied));
        const ssize_t n = read(source, buffer.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + describe(input) + ": " + std::strerror(errno);
            return false;
        }
        // A stream that ends before fileEnd is no error here; the shorter copy is kept.
        if (n == 0) break;
        if (!writeAll(spoolFd_, buffer.data(), std::size_t(n))) return copyFailed();
        copied += n;
    }
    path_ = "/dev/fd/" + std::to_string(spoolFd_);
    return true;
}
