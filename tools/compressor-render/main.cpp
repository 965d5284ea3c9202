// compressor-render: runs WAV files through the compressor offline.
//
//   compressor-render [options] IN.wav OUT.wav
//
// Settings are applied in the order given (a preset, then --set on top, ...).
// Exit codes: 0 done, 1 a file could not be read or written, 2 bad usage.
#include <signal.h>
#include <strings.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "effect/factory_presets.h"
#include "tools/compressor-render/effect_host.h"
#include "tools/compressor-render/output_file.h"
#include "tools/compressor-render/parameter_setting.h"
#include "tools/compressor-render/render.h"

#ifndef COMPRESSOR_VERSION
#define COMPRESSOR_VERSION "0"
#endif

namespace {

enum class Step { Preset, Program, Set };
struct Setting {
    Step step;
    std::string argument;
};

struct Options {
    std::vector<Setting> settings;
    std::string exportProgram;
    std::vector<std::string> files;
    RenderJob job;
    bool help = false, version = false, listPresets = false;
};

int usageError(const std::string& message) {
    std::fprintf(stderr, "compressor-render: %s\nTry 'compressor-render --help'.\n",
                 message.c_str());
    return 2;
}

void printHelp(const CEffectHost& host) {
    std::printf(
        "Usage: compressor-render [options] IN.wav OUT.wav\n"
        "Runs IN.wav through the five-band compressor and writes OUT.wav in the same\n"
        "format (8, 16, 24 or 32 bit PCM, mono or stereo, same rate), time-aligned with\n"
        "the input and exactly as long. OUT.wav appears only when it is complete.\n"
        "IN may be - (standard input) or a pipe, which is read whole first; OUT may be\n"
        "- (standard output), and a device or FIFO as OUT is written directly.\n"
        "\n"
        "Settings, applied in the order given (default: the compressor's initial program):\n"
        "  --preset NAME|1..4     a factory preset (see --list-presets)\n"
        "  --program FILE         a program chunk of 1360 or 1424 bytes\n"
        "  --set NAME=VALUE       one parameter in its unit, repeatable, e.g.\n"
        "                         --set Bands=5 --set Type=Complex --set Gain=-3 --set "
        "Border1=800Hz\n"
        "  --export-program FILE  write the resulting program (1424 bytes); IN and OUT may\n"
        "                         then be left out\n"
        "Processing:\n"
        "  --block-size N         frames per block (default 40 ms: 1764 at 44.1 kHz, the\n"
        "                         demo's block, so a render sounds like playback)\n"
        "  --quiet                no progress bar (none is drawn unless stderr is a terminal)\n"
        "Information:\n"
        "  --list-presets, --help, --version\n"
        "\n"
        "Parameters:\n%s",
        describeParameters(host).c_str());
}

// Accepts "--name value" and "--name=value".
bool takeValue(int argc, char** argv, int& i, const char* name, std::string& value, bool& missing) {
    const std::size_t n = std::strlen(name);
    if (std::strncmp(argv[i], name, n) != 0) return false;
    if (argv[i][n] == '=') {
        value = argv[i] + n + 1;
        return true;
    }
    if (argv[i][n] != 0) return false;
    if (i + 1 >= argc) {
        missing = true;
        return true;
    }
    value = argv[++i];
    return true;
}

int parseOptions(int argc, char** argv, Options& o) {
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            o.files.push_back(arg);
            continue;
        }
        std::string value;
        bool missing = false;
        if (arg == "--")
            onlyFiles = true;
        else if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--version")
            o.version = true;
        else if (arg == "--list-presets")
            o.listPresets = true;
        else if (arg == "--quiet" || arg == "-q")
            o.job.progress = false;
        else if (takeValue(argc, argv, i, "--preset", value, missing))
            o.settings.push_back({Step::Preset, value});
        else if (takeValue(argc, argv, i, "--program", value, missing))
            o.settings.push_back({Step::Program, value});
        else if (takeValue(argc, argv, i, "--set", value, missing))
            o.settings.push_back({Step::Set, value});
        else if (takeValue(argc, argv, i, "--export-program", value, missing))
            o.exportProgram = value;
        else if (takeValue(argc, argv, i, "--block-size", value, missing)) {
            char* end = nullptr;
            const long n = missing ? 0 : std::strtol(value.c_str(), &end, 10);
            if (!missing && (!end || *end || n < 1 || n > (1 << 20)))
                return usageError("--block-size " + value + ": expected 1 .. 1048576 frames");
            o.job.blockSize = std::int32_t(n);
        } else {
            return usageError("unknown option " + arg);
        }
        if (missing) return usageError(arg + " needs a value");
    }
    return 0;
}

int presetNumber(const std::string& text) {
    for (int n = 1; n <= kFactoryPresetCount; ++n)
        if (text == std::to_string(n) || strcasecmp(text.c_str(), factoryPresetName(n)) == 0)
            return n;
    return 0;
}

// Reads a program file; false with a message when it is no program chunk.
bool readProgram(const std::string& path, std::vector<char>& data, std::string& error) {
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot open " + path + ": " + code.message();
        return false;
    }
    if (size != std::uintmax_t(kProgramChunkSize) && size != std::uintmax_t(kProgramRecordSize)) {
        error =
            path + ": " + std::to_string(size) + " bytes; a program chunk has 1360 or 1424 bytes";
        return false;
    }
    data.resize(std::size_t(size));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const bool ok = f && std::fread(data.data(), 1, data.size(), f) == data.size();
    if (f) std::fclose(f);
    if (!ok) error = "cannot read " + path;
    return ok;
}

int applySettings(CEffectHost& host, const Options& o) {
    for (const Setting& s : o.settings) {
        if (s.step == Step::Preset) {
            const int n = presetNumber(s.argument);
            if (n == 0)
                return usageError("--preset " + s.argument +
                                  ": no such preset (see --list-presets)");
            host.loadProgram(factoryPreset(n), kProgramChunkSize);
            host.setProgramName(factoryPresetName(n));
        } else if (s.step == Step::Program) {
            std::vector<char> data;
            std::string error;
            if (!readProgram(s.argument, data, error)) {
                std::fprintf(stderr, "compressor-render: %s\n", error.c_str());
                return 1;
            }
            host.loadProgram(data.data(), std::int32_t(data.size()));
        } else {
            int index = 0;
            float value = 0.0f;
            std::string error;
            if (!parseParameterSetting(host, s.argument, index, value, error))
                return usageError(error);
            host.setParameterValue(index, value);
        }
    }
    return 0;
}

int exportProgram(CEffectHost& host, const std::string& path) {
    const std::vector<std::uint8_t> chunk = host.exportProgram();
    COutputFile output(path);
    std::string error;
    std::FILE* f = output.open(error);
    bool ok = f && !chunk.empty() && std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (f && !ok) error = "cannot write " + path + ": " + std::strerror(errno);
    if (!ok || !output.commit(error)) {
        std::fprintf(stderr, "compressor-render: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

void onSignal(int signal) {
    g_renderInterrupted.store(true);
    COutputFile::discardFromSignal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Every signal that ends the program by default and that a user or a pipe
// sends in practice: the temporary output goes first, then the program ends
// by the signal as it would have. A signal that was ignored when the program
// started (nohup, a shell's trap) stays ignored.
void removeOutputOnSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction previous;
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int rc = parseOptions(argc, argv, options)) return rc;
    if (options.version) {
        std::printf("compressor-render %s\n", COMPRESSOR_VERSION);
        return 0;
    }
    if (options.listPresets) {
        for (int n = 1; n <= kFactoryPresetCount; ++n)
            std::printf("%d  %s\n", n, factoryPresetName(n));
        return 0;
    }
    CEffectHost host;
    if (!host.isReady()) {
        std::fprintf(stderr, "compressor-render: the compressor could not be created\n");
        return 1;
    }
    if (options.help) {
        printHelp(host);
        return 0;
    }
    const bool render = !options.files.empty();
    if (render && options.files.size() != 2) return usageError("expected IN.wav and OUT.wav");
    if (!render && options.exportProgram.empty()) return usageError("expected IN.wav and OUT.wav");
    if (const int rc = applySettings(host, options)) return rc;

    removeOutputOnSignals();
    if (render) {
        options.job.input = options.files[0];
        options.job.output = options.files[1];
        if (const int rc = renderFile(host, options.job)) return rc;
    }
    if (!options.exportProgram.empty()) return exportProgram(host, options.exportProgram);
    return 0;
}
