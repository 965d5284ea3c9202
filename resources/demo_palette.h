// demo_palette.h: the colours of the demo's own artwork, taken from the one
// palette of the program's pictures (art/palette.h), so toolbar, help pages
// and icons read as part of the same device as the compressor panel.
#pragma once

#include "resources/art/palette.h"

namespace demo_palette {

inline constexpr CRgb kFace = palette::kPlateBottom;          // plate
inline constexpr CRgb kFaceLight = palette::kPlateEdgeLight;  // lit bevel edge
inline constexpr CRgb kFaceDark = palette::kPlateEdgeDark;    // shadowed bevel edge
inline constexpr CRgb kKey = palette::kMetalDark;             // a key at rest
inline constexpr CRgb kKeyDown = palette::kRecess;            // a pressed key
inline constexpr CRgb kLabel = palette::kLabel;
inline constexpr CRgb kLabelDim = palette::kLabelDim;
inline constexpr CRgb kAmber = palette::kAccent;           // display grid
inline constexpr CRgb kAmberLit = palette::kAccentBright;  // lit amber
inline constexpr CRgb kGreen = palette::kLitDim;           // inactive curves
inline constexpr CRgb kGreenLit = palette::kLit;           // active band, readouts
inline constexpr CRgb kDisplay = palette::kReadoutBack;    // display background
inline constexpr CRgb kPlateTop = palette::kPlateTop;
inline constexpr CRgb kPaper{238, 234,
                             222};       // help text background (the lettering's cream, lighter)
inline constexpr CRgb kInk{30, 32, 36};  // help text
inline constexpr CRgb kInkHeading{110, 72, 0};  // help headings (the accent, darker)

}  // namespace demo_palette
