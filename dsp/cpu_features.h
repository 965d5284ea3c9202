// cpu_features.h: instruction-set extensions detected at run time, so that
// one portable binary can take the wider loops where the processor has them.
#pragma once

namespace dsp {

// Decided once at start-up (static initialisation), so the audio thread never
// meets a guarded static or a CPUID instruction.
bool cpuHasAvx2();

}  // namespace dsp
