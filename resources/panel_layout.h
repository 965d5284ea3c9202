// panel_layout.h: where the compressor panel's widgets sit, in panel pixels.
//
// One table for both sides: the editor places its widgets here and the panel
// picture paints each widget's label, slot or bezel around the same bounds,
// so a widget always lands on its painted place.
#pragma once

#include "gui/geometry.h"

namespace panel_layout {

// Picture ids of the panel.
enum : int {
    kPanelPicture = 101,    // 615 x 312 background
    kAboutPicture = 102,    // 609 x 306, shown over the panel by the logo
    kPointerPicture = 103,  // 8 x 8 knob pointer on white (white is left out)
    kSwitchPicture = 104,   // 27 x 26: off above on
    kReadoutPicture = 105,  // 53 x 12 readout background
};

inline constexpr int kPanelWidth = 615;
inline constexpr int kPanelHeight = 312;
inline constexpr int kAboutWidth = 609;
inline constexpr int kAboutHeight = 306;
inline constexpr int kPointerSize = 8;
inline constexpr int kSwitchWidth = 27;
inline constexpr int kSwitchHeight = 13;  // one image; the picture holds two
inline constexpr int kReadoutWidth = 53;
inline constexpr int kReadoutHeight = 12;

inline constexpr CBounds kLogo{283, 252, 360, 281};
inline constexpr CBounds kAboutArea{0, 0, kAboutWidth, kAboutHeight};
inline constexpr CPos kSolo{56, 82};
inline constexpr CPos kSoftClip{184, 262};
inline constexpr CPos kComplex{56, 256};
inline constexpr CPos kClassic{56, 270};
inline constexpr CBounds kOutputDial{247, 41, 271, 65};
inline constexpr CBounds kOutputReadout{290, 56, 342, 67};
inline constexpr CBounds kBandsDisplay{40, 110, 352, 216};
inline constexpr CBounds kCurveDisplay{386, 68, 576, 258};

constexpr CBounds switchBounds(CPos topLeft) {
    return CBounds(topLeft.x, topLeft.y, topLeft.x + kSwitchWidth, topLeft.y + kSwitchHeight);
}

}  // namespace panel_layout
