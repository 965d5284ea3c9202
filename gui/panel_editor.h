// panel_editor.h: CPanelEditor, the base of editors that show their widgets
// on a CPanel.
//
// It adds to the bare protocol the editor rectangle (whose address stays
// valid for the editor's life, so a host may take it before open and read it
// after), the panel, the idle update pass and doIdle, the idle-time request
// widgets make while they track the mouse.
//
// A host may close the editor from any request a widget makes while it
// handles the mouse (the idle request of a drag loop, a parameter report):
// the close then waits until the panel has handled the press, and the
// tracking loops end at their next turn.
#pragma once

#include <cstdint>

#include "effect/editor.h"
#include "gui/geometry.h"

class CPainter;
class CPanel;

class CPanelEditor : public CEditor {
public:
    // Registers with the effect (which then owns the editor and shows the
    // has-editor flag).
    explicit CPanelEditor(CEffect* effect);
    // Deletes a panel a derived editor left open.
    ~CPanelEditor() override;

    int32_t getRect(EditorRect** out) override;
    // Posts an update and keeps the host window; derived editors call it first
    // and then build their panel.
    int32_t open(void* window) override;
    // Deletes the panel, or, while the panel handles a press or wheel turn,
    // ends its tracking loops and leaves the rest to runDeferredClose.
    void close() override;
    // The update flag, then the panel's update pass.
    void idle() override;
    void setParameter(int32_t index, float value) override;
    float getDefaultValue(CParamWidget* widget) override;
    // The mouse wheel over the panel at where (panel coordinates), delta in
    // 120ths of a notch, fine with Control held; true if a widget took it.
    // The base takes nothing.
    virtual bool mouseWheel(CPainter& p, const CPos& where, int delta, bool fine);
    // The second press of a double click at where, instead of the usual
    // press; false lets it go to the widgets as a press. The base takes none.
    virtual bool doubleClick(CPainter& p, const CPos& where);
    // Around every press the panel hands to its widgets (a whole drag lies
    // in between).
    virtual void gestureBegins(CPainter& p, const CPos& where) {
        (void)p;
        (void)where;
    }
    virtual void gestureEnds(CPainter& p) { (void)p; }
    // A key went down while the panel had the keyboard focus; held: kHeld...
    // bits. False hands it on to the window the panel sits in.
    virtual bool keyDown(CPainter& p, uint32_t key, int held);
    // The pointer moved over the panel (no button held) or left it
    // (inside = false).
    virtual void mouseHover(const CPos& where, bool inside) {
        (void)where;
        (void)inside;
    }

    // Asks the host for idle time, at most once every kIdleIntervalMs.
    void doIdle();
    // Carries out a close that came while the panel handled input; true if
    // there was one (the panel is gone then). The panel calls it once the
    // press has been handled.
    bool runDeferredClose();
    bool closeDeferred() const { return closeDeferred_; }
    static constexpr uint32_t kIdleIntervalMs = 50;

    CPanel* panel() const { return panel_; }
    const EditorRect& rect() const { return rect_; }
    uint32_t lastIdleTicks() const { return lastIdleTicks_; }

protected:
    // Derived closes call it first and return at once when it answers true:
    // the panel is handling input, and the close waits until that is done.
    bool deferCloseDuringInput();

    EditorRect rect_{0, 0, 0, 0};
    CPanel* panel_ = nullptr;
    uint32_t lastIdleTicks_;

private:
    bool closeDeferred_ = false;
};
