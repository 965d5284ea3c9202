// param_info.h: the compressor's parameters, described once.
//
// Sections: the named counts; the kinds; the indices; the table; look-ups
// and conversions.
//
// The parameter set is built from this table (effect/param_set.cpp), the
// effect answers a host's questions from it (names, labels, value texts,
// ranges: CCompressorEffect::getParameterInfo), and tools read it without
// constructing an effect. It is constexpr: a static_assert can check it.
//
//  index name        kind         label   default  range    step  meaning
//   0    Gain        dB           dB       0       -12..12  0.1   output gain
//   1    Solo        on/off       On/Off   0        0..1    1     only the active band is heard
//   2-6  BandGain1-5 dB           dB       0       -12..12  0.1   band gains, band 1 lowest
//   7    ActBand     count        #        1        0..4    1     active band, 0-based
//   8    Bands       count        #        3        1..5    1     number of bands
//   9-12 Border1-4   log2 Hz      ""       8 11 15 16  4..16 0.1  band borders (256 Hz ...)
//   13   Type        enumeration  ""       1        0..1    1     0 Classic, 1 Complex
//   14   Limiter     on/off       On/Off   0        0..1    1     soft clip of the output
//   15   (data)      data         ""                              five BandCurveRecord, 1300 bytes
//   16   Peak        meter        ""       0        0..1    0.01  level of the active band, -1 none
#pragma once

#include <cstdint>

#include "dsp/band_curve_record.h"
#include "dsp/units.h"

// ---- named counts ------------------------------------------------------------

inline constexpr int kBandCount = dsp::kMaxBands;       // 5 bands at most
inline constexpr int kBorderCount = dsp::kBorderCount;  // 4 borders between them
inline constexpr int kCurvePoints = dsp::kCurvePoints;  // 32 points per band curve
inline constexpr int kCompressorParamCountValue = 17;   // see CompressorParam
inline constexpr int kHostParamCountValue = 7;          // the host sees 0 to 6, normalised
inline constexpr int kStoredParamCount = 16;            // 0 to 15 go into a program

// ---- kinds -------------------------------------------------------------------

// What a parameter's value means; a host or a description generator picks its
// widget or port type from this rather than from the label text.
enum class ParamKind : int32_t {
    kDecibels = 0,     // a gain in dB
    kOnOff = 1,        // 0 off, 1 on
    kCount = 2,        // a whole number (a band index or a band count)
    kLog2Hertz = 3,    // base-2 logarithm of a frequency in Hz
    kEnumeration = 4,  // a whole number naming one of `texts`
    kData = 5,         // a block of bytes, not a number
    kMeter = 6,        // written by the engine, read by the editor; not a setting
};

// ---- indices -----------------------------------------------------------------

enum CompressorParam : int {
    kParamGain = 0,
    kParamSolo = 1,
    kParamBandGain1 = 2,  // bands 1 to 5 at 2 to 6
    kParamBandGain5 = kParamBandGain1 + kBandCount - 1,
    kParamActBand = 7,
    kParamBands = 8,
    kParamBorder1 = 9,  // borders 1 to 4 at 9 to 12
    kParamBorder4 = kParamBorder1 + kBorderCount - 1,
    kParamType = 13,
    kParamLimiter = 14,
    kParamCurves = 15,
    kParamPeak = 16,
    kCompressorParamCount = kCompressorParamCountValue,
    kHostParamCount = kHostParamCountValue,
};

// Index of band b's gain (0-based band) and of border k (1 to 4).
constexpr int bandGainParam(int band) { return kParamBandGain1 + band; }
constexpr int borderParam(int border) { return kParamBorder1 + border - 1; }

// ---- the table ---------------------------------------------------------------

inline constexpr int kMaxParamTexts = 2;

struct ParamInfo {
    const char* name;   // at most 15 characters
    const char* label;  // unit label, at most 15 characters
    ParamKind kind;
    float defaultValue;
    float min;
    float max;
    float step;    // quantisation of normalised writes; 0: continuous
    bool tracked;  // writes mark the parameter changed for the engine
    int32_t size;  // 4 for a number, the byte count of a data parameter
    // Texts of the values min, min + step, ... of an enumeration.
    const char* texts[kMaxParamTexts];
    const char* meaning;  // one line for help texts and descriptions
};

// One parameter per row: name, label, kind, default, min, max, step, tracked,
// size, texts, meaning.
// clang-format off
inline constexpr ParamInfo kParamInfo[kCompressorParamCount] = {
    {"Gain",      "dB",     ParamKind::kDecibels,    0.0f, -12.0f, 12.0f, 0.1f,  true, 4, {},
     "output gain"},
    {"Solo",      "On/Off", ParamKind::kOnOff,       0.0f,   0.0f,  1.0f, 1.0f,  true, 4, {},
     "only the active band is heard"},
    {"BandGain1", "dB",     ParamKind::kDecibels,    0.0f, -12.0f, 12.0f, 0.1f,  true, 4, {},
     "gain of band 1 (lowest)"},
    {"BandGain2", "dB",     ParamKind::kDecibels,    0.0f, -12.0f, 12.0f, 0.1f,  true, 4, {},
     "gain of band 2"},
    {"BandGain3", "dB",     ParamKind::kDecibels,    0.0f, -12.0f, 12.0f, 0.1f,  true, 4, {},
     "gain of band 3"},
    {"BandGain4", "dB",     ParamKind::kDecibels,    0.0f, -12.0f, 12.0f, 0.1f,  true, 4, {},
     "gain of band 4"},
    {"BandGain5", "dB",     ParamKind::kDecibels,    0.0f, -12.0f, 12.0f, 0.1f,  true, 4, {},
     "gain of band 5"},
    {"ActBand",   "#",      ParamKind::kCount,       1.0f,   0.0f,  4.0f, 1.0f,  true, 4, {},
     "the active band, 0-based: edited, soloed and metered"},
    {"Bands",     "#",      ParamKind::kCount,       3.0f,   1.0f,  5.0f, 1.0f,  true, 4, {},
     "number of bands"},
    {"Border1",   "",       ParamKind::kLog2Hertz,   8.0f,   4.0f, 16.0f, 0.1f,  true, 4, {},
     "border between bands 1 and 2"},
    {"Border2",   "",       ParamKind::kLog2Hertz,  11.0f,   4.0f, 16.0f, 0.1f,  true, 4, {},
     "border between bands 2 and 3"},
    {"Border3",   "",       ParamKind::kLog2Hertz,  15.0f,   4.0f, 16.0f, 0.1f,  true, 4, {},
     "border between bands 3 and 4"},
    {"Border4",   "",       ParamKind::kLog2Hertz,  16.0f,   4.0f, 16.0f, 0.1f,  true, 4, {},
     "border between bands 4 and 5"},
    {"Type",      "",       ParamKind::kEnumeration, 1.0f,   0.0f,  1.0f, 1.0f,  true, 4,
     {"Classic", "Complex"}, "compressor mode"},
    {"Limiter",   "On/Off", ParamKind::kOnOff,       0.0f,   0.0f,  1.0f, 1.0f,  true, 4, {},
     "soft clip of the output"},
    {"",          "",       ParamKind::kData,        0.0f,   0.0f,  1.0f, 0.0f,  true,
     dsp::kCurveBlobSize, {}, "the five band characteristics"},
    {"Peak",      "",       ParamKind::kMeter,       0.0f,   0.0f,  1.0f, 0.01f, false, 4, {},
     "level of the active band; -1 when none"},
};
// clang-format on

// ---- look-ups and conversions -------------------------------------------------

constexpr const ParamInfo& paramInfo(int index) { return kParamInfo[index]; }

constexpr bool sameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// Index of the parameter with this exact name; -1 when there is none (the
// data parameter has no name and is not found).
constexpr int findParam(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    for (int i = 0; i < kCompressorParamCount; ++i)
        if (sameText(kParamInfo[i].name, name)) return i;
    return -1;
}

// Number of value texts of an enumeration (0 for the other kinds).
constexpr int paramTextCount(const ParamInfo& info) {
    int n = 0;
    while (n < kMaxParamTexts && info.texts[n] != nullptr) ++n;
    return n;
}

// The table and the indices say the same.
static_assert(findParam("Gain") == kParamGain && findParam("Solo") == kParamSolo);
static_assert(findParam("BandGain1") == kParamBandGain1 &&
              findParam("BandGain5") == kParamBandGain5);
static_assert(findParam("ActBand") == kParamActBand && findParam("Bands") == kParamBands);
static_assert(findParam("Border1") == kParamBorder1 && findParam("Border4") == kParamBorder4);
static_assert(findParam("Type") == kParamType && findParam("Limiter") == kParamLimiter);
static_assert(findParam("Peak") == kParamPeak);
static_assert(kParamInfo[kParamCurves].kind == ParamKind::kData);
static_assert(kParamBorder4 + 1 == kParamType && kParamBandGain5 + 1 == kParamActBand);
static_assert(kParamInfo[kParamBands].max == kBandCount);
static_assert(kHostParamCount == kParamBandGain5 + 1);
static_assert(kStoredParamCount == kParamPeak);

// A value in the parameter's unit to 0..1 over its range, and back (the
// host side of parameters 0 to 6). denormalize rounds to the nearest step,
// halves upward, and clamps nothing. Float arithmetic on purpose: 0.75 of the
// gain range must give exactly 6.0 dB, which double intermediate results
// would miss by one ulp.
float normalize(const ParamInfo& info, float value);
float denormalize(const ParamInfo& info, dsp::Normalized normalized);
