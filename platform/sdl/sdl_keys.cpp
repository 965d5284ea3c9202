/*
 * Translates SDL key codes, which follow the keyboard layout rather than physical key positions,
 * into the codes the window system posts as key input. Runs that are consecutive in SDL are
 * shifted by arithmetic and the rest go through a switch; no state is kept. A result of 0 makes
 * the backend's event pump drop the key.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/message.h"

namespace platform::sdl {

std::uint32_t virtualKey(SDL_Keycode key) {
    // SDL reports the unshifted symbol, so a letter gives its upper-case code with or without
    // Shift: SDLK_c becomes 'A' + 2, 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint32_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return kKeyF1 + static_cast<std::uint32_t>(key - SDLK_F1);
    switch (key) {
        // SDL orders the keypad digits 1 to 9 and then 0, so a range starting at SDLK_KP_0 would
        // not work here.
        case SDLK_KP_0: return kKeyNumpad0;
        case SDLK_KP_1: return kKeyNumpad0 + 1;
        case SDLK_KP_2: return kKeyNumpad0 + 2;
        case SDLK_KP_3: return kKeyNumpad0 + 3;
        case SDLK_KP_4: return kKeyNumpad0 + 4;
        case SDLK_KP_5: return kKeyNumpad0 + 5;
        case SDLK_KP_6: return kKeyNumpad0 + 6;
        case SDLK_KP_7: return kKeyNumpad0 + 7;
        case SDLK_KP_8: return kKeyNumpad0 + 8;
        case SDLK_KP_9: return kKeyNumpad0 + 9;
        case SDLK_KP_PLUS: return kKeyNumpadAdd;
        case SDLK_KP_MINUS: return kKeyNumpadSubtract;
        case SDLK_KP_PERIOD: return kKeyNumpadDecimal;
        case SDLK_EQUALS:
        case SDLK_PLUS: return kKeyPlus;
        case SDLK_COMMA: return kKeyComma;
        case SDLK_MINUS: return kKeyMinus;
        case SDLK_PERIOD: return kKeyPeriod;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return kKeyReturn;
        case SDLK_SPACE: return kKeySpace;
        case SDLK_ESCAPE: return kKeyEscape;
        case SDLK_BACKSPACE: return kKeyBackspace;
        case SDLK_TAB: return kKeyTab;
        case SDLK_DELETE: return kKeyDelete;
        case SDLK_UP: return kKeyUp;
        case SDLK_DOWN: return kKeyDown;
        case SDLK_LEFT: return kKeyLeft;
        case SDLK_RIGHT: return kKeyRight;
        case SDLK_PAGEUP: return kKeyPageUp;
        case SDLK_PAGEDOWN: return kKeyPageDown;
        case SDLK_HOME: return kKeyHome;
        case SDLK_END: return kKeyEnd;
        // Left and right modifiers share one code; the side is lost.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return kKeyShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return kKeyControl;
        case SDLK_LALT:
        case SDLK_RALT: return kKeyAlt;
        default: return 0;
    }
}

}  // namespace platform::sdl
