/*
 * Writes and recognises the patch messages that carry the band curves. CurveMessageUris::map has
 * to run first, since the forging functions and the reader work with the mapped numbers. Both
 * writers build one object with the same property key, and readCurveMessage walks such an object
 * property by property, copying nothing: the curves it returns live as long as the atom.
 */
#include "lv2/curve_messages.h"

#include <lv2/patch/patch.h>

#include "dsp/band_curve_record.h"
#include "lv2/plugin_uris.h"

void CurveMessageUris::map(const LV2_URID_Map& m) {
    atomChunk = m.map(m.handle, LV2_ATOM__Chunk);
    atomEventTransfer = m.map(m.handle, LV2_ATOM__eventTransfer);
    atomUrid = m.map(m.handle, LV2_ATOM__URID);
    patchGet = m.map(m.handle, LV2_PATCH__Get);
    patchSet = m.map(m.handle, LV2_PATCH__Set);
    patchProperty = m.map(m.handle, LV2_PATCH__property);
    patchValue = m.map(m.handle, LV2_PATCH__value);
    curves = m.map(m.handle, kCurvesPropertyUri);
}

bool forgeCurvesGet(LV2_Atom_Forge& forge, const CurveMessageUris& uris) {
    LV2_Atom_Forge_Frame frame;
    if (!lv2_atom_forge_object(&forge, &frame, 0, uris.patchGet)) return false;
    // Each forge call returns 0 when the buffer is full, so the chain stops at the first part that
    // does not fit.
    const bool ok =
        lv2_atom_forge_key(&forge, uris.patchProperty) && lv2_atom_forge_urid(&forge, uris.curves);
    lv2_atom_forge_pop(&forge, &frame);
    return ok;
}

bool forgeCurvesSet(LV2_Atom_Forge& forge, const CurveMessageUris& uris, const void* curves) {
    LV2_Atom_Forge_Frame frame;
    if (!lv2_atom_forge_object(&forge, &frame, 0, uris.patchSet)) return false;
    const bool ok = lv2_atom_forge_key(&forge, uris.patchProperty) &&
                    lv2_atom_forge_urid(&forge, uris.curves) &&
                    lv2_atom_forge_key(&forge, uris.patchValue) &&
                    lv2_atom_forge_atom(&forge, dsp::kCurveBlobSize, uris.atomChunk) &&
                    lv2_atom_forge_write(&forge, curves, dsp::kCurveBlobSize);
    // The pop is needed after a failed write too: the forge's stack points at the local frame,
    // which ends with this function.
    lv2_atom_forge_pop(&forge, &frame);
    return ok;
}

CurveMessage readCurveMessage(const CurveMessageUris& uris, const LV2_Atom* atom,
                              std::uint32_t available, const void** curves) {
    // The order matters: once available holds a whole object header, the subtraction cannot wrap
    // below zero.
    if (!atom || available < sizeof(LV2_Atom_Object) || atom->size > available - sizeof(LV2_Atom))
        return CurveMessage::Other;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (object->atom.type == 0 || atom->size < sizeof(LV2_Atom_Object_Body))
        return CurveMessage::Other;
    const LV2_URID kind = object->body.otype;
    if (kind != uris.patchGet && kind != uris.patchSet) return CurveMessage::Other;

    // The properties, each checked against what is left of the object.
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    const auto* at = reinterpret_cast<const std::uint8_t*>(&object->body + 1);
    const auto* end = reinterpret_cast<const std::uint8_t*>(&object->body) + atom->size;
    while (at + sizeof(LV2_Atom_Property_Body) <= end) {
        const auto* p = reinterpret_cast<const LV2_Atom_Property_Body*>(at);
        // Computed in 64 bits so that a huge value.size cannot wrap round to a small length and
        // pass the next test.
        const std::uint64_t length = sizeof(LV2_Atom_Property_Body) + std::uint64_t(p->value.size);
        if (length > std::uint64_t(end - at)) return CurveMessage::Other;
        if (p->key == uris.patchProperty) property = &p->value;
        if (p->key == uris.patchValue) value = &p->value;
        // Properties start on 8-byte borders: a URID value makes 16 + 4 = 20 bytes, so the next
        // one is 24 further on. If a key occurs twice, the later one counts.
        at += (length + 7u) & ~std::uint64_t(7);
    }
    LV2_URID named = 0;
    if (property) {
        if (property->type != uris.atomUrid || property->size < sizeof(LV2_URID))
            return CurveMessage::Other;
        named = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
    }
    if (kind == uris.patchGet)
        return !property || named == uris.curves ? CurveMessage::Get : CurveMessage::Other;
    // A Set must name the curves itself; without a property named is still 0. The size must match
    // exactly, so a caller can copy the whole record without a check of its own.
    if (named != uris.curves || !value || value->type != uris.atomChunk ||
        value->size != std::uint32_t(dsp::kCurveBlobSize))
        return CurveMessage::Other;
    if (curves) *curves = value + 1;
    return CurveMessage::Set;
}
