// tick_source.cpp: the toolkit's millisecond clock.
#include "gui/tick_source.h"

#include "platform/clock.h"

namespace gui {
namespace {
TickSource gSource = nullptr;
}

uint32_t currentTicks() { return gSource ? gSource() : platform::tickCount(); }

void setTickSource(TickSource source) { gSource = source; }

}  // namespace gui
