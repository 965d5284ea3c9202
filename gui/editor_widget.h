// editor_widget.h: CEditorWidget, a parameter widget that talks to its
// editor directly (the output dial and the graphic displays derive from it).
#pragma once

#include "gui/param_widget.h"

class CPanelEditor;

class CEditorWidget : public CParamWidget {
public:
    CEditorWidget(const CBounds& bounds, CWidgetListener* listener, int tag)
        : CParamWidget(bounds, listener, tag) {}

    // Takes the panel's editor; call once the widget has been added to a panel.
    virtual void attachEditor();

    CPanelEditor* editor() const { return editor_; }

protected:
    CPanelEditor* editor_ = nullptr;
};
