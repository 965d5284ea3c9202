// popup_picture.h: CPopupPicture, a widget that opens a picture over the
// panel on a click and closes it on the next click inside it.
//
// Closed: value 0.0, its own bounds, draws nothing. Open: value 1.0, bounds =
// drawArea, the panel's modal widget (drawn last, the only one that gets
// clicks and updates).
#pragma once

#include "gui/param_widget.h"

class CPicture;

class CPopupPicture : public CParamWidget {
public:
    // Remembers picture.
    CPopupPicture(const CBounds& bounds, CWidgetListener* listener, int tag, CPicture* picture,
                  const CBounds& drawArea, CPos pictureOffset);
    ~CPopupPicture() override;

    void draw(CPainter& p) override;
    void mouse(CPainter& p, const CPos& where) override;

    bool isOpen() const { return value_ != 0.0f; }
    const CBounds& drawArea() const { return drawArea_; }

private:
    CBounds drawArea_;
    CPicture* picture_;
    CPos pictureOffset_;
    CBounds savedBounds_;
};
