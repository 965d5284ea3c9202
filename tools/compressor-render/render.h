#pragma once
// Renders a WAV file through the hosted effect into a new WAV file of the
// same format, time-aligned with the input and exactly as long: the input is
// fed in full blocks (the last one padded with silence, then silence for the
// effect's latency), and the first latency frames of the output are dropped.

#include <atomic>
#include <cstdint>
#include <string>

#include "tools/compressor-render/effect_host.h"

struct RenderJob {
    std::string input;
    std::string output;
    std::int32_t blockSize = 0;  // 0: 40 ms at the file's rate, as the demo's player
    bool progress = true;
};

// Set from a signal handler to stop a render; the partial output is removed.
extern std::atomic<bool> g_renderInterrupted;

// The exit status of a render whose input ended before the frames its header
// announces: what was there is rendered and written, and a warning on
// stderr says how many frames were missing.
inline constexpr int kExitTruncatedInput = 3;

// Returns 0 on success, kExitTruncatedInput for a complete render of a
// truncated input; otherwise the error was reported (the reader's message box
// text or a line on stderr) and nothing was written.
int renderFile(CEffectHost& host, const RenderJob& job);
