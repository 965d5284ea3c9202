// help_art.cpp: lays out and draws the help texts.
//
// Sections: flags; text layout (word wrap, measuring and drawing in one
// pass); the page (header strip, flags, body, footer).
//
// The bitmaps have fixed heights. The layout runs twice: once to measure
// what the text needs, then to draw it with the rows left over spread over
// the gaps before the headings, so the footer ends the page cleanly.
#include "resources/help_art.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "gui/offscreen_painter.h"
#include "resources/demo_palette.h"
#include "resources/demo_resource_ids.h"
#include "resources/help_text.h"

namespace help_art {
namespace {

using namespace demo_palette;
using namespace demo_resources;

// --- flags --------------------------------------------------------------------

constexpr CRgb kFlagBlue{1, 33, 105};
constexpr CRgb kFlagRed{200, 16, 46};
constexpr CRgb kFlagBlack{0, 0, 0};
// The German red is a constant of its own, apart from the British one, so either flag can be
// retuned without touching the other.
constexpr CRgb kFlagRedDe{221, 0, 0};
constexpr CRgb kFlagGold{255, 206, 0};

// Offsets both end points sideways by the unit normal times halfWidth and fills the four corners.
// The band is therefore about twice halfWidth thick, and its ends are cut square to its direction.
void band(CPainter& p, CPos a, CPos b, int halfWidth, CRgb colour) {
    // A straight band of the given half width from a to b, as a polygon.
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The lower bound of 1 keeps the divisions below defined when a and b coincide; both offsets
    // then come out as 0.
    const double len = std::max(1.0, std::sqrt(dx * dx + dy * dy));
    // The cast truncates towards zero, so the half is added with the sign of the value to round to
    // the nearest pixel. For a 50 x 30 flag the falling diagonal has dx 54, dy 32, len about 62.8:
    // with half width 6, nx is -3.06 - 0.5, cut to -3, and ny is 5.16 + 0.5, cut to 5.
    const int nx = static_cast<int>(-dy / len * halfWidth + (dy > 0 ? -0.5 : 0.5));
    const int ny = static_cast<int>(dx / len * halfWidth + (dx > 0 ? 0.5 : -0.5));
    // The corners go along one side from a to b and back along the other. Swapping the last two
    // would make the outline cross itself and turn the band into a bow tie.
    const CPos pts[] = {CPos(a.x + nx, a.y + ny), CPos(b.x + nx, b.y + ny),
                        CPos(b.x - nx, b.y - ny), CPos(a.x - nx, a.y - ny)};
    p.setPaintColour(colour);
    p.paintPolygon(pts, 4);
}

}  // namespace

// Paints back to front: blue ground, white diagonals, red diagonals, white cross, red cross. Each
// layer leaves a rim of the one below showing, so the order matters. All widths derive from the
// height, with minimums that keep the stripes visible in a tiny picture.
platform::Surface drawBritishFlag(int w, int h) {
    COffscreenPainter p(nullptr, w, h, kFlagBlue);
    const int diag = std::max(2, h / 5);
    // The end points lie outside the picture, so the square-cut ends of the bands fall beyond the
    // corners.
    band(p, CPos(-2, -1), CPos(w + 2, h + 1), diag, kWhite);
    band(p, CPos(-2, h + 1), CPos(w + 2, -1), diag, kWhite);
    band(p, CPos(-2, -1), CPos(w + 2, h + 1), std::max(1, diag / 3), kFlagRed);
    band(p, CPos(-2, h + 1), CPos(w + 2, -1), std::max(1, diag / 3), kFlagRed);
    // At h = 30 the white cross is 10 wide and the red one 6, which leaves a white rim of 2 on
    // either side.
    const int cross = std::max(3, h / 3), red = std::max(2, h / 5);
    p.setPaintColour(kWhite);
    // Halving once with cross and once with cross + 1 gives an odd width its extra pixel on the
    // right: 5 splits into 2 and 3, and nothing is lost to integer division.
    p.paintBox(CBounds(w / 2 - cross / 2 - 1, -1, w / 2 + (cross + 1) / 2, h));
    p.paintBox(CBounds(-1, h / 2 - cross / 2 - 1, w, h / 2 + (cross + 1) / 2));
    p.setPaintColour(kFlagRed);
    p.paintBox(CBounds(w / 2 - red / 2 - 1, -1, w / 2 + (red + 1) / 2, h));
    p.paintBox(CBounds(-1, h / 2 - red / 2 - 1, w, h / 2 + (red + 1) / 2));
    return p.bitmap();
}

// The painter's black background serves as the top stripe, and only the lower two are painted. The
// gold box starts from the same 2 * h / 3 at which the red one ends, so no gap opens when h is not
// divisible by 3.
platform::Surface drawGermanFlag(int w, int h) {
    COffscreenPainter p(nullptr, w, h, kFlagBlack);
    p.setPaintColour(kFlagRedDe);
    p.paintBox(CBounds(-1, h / 3 - 1, w, 2 * h / 3));
    p.setPaintColour(kFlagGold);
    p.paintBox(CBounds(-1, 2 * h / 3 - 1, w, h));
    return p.bitmap();
}

namespace {

// --- text layout ----------------------------------------------------------------

constexpr int kMargin = 22;
// Width of the term column. Descriptions start at 22 + 118 = 140, and terms wrap 6 pixels earlier,
// at 134, so the two columns never touch.
constexpr int kTermWidth = 118;
constexpr int kHeaderHeight = 58;
constexpr int kBodyLine = 16;
constexpr int kBodySize = 12;
// Rows reserved below the body. The painted strip starts 8 rows further down, so at least that
// much paper separates the text from it.
constexpr int kFooterHeight = 40;

struct Style {
    int font;
    int size;
    // Rows that one wrapped line advances, and also the height of the box it is drawn in.
    int lineHeight;
    CRgb colour;
};
constexpr Style kBody{kFontNormal, kBodySize, kBodyLine, kInk};
// Shares size and line height with kBody, so a term's first line sits level with its description's
// first line.
constexpr Style kTerm{kFontBold, kBodySize, kBodyLine, kInk};
constexpr Style kHeading{kFontBold, 17, 24, kInkHeading};
constexpr Style kSubtitle{kFontMedium, 15, 22, kInkHeading};
constexpr Style kTitle{kFontBold, 26, 34, kLabel};

// Wraps text against a borrowed painter's font metrics. The same code serves measuring and
// drawing, so both passes break lines at the same words and return the same rows.
class Layout {
public:
    Layout(CPainter* p, int width) : p_(p), width_(width) {}

    // Word-wraps text into [left, right) from row y; returns the row after it.
    int paragraph(const Style& s, const char* text, int left, int right, int y) {
        // The font must be chosen before the loop, because measure() uses whatever font the
        // painter holds at that moment.
        select(s);
        std::string line, word;
        // Ends the current line: draws it at y, then moves y down, but only if the line holds
        // text. Empty text thus takes up no rows, even on the last call.
        auto flush = [&](bool last) {
            if (!line.empty() || last) draw(s, line, left, right, y);
            if (!line.empty()) y += s.lineHeight;
            line.clear();
        };
        const std::string all(text);
        size_t pos = 0;
        // The comparison includes the end so that an empty text or a trailing space still yields
        // one last, empty word. The step past the final word sets pos to size + 1, which ends the
        // loop.
        while (pos <= all.size()) {
            // Breaking only at the space byte never cuts through a multi-byte UTF-8 character.
            size_t end = all.find(' ', pos);
            if (end == std::string::npos) end = all.size();
            word = all.substr(pos, end - pos);
            const std::string candidate = line.empty() ? word : line + " " + word;
            // A word is moved to the next line only if the current one already holds something. A
            // single word wider than the column therefore gets a line to itself and sticks out, as
            // it is never split.
            if (!line.empty() && measure(candidate) > right - left) {
                flush(false);
                line = word;
            } else {
                line = candidate;
            }
            pos = end + 1;
        }
        // The loop flushes a line only when the next word overflows it, so the final line is still
        // pending here.
        flush(true);
        return y;
    }

    int width() const { return width_; }
    CPainter* painter() const { return p_; }

private:
    void select(const Style& s) {
        if (!p_) return;
        p_->selectFont(s.font, s.size);
        p_->setTextColour(s.colour);
    }
    // Without a painter or context each width is 0, so nothing wraps and a paragraph counts as one
    // line.
    int measure(const std::string& text) const {
        return p_ && p_->context() ? p_->context()->textExtent(text).width : 0;
    }
    void draw(const Style& s, const std::string& text, int left, int right, int y) {
        if (drawing && p_)
            p_->drawText(text.c_str(), CBounds(left - 1, y, right, y + s.lineHeight), false, 0);
    }

public:
    // Off for the measuring pass, on for the drawing pass. It gates output only; fonts are
    // selected and rows counted either way.
    bool drawing = false;

private:
    // Not owned; it has to outlive the layout.
    CPainter* p_;
    int width_;
};

// Lays the blocks out from the header down; with extraPerHeading > 0 every
// heading gets that many more rows above it. Returns the row after the body.
int layoutBody(Layout& layout, std::span<const help_text::Block> blocks, int extraPerHeading) {
    CPainter* p = layout.painter();
    const int right = layout.width() - kMargin;
    // The body starts at row 68, ten rows below the header strip.
    int y = kHeaderHeight + 10;
    for (const help_text::Block& b : blocks) {
        switch (b.kind) {
            case help_text::Kind::Title:
            case help_text::Kind::Footer: break;  // drawn by the page
            case help_text::Kind::Subtitle:
                y = layout.paragraph(kSubtitle, b.text, kMargin, right, y) + 6;
                break;
            case help_text::Kind::Heading:
                // The extra rows go above the heading, so it moves away from the section before it
                // and stays close to its own text. A one-line heading takes 10 + 24 + 8 = 42 rows
                // plus the extra.
                y += 10 + extraPerHeading;
                y = layout.paragraph(kHeading, b.text, kMargin, right, y);
                // The rule lies within the 8 rows added below in both passes, so skipping it while
                // measuring does not change the result.
                if (layout.drawing && p) {  // an amber rule under the heading
                    p->setLineColour(kAmber);
                    p->moveTo(CPos(kMargin, y + 1));
                    p->lineTo(CPos(right, y + 1));
                }
                y += 8;
                break;
            case help_text::Kind::Paragraph:
                y = layout.paragraph(kBody, b.text, kMargin, right, y) + 4;
                break;
            case help_text::Kind::Item: {
                // The row returned for the term is dropped, and the description alone sets the
                // item's height. A term must therefore not wrap to more lines than its
                // description, or it runs into the next block. It must also not be null.
                layout.paragraph(kTerm, b.term, kMargin, kMargin + kTermWidth - 6, y);
                y = layout.paragraph(kBody, b.text, kMargin + kTermWidth, right, y) + 3;
                break;
            }
        }
    }
    return y;
}

// Counts exactly the blocks that layoutBody gives extra rows. If another kind is to receive them
// too, it has to be counted here as well, or the spread text can run past the room measured.
int headingCount(std::span<const help_text::Block> blocks) {
    return static_cast<int>(std::count_if(blocks.begin(), blocks.end(), [](const auto& b) {
        return b.kind == help_text::Kind::Heading;
    }));
}

// Returns the first match, or an empty string rather than null, so the result can go straight to
// drawText.
const char* textOf(std::span<const help_text::Block> blocks, help_text::Kind kind) {
    for (const auto& b : blocks)
        if (b.kind == kind) return b.text;
    return "";
}

// --- the page -------------------------------------------------------------------

void drawFlag(CPainter& page, const platform::Surface& flag, int areaX, const char* label,
              bool shown) {
    // Flag and label centred in the click area, the flag of the language shown framed green.
    const int fx = areaX + (kFlagAreaWidth - flag.width()) / 2;
    // With the 50 x 30 flags the picture covers rows 7 to 36, the frame reaches row 38, and the
    // label's box runs from 39 to 47, inside the click area.
    const int fy = kFlagY + 4;
    COffscreenPainter copy(nullptr, flag.width(), flag.height(), kWhite);
    copy.context()->copyFrom(flag, platform::Point{0, 0}, {flag.width(), flag.height()},
                             platform::Point{0, 0});
    copy.copyTo(page, CBounds(fx, fy, fx + flag.width(), fy + flag.height()), CPos(0, 0));
    page.setLineColour(shown ? kGreenLit : kFaceDark);
    page.outlineBox(CBounds(fx - 2, fy - 2, fx + flag.width() + 1, fy + flag.height() + 1));
    page.selectFont(kFontSmall, 9);
    page.setTextColour(shown ? kGreenLit : kLabelDim);
    page.drawText(label,
                  CBounds(areaX, fy + flag.height() + 2, areaX + kFlagAreaWidth,
                          kFlagY + kFlagAreaHeight - 1),
                  false, 1);
}

}  // namespace

// Works in a fixed order: measure, derive the extra gap, paint the header, draw the body, paint
// the footer. The footer comes last, so its strip covers any text that has run into it when the
// page does not fit.
HelpPage drawHelp(Language language) {
    const bool german = language == Language::German;
    const int height = german ? kGermanHelpHeight : kEnglishHelpHeight;
    const auto blocks = german ? help_text::german() : help_text::english();

    COffscreenPainter p(nullptr, kHelpWidth, height, kPaper);
    HelpPage page;

    // Measure, then spread the rows left over the gaps before the headings.
    Layout layout(&p, kHelpWidth);
    // The layout starts with drawing off, so this pass leaves no text on the page. The row
    // returned includes the small gap after the last block.
    page.contentBottom = layoutBody(layout, blocks, 0);
    const int room = height - kFooterHeight - page.contentBottom;
    page.fits = room >= 0;
    // At least 1, so a text without headings does not divide by zero.
    const int headings = std::max(1, headingCount(blocks));
    // Whole rows per heading, at most 40, so a short text is not torn apart. With ten headings, a
    // room of 127 gives 12 each and leaves 7 above the footer; a room of 500 gives 40 each and
    // leaves 100. Text that is too long gets none.
    const int extra = page.fits ? std::min(room / headings, 40) : 0;

    // Header strip in the panel's colours, with the title and the flags.
    p.setPaintColour(kFace);
    p.paintBox(CBounds(-1, -1, kHelpWidth, kHeaderHeight));
    p.setLineColour(kAmber);
    p.moveTo(CPos(0, kHeaderHeight - 1));
    p.lineTo(CPos(kHelpWidth, kHeaderHeight - 1));
    p.selectFont(kTitle.font, kTitle.size);
    p.setTextColour(kTitle.colour);
    // The box ends at 400, short of the English flag's area at 415.
    p.drawText(textOf(blocks, help_text::Kind::Title), CBounds(kMargin - 1, 8, 400, 40), false, 0);
    p.selectFont(kFontSmall, 9);
    p.setTextColour(kAmberLit);
    p.drawText(german ? "HILFE" : "HELP", CBounds(kMargin - 1, 38, 400, 52), false, 0);
    drawFlag(p, drawBritishFlag(50, 30), kEnglishFlagX, "English", !german);
    drawFlag(p, drawGermanFlag(50, 30), kGermanFlagX, "Deutsch", german);

    // The second pass wraps as the first did, since the extra rows alter no widths. It ends at
    // contentBottom plus extra times the number of headings, which stays above the reserved footer
    // rows when the page fits.
    layout.drawing = true;
    layoutBody(layout, blocks, extra);

    // Footer strip.
    const int footerTop = height - kFooterHeight + 8;
    p.setPaintColour(kFace);
    p.paintBox(CBounds(-1, footerTop, kHelpWidth, height));
    p.setLineColour(kAmber);
    p.moveTo(CPos(0, footerTop));
    p.lineTo(CPos(kHelpWidth, footerTop));
    p.selectFont(kFontSmall, 9);
    p.setTextColour(kLabelDim);
    p.drawText(textOf(blocks, help_text::Kind::Footer),
               CBounds(0, footerTop + 1, kHelpWidth, height), false, 1);

    page.bitmap = p.bitmap();
    return page;
}

}  // namespace help_art
