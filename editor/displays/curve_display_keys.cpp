// curve_display_keys.cpp: CCurveDisplay's Delete key.
#include "editor/displays/curve_display.h"
#include "editor/displays/curve_model.h"

bool CCurveDisplay::removeSelectedPoints(CPainter& p) {
    CCurveModel* c = activeCurve();
    if (!c) return false;
    const int count = c->getCount();
    bool removed = false;
    // From the top down: a removal shifts the points above it.
    for (int i = count - 2; i >= 1; --i) {
        if (!c->isSelected(i)) continue;
        c->removePoint(i);
        removed = true;
    }
    if (!removed && lastPressed_ >= 1 && lastPressed_ < count - 1) {
        c->removePoint(lastPressed_);
        removed = true;
    }
    lastPressed_ = -1;
    if (!removed) return false;
    c->clearSelection();
    rebuildTable();
    dirty_ = 1;
    notifyListener(p);
    update(p);
    return true;
}
