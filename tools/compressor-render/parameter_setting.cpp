#include "tools/compressor-render/parameter_setting.h"

#include <strings.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isBorder(int index) { return index >= int(kParamBorder1) && index < int(kParamBorder1) + 4; }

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
    if (index < 0 || index == int(kParamCurves)) {
        error = "--set " + setting + ": no parameter named \"" + name + "\" (see --help)";
        return false;
    }
    if (index == int(kParamPeak)) {
        error = "--set " + setting + ": Peak is the meter, not a setting";
        return false;
    }
    const ParamRecord& record = host.parameterTable().record(std::uint32_t(index));
    const std::string canonical = host.parameterName(index);
    double number = 0.0;
    std::string head;
    bool ok = false;
    double scale = 0.0;  // 0: not a frequency
    if (isBorder(index)) {
        if (endsWithNoCase(text, "khz", head))
            scale = 1000.0;
        else if (endsWithNoCase(text, "hz", head))
            scale = 1.0;
    }
    if (scale > 0.0) {
        ok = parseNumber(head, number) && number > 0.0;
        if (ok) number = std::log2(number * scale);
    } else if (index == int(kParamType) && (strcasecmp(text.c_str(), "classic") == 0 ||
                                            strcasecmp(text.c_str(), "complex") == 0)) {
        number = strcasecmp(text.c_str(), "complex") == 0 ? 1.0 : 0.0;
        ok = true;
    } else if (std::strcmp(record.label, "On/Off") == 0 &&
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
    if (number < record.min - slack || number > record.max + slack) {
        error = "--set " + setting + ": " + canonical + " runs from " + formatNumber(record.min) +
                " to " + formatNumber(record.max) +
                (isBorder(index) ? " (" + formatNumber(std::exp2(record.min)) + " Hz to " +
                                       formatNumber(std::exp2(record.max)) + " Hz)"
                                 : std::string(record.label[0] ? " " : "") + record.label);
        return false;
    }
    number = std::fmin(std::fmax(number, record.min), record.max);
    if (record.step == 1.0f && number != std::floor(number)) {
        error = "--set " + setting + ": " + canonical + " takes whole numbers";
        return false;
    }
    value = float(number);
    return true;
}

std::string describeParameters(const CEffectHost& host) {
    std::string out;
    const CParamSet& table = host.parameterTable();
    for (int i = 0; i < int(table.count()); ++i) {
        if (i == int(kParamCurves) || i == int(kParamPeak)) continue;
        const ParamRecord& r = table.record(std::uint32_t(i));
        char line[160];
        std::string extra;
        if (isBorder(i))
            extra = "  log2 of the frequency in Hz, or a frequency: 800Hz, 2.5kHz";
        else if (i == int(kParamType))
            extra = "  0 Classic, 1 Complex";
        else if (i == int(kParamActBand))
            extra = "  the active band, 0-based";
        std::snprintf(line, sizeof line, "    %-10s %6g .. %-6g %-7s default %g%s\n",
                      host.parameterName(i).c_str(), double(r.min), double(r.max), r.label,
                      double(r.defaultValue), extra.c_str());
        out += line;
    }
    return out;
}
