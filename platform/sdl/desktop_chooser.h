#pragma once
// The desktop's file chooser (zenity, else kdialog), started as a program with
// an argument vector — never through a shell, so no file or folder name can
// change what runs. While it is open, `keepAlive` is called every few
// milliseconds so the program's own windows keep showing.

#include <functional>
#include <optional>
#include <string>

#include "platform/file_dialog.h"

namespace platform::sdl {

enum class ChooserOutcome { Chosen, Cancelled, Unavailable };

struct ChooserResult {
    ChooserOutcome outcome = ChooserOutcome::Unavailable;
    std::string path;
};

// Which chooser is asked: COMPRESSOR_DEMO_FILE_CHOOSER=zenity|kdialog|builtin
// picks one; unset tries zenity, then kdialog.
ChooserResult runDesktopChooser(const OpenFileRequest& request,
                                const std::function<void()>& keepAlive);

// Exposed for tests: the argument vector for a chooser program.
std::vector<std::string> chooserArguments(const std::string& program,
                                          const OpenFileRequest& request);

}  // namespace platform::sdl
