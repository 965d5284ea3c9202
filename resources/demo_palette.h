// demo_palette.h: the colours the demo's own artwork shares with the
// compressor panel, so toolbar, help text and icons read as one device:
// an anthracite face, light engraved labels, the amber of the display grids
// and the green of the active curves.
#pragma once

#include "gui/colour.h"

namespace demo_palette {

inline constexpr CRgb kFace{46, 49, 54};       // panel face
inline constexpr CRgb kFaceLight{70, 74, 81};  // lit bevel edge
inline constexpr CRgb kFaceDark{24, 26, 29};   // shadowed bevel edge
inline constexpr CRgb kKey{60, 64, 70};        // a key at rest
inline constexpr CRgb kKeyDown{34, 37, 41};    // a pressed key
inline constexpr CRgb kLabel{214, 218, 224};   // engraved label text
inline constexpr CRgb kLabelDim{150, 156, 164};
inline constexpr CRgb kAmber{150, 100, 0};    // display grid
inline constexpr CRgb kAmberLit{255, 176, 40};  // lit amber lamp
inline constexpr CRgb kGreen{0, 200, 0};       // inactive curves
inline constexpr CRgb kGreenLit{100, 255, 0};  // active band, readouts
inline constexpr CRgb kDisplay{0, 0, 0};       // display background
inline constexpr CRgb kPaper{238, 236, 228};   // help text background
inline constexpr CRgb kInk{30, 32, 36};        // help text
inline constexpr CRgb kInkHeading{110, 72, 0};  // help headings (dark amber)

}  // namespace demo_palette
