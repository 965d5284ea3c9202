// panel_pictures.h: the compressor panel's pictures (ids 101 to 105), drawn
// onto canvases of their own size.
#pragma once

class CArtCanvas;

void drawPanelPicture(CArtCanvas& c);    // 101: the panel background
void drawAboutPicture(CArtCanvas& c);    // 102: the about picture
void drawPointerPicture(CArtCanvas& c);  // 103: the knob pointer on white
void drawSwitchPicture(CArtCanvas& c);   // 104: a switch, off above on
void drawReadoutPicture(CArtCanvas& c);  // 105: the readout background

// The program's emblem: a waveform whose peaks the compressor has squeezed,
// in a ring; centred on (cx, cy) with the given outer radius.
void drawEmblem(CArtCanvas& c, float cx, float cy, float radius);
