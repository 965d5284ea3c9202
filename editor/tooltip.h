// tooltip.h: CTooltip, the small box of text that appears when the pointer
// rests on a control: its name, its value and what dragging it does.
//
// Added last to the panel, it draws on top on every update pass while shown
// (a display redrawn underneath does not hide it). Hiding repaints the
// panel once, so what lay under the box comes back.
#pragma once

#include "gui/colour.h"
#include "gui/widget.h"

class CTooltip : public CWidget {
public:
    static constexpr int kLines = 3;
    static constexpr int kLineLength = 80;
    static constexpr int kLineHeight = 13;
    static constexpr int kCharWidth = 6;  // an estimate for the box's width
    static constexpr CRgb kBackColour{255, 255, 210};
    static constexpr CRgb kTextColour{0, 0, 0};

    // area: where the box must stay (the panel).
    explicit CTooltip(const CBounds& area) : CWidget(CBounds(-10, -10, -10, -10)), area_(area) {}

    void draw(CPainter& p) override;
    void update(CPainter& p) override;

    // The lines (up to kLines, nulls end them) near the pointer at `at`.
    void show(const CPos& at, const char* const* lines, int count);
    // Takes effect on the next update pass.
    void hide();

    bool isShown() const { return shown_; }
    const char* line(int i) const { return lines_[i]; }
    int lineCount() const { return count_; }
    const CBounds& box() const { return box_; }

private:
    CBounds area_;
    CBounds box_;
    char lines_[kLines][kLineLength] = {};
    int count_ = 0;
    bool shown_ = false;
    bool hiding_ = false;
};
