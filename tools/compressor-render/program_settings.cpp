/*
 * Reads setting options from the command line, checks them and applies them to the host in order,
 * and saves the resulting program. Requests travel as text and are interpreted when applied, so
 * names, numbers and files are resolved at that point. Parameter text is handed to
 * parseParameterSetting, and saving goes through COutputFile so that a failed write leaves a
 * regular target file untouched.
 */
#include "tools/compressor-render/program_settings.h"

#include <strings.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "effect/factory_presets.h"
#include "tools/compressor-render/output_file.h"
#include "tools/compressor-render/parameter_setting.h"

// A true return with missing set still means the option was recognised, so callers must test
// missing before using value.
bool takeOptionValue(int argc, char** argv, int& i, const char* name, std::string& value,
                     bool& missing) {
    const std::size_t n = std::strlen(name);
    if (std::strncmp(argv[i], name, n) != 0) return false;
    // Only the equals sign right after the name separates, so "--set=Gain=-3" yields "Gain=-3".
    if (argv[i][n] == '=') {
        value = argv[i] + n + 1;
        return true;
    }
    // The name matched only as a prefix: "--settings" is not "--set".
    if (argv[i][n] != 0) return false;
    if (i + 1 >= argc) {
        missing = true;
        return true;
    }
    // The next word is taken whatever it looks like, which lets values begin with a dash.
    value = argv[++i];
    return true;
}

bool takeSettingOption(int argc, char** argv, int& i, std::vector<SettingRequest>& settings,
                       bool& missing) {
    static constexpr struct {
        const char* option;
        SettingStep step;
    } kOptions[] = {{"--preset", SettingStep::Preset},
                    {"--program", SettingStep::Program},
                    {"--set", SettingStep::Set}};
    for (const auto& o : kOptions) {
        std::string value;
        if (!takeOptionValue(argc, argv, i, o.option, value, missing)) continue;
        // Nothing is queued for a missing value, but the option still counts as taken, so the
        // caller reports the missing value and not an unknown option.
        if (!missing) settings.push_back({o.step, value});
        return true;
    }
    return false;
}

// Numbers must match exactly, so "01" is no preset; names ignore case.
int presetNumber(const std::string& text) {
    for (int n = 1; n <= kFactoryPresetCount; ++n)
        if (text == std::to_string(n) || strcasecmp(text.c_str(), factoryPresetName(n)) == 0)
            return n;
    return 0;
}

bool readProgramFile(const std::string& path, std::vector<char>& data, std::string& error) {
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot open " + path + ": " + code.message();
        return false;
    }
    // The size is the only test of the format, and it is made before anything is allocated or
    // read.
    if (size != std::uintmax_t(kProgramChunkSize) && size != std::uintmax_t(kProgramRecordSize)) {
        error =
            path + ": " + std::to_string(size) + " bytes; a program chunk has 1360 or 1424 bytes";
        return false;
    }
    data.resize(std::size_t(size));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // Comparing the count with the size also catches a file that became shorter after it was
    // measured.
    const bool ok = f && std::fread(data.data(), 1, data.size(), f) == data.size();
    if (f) std::fclose(f);
    if (!ok) error = "cannot read " + path;
    return ok;
}

// Checks everything up front, so a bad name or file is reported when the argument is read. timed
// may be partly filled after a false return.
bool parseTimedSetting(const CEffectHost& host, const std::string& argument, TimedSetting& timed,
                       std::string& error) {
    const std::string prefix = "--at " + argument + ": ";
    // Only the first colon separates, so a file name after "program=" may contain others.
    const std::size_t colon = argument.find(':');
    if (colon == std::string::npos) {
        error = prefix + "expected SECONDS:NAME=VALUE, SECONDS:preset=NAME or SECONDS:program=FILE";
        return false;
    }
    const std::string time = argument.substr(0, colon);
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(time.c_str(), &end);
    // Requires the whole text to be a number: "2.5s" fails on the leftover s, and "inf" and "nan",
    // which strtod accepts, fail the finite check.
    if (time.empty() || errno != 0 || !end || *end != 0 || !std::isfinite(seconds) ||
        seconds < 0.0) {
        error = prefix + "\"" + time + "\" is no time in seconds (0 or more)";
        return false;
    }
    const std::string setting = argument.substr(colon + 1);
    const std::size_t eq = setting.find('=');
    // Without an equals sign the key stays empty, matches neither word below, and
    // parseParameterSetting reports the malformed text.
    const std::string key = setting.substr(0, eq == std::string::npos ? 0 : eq);
    const std::string value = eq == std::string::npos ? std::string() : setting.substr(eq + 1);
    timed.seconds = seconds;
    if (strcasecmp(key.c_str(), "preset") == 0) {
        if (presetNumber(value) == 0) {
            error = prefix + "no such preset (see --list-presets)";
            return false;
        }
        timed.request = {SettingStep::Preset, value};
        return true;
    }
    if (strcasecmp(key.c_str(), "program") == 0) {
        // Read only to prove that it is readable and of a valid size; the request keeps the path,
        // not the data.
        std::vector<char> data;
        if (!readProgramFile(value, data, error)) {
            error = prefix + error;
            return false;
        }
        timed.request = {SettingStep::Program, value};
        return true;
    }
    int index = 0;
    float number = 0.0f;
    // index and number are discarded, as only the text is stored.
    if (!parseParameterSetting(host, setting, index, number, error)) {
        error = prefix + error;
        return false;
    }
    timed.request = {SettingStep::Set, setting};
    return true;
}

// Stops at the first failure; settings before it remain applied to the host.
int applySettings(CEffectHost& host, const std::vector<SettingRequest>& settings,
                  std::string& error) {
    for (const SettingRequest& s : settings) {
        if (s.step == SettingStep::Preset) {
            const int n = presetNumber(s.argument);
            if (n == 0) {
                error = "--preset " + s.argument + ": no such preset (see --list-presets)";
                return 2;
            }
            // The preset is passed with the chunk size, and its name is set by a separate call.
            host.loadProgram(factoryPreset(n), kProgramChunkSize);
            host.setProgramName(factoryPresetName(n));
        } else if (s.step == SettingStep::Program) {
            std::vector<char> data;
            if (!readProgramFile(s.argument, data, error)) return 1;
            // Passes the real length, as either of the two accepted sizes may arrive here.
            host.loadProgram(data.data(), std::int32_t(data.size()));
        } else {
            int index = 0;
            float value = 0.0f;
            if (!parseParameterSetting(host, s.argument, index, value, error)) return 2;
            host.setParameterValue(index, value);
        }
    }
    return 0;
}

bool writeProgramFile(CEffectHost& host, const std::string& path, std::string& error) {
    const std::vector<std::uint8_t> chunk = host.exportProgram();
    COutputFile output(path);
    std::FILE* f = output.open(error);
    if (!f) return false;
    // An empty export counts as a failure, so it cannot replace an existing file with an empty
    // one.
    bool ok = !chunk.empty() && std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
    // fclose stands first so that the stream is closed even after a short write; its result
    // matters because buffered bytes may only reach the file then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        output.discard();
        return false;
    }
    // The stream is already closed here, as commit requires; a regular target is replaced only
    // now.
    return output.commit(error);
}
