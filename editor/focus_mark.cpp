/*
 * Keeps a thin frame in step with the rectangle it is given. show takes the old frame off, stores
 * the new one and paints it at once. update repaints only while dirty_ is set, and draw clears
 * that flag.
 */
#include "editor/focus_mark.h"

#include "gui/painter.h"
#include "gui/panel.h"
#include "gui/picture.h"

void CFocusMark::show(CPainter& p, const CBounds& around) {
    // Must come before frame_ changes, because erase works from the old frame.
    if (shown_) erase(p);
    shown_ = around.width() > 0 && around.height() > 0;
    frame_ = shown_ ? CBounds(around.left - kGap, around.top - kGap, around.right + kGap,
                              around.bottom + kGap)
                    : CBounds();
    bounds_ = frame_;
    dirty_ = shown_;
    if (shown_) draw(p);
}

void CFocusMark::update(CPainter& p) {
    if (dirty_) draw(p);
}

void CFocusMark::draw(CPainter& p) {
    dirty_ = false;
    if (!shown_) return;
    p.setLineColour(colour_);
    p.setLineWidth(1);
    p.setLineStyle(1);
    p.outlineBox(frame_);
    p.setLineStyle(0);
}

void CFocusMark::erase(CPainter& p) {
    CPicture* background = panel_ ? panel_->background() : nullptr;
    if (!background) return;
    const CBounds& f = frame_;
    // The right and bottom strips lie at f.right and f.bottom themselves: a frame from 10 to 50
    // restores columns 10 and 50.
    const CBounds edges[4] = {CBounds(f.left, f.top, f.right + 1, f.top + 1),
                              CBounds(f.left, f.bottom, f.right + 1, f.bottom + 1),
                              CBounds(f.left, f.top, f.left + 1, f.bottom + 1),
                              CBounds(f.right, f.top, f.right + 1, f.bottom + 1)};
    for (const CBounds& e : edges) background->draw(p, e, e.topLeft());
}
