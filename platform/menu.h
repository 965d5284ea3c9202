#pragma once
// Popup menus. trackPopupMenu draws the menu as an overlay inside its owner's
// top-level window (the pixels under it are restored when it closes), follows
// the mouse until the user picks an item or cancels (click outside, Escape),
// and then posts the choice to the owner as kMsgCommand (wparam = item id) —
// or returns it, with kMenuReturnCommand.

#include <cstdint>
#include <string>

#include "platform/message.h"
#include "platform/surface.h"

namespace platform {

struct Menu;
using MenuHandle = Menu*;

MenuHandle createPopupMenu();
bool destroyMenu(MenuHandle menu);
// Appends a plain text item.
bool appendMenuItem(MenuHandle menu, std::uint32_t id, const std::string& text);
int menuItemCount(MenuHandle menu);

enum : std::uint32_t {
    kMenuLeftAlign = 0x0u,
    kMenuCenterAlign = 0x4u,
    kMenuRightAlign = 0x8u,       // the menu's right edge at x
    kMenuReturnCommand = 0x100u,  // return the chosen id instead of posting it
};

// Where trackPopupMenu with these arguments shows the menu: its rectangle in
// screen coordinates and item i's row (screen y from itemTop + i * itemHeight).
struct PopupMenuLayout {
    Rect screen;
    int itemTop = 0;
    int itemHeight = 0;
};
PopupMenuLayout popupMenuLayout(MenuHandle menu, std::uint32_t flags, int x, int y,
                                WindowHandle owner);

// Blocks until the menu closes. (x, y) are screen coordinates. Without
// kMenuReturnCommand: true when the menu was shown (chosen or not); with it:
// the chosen id, 0 when cancelled.
std::uint32_t trackPopupMenu(MenuHandle menu, std::uint32_t flags, int x, int y,
                             WindowHandle owner);

}  // namespace platform
