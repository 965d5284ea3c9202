// value_display.h: CValueDisplay, a value shown as text on a picture or a
// filled box.
//
// Style bits: kValueShadow draws the text once more in the shadow colour one
// pixel down and right, underneath; kValueFrame3D (backColour above and left,
// frameColour below and right) or kValueFrame3DInverse (the other way round)
// draw a two-colour frame instead of the outline. A converter turns the value
// into the text; without one it is printed with "%2.2f". Changing how it
// looks (font, colours, alignment) makes the next update pass redraw it.
#pragma once

#include "gui/colour.h"
#include "gui/param_widget.h"

class CPicture;

enum : int {
    kValueShadow = 4,
    kValueFrame3D = 0x80,
    kValueFrame3DInverse = 0x100,
};

class CValueDisplay : public CParamWidget {
public:
    // Writes the text for value into text (256 characters, empty on entry).
    using Converter = void (*)(float value, char* text);
    static constexpr int kTextSize = 256;

    // Remembers picture (may be null: a box in backColour is drawn instead).
    CValueDisplay(const CBounds& bounds, CPicture* picture, int style);
    ~CValueDisplay() override;

    void draw(CPainter& p) override;

    void setFontId(int id);
    void setTextColour(CRgb colour);
    void setBackColour(CRgb colour);
    void setFrameColour(CRgb colour);
    void setShadowColour(CRgb colour);
    void setAlign(int align);
    void setPictureOffset(CPos offset) { pictureOffset_ = offset; }
    void setConverter(Converter converter) { converter_ = converter; }

    int align() const { return align_; }
    int style() const { return style_; }
    int fontId() const { return fontId_; }
    CRgb textColour() const { return textColour_; }
    CRgb backColour() const { return backColour_; }
    CRgb frameColour() const { return frameColour_; }
    CRgb shadowColour() const { return shadowColour_; }
    CPos pictureOffset() const { return pictureOffset_; }
    // The text draw would show now.
    void formatText(char* text) const;

private:
    void redrawDue() { lastDrawn_ = value_ + 0.1f; }
    void setColour(CRgb& field, CRgb colour);

    int align_ = 1;
    int style_;
    int fontId_ = 3;
    CRgb textColour_ = kWhite;
    CRgb backColour_ = kBlack;
    CRgb frameColour_ = kBlack;
    CRgb shadowColour_ = kRed;
    CPos pictureOffset_;
    CPicture* picture_;
    Converter converter_ = nullptr;
};
