// output_dial.h: COutputDial, the Output knob of the compressor panel.
//
// The knob face is part of the panel picture; the dial copies its own piece of
// that picture and draws a small pointer on it, travelling a 270 degree arc
// around the knob's centre: value 0 lower left, 0.5 at the top, 1 lower right.
// Straight down is a dead zone between the two ends.
//
// Input: a drag follows the mouse angle in coarse steps (coarseStep positions
// at a time); with Control held at the press, every horizontal mouse movement
// is one position (the position counter keeps counting past the ends, so the
// way back starts only once the overshoot is undone); Shift-click resets to
// the editor's default; each wheel notch is one coarse step, one position with
// Control.
//
// Operations after CEditorWidget's, in order: attach, setCoarseStep,
// stickToEnds, getPosition, setPosition, getPointerBounds.
#pragma once

#include "gui/editor_widget.h"
#include "gui/modifier_keys.h"

class CPicture;

class COutputDial : public CEditorWidget, public CModifierKeys {
public:
    // positions: how many discrete values (0 or less: continuous). Remembers
    // both pictures; draws nothing unless both exist.
    COutputDial(const CBounds& bounds, CWidgetListener* listener, int tag, CPos backgroundOffset,
                CPicture* background, CPicture* pointer, float positions);
    ~COutputDial() override;

    void draw(CPainter& p) override;
    bool coversBounds() const override { return ready_; }
    void mouse(CPainter& p, const CPos& where) override;

    // Notes whether both pictures exist and takes the panel's editor; call it
    // again once the dial has been added to a panel.
    virtual void attach();
    // n positions per angle step; only 0 < n < positions - 1 is taken.
    virtual void setCoarseStep(int n);
    // Keeps a drag across the dead zone at the bottom from jumping between
    // the ends: coming from above 0.8 it stays at 1, from below 0.2 at 0.
    virtual void stickToEnds(float& v, float old);
    // floor(value * (positions - 1)); -1 for a continuous dial.
    virtual float getPosition();
    // Clamps p to 0 .. positions - 1 and sets the value; nothing for a
    // continuous dial.
    virtual void setPosition(float p);
    // Where the pointer is drawn now, in panel coordinates.
    virtual void getPointerBounds(CBounds& out);

    // The value the angle of (x, y) stands for, coming from old.
    float valueFromPoint(int x, int y, float old) const;
    // Turns the dial by notches wheel steps (coarse, or single positions with
    // fine) and tells the listener; false when nothing changed.
    bool turn(CPainter& p, int notches, bool fine);

    int centreX() const { return centreX_; }
    int centreY() const { return centreY_; }
    float radiusX() const { return radiusX_; }
    float radiusY() const { return radiusY_; }
    float positions() const { return positions_; }
    float positionStep() const { return positionStep_; }
    float coarseStep() const { return coarseStep_; }
    bool isReady() const { return ready_; }

private:
    int centreX_;
    int centreY_;
    CPos backgroundOffset_;
    CPicture* background_;
    CPicture* pointer_;
    CBounds localBounds_;
    int16_t pointerSize_;
    int16_t pointerHalf_;
    float radiusX_;
    float radiusY_;
    float positions_;
    float positionStep_;
    float coarseStep_ = 1.0f;
    bool ready_ = false;
};
