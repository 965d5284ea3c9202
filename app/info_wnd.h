// info_wnd.h: CInfoWnd, the help window. It shows a tall bitmap of help text
// in English (bitmap 117) or German (116), scrolled with its vertical bar
// (positions 0 to 1000), and switches the language when the user clicks a
// flag at the text's top right. It opens at the top right of the screen,
// half the screen high.
#pragma once

#include <memory>

#include "app/tool_button.h"
#include "app/window.h"
#include "platform/surface.h"

namespace app {

class CDemoWnd;

class CInfoWnd : public CWindow {
public:
    // owner may be null (the window then tells nobody when it closes).
    CInfoWnd(void* instance, CDemoWnd* owner);
    ~CInfoWnd() override;

    bool create(platform::WindowHandle parent) override;
    LResult onPaint(WindowHandle window, std::uint32_t message, WParam wparam,
                    LParam lparam) override;
    LResult onVScroll(WindowHandle window, std::uint32_t message, WParam wparam,
                      LParam lparam) override;
    LResult onLeftButtonDown(WindowHandle window, std::uint32_t message, WParam wparam,
                             LParam lparam) override;
    LResult onDestroy(WindowHandle window, std::uint32_t message, WParam wparam,
                      LParam lparam) override;

    // --- for the main window and tests ---
    bool showsGerman() const { return german != 0; }
    int scrollPosition() const { return scrollPos; }
    int visibleRows() const { return visibleHeight; }
    // The first bitmap row shown.
    int topRow() const;
    // Info window objects alive now (a closed window's object is freed).
    static int liveCount() { return live; }

private:
    // Copies the shown part of the language's bitmap to the window; rows
    // past the bitmap's end get the background.
    void copyText();

    CDemoWnd* owner;
    int screenWidth = 0;
    int windowHeight = 0;
    int visibleHeight = 0;
    int germanWidth = 0, germanHeight = 0;
    int englishWidth = 0, englishHeight = 0;  // the height with 5 rows added
    int scrollPos = 0;
    const platform::Surface* germanDC = nullptr;
    const platform::Surface* englishDC = nullptr;
    int german = 0;
    std::unique_ptr<CToolButton> germanFlag, englishFlag;
    static inline int live = 0;
};

}  // namespace app
