// editor_widget.cpp: CEditorWidget.
#include "gui/editor_widget.h"

#include "gui/panel.h"

void CEditorWidget::attachEditor() {
    // Without a panel, editor_ keeps its earlier value, initially null.
    if (panel_) editor_ = panel_->editor();
}
