// value_parse.h: a parameter's value typed as text, in its unit.
//
// The one reading of typed values, shared by the hosts' "--set NAME=VALUE"
// and the editor's typed entries. Borders (log2 Hz) also take a frequency
// ("800Hz", "2.5kHz", any case); enumerations their texts; on/off
// parameters "on"/"off"; every number may carry the parameter's unit label
// ("-3.5 dB"). ',' counts as the decimal point. Values outside the range are
// refused, not clamped; whole-number parameters take whole numbers only.
#pragma once

#include <string>

#include "effect/effect_descriptor.h"

// On success value holds the number in the parameter's unit. Otherwise
// problem says what is wrong, naming the parameter as `name`
// ("\"x\" is not a value for Gain", "Gain runs from -12 to 12 dB", ...).
bool parseParameterValue(const EffectParameterInfo& p, const std::string& name,
                         const std::string& text, float& value, std::string& problem);
