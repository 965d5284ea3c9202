#include "audio/audio_paths.h"

#include <filesystem>
#include <system_error>

#ifndef COMPRESSOR_DATA_DIR
#define COMPRESSOR_DATA_DIR "/usr/local/share/compressor-demo"
#endif

namespace audio {

std::string toLocalPath(const std::string& demoPath) {
    std::string path = demoPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    while (path.size() >= 2 && path[0] == '.' && path[1] == '/') path.erase(0, 2);
    return path;
}

std::vector<std::string> demoDataRoots() {
    std::vector<std::string> roots{""};
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && exe.has_parent_path()) {
        roots.push_back(exe.parent_path().string());
        if (exe.parent_path().has_parent_path())
            roots.push_back(exe.parent_path().parent_path().string());
    }
    roots.push_back(COMPRESSOR_DATA_DIR);
    return roots;
}

std::string findDemoPath(const std::string& demoPath) {
    const std::string local = toLocalPath(demoPath);
    if (local.empty() || local[0] == '/') return local;
    for (const std::string& root : demoDataRoots()) {
        const std::filesystem::path candidate =
            root.empty() ? std::filesystem::path(local) : std::filesystem::path(root) / local;
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) return candidate.string();
    }
    return local;
}

}  // namespace audio
