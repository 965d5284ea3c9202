/*
 * Gives window tests a headless screen and a window class whose messages they can inspect and
 * answer. A window procedure has no object of its own, so the static procedure finds the running
 * fixture through current(), logs the message in log_, and then returns either the result of the
 * hook in on_ or that of the default handling. A test creates windows, causes messages, calls
 * drain() to dispatch them and reads them back with seen(). A derived fixture calls this SetUp
 * before making windows and this TearDown after its own cleanup.
 */
#pragma once
// A headless screen and a window class whose procedure records every message
// and lets a test hook in per message.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/message.h"
#include "platform/window.h"

namespace platform::testing {

struct Seen {
    WindowHandle window;
    std::uint32_t message;
    WParam wparam;
    LParam lparam;
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        headless::startHeadless();
        // Set before a window can exist, so that messages sent during creation are logged too.
        current() = this;
        // The counter outlives the fixture objects, so each test registers a new name: TESTWND0,
        // then TESTWND1.
        className_ = "TESTWND" + std::to_string(counter()++);
        WindowClass c;
        c.name = className_;
        c.procedure = &procedure;
        c.background = 0x000000;
        ASSERT_TRUE(registerWindowClass(c));
    }
    void TearDown() override {
        // Only windows from topLevel() are listed here; child() leaves its windows to their
        // parent. current() is still set, so messages sent during destruction reach the log and
        // the hooks.
        for (WindowHandle w : created_) destroyWindow(w);
        drain();
        unregisterWindowClass(className_);
        current() = nullptr;
    }

    WindowHandle topLevel(int x = 100, int y = 100, int w = 210, int h = 128,
                          std::uint32_t style = 0, const char* title = "Test") {
        WindowHandle win = createWindow(className_, title, style, 0, x, y, w, h, nullptr);
        created_.push_back(win);
        return win;
    }
    WindowHandle child(WindowHandle parent, int x, int y, int w, int h, std::uint32_t style = 0) {
        return createWindow(className_, "", kStyleChild | style, 0, x, y, w, h, parent);
    }

    // Dispatches everything that is queued now (paint and due timers included).
    int drain() {
        int n = 0;
        Message m;
        while (peekMessage(m, true)) {
            if (m.message == kMsgQuit) break;
            dispatchMessage(m);
            ++n;
        }
        return n;
    }

    std::vector<Seen> seen(std::uint32_t message) const {
        std::vector<Seen> out;
        for (const Seen& s : log_) {
            if (s.message == message) out.push_back(s);
        }
        return out;
    }

    std::vector<Seen> log_;
    std::map<std::uint32_t, std::function<LResult(WindowHandle, WParam, LParam)>> on_;
    std::string className_;
    std::vector<WindowHandle> created_;

private:
    static LResult procedure(WindowHandle w, std::uint32_t message, WParam wparam, LParam lparam) {
        WindowFixture* self = current();
        if (!self) return defaultWindowProcedure(w, message, wparam, lparam);
        // Logged ahead of the hook, so a hook that calls seen() finds its own message. A hook must
        // not replace or erase its own entry in on_ while it runs.
        self->log_.push_back(Seen{w, message, wparam, lparam});
        auto it = self->on_.find(message);
        if (it != self->on_.end()) return it->second(w, wparam, lparam);
        return defaultWindowProcedure(w, message, wparam, lparam);
    }
    static WindowFixture*& current() {
        static WindowFixture* f = nullptr;
        return f;
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

}  // namespace platform::testing
