/*
 * Keeps one process-wide editor factory in an atomic, so threads may swap it.
 */
#include "effect/editor_factory.h"

#include <atomic>

namespace {
std::atomic<EditorFactory> g_factory{nullptr};
}

void installEditorFactory(EditorFactory factory) { g_factory.store(factory); }

EditorFactory installedEditorFactory() { return g_factory.load(); }
