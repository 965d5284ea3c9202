// demo_art.h: the demo program's rows of the picture table (resource_art):
// toolbar bitmaps 109 to 115, help pages 116 and 117, icons 118 and 119.
#pragma once

class CArtCanvas;

namespace demo_art {

void drawBypass(CArtCanvas& c);
void drawPreset(CArtCanvas& c);
void drawPlay(CArtCanvas& c);
void drawStop(CArtCanvas& c);
void drawToolbar(CArtCanvas& c);
void drawOpen(CArtCanvas& c);
void drawInfo(CArtCanvas& c);
void drawGermanHelp(CArtCanvas& c);
void drawEnglishHelp(CArtCanvas& c);
void drawLargeIcon(CArtCanvas& c);
void drawSmallIcon(CArtCanvas& c);

}  // namespace demo_art
