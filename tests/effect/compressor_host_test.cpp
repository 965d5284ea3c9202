// The compressor as a host sees it: everything goes through the descriptor
// that createEffect returns.
//
//   - a test host (version, pin answers)
//   - factory and descriptor
//   - the dispatcher's answers, opcode by opcode
//   - parameters, their texts, textToParameter
//   - programs, names, chunks
//   - factory presets
//   - processing: pass-through of flat settings, long and short blocks,
//     one input pin
//   - the editor seen through the factory a host installs
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effect/compressor_effect.h"
#include "effect/editor.h"
#include "effect/editor_factory.h"
#include "effect/effect_descriptor.h"
#include "effect/factory_presets.h"
#include "effect/param_set.h"
#include "effect/program_chunk.h"
#include "tests/support/guarded_buffer.h"

namespace {

// --- test host ------------------------------------------------------------------

int32_t g_version = 1;
// Shared by the whole test program and read by testHost at call time, so a test can change the pin
// answer while an effect is alive. The fixture's SetUp puts it back to true for the next test.
bool g_secondInputConnected = true;

// Opcodes without a case answer 0, and the effect, the pointer and the float argument are ignored.
// Both answers come from the globals above, which must therefore be set before the call that makes
// the effect ask.
int32_t testHost(EffectDescriptor*, int32_t opcode, int32_t index, int32_t value, void*, float) {
    switch (opcode) {
        case HOST_OPCODE_VERSION: return g_version;
        case HOST_OPCODE_PIN_CONNECTED:
            // The answer is inverted: 0 means connected. 1 is given just for index 1 with value 0
            // while the flag is false, so every other pin counts as connected.
            return (value == 0 && index == 1 && !g_secondInputConnected) ? 1 : 0;
        default: return 0;
    }
}

// Gives each test a fresh effect made with testHost and no editor, and closes it afterwards. Tests
// act through the descriptor with op() and the function pointers, and use effect() to look at
// state the descriptor does not show, such as the engine and the unit values.
class CompressorHost : public testing::Test {
protected:
    void SetUp() override {
        g_version = 1;
        g_secondInputConnected = true;
        // The installed factory is global to the program and is consulted during creation, so it
        // has to be cleared before createEffect; otherwise an editor left by another test would
        // change the flags.
        installEditorFactory(nullptr);
        d = createEffect(testHost);
        ASSERT_NE(d, nullptr);
    }
    void TearDown() override {
        // A fatal failure in SetUp skips the test body but still runs TearDown, so d can be null
        // here.
        if (d) {
            EXPECT_EQ(op(EFFECT_CLOSE), 1);
        }
        installEditorFactory(nullptr);
    }
    int32_t op(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
               float opt = 0.0f) {
        return d->dispatch(d, opcode, index, value, ptr, opt);
    }
    std::string text(int32_t opcode, int32_t index) {
        char buffer[64];
        // The '#' fill makes sure that an empty result was really written by the effect: index 17
        // gives "" because a terminator was put at the front, not because the buffer began as
        // zeros.
        std::memset(buffer, '#', sizeof buffer);
        op(opcode, index, 0, buffer);
        return buffer;
    }
    std::string programName() { return text(EFFECT_GET_PROGRAM_NAME, 0); }
    // Unit value of any parameter (the host-visible ones come back normalised).
    float unitValue(uint32_t index) { return effect()->paramSet()->getValue(index); }
    // Reaches the C++ object behind the descriptor. The pointer is good until EFFECT_CLOSE, which
    // ends the effect.
    CCompressorEffect* effect() { return static_cast<CCompressorEffect*>(d->object); }

    EffectDescriptor* d = nullptr;
};

// --- factory and descriptor -----------------------------------------------------------

TEST_F(CompressorHost, DescriptorAfterCreation) {
    EXPECT_EQ(d->magic, EFFECT_FOURCC('E', 'f', 'x', 'P'));
    EXPECT_EQ(d->programCount, 10);
    EXPECT_EQ(d->parameterCount, 7);
    EXPECT_EQ(d->inputCount, 2);
    EXPECT_EQ(d->outputCount, 2);
    EXPECT_EQ(d->flags, 0x38);  // no editor installed
    EXPECT_EQ(d->uniqueId, EFFECT_FOURCC('K', 'w', 'd', 'r'));
    // Four half blocks plus 182 frames at this rate: 4 * 512 + 2 * 91 = 2230. The latency tests
    // further down use the same sum with other block sizes.
    EXPECT_EQ(d->latency, 2230);  // 44.1 kHz, 1024-frame blocks
    EXPECT_EQ(d->version, 1);
    EXPECT_NE(d->processAccumulate, nullptr);
    EXPECT_NE(d->processOverwrite, nullptr);
    EXPECT_TRUE(effect()->engineReady());
    EXPECT_EQ(effect()->getBlockSize(), 1024);
    EXPECT_EQ(effect()->getSampleRate(), 44100.0f);
    // Gain runs from -12 to +12 dB, so the default of 0 dB lies in the middle of the normalised
    // range.
    EXPECT_EQ(d->getParameter(d, 0), 0.5f);
    EXPECT_EQ(op(EFFECT_IDENTIFY), EFFECT_IDENTIFICATION);
}

// This test has no fixture, so it must restore g_version itself; later fixture-less tests also
// create effects through testHost and would be refused.
TEST(CompressorFactory, RefusedByAHostOfVersionZero) {
    g_version = 0;
    EXPECT_EQ(createEffect(testHost), nullptr);
    g_version = 1;
}

// A missing callback is not treated like version 0: creation succeeds, and the latency shows the
// same default rate and block size as with a host.
TEST(CompressorFactory, WorksWithoutAHostCallback) {
    EffectDescriptor* d = createEffect(nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->latency, 2230);
    EXPECT_EQ(d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

// --- dispatcher answers ---------------------------------------------------------------

TEST_F(CompressorHost, OpcodesWithFixedAnswers) {
    struct Row {
        int32_t opcode;
        int32_t answer;
    };
    // Each opcode is sent with zeros and a null pointer. Opcode 43 is left out because it changes
    // state and is checked on its own below; -1 and 1000 show that numbers outside the table's
    // range get 0.
    const Row rows[] = {
        {0, 0},  {9, 0},  {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0},
        {21, 0}, {25, 0}, {26, 1}, {28, 1}, {29, 0}, {30, 0}, {31, 1}, {32, 1}, {33, 0},
        {34, 0}, {35, 0}, {36, 0}, {37, 0}, {38, 0}, {39, 0}, {40, 0}, {41, 0}, {42, 0},
        {44, 0}, {45, 0}, {46, 0}, {47, 0}, {48, 0}, {49, 0}, {50, 0}, {51, 0}, {52, 0},
        {53, 0}, {54, 0}, {55, 0}, {56, 0}, {57, 1}, {58, 2}, {59, 0}, {-1, 0}, {1000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.opcode);
        EXPECT_EQ(op(row.opcode, 0, 0, nullptr, 0.0f), row.answer);
    }
    EXPECT_EQ(op(EFFECT_IDENTIFY), EFFECT_IDENTIFICATION);
    char buffer[16] = "3";
    // "3" is already the default of parameter 8, so this call leaves the settings as they were.
    // The answer is 1 with a text and with a null pointer alike.
    EXPECT_EQ(op(EFFECT_TEXT_TO_PARAMETER, 8, 0, buffer), 1);
    EXPECT_EQ(op(EFFECT_TEXT_TO_PARAMETER, 8, 0, nullptr), 1);
    // 43 sets the two fields only and answers 1; put them back as they were.
    EXPECT_EQ(op(43, 0, 512, nullptr, 48000.0f), 1);
    EXPECT_EQ(effect()->getBlockSize(), 512);
    EXPECT_EQ(effect()->getSampleRate(), 48000.0f);
    // An engine rebuilt for 512 frames at 48 kHz would report 4 * 256 + 2 * 99 = 1222 by the
    // pattern of the other latency tests, so the old number shows that only the fields moved.
    EXPECT_EQ(d->latency, 2230);  // nothing rebuilt
}

TEST_F(CompressorHost, EditorOpcodesWithoutAnEditor) {
    EditorRect sentinel{};
    // Starts at a real object rather than null, so that an effect storing null here would be
    // noticed as well.
    EditorRect* rect = &sentinel;
    EXPECT_EQ(op(EFFECT_EDITOR_GET_RECT, 0, 0, &rect), 0);
    EXPECT_EQ(rect, &sentinel);  // left untouched
    EXPECT_EQ(op(EFFECT_EDITOR_OPEN, 0, 0, &sentinel), 0);
    EXPECT_EQ(op(EFFECT_EDITOR_CLOSE), 0);
    EXPECT_EQ(op(EFFECT_EDITOR_IDLE), 0);
}

TEST_F(CompressorHost, ProgramSelection) {
    EXPECT_EQ(op(EFFECT_GET_PROGRAM), 0);
    EXPECT_EQ(op(EFFECT_SET_PROGRAM, 0, 9), 0);
    EXPECT_EQ(op(EFFECT_GET_PROGRAM), 9);
    // Valid programs are 0 to 9. Selecting one answers 0 even on success, so the result has to be
    // read back: both calls are ignored and program 9 stays selected.
    op(EFFECT_SET_PROGRAM, 0, 10);
    op(EFFECT_SET_PROGRAM, 0, -1);
    EXPECT_EQ(op(EFFECT_GET_PROGRAM), 9);
}

// --- parameters -------------------------------------------------------------------------

TEST_F(CompressorHost, NamesUnitsAndTextsOfTheHostParameters) {
    const char* names[7] = {"Gain",      "Solo",      "BandGain1", "BandGain2",
                            "BandGain3", "BandGain4", "BandGain5"};
    const char* units[7] = {"dB", "On/Off", "dB", "dB", "dB", "dB", "dB"};
    for (int32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(EFFECT_GET_PARAMETER_NAME, i), names[i]);
        EXPECT_EQ(text(EFFECT_GET_PARAMETER_UNIT, i), units[i]);
        // Texts show unit values with six decimals, not the normalised ones: Gain reads 0.000000
        // here although getParameter returns 0.5 for it.
        EXPECT_EQ(text(EFFECT_GET_PARAMETER_TEXT, i), "0.000000");
    }
    // The descriptor announces seven parameters, but the text opcodes also answer for the indices
    // behind them.
    EXPECT_EQ(text(EFFECT_GET_PARAMETER_NAME, 8), "Bands");
    EXPECT_EQ(text(EFFECT_GET_PARAMETER_TEXT, 8), "3.000000");
    // Indices outside 0 to 16 give an empty text.
    EXPECT_EQ(text(EFFECT_GET_PARAMETER_NAME, 17), "");
    EXPECT_EQ(text(EFFECT_GET_PARAMETER_NAME, -3), "");
}

TEST_F(CompressorHost, HostParametersAreNormalised) {
    // Normalised values map linearly onto -12 to +12 dB: 0.75 * 24 - 12 = 6, and for the band gain
    // below 0.25 * 24 - 12 = -6.
    d->setParameter(d, 0, 0.75f);
    EXPECT_EQ(unitValue(0), 6.0f);
    EXPECT_FLOAT_EQ(d->getParameter(d, 0), 0.75f);
    EXPECT_EQ(text(EFFECT_GET_PARAMETER_TEXT, 0), "6.000000");
    EXPECT_EQ(text(EFFECT_GET_PARAMETER_UNIT, 0), "dB");

    d->setParameter(d, 3, 0.25f);  // a band gain
    EXPECT_EQ(unitValue(3), -6.0f);
    // Solo spans 0 to 1, so its normalised and unit values coincide.
    d->setParameter(d, 1, 1.0f);
    EXPECT_EQ(unitValue(1), 1.0f);
}

TEST_F(CompressorHost, OtherParametersTakeUnitValues) {
    // From index 7 on, setParameter and getParameter do no normalising: the number passed is the
    // number stored.
    d->setParameter(d, 8, 4.0f);
    EXPECT_EQ(unitValue(8), 4.0f);
    EXPECT_EQ(d->getParameter(d, 8), 4.0f);
    // Borders are kept as the base-2 logarithm of a frequency, so 7.5 stands for about 181 Hz.
    d->setParameter(d, 9, 7.5f);
    EXPECT_EQ(d->getParameter(d, 9), 7.5f);
    d->setParameter(d, 17, 1.0f);  // out of range: ignored
    d->setParameter(d, -1, 1.0f);
    EXPECT_EQ(d->getParameter(d, 17), 0.0f);
    EXPECT_EQ(d->getParameter(d, -1), 0.0f);
}

TEST_F(CompressorHost, TextToParameter) {
    struct Case {
        int32_t index;
        const char* text;
        float expected;
    };
    // Covers a comma as decimal sign, clamping at both ends (40 to 12, -100 to -12), a leading
    // space with a sign, a trailing unit and an exponent. The cases run on one effect, so a later
    // row for the same index overwrites the earlier one.
    const Case cases[] = {
        {0, "3,5", 3.5f}, {0, "40", 12.0f},     {0, "-100", -12.0f}, {0, " +2.5dB", 2.5f},
        {8, "4", 4.0f},   {9, "10.25", 10.25f}, {13, "0", 0.0f},     {2, "1e1", 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[32];
        // The text is copied into a writable buffer because the effect may rewrite it, as the
        // comma check below shows.
        std::strcpy(buffer, c.text);
        EXPECT_EQ(op(EFFECT_TEXT_TO_PARAMETER, c.index, 0, buffer), 1);
        EXPECT_EQ(unitValue(static_cast<uint32_t>(c.index)), c.expected);
    }
    char comma[] = "1,5";
    op(EFFECT_TEXT_TO_PARAMETER, 0, 0, comma);
    EXPECT_STREQ(comma, "1.5");  // rewritten in the caller's buffer

    // No number: nothing is stored.
    for (const char* bad : {"", "abc", "nan", "inf", "-", "."}) {
        SCOPED_TRACE(bad);
        char buffer[8];
        std::strcpy(buffer, bad);
        // The answer is 1 although nothing was parsed, so a host cannot tell a refused text by it.
        // The 1.5 left by the comma text above serves as the value that must survive.
        EXPECT_EQ(op(EFFECT_TEXT_TO_PARAMETER, 0, 0, buffer), 1);
        EXPECT_EQ(unitValue(0), 1.5f);
    }
}

TEST_F(CompressorHost, SuspendClearsTheMeter) {
    // Value 0 suspends and value 1 resumes. Parameter 16, the highest index, holds the meter and
    // reads -1 after suspending; resuming must leave a working engine.
    op(EFFECT_SUSPEND_RESUME, 0, 0);
    EXPECT_EQ(d->getParameter(d, 16), -1.0f);
    op(EFFECT_SUSPEND_RESUME, 0, 1);
    EXPECT_TRUE(effect()->engineReady());
}

// --- programs and chunks ---------------------------------------------------------------

TEST_F(CompressorHost, ProgramNames) {
    for (int32_t p = 0; p < 10; ++p) {
        op(EFFECT_SET_PROGRAM, 0, p);
        EXPECT_EQ(programName(), "Init");
    }
    // The loop above ended on program 9, so that is the program renamed here. Going to program 3
    // and back shows that the name belongs to one program.
    char name[] = "Drums";
    op(EFFECT_SET_PROGRAM_NAME, 0, 0, name);
    EXPECT_EQ(programName(), "Drums");
    op(EFFECT_SET_PROGRAM, 0, 3);
    EXPECT_EQ(programName(), "Init");
    op(EFFECT_SET_PROGRAM, 0, 9);
    EXPECT_EQ(programName(), "Drums");

    // A name field has 64 bytes, the last for the terminator, so 63 of the 200 characters remain.
    std::string longName(200, 'x');
    op(EFFECT_SET_PROGRAM_NAME, 0, 0, longName.data());
    EXPECT_EQ(programName(), std::string(63, 'x'));
    // A null name is ignored rather than taken as an empty one.
    EXPECT_EQ(op(EFFECT_SET_PROGRAM_NAME, 0, 0, nullptr), 0);
    EXPECT_EQ(programName(), std::string(63, 'x'));
}

TEST_F(CompressorHost, ProgramsKeepTheirSettings) {
    d->setParameter(d, 0, 0.75f);
    d->setParameter(d, 8, 5.0f);
    // Changes belong to the program selected when they were made. Program 1 still has its
    // defaults, 0 dB and three bands, and returning to program 0 brings back 6 dB and five bands.
    op(EFFECT_SET_PROGRAM, 0, 1);
    EXPECT_EQ(unitValue(0), 0.0f);
    EXPECT_EQ(unitValue(8), 3.0f);
    op(EFFECT_SET_PROGRAM, 0, 0);
    EXPECT_EQ(unitValue(0), 6.0f);
    EXPECT_EQ(unitValue(8), 5.0f);
}

TEST_F(CompressorHost, ExportChunks) {
    d->setParameter(d, 0, 0.75f);
    void* data = nullptr;
    // Index 1 asks for the current program and index 0 for the bank. The effect stores a pointer
    // to its own memory in data, so the caller frees nothing. A record is 1360 bytes of settings
    // and a 64-byte name, 1424 in all.
    EXPECT_EQ(op(EFFECT_GET_CHUNK, 1, 0, &data), 1424);
    ASSERT_NE(data, nullptr);
    const auto* record = static_cast<const ProgramRecord*>(data);
    EXPECT_FLOAT_EQ(record->chunk.normalized[0], 0.75f);
    // A chunk holds parameters 0 to 6 normalised and 7 to 14 as unit values, so units[i] is
    // parameter 7 + i and units[1] is parameter 8. These fifteen floats take 60 bytes, and five
    // curves of 260 bytes bring the chunk to 1360.
    EXPECT_EQ(record->chunk.units[1], 3.0f);  // "Bands"
    EXPECT_EQ(record->chunk.curves[0].count, 2);
    EXPECT_STREQ(record->name, "Init");

    // Ten records of 1424 bytes. Without a place for the pointer the answer is 0.
    EXPECT_EQ(op(EFFECT_GET_CHUNK, 0, 0, &data), 14240);
    EXPECT_EQ(op(EFFECT_GET_CHUNK, 0, 0, nullptr), 0);
}

TEST_F(CompressorHost, ImportChunks) {
    void* data = nullptr;
    op(EFFECT_GET_CHUNK, 1, 0, &data);
    ProgramRecord record;
    // Works on a copy, so that the edits below reach the effect through the import and not by
    // writing into its own memory.
    std::memcpy(&record, data, sizeof record);
    record.chunk.normalized[0] = 1.0f;  // +12 dB
    record.chunk.units[1] = 2.0f;       // two bands
    // The name is set before both imports. The first passes 1360 bytes and must ignore it, the
    // second passes 1424 and must take it: the length alone decides.
    std::strcpy(record.name, "Imported");

    // Bare ProgramChunk: settings only, the name stays.
    EXPECT_EQ(op(EFFECT_SET_CHUNK, 1, 1360, &record), 0);
    EXPECT_EQ(unitValue(0), 12.0f);
    EXPECT_EQ(unitValue(8), 2.0f);
    EXPECT_EQ(programName(), "Init");

    // Whole record: the name too.
    EXPECT_EQ(op(EFFECT_SET_CHUNK, 1, 1424, &record), 0);
    EXPECT_EQ(programName(), "Imported");

    // A bank: program 4 of it becomes reachable through program changes.
    std::vector<ProgramRecord> bank(10);
    op(EFFECT_GET_CHUNK, 0, 0, &data);
    std::memcpy(bank.data(), data, 14240);
    // normalized[2] is parameter 2, and 0.0 is the bottom of its range: 0 * 24 - 12 = -12 dB.
    bank[4].chunk.normalized[2] = 0.0f;  // BandGain1 -12 dB
    std::strcpy(bank[4].name, "Four");
    EXPECT_EQ(op(EFFECT_SET_CHUNK, 0, 14240, bank.data()), 0);
    op(EFFECT_SET_PROGRAM, 0, 4);
    EXPECT_EQ(programName(), "Four");
    EXPECT_EQ(unitValue(2), -12.0f);
}

TEST_F(CompressorHost, ImportsNeverWritePastTheStorage) {
    // Oversized input is cut at the end of the target; unterminated names are
    // terminated; nothing beyond the record changes.
    std::vector<unsigned char> big(20000, 'A');
    // Program 3 has a neighbour behind it, so a copy running past its record would show up in the
    // name of program 4.
    op(EFFECT_SET_PROGRAM, 0, 3);
    EXPECT_EQ(op(EFFECT_SET_CHUNK, 1, static_cast<int32_t>(big.size()), big.data()), 0);
    EXPECT_EQ(programName(), std::string(63, 'A'));
    op(EFFECT_SET_PROGRAM, 0, 4);
    EXPECT_EQ(programName(), "Init");  // the next record is intact

    // 20000 bytes also exceed the bank's 14240. Every record is filled, and each name must still
    // end after 63 characters.
    EXPECT_EQ(op(EFFECT_SET_CHUNK, 0, static_cast<int32_t>(big.size()), big.data()), 0);
    for (int32_t p = 0; p < 10; ++p) {
        op(EFFECT_SET_PROGRAM, 0, p);
        EXPECT_EQ(programName(), std::string(63, 'A'));
    }
    // A negative length and a null pointer both answer 0, the same as a successful import.
    EXPECT_EQ(op(EFFECT_SET_CHUNK, 1, -5, big.data()), 0);
    EXPECT_EQ(op(EFFECT_SET_CHUNK, 1, 1360, nullptr), 0);
}

TEST_F(CompressorHost, ImportedNumbersAreClampedAndNaNsDefaulted) {
    // A copy, because the preset itself is shared, constant data that the other tests read.
    ProgramChunk chunk = *factoryPreset(1);
    chunk.normalized[0] = 7.0f;  // far above the range
    chunk.normalized[2] = std::nanf("");
    chunk.units[1] = 1.0e9f;         // "Bands"
    chunk.units[0] = -3.0f;          // "ActBand"
    chunk.units[2] = std::nanf("");  // "Border1"
    op(EFFECT_SET_CHUNK, 1, 1360, &chunk);
    // Numbers out of range go to the nearest limit, while NaN, which has no nearest limit, becomes
    // the parameter's default. So 7.0 gives +12 dB and 1e9 bands give 5, but the NaN gain gives 0
    // dB.
    EXPECT_EQ(unitValue(0), 12.0f);
    EXPECT_EQ(unitValue(2), 0.0f);
    EXPECT_EQ(unitValue(8), 5.0f);
    EXPECT_EQ(unitValue(7), 0.0f);
    // The default of Border1 is 8, which is 2^8 = 256 Hz.
    EXPECT_EQ(unitValue(9), 8.0f);
    float* in[2];
    float* out[2];
    // One buffer in four parts of 1024: two input channels, then two output channels.
    std::vector<float> buffer(4 * 1024, 0.25f);
    in[0] = &buffer[0];
    in[1] = &buffer[1024];
    out[0] = &buffer[2048];
    out[1] = &buffer[3072];
    // Four blocks make 4096 frames, more than the latency of 2230, so the check below sees
    // processed signal and not just the silence at the start.
    for (int block = 0; block < 4; ++block) d->processOverwrite(d, in, out, 1024);
    for (float v : buffer) ASSERT_TRUE(std::isfinite(v));
}

TEST_F(CompressorHost, ImportedCurvesAreMadeSafe) {
    ProgramChunk chunk = *factoryPreset(1);
    // With fewer bands in use, some of the damaged curves would not take part in the processing
    // below.
    chunk.units[1] = 5.0f;            // all five bands in use
    chunk.curves[0].y[0] = -1.5e29f;  // far outside 0..1
    chunk.curves[0].y[1] = -1.5e29f;
    chunk.curves[1].count = 1000;  // more points than a record holds
    chunk.curves[2].count = -7;
    chunk.curves[3].x[1] = std::nanf("");
    op(EFFECT_SET_CHUNK, 1, 1360, &chunk);

    BandCurveRecord curves[5];
    // Parameter 15 is the block of all five curves, 5 * 260 = 1300 bytes, read from offset 0.
    ASSERT_TRUE(effect()->paramSet()->getData(15, curves, 1300, 0));
    // Coordinates out of range are clamped one by one, so this curve stays and its points move to
    // 0. A bad count, by contrast, costs the whole curve, as the next checks show.
    EXPECT_EQ(curves[0].y[0], 0.0f);
    EXPECT_EQ(curves[0].y[1], 0.0f);
    for (int b : {1, 2}) {  // refused: the flat line instead
        EXPECT_EQ(curves[b].count, 2);
        EXPECT_EQ(curves[b].x[1], 1.0f);
        EXPECT_EQ(curves[b].y[1], 1.0f);
    }
    // A NaN coordinate comes back as 0.
    EXPECT_EQ(curves[3].x[1], 0.0f);
    EXPECT_EQ(curves[4].count, 2);

    std::vector<float> buffer(4 * 1024);
    for (int i = 0; i < 2048; ++i) buffer[i] = 0.8f * std::sin(0.05f * i);
    float* in[2] = {&buffer[0], &buffer[1024]};
    float* out[2] = {&buffer[2048], &buffer[3072]};
    // Six blocks of 1024 go well past the latency, so the repaired curves have acted on the signal
    // by the end.
    for (int block = 0; block < 6; ++block) {
        d->processOverwrite(d, in, out, 1024);
        for (int i = 2048; i < 4096; ++i) ASSERT_TRUE(std::isfinite(buffer[i]));
    }
}

// --- factory presets --------------------------------------------------------------------

TEST_F(CompressorHost, PresetsGiveTheTabulatedUnitValues) {
    struct Expect {
        float gain, bandGains[5], actBand, bands, borderHz[4];
        float type, limiter;
    };
    // One row for each preset, in the units the parameters have after import: dB for gains, Hz for
    // borders. Preset n is row n - 1, since presets count from 1.
    const Expect table[4] = {
        {0.0f, {3.1f, 0.0f, 1.5f, 3.1f, 0.0f}, 1, 4, {65.0f, 808.9f, 9828.9f, 22050}, 1, 1},
        {0.0f, {3.8f, 0.0f, 9.0f, 0.0f, 9.0f}, 0, 4, {69.9f, 603.0f, 3972.5f, 22050}, 1, 1},
        {0.0f, {6.7f, 9.4f, 7.7f, 6.1f, 9.0f}, 1, 4, {81.0f, 870.5f, 3346.8f, 22050}, 1, 1},
        {-6.5f, {0.0f, 0.0f, 7.7f, 7.1f, 9.0f}, 2, 4, {81.0f, 335.0f, 3691.2f, 22050}, 1, 0},
    };
    for (int n = 1; n <= kFactoryPresetCount; ++n) {
        SCOPED_TRACE(factoryPresetName(n));
        const Expect& e = table[n - 1];
        ASSERT_EQ(op(EFFECT_SET_CHUNK, 1, 1360, const_cast<ProgramChunk*>(factoryPreset(n))), 0);
        EXPECT_NEAR(unitValue(0), e.gain, 1e-5);
        for (int b = 0; b < 5; ++b) EXPECT_NEAR(unitValue(2 + b), e.bandGains[b], 1e-5);
        EXPECT_EQ(unitValue(7), e.actBand);
        EXPECT_EQ(unitValue(8), e.bands);
        // The stored logarithm is turned back into Hz. The table is rounded to one decimal, an
        // error of up to 0.05, which the tolerance of 0.06 just covers.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(std::exp2(unitValue(9 + k)), e.borderHz[k], 0.06);
        EXPECT_EQ(unitValue(13), e.type);
        EXPECT_EQ(unitValue(14), e.limiter);
        // The import passed 1360 bytes, which carry no name, so the program keeps its own.
        EXPECT_EQ(programName(), "Init");
    }
    EXPECT_EQ(factoryPreset(0), nullptr);
    EXPECT_EQ(factoryPreset(5), nullptr);
    EXPECT_STREQ(factoryPresetName(4), "Acoustic Guitar");
}

TEST_F(CompressorHost, PresetCurvesArriveWhole) {
    const ProgramChunk& preset = *factoryPreset(4);
    op(EFFECT_SET_CHUNK, 1, 1360, const_cast<ProgramChunk*>(&preset));
    BandCurveRecord curves[5];
    ASSERT_TRUE(effect()->paramSet()->getData(15, curves, 1300, 0));
    // Comparing raw bytes also covers the points beyond each curve's count, so the repair of bad
    // curves must leave a valid record exactly as it came.
    EXPECT_EQ(std::memcmp(curves, preset.curves, 1300), 0);
    EXPECT_EQ(curves[0].count, 6);
    EXPECT_EQ(curves[4].count, 2);
}

TEST_F(CompressorHost, LoadingAPresetTwiceEqualsOnce) {
    auto* preset = const_cast<ProgramChunk*>(factoryPreset(2));
    void* data = nullptr;
    op(EFFECT_SET_CHUNK, 1, 1360, preset);
    op(EFFECT_GET_CHUNK, 1, 0, &data);
    // The first export is copied because data points into the effect's own memory, which the
    // second import and export may change. Equal bytes show that converting the gains to dB and
    // back does not drift on a second load.
    std::vector<unsigned char> once(static_cast<unsigned char*>(data),
                                    static_cast<unsigned char*>(data) + 1424);
    op(EFFECT_SET_CHUNK, 1, 1360, preset);
    op(EFFECT_GET_CHUNK, 1, 0, &data);
    EXPECT_EQ(std::memcmp(once.data(), data, 1424), 0);
}

TEST_F(CompressorHost, ExportAfterAPresetGivesThePresetBack) {
    const ProgramChunk& preset = *factoryPreset(1);
    op(EFFECT_SET_CHUNK, 1, 1360, const_cast<ProgramChunk*>(&preset));
    void* data = nullptr;
    ASSERT_EQ(op(EFFECT_GET_CHUNK, 1, 0, &data), 1424);
    const auto* record = static_cast<const ProgramRecord*>(data);
    // These seven travel from normalised to dB and back, so rounding is allowed for. Units and
    // curves are stored without conversion and are compared byte by byte.
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(record->chunk.normalized[i], preset.normalized[i], 1e-6);
    EXPECT_EQ(std::memcmp(record->chunk.units, preset.units, sizeof preset.units), 0);
    EXPECT_EQ(std::memcmp(record->chunk.curves, preset.curves, sizeof preset.curves), 0);
    EXPECT_STREQ(record->name, "Init");
}

// --- processing -------------------------------------------------------------------------

// Buffers with guard values around every channel.
using Buffers = dsp_test::GuardedChannels;

// The slow sine has a different frequency on each channel, so swapped or mixed channels would be
// noticed. The sum stays within 0.4, and n is the position in the whole stream, which lets
// consecutive blocks join without a jump.
float testSignal(int channel, long n) {
    return 0.3f * std::sin(0.01f * static_cast<float>(n) * (channel + 1)) +
           0.1f * std::sin(0.37f * static_cast<float>(n));
}

// Flat curves and 0 dB everywhere: the output is the input, delayed by the
// reported latency.
TEST_F(CompressorHost, FlatSettingsDelayTheSignalByTheLatency) {
    const int frames = 1024;
    const int latency = d->latency;
    Buffers in(2, frames), out(2, frames);
    // Keeps the whole input, since the expected output lies more than two blocks back.
    std::vector<std::vector<float>> history(2);
    double worst = 0.0;
    for (long position = 0; position < 12 * frames; position += frames) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i) {
                in.ptrs[c][i] = testSignal(c, position + i);
                history[c].push_back(in.ptrs[c][i]);
            }
        d->processOverwrite(d, in.ptrs.data(), out.ptrs.data(), frames);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i) {
                // Before the latency has passed, the source is negative and silence is expected.
                // With 2230 frames the first input sample returns in the third block, at 2048 +
                // 182.
                const long source = position + i - latency;
                const float expected = source >= 0 ? history[c][static_cast<size_t>(source)] : 0.0f;
                worst = std::max(worst, std::fabs(static_cast<double>(out.ptrs[c][i] - expected)));
            }
    }
    EXPECT_LT(worst, 1e-4);
}

// The crossovers work on whole blocks: a shorter block must neither read
// nor write past the host's buffers.
TEST_F(CompressorHost, ShorterBlocksStayInsideTheHostBuffers) {
    // None of these is the engine's block of 1024: one is slightly shorter, one the smallest
    // possible, and one just above half.
    for (int frames : {1000, 1, 513}) {
        SCOPED_TRACE(frames);
        Buffers in(2, frames), out(2, frames), sum(2, frames);
        for (int block = 0; block < 6; ++block) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < frames; ++i) in.ptrs[c][i] = testSignal(c, block * frames + i);
            d->processOverwrite(d, in.ptrs.data(), out.ptrs.data(), frames);
            // Both entries feed the same engine, so each sees a stream broken up by the other's
            // blocks. That is why the values are checked for being finite and not compared with
            // the input.
            d->processAccumulate(d, in.ptrs.data(), sum.ptrs.data(), frames);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < frames; ++i) {
                    ASSERT_TRUE(std::isfinite(out.ptrs[c][i]));
                    ASSERT_TRUE(std::isfinite(sum.ptrs[c][i]));
                }
        }
        EXPECT_TRUE(in.guardsIntact());
        EXPECT_TRUE(out.guardsIntact());
        EXPECT_TRUE(sum.guardsIntact());
        EXPECT_EQ(effect()->getBlockSize(), 1024);  // no rebuild for shorter blocks
    }
}

TEST_F(CompressorHost, AccumulatingAddsToTheOutputs) {
    Buffers in(2, 1024), replaced(2, 1024), added(2, 1024);
    // Processing moves the engine's state on, so one effect cannot run the same block through both
    // entries. A second effect fed the same blocks stays in step with the first.
    EffectDescriptor* twin = createEffect(testHost);
    for (int block = 0; block < 4; ++block) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1024; ++i) {
                in.ptrs[c][i] = testSignal(c, block * 1024 + i);
                // Refilled before each block, because the accumulating entry leaves its sum in
                // this buffer.
                added.ptrs[c][i] = 0.5f;
            }
        d->processOverwrite(d, in.ptrs.data(), replaced.ptrs.data(), 1024);
        twin->processAccumulate(twin, in.ptrs.data(), added.ptrs.data(), 1024);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1024; ++i)
                ASSERT_NEAR(added.ptrs[c][i], replaced.ptrs[c][i] + 0.5f, 1e-6);
    }
    twin->dispatch(twin, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
}

TEST_F(CompressorHost, ALongerBlockRebuildsTheEngineFirst) {
    Buffers in(2, 1764), out(2, 1764);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1764; ++i) in.ptrs[c][i] = testSignal(c, i);
    d->processOverwrite(d, in.ptrs.data(), out.ptrs.data(), 1764);
    EXPECT_EQ(effect()->getBlockSize(), 1764);
    // Half of 1764 is 882, so the latency is 3528 + 182 = 3710 frames. That is longer than the one
    // block processed, hence the silence expected below.
    EXPECT_EQ(d->latency, 4 * 882 + 2 * 91);
    EXPECT_TRUE(out.guardsIntact());
    bool anyOutput = false;
    for (int i = 0; i < 1764; ++i) anyOutput |= out.ptrs[0][i] != 0.0f;
    EXPECT_FALSE(anyOutput);  // still inside the latency, but processed (zeros, not garbage)
}

TEST_F(CompressorHost, SampleRateAndBlockSizeSetTheLatency) {
    op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
    // 4 * 512 + 2 * 99 = 2246. Only the second part follows the sample rate, 91 frames at 44.1 kHz
    // and 99 at 48 kHz, both about 2.06 ms.
    EXPECT_EQ(d->latency, 2246);
    op(EFFECT_SET_BLOCK_SIZE, 0, 1764);
    op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, 44100.0f);
    EXPECT_EQ(d->latency, 4 * 882 + 2 * 91);
    // The number of bands in use must not change the delay.
    for (int bands = 1; bands <= 5; ++bands) {
        d->setParameter(d, 8, static_cast<float>(bands));
        EXPECT_EQ(d->latency, 4 * 882 + 2 * 91);
    }
}

TEST_F(CompressorHost, UnusableRatesLeaveNoEngineAndTheOutputsAlone) {
    // Zero, negative, NaN and absurdly high rates all leave the effect without an engine, yet it
    // must still accept calls.
    for (float rate : {0.0f, -44100.0f, std::nanf(""), 1.0e30f}) {
        SCOPED_TRACE(rate);
        op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, rate);
        EXPECT_FALSE(effect()->engineReady());
        Buffers in(2, 1024), out(2, 1024);
        // A value that is neither silence nor a likely result, so any write to the outputs would
        // show.
        for (float* p : out.ptrs) std::fill(p, p + 1024, 0.75f);
        d->processOverwrite(d, in.ptrs.data(), out.ptrs.data(), 1024);
        EXPECT_EQ(out.ptrs[1][100], 0.75f);
    }
    // The state is not final: a usable rate builds an engine again.
    op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, 44100.0f);
    EXPECT_TRUE(effect()->engineReady());
}

TEST_F(CompressorHost, OneInputPinGivesTheSameSignalOnBothOutputs) {
    g_secondInputConnected = false;
    // The effect was created while both pins were connected. Without this suspend and resume it
    // would go on using the earlier answer.
    op(EFFECT_SUSPEND_RESUME, 0, 0);
    op(EFFECT_SUSPEND_RESUME, 0, 1);  // the pin answer changed: new engine
    Buffers in(2, 1024), out(2, 1024);
    for (int block = 0; block < 4; ++block) {
        for (int i = 0; i < 1024; ++i) {
            in.ptrs[0][i] = testSignal(0, block * 1024 + i);
            in.ptrs[1][i] = 0.9f;  // not connected: must not be heard
        }
        d->processOverwrite(d, in.ptrs.data(), out.ptrs.data(), 1024);
        // Exact equality is asked for, since one signal is to appear on both outputs.
        for (int i = 0; i < 1024; ++i) ASSERT_EQ(out.ptrs[0][i], out.ptrs[1][i]);
    }
    double energy = 0.0;
    // Silence would also pass the equality check. This sums the last block, frames 3072 to 4095,
    // which is past the latency; the test signal itself has an energy of about 1024 * (0.045 +
    // 0.005) = 51 there.
    for (int i = 0; i < 1024; ++i) energy += out.ptrs[0][i] * out.ptrs[0][i];
    EXPECT_GT(energy, 1.0);
}

TEST_F(CompressorHost, NullBuffersAreIgnored) {
    // Covers missing channel arrays on both sides or on the output alone, then frame counts of
    // zero and below. The calls must return without touching the buffers.
    d->processOverwrite(d, nullptr, nullptr, 1024);
    Buffers in(2, 16);
    d->processAccumulate(d, in.ptrs.data(), nullptr, 16);
    d->processOverwrite(d, in.ptrs.data(), in.ptrs.data(), 0);
    d->processOverwrite(d, in.ptrs.data(), in.ptrs.data(), -5);
    EXPECT_TRUE(in.guardsIntact());
}

// --- the editor, through the factory a host installs -------------------------------------

struct EditorLog {
    int constructed = 0, destroyed = 0, opened = 0, closed = 0, idles = 0;
    int parameterEchoes = 0, dataEchoes = 0;
    float lastRate = 0.0f;
    int32_t lastIndex = -1;
    float lastValue = 0.0f;
};
// Global because the effect creates and owns the editor: the test gets no pointer to it, and the
// destroyed count has to be read after the editor is gone.
EditorLog g_editor;

// Counts the calls the effect makes and keeps the latest values in g_editor. It stays passive: no
// call from here goes back to the effect after registration.
class CTestEditor : public CEditor {
public:
    explicit CTestEditor(CEffect* effect) : CEditor(effect) {
        ++g_editor.constructed;
        // Makes the editor known to the effect while it is still under construction, before the
        // factory has returned it.
        effect->registerEditor(this);
    }
    ~CTestEditor() override { ++g_editor.destroyed; }
    // Hands out the address of a member, so the caller's pointer lasts as long as the editor.
    int32_t getRect(EditorRect** out) override {
        *out = &rect;
        return 1;
    }
    int32_t open(void* window) override {
        CEditor::open(window);
        ++g_editor.opened;
        return 1;
    }
    void close() override { ++g_editor.closed; }
    void idle() override { ++g_editor.idles; }
    void setParameter(int32_t index, float value) override {
        ++g_editor.parameterEchoes;
        g_editor.lastIndex = index;
        g_editor.lastValue = value;
    }
    void setParameterData(int32_t index, const void*, int32_t size, int32_t) override {
        // Counts just the transfer of all five curves at once; a partial update of parameter 15
        // would not be counted.
        if (index == 15 && size == 1300) ++g_editor.dataEchoes;
    }
    void sampleRateChanged(float rate) override { g_editor.lastRate = rate; }
    // The fourth number is the right edge, as the test below reads it, so the height of 312 comes
    // before the width of 615.
    EditorRect rect{0, 0, 312, 615};
};

// The effect takes over the object returned and destroys it when it closes.
CEditor* makeTestEditor(CEffect* effect, CParamSet*) { return new CTestEditor(effect); }

TEST(CompressorEditor, AnInstalledFactoryGivesTheEffectItsEditor) {
    g_editor = {};
    // The factory is needed just while createEffect runs. It is removed straight afterwards so
    // that effects made by later tests get no editor.
    installEditorFactory(makeTestEditor);
    EffectDescriptor* d = createEffect(testHost);
    installEditorFactory(nullptr);
    ASSERT_NE(d, nullptr);
    // The 0x38 of an effect without an editor plus bit 0.
    EXPECT_EQ(d->flags, 0x39);
    EXPECT_EQ(g_editor.constructed, 1);
    EXPECT_EQ(g_editor.lastRate, 44100.0f);
    EXPECT_EQ(g_editor.dataEchoes, 1);        // program 0 loaded into the editor
    // Parameters 0 to 14; the curves, index 15, arrive through the data call counted above, and
    // the meter is not sent.
    EXPECT_EQ(g_editor.parameterEchoes, 15);  // its fifteen numbers

    EditorRect* rect = nullptr;
    EXPECT_EQ(d->dispatch(d, EFFECT_EDITOR_GET_RECT, 0, 0, &rect, 0.0f), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 615);
    int window = 0;
    EXPECT_EQ(d->dispatch(d, EFFECT_EDITOR_OPEN, 0, 0, &window, 0.0f), 1);
    d->dispatch(d, EFFECT_EDITOR_IDLE, 0, 0, nullptr, 0.0f);
    d->dispatch(d, EFFECT_EDITOR_CLOSE, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(g_editor.opened, 1);
    EXPECT_EQ(g_editor.idles, 1);
    EXPECT_EQ(g_editor.closed, 1);

    d->setParameter(d, 0, 0.75f);  // echoed as passed (normalised)
    EXPECT_EQ(g_editor.lastIndex, 0);
    EXPECT_EQ(g_editor.lastValue, 0.75f);
    d->dispatch(d, EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(g_editor.lastRate, 48000.0f);

    // Creation has already counted one transfer, so the test looks at the increase.
    const int data = g_editor.dataEchoes;
    d->dispatch(d, EFFECT_SET_CHUNK, 1, 1360, const_cast<ProgramChunk*>(factoryPreset(3)), 0.0f);
    EXPECT_EQ(g_editor.dataEchoes, data + 1);

    EXPECT_EQ(d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(g_editor.destroyed, 1);  // the effect took its editor with it
}

}  // namespace

namespace {

// A block that arrives while the engine is being replaced passes through:
// replaced by the input (replacing entry) or with the input added
// (accumulating entry). The editor's rate notification runs inside such a
// change (a new block size), which lets this test put a block there.
struct PassThroughProbe {
    // Also serves as the switch: while it is null, the editor's rate notification does nothing.
    EffectDescriptor* d = nullptr;
    bool replacedByInput = false, inputAdded = false, ran = false;
};
// The way the test and its editor share results, since the factory signature leaves no room for an
// extra argument.
PassThroughProbe g_probe;

// Sends two blocks into the effect from inside its own rate notification, the moment when the
// engine is being replaced, and leaves the outcome in g_probe. It depends on the effect calling
// sampleRateChanged during the change, on the same thread.
class CProbeEditor : public CEditor {
public:
    explicit CProbeEditor(CEffect* effect) : CEditor(effect) { effect->registerEditor(this); }
    void sampleRateChanged(float) override {
        EffectDescriptor* d = g_probe.d;
        // The effect also reports its rate during creation, before the test has a descriptor to
        // give; those calls end here.
        if (!d) return;
        std::vector<float> in(2 * 512), out(2 * 512, 0.25f);
        // The ramp repeats after 700 values while a channel has 512, so the two channels differ
        // and an exchange would be seen.
        for (size_t i = 0; i < in.size(); ++i) in[i] = 0.001f * static_cast<float>(i % 700);
        float* inputs[2] = {&in[0], &in[512]};
        float* outputs[2] = {&out[0], &out[512]};
        // Accumulating comes first because it needs the 0.25 still in the outputs; the replacing
        // call then overwrites whatever is there.
        d->processAccumulate(d, inputs, outputs, 512);
        bool added = true;
        // Compared exactly: passing through is a single addition, so there is no rounding
        // difference to allow for.
        for (size_t i = 0; i < in.size(); ++i) added &= out[i] == 0.25f + in[i];
        d->processOverwrite(d, inputs, outputs, 512);
        bool replaced = out == in;
        g_probe.inputAdded = added;
        g_probe.replacedByInput = replaced;
        // Without this the test could not tell a failed pass-through from a notification that did
        // not arrive.
        g_probe.ran = true;
    }
};

CEditor* makeProbeEditor(CEffect* effect, CParamSet*) { return new CProbeEditor(effect); }

TEST(CompressorHandover, ABlockMeetingAnEngineChangePassesThrough) {
    installEditorFactory(makeProbeEditor);
    EffectDescriptor* d = createEffect(testHost);
    installEditorFactory(nullptr);
    ASSERT_NE(d, nullptr);
    // Cleared after creation and armed right before the block size change, so the results come
    // from that change.
    g_probe = {};
    g_probe.d = d;
    d->dispatch(d, EFFECT_SET_BLOCK_SIZE, 0, 512, nullptr, 0.0f);  // notifies inside the change
    // Disarmed before closing, so a later notification cannot run the probe again.
    g_probe.d = nullptr;
    ASSERT_TRUE(g_probe.ran);
    EXPECT_TRUE(g_probe.inputAdded);
    EXPECT_TRUE(g_probe.replacedByInput);
    d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
}

}  // namespace
