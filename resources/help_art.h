// help_art.h: the info window's help bitmaps, English (600 x 2167) and German
// (600 x 2395): the help text laid out on paper under a header strip in the
// panel's colours, with a British and a German flag at the top right inside
// the click areas the info window tests.
#pragma once

#include "platform/surface.h"

namespace help_art {

enum class Language { English, German };

struct HelpPage {
    platform::Surface bitmap;
    int contentBottom = 0;  // last row the laid-out text needs, before spreading
    bool fits = false;      // the text fits the bitmap's fixed height
};

HelpPage drawHelp(Language language);

// The two flags alone, each drawn into a w x h picture.
platform::Surface drawBritishFlag(int width, int height);
platform::Surface drawGermanFlag(int width, int height);

}  // namespace help_art
