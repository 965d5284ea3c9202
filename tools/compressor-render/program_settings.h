#pragma once
// Settings a command-line host applies to the compressor, in the order the
// user gave them: a factory preset, a program file, one parameter. Shared by
// compressor-render and editor-snapshot, so both read the same options the
// same way.

#include <string>
#include <vector>

#include "tools/compressor-render/effect_host.h"

enum class SettingStep { Preset, Program, Set };
struct SettingRequest {
    SettingStep step;
    std::string argument;  // preset name or number, file, NAME=VALUE
};

// Command-line reading of the hosts. takeOptionValue accepts "--name value"
// and "--name=value": true when argv[i] is the option (i then stands on its
// last word; missing is set when the value is not there).
bool takeOptionValue(int argc, char** argv, int& i, const char* name, std::string& value,
                     bool& missing);
// --preset, --program and --set, appended to settings in the order given; true
// when argv[i] was one of them.
bool takeSettingOption(int argc, char** argv, int& i, std::vector<SettingRequest>& settings,
                       bool& missing);

// 1 .. 4 for a preset's number or name (any case), 0 for neither.
int presetNumber(const std::string& text);

// Reads a program file; false with a message when it is no program chunk
// (1360 or 1424 bytes).
bool readProgramFile(const std::string& path, std::vector<char>& data, std::string& error);

// A setting that takes effect during a render: at the start of the block
// holding `seconds` of the input, as a host applies a change between two
// process calls. From "--at SECONDS:NAME=VALUE", "--at SECONDS:preset=NAME"
// or "--at SECONDS:program=FILE".
struct TimedSetting {
    double seconds = 0.0;
    SettingRequest request;
};

// Reads the argument of --at; false with a message when it is malformed or
// names no preset, parameter or readable program file.
bool parseTimedSetting(const CEffectHost& host, const std::string& argument, TimedSetting& timed,
                       std::string& error);

// Applies the settings in order. Returns 0, or 1 when a file could not be
// read, 2 for a bad setting; error then says what went wrong.
int applySettings(CEffectHost& host, const std::vector<SettingRequest>& settings,
                  std::string& error);

// Writes the current program (1424 bytes) to path, complete or not at all.
bool writeProgramFile(CEffectHost& host, const std::string& path, std::string& error);
