#include "audio/sample_conversion.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define COMPRESSOR_PCM_SSE2 1
#endif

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

void store16(std::uint8_t* p, float x) {
    const std::uint16_t s = std::uint16_t(floatToPcm16(x));
    p[0] = std::uint8_t(s);
    p[1] = std::uint8_t(s >> 8);
}

void store24(std::uint8_t* p, float x) {
    const std::uint32_t s = std::uint32_t(roundClip(double(x) * 8388607.0, 8388607.0));
    p[0] = std::uint8_t(s);
    p[1] = std::uint8_t(s >> 8);
    p[2] = std::uint8_t(s >> 16);
}

#ifdef COMPRESSOR_PCM_SSE2
// Four samples at a time with floatToPcm16's arithmetic: the product, the
// rounding by adding and taking away 1.5 x 2^23, then the clip (rounding
// first changes nothing: whatever lies beyond 32767 still rounds to at least
// 32767) and NaN to 0.
inline __m128i pcm16Lanes(__m128 x) {
    const __m128 v = _mm_mul_ps(x, _mm_set1_ps(32767.0f));
    const __m128 round = _mm_set1_ps(12582912.0f);
    const __m128 rounded = _mm_sub_ps(_mm_add_ps(v, round), round);
    const __m128 clipped =
        _mm_min_ps(_mm_max_ps(rounded, _mm_set1_ps(-32767.0f)), _mm_set1_ps(32767.0f));
    return _mm_cvttps_epi32(_mm_and_ps(clipped, _mm_cmpord_ps(v, v)));
}

// Two samples with store24's arithmetic, in double: NaN to 0, the clip, then
// the conversion rounding to nearest even as nearbyint does (both in the
// current rounding mode). The codes land in the low two lanes.
inline __m128i pcm24Lanes(__m128 x) {
    const __m128d v = _mm_mul_pd(_mm_cvtps_pd(x), _mm_set1_pd(8388607.0));
    const __m128d limit = _mm_set1_pd(8388607.0);
    const __m128d number = _mm_and_pd(v, _mm_cmpord_pd(v, v));
    return _mm_cvtpd_epi32(
        _mm_min_pd(_mm_max_pd(number, _mm_sub_pd(_mm_setzero_pd(), limit)), limit));
}

// Frames first .. first + frames of one or two channels, 16 bit; returns how
// many frames it wrote (a multiple of 8 or 4), the rest is the caller's.
std::int32_t store16Lanes(const float* const* in, int channels, std::int32_t first,
                          std::uint8_t* target, std::int32_t frames) {
    std::int32_t i = 0;
    if (channels == 1) {
        const float* x = in[0] + first;
        for (; i + 8 <= frames; i += 8) {
            const __m128i a = pcm16Lanes(_mm_loadu_ps(x + i));
            const __m128i b = pcm16Lanes(_mm_loadu_ps(x + i + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * i), _mm_packs_epi32(a, b));
        }
        return i;
    }
    const float* l = in[0] + first;
    const float* r = in[1] + first;
    for (; i + 4 <= frames; i += 4) {
        const __m128i a = pcm16Lanes(_mm_loadu_ps(l + i));
        const __m128i b = pcm16Lanes(_mm_loadu_ps(r + i));
        const __m128i pairs = _mm_packs_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * i), pairs);
    }
    return i;
}

// The same for 24 bit. Each code is stored as four bytes whose top byte the
// next code overwrites, so the loop stops while at least one sample follows.
std::int32_t store24Lanes(const float* const* in, int channels, std::int32_t first,
                          std::uint8_t* target, std::int32_t frames) {
    std::int32_t i = 0;
    alignas(16) std::int32_t codes[8];
    auto put = [&](std::uint8_t* p, int count) {
        for (int k = 0; k < count; ++k) {
            const std::uint32_t u = std::uint32_t(codes[k]);
            std::memcpy(p + 3 * k, &u, 4);  // little endian: the low three bytes first
        }
    };
    if (channels == 1) {
        const float* x = in[0] + first;
        for (; i + 4 < frames; i += 4) {
            const __m128 v = _mm_loadu_ps(x + i);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(codes), pcm24Lanes(v));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(codes + 2),
                             pcm24Lanes(_mm_movehl_ps(v, v)));
            put(target + 3 * i, 4);
        }
        return i;
    }
    const float* l = in[0] + first;
    const float* r = in[1] + first;
    for (; i + 4 < frames; i += 4) {
        const __m128 a = _mm_loadu_ps(l + i);
        const __m128 b = _mm_loadu_ps(r + i);
        const __m128i lowA = pcm24Lanes(a), highA = pcm24Lanes(_mm_movehl_ps(a, a));
        const __m128i lowB = pcm24Lanes(b), highB = pcm24Lanes(_mm_movehl_ps(b, b));
        _mm_store_si128(reinterpret_cast<__m128i*>(codes), _mm_unpacklo_epi32(lowA, lowB));
        _mm_store_si128(reinterpret_cast<__m128i*>(codes + 4), _mm_unpacklo_epi32(highA, highB));
        put(target + 6 * i, 8);
    }
    return i;
}
#endif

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
    if (bits == 16 || bits == 24) {
        // The common widths: mono and stereo in vector lanes, the frames left
        // over (and other channel counts) one by one, each with the same codes.
        std::int32_t done = 0;
#ifdef COMPRESSOR_PCM_SSE2
        if (channels <= 2) {
            done = bits == 16 ? store16Lanes(in, channels, first, target, frames)
                              : store24Lanes(in, channels, first, target, frames);
        }
#endif
        for (int k = 0; k < channels; ++k) {
            const float* src = in[k] + first;
            std::uint8_t* p = target + done * frameBytes + std::int64_t(k) * step;
            for (std::int32_t i = done; i < frames; ++i, p += frameBytes) {
                if (bits == 16) {
                    store16(p, src[i]);
                } else {
                    store24(p, src[i]);
                }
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
