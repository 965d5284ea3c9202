// resource_art.cpp: the table of the program's pictures.
#include "resources/art/resource_art.h"

#include "resources/art/art_canvas.h"
#include "resources/art/panel_pictures.h"
#include "resources/demo_art.h"
#include "resources/demo_resource_ids.h"
#include "resources/panel_layout.h"

namespace pl = panel_layout;
namespace dr = demo_resources;

namespace {

// Holds the picture table and renders single rows of it. resourceArt() hands out the rows, and
// renderResource() takes one, makes a canvas of the row's size and background, runs its draw
// function and returns the pixels. Rows that draw two states, such as the switch and the keys, ask
// for twice the height of one state. Help pages and icons leave the last field at its default of
// false.
constexpr platform::ResourceKind kBitmap = platform::ResourceKind::Bitmap;

// The compressor panel's pictures; the demo's toolbar, help bitmaps and
// icons join this table the same way.
constexpr ResourceArt kArt[] = {
    {kBitmap, pl::kPanelPicture, "panel", pl::kPanelWidth, pl::kPanelHeight, kBlack,
     &drawPanelPicture, true},
    {kBitmap, pl::kAboutPicture, "about", pl::kAboutWidth, pl::kAboutHeight, kBlack,
     &drawAboutPicture, true},
    {kBitmap, pl::kPointerPicture, "knob-pointer", pl::kPointerSize, pl::kPointerSize, kWhite,
     &drawPointerPicture, true},
    {kBitmap, pl::kSwitchPicture, "switch", pl::kSwitchWidth, 2 * pl::kSwitchHeight, kBlack,
     &drawSwitchPicture, true},
    {kBitmap, pl::kReadoutPicture, "readout", pl::kReadoutWidth, pl::kReadoutHeight, kBlack,
     &drawReadoutPicture, true},
    // The demo program's toolbar, help pages and icons (the help pages and
    // icons are enlarged at the higher display scales).
    {kBitmap, dr::kBypassBitmap, "bypass", dr::kSwitchWidth, 2 * dr::kSwitchHeight, kBlack,
     &demo_art::drawBypass, true},
    {kBitmap, dr::kPresetBitmap, "preset", dr::kSwitchWidth, 2 * dr::kSwitchHeight, kBlack,
     &demo_art::drawPreset, true},
    {kBitmap, dr::kPlayBitmap, "play", dr::kKeyWidth, 2 * dr::kKeyHeight, kBlack,
     &demo_art::drawPlay, true},
    {kBitmap, dr::kStopBitmap, "stop", dr::kKeyWidth, 2 * dr::kKeyHeight, kBlack,
     &demo_art::drawStop, true},
    {kBitmap, dr::kToolbarBitmap, "toolbar", dr::kToolbarWidth, dr::kToolbarHeight, kBlack,
     &demo_art::drawToolbar, true},
    {kBitmap, dr::kOpenBitmap, "open", dr::kKeyWidth, 2 * dr::kKeyHeight, kBlack,
     &demo_art::drawOpen, true},
    {kBitmap, dr::kInfoBitmap, "info", dr::kKeyWidth, 2 * dr::kKeyHeight, kBlack,
     &demo_art::drawInfo, true},
    {kBitmap, dr::kGermanHelpBitmap, "help-de", dr::kHelpWidth, dr::kGermanHelpHeight, kBlack,
     &demo_art::drawGermanHelp},
    {kBitmap, dr::kEnglishHelpBitmap, "help-en", dr::kHelpWidth, dr::kEnglishHelpHeight, kBlack,
     &demo_art::drawEnglishHelp},
    {platform::ResourceKind::Icon, dr::kLargeIcon, "icon", dr::kLargeIconSize, dr::kLargeIconSize,
     kBlack, &demo_art::drawLargeIcon},
    {platform::ResourceKind::Icon, dr::kSmallIcon, "icon-small", dr::kSmallIconSize,
     dr::kSmallIconSize, kBlack, &demo_art::drawSmallIcon},
};

}  // namespace

// The span points into the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const ResourceArt> resourceArt() { return kArt; }

// Draws at whatever scale it is given without looking at atEveryScale; honouring that flag is up
// to the caller.
platform::Surface renderResource(const ResourceArt& art, double scale) {
    // The background must be down before drawing: the pointer picture sets only pixels within 2.9
    // of its centre and leaves the rest white.
    CArtCanvas canvas(art.width, art.height, art.background, scale);
    art.draw(canvas);
    // pixels() is a reference into the local canvas; returning by value builds the result before
    // the canvas is destroyed.
    return canvas.pixels();
}
