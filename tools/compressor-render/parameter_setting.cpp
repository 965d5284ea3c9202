#include "tools/compressor-render/parameter_setting.h"

#include <strings.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsp/units.h"

namespace {

// A decimal number that fills the whole text; ',' counts as the decimal point.
bool parseNumber(std::string text, double& number) {
    for (char& c : text)
        if (c == ',') c = '.';
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    number = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == 0 && std::isfinite(number);
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool endsWithNoCase(const std::string& s, const char* suffix, std::string& head) {
    const std::size_t n = std::strlen(suffix);
    if (s.size() < n || strcasecmp(s.c_str() + s.size() - n, suffix) != 0) return false;
    head = trim(s.substr(0, s.size() - n));
    return true;
}

std::string formatNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The value of an enumeration text (any case); false when it names none.
bool enumerationValue(const EffectParameterInfo& p, const std::string& text, double& number) {
    for (int t = 0; t < p.textCount; ++t) {
        if (strcasecmp(text.c_str(), p.texts[t]) == 0) {
            number = double(p.min) + double(p.step) * t;
            return true;
        }
    }
    return false;
}

bool isWholeNumbered(const EffectParameterInfo& p) {
    return p.kind == EFFECT_PARAM_COUNT || p.kind == EFFECT_PARAM_ON_OFF ||
           p.kind == EFFECT_PARAM_ENUMERATION;
}

}  // namespace

bool parseParameterSetting(const CEffectHost& host, const std::string& setting, int& index,
                           float& value, std::string& error) {
    const std::size_t eq = setting.find('=');
    if (eq == std::string::npos) {
        error = "--set " + setting + ": expected NAME=VALUE";
        return false;
    }
    const std::string name = trim(setting.substr(0, eq));
    const std::string text = trim(setting.substr(eq + 1));
    index = host.findParameter(name);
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
    const bool frequencies = p.kind == EFFECT_PARAM_LOG2_HERTZ;
    double number = 0.0;
    std::string head;
    bool ok = false;
    double scale = 0.0;  // 0: not a frequency
    if (frequencies) {
        if (endsWithNoCase(text, "khz", head))
            scale = 1000.0;
        else if (endsWithNoCase(text, "hz", head))
            scale = 1.0;
    }
    if (scale > 0.0) {
        ok = parseNumber(head, number) && number > 0.0;
        // The stored value whose frequency is the one typed, to the hertz.
        if (ok) number = dsp::toLog2Hertz(dsp::Hertz{float(number * scale)}).value;
    } else if (p.kind == EFFECT_PARAM_ENUMERATION && enumerationValue(p, text, number)) {
        ok = true;
    } else if (p.kind == EFFECT_PARAM_ON_OFF &&
               (strcasecmp(text.c_str(), "on") == 0 || strcasecmp(text.c_str(), "off") == 0)) {
        number = strcasecmp(text.c_str(), "on") == 0 ? 1.0 : 0.0;
        ok = true;
    } else {
        ok = parseNumber(text, number);
    }
    if (!ok) {
        error = "--set " + setting + ": \"" + text + "\" is not a value for " + canonical;
        return false;
    }
    // A little slack for values typed in Hz, which rarely land exactly on a range end.
    const double slack = 1e-6;
    if (number < p.min - slack || number > p.max + slack) {
        error = "--set " + setting + ": " + canonical + " runs from " + formatNumber(p.min) +
                " to " + formatNumber(p.max) +
                (frequencies ? " (" + formatNumber(std::exp2(p.min)) + " Hz to " +
                                   formatNumber(std::exp2(p.max)) + " Hz)"
                             : std::string(p.label[0] ? " " : "") + p.label);
        return false;
    }
    number = std::fmin(std::fmax(number, p.min), p.max);
    if (isWholeNumbered(p) && number != std::floor(number)) {
        error = "--set " + setting + ": " + canonical + " takes whole numbers";
        return false;
    }
    value = float(number);
    return true;
}

std::string describeParameters(const CEffectHost& host) {
    std::string out;
    const std::vector<EffectParameterInfo>& parameters = host.parameters();
    for (int i = 0; i < int(parameters.size()); ++i) {
        const EffectParameterInfo& p = parameters[std::size_t(i)];
        if (p.kind == EFFECT_PARAM_DATA || p.kind == EFFECT_PARAM_METER) continue;
        std::string extra = p.meaning;
        if (p.kind == EFFECT_PARAM_LOG2_HERTZ) {
            extra += " (log2 Hz, or 800Hz, 2.5kHz)";
        } else if (p.kind == EFFECT_PARAM_ENUMERATION) {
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
