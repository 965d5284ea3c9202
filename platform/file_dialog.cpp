#include "platform/file_dialog.h"

#include <sys/stat.h>

#include "platform/backend.h"
#include "platform/message_box.h"

namespace platform {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::optional<std::string> showOpenFileDialog(const OpenFileRequest& request) {
    Backend* backend = currentBackend();
    if (!backend) return std::nullopt;
    // The desktop choosers do not all check the choice; the dialog refuses a
    // path that is no file and asks again, as a chooser that checks would.
    for (;;) {
        std::optional<std::string> chosen = backend->openFileDialog(request);
        if (!chosen || chosen->empty()) return std::nullopt;
        if (!request.fileMustExist || isRegularFile(*chosen)) return chosen;
        const std::string text = *chosen + "\nFile not found.\nCheck the file name and try again.";
        showMessageBox(request.title.c_str(), text.c_str(), kMessageBoxOk);
    }
}

}  // namespace platform
