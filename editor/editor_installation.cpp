// editor_installation.cpp: the compressor editor's factory.
#include "editor/editor_installation.h"

#include "editor/compressor_editor.h"
#include "effect/editor_factory.h"
#include "resources/embedded_resources.h"

namespace {

CEditor* makeCompressorEditor(CEffect* effect, CParamSet* paramSet) {
    // The editor registers itself with the effect, which then owns it.
    return new CCompressorEditor(effect, paramSet);
}

}  // namespace

void installCompressorEditor() {
    registerEmbeddedResources();
    installEditorFactory(&makeCompressorEditor);
}

void uninstallCompressorEditor() { installEditorFactory(nullptr); }
