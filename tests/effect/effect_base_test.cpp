// The effect base classes on their own, through the descriptor: entry
// routing, defaults, host requests.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "effect/effect_descriptor.h"
#include "effect/effect_x.h"

namespace {

// Drives a small test effect mostly through the function pointers in its descriptor and looks at
// what arrives at either end. The test effect keeps the last values it was handed, and a recording
// host callback logs each request and replies with one settable number. Fixture tests get a new
// heap effect each and end it with the close opcode, which destroys it. The tests without a host
// keep theirs on the stack, so they must not close it.
static_assert(std::is_standard_layout_v<EffectDescriptor>);
static_assert(offsetof(EffectDescriptor, magic) == 0);
// No padding may slip in here: the offset of the last function pointer plus one pointer size has
// to equal the start of the reserved bytes.
static_assert(offsetof(EffectDescriptor, processOverwrite) + sizeof(void*) ==
              offsetof(EffectDescriptor, reserved));
static_assert(sizeof(EffectDescriptor{}.reserved) == 60);
static_assert(EFFECT_MAGIC == 0x45667850);  // 'E' in the most significant byte

// One logged request. The descriptor is reduced to present or absent, and the callback's pointer
// argument is not kept.
struct HostCall {
    bool withDescriptor;
    int32_t opcode, index, value;
    float opt;
};
// The log and the answer sit at namespace scope because the callback is a free function with no
// object to write to. SetUp resets both, so nothing carries over between fixture tests.
std::vector<HostCall> g_calls;
int32_t g_answer = 0;

int32_t recordingHost(EffectDescriptor* d, int32_t opcode, int32_t index, int32_t value, void*,
                      float opt) {
    g_calls.push_back({d != nullptr, opcode, index, value, opt});
    return g_answer;
}

class CTestEffect : public CEffectX {
public:
    explicit CTestEffect(HostCallback host) : CEffectX(host, 4, 2) {}
    // Counted in a static member, because the object itself is gone by the time a test looks.
    ~CTestEffect() override { ++destroyed; }
    // Ignores the channel pointers, so a test may pass null channels. processOverwrite is not
    // overridden, which leaves the base version to be tested.
    void processAccumulate(float**, float**, int32_t frames) override { lastFrames = frames; }
    float getMeter() override { return meter; }
    void setParameter(int32_t index, float value) override {
        lastIndex = index;
        lastValue = value;
    }
    // Quarters are exact in binary, so results can be compared with EXPECT_EQ: index 3 gives
    // exactly 0.75.
    float getParameter(int32_t index) override { return static_cast<float>(index) * 0.25f; }

    float meter = 0.0f;
    // lastIndex starts at -1, so a call with index 0 can be told from no call.
    int32_t lastFrames = 0, lastIndex = -1;
    float lastValue = 0.0f;
    static int destroyed;
};
int CTestEffect::destroyed = 0;

class EffectBase : public testing::Test {
protected:
    void SetUp() override {
        // Cleared before the effect is built, so a request made by its constructor would appear in
        // the log too.
        g_calls.clear();
        g_answer = 0;
        effect = new CTestEffect(recordingHost);
        d = effect->descriptor();
    }
    void TearDown() override {
        // Closing destroys the effect along with its descriptor, so d must not be used afterwards.
        // A test that closes the effect itself sets effect to null to skip this.
        if (effect) d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
    }
    int32_t op(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
               float opt = 0.0f) {
        return d->dispatch(d, opcode, index, value, ptr, opt);
    }
    CTestEffect* effect = nullptr;
    EffectDescriptor* d = nullptr;
};

TEST_F(EffectBase, DescriptorDefaults) {
    EXPECT_EQ(d->magic, EFFECT_MAGIC);
    EXPECT_EQ(d->programCount, 4);
    EXPECT_EQ(d->parameterCount, 2);
    EXPECT_EQ(d->inputCount, 1);
    EXPECT_EQ(d->outputCount, 2);
    EXPECT_EQ(d->flags, 0);
    EXPECT_EQ(d->latency, 0);
    EXPECT_EQ(d->rateRatio, 1.0f);
    EXPECT_EQ(d->object, effect);
    EXPECT_EQ(d->user, nullptr);
    EXPECT_EQ(d->uniqueId, EFFECT_FOURCC('N', 'o', 'E', 'f'));
    EXPECT_EQ(d->version, 1);
    const char zeros[60] = {};
    EXPECT_EQ(std::memcmp(d->reserved, zeros, 60), 0);
    EXPECT_EQ(effect->getSampleRate(), 44100.0f);
    EXPECT_EQ(effect->getBlockSize(), 1024);
}

TEST_F(EffectBase, EntriesReachTheOperations) {
    float* channels[2] = {};
    d->processAccumulate(d, channels, channels, 77);
    EXPECT_EQ(effect->lastFrames, 77);
    d->processOverwrite(d, channels, channels, 5);  // default: nothing
    d->setParameter(d, 1, 0.5f);
    EXPECT_EQ(effect->lastIndex, 1);
    EXPECT_EQ(effect->lastValue, 0.5f);
    // Index 3 lies beyond the two declared parameters, yet the entry hands it on as it came.
    EXPECT_EQ(d->getParameter(d, 3), 0.75f);
}

TEST_F(EffectBase, MeterIsScaledAndTruncated) {
    effect->meter = 0.5f;
    // With a full scale of 32767, 0.5 gives 16383.5, cut to 16383. The negative case tells
    // truncation towards zero from rounding down, which would give -16384.
    EXPECT_EQ(op(EFFECT_GET_METER), 16383);
    effect->meter = -0.5f;
    EXPECT_EQ(op(EFFECT_GET_METER), -16383);
}

TEST_F(EffectBase, ProgramNumbersOutsideTheRangeAreIgnored) {
    op(EFFECT_SET_PROGRAM, 0, 3);
    EXPECT_EQ(op(EFFECT_GET_PROGRAM), 3);
    // With four programs the valid numbers are 0 to 3, so 4 is the first one past the end.
    for (int32_t bad : {4, -1, 1000}) op(EFFECT_SET_PROGRAM, 0, bad);
    EXPECT_EQ(op(EFFECT_GET_PROGRAM), 3);
}

TEST_F(EffectBase, SettersReachTheDescriptorAndFields) {
    effect->setUniqueId(EFFECT_FOURCC('a', 'b', 'c', 'd'));
    effect->setInputCount(2);
    effect->setOutputCount(1);
    effect->setLatency(64);
    effect->setReserved3(7);
    effect->setReserved4(8);
    effect->setFlag0002(true);
    effect->setFlag0004(true);
    effect->setFlag0800(true);
    // Clearing one flag must leave the others set: 0x0002 and 0x0800 remain, together 0x802.
    effect->setFlag0004(false);
    EXPECT_EQ(d->uniqueId, 0x61626364);
    EXPECT_EQ(d->inputCount, 2);
    EXPECT_EQ(d->outputCount, 1);
    EXPECT_EQ(d->latency, 64);
    EXPECT_EQ(d->reserved3, 7);
    EXPECT_EQ(d->reserved4, 8);
    EXPECT_EQ(d->flags, 0x802);

    op(EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
    op(EFFECT_SET_BLOCK_SIZE, 0, 512);
    EXPECT_EQ(effect->getSampleRate(), 48000.0f);
    EXPECT_EQ(effect->getBlockSize(), 512);
    // This opcode sets both at once, the block size from value and the sample rate from opt.
    EXPECT_EQ(op(43, 0, 256, nullptr, 96000.0f), 1);
    EXPECT_EQ(effect->getBlockSize(), 256);
    EXPECT_EQ(effect->getSampleRate(), 96000.0f);

    EXPECT_EQ(op(35), 0);
    effect->setKindTwo(true);
    EXPECT_EQ(op(35), 2);
}

TEST_F(EffectBase, DefaultTextsAreEmpty) {
    for (int32_t opcode : {EFFECT_GET_PROGRAM_NAME, EFFECT_GET_PARAMETER_UNIT,
                           EFFECT_GET_PARAMETER_TEXT, EFFECT_GET_PARAMETER_NAME}) {
        // Filled beforehand, so an empty string afterwards proves that the terminator was written.
        char text[16] = "xxxxxxxxxxxxxxx";
        EXPECT_EQ(op(opcode, 0, 0, text), 0);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(op(opcode, 0, 0, nullptr), 0);  // no buffer: nothing written, no crash
    }
}

TEST_F(EffectBase, HostRequests) {
    g_answer = 0;
    EXPECT_EQ(effect->hostVersion(), 1);  // 0 counts as 1
    g_answer = 2400;
    EXPECT_EQ(effect->hostVersion(), 2400);
    g_answer = 0;
    // The pin answer is inverted: 0 from the host means connected, 1 means not connected.
    EXPECT_TRUE(effect->isInputConnected(1));
    EXPECT_TRUE(effect->isOutputConnected(0));
    g_answer = 1;
    EXPECT_FALSE(effect->isInputConnected(1));
    effect->hostIdle();
    effect->setParameterAndReport(1, 0.25f);
    // The indices below count from the first request: two version queries, three pin queries, then
    // idle at 5. They hold only while the constructor asks the host nothing.
    ASSERT_GE(g_calls.size(), 6u);
    EXPECT_EQ(g_calls[2].opcode, HOST_OPCODE_PIN_CONNECTED);
    EXPECT_EQ(g_calls[2].index, 1);
    EXPECT_EQ(g_calls[2].value, 0);
    EXPECT_EQ(g_calls[3].value, 1);  // an output pin
    EXPECT_EQ(g_calls[5].opcode, HOST_OPCODE_IDLE);
    const HostCall& report = g_calls.back();
    EXPECT_EQ(report.opcode, HOST_OPCODE_PARAMETER_CHANGED);
    EXPECT_EQ(report.index, 1);
    EXPECT_EQ(report.opt, 0.25f);
    EXPECT_TRUE(report.withDescriptor);
    EXPECT_EQ(effect->lastValue, 0.25f);
}

TEST(EffectBaseNoHost, RequestsWithoutAHost) {
    // Without a callback each request falls back to a fixed reply, and a reported parameter change
    // still reaches the effect itself.
    CTestEffect effect(nullptr);
    EXPECT_EQ(effect.hostVersion(), 1);
    EXPECT_EQ(effect.hostCurrentId(), 0);
    EXPECT_EQ(effect.hostIdle(), 0);
    EXPECT_TRUE(effect.isInputConnected(0));
    EXPECT_TRUE(effect.isOutputConnected(1));
    effect.setParameterAndReport(0, 1.0f);
    EXPECT_EQ(effect.lastValue, 1.0f);
}

TEST_F(EffectBase, TextHelpersUseTheSampleRate) {
    char text[16];
    // At the default 44100 Hz, a period of 441 samples is 100 Hz and lasts 10 ms. A period of 0
    // has to give 0 instead of a division by zero.
    effect->samplesToHzText(441.0f, text);
    EXPECT_STREQ(text, "100.0000");
    effect->samplesToHzText(0.0f, text);
    EXPECT_STREQ(text, "0.000000");
    effect->samplesToMsText(441.0f, text);
    EXPECT_STREQ(text, "10.00000");
    // A level of 0 has no finite decibel value, so a fixed text stands in for it.
    effect->levelToText(0.0f, text);
    EXPECT_STREQ(text, "  -oo   ");
    effect->intToText(42, text);
    EXPECT_STREQ(text, "     42");
}

TEST_F(EffectBase, CloseDestroysTheEffect) {
    // The counter runs on across tests, so only the difference counts.
    const int before = CTestEffect::destroyed;
    EXPECT_EQ(op(EFFECT_CLOSE), 1);
    EXPECT_EQ(CTestEffect::destroyed, before + 1);
    effect = nullptr;  // gone with its descriptor
}

TEST(EffectBaseEntries, RefuseForeignDescriptors) {
    EffectDescriptor fake{};
    CTestEffect effect(nullptr);
    // A full copy keeps valid function and object pointers, so the cleared magic is the only thing
    // left to refuse it for.
    fake = *effect.descriptor();
    fake.magic = 0;
    EXPECT_EQ(effect.descriptor()->dispatch(&fake, EFFECT_IDENTIFY, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(effect.descriptor()->dispatch(nullptr, EFFECT_IDENTIFY, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(effect.descriptor()->getParameter(nullptr, 0), 0.0f);
}

}  // namespace
