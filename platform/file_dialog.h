#pragma once
// The Open-file dialog. The desktop backend starts the desktop's chooser
// (zenity or kdialog, as a program with its arguments, never through a shell)
// and falls back to a chooser the program draws itself; the headless backend
// answers from its script.

#include <optional>
#include <string>

#include "platform/message.h"

namespace platform {

struct OpenFileRequest {
    WindowHandle owner = nullptr;
    std::string title = "Open";
    std::string filterName;     // shown, e.g. "Wave-Datei (*.wav)"
    std::string pattern = "*";  // e.g. "*.wav"; matched case-insensitively
    std::string initialFolder;  // relative to the working folder or absolute
    std::string initialFile;    // the last choice, if any
    bool fileMustExist = true;  // a chosen path that is no regular file is refused
};

// Blocks until the user chooses (the full path) or cancels (nullopt).
std::optional<std::string> showOpenFileDialog(const OpenFileRequest& request);

}  // namespace platform
