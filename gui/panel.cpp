// panel.cpp: CPanel.
//
// Contents: the window class and its use count, construction and
// destruction, the widget operations, the window procedure.
#include "gui/panel.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "gui/offscreen_painter.h"
#include "gui/painter.h"
#include "gui/panel_editor.h"
#include "gui/picture.h"
#include "gui/tick_source.h"
#include "platform/draw_context.h"
#include "platform/input.h"
#include "platform/window.h"

namespace {

// Window messages reach windowProcedure, which finds the panel in the window's user data, runs the
// handler for the message and, unless that handler took it or a deferred close ran, passes it on
// to the default procedure. Presses, keys and wheel turns run inside withInputPainter, which
// counts nesting in inputDepth_; while that is above zero the editor puts off its close, so
// widgets outlive their own mouse calls. Painting runs through onPaint and draw, idle time through
// idle and update, which waits for a first draw. Panels with a parent window share one counted
// window class.
constexpr int kGrowthStep = 10;

// Stands in for the module instance handle the class name is formatted
// from: an address inside this module, fixed for the life of the process.
const char gModuleMarker = 0;

int gClassUses = 0;

// Only the step from 0 to 1 registers the class; a second and third panel just raise the count to
// 3. Each call needs one matching releaseWindowClass.
void acquireWindowClass() {
    if (gClassUses++ > 0) return;
    platform::WindowClass windowClass;
    windowClass.name = CPanel::windowClassName();
    windowClass.procedure = &CPanel::windowProcedure;
    windowClass.style = 0;
    windowClass.hasBackground = true;
    windowClass.background = platform::systemColour(platform::kSysColourButtonFace);
    platform::registerWindowClass(windowClass);  // a class left registered earlier serves as well
}

void releaseWindowClass() {
    if (gClassUses <= 0) return;
    if (--gClassUses == 0) platform::unregisterWindowClass(CPanel::windowClassName());
}

}  // namespace

// The name is built once, from the low 32 bits of the marker's address: 0x7f12345678 gives
// "Plugin12345678". Registering, creating and unregistering must all use this same string.
const std::string& CPanel::windowClassName() {
    static const std::string name = [] {
        char text[32];
        std::snprintf(
            text, sizeof text, "Plugin%08x",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(&gModuleMarker) & 0xFFFFFFFFu));
        return std::string(text);
    }();
    return name;
}

int CPanel::windowClassUses() { return gClassUses; }

CPanel::CPanel(const CBounds& bounds, platform::WindowHandle parentWindow, CPanelEditor* editor)
    : CWidget(bounds), editor_(editor), parentWindow_(parentWindow) {
    if (!parentWindow_) return;
    acquireWindowClass();
    // Set even if createWindow then fails, so the destructor gives the use back either way.
    holdsClassUse_ = true;
    window_ = platform::createWindow(windowClassName(), "Window",
                                     platform::kStyleChild | platform::kStyleVisible, 0, 0, 0,
                                     bounds.width(), bounds.height(), parentWindow_, nullptr);
    // Messages sent during createWindow find no user data yet and go straight to the default
    // procedure, so none reaches a half-built panel.
    if (window_) platform::setWindowUserData(window_, this);
}

CPanel::~CPanel() {
    for (CWidget* w : widgets_) delete w;
    widgets_.clear();
    if (background_) background_->forget();
    background_ = nullptr;
    if (window_) {
        // Messages sent while the window goes find no panel any more.
        platform::setWindowUserData(window_, nullptr);
        platform::destroyWindow(window_);
        window_ = nullptr;
    }
    // Last, because this panel's window must be gone before the class may be unregistered.
    if (holdsClassUse_) releaseWindowClass();
}

CWidget* CPanel::widget(int index) const {
    if (index < 0 || index >= widgetCount()) return nullptr;
    return widgets_[static_cast<size_t>(index)];
}

// Clearing firstDraw_ opens the gate for idle. Widgets are drawn in the order they were added, so
// later ones lie on top.
void CPanel::draw(CPainter& p) {
    firstDraw_ = false;
    if (background_) drawBackground(p);
    for (CWidget* w : widgets_) w->draw(p);
    if (modalWidget_) modalWidget_->draw(p);
}

void CPanel::drawBackground(CPainter& p) {
    platform::DrawContext* context = p.context();
    if (!context) return;
    // Exclusions already on the context belong to the caller. Their count is noted so that
    // keepExclusions drops just those added here; otherwise the widgets drawn next would be
    // clipped out of their own bounds.
    const std::size_t kept = context->excludedRects().size();
    const platform::Point origin = context->origin();
    for (CWidget* w : widgets_) {
        if (!w->coversBounds() || !COffscreenPainter::coversExactly(p, w->bounds())) continue;
        const CBounds b = w->bounds().offset(origin.x, origin.y);
        context->excludeClip(toRect(b));
    }
    background_->draw(p, CBounds(0, 0, background_->width(), background_->height()), CPos(0, 0));
    context->keepExclusions(kept);
}

// Walks backwards, against the drawing order, so that of two overlapping widgets the one on top
// gets the press. While a widget is modal, a press outside its bounds is swallowed.
void CPanel::mouse(CPainter& p, const CPos& where) {
    if (modalWidget_) {
        if (modalWidget_->bounds().contains(where)) modalWidget_->mouse(p, where);
        return;
    }
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        if ((*it)->bounds().contains(where)) {
            (*it)->mouse(p, where);
            return;
        }
    }
}

void CPanel::update(CPainter& p) {
    if (!open_) return;
    // The other widgets get no update while one is modal; a value changed meanwhile stays
    // different from the last drawn one and shows in the first pass afterwards.
    if (modalWidget_) {
        modalWidget_->update(p);
        return;
    }
    // By index: a widget's update may not add widgets, but stay safe if it does.
    for (size_t i = 0; i < widgets_.size(); ++i) widgets_[i]->update(p);
}

bool CPanel::addWidget(CWidget* w) {
    if (!w) return false;
    // Room is made before the push, in steps of ten: the 11th widget raises the capacity from 10
    // to 20. If reserve throws, list and capacity are unchanged and the caller still owns w.
    if (widgetCount() == capacity_) {
        try {
            widgets_.reserve(static_cast<size_t>(capacity_ + kGrowthStep));
        } catch (const std::bad_alloc&) {
            return false;
        }
        capacity_ += kGrowthStep;
    }
    widgets_.push_back(w);
    w->setPanel(this);
    return true;
}

// Null ends the modal state. Replacing one modal widget by another takes a null call in between.
// No ownership passes here: the destructor deletes only what addWidget received.
bool CPanel::setModal(CWidget* w) {
    if (w && modalWidget_) return false;
    modalWidget_ = w;
    return true;
}

void CPanel::setBackground(CPicture* picture) {
    if (background_) background_->forget();
    background_ = picture;
    if (background_) background_->remember();
}

void CPanel::idle() {
    if (!open_ || firstDraw_ || !window_) return;
    platform::DrawContext* context = platform::getDC(window_);
    if (!context) return;
    {
        // The inner scope destroys the painter, which puts back the context's pen, brush and font,
        // before the context is released.
        CPainter painter(this, context, window_);
        update(painter);
    }
    platform::releaseDC(window_, context);
}

void CPanel::onPaint() {
    if (!platform::getUpdateRect(window_, nullptr, false)) return;
    platform::PaintInfo info;
    platform::DrawContext* context = platform::beginPaint(window_, info);
    if (context) {
        CPainter painter(this, context, window_);
        draw(painter);
    }
    platform::endPaint(window_, info);
}

// Must run once for each press, as it also records the press for the next comparison. Presses at
// 1000, 1300 and 1500 ms on one spot: the second is double (300 <= 400) and clears pressed_, so
// the third is single although only 200 ms later. The unsigned difference survives a wrap of the
// tick counter.
bool CPanel::isDoubleClick(const CPos& where) {
    const uint32_t now = gui::currentTicks();
    const bool twice = pressed_ && now - pressTicks_ <= kDoubleClickMs &&
                       std::abs(where.x - pressAt_.x) <= kDoubleClickSlop &&
                       std::abs(where.y - pressAt_.y) <= kDoubleClickSlop;
    // A third press starts afresh rather than making a second double click.
    pressed_ = !twice;
    pressTicks_ = now;
    pressAt_ = where;
    return twice;
}

template <typename Handle>
bool CPanel::withInputPainter(Handle handle) {
    // Kept in a local because onDestroy may null window_ while handle runs, and releaseDC still
    // needs the handle.
    const platform::WindowHandle window = window_;
    platform::DrawContext* context = platform::getDC(window);
    if (!context) return false;
    bool result = false;
    // Input can nest, since a tracking loop pumps events through heldKeys. The outer painter is
    // remembered here and reinstated when the inner call ends.
    CPainter* outer = inputPainter_;
    ++inputDepth_;
    {
        CPainter painter(this, context, window);
        inputPainter_ = &painter;
        result = handle(painter);
        inputPainter_ = outer;
    }
    // Only the outermost call clears the flag; clearing it in a nested one would let the outer
    // tracking loop go on after endInput.
    if (--inputDepth_ == 0) inputEnded_ = false;
    platform::releaseDC(window, context);  // frees a context whose window is gone, too
    return result;
}

void CPanel::onButtonDown(platform::LParam lparam) {
    if (window_) platform::setFocus(window_);
    withInputPainter([&](CPainter& painter) {
        CPos where(static_cast<int32_t>(platform::lowWord(static_cast<uintptr_t>(lparam))),
                   static_cast<int32_t>(platform::highWord(static_cast<uintptr_t>(lparam))));
        // isDoubleClick stands first so that it sees every press, even without an editor. A double
        // click the editor declines continues as an ordinary press.
        if (!(isDoubleClick(where) && editor_ && editor_->doubleClick(painter, where))) {
            if (editor_) editor_->gestureBegins(painter, where);
            mouse(painter, where);
            // A close that came during the drag waits until the press is handled.
            if (editor_ && open_) editor_->gestureEnds(painter);
        }
        return true;
    });
}

bool CPanel::onKeyDown(platform::WParam key) {
    if (!editor_ || !window_) return false;
    return withInputPainter([&](CPainter& painter) {
        return editor_->keyDown(painter, static_cast<uint32_t>(key),
                                static_cast<int>(platform::lastInput().held));
    });
}

void CPanel::onMouseMove(platform::WParam keys, platform::LParam lparam) {
    if (!editor_) return;
    // The words are read as signed, since a position left of or above the client area is negative:
    // 0xFFFE means -2.
    const CPos where(static_cast<int16_t>(platform::lowWord(static_cast<uintptr_t>(lparam))),
                     static_cast<int16_t>(platform::highWord(static_cast<uintptr_t>(lparam))));
    const bool buttons =
        (keys & (platform::kMouseLeft | platform::kMouseRight | platform::kMouseMiddle)) != 0;
    if (buttons) return;
    editor_->mouseHover(where, bounds_.contains(where));
}

bool CPanel::onMouseWheel(platform::WParam wparam, platform::LParam lparam) {
    if (!editor_ || !window_) return false;
    platform::Point at{static_cast<int16_t>(platform::lowWord(static_cast<uintptr_t>(lparam))),
                       static_cast<int16_t>(platform::highWord(static_cast<uintptr_t>(lparam)))};
    // The wheel message carries a screen position, unlike presses and moves, so it is converted
    // before the editor sees it.
    if (!platform::screenToClient(window_, at)) return false;
    // Signed as well: 0xFF88 is -120, one notch the other way.
    const int delta = static_cast<int16_t>(platform::highWord(wparam));
    const bool fine = (platform::lowWord(wparam) & platform::kMouseControl) != 0;
    return withInputPainter([&](CPainter& painter) {
        return editor_->mouseWheel(painter, CPos(at.x, at.y), delta, fine);
    });
}

// Nulling window_ keeps the destructor from destroying the window again, and open_ = false makes
// inputEnded true, which ends a running tracking loop.
void CPanel::onDestroy() {
    open_ = false;
    parentWindow_ = nullptr;
    // The handle is gone with the window; the destructor must not act on it.
    window_ = nullptr;
    // A drag still running draws into pixels that are gone: no more.
    if (inputPainter_) inputPainter_->dropContext();
}

platform::LResult CPanel::windowProcedure(platform::WindowHandle window, uint32_t message,
                                          platform::WParam wparam, platform::LParam lparam) {
    auto* panel = static_cast<CPanel*>(platform::windowUserData(window));
    if (panel) {
        CPanelEditor* editor = panel->editor_;
        switch (message) {
            case platform::kMsgPaint: panel->onPaint(); break;
            // Only the left button edits; the others go to the default procedure.
            case platform::kMsgLeftButtonDown:
                panel->onButtonDown(lparam);
                // A close that came during the press: the panel and its
                // window go now.
                if (!panel->handlingInput() && editor && editor->runDeferredClose()) return 0;
                break;
            case platform::kMsgKeyDown: {
                const bool taken = panel->onKeyDown(wparam);
                if (!panel->handlingInput() && editor && editor->runDeferredClose()) return 0;
                if (taken) return 0;
                break;
            }
            case platform::kMsgMouseMove: panel->onMouseMove(wparam, lparam); break;
            case platform::kMsgDestroy: panel->onDestroy(); break;
            case platform::kMsgMouseWheel: {
                const bool taken = panel->onMouseWheel(wparam, lparam);
                if (!panel->handlingInput() && editor && editor->runDeferredClose()) return 0;
                if (taken) return 0;
                break;
            }
            default: break;
        }
    }
    return platform::defaultWindowProcedure(window, message, wparam, lparam);
}
