// editor_history.h: CEditorHistory, the editor's undo and redo.
//
// The history keeps whole states of the program as the user sees it (the
// stored parameters 0 .. 14 in their own units and the five band curves),
// not the operations that led to them. The editor commits the state after
// every gesture (a whole drag, a wheel turn, a typed value, a key press) and
// on idle passes outside gestures, which catches a preset or a host's
// change as one step; a commit that finds the state unchanged records
// nothing. A change of the active band alone is taken into the present
// state without a step of its own.
//
// Undo and redo hand back the state to restore; the editor sets it through
// the effect like any user change (the audio side sees ordinary parameter
// changes), then commits what it reads back with resync, so the rounding of
// the parameters never turns into a step of its own.
//
// At most kDepth steps back: the oldest is dropped. Every state is taken at
// construction; commits, undo and redo allocate nothing.
#pragma once

#include <vector>

#include "effect/program_chunk.h"

struct EditorState {
    float values[kParamCurves] = {};  // parameters 0 .. 14, own units
    BandCurveRecord curves[kBandCount] = {};

    // Equal apart from the active band, value by value and byte by byte.
    bool sameProgram(const EditorState& other) const;
};

class CEditorHistory {
public:
    static constexpr int kDepth = 100;

    CEditorHistory();

    // Forgets every step; now is the present state.
    void reset(const EditorState& now);
    // Records a step when now differs from the present state; true if it did.
    bool commit(const EditorState& now);
    // The present state becomes now without a step (after a restore).
    void resync(const EditorState& now) { present_ = now; }
    // The state before (after) the present one, which then becomes present;
    // false when there is none.
    bool undo(EditorState& out);
    bool redo(EditorState& out);

    int undoCount() const { return undoCount_; }
    int redoCount() const { return redoCount_; }
    const EditorState& present() const { return present_; }

private:
    EditorState& slot(int i) { return ring_[static_cast<size_t>((i % kDepth + kDepth) % kDepth)]; }

    // The undo steps: the undoCount_ slots before head_ in a ring that drops
    // the oldest. The redo steps: a stack, the nearest on top (never more
    // than the undo steps there were).
    std::vector<EditorState> ring_;
    std::vector<EditorState> redo_;
    EditorState present_;
    int head_ = 0;
    int undoCount_ = 0;
    int redoCount_ = 0;
};
