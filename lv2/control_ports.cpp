#include "lv2/control_ports.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/units.h"
#include "effect/param_set.h"
#include "tools/compressor-render/effect_host.h"

namespace lv2port {

std::vector<ControlPort> readControlPorts(const CEffectHost& host) {
    const CParamSet table;  // a description only: the effect keeps its own values
    std::vector<ControlPort> ports;
    for (int i = 0; i < int(table.count()); ++i) {
        if (table.isData(std::uint32_t(i))) continue;
        const ParamRecord& r = table.record(std::uint32_t(i));
        ControlPort port;
        port.parameter = i;
        port.name = host.parameterName(i);
        port.symbol = port.name;
        port.minimum = r.min;
        port.maximum = r.max;
        port.defaultValue = r.defaultValue;
        // The parameter set names no kinds; they follow from label, step and name.
        if (i == int(kParamPeak)) {
            port.kind = ControlKind::Meter;
        } else if (std::strcmp(r.label, "dB") == 0) {
            port.kind = ControlKind::Decibel;
        } else if (std::strcmp(r.label, "On/Off") == 0) {
            port.kind = ControlKind::Toggle;
        } else if (i == int(kParamType)) {
            port.kind = ControlKind::Enumeration;
            port.scalePoints = {{0.0f, "Classic"}, {1.0f, "Complex"}};
        } else if (port.name.rfind("Border", 0) == 0) {
            port.kind = ControlKind::Frequency;
        } else {
            port.kind = ControlKind::Integer;
        }
        port.minimum = effectToPort(port, r.min);
        port.maximum = effectToPort(port, r.max);
        port.defaultValue = effectToPort(port, r.defaultValue);
        ports.push_back(std::move(port));
    }
    // The meter last, after every control input.
    std::stable_partition(ports.begin(), ports.end(),
                          [](const ControlPort& p) { return p.kind != ControlKind::Meter; });
    return ports;
}

float portToEffect(const ControlPort& port, float value) {
    return port.kind == ControlKind::Frequency ? dsp::toLog2Hertz(dsp::Hertz{value}).value : value;
}

float effectToPort(const ControlPort& port, float value) {
    return port.kind == ControlKind::Frequency ? dsp::toHertz(dsp::Log2Hertz{value}).value : value;
}

bool sanitizePortValue(const ControlPort& port, float& value) {
    if (!std::isfinite(value)) return false;
    switch (port.kind) {
        case ControlKind::Toggle: value = value > 0.0f ? 1.0f : 0.0f; break;
        case ControlKind::Integer:
        case ControlKind::Enumeration: value = std::round(value); break;
        default: break;
    }
    value = std::clamp(value, port.minimum, port.maximum);
    return true;
}

}  // namespace lv2port
