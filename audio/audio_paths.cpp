/*
 * Turns the demo's relative backslash paths into paths of this system. findDemoPath() tries the
 * converted name under each folder from demoDataRoots(), and describeDemoSearch() walks the same
 * list for its report, so a root added there reaches both. The list is built afresh on each call.
 */
#include "audio/audio_paths.h"

#include <filesystem>
#include <system_error>

#ifndef COMPRESSOR_DATA_DIR
#define COMPRESSOR_DATA_DIR "/usr/local/share/compressor-demo"
#endif

namespace audio {

// ".\Audio\Larkspur" becomes "./Audio/Larkspur", then "Audio/Larkspur". Repeated leading "./"
// pairs go too, while "../" stays.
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
    // The error code keeps an unreadable link from throwing; the list then holds just the working
    // and installed folders. For /opt/demo/bin/program it gains /opt/demo/bin, /opt/demo and
    // /opt/demo/share/compressor-demo.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && exe.has_parent_path()) {
        roots.push_back(exe.parent_path().string());
        if (exe.parent_path().has_parent_path()) {
            roots.push_back(exe.parent_path().parent_path().string());
            // An installation moved to another prefix: <prefix>/bin/program
            // finds <prefix>/share/compressor-demo.
            roots.push_back(
                (exe.parent_path().parent_path() / "share" / "compressor-demo").string());
        }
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
        // A failed check counts as not found, so the search moves on to the next root.
        if (std::filesystem::exists(candidate, error)) return candidate.string();
    }
    return local;
}

}  // namespace audio

namespace audio {

std::string describeDemoSearch(const std::string& demoPath) {
    namespace fs = std::filesystem;
    const std::string local = toLocalPath(demoPath);
    if (local.empty() || local[0] == '/') return "  " + local + "\n";
    std::error_code error;
    const fs::path here = fs::current_path(error);
    std::vector<std::string> seen;
    std::string text;
    for (const std::string& root : demoDataRoots()) {
        const fs::path folder = root.empty() ? here : fs::path(root);
        // Normalised text lets one place reached through two roots compare equal and be listed
        // once.
        const std::string place = (folder / local).lexically_normal().string();
        bool again = false;
        for (const std::string& s : seen) again = again || s == place;
        if (again) continue;
        seen.push_back(place);
        // The installed folder is compared first because its name may also be "compressor-demo",
        // which the next test would match.
        const char* what = root.empty()                  ? "the working folder"
                           : root == COMPRESSOR_DATA_DIR ? "the installed share folder"
                           : fs::path(root).filename() == "compressor-demo"
                               ? "the share folder beside the program"
                               : "beside the program";
        text += "  " + place + "  (" + what + ")\n";
    }
    return text;
}

}  // namespace audio
