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
//   - EffectParameterInfo, the answer to EFFECT_GET_PARAMETER_INFO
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

/* Flag bits of EffectDescriptor.flags. An effect states with them what a
 * host may rely on; no host of this system tests any but bit 0x100 (which
 * makes opcode 35 answer 2). The bits named by number have a setter in the
 * base classes and no meaning in this system. */
enum {
    EFFECT_FLAG_HAS_EDITOR = 0x01, /* an editor has registered */
    EFFECT_FLAG_0002 = 0x02,
    EFFECT_FLAG_0004 = 0x04,
    EFFECT_FLAG_MONO_INPUT = 0x08,     /* one connected input is fine */
    EFFECT_FLAG_REPLACING = 0x10,      /* processOverwrite is a real entry */
    EFFECT_FLAG_PROGRAM_CHUNKS = 0x20, /* settings travel as chunks (opcodes 23, 24) */
    EFFECT_FLAG_KIND_TWO = 0x100,      /* opcode 35 answers 2 */
    EFFECT_FLAG_0200 = 0x200,
    EFFECT_FLAG_0400 = 0x400,
    EFFECT_FLAG_0800 = 0x800
};

/* Dispatcher opcodes. 0 to 24, 27, 43 and 56 have a meaning in this system;
 * the others up to 58 have default answers only and are named after the
 * operation slot of CEffectX that they reach. */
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
    EFFECT_IDENTIFY = 22,  /* answers EFFECT_IDENTIFICATION */
    EFFECT_GET_CHUNK = 23, /* ptr: address of a data pointer; index != 0: program only */
    EFFECT_SET_CHUNK = 24, /* ptr: data, value: size; index != 0: program only */
    EFFECT_OPCODE_SLOT49 = 25,
    EFFECT_OPCODE_SLOT52 = 26,
    EFFECT_TEXT_TO_PARAMETER = 27, /* index, ptr: text */
    EFFECT_OPCODE_SLOT55 = 28,
    EFFECT_OPCODE_SLOT56 = 29,
    EFFECT_OPCODE_SLOT57 = 30,
    EFFECT_OPCODE_SLOT67 = 31,
    EFFECT_OPCODE_SLOT68 = 32,
    EFFECT_OPCODE_SLOT69 = 33,
    EFFECT_OPCODE_SLOT70 = 34,
    EFFECT_GET_KIND = 35, /* 2 with EFFECT_FLAG_KIND_TWO, else 0 */
    EFFECT_OPCODE_SLOT77 = 36,
    EFFECT_OPCODE_SLOT78 = 37,
    EFFECT_OPCODE_SLOT84 = 38,
    EFFECT_OPCODE_SLOT85 = 39,
    EFFECT_OPCODE_SLOT86 = 40,
    EFFECT_OPCODE_SLOT103 = 41,
    EFFECT_OPCODE_SLOT104 = 42,
    EFFECT_SET_BLOCK_SIZE_AND_RATE = 43, /* value: frames, opt: rate; the fields only */
    EFFECT_OPCODE_SLOT106 = 44,
    EFFECT_OPCODE_SLOT107 = 45,
    EFFECT_OPCODE_SLOT108 = 46,
    EFFECT_OPCODE_SLOT109 = 47,
    EFFECT_OPCODE_SLOT110 = 48,
    EFFECT_OPCODE_SLOT111 = 49,
    EFFECT_OPCODE_SLOT112 = 50,
    EFFECT_OPCODE_SLOT113 = 51,
    EFFECT_OPCODE_SLOT116 = 52,
    EFFECT_OPCODE_SLOT117 = 53,
    EFFECT_OPCODE_SLOT114 = 54,
    EFFECT_OPCODE_SLOT115 = 55,
    /* index, ptr: EffectParameterInfo, value: EFFECT_PARAMETER_INFO_SIZE (the
     * caller's word that ptr holds such a record; any other value: answer 0,
     * nothing written); answers 1 when filled */
    EFFECT_GET_PARAMETER_INFO = 56,
    EFFECT_OPCODE_SLOT119 = 57,
    EFFECT_OPCODE_SLOT120 = 58,
    EFFECT_LAST_OPCODE = 58
};

/* What a host can learn about one parameter (EFFECT_GET_PARAMETER_INFO),
 * also about those it does not see (index parameterCount and up): the effect
 * answers 0 past its last parameter. Values are in the parameter's unit; the
 * host-visible parameters travel normalised over min..max through the
 * parameter entries. */
enum {
    EFFECT_PARAM_DECIBELS = 0,
    EFFECT_PARAM_ON_OFF = 1,
    EFFECT_PARAM_COUNT = 2,       /* a whole number */
    EFFECT_PARAM_LOG2_HERTZ = 3,  /* base-2 logarithm of a frequency in Hz */
    EFFECT_PARAM_ENUMERATION = 4, /* values min, min + step, ... named by texts */
    EFFECT_PARAM_DATA = 5,        /* bytes (size), not a number */
    EFFECT_PARAM_METER = 6        /* written by the effect, not a setting */
};

#define EFFECT_PARAMETER_TEXTS 4

/* The record's size, which a caller of EFFECT_GET_PARAMETER_INFO passes as
 * value. */
#define EFFECT_PARAMETER_INFO_SIZE 188

typedef struct EffectParameterInfo {
    char name[16];  /* NUL-terminated */
    char label[16]; /* unit label */
    int32_t kind;   /* EFFECT_PARAM_ */
    float defaultValue;
    float min;
    float max;
    float step;        /* 0: continuous */
    int32_t size;      /* 4 for a number, the byte count of data */
    int32_t textCount; /* texts in use (enumerations) */
    char texts[EFFECT_PARAMETER_TEXTS][16];
    char meaning[64]; /* one line for a help text or a description */
} EffectParameterInfo;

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
