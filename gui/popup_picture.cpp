// popup_picture.cpp: CPopupPicture.
#include "gui/popup_picture.h"

#include "gui/panel.h"
#include "gui/picture.h"

CPopupPicture::CPopupPicture(const CBounds& bounds, CWidgetListener* listener, int tag,
                             CPicture* picture, const CBounds& drawArea, CPos pictureOffset)
    : CParamWidget(bounds, listener, tag),
      drawArea_(drawArea),
      picture_(picture),
      pictureOffset_(pictureOffset),
      savedBounds_(bounds) {
    if (picture_) picture_->remember();
}

CPopupPicture::~CPopupPicture() {
    // While open this widget is the panel's modal one; it must withdraw here, or the panel would
    // keep a pointer to a destroyed widget.
    if (panel_ && panel_->modalWidget() == this) panel_->setModal(nullptr);
    if (picture_) picture_->forget();
}

void CPopupPicture::draw(CPainter& p) {
    if (value_ != 0.0f && picture_) picture_->draw(p, drawArea_, pictureOffset_);
}

void CPopupPicture::mouse(CPainter& p, const CPos& where) {
    (void)where;
    if (!mouseEnabled_) return;
    if (value_ == 0.0f) {
        value_ = 1.0f;
        if (panel_) panel_->setModal(this);
        // Saved before bounds_ is overwritten, so closing restores the place the widget held at
        // this opening.
        savedBounds_ = bounds_;
        bounds_ = drawArea_;
        draw(p);
    } else {
        value_ = 0.0f;
        bounds_ = savedBounds_;
        if (panel_) {
            panel_->setModal(nullptr);
            // With value_ at 0 and no modal widget left, this redraw of the panel removes the
            // picture; the widget's own draw would paint nothing over it.
            panel_->draw(p);
        }
    }
    notifyListener(p);
}
