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

constexpr std::int64_t kLargestRiffFile = 0xFFFFFFFFll + 8;

std::string describe(const std::string& input) { return input == "-" ? "standard input" : input; }

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

}  // namespace

CInputFile::~CInputFile() {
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
    std::error_code code;
    std::string folder = std::filesystem::temp_directory_path(code).string();
    if (code) folder = "/tmp";  // TMPDIR names no folder
    std::vector<char> name(folder.begin(), folder.end());
    const char pattern[] = "/compressor-render-XXXXXX";
    name.insert(name.end(), pattern, pattern + sizeof pattern);
    spoolFd_ = mkstemp(name.data());
    if (spoolFd_ < 0) {
        error = "cannot copy " + describe(input) + " to " + folder + ": " + std::strerror(errno);
        return false;
    }
    unlink(name.data());  // from now on it lives only as long as the descriptor

    std::vector<char> buffer(std::size_t(1) << 16);
    std::int64_t copied = 0;
    while (copied < kLargestRiffFile) {
        const std::size_t want = std::size_t(
            std::min<std::int64_t>(std::int64_t(buffer.size()), kLargestRiffFile - copied));
        const ssize_t n = read(source, buffer.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + describe(input) + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        if (!writeAll(spoolFd_, buffer.data(), std::size_t(n))) {
            error =
                "cannot copy " + describe(input) + " to " + folder + ": " + std::strerror(errno);
            return false;
        }
        copied += n;
    }
    path_ = "/dev/fd/" + std::to_string(spoolFd_);
    return true;
}
