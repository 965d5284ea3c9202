#pragma once
// "--set NAME=VALUE": a parameter by its name, a value in its unit. Borders
// also take a frequency ("800Hz", "2.5kHz"), Type takes "Classic"/"Complex",
// the on/off parameters "on"/"off". Values outside the range are refused,
// not clamped, and whole-number parameters take whole numbers only.

#include <string>

#include "tools/compressor-render/effect_host.h"

// Parses and checks setting against the host's parameters. On success fills
// index and value (in the parameter's unit) and returns true; otherwise
// returns false with a message for the user in error.
bool parseParameterSetting(const CEffectHost& host, const std::string& setting, int& index,
                           float& value, std::string& error);

// One line per settable parameter: name, range and unit, for --help.
std::string describeParameters(const CEffectHost& host);
