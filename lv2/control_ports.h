// control_ports.h: the plugin's ports, described once for the plugin binary
// and for the generator of its Turtle files, so the two cannot disagree.
//
// Port order: four audio ports (in L, in R, out L, out R), one control input
// per number parameter of the effect, the meter as a control output, the
// latency output, the enabled input (the host's bypass switch), then the
// message ports: an atom input the UI talks to and an atom output the plugin
// answers on, then every band's meters (control outputs, two per band: its
// input level and its gain reduction, band 1 first). Ports that come later
// are appended after these; no index ever moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lv2port {

// How a parameter shows itself to an LV2 host.
enum class ControlKind {
    Decibel,        // a gain in dB
    Toggle,         // off (0) or on (1)
    Integer,        // a count or an index
    Enumeration,    // an integer with a text for each value
    Frequency,      // Hz at the port, base-2 logarithm of Hz in the effect
    Meter,          // the control output
    BandLevel,      // a band's input level in dBFS (an output)
    BandReduction,  // the gain reduction of a band's compressor in dB (an output)
};

struct ControlPort {
    int parameter = 0;  // index in the effect
    int band = -1;      // band meters only: 0 .. kMeteredBands - 1
    ControlKind kind = ControlKind::Integer;
    std::string symbol, name;
    float minimum = 0, maximum = 1, defaultValue = 0;  // in the port's unit
    std::vector<std::pair<float, std::string>> scalePoints;
};

inline constexpr std::uint32_t kInputLeft = 0;
inline constexpr std::uint32_t kInputRight = 1;
inline constexpr std::uint32_t kOutputLeft = 2;
inline constexpr std::uint32_t kOutputRight = 3;
inline constexpr std::uint32_t kFirstControl = 4;
inline constexpr const char* kLatencySymbol = "latency";
inline constexpr const char* kEnabledSymbol = "enabled";
inline constexpr const char* kMessagesInSymbol = "control";
inline constexpr const char* kMessagesOutSymbol = "notify";

// The fixed ports after the controls and the meter, given the number of
// control inputs.
constexpr std::uint32_t latencyPortIndex(std::size_t controlInputs) {
    return kFirstControl + std::uint32_t(controlInputs) + 1;
}
constexpr std::uint32_t enabledPortIndex(std::size_t controlInputs) {
    return latencyPortIndex(controlInputs) + 1;
}

// Bands that have meter ports: all the engine can split into.
inline constexpr int kMeteredBands = 5;

// All of them at once (the meter not counted among the control inputs);
// bandMeters is band 1's level port, its reduction follows, then band 2's.
struct PortLayout {
    std::uint32_t meter, latency, enabled, messagesIn, messagesOut, bandMeters, count;
};
constexpr PortLayout portLayout(std::size_t controlInputs) {
    const std::uint32_t enabled = enabledPortIndex(controlInputs);
    return {enabled - 2,
            enabled - 1,
            enabled,
            enabled + 1,
            enabled + 2,
            enabled + 3,
            enabled + 3 + 2 * std::uint32_t(kMeteredBands)};
}
constexpr std::uint32_t bandMeterPortIndex(const PortLayout& layout, int band, bool reduction) {
    return layout.bandMeters + 2 * std::uint32_t(band) + (reduction ? 1u : 0u);
}

// The control inputs in port order, then the meter: names, units, ranges,
// defaults, kinds and enumeration texts from the effect's parameter table
// (effect/param_info.h), the one description the effect itself is built from.
std::vector<ControlPort> readControlPorts();

// The band meter ports in port order (BandLevel1, BandReduction1, BandLevel2,
// ...), the one description the plugin, its UI and its Turtle take.
std::vector<ControlPort> readBandMeterPorts();

// A band's meter values <-> port values: the level as an amplitude (silence:
// the port's minimum) and the gain as a factor (1: no reduction), clamped to
// the ports' ranges; NaN reads as silence or no reduction.
float bandLevelToPort(float amplitude);
float bandGainToPort(float gain);
float portToBandLevel(float decibels);
float portToBandGain(float reductionDecibels);

// Port value <-> the effect's unit value (borders: Hz at the port, log2 Hz in
// the effect, through the table's conversions, so 800 Hz is 800 Hz in the
// engine).
float portToEffect(const ControlPort& port, float value);
float effectToPort(const ControlPort& port, float value);

// What a host's value means for this port: NaN and infinities are refused
// (false), the rest is clamped to the range; toggles become 0 or 1 (above 0
// is on), integers and enumerations the nearest whole number.
bool sanitizePortValue(const ControlPort& port, float& value);

}  // namespace lv2port
