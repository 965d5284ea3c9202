// One input: a byte choosing the parameter, the rest the typed text. Nothing
// may crash or read beyond the text; an accepted value must be finite, within
// the parameter's range, and whole for whole-numbered kinds; a refused one
// must say why.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "effect/param_info.h"
#include "effect/value_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int index = data[0] % kParamCurves;  // the settable parameters 0 .. 14
    const ParamInfo& p = paramInfo(index);
    EffectParameterInfo info{};
    std::strncpy(info.name, p.name, sizeof info.name - 1);
    std::strncpy(info.label, p.label, sizeof info.label - 1);
    info.kind = static_cast<int32_t>(p.kind);
    info.min = p.min;
    info.max = p.max;
    info.step = p.step;
    for (int t = 0; t < kMaxParamTexts && p.texts[t]; ++t) {
        std::strncpy(info.texts[t], p.texts[t], sizeof info.texts[t] - 1);
        info.textCount = t + 1;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    float value = 0.0f;
    std::string problem;
    if (parseParameterValue(info, p.name, text, value, problem)) {
        if (!std::isfinite(value) || value < p.min || value > p.max) std::abort();
        const bool whole = p.kind == ParamKind::kCount || p.kind == ParamKind::kOnOff ||
                           p.kind == ParamKind::kEnumeration;
        if (whole && value != std::floor(value)) std::abort();
    } else if (problem.empty()) {
        std::abort();
    }
    return 0;
}
