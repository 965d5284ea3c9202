// resource_art.cpp: the table of the program's pictures.
#include "resources/art/resource_art.h"

#include "resources/art/art_canvas.h"
#include "resources/art/panel_pictures.h"
#include "resources/panel_layout.h"

namespace pl = panel_layout;

namespace {

constexpr platform::ResourceKind kBitmap = platform::ResourceKind::Bitmap;

// The compressor panel's pictures; the demo's toolbar, help bitmaps and
// icons join this table the same way.
constexpr ResourceArt kArt[] = {
    {kBitmap, pl::kPanelPicture, "panel", pl::kPanelWidth, pl::kPanelHeight, kBlack,
     &drawPanelPicture},
    {kBitmap, pl::kAboutPicture, "about", pl::kAboutWidth, pl::kAboutHeight, kBlack,
     &drawAboutPicture},
    {kBitmap, pl::kPointerPicture, "knob-pointer", pl::kPointerSize, pl::kPointerSize, kWhite,
     &drawPointerPicture},
    {kBitmap, pl::kSwitchPicture, "switch", pl::kSwitchWidth, 2 * pl::kSwitchHeight, kBlack,
     &drawSwitchPicture},
    {kBitmap, pl::kReadoutPicture, "readout", pl::kReadoutWidth, pl::kReadoutHeight, kBlack,
     &drawReadoutPicture},
};

}  // namespace

std::span<const ResourceArt> resourceArt() { return kArt; }

platform::Surface renderResource(const ResourceArt& art) {
    CArtCanvas canvas(art.width, art.height, art.background);
    art.draw(canvas);
    return canvas.pixels();
}
