// tick_source.h: the millisecond clock the toolkit's throttles read.
//
// It is the platform's tick count unless a test puts a clock of its own in
// its place.
#pragma once

#include <cstdint>

namespace gui {

using TickSource = uint32_t (*)();

uint32_t currentTicks();
// Null restores the platform's tick count.
void setTickSource(TickSource source);

}  // namespace gui
