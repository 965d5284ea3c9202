/*
 * Places and paints a small text box near the pointer. show and hide only change the stored state;
 * the next update does the painting. While the box is shown, each update draws it again.
 */
#include "editor/tooltip.h"

#include <algorithm>
#include <cstring>

#include "gui/painter.h"
#include "gui/panel.h"

namespace {
constexpr int kPointerGap = 16;  // below the pointer's tip, clear of the arrow
}  // namespace

void CTooltip::show(const CPos& at, const char* const* lines, int count) {
    count_ = 0;
    int longest = 0;
    for (int i = 0; i < count && i < kLines && lines[i]; ++i) {
        std::strncpy(lines_[i], lines[i], kLineLength - 1);
        lines_[i][kLineLength - 1] = 0;
        longest = std::max(longest, static_cast<int>(std::strlen(lines_[i])));
        ++count_;
    }
    if (count_ == 0) return;
    const int w = std::min(longest * kCharWidth + 8, area_.width() - 2);
    const int h = count_ * kLineHeight + 4;
    int left = at.x;
    int top = at.y + kPointerGap;
    if (left + w > area_.right - 1) left = area_.right - 1 - w;
    // Two lines make h = 30. With the pointer at y = 280 and the area ending at 300, top = 296
    // would overrun, so the box moves up to 246.
    if (top + h > area_.bottom - 1) top = at.y - 4 - h;  // above the pointer instead
    // Comes last, so a box too big for the area keeps its left and top edges inside.
    left = std::max(left, area_.left);
    top = std::max(top, area_.top);
    box_ = CBounds(left, top, left + w, top + h);
    shown_ = true;
    hiding_ = false;
}

void CTooltip::hide() {
    if (shown_) hiding_ = true;
    shown_ = false;
}

void CTooltip::update(CPainter& p) {
    if (hiding_) {
        hiding_ = false;
        // shown_ is already false here, so draw adds no box to this repaint.
        if (panel_) panel_->draw(p);  // what lay under the box
        return;
    }
    if (shown_) draw(p);
}

void CTooltip::draw(CPainter& p) {
    if (!shown_) return;
    p.setPaintColour(kBackColour);
    p.paintBox(box_);
    p.setLineColour(kTextColour);
    p.setLineStyle(0);
    p.setLineWidth(1);
    p.outlineBox(box_);
    p.selectFont(kFontCompact, 0);
    p.setTextColour(kTextColour);
    for (int i = 0; i < count_; ++i) {
        const int top = box_.top + 2 + i * kLineHeight;
        p.drawText(lines_[i], CBounds(box_.left + 3, top, box_.right - 2, top + kLineHeight), false,
                   0);
    }
}
