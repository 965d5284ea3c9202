// value_entry.h: CValueEntry, the box in which a value is typed.
//
// Opened over a readout with the value's present text, all of it selected:
// the first key typed replaces it. Digits, letters, '-', '+', '.', ',',
// Space and Backspace edit the text; the editor handles Return (parse and
// apply) and Escape (close). A text the parser refused is shown in the error
// colour until the next key. While closed it draws nothing.
#pragma once

#include <cstdint>

#include "gui/colour.h"
#include "gui/widget.h"

class CValueEntry : public CWidget {
public:
    static constexpr int kMaxText = 24;
    static constexpr CRgb kErrorColour{255, 80, 60};

    explicit CValueEntry(CRgb textColour);

    void draw(CPainter& p) override;
    void update(CPainter& p) override;

    // Opens at where for parameter `param` with the text shown first.
    void open(const CBounds& where, int param, const char* text);
    void close();
    // An editing key (platform virtual key, held: kHeld... bits); false for
    // keys that do not edit.
    bool key(uint32_t virtualKey, int held);
    void markRefused();

    bool isOpen() const { return open_; }
    int param() const { return param_; }
    const char* text() const { return text_; }
    bool isRefused() const { return refused_; }

private:
    char text_[kMaxText + 1] = {};
    CRgb textColour_;
    int param_ = -1;
    bool open_ = false;
    bool replaceAll_ = false;
    bool refused_ = false;
    bool dirty_ = false;
};
