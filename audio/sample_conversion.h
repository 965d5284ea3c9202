#pragma once
// Interleaved little-endian integer PCM <-> separate float channels.
//
// Reading scales by the largest positive sample value, so the most negative
// sample lands slightly below -1.0 (-128/127 for 8 bit) and nothing is clamped.
// Writing scales by the same factor, rounds to nearest (halfway to even) and
// clips symmetrically: the most negative code (-32768 for 16 bit) is never
// written. Both run once per audio block and allocate nothing.

#include <cstdint>

namespace audio {

// Bytes one sample of the given width occupies: (bits + 7) / 8.
constexpr int bytesPerSample(int bits) { return (bits + 7) / 8; }

// Converts frames interleaved frames of channels samples of bits width from
// source into out[k][first .. first + frames - 1]. 1-8 bits: unsigned bytes;
// 9-16, 17-24 and 25-32 bits: signed. Wider samples write nothing.
void pcmToFloat(const std::uint8_t* source, int bits, int channels, float* const* out,
                std::int32_t first, std::int32_t frames);

// Converts in[k][first .. first + frames - 1] into frames interleaved frames
// of 8-, 16-, 24- or 32-bit samples at target (8 bit written offset by 128).
// Any other width writes nothing.
void floatToPcm(const float* const* in, int channels, std::int32_t first, std::uint8_t* target,
                std::int32_t frames, int bits = 16);

// One 16-bit output sample: x * 32767 in single precision, rounded to nearest
// even, clipped to -32767 .. 32767.
std::int16_t floatToPcm16(float x);

}  // namespace audio
