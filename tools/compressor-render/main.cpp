// compressor-render: runs WAV files through the compressor offline.
//
//   compressor-render [options] IN.wav OUT.wav
//
// Settings are applied in the order given (a preset, then --set on top, ...).
// Exit codes: 0 done, 1 a file could not be read or written, 2 bad usage,
// 3 the input was shorter than its header says (rendered and written as far
// as it went, with a warning).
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
#include "tools/compressor-render/program_settings.h"
#include "tools/compressor-render/render.h"

#ifndef COMPRESSOR_VERSION
// Used only when the build does not define the macro itself; --version prints whichever definition
// is in force.
#define COMPRESSOR_VERSION "0"
#endif

namespace {

// What the command line asked for. parseOptions fills it without touching the compressor or the
// disk, so a usage error found there ends the run before anything is loaded.
struct Options {
    // Kept as unparsed text in command-line order: applySettings runs them one by one, so with
    // "--set Gain=-3 --set Gain=0" the second is what remains.
    std::vector<SettingRequest> settings;
    std::string exportProgram;
    std::vector<std::string> files;
    // The parser sets only the progress flag and the block size; main adds input and output once
    // it knows there are exactly two file names.
    RenderJob job;
    bool help = false, version = false, listPresets = false;
};

// Returns the exit code 2, so a caller can print and leave in one statement. The text goes to
// stderr because stdout may be carrying the WAV data.
int usageError(const std::string& message) {
    std::fprintf(stderr, "compressor-render: %s\nTry 'compressor-render --help'.\n",
                 message.c_str());
    return 2;
}

// Needs a working host because the parameter table at the end is generated from it, which is why
// main answers --help only after creating one.
void printHelp(const CEffectHost& host) {
    std::printf(
        "Usage: compressor-render [options] IN.wav OUT.wav\n"
        "Runs IN.wav through the five-band compressor and writes OUT.wav in the same\n"
        "format (8, 16, 24 or 32 bit PCM, mono or stereo, same rate), time-aligned with\n"
        "the input and exactly as long. OUT.wav appears only when it is complete.\n"
        "IN may be - (standard input) or a pipe, which is read whole first once it\n"
        "starts as a WAV file (standard input that is a file is read from where it\n"
        "stands); OUT may be - (standard output), and a device or FIFO as OUT is\n"
        "written directly. An OUT.wav that is replaced keeps its mode and, where\n"
        "permitted, its owner; a symbolic link as OUT.wav stays and its target is\n"
        "replaced.\n"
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
        "Exit status:\n"
        "  0  done\n"
        "  1  a file could not be read or written; OUT.wav was left as it was\n"
        "  2  bad usage\n"
        "  3  IN.wav ended before the frames its header announces: what was there was\n"
        "     rendered and written, and a warning says how many frames were missing\n"
        "\n"
        "Parameters:\n%s",
        describeParameters(host).c_str());
}

// Returns 0 to go on, or 2 after printing the reason. The take... helpers move i when they consume
// the following word, so the loop resumes after the value.
int parseOptions(int argc, char** argv, Options& o) {
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" counts as a file name, meaning standard input or output. After "--"
        // everything does, so "-- -in.wav out.wav" can name a file that starts with a dash.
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
        else if (takeSettingOption(argc, argv, i, o.settings, missing)) {
            // --preset, --program, --set: applied later, in this order
        } else if (takeOptionValue(argc, argv, i, "--export-program", value, missing))
            o.exportProgram = value;
        else if (takeOptionValue(argc, argv, i, "--block-size", value, missing)) {
            char* end = nullptr;
            // A missing value skips the range check and is reported below. Otherwise "512x" fails
            // because end stops at the x, an empty value parses as 0 and falls under the minimum,
            // and a number too large for long comes back saturated, above the limit.
            const long n = missing ? 0 : std::strtol(value.c_str(), &end, 10);
            if (!missing && (!end || *end || n < 1 || n > (1 << 20)))
                return usageError("--block-size " + value + ": expected 1 .. 1048576 frames");
            o.job.blockSize = std::int32_t(n);
        } else {
            return usageError("unknown option " + arg);
        }
        // One check for every option that takes a value. arg was copied before the helpers ran, so
        // the message names the option itself.
        if (missing) return usageError(arg + " needs a value");
    }
    return 0;
}

// Passes on the result of applySettings as the exit code: 2 goes through usageError and gets the
// --help hint, 1 (an unreadable program file) prints the reason alone.
int applyOptions(CEffectHost& host, const Options& o) {
    std::string error;
    const int rc = applySettings(host, o.settings, error);
    if (rc == 2) return usageError(error);
    if (rc != 0) std::fprintf(stderr, "compressor-render: %s\n", error.c_str());
    return rc;
}

int exportProgram(CEffectHost& host, const std::string& path) {
    std::string error;
    if (writeProgramFile(host, path, error)) return 0;
    std::fprintf(stderr, "compressor-render: %s\n", error.c_str());
    return 1;
}

// The temporary file must go before the default action is restored, since that action ends the
// process. The signal is blocked while its own handler runs, so the raised one takes effect when
// this returns, and the parent process sees a death by signal, not a normal exit.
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
        // A null new action only queries the current one, so an ignored signal is detected without
        // being changed.
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

// Parses the whole line first, so an unknown option beside --help still ends with 2. Then come the
// requests that need no host, then --help, then the settings, the render and the export, each step
// returning early on failure.
int main(int argc, char** argv) {
    Options options;
    if (const int rc = parseOptions(argc, argv, options)) return rc;
    if (options.version) {
        std::printf("compressor-render %s\n", COMPRESSOR_VERSION);
        return 0;
    }
    if (options.listPresets) {
        // Numbered from 1, as presetNumber expects for --preset.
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
    // One file name, or three, is refused even with --export-program; only leaving out both is
    // allowed, and then an export must have been requested.
    if (render && options.files.size() != 2) return usageError("expected IN.wav and OUT.wav");
    if (!render && options.exportProgram.empty()) return usageError("expected IN.wav and OUT.wav");
    if (const int rc = applyOptions(host, options)) return rc;

    // Installed before the first output is opened, so a named temporary file never exists without
    // a handler to remove it.
    removeOutputOnSignals();
    int rendered = 0;
    if (render) {
        options.job.input = options.files[0];
        options.job.output = options.files[1];
        rendered = renderFile(host, options.job);
        // Truncated input still produced an output, so the export goes ahead; any other failure
        // ends here and no program file is written.
        if (rendered != 0 && rendered != kExitTruncatedInput) return rendered;
    }
    if (!options.exportProgram.empty()) {
        // A failed export replaces the truncated-input code with 1.
        if (const int rc = exportProgram(host, options.exportProgram)) return rc;
    }
    return rendered;
}
