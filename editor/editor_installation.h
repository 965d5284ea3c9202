// editor_installation.h: what a hosting program calls, before it creates the
// compressor, to give it its graphical editor.
#pragma once

// Registers the panel's pictures and installs the editor factory, so effects
// created from now on make a CCompressorEditor (and show the has-editor flag).
// Safe to call more than once.
void installCompressorEditor();
// Removes the factory again: effects created afterwards have no editor.
void uninstallCompressorEditor();
