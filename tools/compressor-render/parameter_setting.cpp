/*
 * Turns "NAME=VALUE" text into a parameter index and a checked value, and prints the table of
 * parameters that such text may name. Both directions work from the host's own parameter list, so
 * names, ranges and units are not repeated here. Nothing is changed in the host; the caller
 * applies the value.
 */
#include "tools/compressor-render/parameter_setting.h"

#include <cstdio>

#include "effect/value_parse.h"

namespace {

// Strips spaces and tabs at both ends; text made of nothing else becomes empty.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string formatNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// index is written as soon as the name is looked up, so use it and value only after a true return.
bool parseParameterSetting(const CEffectHost& host, const std::string& setting, int& index,
                           float& value, std::string& error) {
    // Splits at the first equals sign and trims both halves: "Gain = -3" gives "Gain" and "-3".
    const std::size_t eq = setting.find('=');
    if (eq == std::string::npos) {
        error = "--set " + setting + ": expected NAME=VALUE";
        return false;
    }
    const std::string name = trim(setting.substr(0, eq));
    const std::string text = trim(setting.substr(eq + 1));
    index = host.findParameter(name);
    // The negative index is tested first, before it could be used as a subscript. Data parameters
    // are reported as unknown, matching their absence from the --help table.
    if (index < 0 || host.parameters()[std::size_t(index)].kind == EFFECT_PARAM_DATA) {
        error = "--set " + setting + ": no parameter named \"" + name + "\" (see --help)";
        return false;
    }
    const EffectParameterInfo& p = host.parameters()[std::size_t(index)];
    const std::string canonical = host.parameterName(index);
    if (p.kind == EFFECT_PARAM_METER) {
        error = "--set " + setting + ": " + canonical + " is the meter, not a setting";
        return false;
    }
    std::string problem;
    if (!parseParameterValue(p, canonical, text, value, problem)) {
        error = "--set " + setting + ": " + problem;
        return false;
    }
    return true;
}

std::string describeParameters(const CEffectHost& host) {
    std::string out;
    const std::vector<EffectParameterInfo>& parameters = host.parameters();
    for (int i = 0; i < int(parameters.size()); ++i) {
        const EffectParameterInfo& p = parameters[std::size_t(i)];
        // Skips the same two kinds that parseParameterSetting refuses; keep the two in step.
        if (p.kind == EFFECT_PARAM_DATA || p.kind == EFFECT_PARAM_METER) continue;
        std::string extra = p.meaning;
        if (p.kind == EFFECT_PARAM_LOG2_HERTZ) {
            extra += " (log2 Hz, or 800Hz, 2.5kHz)";
        } else if (p.kind == EFFECT_PARAM_ENUMERATION) {
            // Lists the number beside each text: with min 0 and step 1, two texts A and B add ": 0
            // A, 1 B".
            for (int t = 0; t < p.textCount; ++t)
                extra += (t == 0 ? ": " : ", ") + formatNumber(p.min + p.step * float(t)) + " " +
                         p.texts[t];
        }
        char line[200];
        std::snprintf(line, sizeof line, "    %-10s %4g .. %-3g %-7s default %-3g %s\n",
                      host.parameterName(i).c_str(), double(p.min), double(p.max), p.label,
                      double(p.defaultValue), extra.c_str());
        out += line;
    }
    return out;
}
