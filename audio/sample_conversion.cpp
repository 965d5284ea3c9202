#include "audio/sample_conversion.h"

#include <cmath>

namespace audio {
namespace {

constexpr float kScale8 = 1.0f / 127.0f;
constexpr float kScale16 = 1.0f / 32767.0f;
constexpr float kScale24 = 1.0f / 8388607.0f;
constexpr float kScale32 = 1.0f / 2147483648.0f;  // 2^-31

inline std::int32_t load16(const std::uint8_t* p) {
    return std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
}

inline std::int32_t load24(const std::uint8_t* p) {
    const std::uint32_t u =
        std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    return std::int32_t(u << 8) >> 8;  // the top byte carries the sign
}

inline std::int32_t load32(const std::uint8_t* p) {
    return std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                        (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
}

// Rounds half to even for the widths above 16 bit, in double so that every code
// of a 24- or 32-bit file survives a round trip.
inline std::int64_t roundClip(double v, double limit) {
    if (v > limit) return std::int64_t(limit);
    if (v < -limit) return -std::int64_t(limit);
    if (std::isnan(v)) return 0;
    return std::int64_t(std::nearbyint(v));
}

}  // namespace

void pcmToFloat(const std::uint8_t* source, int bits, int channels, float* const* out,
                std::int32_t first, std::int32_t frames) {
    if (!source || !out || channels <= 0 || frames <= 0 || bits <= 0 || bits > 32) return;
    const int step = bytesPerSample(bits);
    const std::int64_t frameBytes = std::int64_t(step) * channels;
    // Dedicated loops for the common 16-bit cases; same results as the general one.
    if (bits > 8 && bits <= 16 && channels <= 2) {
        float* left = out[0] + first;
        if (channels == 1) {
            for (std::int32_t i = 0; i < frames; ++i)
                left[i] = float(load16(source + 2 * i)) * kScale16;
        } else {
            float* right = out[1] + first;
            for (std::int32_t i = 0; i < frames; ++i) {
                left[i] = float(load16(source + 4 * i)) * kScale16;
                right[i] = float(load16(source + 4 * i + 2)) * kScale16;
            }
        }
        return;
    }
    for (int k = 0; k < channels; ++k) {
        float* dst = out[k] + first;
        const std::uint8_t* p = source + std::int64_t(k) * step;
        if (bits <= 8) {
            for (std::int32_t i = 0; i < frames; ++i, p += frameBytes)
                dst[i] = float(int(*p) - 128) * kScale8;
        } else if (bits <= 16) {
            for (std::int32_t i = 0; i < frames; ++i, p += frameBytes)
                dst[i] = float(load16(p)) * kScale16;
        } else if (bits <= 24) {
            for (std::int32_t i = 0; i < frames; ++i, p += frameBytes)
                dst[i] = float(load24(p)) * kScale24;
        } else {
            for (std::int32_t i = 0; i < frames; ++i, p += frameBytes)
                dst[i] = float(load32(p)) * kScale32;
        }
    }
}

std::int16_t floatToPcm16(float x) {
    const float v = x * 32767.0f;
    if (v > 32767.0f) return 32767;
    if (v < -32767.0f) return -32767;
    if (!(v == v)) return 0;  // NaN
    // Adding 1.5 * 2^23 leaves no fraction bits: the float addition itself
    // rounds to the nearest integer, halfway cases to even (exact for |v| < 2^22).
    constexpr float kRound = 12582912.0f;
    // (Valid without fast-math, which the project never enables.)
    const float shifted = v + kRound;
    return std::int16_t(int(shifted - kRound));
}

void floatToPcm(const float* const* in, int channels, std::int32_t first, std::uint8_t* target,
                std::int32_t frames, int bits) {
    if (!in || !target || channels <= 0 || frames <= 0) return;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return;
    const int step = bits / 8;
    const std::int64_t frameBytes = std::int64_t(step) * channels;
    if (bits == 16) {  // the device's and most files' width: no per-sample dispatch
        for (int k = 0; k < channels; ++k) {
            const float* src = in[k] + first;
            std::uint8_t* p = target + 2 * k;
            for (std::int32_t i = 0; i < frames; ++i, p += frameBytes) {
                const std::uint16_t s = std::uint16_t(floatToPcm16(src[i]));
                p[0] = std::uint8_t(s);
                p[1] = std::uint8_t(s >> 8);
            }
        }
        return;
    }
    for (int k = 0; k < channels; ++k) {
        const float* src = in[k] + first;
        std::uint8_t* p = target + std::int64_t(k) * step;
        for (std::int32_t i = 0; i < frames; ++i, p += frameBytes) {
            switch (bits) {
                case 8: {
                    const float v = src[i] * 127.0f;
                    const std::int64_t s = roundClip(double(v), 127.0);
                    p[0] = std::uint8_t(s + 128);
                    break;
                }
                case 16: {
                    const std::uint16_t s = std::uint16_t(floatToPcm16(src[i]));
                    p[0] = std::uint8_t(s);
                    p[1] = std::uint8_t(s >> 8);
                    break;
                }
                case 24: {
                    const std::uint32_t s =
                        std::uint32_t(roundClip(double(src[i]) * 8388607.0, 8388607.0));
                    p[0] = std::uint8_t(s);
                    p[1] = std::uint8_t(s >> 8);
                    p[2] = std::uint8_t(s >> 16);
                    break;
                }
                default: {
                    const std::uint32_t s =
                        std::uint32_t(roundClip(double(src[i]) * 2147483648.0, 2147483647.0));
                    p[0] = std::uint8_t(s);
                    p[1] = std::uint8_t(s >> 8);
                    p[2] = std::uint8_t(s >> 16);
                    p[3] = std::uint8_t(s >> 24);
                    break;
                }
            }
        }
    }
}

}  // namespace audio
