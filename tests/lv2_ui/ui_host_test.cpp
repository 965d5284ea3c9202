// compressor_ui.so in a host of our own under Xvfb: loaded with dlopen, given
// a parent window and an idle loop, driven through XTest, its writes to the
// plugin's ports recorded. The same mouse actions through editor-snapshot
// (the editor in the headless backend) are the reference for what a drag
// must produce.
//
// While a widget tracks the mouse, the UI's idle call does not return until
// the button is up, so the pointer is driven from a thread of its own with a
// connection of its own, and the test's thread only runs idle passes.
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "effect/factory_presets.h"
#include "effect/param_info.h"
#include "effect/program_chunk.h"
#include "lv2/control_ports.h"
#include "lv2/curve_messages.h"
#include "lv2/plugin_uris.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

const lv2port::PortLayout kLayout = lv2port::portLayout(kParamCurves);  // params 0 .. 14
// Control ports follow parameter order from kFirstControl, so a parameter's port is that base plus
// its index.
constexpr std::uint32_t kGainPort = lv2port::kFirstControl + kParamGain;

// ---- the host -----------------------------------------------------------------------------------

struct Urids {
    std::map<std::string, LV2_URID> ids;
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& ids = static_cast<Urids*>(handle)->ids;
        // The new id is the size before insertion plus one: the first URI gets 1, the second 2.
        // Zero is never given, as LV2 keeps it for "no URID". emplace leaves an existing entry
        // alone, so a repeated URI gets its first id again.
        auto [it, added] = ids.emplace(uri, LV2_URID(ids.size() + 1));
        return it->second;
    }
};

struct Write {
    std::uint32_t port, format;
    std::vector<std::uint8_t> bytes;
    // Reads the write as a control value. Any size other than four bytes gives NaN, which fails
    // every EXPECT_NEAR and range check instead of passing as some number.
    float value() const {
        float v = NAN;
        if (bytes.size() == sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
};

// Touches and writes are kept in separate lists; writesBefore ties them together, so a test can
// tell whether a grab or release came before or after a given write.
struct Touch {
    std::uint32_t port;
    bool grabbed;
    std::size_t writesBefore;  // writes recorded when it came
};

// One UI instance in a parent window of its own, at x on the screen.
class UiInstance {
public:
    // Builds the parent window and the feature list, then instantiates the UI. The UI is given the
    // address of this object and of its members, so an instance must stay where it was made;
    // open() keeps it on the heap.
    UiInstance(Display* display, const LV2UI_Descriptor* descriptor, Urids& urids, int x, int width,
               float sampleRate)
        : display_(display), descriptor_(descriptor), sampleRate_(sampleRate) {
        parent_ = XCreateSimpleWindow(display, DefaultRootWindow(display), x, 0, unsigned(width),
                                      320, 0, 0, 0x808080);
        XMapWindow(display, parent_);
        // The server has to know the parent before the UI uses its id, possibly over another
        // connection. Without the sync the create request could still sit in this connection's
        // buffer.
        XSync(display, False);
        map_ = {&urids, &Urids::map};
        touchFeature_ = {this, &UiInstance::onTouch};
        resizeFeature_ = {this, &UiInstance::onResize};
        // For the parent feature the data pointer is the window id itself, while the other
        // features point to structs held as members.
        features_ = {{LV2_UI__parent, reinterpret_cast<void*>(parent_)},
                     {LV2_URID__map, &map_},
                     {LV2_UI__touch, &touchFeature_},
                     {LV2_UI__resize, &resizeFeature_}};
        // A rate of 0 means the host tells none: the options feature is left out altogether.
        // Otherwise options_[0] points at sampleRate_, and options_[1] stays zeroed as the end of
        // the array.
        if (sampleRate_ > 0.0f) {
            options_[0] = {LV2_OPTIONS_INSTANCE,
                           0,
                           Urids::map(&urids, LV2_PARAMETERS__sampleRate),
                           sizeof sampleRate_,
                           Urids::map(&urids, LV2_ATOM__Float),
                           &sampleRate_};
            features_.push_back({LV2_OPTIONS__options, options_});
        }
        // Pointers are taken only once features_ is complete, because the push_back of the options
        // may move its elements. The null pointer ends the list, as LV2 requires.
        for (LV2_Feature& f : features_) featureList_.push_back(&f);
        featureList_.push_back(nullptr);
        LV2UI_Widget widget = nullptr;
        // The UI may write, touch or resize while it is being instantiated. That works because the
        // recording members are initialised before the constructor's body runs.
        handle_ = descriptor->instantiate(descriptor, kCompressorPluginUri, LV2_BUNDLE_DIR,
                                          &UiInstance::onWrite, this, &widget, featureList_.data());
        // The widget of an X11 UI is a window id carried in a pointer.
        widget_ = reinterpret_cast<std::uintptr_t>(widget);
        idle_ = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
    }
    // The UI is cleaned up before its parent goes, since destroying the parent would take the UI's
    // own window with it while the UI still used it.
    ~UiInstance() {
        close();
        XDestroyWindow(display_, parent_);
        XSync(display_, False);
    }
    // May be called more than once: the handle is nulled, so the destructor does nothing further
    // for a UI that a test closed itself. The parent window stays until the destructor.
    void close() {
        if (handle_) descriptor_->cleanup(handle_);
        handle_ = nullptr;
    }

    bool ready() const { return handle_ && widget_ && idle_; }
    ::Window widget() const { return widget_; }
    // Does nothing once the UI is closed. portEvent has no such check and needs an open UI.
    void idle() {
        if (handle_) idle_->idle(handle_);
    }
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* data) {
        descriptor_->port_event(handle_, port, size, format, data);
    }

    std::vector<Write> writes;
    std::vector<Touch> touches;
    int width = 0, height = 0;

private:
    static void onWrite(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                        std::uint32_t format, const void* data) {
        auto* self = static_cast<UiInstance*>(controller);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The bytes are copied, as the UI's buffer need only last for the call. Writes are kept in
        // order of arrival, which lets tests speak of the first and the last one.
        self->writes.push_back({port, format, std::vector<std::uint8_t>(bytes, bytes + size)});
    }
    // Stores how many writes had come so far: 0 at a grab means that nothing was written ahead of
    // it, and writes.size() at a release means that nothing followed.
    static void onTouch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
        auto* self = static_cast<UiInstance*>(handle);
        self->touches.push_back({port, grabbed, self->writes.size()});
    }
    // Records the size asked for and reports success, but leaves the parent as it is. A parent
    // narrower than the editor therefore shows only its left part.
    static int onResize(LV2UI_Feature_Handle handle, int w, int h) {
        auto* self = static_cast<UiInstance*>(handle);
        self->width = w;
        self->height = h;
        return 0;
    }

    Display* display_;
    const LV2UI_Descriptor* descriptor_;
    ::Window parent_ = 0;
    ::Window widget_ = 0;
    LV2_URID_Map map_{};
    LV2UI_Touch touchFeature_{};
    LV2UI_Resize resizeFeature_{};
    float sampleRate_ = 0.0f;
    // The second entry is never filled in: its zeros are the terminator that a reader of the
    // options stops at.
    LV2_Options_Option options_[2] = {};
    std::vector<LV2_Feature> features_;
    std::vector<const LV2_Feature*> featureList_;
    LV2UI_Handle handle_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
};

// Pointer actions in screen coordinates, one every 60 ms, from a thread with
// its own connection; idle passes run meanwhile.
struct Step {
    // Only Move uses x and y. Presses and wheel notches happen wherever the pointer is, so a Move
    // has to come before them.
    enum Kind { Move, Press, Release, WheelUp, WheelDown } kind;
    int x = 0, y = 0;
};

// Plays the steps on a second thread while this one runs idle passes for all the given UIs. It
// returns after the driver has ended, so the callers can read writes and touches without a lock.
void drive(const std::vector<Step>& steps, const std::vector<UiInstance*>& uis) {
    std::thread driver([&steps] {
        Display* d = XOpenDisplay(nullptr);
        for (const Step& s : steps) {
            switch (s.kind) {
                case Step::Move: XTestFakeMotionEvent(d, -1, s.x, s.y, CurrentTime); break;
                case Step::Press:
                case Step::Release:
                    XTestFakeButtonEvent(d, 1, s.kind == Step::Press, CurrentTime);
                    break;
                case Step::WheelUp:
                case Step::WheelDown: {
                    const unsigned button = s.kind == Step::WheelUp ? 4 : 5;  // as X has it
                    // X reports a wheel notch as a press and release of a button, so the pair is
                    // one notch.
                    XTestFakeButtonEvent(d, button, True, CurrentTime);
                    XTestFakeButtonEvent(d, button, False, CurrentTime);
                    break;
                }
            }
            // Requests are buffered on the client's side. Without the flush the steps could reach
            // the server together at the close, and the 60 ms between them would be lost.
            XFlush(d);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        XCloseDisplay(d);
    });
    // Covers the steps plus 300 ms for the UI to catch up: five steps give 60 * 5 + 300 = 600 ms.
    // An idle call that blocks during a drag may run past the end, and the loop then stops after
    // that pass.
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(60 * steps.size() + 300);
    while (std::chrono::steady_clock::now() < end) {
        for (UiInstance* ui : uis) ui->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    driver.join();
    // One more pass, after the join, takes up events that arrived too late for the loop.
    for (UiInstance* ui : uis) ui->idle();
}

// The same actions through editor-snapshot: the program they make.
std::vector<std::uint8_t> referenceProgram(const std::string& actions) {
    const std::string dir = ::testing::TempDir();
    const std::string script = dir + "/ui-host.actions", program = dir + "/ui-host.program";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the command reads the script.
    std::ofstream(script) << actions;
    // Only the program it makes counts here; under LeakSanitizer the tool's own
    // leaks would fail the run (they are the tool's tests' business).
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + EDITOR_SNAPSHOT +
                                "\" --actions " + script + " --export-program " + program + " " +
                                dir + "/ui-host.png";
    // A failed run gives an empty result. Callers check the size against kProgramRecordSize before
    // they read any field from it.
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(program, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Counts w itself and everything below it, so a window with two childless children counts as 3.
// Called on the root it covers every client's windows, which is why only differences between two
// counts are of use.
int countWindows(Display* d, ::Window w) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    int total = 1;
    for (unsigned i = 0; i < count; ++i) total += countWindows(d, children[i]);
    // Xlib allocates the list and the caller frees it; it is null when there are no children.
    if (children) XFree(children);
    return total;
}

// The shared-memory segments this process made: other tests running beside
// this one make and remove their own.
int sharedSegments() {
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    std::getline(in, line);  // the heading
    int mine = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, perms = 0, size = 0, creator = 0;
        // The creator's process id is the fifth column, so the four before it are read only to get
        // there. A line that does not parse is not counted.
        if (fields >> key >> id >> perms >> size >> creator && creator == long(getpid())) ++mine;
    }
    return mine;
}

// Reads a rectangle of the window row by row, so two results of the same size can be compared
// pixel by pixel. A failed read gives an empty vector, and two of those would compare equal:
// callers check for that or compare sizes.
std::vector<std::uint32_t> pixels(Display* d, ::Window w, int x, int y, int width, int height) {
    XImage* image = XGetImage(d, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> out;
    if (!image) return out;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) out.push_back(std::uint32_t(XGetPixel(image, i, j)));
    XDestroyImage(image);
    return out;
}

class UiHostTest : public ::testing::Test {
protected:
    // Each step needs the one before. When an assertion fails here, googletest skips the test's
    // body but still calls TearDown, which therefore tests what it closes.
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "no X server (run under scripts/with-xvfb.sh)";
        library_ = dlopen(LV2_BUNDLE_DIR "/compressor_ui.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        auto entry =
            reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library_, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor_ = entry(0);
        ASSERT_NE(descriptor_, nullptr);
        // Uses the same Urids as the UIs opened by this fixture, so the ids in their messages
        // match the ones compared here.
        uris_.map(map_);
    }
    void TearDown() override {
        // The UIs are locals of the test bodies and are gone by now. They must be, since their
        // cleanup runs code from this library and uses display_.
        if (library_) dlclose(library_);
        if (display_) XCloseDisplay(display_);
    }

    // Opens a UI and gives it five idle passes to settle. What it writes while opening is already
    // in writes afterwards, so a test that looks at later writes clears them first.
    std::unique_ptr<UiInstance> open(int x = 0, int width = 640, float sampleRate = 0.0f) {
        auto ui = std::make_unique<UiInstance>(display_, descriptor_, urids_, x, width, sampleRate);
        for (int i = 0; i < 5; ++i) ui->idle();
        return ui;
    }

    // The patch:Set messages among a UI's writes: their curve chunks.
    std::vector<std::vector<std::uint8_t>> curveSets(const UiInstance& ui) {
        std::vector<std::vector<std::uint8_t>> sets;
        for (const Write& w : ui.writes) {
            // Control writes come through the same callback, so port and format are checked before
            // the bytes are read as an atom.
            if (w.port != kLayout.messagesIn || w.format != uris_.atomEventTransfer) continue;
            const void* curves = nullptr;
            if (readCurveMessage(uris_, reinterpret_cast<const LV2_Atom*>(w.bytes.data()),
                                 std::uint32_t(w.bytes.size()), &curves) == CurveMessage::Set) {
                const auto* c = static_cast<const std::uint8_t*>(curves);
                // Copied, so that the result stays valid when a test clears the UI's writes.
                sets.emplace_back(c, c + kCurveBlobSize);
            }
        }
        return sets;
    }

    Display* display_ = nullptr;
    void* library_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    Urids urids_;
    LV2_URID_Map map_{&urids_, &Urids::map};
    CurveMessageUris uris_;
};

// The UI leaves fontconfig, which is the process's, to its host: as hosts
// do, this one hands it back when it ends.
class HostProcess : public ::testing::Environment {
public:
    // Runs once, after the last test, when no UI is left that could still use fontconfig.
    void TearDown() override { FcFini(); }
};
// Registered during static initialisation, before the tests start. googletest takes ownership of
// the object and deletes it.
const auto* const kHostProcess = ::testing::AddGlobalTestEnvironment(new HostProcess);

// ---- the tests ----------------------------------------------------------------------------------

TEST_F(UiHostTest, OpensAtTheEditorsSizeAndAsksForTheCurves) {
    auto ui = open();
    ASSERT_TRUE(ui->ready());
    // Both sizes are 0 until the UI calls the resize feature, so this also shows that the call was
    // made.
    EXPECT_GT(ui->width, 400);
    EXPECT_GT(ui->height, 200);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display_, ui->widget(), &a));
    // The size told to the host has to be the size the window really has.
    EXPECT_EQ(a.width, ui->width);
    EXPECT_EQ(a.map_state, IsViewable);
    ASSERT_FALSE(ui->writes.empty());
    // The request must be the very first write, so writes is not cleared in this test.
    const Write& first = ui->writes.front();
    EXPECT_EQ(first.port, kLayout.messagesIn);
    EXPECT_EQ(readCurveMessage(uris_, reinterpret_cast<const LV2_Atom*>(first.bytes.data()),
                               std::uint32_t(first.bytes.size()), nullptr),
              CurveMessage::Get);
}

// The path is built twice from the same points, once as a script for the reference and once as
// pointer steps. Only the outcome is compared, since how many writes a drag makes may depend on
// timing.
TEST_F(UiHostTest, DragOnTheOutputDialWritesGainAsTheEditorComputesItInsideATouch) {
    auto ui = open();
    ASSERT_TRUE(ui->ready());
    // Around the knob (centre 259, 53) from its top to its right.
    const int path[][2] = {{259, 45}, {263, 46}, {267, 48}, {270, 52}, {271, 57}};
    std::string actions = "press 259 45\n";
    // The script's press carries its own position, while a real press happens under the pointer,
    // so the pointer is moved there first.
    std::vector<Step> steps{{Step::Move, 259, 45}, {Step::Press}};
    for (const auto& p : path) {
        actions += "move " + std::to_string(p[0]) + " " + std::to_string(p[1]) + "\n";
        steps.push_back({Step::Move, p[0], p[1]});
    }
    actions += "release\n";
    steps.push_back({Step::Release});
    // Drops the request for the curves made on opening. The counts in touches would otherwise not
    // start from 0.
    ui->writes.clear();
    drive(steps, {ui.get()});

    const std::vector<std::uint8_t> reference = referenceProgram(actions);
    ASSERT_EQ(reference.size(), std::size_t(kProgramRecordSize));
    float normalised = 0.0f;
    // The program record starts with the gain as a normalised float. The next lines map it to the
    // port's range: 0 gives gain.min, 0.5 the middle and 1 gain.max.
    std::memcpy(&normalised, reference.data(), sizeof normalised);
    const ParamInfo& gain = paramInfo(kParamGain);
    const float expected = gain.min + (gain.max - gain.min) * normalised;
    // Guards the comparison: a press beside the knob would leave the default in the reference, and
    // the test would then say nothing about dragging.
    ASSERT_NE(expected, gain.defaultValue) << "the reference drag did not move the dial";

    std::vector<float> gains;
    for (const Write& w : ui->writes)
        if (w.port == kGainPort) gains.push_back(w.value());
    ASSERT_FALSE(gains.empty());
    // Only the last value has to agree with the reference; the ones on the way are checked for
    // range alone.
    EXPECT_NEAR(gains.back(), expected, 1e-4f);
    for (float g : gains) EXPECT_TRUE(g >= gain.min && g <= gain.max) << g;
    for (const Write& w : ui->writes) EXPECT_TRUE(w.port == kGainPort) << "port " << w.port;

    // One gesture: grabbed before the first write, released after the last.
    ASSERT_EQ(ui->touches.size(), 2u);
    EXPECT_TRUE(ui->touches[0].grabbed);
    EXPECT_EQ(ui->touches[0].port, kGainPort);
    EXPECT_EQ(ui->touches[0].writesBefore, 0u);
    EXPECT_FALSE(ui->touches[1].grabbed);
    EXPECT_EQ(ui->touches[1].writesBefore, ui->writes.size());
}

// Wheel notches on the dial, each its own gesture, against the same notches
// through editor-snapshot.
TEST_F(UiHostTest, WheelOnTheOutputDialWritesGainAsTheEditorComputesIt) {
    // Each case gets a fresh UI, so the notches start from the default gain, as they do in the
    // reference.
    struct Case {
        Step::Kind kind;
        int notches;
    };
    for (const Case c : {Case{Step::WheelUp, 3}, Case{Step::WheelDown, 2}}) {
        auto ui = open();
        ASSERT_TRUE(ui->ready());
        ui->writes.clear();
        std::vector<Step> steps{{Step::Move, 259, 53}};
        // The position is left at 0, 0, which drive() ignores for wheel steps: the pointer stays
        // on the knob's centre from the first Move.
        for (int n = 0; n < c.notches; ++n) steps.push_back({c.kind});
        drive(steps, {ui.get()});
        // The script takes one signed count, up being positive: the two cases become 3 and -2.
        const int signedNotches = c.kind == Step::WheelUp ? c.notches : -c.notches;
        const std::vector<std::uint8_t> reference =
            referenceProgram("wheel 259 53 " + std::to_string(signedNotches) + "\nidle 2\n");
        ASSERT_EQ(reference.size(), std::size_t(kProgramRecordSize));
        float normalised = 0.0f;
        std::memcpy(&normalised, reference.data(), sizeof normalised);
        const ParamInfo& gain = paramInfo(kParamGain);
        const float expected = gain.min + (gain.max - gain.min) * normalised;
        ASSERT_NE(expected, gain.defaultValue);
        ASSERT_FALSE(ui->writes.empty()) << signedNotches << " notches";
        EXPECT_EQ(ui->writes.back().port, kGainPort);
        EXPECT_NEAR(ui->writes.back().value(), expected, 1e-4f) << signedNotches << " notches";
        // A grab and a release for each notch: 6 touches for three notches, 4 for two.
        EXPECT_EQ(ui->touches.size(), 2u * std::size_t(c.notches));
    }
}

// Compares the curve chunk byte for byte with the one in the reference's program. A drag may send
// several chunks, so only the last has to match.
TEST_F(UiHostTest, CurvePointDrawnIsSentAsPatchSetWithTheEditorsCurves) {
    auto ui = open();
    ASSERT_TRUE(ui->ready());
    ui->writes.clear();
    drive({{Step::Move, 469, 151},
           {Step::Press},
           {Step::Move, 469, 160},
           {Step::Move, 469, 185},
           {Step::Release}},
          {ui.get()});
    const std::vector<std::uint8_t> reference =
        referenceProgram("press 469 151\nmove 469 160\nmove 469 185\nrelease\n");
    ASSERT_EQ(reference.size(), std::size_t(kProgramRecordSize));
    const std::uint8_t* expected = reference.data() + offsetof(ProgramChunk, curves);

    const auto sets = curveSets(*ui);
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(0, std::memcmp(sets.back().data(), expected, kCurveBlobSize));
    // The point is there: the drawn band has more than the two end points.
    BandCurveRecord records[kBandCount];
    std::memcpy(records, sets.back().data(), sizeof records);
    int most = 0;
    // Takes the largest point count over all bands, so the check does not depend on which band the
    // click landed in.
    for (const BandCurveRecord& r : records) most = std::max(most, int(r.count));
    EXPECT_GT(most, 2);
}

// Takes the place of the plugin: forges the curve message, hands it to the UI as a port event and
// compares the display's pixels from before and after.
TEST_F(UiHostTest, CurvesFromThePluginAreDrawnAndNotSentBack) {
    auto ui = open();
    ASSERT_TRUE(ui->ready());
    // A square of 190 by 190 pixels in the editor's coordinates; only this part is compared, so
    // changes elsewhere do not count.
    const struct {
        int left, top, right, bottom;
    } display = {386, 68, 576, 258};  // the curve display
    const auto before = pixels(display_, ui->widget(), display.left, display.top,
                               display.right - display.left, display.bottom - display.top);
    // A preset's curves, as the plugin tells them after a restore.
    alignas(8) std::uint8_t buffer[2048];
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map_);
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    ASSERT_TRUE(forgeCurvesSet(forge, uris_, factoryPreset(1)->curves));
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
    ui->writes.clear();
    // The size in an atom's header leaves out the header itself, so its 8 bytes are added.
    ui->portEvent(kLayout.messagesOut, std::uint32_t(sizeof(LV2_Atom) + atom->size),
                  uris_.atomEventTransfer, buffer);
    // About 200 ms of idle passes, to give the redraw time to reach the window before it is read.
    for (int i = 0; i < 10; ++i) {
        ui->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto after = pixels(display_, ui->widget(), display.left, display.top,
                              display.right - display.left, display.bottom - display.top);
    ASSERT_EQ(before.size(), after.size());
    EXPECT_NE(before, after) << "the curve display was not redrawn";
    // Looks for curve messages only; other writes would not fail this check.
    EXPECT_TRUE(curveSets(*ui).empty()) << "the plugin's own curves were sent back";
}

// The plugin answers every patch:Set with its own; after a drag those answers
// come in one after the other, the first ones with the drag's early steps.
TEST_F(UiHostTest, AnswersToItsOwnCurvesDoNotPutThemBack) {
    // Records what a real drag sends, then plays it back as the plugin's answers. All but the last
    // step are older than what the editor shows, so taking one of them over would be visible.
    auto ui = open();
    ASSERT_TRUE(ui->ready());
    ui->writes.clear();
    drive({{Step::Move, 469, 151},
           {Step::Press},
           {Step::Move, 469, 160},
           {Step::Move, 469, 170},
           {Step::Move, 469, 185},
           {Step::Release}},
          {ui.get()});
    const auto sets = curveSets(*ui);
    ASSERT_GE(sets.size(), 2u) << "the drag should have sent its steps";
    // If the first and last step were the same curve, an old answer put back would look no
    // different and the test would prove nothing.
    ASSERT_NE(sets.front(), sets.back());
    const struct {
        int left, top, right, bottom;
    } display = {386, 68, 576, 258};  // the curve display
    auto shown = [&] {
        return pixels(display_, ui->widget(), display.left, display.top,
                      display.right - display.left, display.bottom - display.top);
    };
    // The picture after the drag is the reference for each answer that follows.
    const auto drawn = shown();
    ui->writes.clear();
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map_);
    // Oldest first, as a plugin would answer. The display is compared after each one, so a curve
    // that jumps back and is then mended by a later answer is still caught.
    for (const auto& answer : sets) {
        alignas(8) std::uint8_t buffer[2048];
        // The buffer is new in each round, and setting it again makes the forge start at its
        // beginning.
        lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
        ASSERT_TRUE(forgeCurvesSet(forge, uris_, answer.data()));
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
        ui->portEvent(kLayout.messagesOut, std::uint32_t(sizeof(LV2_Atom) + atom->size),
                      uris_.atomEventTransfer, buffer);
        for (int i = 0; i < 3; ++i) ui->idle();
        EXPECT_EQ(shown(), drawn) << "an answer put the curve back";
    }
    // Stricter than looking for curves: no write of any kind may follow, or UI and plugin could
    // keep answering each other.
    EXPECT_TRUE(ui->writes.empty());
}

// The band display reaches up to half the plugin's rate, which the host
// tells among its options.
TEST_F(UiHostTest, TheHostsSampleRateSetsTheBandDisplaysRange) {
    const struct { int left, top, right, bottom; } bands = {40, 110, 352, 216};
    // Each call opens a UI at the same place and closes it on return, so the pictures differ only
    // through the rate. EXPECT is used because ASSERT cannot be used in a function that returns a
    // value.
    auto shownAt = [&](float rate) {
        auto ui = open(0, 640, rate);
        EXPECT_TRUE(ui->ready());
        return pixels(display_, ui->widget(), bands.left, bands.top, bands.right - bands.left,
                      bands.bottom - bands.top);
    };
    const auto untold = shownAt(0.0f);
    // Failed reads give empty vectors that are equal to each other, so an empty picture is ruled
    // out first.
    ASSERT_FALSE(untold.empty());
    // A UI that is told no rate draws as for 44100, a range of up to 22050 Hz. At 96000 the range
    // reaches 48000 and the picture has to change.
    EXPECT_EQ(shownAt(44100.0f), untold);
    EXPECT_NE(shownAt(96000.0f), untold);
    EXPECT_EQ(shownAt(1.0e9f), untold) << "an absurd rate is not taken";
}

// Sends values as a host does when it automates or restores ports. Writing them back could make a
// loop between host and UI.
TEST_F(UiHostTest, PortEventsMoveTheEditorWithoutWritesBack) {
    auto ui = open();
    ASSERT_TRUE(ui->ready());
    ui->writes.clear();
    struct Case {
        std::uint32_t port;
        float value;
    };
    const Case cases[] = {{kGainPort, 3.5f},
                          {lv2port::kFirstControl + kParamBands, 3.0f},
                          {lv2port::kFirstControl + kParamBorder1, 800.0f},
                          {lv2port::kFirstControl + kParamType, 1.0f},
                          {kLayout.meter, 0.5f}};
    // Format 0 is LV2's plain float protocol, with a size of exactly four bytes.
    for (const Case& c : cases) ui->portEvent(c.port, sizeof c.value, 0, &c.value);
    for (int i = 0; i < 5; ++i) ui->idle();
    EXPECT_TRUE(ui->writes.empty()) << ui->writes.size() << " writes, the first to port "
                                    << (ui->writes.empty() ? 0 : ui->writes.front().port);
}

// The band meter ports reach the band display's meter bars: each event for
// a band the editor shows changes what is drawn, one for a band beyond the
// band count changes nothing, and none of them is written back.
TEST_F(UiHostTest, BandMeterPortEventsAreDrawnInTheirBands) {
    const struct { int left, top, right, bottom; } bands = {40, 110, 352, 216};
    auto ui = open();
    ASSERT_TRUE(ui->ready());
    const float three = 3.0f;
    // With three bands set, the zero-based bands 0 to 2 are shown, so the cases for bands 3 and 4
    // must draw nothing.
    ui->portEvent(lv2port::kFirstControl + kParamBands, sizeof three, 0, &three);
    for (int i = 0; i < 3; ++i) ui->idle();
    // Only writes from the meter events on are to count at the end.
    ui->writes.clear();
    auto shown = [&] {
        return pixels(display_, ui->widget(), bands.left, bands.top, bands.right - bands.left,
                      bands.bottom - bands.top);
    };
    struct Case {
        int band;
        bool reduction;
        float value;
        bool drawn;
    };
    // The order matters, as each case is compared with the picture left by the one before. The
    // second level for band 0 goes from -6 to -30, so it shows that a bar also moves once it has a
    // value.
    const Case cases[] = {{0, false, -6.0f, true},  {0, true, 12.0f, true},
                          {2, false, -20.0f, true}, {0, false, -30.0f, true},
                          {4, false, -6.0f, false}, {3, true, 12.0f, false}};
    auto before = shown();
    ASSERT_FALSE(before.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "band " << c.band + 1
                                          << (c.reduction ? " reduction " : " level ") << c.value);
        ui->portEvent(lv2port::bandMeterPortIndex(kLayout, c.band, c.reduction), sizeof c.value, 0,
                      &c.value);
        for (int i = 0; i < 3; ++i) ui->idle();
        const auto after = shown();
        EXPECT_EQ(after != before, c.drawn);
        // Moves on to the new picture, so a change made by one case cannot pass as the effect of
        // the next.
        before = after;
    }
    EXPECT_TRUE(ui->writes.empty());
}

// Three UIs side by side (each parent shows the left part of its editor, the
// dial included): input reaches only the UI it was meant for, also on the
// third, whose place in the window system is the farthest from the origin.
TEST_F(UiHostTest, InstancesSideBySideEachWriteOnlyTheirOwn) {
    std::vector<std::unique_ptr<UiInstance>> uis;
    // The parents lie at x = 0, 300 and 600, each 300 wide, so they do not overlap and the dial at
    // 259 is still inside its own.
    for (int k = 0; k < 3; ++k) uis.push_back(open(300 * k, 300));
    std::vector<UiInstance*> all;
    for (auto& ui : uis) {
        ASSERT_TRUE(ui->ready());
        all.push_back(ui.get());
    }
    // Writes recorded by all UIs but k, which has to stay 0 while k is being used.
    auto others = [&](int k) {
        std::size_t writes = 0;
        for (int j = 0; j < 3; ++j)
            if (j != k) writes += uis[std::size_t(j)]->writes.size();
        return writes;
    };
    for (int k : {1, 0, 2}) {
        for (auto& ui : uis) ui->writes.clear();
        // Screen position of UI k's parent, added to each x: for k = 2 the knob's top is at 600 +
        // 259 = 859.
        const int x = 300 * k;
        // All three UIs get idle passes, not just the one under the pointer; a UI that took
        // another's input could otherwise not show it.
        drive({{Step::Move, x + 259, 45},
               {Step::Press},
               {Step::Move, x + 267, 48},
               {Step::Move, x + 271, 57},
               {Step::Release},
               {Step::Move, x + 259, 53},
               {Step::WheelUp}},
              all);
        EXPECT_EQ(others(k), 0u) << "dragged on UI " << k;
        const auto& writes = uis[std::size_t(k)]->writes;
        ASSERT_GE(writes.size(), 2u) << "UI " << k;
        EXPECT_EQ(writes.back().port, kGainPort);
        // The last write comes from the notch and the one before it ends the drag, so they differ
        // by one notch of 0.5. A drag that ended at 3.0 has to be followed by 3.5.
        EXPECT_NEAR(writes.back().value(), writes[writes.size() - 2].value() + 0.5f, 1e-4f)
            << "the wheel notch on UI " << k;
    }
}

// Counts windows and shared segments before opening two UIs and after closing them. Both counts
// have to come back to exactly where they were.
TEST_F(UiHostTest, ClosingLeavesNoWindowOrSharedMemoryBehind) {
    XSync(display_, False);
    const ::Window root = DefaultRootWindow(display_);
    const int windowsBefore = countWindows(display_, root);
    const int segmentsBefore = sharedSegments();
    {
        auto a = open(0);
        auto b = open(700);
        ASSERT_TRUE(a->ready() && b->ready());
        // More than the two parents, which shows that the UIs' own windows are in the count and
        // that their removal can be noticed.
        EXPECT_GT(countWindows(display_, root), windowsBefore + 2);
        // The UIs are closed here, while their parents stay until the destructors run at the end
        // of the block. Both have to be gone before the second count.
        b->close();
        a->close();
    }
    // The server must have handled what this connection asked for before the windows are counted
    // again.
    XSync(display_, False);
    EXPECT_EQ(countWindows(display_, root), windowsBefore);
    EXPECT_EQ(sharedSegments(), segmentsBefore);
    // And a UI opened afterwards works as the first did.
    auto again = open();
    EXPECT_TRUE(again->ready());
}

}  // namespace
