// param_widget.cpp: CParamWidget.
#include "gui/param_widget.h"

#include "gui/panel.h"
#include "gui/panel_editor.h"
#include "gui/widget_listener.h"

// Redraws happen only when value_ differs from lastDrawn_, which starts at -1 so that a first
// value of 0 is drawn too.
void CParamWidget::update(CPainter& p) {
    if (lastDrawn_ != value_) {
        draw(p);
        lastDrawn_ = value_;
    }
}

void CParamWidget::doIdle() {
    if (panel_ && panel_->editor()) panel_->editor()->doIdle();
}

void CParamWidget::notifyListener(CPainter& p) {
    if (listener_) listener_->valueChanged(p, this);
}
