#pragma once
// The vertical scroll bar of a window created with kStyleVScroll: two arrow
// buttons, a track and a square thumb, drawn right of the client area. The
// platform turns the user's actions into kMsgVScroll messages to the window
// (wparam = code | position << 16, position only for the thumb codes):
//   arrow pressed          kScrollLineUp / kScrollLineDown, repeated while held
//   track pressed          kScrollPageUp / kScrollPageDown, repeated while held
//   thumb dragged          kScrollThumbTrack with the position, then
//                          kScrollThumbPosition with the final one on release
//   mouse wheel            one kScrollPageUp / kScrollPageDown per notch
//   every action ends with kScrollEndScroll.
// The window itself decides what the position becomes (setScrollPos).

#include "platform/message.h"

namespace platform {

enum : std::uint32_t {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEndScroll = 8,
};

// Range and position of the window's vertical bar (0 ... 100 at creation).
// Positions are clamped into the range. False if the window has no bar.
bool setScrollRange(WindowHandle window, int minimum, int maximum, bool redraw);
bool scrollRange(WindowHandle window, int& minimum, int& maximum);
// Returns the previous position (0 if the window has no bar).
int setScrollPos(WindowHandle window, int position, bool redraw);
int scrollPos(WindowHandle window);

}  // namespace platform
