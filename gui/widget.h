// widget.h: CWidget, the base of everything that occupies a rectangle of an
// editor panel.
//
// Virtual operations in slot order: destructor, draw, mouse, update.
#pragma once

#include "gui/geometry.h"

class CPainter;
class CPanel;

class CWidget {
public:
    explicit CWidget(const CBounds& bounds) : bounds_(bounds) {}
    virtual ~CWidget() = default;

    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    // Draws the whole widget.
    virtual void draw(CPainter& p) { (void)p; }
    // A mouse button went down at where (panel coordinates) inside the widget.
    // Widgets that follow a drag poll the painter's heldKeys and cursorPos here
    // until the buttons are released.
    virtual void mouse(CPainter& p, const CPos& where) {
        (void)p;
        (void)where;
    }
    // Called on every idle pass; redraws the widget if its state changed.
    virtual void update(CPainter& p) { (void)p; }
    // Whether draw sets every pixel of the bounds, nothing of what lies below
    // showing through, by copying an offscreen painter of the bounds' size
    // there: the panel then leaves its background out under the widget.
    virtual bool coversBounds() const { return false; }

    const CBounds& bounds() const { return bounds_; }
    void setBounds(const CBounds& bounds) { bounds_ = bounds; }
    CPanel* panel() const { return panel_; }
    // Set by the panel the widget is added to.
    void setPanel(CPanel* panel) { panel_ = panel; }

protected:
    CBounds bounds_;
    CPanel* panel_ = nullptr;
};
