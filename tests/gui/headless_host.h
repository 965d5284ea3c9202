// A host window on the headless screen for panel tests, and helpers that
// run the message queue.
#pragma once

#include <string>
#include <vector>

#include "gui/painter.h"
#include "gui/widget.h"
#include "platform/headless/headless.h"
#include "platform/message.h"
#include "platform/window.h"

namespace testhost {

// Gives panel tests a parent window and a record of what reaches a widget. A test creates a
// HostWindow, builds its panel on window, lets paints and input queue up, and calls pump() to have
// them handled; RecordingWidget then leaves one entry per call in a Log. The widget only borrows
// that Log, which must exist for as long as the widget is called.
inline const char* kHostClass = "GUITESTHOST";

struct HostWindow {
    platform::WindowHandle window = nullptr;

    explicit HostWindow(int width = 640, int height = 360) {
        platform::headless::startHeadless();
        // The class stays registered after a HostWindow is gone, so later ones find it and skip
        // this.
        if (!platform::isWindowClassRegistered(kHostClass)) {
            platform::WindowClass wc;
            wc.name = kHostClass;
            wc.procedure = &platform::defaultWindowProcedure;
            wc.background = 0x00808080;
            platform::registerWindowClass(wc);
        }
        window = platform::createWindow(kHostClass, "Host",
                                        platform::kStylePopup | platform::kStyleVisible, 0, 100, 80,
                                        width, height, nullptr);
    }
    ~HostWindow() {
        // A test may already have destroyed the window itself.
        if (platform::isWindow(window)) platform::destroyWindow(window);
        // Empties the queue so that leftovers do not reach the next test's first pump.
        pump();
    }

    // Handles everything queued now (input, paints); returns how many.
    static int pump() {
        int handled = 0;
        platform::Message msg;
        while (platform::peekMessage(msg, true)) {
            // A quit message is taken off the queue but not counted, and whatever is queued behind
            // it stays there.
            if (msg.message == platform::kMsgQuit) break;
            platform::dispatchMessage(msg);
            ++handled;
        }
        return handled;
    }
};

// A widget that writes down what happens to it.
struct Log {
    std::vector<std::string> events;
    std::string joined() const {
        std::string s;
        // The space goes in front of an entry only once s has text, so an empty log gives "" and
        // two entries give "draw:a draw:m".
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

class RecordingWidget : public CWidget {
public:
    RecordingWidget(const CBounds& b, std::string name, Log* log)
        : CWidget(b), name_(std::move(name)), log_(log) {}
    void draw(CPainter&) override { log_->events.push_back("draw:" + name_); }
    void mouse(CPainter&, const CPos& where) override {
        log_->events.push_back("mouse:" + name_);
        lastClick = where;
    }
    void update(CPainter&) override { log_->events.push_back("update:" + name_); }
    // Stays at (-1, -1) until the first click.
    CPos lastClick{-1, -1};

private:
    std::string name_;
    Log* log_;
};

}  // namespace testhost
