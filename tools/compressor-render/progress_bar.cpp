/*
 * Draws a text bar that repaints in place: update() prints when the whole percentage changes, and
 * finish() blanks the line, also on destruction.
 */
#include "tools/compressor-render/progress_bar.h"

#include <unistd.h>

#include <cstdio>

CProgressBar::CProgressBar(std::int64_t total, double unitsPerSecond, bool enabled)
    : total_(total),
      unitsPerSecond_(unitsPerSecond),
      enabled_(enabled && isatty(STDERR_FILENO) == 1) {}

CProgressBar::~CProgressBar() { finish(); }

void CProgressBar::update(std::int64_t done) {
    if (!enabled_ || total_ <= 0) return;
    const int percent = int(done * 100 / total_);
    // Skips repaints within one percent, so a caller may report after each small block.
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    constexpr int kWidth = 40;
    char bar[kWidth + 1];
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = 0;
    std::fprintf(stderr, "\r[%s] %3d%%  %.1f of %.1f s", bar, percent,
                 double(done) / unitsPerSecond_, double(total_) / unitsPerSecond_);
    std::fflush(stderr);
}

void CProgressBar::finish() {
    if (!enabled_ || lastPercent_ < 0) return;
    std::fprintf(stderr, "\r%*s\r", 72, "");
    std::fflush(stderr);
    // Back to the undrawn state, so the destructor's call after an explicit finish() does nothing.
    lastPercent_ = -1;
}
