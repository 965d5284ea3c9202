#pragma once
// The Open dialog the program draws itself, for desktops without a chooser
// program: a top-level window listing the folder's subfolders and the files
// that match the pattern. Click selects, double-click or Open opens (a folder
// is entered), Backspace goes up, Up/Down/Return/Escape work, Cancel or
// closing the window cancels. Runs a modal loop: while it is open the other
// windows keep painting and their timers run, but their mouse and key input
// is dropped.

#include <optional>
#include <string>

#include "platform/file_dialog.h"

namespace platform {

std::optional<std::string> runBuiltInFileChooser(const OpenFileRequest& request);

// Client size of the chooser window.
constexpr int kChooserWidth = 480;
constexpr int kChooserHeight = 340;

}  // namespace platform
