#include "tools/compressor-render/output_file.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

// The temporary file a signal handler must remove: plain storage, written
// before the file exists and cleared after it is gone.
char g_pending[4096];
std::atomic<bool> g_hasPending{false};

std::string temporaryName(const std::string& target) {
    namespace fs = std::filesystem;
    const fs::path path(target);
    std::random_device random;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".partial-%ld-%08x", long(getpid()), unsigned(random()));
    const fs::path name = "." + path.filename().string() + suffix;
    return (path.parent_path() / name).string();
}

}  // namespace

COutputFile::COutputFile(std::string target)
    : target_(std::move(target)), temporary_(temporaryName(target_)) {
    if (temporary_.size() < sizeof g_pending) {
        std::memcpy(g_pending, temporary_.c_str(), temporary_.size() + 1);
        g_hasPending.store(true);
    }
}

COutputFile::~COutputFile() { discard(); }

bool COutputFile::commit(std::string& error) {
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
    std::remove(temporary_.c_str());
    g_hasPending.store(false);
}

void COutputFile::discardFromSignal() {
    if (g_hasPending.load()) unlink(g_pending);
}
