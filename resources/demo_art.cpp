// demo_art.cpp: puts the demo's pictures on the generator's canvases.
#include "resources/demo_art.h"

#include "resources/art/art_canvas.h"
#include "resources/help_art.h"
#include "resources/icon_art.h"
#include "resources/toolbar_art.h"

namespace demo_art {
namespace {

// Copies a picture drawn elsewhere onto the canvas (at the canvas's scale
// when it was drawn at it, enlarged otherwise).
void put(CArtCanvas& c, const platform::Surface& s) {
    c.painter().context()->copyFrom(s, platform::Point{0, 0}, {s.logicalWidth(), s.logicalHeight()},
                                    platform::Point{0, 0});
}

}  // namespace

void drawBypass(CArtCanvas& c) {
    put(c, toolbar_art::drawSwitch(toolbar_art::Switch::Bypass, c.scale()));
}
void drawPreset(CArtCanvas& c) {
    put(c, toolbar_art::drawSwitch(toolbar_art::Switch::Preset, c.scale()));
}
void drawPlay(CArtCanvas& c) { put(c, toolbar_art::drawKey(toolbar_art::Key::Play, c.scale())); }
void drawStop(CArtCanvas& c) { put(c, toolbar_art::drawKey(toolbar_art::Key::Stop, c.scale())); }
void drawToolbar(CArtCanvas& c) { put(c, toolbar_art::drawBackground(c.scale())); }
void drawOpen(CArtCanvas& c) { put(c, toolbar_art::drawKey(toolbar_art::Key::Open, c.scale())); }
void drawInfo(CArtCanvas& c) { put(c, toolbar_art::drawKey(toolbar_art::Key::Info, c.scale())); }
void drawGermanHelp(CArtCanvas& c) {
    put(c, help_art::drawHelp(help_art::Language::German).bitmap);
}
void drawEnglishHelp(CArtCanvas& c) {
    put(c, help_art::drawHelp(help_art::Language::English).bitmap);
}
void drawLargeIcon(CArtCanvas& c) { put(c, icon_art::drawIcon(c.width())); }
void drawSmallIcon(CArtCanvas& c) { put(c, icon_art::drawIcon(c.width())); }

}  // namespace demo_art
