// The generated pictures of the snapshot panel, drawn with the toolkit's own
// painter and registered as bitmap resources.
#pragma once

enum : int {
    kSnapBackground = 9001,  // 615 x 312 panel background with labels
    kSnapSwitch = 9002,      // 27 x 26: off above, on below
    kSnapAbout = 9003,       // 420 x 220 popup picture
    kSnapReadout = 9004,     // 53 x 12 readout background
};

constexpr int kSnapWidth = 615;
constexpr int kSnapHeight = 312;

// Registers every picture above; call once before the panel is built.
void registerSnapshotPictures();
