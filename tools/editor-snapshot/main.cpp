// editor-snapshot: hosts the compressor as a host does, opens its editor and
// writes the editor's window as PNG.
//
//   editor-snapshot [options] OUT.png
//   editor-snapshot --window [options]
//
// Settings (--preset, --program, --set) are applied in the order given, as
// compressor-render applies them; then --level, then the --actions, then the
// picture and --export-program. Exit codes: 0 done, 1 a file could not be read
// or written or the editor could not be opened, 2 bad usage.
//
// Contents: options, the host window, mouse actions (headless), the real window, main.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/units.h"
#include "editor/editor_installation.h"
#include "effect/param_info.h"
#include "gui/tick_source.h"
#include "platform/backend_choice/backend_choice.h"
#include "platform/display_scale.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/png_file.h"
#include "platform/window.h"
#include "tools/compressor-render/effect_host.h"
#include "tools/compressor-render/parameter_setting.h"
#include "tools/compressor-render/program_settings.h"
#include "tools/editor-snapshot/mouse_actions.h"

namespace {

// ---- options ------------------------------------------------------------------------------------

struct Options {
    // Kept as a list in command-line order, because a later setting may overwrite what an earlier
    // preset or program set.
    std::vector<SettingRequest> settings;
    // Empty means no meter value is set at all, which differs from 0 dB.
    std::optional<float> levelDb;
    std::string actions;
    std::string exportProgram;
    std::string output;
    float sampleRate = 44100.0f;
    std::optional<double> scale;
    // The scale as typed, kept beside the parsed number because the windowed mode passes it on
    // through the environment as text.
    std::string scaleText;
    bool window = false;
    bool help = false;
};

// Returns the exit code for bad usage, so callers can report and leave in one statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "editor-snapshot: %s\nTry 'editor-snapshot --help'.\n", message.c_str());
    return 2;
}

// Needs a live host because the parameter list is taken from the effect itself; main() therefore
// handles --help after the host is made.
void printHelp(const CEffectHost& host) {
    std::printf(
        "Usage: editor-snapshot [options] OUT.png\n"
        "       editor-snapshot --window [options]\n"
        "Opens the compressor's editor as a host does and writes its window as PNG\n"
        "(headless), or shows it in a real window to be used with the mouse.\n"
        "\n"
        "Settings, applied in the order given:\n"
        "  --preset NAME|1..4     a factory preset\n"
        "  --program FILE         a program chunk of 1360 or 1424 bytes\n"
        "  --set NAME=VALUE       one parameter in its unit (as compressor-render)\n"
        "  --sample-rate HZ       the host's sample rate (default 44100)\n"
        "  --level DB             a meter value for the level dot (dB full scale)\n"
        "  --scale 1|1.5|2|3      the display scale: the picture has that many pixels per\n"
        "                         pixel of the editor's layout (default: the environment's\n"
        "                         COMPRESSOR_DEMO_SCALE, else 1; with --window, else the\n"
        "                         display's DPI)\n"
        "Input:\n"
        "  --actions FILE         scripted mouse actions, one a line, in layout pixels:\n"
        "                         press X Y [shift] [control] [right] | move X Y [..]\n"
        "                         release [X Y] | idle [N] | wheel X Y NOTCHES [control]\n"
        "                         shot FILE.png (also in the middle of a drag)\n"
        "Output:\n"
        "  --export-program FILE  the program the actions produced (1424 bytes); with\n"
        "                         --window, written when the window is closed\n"
        "  --window               a real window (COMPRESSOR_DEMO_BACKEND, default sdl)\n"
        "\n"
        "Parameters:\n%s",
        describeParameters(host).c_str());
}

bool parseFloat(const std::string& text, float& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be a finite number: for "12x" the end pointer stops at the x and the
    // value is refused. On failure out keeps its old value, such as the default sample rate.
    if (text.empty() || !end || *end || !std::isfinite(v)) return false;
    out = float(v);
    return true;
}

// Returns 0 or the usage exit code. Settings are collected here and applied later, since no host
// exists yet.
int parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        bool missing = false;
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--window")
            o.window = true;
        else if (takeSettingOption(argc, argv, i, o.settings, missing)) {
            // --preset, --program, --set: applied later, in this order
        } else if (takeOptionValue(argc, argv, i, "--actions", value, missing))
            o.actions = value;
        else if (takeOptionValue(argc, argv, i, "--export-program", value, missing))
            o.exportProgram = value;
        else if (takeOptionValue(argc, argv, i, "--level", value, missing)) {
            float db = 0.0f;
            // The range test is skipped when the value is missing, so that the shared check after
            // the chain reports that instead.
            if (!missing && (!parseFloat(value, db) || db > 0.0f || db < -120.0f))
                return usageError("--level " + value + ": expected -120 .. 0 dB");
            o.levelDb = db;
        } else if (takeOptionValue(argc, argv, i, "--scale", value, missing)) {
            // Assigns and tests in one go: an empty optional from parseScale() means the text is
            // not an accepted scale.
            if (!missing && !(o.scale = platform::parseScale(value)))
                return usageError("--scale " + value + ": expected 1, 1.5, 2 or 3");
            o.scaleText = value;
        } else if (takeOptionValue(argc, argv, i, "--sample-rate", value, missing)) {
            if (!missing && (!parseFloat(value, o.sampleRate) || o.sampleRate < 8000.0f ||
                             o.sampleRate > 384000.0f))
                return usageError("--sample-rate " + value + ": expected 8000 .. 384000 Hz");
        } else if (!arg.empty() && arg[0] == '-') {
            // Comes after the known options, so whatever still starts with a dash is an error and
            // not taken as the output name.
            return usageError("unknown option " + arg);
        } else if (o.output.empty()) {
            o.output = arg;
        } else {
            return usageError("more than one OUT.png");
        }
        // One check serves every option that takes a value; arg still holds the option's name.
        if (missing) return usageError(arg + " needs a value");
    }
    return 0;
}

// ---- the host window ----------------------------------------------------------------------------

constexpr const char* kHostClass = "EDITORSNAPSHOTHOST";
constexpr std::uintptr_t kIdleTimer = 1;
// The window procedure and the idle callbacks have no context of their own, so they find the host
// here. main() sets it before any window is created.
CEffectHost* gHost = nullptr;

platform::LResult hostWindowProcedure(platform::WindowHandle window, uint32_t message,
                                      platform::WParam wparam, platform::LParam lparam) {
    if (message == platform::kMsgTimer && wparam == kIdleTimer && gHost) gHost->idleEditor();
    // Only a window without a parent ends the message loop; the destruction of a child must not.
    if (message == platform::kMsgDestroy && platform::parentWindow(window) == nullptr)
        platform::postQuitMessage(0);
    return platform::defaultWindowProcedure(window, message, wparam, lparam);
}

// Empties the message queue without waiting for more. Dispatching a press can take long: the
// widget may follow a whole drag before dispatchMessage() returns.
void pumpAll() {
    platform::Message msg;
    while (platform::peekMessage(msg, true)) {
        if (msg.message == platform::kMsgQuit) break;
        platform::dispatchMessage(msg);
    }
}

// Reports its own failure, whether from the capture or from the file, so callers just record that
// something went wrong.
bool writeWindow(platform::WindowHandle window, const std::string& path) {
    platform::Surface pixels;
    std::string error;
    if (!platform::captureClient(window, pixels)) error = "the editor has no window";
    if (error.empty() && platform::writePng(pixels, path, &error)) return true;
    std::fprintf(stderr, "editor-snapshot: cannot write %s: %s\n", path.c_str(), error.c_str());
    return false;
}

// Every look at the clock is 20 ms later: idle throttles pass at once, and a
// drag asks the host for idle time every few polls, the same on every run.
uint32_t gTicks = 0;
// Returns 20, 40, 60 and so on. Time depends on the number of calls and not on the machine's
// speed, which keeps timed behaviour repeatable.
uint32_t steppingTicks() { return gTicks += 20; }

// ---- mouse actions (headless) -------------------------------------------------------------------

struct PendingShot {
    std::size_t afterSteps;  // taken once this many steps of the drag are used
    std::string file;
    // Set even when the write fails, so later idle passes do not try the same picture again.
    bool done = false;
};

// State of one runActions() call that the idle callback needs while a drag is being tracked, when
// runActions() itself is waiting inside pumpAll().
struct ActionRun {
    platform::WindowHandle window = nullptr;
    std::size_t scriptSize = 0;
    std::vector<PendingShot> shots;
    bool ok = true;

    // While a drag runs, the widget asks the host for idle time: the editor's
    // idle pass, and any picture whose moment has come.
    void hostIdle() {
        if (gHost) gHost->idleEditor();
        // Steps the widget has taken so far: with 10 in the script and 6 remaining it is 4, so a
        // shot placed after 3 steps is due.
        const std::size_t used = scriptSize - platform::headless::remainingInput();
        for (PendingShot& s : shots)
            if (!s.done && used >= s.afterSteps) {
                s.done = true;
                // The write stands first in the expression, so a picture is still attempted after
                // an earlier one failed.
                ok = writeWindow(window, s.file) && ok;
            }
    }
};
// onHostIdle() is registered with a null context and reaches the current run through this pointer.
ActionRun* gRun = nullptr;

void onHostIdle(void*) {
    if (gRun) gRun->hostIdle();
}

// Modifier keys only; callers add the mouse button where one is held.
unsigned keys(const MouseAction& a) {
    return (a.shift ? platform::kHeldShift : 0u) | (a.control ? platform::kHeldControl : 0u);
}

// Scripts give points inside the window, while the input state holds screen positions.
platform::Point screenAt(platform::WindowHandle window, int x, int y) {
    return platform::headless::screenPoint(window, platform::Point{x, y});
}

// Plays the script. Outside a drag each action takes effect at once. A drag is collected first and
// played as a whole on release, because the widget tracks the mouse within the press message and
// would leave no chance to feed moves afterwards. Returns 0, 1 if a picture could not be written,
// or 2 for a press during a drag.
int runActions(CEffectHost& host, platform::WindowHandle window,
               const std::vector<MouseAction>& actions) {
    namespace hl = platform::headless;
    ActionRun run;
    run.window = window;
    gRun = &run;
    host.setIdleHandler(&onHostIdle, nullptr);
    std::vector<hl::InputStep> script;
    bool dragging = false;
    unsigned button = 0, pressKeys = 0;
    platform::Point last{0, 0};
    auto finishDrag = [&]() {
        // Stored before playback, since hostIdle() works out its progress from this size.
        run.scriptSize = script.size();
        hl::setInputScript(script);
        pumpAll();  // the press message: the widget tracks the script to its end
        for (PendingShot& s : run.shots)
            if (!s.done) {  // the drag ended before the host got idle time there
                s.done = true;
                run.ok = writeWindow(window, s.file) && run.ok;
            }
        // Shots and steps belong to one drag; the next one counts its steps from zero again.
        run.shots.clear();
        script.clear();
        dragging = false;
    };
    for (const MouseAction& a : actions) {
        switch (a.kind) {
            case MouseAction::Press:
                if (dragging) {
                    std::fprintf(stderr, "editor-snapshot: actions %d: press during a drag\n",
                                 a.line);
                    return 2;
                }
                button = a.right ? platform::kHeldRightButton : platform::kHeldLeftButton;
                // Remembered for the whole drag: moves that name no keys keep those of the press.
                pressKeys = keys(a);
                last = screenAt(window, a.x, a.y);
                hl::setInput({last, button | pressKeys});  // queues the press message
                dragging = true;
                break;
            case MouseAction::Move: {
                last = screenAt(window, a.x, a.y);
                // Keys given on the line win; otherwise a drag keeps the press's keys and a free
                // move has none.
                const unsigned held = a.keysGiven ? keys(a) : (dragging ? pressKeys : 0u);
                if (dragging)
                    script.push_back({last, button | held});
                else {
                    hl::setInput({last, held});
                    pumpAll();
                }
                break;
            }
            case MouseAction::Release:
                // A release with no button down has nothing to end and is ignored.
                if (!dragging) break;
                if (a.hasPoint) last = screenAt(window, a.x, a.y);
                // The button goes up first with the modifiers still down, then a final step clears
                // them too.
                if (a.keysGiven) script.push_back({last, keys(a)});  // keys still held
                script.push_back({last, 0});
                finishDrag();
                break;
            case MouseAction::Idle:
                // Within a drag, each count adds one more poll at the latest position, or at the
                // press point if nothing has moved yet. Outside a drag the editor gets its idle
                // passes directly.
                for (int i = 0; i < a.count; ++i) {
                    if (dragging)
                        script.push_back(script.empty() ? hl::InputStep{last, button | pressKeys}
                                                        : script.back());
                    else
                        host.idleEditor();
                }
                break;
            case MouseAction::Wheel:
                if (dragging) break;
                last = screenAt(window, a.x, a.y);
                // The modifiers must be in the input state before the wheel message is handled,
                // and are cleared after it so that they do not carry over to the next action.
                hl::setInput({last, keys(a)});
                hl::wheelAt(window, platform::Point{a.x, a.y}, a.count);
                pumpAll();
                hl::setInput({last, 0});
                break;
            case MouseAction::Shot:
                if (dragging) {
                    // The shot is tied to the steps recorded so far: after a press and two moves
                    // afterSteps is 2, and the four holding steps make the script 6 long.
                    run.shots.push_back({script.size(), a.file});
                    // A few polls in the same place, so the host gets idle time
                    // while the drag still holds.
                    const hl::InputStep hold =
                        script.empty() ? hl::InputStep{last, button | pressKeys} : script.back();
                    for (int i = 0; i < 4; ++i) script.push_back(hold);
                } else {
                    // Lets the editor finish pending redraws before the picture is taken.
                    host.idleEditor();
                    run.ok = writeWindow(window, a.file) && run.ok;
                }
                break;
        }
    }
    if (dragging) {  // a script that ends with the button down lets go at its end
        script.push_back({last, 0});
        finishDrag();
    }
    // Both links to the local run are removed before it goes out of scope.
    host.setIdleHandler(nullptr, nullptr);
    gRun = nullptr;
    return run.ok ? 0 : 1;
}

// Reads the file whole and in binary mode, so no line endings are converted; text is unchanged if
// the file cannot be opened.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// ---- the real window ----------------------------------------------------------------------------

// The editor's host window for as long as it is in scope: on every way out
// the editor is closed and then its window destroyed.
class EditorWindow {
public:
    EditorWindow(CEffectHost& host, platform::WindowHandle window) : host_(host), window_(window) {}
    ~EditorWindow() {
        // The editor lives inside the host window, so it is closed while that window still exists.
        host_.closeEditor();
        // In the windowed mode the user may have closed the window already; then there is nothing
        // left to destroy.
        if (window_ && platform::isWindow(window_)) platform::destroyWindow(window_);
    }
    // A copy would close the editor and destroy the window a second time.
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

private:
    CEffectHost& host_;
    platform::WindowHandle window_;
};

// Opens the editor in a new host window and sizes the window around it: a host
// takes the editor's rectangle after open, which is when the editor fills it.
platform::WindowHandle openEditorWindow(CEffectHost& host, bool framed) {
    // A framed window gets a title bar for real use; the bare popup is for pictures.
    const uint32_t style =
        platform::kStyleVisible | (framed ? platform::kStyleSysMenu : platform::kStylePopup);
    platform::WindowHandle window =
        platform::createWindow(kHostClass, framed ? "Compressor editor" : "editor-snapshot", style,
                               0, framed ? 40 : 0, framed ? 40 : 0, 64, 64, nullptr);
    int width = 0, height = 0;
    // The order matters: each step needs the one before, and the size is asked for only once the
    // editor is open.
    if (!window || !host.openEditor(window) || !host.editorSize(width, height)) {
        std::fprintf(stderr, "editor-snapshot: cannot open the editor\n");
        // No EditorWindow guards the handle yet, so a failure has to clean up here.
        host.closeEditor();
        if (window) platform::destroyWindow(window);
        return nullptr;
    }
    const platform::Rect outer = platform::windowRect(window);
    const platform::Rect client = platform::clientRect(window);
    // The editor's size is meant for the client area, so the frame's share is added: an editor 400
    // wide in a frame that takes 8 needs a window 408 wide.
    platform::moveWindow(window, outer.left, outer.top, width + outer.width() - client.width(),
                         height + outer.height() - client.height(), true);
    return window;
}

// Shows the editor until its window is closed and returns the message loop's result, which becomes
// the exit code unless the export fails.
int showInWindow(CEffectHost& host) {
    platform::WindowHandle window = openEditorWindow(host, true);
    if (!window) return 1;
    const EditorWindow shown(host, window);
    // Every 50 ms the timer message makes hostWindowProcedure() run the editor's idle pass.
    platform::setTimer(window, kIdleTimer, 50);
    // While a drag is tracked the widget asks the host for idle time itself, and this answers it.
    host.setIdleHandler([](void*) { gHost->idleEditor(); }, nullptr);
    const int rc = platform::runMessageLoop();
    host.setIdleHandler(nullptr, nullptr);
    return rc;
}

}  // namespace

// ---- main ---------------------------------------------------------------------------------------

int main(int argc, char** argv) {
    Options options;
    if (const int rc = parseOptions(argc, argv, options)) return rc;

    std::string error;
    if (options.window) {
        // The backend picks the scale at start-up; --scale is the override it honours.
        if (options.scale) setenv("COMPRESSOR_DEMO_SCALE", options.scaleText.c_str(), 1);
        if (!platform::startBackendFromEnvironment(&error)) {
            std::fprintf(stderr, "editor-snapshot: %s\n", error.c_str());
            return 1;
        }
    } else {
        platform::headless::startHeadless();
        platform::headless::setPollPacing(false);
        platform::setDisplayScale(options.scale ? *options.scale
                                                : platform::chooseDisplayScale(std::nullopt));
        // Installed before the editor exists, so all its timing comes from the stepping clock.
        gui::setTickSource(&steppingTicks);
    }
    platform::WindowClass hostClass;
    hostClass.name = kHostClass;
    hostClass.procedure = &hostWindowProcedure;
    // openEditorWindow() creates its window by this class name, so the class has to be registered
    // first.
    platform::registerWindowClass(hostClass);

    // Comes before the host is made, whose hasEditor() is checked right after.
    installCompressorEditor();
    CEffectHost host;
    if (!host.isReady() || !host.hasEditor()) {
        std::fprintf(stderr, "editor-snapshot: the compressor or its editor could not be made\n");
        return 1;
    }
    gHost = &host;
    if (options.help) {
        printHelp(host);
        return 0;
    }
    // A headless run needs at least one result to write: the picture, the exported program or
    // both.
    if (!options.window && options.output.empty() && options.exportProgram.empty())
        return usageError("expected OUT.png");
    // The script is read and parsed before any setting is applied or window opened, so a mistake
    // in it ends the run early.
    std::vector<MouseAction> actions;
    if (!options.actions.empty()) {
        std::string text;
        if (!readText(options.actions, text)) {
            std::fprintf(stderr, "editor-snapshot: cannot read %s\n", options.actions.c_str());
            return 1;
        }
        if (!parseMouseActions(text, actions, error))
            return usageError(options.actions + ":" + error);
    }

    // The block of 1764 frames is 40 ms at the default 44.1 kHz and stays the same for other
    // rates.
    host.prepare(options.sampleRate, 1764, 2);
    const int rc = applySettings(host, options.settings, error);
    // A result of 2 means the request itself was wrong and gets the usage hint; other failures are
    // only reported.
    if (rc == 2) return usageError(error);
    if (rc != 0) {
        std::fprintf(stderr, "editor-snapshot: %s\n", error.c_str());
        return rc;
    }
    // The meter value the engine would publish for a block at that level.
    if (options.levelDb)
        host.setParameterValue(kParamPeak, dsp::linearGain(dsp::Decibels{*options.levelDb}));

    int result = 0;
    if (options.window) {
        result = showInWindow(host);
    } else {
        platform::WindowHandle window = openEditorWindow(host, false);
        if (!window) return 1;
        // Closes the editor at the end of this block, before the program is exported; the export
        // needs just the host.
        const EditorWindow shown(host, window);
        pumpAll();  // the first paint
        host.idleEditor();
        result = runActions(host, window, actions);
        // A faulty script ends the run without picture or export, whereas a failed shot (1) still
        // lets both be written.
        if (result == 2) return 2;
        host.idleEditor();  // what the last changes left to redraw
        if (!options.output.empty() && !writeWindow(window, options.output)) result = 1;
    }
    // Runs in both modes and even after a failed picture, so the program the actions produced is
    // not lost with it.
    if (!options.exportProgram.empty() && !writeProgramFile(host, options.exportProgram, error)) {
        std::fprintf(stderr, "editor-snapshot: %s\n", error.c_str());
        result = 1;
    }
    return result;
}
