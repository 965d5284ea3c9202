/*
 * Maps a key's two X symbols to one virtual key by arithmetic on the contiguous keysym ranges,
 * with a switch for the keys that stand alone. It keeps no state and needs no X connection; the
 * backend's key handler looks up both symbols and posts nothing when the result is 0.
 */
#include "platform/x11/x11_keys.h"

#include <X11/keysym.h>

#include "platform/message.h"

namespace platform::x11 {

std::uint32_t virtualKey(unsigned long sym, unsigned long shifted) {
    // Has to come first: a keypad key can carry a navigation symbol unshifted and its digit
    // shifted, so a shifted XK_KP_7 gives kKeyNumpad0 + 7 whatever sym is.
    if (shifted >= XK_KP_0 && shifted <= XK_KP_9)
        return kKeyNumpad0 + static_cast<std::uint32_t>(shifted - XK_KP_0);
    // Both letter cases fold to the capital, so XK_c gives 'A' + 2 = 'C'.
    if (sym >= XK_a && sym <= XK_z) return static_cast<std::uint32_t>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return static_cast<std::uint32_t>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9) return static_cast<std::uint32_t>('0' + (sym - XK_0));
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return kKeyNumpad0 + static_cast<std::uint32_t>(sym - XK_KP_0);
    if (sym >= XK_F1 && sym <= XK_F12) return kKeyF1 + static_cast<std::uint32_t>(sym - XK_F1);
    switch (sym) {
        case XK_Return:
        case XK_KP_Enter: return kKeyReturn;
        case XK_space: return kKeySpace;
        case XK_Escape: return kKeyEscape;
        case XK_BackSpace: return kKeyBackspace;
        case XK_Tab: return kKeyTab;
        case XK_Delete: return kKeyDelete;
        case XK_Up: return kKeyUp;
        case XK_Down: return kKeyDown;
        case XK_Left: return kKeyLeft;
        case XK_Right: return kKeyRight;
        case XK_Page_Up: return kKeyPageUp;
        case XK_Page_Down: return kKeyPageDown;
        case XK_Home: return kKeyHome;
        case XK_End: return kKeyEnd;
        case XK_Shift_L:
        case XK_Shift_R: return kKeyShift;
        case XK_Control_L:
        case XK_Control_R: return kKeyControl;
        case XK_Alt_L:
        case XK_Alt_R: return kKeyAlt;
        default: return 0;
    }
}

}  // namespace platform::x11
