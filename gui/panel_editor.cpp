// panel_editor.cpp: CPanelEditor.
#include "gui/panel_editor.h"

#include "effect/effect_base.h"
#include "gui/panel.h"
#include "gui/tick_source.h"

// The editor owns its panel and guards its deletion: close first asks deferCloseDuringInput, which
// during input only ends the tracking loops and sets a flag, and the panel later calls
// runDeferredClose to finish. Parameter changes merely post an update, while doIdle limits how
// often tracking widgets ask the host for time.
CPanelEditor::CPanelEditor(CEffect* effect) : CEditor(effect), lastIdleTicks_(0) {
    updatePending_ = 0;
    systemWindow_ = nullptr;
    if (effect_) effect_->registerEditor(this);
    lastIdleTicks_ = gui::currentTicks();
}

CPanelEditor::~CPanelEditor() {
    delete panel_;
    panel_ = nullptr;
}

int32_t CPanelEditor::getRect(EditorRect** out) {
    if (!out) return 0;
    *out = &rect_;
    return 1;
}

int32_t CPanelEditor::open(void* window) {
    postUpdate();
    systemWindow_ = window;
    return 0;
}

void CPanelEditor::close() {
    if (deferCloseDuringInput()) return;
    delete panel_;
    panel_ = nullptr;
}

bool CPanelEditor::deferCloseDuringInput() {
    if (!panel_ || !panel_->handlingInput()) {
        // Clears a leftover request, since the caller is about to close for real.
        closeDeferred_ = false;
        return false;
    }
    panel_->endInput();
    closeDeferred_ = true;
    return true;
}

bool CPanelEditor::runDeferredClose() {
    if (!closeDeferred_) return false;
    // Cleared before the virtual close, which may be a derived one that deletes the panel.
    closeDeferred_ = false;
    close();
    return true;
}

void CPanelEditor::idle() {
    CEditor::idle();
    if (panel_) panel_->idle();
}

void CPanelEditor::setParameter(int32_t index, float value) {
    (void)index;
    (void)value;
    postUpdate();
}

float CPanelEditor::getDefaultValue(CParamWidget* widget) {
    (void)widget;
    return 0.0f;
}

bool CPanelEditor::mouseWheel(CPainter& p, const CPos& where, int delta, bool fine) {
    (void)p;
    (void)where;
    (void)delta;
    (void)fine;
    return false;
}

bool CPanelEditor::doubleClick(CPainter& p, const CPos& where) {
    (void)p;
    (void)where;
    return false;
}

bool CPanelEditor::keyDown(CPainter& p, uint32_t key, int held) {
    (void)p;
    (void)key;
    (void)held;
    return false;
}

void CPanelEditor::doIdle() {
    const uint32_t now = gui::currentTicks();
    // Difference, not sum: stays right when the counter wraps.
    if (now - lastIdleTicks_ < kIdleIntervalMs) return;
    // Stamped before the host is called, so a doIdle reached again from inside hostIdle returns at
    // once instead of recursing.
    lastIdleTicks_ = now;
    if (effect_) effect_->hostIdle();
}
