#include "tools/compressor-render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

// The temporary file a signal handler must remove: plain storage, written
// before the file exists and cleared after it is gone.
char g_pending[4096];
std::atomic<bool> g_hasPending{false};

std::string failure(const std::string& target, int number) {
    return "cannot write " + target + ": " + std::strerror(number);
}

}  // namespace

COutputFile::COutputFile(std::string target) : target_(std::move(target)) {}

COutputFile::~COutputFile() { discard(); }

std::FILE* COutputFile::open(std::string& error) {
    if (target_ == "-") {
        // A duplicate, so that closing the stream leaves descriptor 1 alone.
        const int fd = dup(STDOUT_FILENO);
        std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!file) {
            error = failure(target_, errno);
            if (fd >= 0) close(fd);
        }
        done_ = true;
        return file;
    }
    struct stat info;
    if (stat(target_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = failure(target_, EISDIR);
            return nullptr;
        }
        if (!S_ISREG(info.st_mode)) {
            std::FILE* file = std::fopen(target_.c_str(), "wb");
            if (!file) error = failure(target_, errno);
            done_ = true;
            return file;
        }
    }
    return openTemporary(error);
}

std::FILE* COutputFile::openTemporary(std::string& error) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(target_).parent_path();
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, ".partial-%ld-%08x", long(getpid()), unsigned(random()));
        const std::string path = (folder / name).string();
        if (path.size() < sizeof g_pending) {
            std::memcpy(g_pending, path.c_str(), path.size() + 1);
            g_hasPending.store(true);
        }
        // Created exclusively, with the permissions a new file gets.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int number = errno;
            g_hasPending.store(false);
            if (number == EEXIST) continue;
            error = failure(target_, number);
            return nullptr;
        }
        temporary_ = path;
        std::FILE* file = fdopen(fd, "wb");
        if (!file) {
            error = failure(target_, errno);
            close(fd);
            discard();
        }
        return file;
    }
    error = failure(target_, EEXIST);
    return nullptr;
}

bool COutputFile::commit(std::string& error) {
    if (temporary_.empty()) return true;
    std::error_code code;
    std::filesystem::rename(temporary_, target_, code);
    if (code) {
        error = "cannot write " + target_ + ": " + code.message();
        discard();
        return false;
    }
    done_ = true;
    g_hasPending.store(false);
    return true;
}

void COutputFile::discard() {
    if (done_) return;
    done_ = true;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    g_hasPending.store(false);
}

void COutputFile::discardFromSignal() {
    if (g_hasPending.load()) unlink(g_pending);
}
