// palette.h: the one palette every picture of the program is drawn from.
//
// A dark anodised front plate, warm cream lettering, an amber accent that is
// also the displays' grid colour, and the displays' greens for anything lit.
#pragma once

#include "gui/colour.h"

namespace palette {

// Front plate.
inline constexpr CRgb kPlateTop{58, 62, 68};
inline constexpr CRgb kPlateBottom{34, 36, 40};
inline constexpr CRgb kPlateEdgeLight{96, 101, 108};
inline constexpr CRgb kPlateEdgeDark{14, 15, 17};
inline constexpr CRgb kRecess{10, 11, 12};
inline constexpr CRgb kRecessLight{84, 88, 94};

// Lettering.
inline constexpr CRgb kLabel{232, 226, 208};
inline constexpr CRgb kLabelShadow{16, 17, 19};
inline constexpr CRgb kLabelDim{150, 148, 140};

// Accent and the displays' colours.
inline constexpr CRgb kAccent{150, 100, 0};  // also the grid colour
inline constexpr CRgb kAccentBright{232, 160, 40};
inline constexpr CRgb kLit{100, 255, 0};   // active band, readout text
inline constexpr CRgb kLitDim{0, 200, 0};  // inactive bands and curves
inline constexpr CRgb kUnlit{22, 48, 14};
inline constexpr CRgb kReadoutBack{0, 0, 0};

// Metal of the knob and the switch caps.
inline constexpr CRgb kMetalLight{196, 198, 202};
inline constexpr CRgb kMetalMid{128, 131, 136};
inline constexpr CRgb kMetalDark{62, 64, 68};

}  // namespace palette
