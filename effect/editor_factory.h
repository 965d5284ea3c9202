// editor_factory.h: how a hosting program gives the effect its graphical
// editor without the effect depending on the toolkit.
//
// The host installs a factory before it creates the effect. The factory
// builds the editor, which registers itself with the effect
// (CEffect::registerEditor). With no factory installed the effect has no
// editor: every editor call is skipped and the has-editor flag stays clear.
#pragma once

class CEditor;
class CEffect;
class CParamSet;

using EditorFactory = CEditor* (*)(CEffect* effect, CParamSet* paramSet);

// Installs (or, with null, removes) the factory used by effects created from
// now on.
void installEditorFactory(EditorFactory factory);
EditorFactory installedEditorFactory();
