// effect_descriptor.h: the C-level record through which a host drives an
// effect, and the callback through which the effect asks its host.
//
// This header is the ABI between effect and host. It is plain C: a host
// written in C includes it as it is. Field order and types are fixed; do not
// reorder, retype or insert fields.
//
// Contents:
//   - four-character codes
//   - entry function types and HostCallback
//   - EffectDescriptor
//   - flag bits, dispatcher opcodes, host opcodes
//   - the factory function
#ifndef COMPRESSOR_EFFECT_EFFECT_DESCRIPTOR_H
#define COMPRESSOR_EFFECT_EFFECT_DESCRIPTOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A four-character code as one 32-bit number, first character in the most
 * significant byte: EFFECT_FOURCC('E','f','x','P'). */
#define EFFECT_FOURCC(a, b, c, d)                                                \
    ((int32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
               ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

/* The descriptor's magic number. */
#define EFFECT_MAGIC EFFECT_FOURCC('E', 'f', 'x', 'P')
/* The answer of every effect of this system to dispatcher opcode 22; a host
 * refuses an effect that answers anything else. */
#define EFFECT_IDENTIFICATION EFFECT_FOURCC('E', 'f', 'x', 'I')
/* The unique identifier of an effect that sets none of its own. */
#define EFFECT_DEFAULT_UNIQUE_ID EFFECT_FOURCC('N', 'o', 'E', 'f')

typedef struct EffectDescriptor EffectDescriptor;

typedef int32_t (*EffectDispatchEntry)(EffectDescriptor* descriptor, int32_t opcode, int32_t index,
                                       int32_t value, void* ptr, float opt);
typedef void (*EffectProcessEntry)(EffectDescriptor* descriptor, float** inputs, float** outputs,
                                   int32_t frames);
typedef void (*EffectSetParameterEntry)(EffectDescriptor* descriptor, int32_t index, float value);
typedef float (*EffectGetParameterEntry)(EffectDescriptor* descriptor, int32_t index);

/* The host's side: the effect calls it with its descriptor (or null before
 * the effect exists) and one of the HOST_OPCODE_ values. */
typedef int32_t (*HostCallback)(EffectDescriptor* descriptor, int32_t opcode, int32_t index,
                                int32_t value, void* ptr, float opt);

struct EffectDescriptor {
    int32_t magic;                        /* EFFECT_MAGIC */
    EffectDispatchEntry dispatch;         /* every control operation */
    EffectProcessEntry processAccumulate; /* adds its result to the outputs */
    EffectSetParameterEntry setParameter; /* host-visible parameters, normalised */
    EffectGetParameterEntry getParameter;
    int32_t programCount;
    int32_t parameterCount; /* parameters visible to the host */
    int32_t inputCount;
    int32_t outputCount;
    int32_t flags; /* EFFECT_FLAG_ bits */
    int32_t reserved1;
    int32_t reserved2;
    int32_t latency; /* samples of delay the effect adds */
    int32_t reserved3;
    int32_t reserved4;
    float rateRatio;
    void* object; /* the effect object; the host leaves it alone */
    void* user;   /* free for the host */
    int32_t uniqueId;
    int32_t version;
    EffectProcessEntry processOverwrite; /* replaces the outputs with its result */
    char reserved[60];
};

/* Flag bits of EffectDescriptor.flags. Only HAS_EDITOR and bit 0x100 (which
 * makes opcode 35 answer 2) mean anything to this system; the others exist
 * because the base classes have setters for them. */
enum {
    EFFECT_FLAG_HAS_EDITOR = 0x01,
    EFFECT_FLAG_0002 = 0x02,
    EFFECT_FLAG_0004 = 0x04,
    EFFECT_FLAG_0008 = 0x08,
    EFFECT_FLAG_0010 = 0x10,
    EFFECT_FLAG_0020 = 0x20,
    EFFECT_FLAG_0100 = 0x100,
    EFFECT_FLAG_0200 = 0x200,
    EFFECT_FLAG_0400 = 0x400,
    EFFECT_FLAG_0800 = 0x800
};

/* Dispatcher opcodes that have a meaning in this system (0 to 24 and 27);
 * the other opcodes up to 58 have default answers only. */
enum {
    EFFECT_OPEN = 0,
    EFFECT_CLOSE = 1,       /* the entry destroys the effect afterwards */
    EFFECT_SET_PROGRAM = 2, /* value: program */
    EFFECT_GET_PROGRAM = 3,
    EFFECT_SET_PROGRAM_NAME = 4,   /* ptr: text */
    EFFECT_GET_PROGRAM_NAME = 5,   /* ptr: buffer of at least 64 bytes */
    EFFECT_GET_PARAMETER_UNIT = 6, /* index, ptr: buffer of at least 16 bytes */
    EFFECT_GET_PARAMETER_TEXT = 7,
    EFFECT_GET_PARAMETER_NAME = 8,
    EFFECT_GET_METER = 9,        /* meter x 32767 */
    EFFECT_SET_SAMPLE_RATE = 10, /* opt: rate */
    EFFECT_SET_BLOCK_SIZE = 11,  /* value: frames */
    EFFECT_SUSPEND_RESUME = 12,  /* value: 0 suspend, otherwise resume */
    EFFECT_EDITOR_GET_RECT = 13, /* ptr: address of an EditorRect pointer */
    EFFECT_EDITOR_OPEN = 14,     /* ptr: host window */
    EFFECT_EDITOR_CLOSE = 15,
    EFFECT_EDITOR_IDLE = 19,
    EFFECT_IDENTIFY = 22,          /* answers EFFECT_IDENTIFICATION */
    EFFECT_GET_CHUNK = 23,         /* ptr: address of a data pointer; index != 0: program only */
    EFFECT_SET_CHUNK = 24,         /* ptr: data, value: size; index != 0: program only */
    EFFECT_TEXT_TO_PARAMETER = 27, /* index, ptr: text */
    EFFECT_LAST_OPCODE = 58
};

/* Opcodes of HostCallback that the effects of this system send. */
enum {
    HOST_OPCODE_PARAMETER_CHANGED = 0, /* index: parameter, opt: value */
    HOST_OPCODE_VERSION = 1,           /* answer 0: the host refuses effects */
    HOST_OPCODE_CURRENT_ID = 2,
    HOST_OPCODE_IDLE = 3,
    HOST_OPCODE_PIN_CONNECTED = 4 /* index: pin, value: 0 input, 1 output; answer 0: connected */
};

/* The compressor's factory: null when the host refuses (version 0) or the
 * effect cannot be built. */
EffectDescriptor* createEffect(HostCallback host);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
