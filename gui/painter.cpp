// painter.cpp: CPainter on the platform's software drawing context.
//
// Contents: construction and destruction (saving and restoring the context's
// objects), the state operations, the font table, drawing, live input.
#include "gui/painter.h"

#include <map>
#include <mutex>
#include <utility>

#include "gui/panel.h"
#include "platform/font.h"
#include "platform/input.h"

namespace {

struct FontEntry {
    const char* face;
    int defaultSize;
    int weight;
    uint8_t pitchAndFamily;
};

constexpr uint8_t kSwissVariable = platform::kFontFamilySwiss | platform::kFontVariablePitch;
// The row index is the id given to selectFont, so reordering rows changes the fonts callers get.
// Row 0 also stands in for ids outside the table.
constexpr FontEntry kFontTable[] = {
    {"Arial", 12, platform::kFontWeightBold, kSwissVariable},
    {"Arial", 18, platform::kFontWeightNormal, kSwissVariable},
    {"Arial", 14, platform::kFontWeightNormal, kSwissVariable},
    {"Arial", 12, platform::kFontWeightNormal, kSwissVariable},
    {"Arial", 11, platform::kFontWeightNormal, kSwissVariable},
    {"Small Fonts", 9, platform::kFontWeightNormal, kSwissVariable},
    {"Symbol", 13, platform::kFontWeightNormal, platform::kFontFamilyDecorative},
};
constexpr int kFontCount = static_cast<int>(sizeof(kFontTable) / sizeof(kFontTable[0]));

// Fonts are immutable and shared; one per (id, size) for the process, so a
// painter made for every event does not ask the font system again. Painters
// may also draw pictures on other threads (generators), hence the lock.
std::shared_ptr<const platform::Font> fontFor(int id, int size) {
    static std::mutex lock;
    static std::map<std::pair<int, int>, std::shared_ptr<const platform::Font>> cache;
    // Held through creation as well as lookup, so two threads asking for the same new font cannot
    // both create it.
    std::lock_guard<std::mutex> guard(lock);
    auto key = std::make_pair(id, size);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // The index is not checked here; selectFont has already replaced ids outside the table with 0.
    const FontEntry& entry = kFontTable[id];
    platform::FontRequest request;
    request.face = entry.face;
    request.height = size;
    request.weight = entry.weight;
    request.italic = false;
    request.pitchAndFamily = entry.pitchAndFamily;
    auto font = platform::Font::create(request);
    cache.emplace(key, font);
    return font;
}

}  // namespace

CPainter::CPainter(CPanel* panel, platform::DrawContext* context, platform::WindowHandle window)
    : panel_(panel), context_(context), window_(window) {
    // COffscreenPainter passes no context here and attaches its own afterwards, so it sets its
    // starting colours itself.
    if (!context_) return;
    // Saved before the setters below run, because they replace the context's pen and brush.
    savedBrush_ = context_->brush();
    savedPen_ = context_->pen();
    savedFont_ = context_->font();
    saved_ = true;
    context_->setBackgroundMode(platform::BackgroundMode::Transparent);
    setLineColour(kWhite);
    setLineStyle(0);
    setPaintColour(kBlack);
    setTextColour(kWhite);
}

CPainter::~CPainter() {
    // Only brush, pen and font are put back; text colour, background colour and background mode
    // stay as this painter left them.
    if (context_ && saved_) {
        context_->setBrush(savedBrush_);
        context_->setPen(savedPen_);
        context_->setFont(savedFont_);
    }
}

// Builds a complete pen from the three line fields, so changing one attribute keeps the other two.
// Without a context the setters still record their value in the fields.
void CPainter::makePen() {
    if (!context_) return;
    platform::Pen pen;
    // Style 1 is dotted; every other value draws solid.
    pen.style = lineStyle_ == 1 ? platform::PenStyle::Dotted : platform::PenStyle::Solid;
    pen.width = lineWidth_;
    pen.color = lineColour_.value();
    context_->setPen(pen);
    ownPen_ = pen;
}

void CPainter::setLineColour(CRgb colour) {
    lineColour_ = colour;
    makePen();
}

void CPainter::setLineWidth(int width) {
    lineWidth_ = width;
    makePen();
}

void CPainter::setLineStyle(int style) {
    lineStyle_ = style;
    makePen();
}

void CPainter::setPaintColour(CRgb colour) {
    paintColour_ = colour;
    if (!context_) return;
    // The paint colour is also the background colour, which opaque text is drawn on.
    context_->setBackgroundColor(colour.value());
    platform::Brush brush;
    brush.style = platform::BrushStyle::Solid;
    brush.color = colour.value();
    context_->setBrush(brush);
    ownBrush_ = brush;
}

void CPainter::setTextColour(CRgb colour) {
    textColour_ = colour;
    if (context_) context_->setTextColor(colour.value());
}

void CPainter::selectFont(int id, int size) {
    // The id is settled before the size, since a size of 0 is looked up in that row: selectFont(7,
    // 0) becomes id 0 at size 12.
    if (id < 0 || id >= kFontCount) id = 0;
    if (size == 0) size = kFontTable[id].defaultSize;
    fontSize_ = size;
    if (!context_) return;
    ownFont_ = fontFor(id, size);
    context_->setFont(ownFont_);
}

void CPainter::moveTo(CPos p) {
    if (context_) context_->moveTo(toPoint(p));
}

void CPainter::lineTo(CPos p) {
    if (context_) context_->lineTo(toPoint(p));
}

void CPainter::toPoints(const CPos* points, int count) {
    // The scratch buffer is kept between calls, so repeated drawing can reuse its memory. Callers
    // check count first, as a negative one would turn into a huge size here.
    scratch_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) scratch_[static_cast<size_t>(i)] = toPoint(points[i]);
}

void CPainter::drawPolyline(const CPos* points, int count) {
    if (!context_ || !points || count < 2) return;
    toPoints(points, count);
    context_->polyline(scratch_.data(), count);
}

void CPainter::paintPolygon(const CPos* points, int count) {
    if (!context_ || !points || count < 3) return;
    toPoints(points, count);
    // With no pen only the brush paints, so the polygon gets no outline. setPen hands back the
    // previous pen, which is selected again afterwards.
    platform::Pen none;
    none.style = platform::PenStyle::None;
    platform::Pen own = context_->setPen(none);
    context_->polygon(scratch_.data(), count);
    context_->setPen(own);
}

void CPainter::outlineBox(CBounds b) {
    if (!context_) return;
    context_->moveTo({b.left, b.top});
    context_->lineTo({b.right, b.top});
    context_->lineTo({b.right, b.bottom});
    context_->lineTo({b.left, b.bottom});
    // Returning to the start draws the left edge and leaves the current position at the top-left
    // corner.
    context_->lineTo({b.left, b.top});
}

void CPainter::paintBox(CBounds b) {
    if (!context_) return;
    // Starts one pixel inside the top and left lines of outlineBox: a box of 0, 0, 10, 10 fills
    // the rectangle 1, 1, 10, 10.
    context_->fillRect(platform::Rect{b.left + 1, b.top + 1, b.right, b.bottom});
}

void CPainter::paintEllipse(CBounds b) {
    if (!context_) return;
    platform::Pen none;
    none.style = platform::PenStyle::None;
    platform::Pen own = context_->setPen(none);
    context_->ellipse(platform::Rect{b.left + 1, b.top + 1, b.right, b.bottom});
    context_->setPen(own);
}

void CPainter::outlineArc(CBounds b, CPos from, CPos to) {
    if (!context_) return;
    // Right and bottom grow by one, unlike in paintEllipse: 0, 0, 10, 10 is passed as 0, 0, 11,
    // 11.
    context_->arc(platform::Rect{b.left, b.top, b.right + 1, b.bottom + 1}, toPoint(from),
                  toPoint(to));
}

void CPainter::setPixel(CPos p, CRgb colour) {
    if (context_) context_->setPixel(toPoint(p), colour.value());
}

void CPainter::drawText(const char* text, CBounds b, bool opaque, int align) {
    if (!context_ || !text) return;
    // The mode is chosen for this call alone; the last line returns to transparent, so an opaque
    // text does not affect later drawing.
    context_->setBackgroundMode(opaque ? platform::BackgroundMode::Opaque
                                       : platform::BackgroundMode::Transparent);
    unsigned flags = platform::kTextVCenter;
    platform::Rect r = toRect(b);
    if (align == 1) {
        flags |= platform::kTextCenter;
    } else if (align == 2) {
        flags |= platform::kTextRight;
    } else {
        flags |= platform::kTextLeft;
        // Left-aligned text starts one pixel in from the edge, at 11 for a box whose left is 10;
        // the other alignments use the full box.
        r.left += 1;
    }
    context_->drawText(text, r, flags);
    context_->setBackgroundMode(platform::BackgroundMode::Transparent);
}

int CPainter::heldKeys() {
    // The platform is asked first, even when the answer is then dropped. Once the panel reports
    // that input has ended, 0 reads as everything released.
    const int held = static_cast<int>(platform::heldKeys());
    if (panel_ && panel_->inputEnded()) return 0;
    return held;
}

void CPainter::cursorPos(CPos& out) {
    platform::Point p;
    // When the window gives no position, the cursor of the last input is used, so out is always
    // filled.
    if (!platform::cursorPos(window_, p)) p = platform::lastInput().cursor;
    out = CPos(p.x, p.y);
}
