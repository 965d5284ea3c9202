// editor.h: the bare editor protocol, the only view the effect has of its
// editor.
//
// The effect calls these operations and nothing else; the graphical editor
// (built on the toolkit) derives from CEditor. The protocol has no platform
// dependency: the host window is an opaque pointer.
//
// Slot order: destructor, getRect, open, close, idle, update, postUpdate,
// setParameter, getDefaultValue, setParameterData, sampleRateChanged.
#pragma once

#include <cstdint>

class CEffect;
class CParamWidget;  // toolkit widget; only passed through here

// What the host reads to size its window for the editor. Fields in order.
struct EditorRect {
    int16_t top;
    int16_t left;
    int16_t bottom;  // editor height in pixels
    int16_t right;   // editor width in pixels
};

class CEditor {
public:
    explicit CEditor(CEffect* effect) : effect_(effect) {}
    virtual ~CEditor() = default;

    CEditor(const CEditor&) = delete;
    CEditor& operator=(const CEditor&) = delete;

    // *out = address of the editor's rectangle, or null; returns 1 when it
    // gave one.
    virtual int32_t getRect(EditorRect** out) {
        if (out) *out = nullptr;
        return 0;
    }
    virtual int32_t open(void* window) {
        systemWindow_ = window;
        return 0;
    }
    virtual void close() {}
    virtual void idle() {
        if (updatePending_) {
            updatePending_ = 0;
            update();
        }
    }
    virtual void update() {}
    virtual void postUpdate() { updatePending_ = 1; }
    // Echo of every parameter change: value normalised for the host-visible
    // parameters, in its own unit otherwise.
    virtual void setParameter(int32_t index, float value) {
        (void)index;
        (void)value;
    }
    virtual float getDefaultValue(CParamWidget* widget) {
        (void)widget;
        return 0.0f;
    }
    // A data parameter set by a program or chunk.
    virtual void setParameterData(int32_t index, const void* data, int32_t size, int32_t flags) {
        (void)index;
        (void)data;
        (void)size;
        (void)flags;
    }
    virtual void sampleRateChanged(float rate) { (void)rate; }

    CEffect* effect() const { return effect_; }
    void* systemWindow() const { return systemWindow_; }
    bool updatePending() const { return updatePending_ != 0; }

protected:
    CEffect* effect_;
    void* systemWindow_ = nullptr;
    int updatePending_ = 0;
};
