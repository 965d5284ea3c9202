// factory_presets.h: the four ready-made compressor settings, as constant
// ProgramChunks. A host loads one as a program chunk (dispatcher opcode 24,
// program only, 1360 bytes); the program's name stays as it was.
#pragma once

#include "effect/program_chunk.h"

inline constexpr int kFactoryPresetCount = 4;

// number 1 to 4, as in the preset menu; null for any other number.
const ProgramChunk* factoryPreset(int number);
// "FM Radio", "Electric Bass", "Electric Guitar", "Acoustic Guitar"; null
// for any other number.
const char* factoryPresetName(int number);
