// resource_art.h: the table of every picture the program draws for itself.
//
// One row per resource: kind, id, a file name for review copies, size and the
// code that draws it. The resource generator renders every row at build time
// and embeds the result; adding a bitmap or an icon is adding a row.
#pragma once

#include <span>

#include "gui/colour.h"
#include "platform/resources.h"
#include "platform/surface.h"

class CArtCanvas;

struct ResourceArt {
    platform::ResourceKind kind;
    int id;
    const char* name;  // for the review file: bitmap-101-panel.png
    int width;
    int height;
    CRgb background;  // the canvas starts in this colour
    void (*draw)(CArtCanvas& canvas);
    // Drawn again at every display scale above 1 (code that draws on the
    // canvas in logical units); the rest is enlarged where a scale needs it.
    bool atEveryScale = false;
};

std::span<const ResourceArt> resourceArt();

// Draws one row, at a display scale (its pixels scale times its size).
platform::Surface renderResource(const ResourceArt& art, double scale = 1.0);
