// Popup menus, drawn as an overlay in the owner's top-level window (separate
// popup windows have focus and outside-click problems on the desktop). The
// pixels under the menu are saved and put back when it closes.
//
// Picking: a press outside the menu cancels; releasing a button over an item
// chooses it (also at the end of the press that opened the menu, once the
// cursor has moved onto an item); Up/Down/Return/Escape work too.

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/backend.h"
#include "platform/draw_context.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/window_internal.h"

namespace platform {

struct Menu {
    struct Item {
        std::uint32_t id = 0;
        std::string text;
    };
    std::vector<Item> items;
};

namespace {

constexpr int kItemHeight = 20;
constexpr int kBorder = 2;
constexpr int kTextIndent = 24;
constexpr int kMinimumWidth = 100;
constexpr ColorValue kMenuFace = 0xF2F2F2;
constexpr ColorValue kMenuBorder = 0x979797;
constexpr ColorValue kHighlight = makeColor(0x33, 0x66, 0xCC);
constexpr ColorValue kText = 0x000000;
constexpr ColorValue kHighlightText = 0xFFFFFF;

// Guards g_menus alone; the items of a menu are read and changed outside it.
std::mutex g_mutex;
std::unordered_set<const Menu*> g_menus;

// Compares the address only and does not read through m, so null or a handle no longer in the set
// gives null.
Menu* live(MenuHandle m) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_menus.count(m) ? m : nullptr;
}

const std::shared_ptr<const Font>& menuFont() {
    static const std::shared_ptr<const Font> font = Font::create(FontRequest{"Arial", 13});
    return font;
}

// Layout in the top-level window's surface coordinates.
Rect surfaceLayout(const Menu& menu, std::uint32_t flags, int x, int y, Window* top) {
    // The widest text plus an indent on both sides, but at least kMinimumWidth: a text 90 wide
    // gives 90 + 2 * 24 = 138.
    int width = kMinimumWidth;
    for (const auto& item : menu.items)
        width = std::max(width, menuFont()->textWidth(item.text) + 2 * kTextIndent);
    const int height = static_cast<int>(menu.items.size()) * kItemHeight + 2 * kBorder;
    const Rect content = detail::contentRectOf(top);
    int left = x - content.left;
    int topY = y - content.top;
    if (flags & kMenuRightAlign) {
        left -= width;
    } else if (flags & kMenuCenterAlign) {
        left -= width / 2;
    }
    const int surfaceWidth = top->surface.logicalWidth();
    const int surfaceHeight = top->surface.logicalHeight();
    // On a surface 400 high, three items take 3 * 20 + 4 = 64. At topY 380 the bottom would be at
    // 444, so the menu moves up to 316. Without room above it stays, and the clamp below shifts
    // it.
    if (topY + height > surfaceHeight && topY - height >= 0)
        topY -= height;  // open upwards if it fits better
    // The inner max keeps the upper bound from dropping below 0, since std::clamp needs low <=
    // high. A menu larger than the surface starts at 0.
    left = std::clamp(left, 0, std::max(0, surfaceWidth - width));
    topY = std::clamp(topY, 0, std::max(0, surfaceHeight - height));
    return Rect{left, topY, left + width, topY + height};
}

void drawMenu(Surface& surface, const Menu& menu, Rect r, int hovered) {
    DrawContext dc(surface);
    // Each call repaints the whole menu, so the previous highlight disappears without extra work.
    // The second fill is one pixel smaller on each side and leaves the first visible as a frame.
    dc.fillRect(r, kMenuBorder);
    dc.fillRect(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kMenuFace);
    dc.setFont(menuFont());
    dc.setBackgroundMode(BackgroundMode::Transparent);
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        const Rect row{r.left + kBorder, r.top + kBorder + i * kItemHeight, r.right - kBorder,
                       r.top + kBorder + (i + 1) * kItemHeight};
        if (i == hovered) dc.fillRect(row, kHighlight);
        dc.setTextColor(i == hovered ? kHighlightText : kText);
        dc.drawText(menu.items[i].text,
                    Rect{row.left + kTextIndent - kBorder, row.top, row.right, row.bottom},
                    kTextLeft | kTextVCenter);
    }
}

int itemAt(const Menu& menu, Rect r, Point surfacePoint) {
    if (!detail::contains(r, surfacePoint)) return -1;
    const int i = (surfacePoint.y - r.top - kBorder) / kItemHeight;
    // Division rounds towards zero, so a point on the top border, (1 - 2) / 20, would count as row
    // 0 without the kBorder test. The bottom border gives i == size and is refused by the last
    // test.
    if (surfacePoint.y - r.top < kBorder || i < 0 || i >= static_cast<int>(menu.items.size()))
        return -1;
    return i;
}

}  // namespace

MenuHandle createPopupMenu() {
    auto* menu = new Menu;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_menus.insert(menu);
    return menu;
}

bool destroyMenu(MenuHandle menu) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The erase decides who deletes: a second call with the same handle finds nothing in the
        // set and returns false.
        if (!g_menus.erase(menu)) return false;
    }
    delete menu;
    return true;
}

bool appendMenuItem(MenuHandle menu, std::uint32_t id, const std::string& text) {
    Menu* m = live(menu);
    if (!m) return false;
    m->items.push_back(Menu::Item{id, text});
    return true;
}

int menuItemCount(MenuHandle menu) {
    Menu* m = live(menu);
    return m ? static_cast<int>(m->items.size()) : 0;
}

PopupMenuLayout popupMenuLayout(MenuHandle menu, std::uint32_t flags, int x, int y,
                                WindowHandle owner) {
    Menu* m = live(menu);
    Window* top = detail::isLive(owner) ? detail::topLevelOf(owner) : nullptr;
    if (!m || !top) return PopupMenuLayout{};
    // Uses the same layout function as trackPopupMenu, then adds the content origin to get back to
    // screen coordinates. With screen.top at 150, itemTop is 152 and item 2 begins at 192.
    const Rect r = surfaceLayout(*m, flags, x, y, top);
    const Rect content = detail::contentRectOf(top);
    PopupMenuLayout layout;
    layout.screen = Rect{r.left + content.left, r.top + content.top, r.right + content.left,
                         r.bottom + content.top};
    layout.itemTop = layout.screen.top + kBorder;
    layout.itemHeight = kItemHeight;
    return layout;
}

std::uint32_t trackPopupMenu(MenuHandle menu, std::uint32_t flags, int x, int y,
                             WindowHandle owner) {
    Menu* m = live(menu);
    Window* top = detail::isLive(owner) ? detail::topLevelOf(owner) : nullptr;
    const bool returnCommand = (flags & kMenuReturnCommand) != 0;
    // Refusing an empty menu here also keeps count above 0 for the key arithmetic in the loop.
    if (!m || !top || m->items.empty() || !top->shown) return 0;

    const Rect r = surfaceLayout(*m, flags, x, y, top);
    const Rect content = detail::contentRectOf(top);
    // The copy must be taken before the first drawMenu, or closing would put back the menu itself.
    Surface saved = Surface::forLogical(r.width(), r.height(), top->surface.scale());
    DrawContext(saved).copyFrom(top->surface, Point{0, 0}, Size{r.width(), r.height()},
                                Point{r.left, r.top});

    auto toSurface = [&](Point screen) {
        return Point{screen.x - content.left, screen.y - content.top};
    };
    // Presses and releases come from the event stream (a quick click can fall
    // between two polls); the polls give the cursor for the highlight.
    detail::discardMouseMessages();  // what came before the menu is not for it
    InputState state = lastInput();
    bool pressedInside = false;  // a press that began while the menu was open
    // Where the cursor was when the menu opened. A release at exactly this point, with no press
    // since, belongs to the opening click and chooses nothing.
    const Point opened = state.cursor;
    Point lastCursor = opened;
    int hovered = -1;
    int chosen = -1;
    bool closing = false;
    drawMenu(top->surface, *m, r, hovered);
    top->dirty = true;

    Backend* backend = currentBackend();
    while (!closing) {
        // With the window gone there are no pixels to restore, so this leaves without touching
        // top.
        if (!detail::isLive(top)) return 0;
        state = pollInput();
        // The highlight follows the mouse when it moves (and the keys otherwise).
        const bool cursorMoved = state.cursor.x != lastCursor.x || state.cursor.y != lastCursor.y;
        lastCursor = state.cursor;
        const int over = itemAt(*m, r, toSurface(state.cursor));
        // Without the cursorMoved test, a mouse resting on a row would take the highlight back
        // from the arrow keys at every poll.
        if (cursorMoved && over != hovered) {
            hovered = over;
            drawMenu(top->surface, *m, r, hovered);
            top->dirty = true;
        }
        Message button;
        while (!closing && detail::takeQueuedMouseButton(button)) {
            // The 16-bit halves are widened with their sign, so 0xFFF6 becomes -10 for a point
            // left of or above the origin. The frame press already carries screen coordinates; the
            // others are converted from client ones.
            Point at{
                static_cast<std::int16_t>(lowWord(static_cast<std::uintptr_t>(button.lparam))),
                static_cast<std::int16_t>(highWord(static_cast<std::uintptr_t>(button.lparam)))};
            if (button.message != kMsgNcLeftButtonDown) clientToScreen(button.window, at);
            const bool down =
                button.message == kMsgLeftButtonDown || button.message == kMsgRightButtonDown ||
                button.message == kMsgMiddleButtonDown || button.message == kMsgNcLeftButtonDown;
            const Point p = toSurface(at);
            const int item = itemAt(*m, r, p);
            if (down) {
                if (!detail::contains(r, p)) closing = true;  // a press outside cancels
                pressedInside = true;
            } else if (item >= 0 && (pressedInside || at.x != opened.x || at.y != opened.y)) {
                chosen = item;
                closing = true;
            } else if (pressedInside && !detail::contains(r, p)) {
                closing = true;
            }
            // The release of the press that opened the menu keeps it open.
        }
        if (closing) break;
        const std::uint32_t key = detail::takeQueuedKeyDown();
        if (key == kKeyEscape) break;
        const int count = static_cast<int>(m->items.size());
        if (key == kKeyDown || key == kKeyUp) {
            // Starting from -1 (no highlight), Down gives 0 and Up gives count - 1; both wrap
            // around at the ends.
            hovered =
                key == kKeyDown ? (hovered + 1) % count : (hovered <= 0 ? count - 1 : hovered - 1);
            drawMenu(top->surface, *m, r, hovered);
            top->dirty = true;
        }
        if (key == kKeyReturn && hovered >= 0) {
            chosen = hovered;
            break;
        }
        // A backend with no more input could not close the menu any more, so the loop ends as a
        // cancel once the left and right buttons are up.
        if (backend && backend->inputExhausted() &&
            !(state.held & (kHeldLeftButton | kHeldRightButton)))
            break;
    }
    DrawContext(top->surface)
        .copyFrom(saved, Point{r.left, r.top}, Size{r.width(), r.height()}, Point{0, 0});
    top->dirty = true;
    // Mouse messages still queued were aimed at the menu and must not reach the windows beneath
    // it.
    detail::discardMouseMessages();
    detail::presentChanged(true);
    // With kMenuReturnCommand 0 means cancelled, so an item with id 0 cannot be told from a
    // cancel.
    if (chosen < 0) return returnCommand ? 0 : 1;
    const std::uint32_t id = m->items[static_cast<std::size_t>(chosen)].id;
    if (returnCommand) return id;
    postMessage(owner, kMsgCommand, makeWParam(id, 0), 0);
    return 1;
}

}  // namespace platform
