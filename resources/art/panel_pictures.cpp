// panel_pictures.cpp: the compressor panel's pictures.
//
// Contents: knob, panel, about picture, small pictures.
//
// Every place comes from panel_layout.h, so the labels, slots and bezels sit
// exactly around the widgets the editor puts there.
#include "resources/art/panel_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effect/param_info.h"
#include "gui/painter.h"
#include "resources/art/art_canvas.h"
#include "resources/art/palette.h"
#include "resources/panel_layout.h"

#ifndef COMPRESSOR_VERSION
#define COMPRESSOR_VERSION "0"
#endif

namespace pl = panel_layout;

namespace {

constexpr float kPi = 3.14159265f;

CRgb shade(CRgb c, float f) {
    auto s = [f](uint8_t v) { return uint8_t(std::clamp(std::lround(float(v) * f), 0L, 255L)); };
    return CRgb(s(c.red), s(c.green), s(c.blue));
}

// Screen direction of a dial value (0 lower left, 0.5 up, 1 lower right), the
// same path the dial's pointer travels.
void dialDirection(float value, float& dx, float& dy) {
    const float angle = ((value * 2.0f - 1.0f) * 135.0f + 180.0f) * kPi / 180.0f + kPi / 2.0f;
    dx = std::cos(angle);
    dy = std::sin(angle);
}

// ---- knob ---------------------------------------------------------------------------------------

void drawKnob(CArtCanvas& c, CBounds area) {
    // Pixel-centre coordinates of the area's middle: the pointer circles it.
    const float cx = float(area.left + area.right - 1) * 0.5f;
    const float cy = float(area.top + area.bottom - 1) * 0.5f;
    const float r = float(area.width()) * 0.5f;
    c.disc(cx + 0.8f, cy + 1.2f, r, CRgb(0, 0, 0), 0.6f);  // shadow on the plate
    // Knurled skirt: ridges around the edge.
    c.disc(cx, cy, r - 0.3f, [r](float dx, float dy) {
        const float a = std::atan2(dy, dx);
        const float ridge = 0.5f + 0.5f * std::cos(a * 18.0f);
        const float light = std::clamp(0.55f - dy / r * 0.35f, 0.0f, 1.0f);
        const float v = 40.0f + 60.0f * light + 26.0f * ridge;
        return CRgb(uint8_t(v), uint8_t(v + 2), uint8_t(v + 5));
    });
    // Cap: brushed metal with a conic sheen.
    const float capR = r - 2.6f;
    c.disc(cx, cy, capR + 0.9f, CRgb(18, 19, 21));
    c.disc(cx, cy, capR, [](float dx, float dy) {
        const float a = std::atan2(dy, dx);
        const float sheen = 0.5f + 0.5f * std::cos(2.0f * (a + kPi * 0.75f));
        const float v = 92.0f + 92.0f * sheen;
        return CRgb(uint8_t(v), uint8_t(v + 2), uint8_t(v + 6));
    });
    c.ring(cx, cy, capR - 0.9f, capR, CRgb(255, 255, 255), 0.18f);
    c.disc(cx, cy, 1.6f, CRgb(40, 42, 46), 0.8f);  // the centre dimple
}

void drawKnobScale(CArtCanvas& c, CBounds area) {
    const float cx = float(area.left + area.right - 1) * 0.5f;
    const float cy = float(area.top + area.bottom - 1) * 0.5f;
    const float r = float(area.width()) * 0.5f;
    // One tick a dB over the output gain's range, longer every 6 dB.
    const ParamInfo& gain = paramInfo(kParamGain);
    const int ticks = int(std::lround(gain.max - gain.min));
    for (int i = 0; i <= ticks; ++i) {
        float dx, dy;
        dialDirection(float(i) / float(ticks), dx, dy);
        const bool major = i % 6 == 0;
        const float inner = r + 2.0f, outer = r + (major ? 6.0f : 4.0f);
        c.line(cx + dx * inner, cy + dy * inner, cx + dx * outer, cy + dy * outer,
               major ? 1.3f : 0.9f, major ? palette::kLabel : palette::kLabelDim);
    }
    // The end marks under the lowest ticks, above the section plate and clear
    // of the readout window to the right.
    const int y = area.bottom + 1;
    char low[8], high[8];
    std::snprintf(low, sizeof low, "%.0f", double(gain.min));
    std::snprintf(high, sizeof high, "%+.0f", double(gain.max));
    c.label(low, CBounds(area.left - 22, y, area.left + 2, y + 10), kFontSmall, 8,
            palette::kLabelDim, 2);
    c.label(high, CBounds(area.right - 2, y, area.right + 22, y + 10), kFontSmall, 8,
            palette::kLabelDim, 0);
    c.label("0", CBounds(area.left, area.top - 20, area.right, area.top - 9), kFontSmall, 0,
            palette::kLabelDim, 1);
}

// ---- panel --------------------------------------------------------------------------------------

// A raised section plate with an engraved title in its top left corner.
void drawSection(CArtCanvas& c, CBounds area, const char* title) {
    c.fill(area.offset(1, 1), CRgb(0, 0, 0));
    c.verticalGradient(area, CRgb(64, 68, 75), CRgb(44, 47, 52));
    c.bevel(area, palette::kPlateEdgeLight, palette::kPlateEdgeDark);
    if (title) {
        c.label(title, CBounds(area.left + 8, area.top + 4, area.right - 8, area.top + 19),
                kFontBold, 13, palette::kLabel, 0);
        const int w = c.textWidth(title, kFontBold, 13);
        CPainter& p = c.painter();
        p.setLineColour(palette::kAccent);  // an amber rule after the title
        p.moveTo(CPos(area.left + 14 + w, area.top + 12));
        p.lineTo(CPos(area.right - 8, area.top + 12));
    }
}

// A bezel one step outside a widget's bounds (widget edges are inclusive).
void drawBezel(CArtCanvas& c, CBounds widget) {
    const CBounds inside(widget.left, widget.top, widget.right + 1, widget.bottom + 1);
    c.recess(inside, CRgb(0, 0, 0));
    c.bevel(CBounds(inside.left - 2, inside.top - 2, inside.right + 2, inside.bottom + 2),
            CRgb(24, 25, 28), CRgb(92, 96, 102));
}

// The sunken slot a switch sits in, and its label to the right.
void drawSwitchPlace(CArtCanvas& c, CPos at, const char* text) {
    const CBounds b = pl::switchBounds(at);
    c.recess(CBounds(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1), palette::kRecess);
    c.label(text, CBounds(b.right + 6, b.top - 1, b.right + 90, b.bottom + 1), kFontBold, 0,
            palette::kLabel, 0);
}

void drawLogo(CArtCanvas& c, CBounds area) {
    const CBounds plate(area.left, area.top, area.right + 1, area.bottom + 1);
    c.fill(plate, CRgb(20, 21, 23));
    c.bevel(plate, CRgb(8, 8, 9), CRgb(90, 94, 100));
    const float r = float(plate.height()) * 0.5f - 5.0f;
    drawEmblem(c, float(plate.left) + 4.5f + r, float(plate.top + plate.bottom - 1) * 0.5f, r);
    const int textLeft = plate.left + int(2 * r) + 8;
    // The largest size at which the name fits beside the emblem.
    int size = 11;
    while (size > 7 && c.textWidth("Compressor", kFontCompact, size) > plate.right - 3 - textLeft)
        --size;
    c.label("Compressor", CBounds(textLeft, plate.top + 3, plate.right - 2, plate.top + 15),
            kFontCompact, size, palette::kLabel, 0, false);
    c.label("DEMO", CBounds(textLeft, plate.top + 14, plate.right - 2, plate.bottom - 2), kFontBold,
            0, palette::kAccentBright, 0, false);
}

}  // namespace

void drawEmblem(CArtCanvas& c, float cx, float cy, float radius) {
    c.disc(cx, cy, radius, CRgb(12, 14, 12));
    c.ring(cx, cy, radius * 0.84f, radius, palette::kAccentBright);
    // A wave whose loud middle the compressor held down: peaks flattened by
    // a soft knee, drawn as short antialiased segments.
    const float inner = radius * 0.70f;
    const int steps = std::max(24, int(radius * 6));
    float px = 0, py = 0;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        const float x = cx - inner + 2.0f * inner * t;
        const float envelope = 0.35f + 0.65f * std::sin(kPi * t);
        const float raw = std::sin(t * 2.0f * kPi * 3.0f) * envelope * 1.6f;
        const float squeezed = std::tanh(raw);  // the ceiling
        const float y = cy - squeezed * inner * 0.62f;
        if (i > 0) c.line(px, py, x, y, std::max(1.0f, radius * 0.11f), palette::kLit);
        px = x;
        py = y;
    }
}

void drawPanelPicture(CArtCanvas& c) {
    const int w = c.width(), h = c.height();
    c.verticalGradient(CBounds(0, 0, w, h), palette::kPlateTop, palette::kPlateBottom);
    // A fine horizontal grain, as on brushed aluminium.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned n = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
            const float grain = float((n >> 7) % 7) / 6.0f;
            if (grain > 0.7f) c.blend(x, y, CRgb(255, 255, 255), 0.025f);
        }
    c.bevel(CBounds(0, 0, w, h), palette::kPlateEdgeLight, palette::kPlateEdgeDark, 2);
    drawScrew(c, 9.5f, 9.5f, 0.6f);
    drawScrew(c, float(w) - 10.5f, 9.5f, 2.1f);
    drawScrew(c, 9.5f, float(h) - 10.5f, 1.2f);
    drawScrew(c, float(w) - 10.5f, float(h) - 10.5f, 2.7f);

    // Sections: bands and mode on the left, the characteristic on the right.
    drawSection(c, CBounds(24, 77, 368, 296), nullptr);
    drawSection(c, CBounds(374, 30, 590, 296), "Characteristic");

    // Title.
    c.label("Compressor", CBounds(24, 12, 230, 40), kFontBold, 24, palette::kLabel, 0);
    c.label("five-band dynamics", CBounds(26, 40, 230, 54), kFontSmall, 0, palette::kAccentBright,
            0);

    // Output: knob with its scale, the label and the readout window.
    drawKnobScale(c, pl::kOutputDial);
    drawKnob(c, pl::kOutputDial);
    const CBounds ro = pl::kOutputReadout;
    c.label("Output", CBounds(ro.left - 4, ro.top - 17, ro.right + 4, ro.top - 3), kFontBold, 0,
            palette::kLabel, 1);
    c.recess(CBounds(ro.left - 1, ro.top - 1, ro.right + 2, ro.bottom + 2), palette::kReadoutBack);

    // Frequency Bands: Solo at the left above the display, the title at the
    // right, an amber rule between them.
    const CBounds bands = pl::kBandsDisplay;
    drawSwitchPlace(c, pl::kSolo, "Solo");
    const char* bandsTitle = "Frequency Bands";
    const int titleWidth = c.textWidth(bandsTitle, kFontBold, 13);
    const CBounds solo = pl::switchBounds(pl::kSolo);
    c.label(bandsTitle,
            CBounds(bands.right - titleWidth - 2, solo.top - 2, bands.right, solo.bottom + 1),
            kFontBold, 13, palette::kLabel, 2);
    CPainter& p = c.painter();
    p.setLineColour(palette::kAccent);
    const int ruleY = (solo.top + solo.bottom) / 2;
    p.moveTo(CPos(solo.right + 10 + c.textWidth("Solo", kFontBold, 0), ruleY));
    p.lineTo(CPos(bands.right - titleWidth - 10, ruleY));
    drawBezel(c, bands);

    // Mode and soft clip below.
    c.label("Mode", CBounds(pl::kComplex.x - 2, pl::kComplex.y - 17, 160, pl::kComplex.y - 3),
            kFontBold, 13, palette::kLabel, 0);
    drawSwitchPlace(c, pl::kComplex, "Complex");
    drawSwitchPlace(c, pl::kClassic, "Classic");
    drawSwitchPlace(c, pl::kSoftClip, "SoftClip");

    drawBezel(c, pl::kCurveDisplay);
    c.label("output level over input level, per band",
            CBounds(pl::kCurveDisplay.left - 2, pl::kCurveDisplay.bottom + 8,
                    pl::kCurveDisplay.right + 2, pl::kCurveDisplay.bottom + 22),
            kFontSmall, 0, palette::kLabelDim, 1);

    drawLogo(c, pl::kLogo);
}

// ---- about picture ------------------------------------------------------------------------------

void drawAboutPicture(CArtCanvas& c) {
    const int w = c.width(), h = c.height();
    c.verticalGradient(CBounds(0, 0, w, h), CRgb(30, 32, 36), CRgb(14, 15, 17));
    c.bevel(CBounds(0, 0, w, h), palette::kPlateEdgeLight, palette::kPlateEdgeDark, 2);
    CPainter& p = c.painter();
    p.setLineColour(palette::kAccent);
    p.outlineBox(CBounds(10, 10, w - 11, h - 11));
    drawEmblem(c, 120.0f, 132.0f, 70.0f);
    c.label("Compressor Demo", CBounds(230, 62, w - 20, 100), kFontBold, 30, palette::kLabel, 0);
    c.label("Version " COMPRESSOR_VERSION, CBounds(232, 102, w - 20, 122), kFontMedium, 0,
            palette::kAccentBright, 0);
    const char* lines[] = {
        "A five-band dynamics compressor that you",
        "shape with the mouse while your music plays.",
        "",
        "Crossovers, curves, knobs and pictures are",
        "this program's own, drawn by its own code.",
    };
    int y = 140;
    for (const char* line : lines) {
        c.label(line, CBounds(232, y, w - 20, y + 18), kFontMedium, 0, palette::kLabelDim, 0);
        y += 19;
    }
    c.label("Click anywhere to close", CBounds(0, h - 40, w, h - 22), kFontNormal, 0,
            palette::kLabelDim, 1);
}

// ---- small pictures -----------------------------------------------------------------------------

void drawPointerPicture(CArtCanvas& c) {
    // On white, which is left out when drawn: only the lit dot reaches the knob.
    const float centre = float(c.width() - 1) * 0.5f;
    CPainter& p = c.painter();
    const CRgb ringColour(120, 80, 0), dotColour = palette::kAccentBright;
    // Solid pixels only: any blend with the white would show as a pale fringe.
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const float dx = float(x) - centre, dy = float(y) - centre;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d <= 1.3f)
                p.setPixel(CPos(x, y), CRgb(255, 220, 130));
            else if (d <= 2.3f)
                p.setPixel(CPos(x, y), dotColour);
            else if (d <= 2.9f)
                p.setPixel(CPos(x, y), ringColour);
        }
}

void drawSwitchPicture(CArtCanvas& c) {
    const int w = c.width(), half = c.height() / 2;
    for (int state = 0; state < 2; ++state) {
        const int top = state * half;
        const CBounds body(0, top, w, top + half);
        c.fill(body, CRgb(8, 8, 9));
        const CBounds cap(1, top + 1, w - 1, top + half - 1);
        // Up (off): lit from above. Down (on): pressed in, flatter.
        if (state == 0) {
            c.verticalGradient(cap, CRgb(110, 114, 120), CRgb(58, 60, 64));
            c.bevel(cap, CRgb(160, 164, 170), CRgb(34, 35, 38));
        } else {
            c.verticalGradient(cap, CRgb(64, 66, 70), CRgb(86, 89, 94));
            c.bevel(cap, CRgb(30, 31, 34), CRgb(110, 114, 120));
        }
        // The lamp across the middle.
        const CBounds lamp(6, top + 4, w - 6, top + half - 4);
        c.fill(lamp, CRgb(6, 8, 5));
        const CBounds glass(lamp.left + 1, lamp.top + 1, lamp.right - 1, lamp.bottom - 1);
        if (state == 0) {
            c.fill(glass, palette::kUnlit);
        } else {
            c.fill(glass, palette::kLitDim);
            c.fill(CBounds(glass.left + 1, glass.top, glass.right - 1, glass.top + 1),
                   CRgb(200, 255, 160));
            for (int x = glass.left; x < glass.right; ++x)  // a soft glow above and below
                for (int y : {lamp.top - 1, lamp.bottom}) c.blend(x, y, palette::kLit, 0.35f);
        }
    }
}

void drawReadoutPicture(CArtCanvas& c) {
    const int w = c.width(), h = c.height();
    c.fill(CBounds(0, 0, w, h), palette::kReadoutBack);
    // The faint segments of an unlit display behind the digits.
    for (int x = 2; x < w - 2; x += 2) c.blend(x, h / 2, palette::kLit, 0.06f);
    c.bevel(CBounds(0, 0, w, h), CRgb(0, 0, 0), CRgb(24, 30, 22));
    (void)shade;
}
