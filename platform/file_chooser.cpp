// The built-in Open dialog (see file_chooser.h).
//
// Layout, client pixels:
//   folder line       y 6 .. 24
//   list              y 28 .. height - 64, rows of kRow pixels
//   file name line    y height - 56 .. height - 36
//   Open, Cancel      y height - 30 .. height - 8, at the right
//
// Contents: layout, folder listing, drawing, actions, window procedure, running the dialog.

#include "platform/file_chooser.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <fnmatch.h>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/draw_context.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace platform {

// ---- layout -------------------------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

constexpr char kClassName[] = "PLATFORMFILECHOOSER";
constexpr int kRow = 18;
constexpr int kListTop = 28;
constexpr int kButtonWidth = 80;
constexpr unsigned kDoubleClickMs = 400;
constexpr ColorValue kFace = 0xF0F0F0;
constexpr ColorValue kWhite = 0xFFFFFF;
constexpr ColorValue kBlack = 0x000000;
constexpr ColorValue kBorder = 0x808080;
constexpr ColorValue kSelection = makeColor(0x33, 0x66, 0xCC);

struct Entry {
    std::string name;
    bool folder = false;
};

// State of one open dialog. It lives on the stack of runBuiltInFileChooser, and procedure()
// reaches it through the window's user data. The loop ends once done is set; result stays empty
// unless a file was chosen.
struct Chooser {
    OpenFileRequest request;
    fs::path folder;
    std::vector<Entry> entries;
    int selected = -1;
    int firstShown = 0;
    bool done = false;
    std::optional<std::string> result;
    std::uint32_t lastClickTime = 0;
    // An index into entries, not a screen row, so scrolling between two clicks does not pair
    // different entries; -1 means no first click is waiting.
    int lastClickRow = -1;
};

int listBottom(const Rect& client) { return client.bottom - 64; }
// The 2 is for the list's border lines. A client height of 340 gives (276 - 28 - 2) / 18 = 13
// rows. At least 1, so that scrolling in select() has a row to work with on a tiny window.
int visibleRows(const Rect& client) {
    return std::max(1, (listBottom(client) - kListTop - 2) / kRow);
}
Rect openButton(const Rect& client) {
    return Rect{client.right - 2 * kButtonWidth - 16, client.bottom - 30,
                client.right - kButtonWidth - 16, client.bottom - 8};
}
Rect cancelButton(const Rect& client) {
    return Rect{client.right - kButtonWidth - 8, client.bottom - 30, client.right - 8,
                client.bottom - 8};
}

// ---- folder listing -----------------------------------------------------------------------------

bool matches(const std::string& name, const std::string& patterns) {
    // Semicolons and spaces both separate patterns, so a pattern can't hold a space. For
    // "*.wav;*.mp3" the pieces start at 0 and 6; the last end is 11, so start becomes 12 and the
    // loop stops.
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find_first_of("; ", start);
        if (end == std::string::npos) end = patterns.size();
        const std::string one = patterns.substr(start, end - start);
        // The empty piece between the two separators of "*.wav; *.mp3" is skipped.
        if (!one.empty() && ::fnmatch(one.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Replaces the listing and drops the selection and scroll position. A folder that can't be read is
// not reported: the list just holds what was read before the failure, possibly only "..".
void load(Chooser& c, const fs::path& folder) {
    std::error_code ec;
    // Makes "." and relative paths absolute, because going up uses parent_path(), which is empty
    // for a plain ".".
    fs::path canonical = fs::weakly_canonical(folder, ec);
    c.folder = ec ? folder : canonical;
    c.entries.clear();
    // The root is its own parent, so has_parent_path() alone would list ".." there too.
    if (c.folder.has_parent_path() && c.folder != c.folder.root_path())
        c.entries.push_back(Entry{"..", true});
    std::vector<Entry> folders, files;
    // With the error code overloads a failing open or step ends the loop instead of throwing.
    for (fs::directory_iterator it(c.folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A separate code, so that one entry whose type can't be read doesn't end the loop; it is
        // treated as a file.
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            folders.push_back(Entry{name, true});
        } else if (matches(name, c.request.pattern.empty() ? "*" : c.request.pattern)) {
            files.push_back(Entry{name, false});
        }
    }
    // Compares bytes, so "Zoo" sorts before "apple".
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    c.entries.insert(c.entries.end(), folders.begin(), folders.end());
    c.entries.insert(c.entries.end(), files.begin(), files.end());
    c.selected = -1;
    c.firstShown = 0;
}

// ---- drawing ------------------------------------------------------------------------------------

const std::shared_ptr<const Font>& textFont() {
    static const std::shared_ptr<const Font> font = Font::create(FontRequest{"Arial", 13});
    return font;
}

void drawButton(DrawContext& dc, Rect r, const char* label) {
    dc.fillRect(r, kBorder);
    dc.fillRect(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, 0xE1E1E1);
    dc.setTextColor(kBlack);
    dc.drawText(label, r, kTextCenter | kTextVCenter);
}

void draw(WindowHandle w, Chooser& c, DrawContext& dc) {
    const Rect client = clientRect(w);
    dc.setFont(textFont());
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.fillRect(client, kFace);
    dc.setTextColor(kBlack);
    dc.drawText("Look in: " + c.folder.string(), Rect{8, 6, client.right - 8, 24},
                kTextLeft | kTextVCenter);
    const Rect list{8, kListTop, client.right - 8, listBottom(client)};
    dc.fillRect(list, kBorder);
    dc.fillRect(Rect{list.left + 1, list.top + 1, list.right - 1, list.bottom - 1}, kWhite);
    const int rows = visibleRows(client);
    for (int i = 0; i < rows; ++i) {
        const int index = c.firstShown + i;
        if (index >= static_cast<int>(c.entries.size())) break;
        // Row rectangles start one pixel inside the border; the click handler in procedure() uses
        // the same offset, so change both together.
        const Rect row{list.left + 1, list.top + 1 + i * kRow, list.right - 1,
                       list.top + 1 + (i + 1) * kRow};
        const bool selected = index == c.selected;
        if (selected) dc.fillRect(row, kSelection);
        dc.setTextColor(selected ? kWhite : kBlack);
        const Entry& e = c.entries[static_cast<std::size_t>(index)];
        dc.drawText(e.folder ? "[" + e.name + "]" : e.name,
                    Rect{row.left + 4, row.top, row.right - 4, row.bottom},
                    kTextLeft | kTextVCenter);
    }
    dc.setTextColor(kBlack);
    const std::string filter =
        c.request.filterName.empty() ? c.request.pattern : c.request.filterName;
    std::string name;
    if (c.selected >= 0 && !c.entries[static_cast<std::size_t>(c.selected)].folder) {
        name = c.entries[static_cast<std::size_t>(c.selected)].name;
    }
    dc.drawText("File name: " + name,
                Rect{8, client.bottom - 56, client.right - 8, client.bottom - 36},
                kTextLeft | kTextVCenter);
    dc.drawText(filter, Rect{8, client.bottom - 30, openButton(client).left - 8, client.bottom - 8},
                kTextLeft | kTextVCenter);
    drawButton(dc, openButton(client), "Open");
    drawButton(dc, cancelButton(client), "Cancel");
}

// ---- actions ------------------------------------------------------------------------------------

void redraw(WindowHandle w) {
    invalidateRect(w, nullptr, false);
    updateWindow(w);
}

void openSelected(WindowHandle w, Chooser& c) {
    // Return and the Open button come here without checking that anything is selected.
    if (c.selected < 0 || c.selected >= static_cast<int>(c.entries.size())) return;
    // A copy, since load() clears entries and would leave a reference dangling.
    const Entry e = c.entries[static_cast<std::size_t>(c.selected)];
    if (e.folder) {
        load(c, e.name == ".." ? c.folder.parent_path() : c.folder / e.name);
        redraw(w);
        return;
    }
    c.result = (c.folder / e.name).string();
    c.done = true;
}

void select(WindowHandle w, Chooser& c, int index) {
    // With no entries the upper bound below would be -1, which std::clamp doesn't allow.
    if (c.entries.empty()) return;
    // Callers pass unchecked steps such as selected + 1 or a page up; clamping stops them at the
    // ends, and with nothing selected Down gives entry 0.
    c.selected = std::clamp(index, 0, static_cast<int>(c.entries.size()) - 1);
    const int rows = visibleRows(clientRect(w));
    if (c.selected < c.firstShown) c.firstShown = c.selected;
    // Scrolls just far enough: with 13 rows and firstShown 0, selecting entry 20 sets firstShown
    // to 8, so entry 20 is in the last row.
    if (c.selected >= c.firstShown + rows) c.firstShown = c.selected - rows + 1;
    redraw(w);
}

// ---- window procedure ---------------------------------------------------------------------------

LResult procedure(WindowHandle w, std::uint32_t message, WParam wparam, LParam lparam) {
    auto* c = static_cast<Chooser*>(windowUserData(w));
    // No user data is set while the window is being created or destroyed; messages arriving then
    // must not reach the chooser.
    if (!c) return defaultWindowProcedure(w, message, wparam, lparam);
    const Rect client = clientRect(w);
    switch (message) {
        case kMsgPaint: {
            PaintInfo info;
            if (DrawContext* dc = beginPaint(w, info)) draw(w, *c, *dc);
            endPaint(w, info);
            return 0;
        }
        case kMsgLeftButtonDown: {
            // Each coordinate is 16 bits wide and signed; without the casts a negative one would
            // become a large positive one.
            const Point p{static_cast<std::int16_t>(lowWord(static_cast<std::uintptr_t>(lparam))),
                          static_cast<std::int16_t>(highWord(static_cast<std::uintptr_t>(lparam)))};
            if (detail::contains(openButton(client), p)) {
                openSelected(w, *c);
            } else if (detail::contains(cancelButton(client), p)) {
                c->done = true;
            } else if (p.y >= kListTop + 1 && p.y < listBottom(client) - 1 && p.x >= 8 &&
                       p.x < client.right - 8) {
                const int row = (p.y - kListTop - 1) / kRow;
                const int index = c->firstShown + row;
                if (index < static_cast<int>(c->entries.size())) {
                    const std::uint32_t now = tickCount();
                    // Unsigned subtraction keeps the interval right when the tick count wraps
                    // around to zero.
                    const bool twice =
                        index == c->lastClickRow && now - c->lastClickTime <= kDoubleClickMs;
                    // After a double click the pair is used up. Otherwise a quick third click
                    // would open whatever entry sits at that index in the folder just entered.
                    c->lastClickRow = twice ? -1 : index;
                    c->lastClickTime = now;
                    select(w, *c, index);
                    if (twice) openSelected(w, *c);
                }
            }
            return 0;
        }
        case kMsgMouseWheel: {
            // The delta is signed, and a positive one scrolls up: 120 moves the list three rows.
            // The selection stays, even if it leaves the view.
            const int delta = static_cast<std::int16_t>(highWord(wparam));
            const int maxFirst =
                std::max(0, static_cast<int>(c->entries.size()) - visibleRows(client));
            c->firstShown = std::clamp(c->firstShown - delta / 40, 0, maxFirst);
            redraw(w);
            return 0;
        }
        case kMsgKeyDown:
            switch (wparam) {
                case kKeyDown: select(w, *c, c->selected + 1); break;
                case kKeyUp: select(w, *c, c->selected - 1); break;
                case kKeyPageDown: select(w, *c, c->selected + visibleRows(client)); break;
                case kKeyPageUp: select(w, *c, c->selected - visibleRows(client)); break;
                case kKeyHome: select(w, *c, 0); break;
                case kKeyEnd: select(w, *c, static_cast<int>(c->entries.size()) - 1); break;
                case kKeyReturn: openSelected(w, *c); break;
                case kKeyEscape: c->done = true; break;
                case kKeyBackspace:
                    load(*c, c->folder.parent_path());
                    redraw(w);
                    break;
                default: break;
            }
            return 0;
        // Only sets the flag; runBuiltInFileChooser destroys the window after its loop, as it
        // still needs the handle.
        case kMsgClose: c->done = true; return 0;
        default: return defaultWindowProcedure(w, message, wparam, lparam);
    }
}

// ---- running the dialog -------------------------------------------------------------------------

bool isInput(std::uint32_t message) {
    // These range tests depend on the key messages and the mouse messages each having consecutive
    // numbers.
    return (message >= kMsgKeyDown && message <= kMsgKeyUp) ||
           (message >= kMsgMouseMove && message <= kMsgMouseWheel) ||
           message == kMsgNcLeftButtonDown;
}

}  // namespace

std::optional<std::string> runBuiltInFileChooser(const OpenFileRequest& request) {
    if (!isWindowClassRegistered(kClassName)) {
        WindowClass wc;
        wc.name = kClassName;
        wc.procedure = &procedure;
        wc.background = kFace;
        registerWindowClass(wc);
    }
    // Has to outlive the window, which holds a bare pointer to it.
    Chooser chooser;
    chooser.request = request;
    fs::path start =
        request.initialFolder.empty() ? fs::path(".") : fs::path(request.initialFolder);
    std::error_code ec;
    if (!fs::is_directory(start, ec)) start = ".";
    load(chooser, start);

    const int width = kChooserWidth + 2 * kFrameBorder;
    const int height = kChooserHeight + 2 * kFrameBorder + kFrameCaption;
    WindowHandle w = createWindow(kClassName, request.title, 0, 0, (screenWidth() - width) / 2,
                                  (screenHeight() - height) / 2, width, height, nullptr);
    if (!w) return std::nullopt;
    setWindowUserData(w, &chooser);
    showWindow(w);
    bringWindowToTop(w);
    Window* outerModal = detail::setModalWindow(w);  // keys go to the dialog, other windows wait

    bool quit = false;
    int quitCode = 0;
    Message m;
    while (!chooser.done) {
        // False means the loop has to quit; the code is kept to be posted again below.
        if (!getMessage(m)) {
            quit = true;
            quitCode = static_cast<int>(m.wparam);
            break;
        }
        const bool ours = m.window && topLevelWindow(m.window) == w;
        if (!ours && m.message == kMsgClose) {  // another window is being closed: give way
            // Put back in the queue for the outer loop, which handles it once the dialog is gone;
            // the chooser returns no file.
            postMessage(m.window, kMsgClose);
            break;
        }
        if (ours || !isInput(m.message)) dispatchMessage(m);
    }
    // Restores the outer modal window, if the chooser was opened from another dialog. The user
    // data is cleared before destroyWindow so that messages sent during destruction don't touch
    // chooser.
    detail::setModalWindow(outerModal);
    setWindowUserData(w, nullptr);
    destroyWindow(w);
    if (quit) postQuitMessage(quitCode);  // the outer loop ends too
    return chooser.result;
}

}  // namespace platform
