/*
 * Extends the base dispatcher with opcodes 25 to 58: dispatch turns each into a call of one
 * operation and passes other opcodes on to CEffect::dispatch. The operations below supply the
 * default answers. Many results are narrowed to 0 or 1, or to their low byte, on the way out, so
 * the host does not always see what an operation returned. The flag setters and
 * setBlockSizeAndSampleRate write state held by CEffect.
 */
#include "effect/effect_x.h"

// The size is the caller's proof of the record type, so struct and constant must change together:
// 32 bytes of name and label, 28 of numbers, 64 of texts and 64 of meaning make 188.
static_assert(sizeof(EffectParameterInfo) == EFFECT_PARAMETER_INFO_SIZE);

namespace {

// "bool" answers: the low byte of the result, as 0 or 1.
int32_t asBool(int32_t result) { return (result & 0xFF) != 0 ? 1 : 0; }
// Keeps values 0 to 255: 0x1FF becomes 0xFF, -1 becomes 255 and 256 becomes 0.
int32_t lowByte(int32_t result) { return result & 0xFF; }

}  // namespace

CEffectX::CEffectX(HostCallback host, int32_t programCount, int32_t parameterCount)
    : CEffect(host, programCount, parameterCount) {}

int32_t CEffectX::dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    switch (opcode) {
        case EFFECT_OPCODE_SLOT49: return extension49(ptr);
        case EFFECT_OPCODE_SLOT52: return asBool(extension52(index));
        case EFFECT_TEXT_TO_PARAMETER:
            return asBool(textToParameter(index, static_cast<char*>(ptr)));
        case EFFECT_OPCODE_SLOT55: return extension55();
        // Value goes before index here, unlike the neighbouring cases. Both are int32_t, so the
        // compiler would not notice a swap.
        case EFFECT_OPCODE_SLOT56: return asBool(extension56(value, index, ptr));
        case EFFECT_OPCODE_SLOT57: return asBool(extension57(index));
        // The operation returns nothing, so the answer is a fixed 1, also when the default does
        // nothing.
        case EFFECT_OPCODE_SLOT67: extension67(index, value != 0); return 1;
        case EFFECT_OPCODE_SLOT68: extension68(index, value != 0); return 1;
        case EFFECT_OPCODE_SLOT69: return asBool(extension69(index, ptr));
        case EFFECT_OPCODE_SLOT70: return asBool(extension70(index, ptr));
        case EFFECT_GET_KIND: return getKind();
        case EFFECT_OPCODE_SLOT77: return extension77();
        case EFFECT_OPCODE_SLOT78: return extension78();
        case EFFECT_OPCODE_SLOT84: return lowByte(extension84(ptr, value, index != 0));
        case EFFECT_OPCODE_SLOT85: return lowByte(extension85(ptr, value));
        case EFFECT_OPCODE_SLOT86: return lowByte(extension86(ptr, value));
        case EFFECT_OPCODE_SLOT103: return asBool(extension103(ptr));
        case EFFECT_OPCODE_SLOT104: return asBool(extension104(value, ptr));
        case EFFECT_SET_BLOCK_SIZE_AND_RATE: setBlockSizeAndSampleRate(value, opt); return 1;
        case EFFECT_OPCODE_SLOT106: return asBool(extension106(value != 0));
        case EFFECT_OPCODE_SLOT107: return asBool(extension107(ptr));
        case EFFECT_OPCODE_SLOT108: return asBool(extension108(ptr));
        case EFFECT_OPCODE_SLOT109: return asBool(extension109(ptr));
        case EFFECT_OPCODE_SLOT110: return asBool(extension110(ptr));
        case EFFECT_OPCODE_SLOT111: return extension111();
        case EFFECT_OPCODE_SLOT112: return extension112(index, value, ptr, opt);
        case EFFECT_OPCODE_SLOT113: return extension113(ptr);
        case EFFECT_OPCODE_SLOT116: return extension116();
        case EFFECT_OPCODE_SLOT117: return extension117();
        case EFFECT_OPCODE_SLOT114: return extension114();
        case EFFECT_OPCODE_SLOT115: return asBool(extension115(index, value));
        case EFFECT_GET_PARAMETER_INFO:
            // Written only into a record the caller says it holds; a caller
            // that knows nothing of it (a plain request, answered 0) may
            // pass anything, or nothing, at ptr.
            if (value != EFFECT_PARAMETER_INFO_SIZE) return 0;
            // Only the size has been checked; index and ptr arrive as the host sent them, so an
            // override must test both before it writes.
            return asBool(getParameterInfo(index, ptr));
        // Inverted, unlike the other cases: the default result of 0 reaches the host as 1.
        case EFFECT_OPCODE_SLOT119: return asBool(extension119()) ? 0 : 1;
        case EFFECT_OPCODE_SLOT120: return extension120();
        // Opcodes 0 to 24 are handled there, and numbers neither switch knows answer 0.
        default: return CEffect::dispatch(opcode, index, value, ptr, opt);
    }
}

int32_t CEffectX::extension49(void*) { return 0; }
int32_t CEffectX::extension52(int32_t) { return 1; }
int32_t CEffectX::textToParameter(int32_t, char*) { return 0; }
int32_t CEffectX::extension55() { return 1; }
int32_t CEffectX::extension56(int32_t, int32_t, void*) { return 0; }
int32_t CEffectX::extension57(int32_t) { return 0; }
void CEffectX::extension67(int32_t, bool) {}
void CEffectX::extension68(int32_t, bool) {}
int32_t CEffectX::extension69(int32_t, void*) { return 0; }
int32_t CEffectX::extension70(int32_t, void*) { return 0; }
// Read from the descriptor at each call, so setKindTwo takes effect with the next request.
int32_t CEffectX::getKind() { return (descriptor_.flags & EFFECT_FLAG_KIND_TWO) ? 2 : 0; }
void CEffectX::setFlag0400(bool on) { setFlag(EFFECT_FLAG_0400, on); }
void CEffectX::setFlag0800(bool on) { setFlag(EFFECT_FLAG_0800, on); }
int32_t CEffectX::extension77() { return 0; }
int32_t CEffectX::extension78() { return 0; }
int32_t CEffectX::extension84(void*, int32_t, bool) { return 0; }
int32_t CEffectX::extension85(void*, int32_t) { return 0; }
int32_t CEffectX::extension86(void*, int32_t) { return 0; }
void CEffectX::setKindTwo(bool on) { setFlag(EFFECT_FLAG_KIND_TWO, on); }
void CEffectX::setFlag0200(bool on) { setFlag(EFFECT_FLAG_0200, on); }
int32_t CEffectX::extension103(void*) { return 0; }
int32_t CEffectX::extension104(int32_t, void*) { return 0; }
// Stores the fields directly and does not call setBlockSize or setSampleRate, so work an override
// does there is not triggered by opcode 43. The two stores are separate: a reader between them
// sees the new block size with the old rate.
void CEffectX::setBlockSizeAndSampleRate(int32_t frames, float rate) {
    blockSize_.store(frames, std::memory_order_relaxed);
    sampleRate_.store(rate, std::memory_order_relaxed);
}
int32_t CEffectX::extension106(bool) { return 0; }
int32_t CEffectX::extension107(void*) { return 0; }
int32_t CEffectX::extension108(void*) { return 0; }
int32_t CEffectX::extension109(void*) { return 0; }
int32_t CEffectX::extension110(void*) { return 0; }
int32_t CEffectX::extension111() { return 0; }
int32_t CEffectX::extension112(int32_t, int32_t, void*, float) { return 0; }
int32_t CEffectX::extension113(void*) { return 0; }
int32_t CEffectX::extension114() { return 0; }
int32_t CEffectX::extension115(int32_t, int32_t) { return 0; }
int32_t CEffectX::extension116() { return 0; }
int32_t CEffectX::extension117() { return 0; }
// By default no parameter is described: the host gets 0 and the record stays unwritten.
int32_t CEffectX::getParameterInfo(int32_t, void*) { return 0; }
int32_t CEffectX::extension119() { return 0; }
// Reaches the host as 2, since its case in dispatch does not narrow the result.
int32_t CEffectX::extension120() { return 2; }
