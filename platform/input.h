#pragma once
// Input state, polled. Widgets poll it inside their modal drag loops:
//   while (heldKeys() & kHeldLeftButton) { cursorPos(window, where); ...; }
// Every heldKeys call pumps the backend's events, shows changed pixels on the
// screen (at most about 60 times a second) and paces the loop (a poll that
// follows the previous one within kPollIntervalMs sleeps for the rest), so a
// drag loop redraws at once and still leaves the processor mostly idle.
// Headless: each heldKeys call walks one step on through the input script.

#include <cstdint>

#include "platform/message.h"
#include "platform/surface.h"

namespace platform {

enum : unsigned {
    kHeldLeftButton = 1u,
    kHeldMiddleButton = 2u,
    kHeldRightButton = 4u,
    kHeldShift = 8u,
    kHeldControl = 16u,
    kHeldAlt = 32u,
};

constexpr unsigned kPollIntervalMs = 4;

struct InputState {
    unsigned held = 0;  // kHeld... bits
    Point cursor;       // screen coordinates
};

// Pumps, presents, paces, and returns the state now.
InputState pollInput();
// The state seen by the last poll or event pump, without pumping.
InputState lastInput();

// pollInput().held
unsigned heldKeys();
// The cursor of the last poll in the window's client coordinates (the screen's
// for null). False if the window does not exist.
bool cursorPos(WindowHandle window, Point& out);

// Pumps the backend's events into the message queues and presents changed
// pixels, without pacing. The message loop does this by itself.
void pumpEvents();

// The keyboard focus inside a top-level window: while its top-level window is
// the active one, key messages go to this window instead (null: to the
// top-level window itself). Keys a focused child does not handle go on to its
// top-level window (defaultWindowProcedure). A destroyed window loses it.
void setFocus(WindowHandle window);
WindowHandle focusWindow();

}  // namespace platform
