#pragma once
// Messages and per-thread message queues.
//
// Every thread that asks for messages gets a queue of its own on first use.
// Windows belong to the thread that created them; their messages go to that
// thread's queue. Message numbers, parameter packing (low and high 16 bits)
// and the order in which a queue hands messages out follow the desktop
// conventions the upper layers were written against:
//   1. messages sent from other threads (handled while the receiver gets,
//      peeks or waits),
//   2. posted messages in the order they were posted — input from the
//      backend (mouse, keys, close requests) is posted as it is pumped,
//   3. the quit message, once posted,
//   4. paint for a window with a non-empty update region (parents first),
//   5. timer messages whose period has passed (a late timer fires once).
// Default handling (defaultWindowProcedure): paint validates, close destroys,
// a press on the scroll bar tracks it, the wheel scrolls the bar or goes to
// the parent.

#include <cstdint>

namespace platform {

struct Window;                   // opaque, owned by the platform layer
using WindowHandle = Window*;    // null = no window
using ThreadId = std::uint32_t;  // 0 = no thread

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

enum : std::uint32_t {
    kMsgNull = 0x0000,
    kMsgCreate = 0x0001,   // sent while the window is created; lparam = creation data
    kMsgDestroy = 0x0002,  // parent first, then its children
    kMsgMove = 0x0003,     // lparam = client x | y << 16 (in the parent / screen)
    kMsgSize = 0x0005,     // lparam = client width | height << 16
    kMsgPaint = 0x000F,
    kMsgClose = 0x0010,       // the user closed the window; default handling destroys it
    kMsgQuit = 0x0012,        // wparam = exit code; ends getMessage
    kMsgShowWindow = 0x0018,  // wparam = 1 shown, 0 hidden
    kMsgNcLeftButtonDown =
        0x00A1,  // on the frame or scroll bar; wparam = kHit..., lparam = screen x | y << 16
    kMsgKeyDown = 0x0100,  // wparam = virtual key (below)
    kMsgKeyUp = 0x0101,
    kMsgCommand = 0x0111,    // wparam low 16 bits = command id
    kMsgTimer = 0x0113,      // wparam = timer id
    kMsgVScroll = 0x0115,    // wparam = code | position << 16 (see scroll_bar.h)
    kMsgMouseMove = 0x0200,  // lparam = client x | y << 16; wparam = held bits (input.h)
    kMsgLeftButtonDown = 0x0201,
    kMsgLeftButtonUp = 0x0202,
    kMsgRightButtonDown = 0x0204,
    kMsgRightButtonUp = 0x0205,
    kMsgMiddleButtonDown = 0x0207,
    kMsgMiddleButtonUp = 0x0208,
    kMsgMouseWheel = 0x020A,  // wparam high 16 bits = signed delta, 120 per notch
    kMsgUser = 0x0400,        // first message number free for the program
};

// Where a kMsgNcLeftButtonDown landed; its default handling tracks the scroll bar.
enum : std::uint32_t { kHitCaption = 2, kHitVScroll = 7 };

// Button and key bits in the wparam of mouse messages.
enum : std::uint32_t {
    kMouseLeft = 0x1,
    kMouseRight = 0x2,
    kMouseShift = 0x4,
    kMouseControl = 0x8,
    kMouseMiddle = 0x10,
};

// Virtual keys carried by kMsgKeyDown / kMsgKeyUp.
enum : std::uint32_t {
    kKeyBackspace = 0x08,
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyShift = 0x10,
    kKeyControl = 0x11,
    kKeyAlt = 0x12,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyDelete = 0x2E,
    // '0'..'9' and 'A'..'Z' are their ASCII codes.
    kKeyNumpad0 = 0x60,  // .. kKeyNumpad0 + 9
    kKeyNumpadAdd = 0x6B,
    kKeyNumpadSubtract = 0x6D,
    kKeyNumpadDecimal = 0x6E,
    kKeyF1 = 0x70,    // .. kKeyF1 + 11
    kKeyPlus = 0xBB,  // the main keyboard's '=' / '+' key
    kKeyComma = 0xBC,
    kKeyMinus = 0xBD,
    kKeyPeriod = 0xBE,
};

constexpr std::uint32_t lowWord(std::uintptr_t v) {
    return static_cast<std::uint32_t>(v & 0xFFFFu);
}
constexpr std::uint32_t highWord(std::uintptr_t v) {
    return static_cast<std::uint32_t>((v >> 16) & 0xFFFFu);
}
constexpr LParam makeLParam(std::int32_t low, std::int32_t high) {
    return static_cast<LParam>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                               ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}
constexpr WParam makeWParam(std::uint32_t low, std::uint32_t high) {
    return static_cast<WParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}

struct Message {
    WindowHandle window = nullptr;  // null for thread messages
    std::uint32_t message = kMsgNull;
    WParam wparam = 0;
    LParam lparam = 0;
    std::uint32_t time = 0;  // tick count when it was queued
};

// The id of the calling thread (the platform's own numbering, never 0).
ThreadId currentThreadId();

// Waits for the next message of the calling thread's queue. Returns false for
// the quit message (its exit code is in msg.wparam), true for every other one.
bool getMessage(Message& msg);

// Takes the next message if there is one, without waiting. With remove = false
// the message stays in the queue. Input from the backend is pumped first.
bool peekMessage(Message& msg, bool remove = true);

// Waits up to timeoutMs (negative: no limit) until the calling thread's queue
// has something to hand out. Returns whether it has.
bool waitMessage(int timeoutMs = -1);

// Calls the window procedure of msg.window (nothing for thread messages) and
// returns its result.
LResult dispatchMessage(const Message& msg);

// Queues a message for the thread that owns the window. False if the window
// does not exist.
bool postMessage(WindowHandle window, std::uint32_t message, WParam wparam = 0, LParam lparam = 0);

// Queues a window-less message for a thread. False if the thread has no queue
// (it never asked for a message) or has ended.
bool postThreadMessage(ThreadId thread, std::uint32_t message, WParam wparam = 0,
                       LParam lparam = 0);

// Calls the window procedure at once and returns its result. From another
// thread the call is handed to the owner thread, and the caller waits until the
// owner has handled it (the owner handles sent messages whenever it gets,
// peeks or waits for messages).
LResult sendMessage(WindowHandle window, std::uint32_t message, WParam wparam = 0,
                    LParam lparam = 0);

// Makes the calling thread's getMessage return false with this exit code once
// the messages posted before it are handled.
void postQuitMessage(int exitCode);

// Runs the usual loop (get, dispatch) until the quit message; returns its code.
int runMessageLoop();

}  // namespace platform
