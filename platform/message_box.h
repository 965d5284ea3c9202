#pragma once
// Blocking message boxes. Errors that reach the user go through here with the
// caption "ERROR". Until a backend installs its own handler (a real box on the
// desktop, a recorded one in headless runs), the message goes to stderr as
// "CAPTION: text", which is what the command-line tools keep.

namespace platform {

enum : unsigned {
    kMessageBoxOk = 0x0u,
    kMessageBoxTopMost = 0x40000u,
};

using MessageBoxHandler = void (*)(const char* caption, const char* text, unsigned style);

// Shows the box and returns when it is dismissed (OK is the only button).
void showMessageBox(const char* caption, const char* text, unsigned style = kMessageBoxOk);

// Installs a handler; null restores the stderr default. Returns the previous one.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
