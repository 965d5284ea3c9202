#include "effect/value_parse.h"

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
    if (n == 0 || s.size() < n || strcasecmp(s.c_str() + s.size() - n, suffix) != 0) return false;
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
    for (int t = 0; t < p.textCount && t < EFFECT_PARAMETER_TEXTS; ++t) {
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

// The label as a C string, even if the record's field is not terminated.
std::string labelOf(const EffectParameterInfo& p) {
    return std::string(p.label, strnlen(p.label, sizeof p.label));
}

}  // namespace

bool parseParameterValue(const EffectParameterInfo& p, const std::string& name,
                         const std::string& typed, float& value, std::string& problem) {
    const std::string text = trim(typed);
    const bool frequencies = p.kind == EFFECT_PARAM_LOG2_HERTZ;
    const std::string label = labelOf(p);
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
        // A number followed by the parameter's own unit ("-3.5 dB").
        if (!ok && p.kind == EFFECT_PARAM_DECIBELS && endsWithNoCase(text, label.c_str(), head))
            ok = parseNumber(head, number);
    }
    if (!ok) {
        problem = "\"" + text + "\" is not a value for " + name;
        return false;
    }
    // A little slack for values typed in Hz, which rarely land exactly on a range end.
    const double slack = 1e-6;
    if (number < p.min - slack || number > p.max + slack) {
        problem = name + " runs from " + formatNumber(p.min) + " to " + formatNumber(p.max) +
                  (frequencies ? " (" + formatNumber(std::exp2(p.min)) + " Hz to " +
                                     formatNumber(std::exp2(p.max)) + " Hz)"
                               : std::string(label.empty() ? "" : " ") + label);
        return false;
    }
    number = std::fmin(std::fmax(number, p.min), p.max);
    if (isWholeNumbered(p) && number != std::floor(number)) {
        problem = name + " takes whole numbers";
        return false;
    }
    value = float(number);
    return true;
}
