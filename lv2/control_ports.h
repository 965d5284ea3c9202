// control_ports.h: the plugin's ports, described once for the plugin binary
// and for the generator of its Turtle files, so the two cannot disagree.
//
// Port order: four audio ports (in L, in R, out L, out R), one control input
// per number parameter of the effect, the meter as a control output, the
// latency output, the enabled input (the host's bypass switch), then the
// message ports: an atom input the UI talks to and an atom output the plugin
// answers on. Ports that come later are appended after these; no index ever
// moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lv2port {

// How a parameter shows itself to an LV2 host.
enum class ControlKind {
    Decibel,      // a gain in dB
    Toggle,       // off (0) or on (1)
    Integer,      // a count or an index
    Enumeration,  // an integer with a text for each value
    Frequency,    // Hz at the port, base-2 logarithm of Hz in the effect
    Meter,        // the control output
};

struct ControlPort {
    int parameter = 0;  // index in the effect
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

// All of them at once (the meter not counted among the control inputs).
struct PortLayout {
    std::uint32_t meter, latency, enabled, messagesIn, messagesOut, count;
};
constexpr PortLayout portLayout(std::size_t controlInputs) {
    const std::uint32_t enabled = enabledPortIndex(controlInputs);
    return {enabled - 2, enabled - 1, enabled, enabled + 1, enabled + 2, enabled + 3};
}

// The control inputs in port order, then the meter: names, units, ranges,
// defaults, kinds and enumeration texts from the effect's parameter table
// (effect/param_info.h), the one description the effect itself is built from.
std::vector<ControlPort> readControlPorts();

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
