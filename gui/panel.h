// panel.h: CPanel, the editor's child window and its widgets.
//
// The panel turns window messages into widget calls: a paint draws the
// background picture and every widget (a modal widget once more on top); a
// left button press goes to the last added widget whose bounds contain it
// (edges inclusive), or only to the modal widget while one is set (the other
// buttons edit nothing); the editor's
// idle time runs an update pass, but never before the first full paint. The
// panel owns its widgets and holds one reference on its background picture.
//
// A press takes the keyboard focus for the panel; keys go to the editor
// (keyDown), and what it leaves goes on to the window around. A second left
// press within kDoubleClickMs and kDoubleClickSlop pixels of the first is
// offered to the editor as a double click first. Pointer moves without a
// button go to the editor's mouseHover.
//
// A close of the editor that comes while the panel handles a press (the host
// may close it from a request the widget makes, such as the idle request of a
// drag loop) ends the tracking loops and is carried out once the press has
// been handled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/widget.h"
#include "platform/message.h"

class CPainter;
class CPanelEditor;
class CPicture;

class CPanel : public CWidget {
public:
    static constexpr uint32_t kDoubleClickMs = 400;
    static constexpr int kDoubleClickSlop = 3;

    // With a null parent no window is made: the panel holds widgets but is
    // never painted and gets no input.
    CPanel(const CBounds& bounds, platform::WindowHandle parentWindow, CPanelEditor* editor);
    ~CPanel() override;

    void draw(CPainter& p) override;
    void mouse(CPainter& p, const CPos& where) override;
    void update(CPainter& p) override;
    // Appends w and takes ownership; false (w stays the caller's) when w is
    // null or the list cannot grow.
    virtual bool addWidget(CWidget* w);

    // Update pass on the window's own context, once the window has been
    // painted and while it exists.
    void idle();
    // False if w is not null and another widget is modal already.
    bool setModal(CWidget* w);
    void setBackground(CPicture* picture);

    // Whether a button press or wheel turn is being handled (a widget's drag
    // loop may be running inside it). The editor defers its close until it
    // returns: the widgets must outlive their own mouse calls.
    bool handlingInput() const { return inputDepth_ > 0; }
    // Ends the input being handled: from now on heldKeys reports nothing
    // held, so a tracking loop ends at its next turn.
    void endInput() { inputEnded_ = true; }
    // True after endInput, and once the window is gone.
    bool inputEnded() const { return inputEnded_ || !open_; }

    CPanelEditor* editor() const { return editor_; }
    platform::WindowHandle window() const { return window_; }
    platform::WindowHandle parentWindow() const { return parentWindow_; }
    CPicture* background() const { return background_; }
    CWidget* modalWidget() const { return modalWidget_; }
    bool isOpen() const { return open_; }
    bool isFirstDraw() const { return firstDraw_; }
    int widgetCount() const { return static_cast<int>(widgets_.size()); }
    int widgetCapacity() const { return capacity_; }
    CWidget* widget(int index) const;

    // The window class every panel window uses, "Plugin%08x" of the module.
    static const std::string& windowClassName();
    // Panels that currently hold a use of the window class.
    static int windowClassUses();

    static platform::LResult windowProcedure(platform::WindowHandle window, uint32_t message,
                                             platform::WParam wparam, platform::LParam lparam);

private:
    // The background picture, left out under the widgets that cover their
    // bounds (they would overwrite it at once).
    void drawBackground(CPainter& p);
    void onPaint();
    void onButtonDown(platform::LParam lparam);
    bool onKeyDown(platform::WParam key);
    void onMouseMove(platform::WParam keys, platform::LParam lparam);
    bool isDoubleClick(const CPos& where);
    // The wheel goes to the editor (lparam: screen position); false if not taken.
    bool onMouseWheel(platform::WParam wparam, platform::LParam lparam);
    void onDestroy();
    // Runs one input call with a painter on the window's context; the
    // painter draws nothing once the window is gone in the middle of it.
    template <typename Handle>
    bool withInputPainter(Handle handle);

    CPanelEditor* editor_;
    platform::WindowHandle parentWindow_;
    CPicture* background_ = nullptr;
    std::vector<CWidget*> widgets_;
    int capacity_ = 0;
    CWidget* modalWidget_ = nullptr;
    bool firstDraw_ = true;
    bool open_ = true;
    platform::WindowHandle window_ = nullptr;
    bool holdsClassUse_ = false;
    // The last left press, for double clicks.
    bool pressed_ = false;
    uint32_t pressTicks_ = 0;
    CPos pressAt_;
    int inputDepth_ = 0;
    bool inputEnded_ = false;
    CPainter* inputPainter_ = nullptr;  // the painter of the input being handled
};
