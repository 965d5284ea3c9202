/*
 * Holds a short text, edits it key by key and paints it in a box. open loads the text and sets
 * replaceAll_, which makes the next editing key start from an empty text. Each change sets dirty_,
 * and update paints only then. markRefused brings replaceAll_ back, so a refused text is also
 * replaced by the next character.
 */
#include "editor/value_entry.h"

#include <cstdio>
#include <cstring>

#include "gui/painter.h"
#include "platform/message.h"

namespace {

// The character a key types, 0 for none.
char typedChar(uint32_t key, bool shift) {
    // The digit and letter tests rely on key codes equal to the characters '0' to '9' and 'A' to
    // 'Z'. Shift matters for letters alone.
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    if (key >= platform::kKeyNumpad0 && key <= platform::kKeyNumpad0 + 9)
        return static_cast<char>('0' + (key - platform::kKeyNumpad0));
    if (key >= 'A' && key <= 'Z') return static_cast<char>(shift ? key : key - 'A' + 'a');
    switch (key) {
        case platform::kKeyMinus:
        case platform::kKeyNumpadSubtract: return '-';
        case platform::kKeyPlus:
        case platform::kKeyNumpadAdd: return '+';
        case platform::kKeyPeriod:
        case platform::kKeyNumpadDecimal: return '.';
        case platform::kKeyComma: return ',';
        case platform::kKeySpace: return ' ';
        default: return 0;
    }
}

}  // namespace

CValueEntry::CValueEntry(CRgb textColour) : CWidget(CBounds()), textColour_(textColour) {}

void CValueEntry::open(const CBounds& where, int param, const char* text) {
    bounds_ = where;
    param_ = param;
    std::strncpy(text_, text ? text : "", kMaxText);
    // strncpy writes no zero when the text fills all 24 places.
    text_[kMaxText] = 0;
    open_ = true;
    replaceAll_ = true;
    refused_ = false;
    dirty_ = true;
}

void CValueEntry::close() {
    open_ = false;
    param_ = -1;
    dirty_ = false;
}

void CValueEntry::markRefused() {
    refused_ = true;
    replaceAll_ = true;
    dirty_ = true;
}

bool CValueEntry::key(uint32_t virtualKey, int held) {
    if (!open_) return false;
    std::size_t n = std::strlen(text_);
    if (virtualKey == platform::kKeyBackspace) {
        if (replaceAll_)
            n = 0;
        else if (n > 0)
            --n;
        text_[n] = 0;
    } else {
        const char c = typedChar(virtualKey, (held & kHeldShift) != 0);
        if (!c) return false;
        if (replaceAll_) n = 0;
        // A character beyond the 24th is dropped, yet the key still counts as handled and clears
        // the refused state.
        if (n < kMaxText) text_[n++] = c;
        text_[n] = 0;
    }
    replaceAll_ = false;
    refused_ = false;
    dirty_ = true;
    return true;
}

void CValueEntry::update(CPainter& p) {
    if (dirty_) draw(p);
}

void CValueEntry::draw(CPainter& p) {
    dirty_ = false;
    if (!open_) return;
    p.setPaintColour(kBlack);
    p.paintBox(bounds_);
    p.setLineColour(refused_ ? kErrorColour : textColour_);
    p.setLineStyle(0);
    p.setLineWidth(1);
    p.outlineBox(bounds_);
    p.selectFont(kFontCompact, 0);
    p.setTextColour(refused_ ? kErrorColour : textColour_);
    // Room for 24 characters, the caret and the terminating zero. While replaceAll_ is set, the
    // text appears without the caret.
    char shown[kMaxText + 2];
    // The whole text selected reads in brackets; otherwise a caret at the end.
    std::snprintf(shown, sizeof shown, replaceAll_ ? "%s" : "%s|", text_);
    p.drawText(shown, CBounds(bounds_.left + 2, bounds_.top + 1, bounds_.right - 2, bounds_.bottom),
               false, 0);
}
