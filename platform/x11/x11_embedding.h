#pragma once
// The backend for editors embedded in another program's window (a plugin UI
// inside its host), on Xlib with MIT-SHM where the server offers it.
//
// Each embedding is one UI: its own connection to the X server, the host's
// parent window, the native child window, its pixel buffer. Nothing of the X
// side is shared between two embeddings, so two UIs in one host process do not
// meet there. What they do share is the process's one window system (its
// window list, queues and mouse capture), as windows of one desktop do: each
// embedding owns a region of the window system's screen of its own (origin()),
// its top-level window is created there, and events from its native window
// are mapped into that region, so hit tests never cross from one UI to the
// other.
//
// The window system's backend is installed with the first embedding and
// removed with the last; it keeps no thread and runs no event loop: the host's
// idle callback pumps (the window system's message loop pass), and the polls
// of a widget's drag loop pump as well. Everything runs on the thread that
// made the first embedding.

#include <memory>
#include <string>

#include "platform/surface.h"
#include "platform/window.h"

namespace platform::x11 {

class Embedding {
public:
    // Connects to the X server named by DISPLAY and joins the process's
    // backend; null with a message in *error when there is no server or the
    // parent is not a window of it.
    static std::unique_ptr<Embedding> create(unsigned long parentWindow, std::string* error);
    ~Embedding();
    Embedding(const Embedding&) = delete;
    Embedding& operator=(const Embedding&) = delete;

    // Where this embedding's top-level window belongs in the window system's screen.
    Point origin() const { return origin_; }
    // The top-level window (created at origin(), kStylePopup) whose content
    // the native window shows. Call once, right after creating it.
    void attach(WindowHandle topLevel);
    // The native child window, 0 until the attached window is first shown.
    unsigned long nativeWindow() const;
    // Whether the pixels go through shared memory.
    bool sharedMemory() const;

    struct Native;  // the X side (x11_backend.cpp)

private:
    Embedding();
    friend class X11Backend;
    std::unique_ptr<Native> native_;
    Point origin_;
    int slot_ = 0;
};

}  // namespace platform::x11
