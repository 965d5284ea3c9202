/*
 * Builds the port descriptions from the effect's parameter table and converts values between the
 * ports' units and the effect's. Both list functions return entries in port order, so an entry's
 * position in its list gives its index. Ranges are stored already converted by effectToPort;
 * sanitizePortValue relies on that when it clamps a host's value in the port's unit, after which
 * portToEffect can turn the value into what the effect takes. The band meters keep dB limits of
 * their own.
 */
#include "lv2/control_ports.h"

#include <algorithm>
#include <cmath>

#include "dsp/units.h"
#include "effect/param_info.h"

namespace lv2port {

namespace {

ControlKind controlKind(ParamKind kind) {
    switch (kind) {
        case ParamKind::kDecibels: return ControlKind::Decibel;
        case ParamKind::kOnOff: return ControlKind::Toggle;
        case ParamKind::kLog2Hertz: return ControlKind::Frequency;
        case ParamKind::kEnumeration: return ControlKind::Enumeration;
        case ParamKind::kMeter: return ControlKind::Meter;
        // Data entries never get this far, because readControlPorts skips them first.
        case ParamKind::kCount:
        case ParamKind::kData: break;
    }
    return ControlKind::Integer;
}

}  // namespace

std::vector<ControlPort> readControlPorts() {
    std::vector<ControlPort> ports;
    for (int i = 0; i < kCompressorParamCount; ++i) {
        const ParamInfo& info = paramInfo(i);
        // A data parameter gets no port, so a later port's place in the list can differ from its
        // parameter number; port.parameter keeps the effect's index.
        if (info.kind == ParamKind::kData) continue;
        ControlPort port;
        port.parameter = i;
        port.name = info.name;
        port.symbol = port.name;
        port.kind = controlKind(info.kind);
        // Text t labels the value min + t * step: with min 0 and step 1, the third text belongs to
        // 2.
        for (int t = 0; t < paramTextCount(info); ++t)
            port.scalePoints.emplace_back(info.min + float(t) * info.step, info.texts[t]);
        port.minimum = effectToPort(port, info.min);
        port.maximum = effectToPort(port, info.max);
        port.defaultValue = effectToPort(port, info.defaultValue);
        ports.push_back(std::move(port));
    }
    // The meter last, after every control input.
    std::stable_partition(ports.begin(), ports.end(),
                          [](const ControlPort& p) { return p.kind != ControlKind::Meter; });
    return ports;
}

namespace {

constexpr float kLevelFloorDb = -90.0f, kLevelCeilingDb = 24.0f;
constexpr float kLeastReductionDb = -24.0f, kMostReductionDb = 60.0f;

float decibels(float factor, float floorDb) {
    // The logarithm needs a positive factor, so zero and below give the floor. A factor of 0.1
    // gives -20 dB.
    return factor > 0.0f ? 20.0f * std::log10(factor) : floorDb;
}

}  // namespace

std::vector<ControlPort> readBandMeterPorts() {
    std::vector<ControlPort> ports;
    for (int band = 0; band < kMeteredBands; ++band) {
        const std::string number = std::to_string(band + 1);
        ControlPort level;
        level.parameter = -1;
        level.band = band;
        level.kind = ControlKind::BandLevel;
        level.symbol = level.name = "BandLevel" + number;
        level.minimum = kLevelFloorDb;
        level.maximum = kLevelCeilingDb;
        level.defaultValue = kLevelFloorDb;
        ControlPort reduction = level;
        reduction.kind = ControlKind::BandReduction;
        reduction.symbol = reduction.name = "BandReduction" + number;
        reduction.minimum = kLeastReductionDb;
        reduction.maximum = kMostReductionDb;
        reduction.defaultValue = 0.0f;
        ports.push_back(std::move(level));
        ports.push_back(std::move(reduction));
    }
    return ports;
}

float bandLevelToPort(float amplitude) {
    if (!(amplitude == amplitude)) return kLevelFloorDb;
    return std::clamp(decibels(amplitude, kLevelFloorDb), kLevelFloorDb, kLevelCeilingDb);
}

float bandGainToPort(float gain) {
    // Without this test NaN would fail the comparison in decibels() and read as the full 60 dB of
    // reduction.
    if (!(gain == gain)) return 0.0f;
    // + 0: no reduction reads 0, not -0.
    return std::clamp(-decibels(gain, -kMostReductionDb), kLeastReductionDb, kMostReductionDb) +
           0.0f;
}

float portToBandLevel(float decibels) {
    if (!(decibels > kLevelFloorDb)) return 0.0f;  // the floor and NaN: silence
    return std::pow(10.0f, std::min(decibels, kLevelCeilingDb) / 20.0f);
}

float portToBandGain(float reductionDecibels) {
    if (!(reductionDecibels == reductionDecibels)) return 1.0f;
    return std::pow(10.0f,
                    -std::clamp(reductionDecibels, kLeastReductionDb, kMostReductionDb) / 20.0f);
}

float portToEffect(const ControlPort& port, float value) {
    return port.kind == ControlKind::Frequency ? dsp::toLog2Hertz(dsp::Hertz{value}).value : value;
}

float effectToPort(const ControlPort& port, float value) {
    return port.kind == ControlKind::Frequency ? dsp::toHertz(dsp::Log2Hertz{value}).value : value;
}

bool sanitizePortValue(const ControlPort& port, float& value) {
    // std::clamp would let NaN through, so it has to stop here; value is left as it was.
    if (!std::isfinite(value)) return false;
    switch (port.kind) {
        case ControlKind::Toggle: value = value > 0.0f ? 1.0f : 0.0f; break;
        case ControlKind::Integer:
        case ControlKind::Enumeration: value = std::round(value); break;
        default: break;
    }
    // Clamping follows rounding, so the result stays in range: 7.6 with a maximum of 5 rounds to 8
    // and ends at 5.
    value = std::clamp(value, port.minimum, port.maximum);
    return true;
}

}  // namespace lv2port
