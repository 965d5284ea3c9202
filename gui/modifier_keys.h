// modifier_keys.h: CModifierKeys, a second base for widgets that react to
// Shift and Control and have a fine mode while the user drags.
#pragma once

#include <cstdint>

class CModifierKeys {
public:
    virtual ~CModifierKeys() = default;

    // Whether the key is held at this moment (the state of the last input
    // poll; asking does not advance the input).
    bool isShiftDown() const;
    bool isControlDown() const;
    void beginFine() { fineMode_ = 1; }
    void endFine() { fineMode_ = 0; }
    bool isFine() const { return fineMode_ != 0; }

    // While one lives, Shift reads as held: a double click replays its press
    // as the Shift press that resets a control (GUI thread only).
    class ShiftHeld {
    public:
        ShiftHeld() { ++forcedShift_; }
        ~ShiftHeld() { --forcedShift_; }
        ShiftHeld(const ShiftHeld&) = delete;
        ShiftHeld& operator=(const ShiftHeld&) = delete;
    };

protected:
    int16_t fineMode_ = 0;

private:
    static inline int forcedShift_ = 0;
};
