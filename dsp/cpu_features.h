// cpu_features.h: instruction-set extensions detected at run time, so that
// one portable binary can take the wider loops where the processor has them.
#pragma once

namespace dsp {

// AVX2 present (detected once at start-up, during static initialisation, so
// the audio thread never meets a guarded static or a CPUID instruction) and
// not switched off with allowAvx2(false).
bool cpuHasAvx2();

// Lets tests run the baseline loops on a processor with AVX2 (allowed by
// default). Switch it only while no audio is processed.
void allowAvx2(bool allowed);

}  // namespace dsp
