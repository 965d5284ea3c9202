// widget_listener.h: CWidgetListener, told about every change the user makes
// to a parameter widget. The listener tells widgets apart by their tag.
#pragma once

class CPainter;
class CParamWidget;

class CWidgetListener {
public:
    virtual ~CWidgetListener() = default;
    virtual void valueChanged(CPainter& p, CParamWidget* w) = 0;
};
