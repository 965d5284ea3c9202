// The headless backend: windows live only in memory; the "screen" is composed
// on request (screenshot). Input comes from a script that successive polls walk
// through; message boxes are recorded; Open dialogs are answered from a queue.

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/backend.h"
#include "platform/display_scale.h"
#include "platform/draw_context.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "platform/png_file.h"
#include "platform/window_internal.h"

namespace platform::headless {

namespace {

constexpr unsigned kButtons = kHeldLeftButton | kHeldMiddleButton | kHeldRightButton;
constexpr Pixel kDesktop = 0x3A6EA5;
constexpr ColorValue kFrameColour = makeColor(0xD4, 0xD0, 0xC8);
constexpr ColorValue kCaptionColour = makeColor(0x0A, 0x24, 0x6A);

class HeadlessBackend;
// Not an owner: startHeadless() moves the backend into installBackend(). Go through instance(),
// which compares this pointer with currentBackend() before handing it out.
HeadlessBackend* g_instance = nullptr;

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend(int width, int height) : width_(width), height_(height) {}

    const char* name() const override { return "headless"; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }

    void windowCreated(WindowHandle) override {}
    void windowDestroyed(WindowHandle) override {}
    void windowChanged(WindowHandle) override {}
    void present(WindowHandle window, const Surface& pixels) override {
        ++presents_;
        if (presentHook_) presentHook_(window, pixels);
    }

    void pump() override {}
    // woken_ is the wait predicate, so a wake() that came before the wait still ends it at once.
    // The flag is cleared on the way out, so several wakes before one wait count as one. A
    // negative timeout waits without limit.
    void waitForEvents(int timeoutMs) override {
        std::unique_lock<std::mutex> lock(mutex_);
        auto woken = [this] { return woken_; };
        if (timeoutMs < 0) {
            wakeup_.wait(lock, woken);
        } else {
            wakeup_.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
        }
        woken_ = false;
    }
    void wake() override {
        {
            // The lock covers just the flag. It is released before the notify, so a woken waiter
            // does not run straight into a held mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            woken_ = true;
        }
        wakeup_.notify_all();
    }

    // An advancing poll takes one step and applies it before returning, so the messages the step
    // implies are already posted when the caller sees the new state. Without advance, or with the
    // script used up, the state is returned unchanged.
    InputState input(bool advance) override {
        if (advance && !script_.empty()) {
            // Copied, because pop_front() destroys the element that front() refers to.
            InputStep next = script_.front();
            script_.pop_front();
            apply(next);
        }
        return state_;
    }
    bool inputExhausted() const override { return script_.empty(); }

    // May come from any thread (the audio side reports device errors).
    void showMessageBox(const char* caption, const char* text, unsigned style) override {
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back(RecordedMessageBox{caption ? caption : "", text ? text : "", style});
    }

    std::optional<std::string> openFileDialog(const OpenFileRequest& request) override {
        // Recorded before the answer is looked up, so a dialog that ends up cancelled is listed
        // too. A queued nullopt also cancels, but uses up its place in the queue.
        dialogs_.push_back(RecordedFileDialog{request.title, request.filterName, request.pattern,
                                              request.initialFolder});
        if (answers_.empty()) return std::nullopt;
        std::optional<std::string> answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    // The state changes as real input would: a move, then each button that
    // went down or up (in the order left, right, middle).
    void apply(const InputStep& next) {
        const InputState before = state_;
        // The new state is stored before anything is posted, while the comparisons below use the
        // copy in before.
        state_.cursor = next.cursor;
        state_.held = next.held;
        if (before.cursor.x != next.cursor.x || before.cursor.y != next.cursor.y) {
            postMouseMove(next.cursor, next.held);
        }
        // Each message carries the final held bits, not the intermediate ones. Going from left
        // held to right held posts left up, then right down, both with just the right bit set. A
        // change of Shift or Control alone posts nothing.
        for (unsigned button : {kHeldLeftButton, kHeldRightButton, kHeldMiddleButton}) {
            const bool was = (before.held & button) != 0;
            const bool is = (next.held & button) != 0;
            if (was != is) postMouseButton(next.cursor, button, is, next.held);
        }
    }

    int width_;
    int height_;
    std::deque<InputStep> script_;
    InputState state_;
    std::vector<RecordedMessageBox> boxes_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<RecordedFileDialog> dialogs_;
    unsigned presents_ = 0;
    std::function<void(WindowHandle, const Surface&)> presentHook_;
    std::mutex mutex_;
    std::condition_variable wakeup_;
    bool woken_ = false;
};

// Null once another backend is current. The free functions below then do nothing or return empty
// results, so they can be called without a headless backend installed.
HeadlessBackend* instance() { return currentBackend() == g_instance ? g_instance : nullptr; }

// Finds the backend at call time instead of keeping a pointer, so a box shown after the backend
// was replaced is dropped here.
void recordBox(const char* caption, const char* text, unsigned style) {
    if (HeadlessBackend* b = instance()) b->showMessageBox(caption, text, style);
}

// The accessors return references, so the empty results need objects that outlive the call.
const std::vector<RecordedMessageBox> kNoBoxes;
const std::vector<RecordedFileDialog> kNoDialogs;

// Fills the whole outer rectangle, content area included, so it has to run before the window's
// pixels are copied in.
void drawFrame(Surface& screen, Window* w) {
    DrawContext dc(screen);
    const Rect outer = w->rect;
    dc.fillRect(outer, kFrameColour);
    const Rect caption{outer.left + kFrameBorder, outer.top + kFrameBorder,
                       outer.right - kFrameBorder, outer.top + kFrameBorder + kFrameCaption};
    dc.fillRect(caption, kCaptionColour);
    // Created when the first framed window is drawn and kept from then on, so later frames reuse
    // the same font.
    static const std::shared_ptr<const Font> font =
        Font::create(FontRequest{"Arial", 12, kFontWeightBold});
    dc.setFont(font);
    dc.setTextColor(kWhiteColor);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.drawText(w->title, Rect{caption.left + 4, caption.top, caption.right - 4, caption.bottom},
                kTextLeft | kTextVCenter);
}

}  // namespace

// Script, recordings, answers and present hook are members of the backend, so a new object is what
// resets them. Each dimension falls back separately: (0, 600) gives a screen of 1024 by 600.
void startHeadless(int screenWidth, int screenHeight) {
    auto backend = std::make_unique<HeadlessBackend>(screenWidth > 0 ? screenWidth : 1024,
                                                     screenHeight > 0 ? screenHeight : 768);
    // Taken before the move below, which leaves the unique_ptr empty.
    g_instance = backend.get();
    installBackend(std::move(backend));
    setMessageBoxHandler(&recordBox);
    // The pacing flag lives with the polling code, not in the backend, so a new backend alone
    // would not restore it.
    detail::setPollPacing(true);
}

void setPollPacing(bool on) { detail::setPollPacing(on); }

// Replaces the steps not yet taken. The current state stays as it is until the next advancing
// poll.
void setInputScript(std::vector<InputStep> steps) {
    if (HeadlessBackend* b = instance()) b->script_.assign(steps.begin(), steps.end());
}

void appendInput(const InputStep& step) {
    if (HeadlessBackend* b = instance()) b->script_.push_back(step);
}

std::size_t remainingInput() {
    HeadlessBackend* b = instance();
    return b ? b->script_.size() : 0;
}

// Leaves the script alone, so the next advancing poll overwrites this state if steps remain.
void setInput(const InputStep& state) {
    if (HeadlessBackend* b = instance()) b->apply(state);
}

Point screenPoint(WindowHandle window, Point client) {
    clientToScreen(window, client);
    return client;
}

// A live window is mapped with the scale of its top-level surface, relative to its content corner.
// Otherwise the point is taken as a device pixel of the whole screen at the display scale.
Point screenPointFromDevice(WindowHandle window, Point device) {
    Window* top = detail::isLive(window) ? detail::topLevelOf(window) : nullptr;
    if (!top) return toLogical(device, displayScale());
    return screenFromContentDevice(detail::contentRectOf(top), device, top->surface.scale());
}

void pressAt(WindowHandle window, Point client, unsigned held) {
    HeadlessBackend* b = instance();
    if (!b) return;
    // Modifiers stay and the buttons are replaced: with Shift and left held, a press of right
    // leaves Shift and right, and so also posts a left up.
    b->apply(InputStep{screenPoint(window, client), (b->state_.held & ~kButtons) | held});
}

// Here held is the complete state afterwards, so modifiers that are not passed in are released as
// well, unlike in pressAt().
void releaseAt(WindowHandle window, Point client, unsigned held) {
    HeadlessBackend* b = instance();
    if (!b) return;
    b->apply(InputStep{screenPoint(window, client), held});
}

void wheelAt(WindowHandle window, Point client, int notches) {
    HeadlessBackend* b = instance();
    if (!b) return;
    const Point screen = screenPoint(window, client);
    // Moves the cursor first, with the held bits unchanged, so at most a mouse move is posted
    // before the wheel message. Two notches then give a delta of 240, minus one gives -120.
    b->apply(InputStep{screen, b->state_.held});
    postMouseWheel(screen, notches * 120, b->state_.held);
}

// Posts the press and the release together. The polled state is not touched, so heldKeys() does
// not report the key.
void keyDown(std::uint32_t virtualKey) {
    postKey(virtualKey, true);
    postKey(virtualKey, false);
}

const std::vector<RecordedMessageBox>& messageBoxes() {
    HeadlessBackend* b = instance();
    return b ? b->boxes_ : kNoBoxes;
}

void clearMessageBoxes() {
    if (HeadlessBackend* b = instance()) b->boxes_.clear();
}

void queueOpenFileAnswer(std::optional<std::string> path) {
    if (HeadlessBackend* b = instance()) b->answers_.push_back(std::move(path));
}

const std::vector<RecordedFileDialog>& fileDialogs() {
    HeadlessBackend* b = instance();
    return b ? b->dialogs_ : kNoDialogs;
}

Surface screenshot() {
    HeadlessBackend* b = instance();
    // The screen in device pixels at the display scale; windows and frames
    // are placed by their logical geometry.
    Surface screen =
        Surface::forLogical(b ? b->width_ : platform::screenWidth(),
                            b ? b->height_ : platform::screenHeight(), displayScale(), kDesktop);
    // The list runs from bottom to top, so later windows paint over earlier ones. Pixels come from
    // each window's surface as it is now; nothing is pumped or presented here.
    for (Window* w : detail::topLevels()) {
        if (!w->shown) continue;
        if (detail::hasFrame(w)) drawFrame(screen, w);
        const Rect content = detail::contentRectOf(w);
        DrawContext(screen).copyFrom(w->surface, Point{content.left, content.top},
                                     Size{w->surface.logicalWidth(), w->surface.logicalHeight()},
                                     Point{0, 0});
    }
    return screen;
}

bool writeScreenshot(const std::string& pngPath) { return writePng(screenshot(), pngPath); }

unsigned presentCount() {
    HeadlessBackend* b = instance();
    return b ? b->presents_ : 0;
}

}  // namespace platform::headless

namespace platform::headless {
// The hook is stored in the current backend, so set it after startHeadless(); a later
// startHeadless() drops it.
void setPresentHook(std::function<void(WindowHandle, const Surface&)> hook) {
    if (HeadlessBackend* b = instance()) b->presentHook_ = std::move(hook);
}
}  // namespace platform::headless
