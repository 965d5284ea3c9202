// curve_messages.h: the messages by which the plugin and its UI exchange the
// band curves, which are no port: patch:Get of the curves property (the UI
// asks) and patch:Set with the 1300-byte curve record as an atom:Chunk (either
// side tells). Used by the DSP binary and by the UI alike; writing goes
// through a forge on a buffer the caller owns, reading checks every size
// against the bytes it was given, and neither allocates.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>

struct CurveMessageUris {
    LV2_URID atomChunk = 0;
    LV2_URID atomEventTransfer = 0;
    LV2_URID atomUrid = 0;
    LV2_URID patchGet = 0;
    LV2_URID patchSet = 0;
    LV2_URID patchProperty = 0;
    LV2_URID patchValue = 0;
    LV2_URID curves = 0;

    void map(const LV2_URID_Map& map);
};

// Writes one message as an atom:Object at the forge's position (after a
// frame time, inside a sequence, or alone). False when it did not fit.
bool forgeCurvesGet(LV2_Atom_Forge& forge, const CurveMessageUris& uris);
bool forgeCurvesSet(LV2_Atom_Forge& forge, const CurveMessageUris& uris, const void* curves);

enum class CurveMessage {
    Other,  // not about the curves, or not well-formed: to be ignored
    Get,    // patch:Get of the curves, or of every property
    Set,    // patch:Set of the curves with a whole record; *curves points into the atom
};

// available: the bytes readable at atom (the atom's header included).
CurveMessage readCurveMessage(const CurveMessageUris& uris, const LV2_Atom* atom,
                              std::uint32_t available, const void** curves);
