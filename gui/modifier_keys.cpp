// modifier_keys.cpp: CModifierKeys.
#include "gui/modifier_keys.h"

#include "platform/input.h"

bool CModifierKeys::isShiftDown() const {
    // A counter rather than a flag, so nested ShiftHeld objects keep Shift held until the last
    // ends.
    return forcedShift_ > 0 || (platform::lastInput().held & platform::kHeldShift) != 0;
}

bool CModifierKeys::isControlDown() const {
    return (platform::lastInput().held & platform::kHeldControl) != 0;
}
