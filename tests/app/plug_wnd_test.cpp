// The plug window as the compressor's host: the checks of loadEffect, the
// host callback's answers, the window around the editor (with a stand-in
// editor, and without any), the idle timer, the refusal of editors whose
// rectangle or open request fails, and the window base's message routing.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/plug_wnd.h"
#include "effect/compressor_effect.h"
#include "effect/editor_factory.h"
#include "effect/effect_base.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

namespace {

using app::CPlugWnd;

// --- loading the effect ------------------------------------------------------------
TEST(PlugWindowLoad, LoadsTheCompressorOnProgram0ResumedAndWithoutEditorFlagsWhenNoneIsInstalled) {
    installEditorFactory(nullptr);
    CPlugWnd plug(nullptr);
    ASSERT_TRUE(plug.loadEffect());
    EffectDescriptor* d = plug.effectDescriptor();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(plug.isEffectLoaded());
    EXPECT_EQ(d->dispatch(d, EFFECT_GET_PROGRAM, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(d->flags, 0x38);
    // Resumed on the engine for 44100 Hz: a block comes out at once.
    std::vector<float> in(64, 0.25f), out(64, -9.0f), in2(64, 0.25f), out2(64, -9.0f);
    float* inputs[2] = {in.data(), in2.data()};
    float* outputs[2] = {out.data(), out2.data()};
    EXPECT_EQ(plug.process(inputs, outputs, 64), 1);
    EXPECT_NE(out[0], -9.0f);
}

TEST(PlugWindowLoad, TheHostAnswersAsTheDemo) {
    struct Case {
        std::int32_t opcode, index, value, answer;
    };
    for (const Case& c :
         {Case{HOST_OPCODE_PARAMETER_CHANGED, 3, 0, 0}, Case{HOST_OPCODE_VERSION, 0, 0, 2},
          Case{HOST_OPCODE_CURRENT_ID, 0, 0, EFFECT_FOURCC('T', 'E', 'S', 'T')},
          Case{HOST_OPCODE_IDLE, 0, 0, 0}, Case{HOST_OPCODE_PIN_CONNECTED, 0, 0, 0},
          Case{HOST_OPCODE_PIN_CONNECTED, 1, 1, 0}, Case{HOST_OPCODE_PIN_CONNECTED, 2, 0, 1},
          Case{99, 0, 0, 0}})
        EXPECT_EQ(CPlugWnd::demoHostCallback(nullptr, c.opcode, c.index, c.value, nullptr, 0.0f),
                  c.answer)
            << "opcode " << c.opcode << " index " << c.index;
    const auto start = std::chrono::steady_clock::now();
    CPlugWnd::demoHostCallback(nullptr, HOST_OPCODE_IDLE, 0, 0, nullptr, 0.0f);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

// Effects a host must refuse.
int g_closed = 0;
std::int32_t answers(EffectDescriptor*, std::int32_t opcode, std::int32_t, std::int32_t, void*,
                     float) {
    if (opcode == EFFECT_CLOSE) ++g_closed;
    return opcode == EFFECT_IDENTIFY ? 0x12345678 : 0;
}
EffectDescriptor g_fake{};
EffectDescriptor* noEffect(HostCallback) { return nullptr; }
EffectDescriptor* noDispatch(HostCallback) {
    g_fake = EffectDescriptor{};
    g_fake.magic = EFFECT_MAGIC;
    return &g_fake;
}
EffectDescriptor* wrongMagic(HostCallback) {
    g_fake = EffectDescriptor{};
    g_fake.magic = EFFECT_FOURCC('N', 'o', 'p', 'e');
    g_fake.dispatch = &answers;
    return &g_fake;
}
EffectDescriptor* wrongIdentification(HostCallback) {
    g_fake = EffectDescriptor{};
    g_fake.magic = EFFECT_MAGIC;
    g_fake.dispatch = &answers;
    return &g_fake;
}
std::int32_t versionZero(EffectDescriptor*, std::int32_t, std::int32_t, std::int32_t, void*,
                         float) {
    return 0;
}

TEST(PlugWindowLoad, RefusesMissingWrongOrUnidentifiedEffects) {
    struct Case {
        const char* what;
        app::EffectFactory factory;
        HostCallback host;
        int closes;
    };
    for (const Case& c :
         {Case{"no effect", &noEffect, nullptr, 0}, Case{"no dispatcher", &noDispatch, nullptr, 0},
          Case{"wrong magic (closed)", &wrongMagic, nullptr, 1},
          Case{"wrong identification", &wrongIdentification, nullptr, 0},
          Case{"host version 0", &createEffect, &versionZero, 0}}) {
        g_closed = 0;
        CPlugWnd plug(nullptr);
        plug.setFactory(c.factory);
        if (c.host) plug.setHostCallback(c.host);
        EXPECT_FALSE(plug.loadEffect()) << c.what;
        EXPECT_FALSE(plug.isEffectLoaded()) << c.what;
        EXPECT_EQ(plug.effectDescriptor(), nullptr) << c.what;
        EXPECT_EQ(g_closed, c.closes) << c.what;
    }
}

// --- the window around the editor ---------------------------------------------------
// A stand-in for the compressor's editor: it answers the rectangle request
// and open as told, fills its rectangle on open and counts idle calls.
struct EditorScript {
    std::int32_t rectAnswer = 1;
    bool giveRect = true;
    std::int32_t openAnswer = 1;
    EditorRect opened{0, 0, 312, 615};
};
EditorScript g_script;
int g_idles = 0, g_opens = 0, g_closes = 0, g_editorsGone = 0;
void* g_openedIn = nullptr;

class CStandInEditor : public CEditor {
public:
    explicit CStandInEditor(CEffect* effect) : CEditor(effect) { effect->registerEditor(this); }
    ~CStandInEditor() override { ++g_editorsGone; }
    std::int32_t getRect(EditorRect** out) override {
        if (out) *out = g_script.giveRect ? &rect_ : nullptr;
        return g_script.rectAnswer;
    }
    std::int32_t open(void* window) override {
        ++g_opens;
        g_openedIn = window;
        rect_ = g_script.opened;
        return g_script.openAnswer;
    }
    void close() override { ++g_closes; }
    void idle() override { ++g_idles; }

private:
    EditorRect rect_{0, 0, 0, 0};
};
CEditor* makeStandIn(CEffect* effect, CParamSet*) { return new CStandInEditor(effect); }

class PlugWindowCreate : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::startHeadless(1024, 768);
        g_script = EditorScript{};
        g_idles = g_opens = g_closes = g_editorsGone = 0;
        g_openedIn = nullptr;
        if (!platform::isWindowClassRegistered("PLUGTESTMAIN")) {
            platform::WindowClass c;
            c.name = "PLUGTESTMAIN";
            c.procedure = &platform::defaultWindowProcedure;
            c.background = 0;
            platform::registerWindowClass(c);
        }
        main = platform::createWindow(
            "PLUGTESTMAIN", "Compressor Demo",
            platform::kStyleClipChildren | platform::kStyleClipSiblings | platform::kStyleSysMenu,
            0x40300, 0, 0, 0, 0, nullptr);
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        installEditorFactory(nullptr);
        if (platform::isWindow(main)) platform::destroyWindow(main);
        pump(0);
    }
    // Handles messages for ms milliseconds.
    static void pump(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            platform::Message msg;
            while (platform::peekMessage(msg, true)) {
                if (msg.message != platform::kMsgQuit) platform::dispatchMessage(msg);
            }
            platform::waitMessage(5);
        } while (std::chrono::steady_clock::now() < end);
    }
    // Handles messages until done() or timeoutMs; returns when it stopped.
    template <typename Done>
    static std::chrono::steady_clock::time_point pumpUntil(Done done, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done() && std::chrono::steady_clock::now() < end) {
            platform::Message msg;
            while (!done() && platform::peekMessage(msg, true)) {
                if (msg.message != platform::kMsgQuit) platform::dispatchMessage(msg);
            }
            if (!done()) platform::waitMessage(5);
        }
        return std::chrono::steady_clock::now();
    }
    platform::WindowHandle main = nullptr;
};

TEST_F(PlugWindowCreate, PlacesTheEditorAt47AndCentresTheMainWindowAroundIt) {
    installEditorFactory(&makeStandIn);
    CPlugWnd plug(nullptr);
    ASSERT_TRUE(plug.loadEffect());
    EXPECT_EQ(plug.effectDescriptor()->flags, 0x39);
    const auto created = std::chrono::steady_clock::now();
    ASSERT_TRUE(plug.create(main));
    EXPECT_TRUE(plug.hasEditor());
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(g_openedIn, plug.handle());
    EXPECT_EQ(platform::windowClassName(plug.handle()), "CPLUGWND");
    EXPECT_EQ(platform::parentWindow(plug.handle()), main);
    EXPECT_TRUE(platform::isWindowVisible(plug.handle()) || !platform::isWindowVisible(main));

    platform::Point origin{0, 0};
    platform::mapPoints(plug.handle(), main, &origin, 1);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 47);
    const platform::Rect child = platform::clientRect(plug.handle());
    EXPECT_EQ(child.right - child.left, 615);
    EXPECT_EQ(child.bottom - child.top, 312);
    const platform::Rect outer = platform::windowRect(main);
    EXPECT_EQ(outer.left, 194);
    EXPECT_EQ(outer.top, 164);
    EXPECT_EQ(outer.right - outer.left, 625);
    EXPECT_EQ(outer.bottom - outer.top, 387);
    const platform::Rect client = platform::clientRect(main);
    EXPECT_EQ(client.right, 615);   // the editor's width
    EXPECT_EQ(client.bottom, 359);  // the toolbar's 47 rows plus the editor

    // The 50 ms timer gives the editor its idle time: the fourth tick comes no
    // sooner than 200 ms after create (however late a loaded machine lets it
    // come), and over 320 ms there are never more than eight.
    const auto ticked = pumpUntil([] { return g_idles >= 4; }, 10000);
    EXPECT_GE(g_idles, 4);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(ticked - created).count(), 195);
    const int before = g_idles;
    pump(320);
    EXPECT_LE(g_idles - before, 8);
}

TEST_F(PlugWindowCreate, WithoutAnEditorTheWindowIsMadeAndNoEditorCallIsSent) {
    installEditorFactory(nullptr);
    CPlugWnd plug(nullptr);
    ASSERT_TRUE(plug.loadEffect());
    ASSERT_TRUE(plug.create(main));
    EXPECT_FALSE(plug.hasEditor());
    EXPECT_EQ(plug.editorRectangle(), nullptr);
    pump(120);
    EXPECT_EQ(g_idles, 0);
    EXPECT_EQ(g_opens, 0);
}

TEST_F(PlugWindowCreate, RefusesAnEditorWhoseRectangleOrOpenFails) {
    struct Case {
        const char* what;
        EditorScript script;
        int closes;  // an editor that opened is closed again
    };
    EditorScript noRect, nullRect, notOpened, empty, huge;
    noRect.rectAnswer = 0;
    nullRect.giveRect = false;
    notOpened.openAnswer = 0;
    empty.opened = EditorRect{0, 0, 0, 615};
    huge.opened = EditorRect{0, 0, 312, 30000};
    installEditorFactory(&makeStandIn);
    for (const Case& c : {Case{"rectangle refused", noRect, 0}, Case{"no rectangle", nullRect, 0},
                          Case{"open failed", notOpened, 0}, Case{"empty rectangle", empty, 1},
                          Case{"oversized rectangle", huge, 1}}) {
        g_script = c.script;
        g_closes = 0;
        CPlugWnd plug(nullptr);
        ASSERT_TRUE(plug.loadEffect()) << c.what;
        EXPECT_FALSE(plug.create(main)) << c.what;
        EXPECT_EQ(plug.handle(), nullptr) << c.what;
        EXPECT_FALSE(plug.hasEditor()) << c.what;
        EXPECT_EQ(g_closes, c.closes) << c.what;
        pump(60);
        EXPECT_EQ(g_idles, 0) << c.what;
    }
}

// The host's last duty: the plug window closes the editor it opened, then the
// effect (which takes its editor with it). An effect it never opened an editor
// for gets no editor close.
TEST_F(PlugWindowCreate, ClosesTheEditorAndTheEffectWhenItGoes) {
    installEditorFactory(&makeStandIn);
    struct Case {
        const char* what;
        bool create;
        int editorCloses;
    };
    for (const Case& c : {Case{"editor open", true, 1}, Case{"effect only", false, 0}}) {
        g_closes = g_editorsGone = 0;
        {
            CPlugWnd plug(nullptr);
            ASSERT_TRUE(plug.loadEffect()) << c.what;
            if (c.create) {
                ASSERT_TRUE(plug.create(main)) << c.what;
            }
            EXPECT_EQ(g_editorsGone, 0) << c.what;
        }
        EXPECT_EQ(g_closes, c.editorCloses) << c.what;
        EXPECT_EQ(g_editorsGone, 1) << c.what;  // the effect is gone, and its editor with it
        pump(0);
    }
}

// --- the window base ---------------------------------------------------------------
class CCountingWindow : public app::CWindow {
public:
    CCountingWindow() : CWindow(nullptr) {}
    LResult onCommand(WindowHandle, std::uint32_t, WParam wparam, LParam) override {
        lastCommand = int(platform::lowWord(wparam));
        return 7;
    }
    LResult onLeftButtonDown(WindowHandle, std::uint32_t, WParam, LParam lparam) override {
        lastClick = lparam;
        return 8;
    }
    LResult onDestroy(WindowHandle, std::uint32_t, WParam, LParam) override {
        ++destroyed;
        return 0;
    }
    int lastCommand = 0;
    LParam lastClick = 0;
    int destroyed = 0;
};

TEST_F(PlugWindowCreate, TheWindowBaseRoutesMessagesToItsObjectAndEarlierOnesToTheDefault) {
    CCountingWindow w;
    ASSERT_TRUE(w.create(main));
    EXPECT_EQ(platform::windowClassName(w.handle()), "CWINDOW");
    EXPECT_EQ(platform::sendMessage(w.handle(), platform::kMsgCommand, 2053, 0), 7);
    EXPECT_EQ(w.lastCommand, 2053);
    EXPECT_EQ(platform::sendMessage(w.handle(), platform::kMsgLeftButtonDown, 0,
                                    platform::makeLParam(3, 4)),
              8);
    EXPECT_EQ(w.lastClick, platform::makeLParam(3, 4));
    // A window whose user data is not set yet: the default handling answers.
    platform::WindowHandle bare = platform::createWindow("CWINDOW", "", 0, 0, 0, 0, 0, 0, main);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(platform::sendMessage(bare, platform::kMsgCommand, 2053, 0), 0);
    EXPECT_EQ(w.lastCommand, 2053);
    platform::destroyWindow(bare);
    platform::destroyWindow(w.handle());
    EXPECT_EQ(w.destroyed, 1);
    EXPECT_EQ(w.handle(), nullptr);
}

// An object that dies before its window takes the window with it, detached
// first: neither its own destroy nor the parent's later destroy reaches the
// dead object.
TEST_F(PlugWindowCreate, AWindowObjectThatDiesFirstDetachesAndDestroysItsWindow) {
    auto* w = new CCountingWindow;
    ASSERT_TRUE(w->create(main));
    const platform::WindowHandle handle = w->handle();
    delete w;  // a use after this would be a fault under the sanitizer
    EXPECT_FALSE(platform::isWindow(handle));
    // The same for a plug window left on the main window: the main window's
    // destroy in TearDown finds nothing of it.
    platform::WindowHandle plugHandle = nullptr;
    {
        CPlugWnd plug(nullptr);
        ASSERT_TRUE(plug.loadEffect());
        ASSERT_TRUE(plug.create(main));
        plugHandle = plug.handle();
    }
    EXPECT_FALSE(platform::isWindow(plugHandle));
}

}  // namespace
