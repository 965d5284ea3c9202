#include "editor/editor_history.h"

#include <cstring>

bool EditorState::sameProgram(const EditorState& other) const {
    for (int i = 0; i < kParamCurves; ++i) {
        if (i == kParamActBand) continue;
        // Bit patterns: a NaN from outside must not make every commit a step.
        if (std::memcmp(&values[i], &other.values[i], sizeof(float)) != 0) return false;
    }
    return std::memcmp(curves, other.curves, sizeof curves) == 0;
}

CEditorHistory::CEditorHistory() : ring_(kDepth), redo_(kDepth) {}

void CEditorHistory::reset(const EditorState& now) {
    present_ = now;
    head_ = undoCount_ = redoCount_ = 0;
}

bool CEditorHistory::commit(const EditorState& now) {
    if (now.sameProgram(present_)) {
        present_ = now;  // the active band may have changed
        return false;
    }
    slot(head_) = present_;
    head_ = (head_ + 1) % kDepth;
    if (undoCount_ < kDepth) ++undoCount_;
    redoCount_ = 0;
    present_ = now;
    return true;
}

bool CEditorHistory::undo(EditorState& out) {
    if (undoCount_ == 0) return false;
    // The redo steps are a stack of their own: the ring's slots ahead of
    // head_ are the oldest undo steps once it has wrapped.
    redo_[static_cast<size_t>(redoCount_ % kDepth)] = present_;
    if (redoCount_ < kDepth) ++redoCount_;
    head_ = (head_ - 1 + kDepth) % kDepth;
    --undoCount_;
    present_ = slot(head_);
    out = present_;
    return true;
}

bool CEditorHistory::redo(EditorState& out) {
    if (redoCount_ == 0) return false;
    --redoCount_;
    slot(head_) = present_;
    head_ = (head_ + 1) % kDepth;
    if (undoCount_ < kDepth) ++undoCount_;
    present_ = redo_[static_cast<size_t>(redoCount_)];
    out = present_;
    return true;
}
