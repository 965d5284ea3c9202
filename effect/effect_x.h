// effect_x.h: CEffectX, the base that widens the dispatcher to opcodes 25 to
// 58. Apart from textToParameter (opcode 27), the block-size/sample-rate pair
// (opcode 43), the kind (opcode 35) and getParameterInfo (opcode 56) these
// operations have no meaning in this system; each exists with the default
// answer a host expects, named after its slot.
#pragma once

#include "effect/effect_base.h"

class CEffectX : public CEffect {
public:
    CEffectX(HostCallback host, int32_t programCount, int32_t parameterCount);

    int32_t dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) override;

    // Slots 46 to 120, as far as an opcode reaches them.
    virtual int32_t extension49(void* ptr);
    virtual int32_t extension52(int32_t index);
    virtual int32_t textToParameter(int32_t index, char* text);  // slot 53
    virtual int32_t extension55();
    virtual int32_t extension56(int32_t value, int32_t index, void* ptr);
    virtual int32_t extension57(int32_t index);
    virtual void extension67(int32_t index, bool on);
    virtual void extension68(int32_t index, bool on);
    virtual int32_t extension69(int32_t index, void* ptr);
    virtual int32_t extension70(int32_t index, void* ptr);
    virtual int32_t getKind();          // slot 71: 2 when flag 0x100 is set
    virtual void setFlag0400(bool on);  // slot 75
    virtual void setFlag0800(bool on);  // slot 76
    virtual int32_t extension77();
    virtual int32_t extension78();
    virtual int32_t extension84(void* ptr, int32_t value, bool flag);
    virtual int32_t extension85(void* ptr, int32_t value);
    virtual int32_t extension86(void* ptr, int32_t value);
    virtual void setKindTwo(bool on);   // slot 96: flag 0x100
    virtual void setFlag0200(bool on);  // slot 97
    virtual int32_t extension103(void* ptr);
    virtual int32_t extension104(int32_t value, void* ptr);
    // Slot 105: stores block size and sample rate (the fields only; nothing is
    // rebuilt).
    virtual void setBlockSizeAndSampleRate(int32_t frames, float rate);
    virtual int32_t extension106(bool on);
    virtual int32_t extension107(void* ptr);
    virtual int32_t extension108(void* ptr);
    virtual int32_t extension109(void* ptr);
    virtual int32_t extension110(void* ptr);
    virtual int32_t extension111();
    virtual int32_t extension112(int32_t index, int32_t value, void* ptr, float opt);
    virtual int32_t extension113(void* ptr);
    virtual int32_t extension114();
    virtual int32_t extension115(int32_t index, int32_t value);
    virtual int32_t extension116();
    virtual int32_t extension117();
    // Slot 118: fills the EffectParameterInfo at ptr; 0 when there is none.
    // The dispatcher calls it only when the caller passed the record's size.
    virtual int32_t getParameterInfo(int32_t index, void* ptr);
    virtual int32_t extension119();
    virtual int32_t extension120();  // 2
};
