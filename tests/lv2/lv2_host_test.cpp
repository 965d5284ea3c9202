// The plugin in a lilv host: block sizes, latency, state, presets, and what a
// careless host may do (late ports, odd control values, 0 frames, bad state).
#include <gtest/gtest.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/presets/presets.h>
#include <lv2/worker/worker.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include "dsp/units.h"
#include "effect/factory_presets.h"
#include "effect/param_set.h"
#include "effect/program_chunk.h"
#include "lv2/control_ports.h"
#include "lv2/curve_messages.h"
#include "tests/lv2/lv2_test_host.h"
#include "tools/compressor-render/effect_host.h"

namespace {

using lv2test::CInstance;
using lv2test::CWorld;
using lv2test::Stereo;

constexpr double kRate = 44100.0;

ProgramChunk chunkOf(const std::vector<std::uint8_t>& saved) {
    ProgramChunk chunk{};
    if (saved.size() >= sizeof chunk) std::memcpy(&chunk, saved.data(), sizeof chunk);
    return chunk;
}

bool sameCurves(const ProgramChunk& a, const ProgramChunk& b) {
    for (int band = 0; band < kBandCount; ++band) {
        const BandCurveRecord &x = a.curves[band], &y = b.curves[band];
        if (x.count != y.count) return false;
        for (int i = 0; i < x.count; ++i)
            if (x.x[i] != y.x[i] || x.y[i] != y.y[i]) return false;
    }
    return true;
}

// What the effect reports as its latency for these blocks, plus one block.
std::int32_t expectedLatency(double rate) {
    CEffectHost host;
    const std::int32_t block = CEffectHost::blockFramesFor(rate);
    return host.prepare(rate, block, 2) + block;
}

class PluginHostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(world_.plugin(), nullptr) << "bundle not found"; }

    // Five bands, Complex, gains and borders off their defaults.
    static void busySettings(CInstance& p) {
        p.set("Bands", 5);
        p.set("Type", 1);
        p.set("Gain", -2.5f);
        p.set("BandGain1", 4.0f);
        p.set("BandGain4", -6.0f);
        p.set("Border1", 150.0f);
        p.set("Border2", 900.0f);
        p.set("Border3", 4000.0f);
        p.set("Border4", 11000.0f);
        p.set("Limiter", 1);
    }

    CWorld world_;
};

TEST_F(PluginHostTest, AnyBlockSizesGiveTheFixedBlockSoundAndTheReportedLatency) {
    const Stereo in = lv2test::testSignal(std::size_t(kRate * 2.5), kRate);

    CInstance fixed(world_, kRate);
    ASSERT_TRUE(fixed.ok());
    fixed.connectAll();
    busySettings(fixed);
    fixed.activate();
    const Stereo reference = fixed.processFixed(in, 1764);
    EXPECT_EQ(fixed.get("latency"), float(expectedLatency(kRate)));

    // Random sizes 1 to 8192, with runs of 0 frames and single frames between.
    CInstance varying(world_, kRate);
    varying.connectAll();
    busySettings(varying);
    varying.activate();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> size(1, 8192), kind(0, 9);
    const Stereo out = varying.process(in, [&] {
        const int k = kind(random);
        if (k == 0) lilv_instance_run(varying.lilv(), 0);
        return k == 1 ? 1 : size(random);
    });

    const std::size_t latency = std::size_t(expectedLatency(kRate));
    ASSERT_EQ(out.frames(), reference.frames());
    std::size_t firstDifference = out.frames();
    for (std::size_t i = 0; i < out.frames() && firstDifference == out.frames(); ++i)
        if (out.left[i] != reference.left[i] || out.right[i] != reference.right[i])
            firstDifference = i;
    EXPECT_EQ(firstDifference, out.frames()) << "block sizes changed the sound";

    // Silence while the FIFO fills its first block (the crossovers look ahead,
    // so some sound comes before the full latency), then sound.
    double before = 0, after = 0;
    for (std::size_t i = 0; i < std::size_t(CEffectHost::blockFramesFor(kRate)); ++i)
        before += std::fabs(reference.left[i]);
    for (std::size_t i = latency; i < latency + 4410; ++i) after += std::fabs(reference.left[i]);
    EXPECT_EQ(before, 0.0);
    EXPECT_GT(after, 1.0);
    // The meter follows the active band.
    EXPECT_GT(fixed.get("Peak"), 0.0f);
    EXPECT_LE(fixed.get("Peak"), 1.0f);
}

// The same samples as the effect driven the renderer's way (settings, then
// rate and block size, then whole 40 ms blocks), one block later.
TEST_F(PluginHostTest, SoundsExactlyLikeTheEffectInWholeBlocksOneBlockLater) {
    const Stereo in = lv2test::testSignal(std::size_t(kRate * 2), kRate);
    CInstance p(world_, kRate);
    p.connectAll();
    busySettings(p);
    p.activate();
    const Stereo plugin = p.process(in, [] { return 441u; });

    CEffectHost host;
    const struct {
        int parameter;
        float value;
    } settings[] = {{kParamBands, 5},
                    {kParamType, 1},
                    {kParamGain, -2.5f},
                    {kParamBandGain1, 4.0f},
                    {kParamBandGain1 + 3, -6.0f},
                    {kParamBorder1, dsp::toLog2Hertz(dsp::Hertz{150.0f}).value},
                    {kParamBorder1 + 1, dsp::toLog2Hertz(dsp::Hertz{900.0f}).value},
                    {kParamBorder1 + 2, dsp::toLog2Hertz(dsp::Hertz{4000.0f}).value},
                    {kParamBorder1 + 3, dsp::toLog2Hertz(dsp::Hertz{11000.0f}).value},
                    {kParamLimiter, 1}};
    for (const auto& s : settings) host.setParameterValue(s.parameter, s.value);
    const std::int32_t block = CEffectHost::blockFramesFor(kRate);
    host.prepare(kRate, block, 2);
    std::vector<float> buffers(4 * std::size_t(block));
    float* inputs[2] = {&buffers[0], &buffers[std::size_t(block)]};
    float* outputs[2] = {&buffers[2 * std::size_t(block)], &buffers[3 * std::size_t(block)]};
    std::size_t mismatches = 0;
    for (std::size_t start = 0; start + std::size_t(2 * block) <= in.frames(); start += block) {
        std::memcpy(inputs[0], &in.left[start], std::size_t(block) * sizeof(float));
        std::memcpy(inputs[1], &in.right[start], std::size_t(block) * sizeof(float));
        host.process(inputs, outputs, block);
        for (std::int32_t i = 0; i < block; ++i) {
            mismatches += outputs[0][i] != plugin.left[start + std::size_t(block + i)];
            mismatches += outputs[1][i] != plugin.right[start + std::size_t(block + i)];
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(PluginHostTest, ActivatingAgainStartsFromSilence) {
    const Stereo in = lv2test::testSignal(std::size_t(kRate), kRate);
    CInstance p(world_, kRate);
    p.connectAll();
    busySettings(p);
    p.activate();
    const Stereo first = p.processFixed(in, 4096);
    lilv_instance_deactivate(p.lilv());
    p.activate();
    const Stereo second = p.processFixed(in, 100);
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.right, second.right);
}

TEST_F(PluginHostTest, LatencyFollowsTheRateOfEachInstantiation) {
    for (double rate : {8000.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        CInstance p(world_, rate);
        ASSERT_TRUE(p.ok()) << rate;
        p.connectAll();
        p.activate();
        lilv_instance_run(p.lilv(), 64);
        EXPECT_EQ(p.get("latency"), float(expectedLatency(rate))) << rate;
    }
    // Rates the effect cannot run at are refused at instantiation.
    for (double rate : {0.0, -44100.0, 100.0, 1.0e9, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        CInstance p(world_, rate);
        EXPECT_FALSE(p.ok()) << rate;
    }
}

// A program with curves of its own in every band, saved by one instance and
// restored into another, also through lilv's Turtle form of the state.
TEST_F(PluginHostTest, StateBringsBackProgramAndCurves) {
    ProgramChunk drawn = *factoryPreset(4);
    drawn.units[1] = 5;  // Bands
    for (int band = 0; band < kBandCount; ++band) {
        BandCurveRecord& c = drawn.curves[band];
        c.count = 4 + band;
        for (int i = 0; i < c.count; ++i) {
            c.x[i] = float(i) / float(c.count - 1);
            c.y[i] = std::sqrt(c.x[i]) * (0.6f + 0.08f * float(band));
        }
    }

    CInstance a(world_, kRate);
    a.connectAll();
    ASSERT_EQ(a.restoreProgram(&drawn, sizeof drawn, a.chunkType()), LV2_STATE_SUCCESS);
    const std::vector<std::uint8_t> saved = a.saveProgram();
    ASSERT_EQ(saved.size(), std::size_t(kProgramRecordSize));
    EXPECT_TRUE(sameCurves(chunkOf(saved), drawn));
    EXPECT_EQ(chunkOf(saved).units[1], 5.0f);

    // Through a host's session file: lilv saves port values and the chunk.
    LilvState* state = lilv_state_new_from_instance(
        world_.plugin(), a.lilv(), world_.urids().map(), nullptr, nullptr, nullptr, nullptr,
        // Port values are the host's business; this test looks at the chunk.
        [](const char*, void*, uint32_t*, uint32_t*) -> const void* { return nullptr; }, &a,
        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    ASSERT_NE(state, nullptr);
    char* text = lilv_state_to_string(world_.world(), world_.urids().map(), world_.urids().unmap(),
                                      state, "urn:test:session", nullptr);
    lilv_state_free(state);
    ASSERT_NE(text, nullptr);
    LilvState* loaded = lilv_state_new_from_string(world_.world(), world_.urids().map(), text);
    lilv_free(text);
    ASSERT_NE(loaded, nullptr);

    CInstance b(world_, kRate);
    b.connectAll();
    lilv_state_restore(loaded, b.lilv(), nullptr, nullptr, 0, world_.features());
    lilv_state_free(loaded);
    EXPECT_EQ(b.saveProgram(), saved);

    // Both sound the same from here on.
    a.activate();
    b.activate();
    a.set("Bands", 5);
    b.set("Bands", 5);
    const Stereo in = lv2test::testSignal(std::size_t(kRate), kRate);
    const Stereo outA = a.processFixed(in, 512), outB = b.processFixed(in, 1000);
    EXPECT_EQ(outA.left, outB.left);
    EXPECT_EQ(outA.right, outB.right);
}

// Each factory preset as a host loads it: port values and the state together.
TEST_F(PluginHostTest, EachPresetLoadsItsProgram) {
    LilvNode* presetClass = lilv_new_uri(world_.world(), LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world_.world(), "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* presets = lilv_plugin_get_related(world_.plugin(), presetClass);
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(lilv_nodes_size(presets), unsigned(kFactoryPresetCount));
    int found = 0;
    LILV_FOREACH(nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        lilv_world_load_resource(world_.world(), preset);
        LilvNodes* labels = lilv_world_find_nodes(world_.world(), preset, label, nullptr);
        ASSERT_NE(labels, nullptr);
        const std::string name = lilv_node_as_string(lilv_nodes_get_first(labels));
        lilv_nodes_free(labels);
        int number = 0;
        for (int n = 1; n <= kFactoryPresetCount; ++n)
            if (name == factoryPresetName(n)) number = n;
        ASSERT_NE(number, 0) << name;
        ++found;

        CInstance p(world_, kRate);
        p.connectAll();
        p.activate();
        LilvState* state = lilv_state_new_from_world(world_.world(), world_.urids().map(), preset);
        ASSERT_NE(state, nullptr) << name;
        lilv_state_restore(
            state, p.lilv(),
            [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t) {
                if (size == sizeof(float))
                    static_cast<CInstance*>(user)->set(symbol, *static_cast<const float*>(value));
            },
            &p, 0, world_.features());
        lilv_state_free(state);

        const ProgramChunk& expected = *factoryPreset(number);
        // The ports run once with the preset's values: they must not move the program.
        lilv_instance_run(p.lilv(), 256);
        const ProgramChunk got = chunkOf(p.saveProgram());
        EXPECT_TRUE(sameCurves(got, expected)) << name;
        for (int k = 0; k < 8; ++k) EXPECT_EQ(got.units[k], expected.units[k]) << name << " " << k;
        for (int k = 0; k < 7; ++k)
            EXPECT_NEAR(got.normalized[k], expected.normalized[k], 1e-6) << name << " " << k;
        EXPECT_EQ(p.get("Bands"), expected.units[1]) << name;
        EXPECT_EQ(p.get("Limiter"), expected.units[7]) << name;
    }
    EXPECT_EQ(found, kFactoryPresetCount);
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
}

TEST_F(PluginHostTest, PortsConnectedLateAndZeroFrameRunsDoNoHarm) {
    CInstance p(world_, kRate);
    ASSERT_TRUE(p.ok());
    lilv_instance_run(p.lilv(), 0);  // nothing connected, not activated
    p.activate();
    lilv_instance_run(p.lilv(), 300);  // still nothing connected
    lilv_instance_run(p.lilv(), 0);

    // Outputs only: the missing inputs count as silence.
    p.connect(2, p.audio(2));
    p.connect(3, p.audio(3));
    std::fill(p.audio(2), p.audio(2) + 4000, 1.0f);
    lilv_instance_run(p.lilv(), 4000);
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(p.audio(2)[i], 0.0f) << i;

    // The rest later; the sound comes through once the latency has passed.
    p.connectAll();
    const Stereo in = lv2test::testSignal(std::size_t(kRate), kRate);
    const Stereo out = p.processFixed(in, 333);
    double energy = 0;
    for (float v : out.left) {
        ASSERT_TRUE(std::isfinite(v));
        energy += std::fabs(v);
    }
    EXPECT_GT(energy, 10.0);
}

// A host may hand the same buffer in and out (the plugin does not say it
// cannot): the sound stays the same.
TEST_F(PluginHostTest, SharedInputAndOutputBuffersGiveTheSameSound) {
    const Stereo in = lv2test::testSignal(std::size_t(kRate), kRate);
    CInstance apart(world_, kRate);
    apart.connectAll();
    busySettings(apart);
    apart.activate();
    const Stereo expected = apart.processFixed(in, 700);

    CInstance shared(world_, kRate);
    shared.connectAll();
    shared.connect(2, shared.audio(0));
    shared.connect(3, shared.audio(1));
    busySettings(shared);
    shared.activate();
    Stereo out;
    for (std::size_t done = 0; done < in.frames(); done += 700) {
        const std::size_t n = std::min<std::size_t>(700, in.frames() - done);
        std::memcpy(shared.audio(0), &in.left[done], n * sizeof(float));
        std::memcpy(shared.audio(1), &in.right[done], n * sizeof(float));
        lilv_instance_run(shared.lilv(), std::uint32_t(n));
        out.left.insert(out.left.end(), shared.audio(0), shared.audio(0) + n);
        out.right.insert(out.right.end(), shared.audio(1), shared.audio(1) + n);
    }
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.right, expected.right);
}

// Control values a host should not send: refused when not a number, clamped
// otherwise, whole numbers where the port takes whole numbers.
TEST_F(PluginHostTest, OddControlValuesAreClampedOrIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* symbol;
        float sent;
        int slot;  // 0..6 normalised, 7.. units
        float expected;
    };
    const Case cases[] = {
        {"Gain", nan, 0, 0.5f},                                      // ignored: stays 0 dB
        {"Gain", 40.0f, 0, 1.0f},                                    // +12 dB
        {"BandGain2", -inf, 3, 0.5f},                                // ignored
        {"BandGain3", -99.0f, 4, 0.0f},                              // -12 dB
        {"Solo", 0.4f, 1, 1.0f},                                     // above 0 is on
        {"Solo", -3.0f, 1, 0.0f},       {"ActBand", 2.6f, 7, 3.0f},  // nearest whole number
        {"ActBand", 17.0f, 7, 4.0f},    {"Bands", 99.0f, 8, 5.0f},
        {"Bands", -2.0f, 8, 1.0f},      {"Border1", -5.0f, 9, 4.0f},  // 16 Hz
        {"Border2", 1.0e9f, 10, 16.0f}, {"Border3", nan, 11, 15.0f},  // ignored
        {"Type", 0.7f, 13, 1.0f},       {"Type", -1.0f, 13, 0.0f},
        {"Limiter", inf, 14, 0.0f},  // not a number: ignored, stays off
    };
    for (const Case& c : cases) {
        CInstance p(world_, kRate);
        p.connectAll();
        p.activate();
        p.set(c.symbol, c.sent);
        lilv_instance_run(p.lilv(), 1);
        const ProgramChunk got = chunkOf(p.saveProgram());
        const float value = c.slot < 7 ? got.normalized[c.slot] : got.units[c.slot - 7];
        EXPECT_NEAR(value, c.expected, 1e-5) << c.symbol << " = " << c.sent;
        const Stereo out = p.processFixed(lv2test::testSignal(4000, kRate), 4000);
        for (float v : out.left) ASSERT_TRUE(std::isfinite(v)) << c.symbol;
    }
}

// Restored state that is missing, short, long or of another type keeps the
// program; a whole chunk with nonsense in it is repaired by the effect.
TEST_F(PluginHostTest, BadStateKeepsOrRepairsTheProgram) {
    CInstance p(world_, kRate);
    p.connectAll();
    p.activate();
    ASSERT_EQ(p.restoreProgram(factoryPreset(2), kProgramChunkSize, p.chunkType()),
              LV2_STATE_SUCCESS);
    const std::vector<std::uint8_t> before = p.saveProgram();

    std::vector<std::uint8_t> bytes(4096, 0xA5);
    const LV2_URID otherType = world_.urids().id(LV2_ATOM__String);
    struct Case {
        const char* what;
        const void* data;
        std::size_t size;
        LV2_URID type;
    };
    const Case refused[] = {
        {"missing", nullptr, 0, p.chunkType()},
        {"short", bytes.data(), 100, p.chunkType()},
        {"one byte short", bytes.data(), kProgramChunkSize - 1, p.chunkType()},
        {"between the sizes", bytes.data(), kProgramChunkSize + 1, p.chunkType()},
        {"long", bytes.data(), bytes.size(), p.chunkType()},
        {"another type", factoryPreset(1), kProgramChunkSize, otherType},
    };
    for (const Case& c : refused) {
        EXPECT_NE(p.restoreProgram(c.data, c.size, c.type), LV2_STATE_SUCCESS) << c.what;
        EXPECT_EQ(p.saveProgram(), before) << c.what;
    }

    // Right size, wrong contents: NaN settings, point counts out of range,
    // coordinates outside 0..1.
    ProgramChunk broken = *factoryPreset(1);
    broken.normalized[0] = std::numeric_limits<float>::quiet_NaN();
    broken.units[1] = 50.0f;
    broken.curves[0].count = 1000;
    broken.curves[1].count = -3;
    broken.curves[2].y[1] = 7.0f;
    broken.curves[3].x[1] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(p.restoreProgram(&broken, sizeof broken, p.chunkType()), LV2_STATE_SUCCESS);
    const ProgramChunk got = chunkOf(p.saveProgram());
    EXPECT_NEAR(got.normalized[0], 0.5f, 1e-6);  // the default gain
    EXPECT_EQ(got.units[1], 5.0f);
    EXPECT_EQ(got.curves[0].count, 2);
    EXPECT_EQ(got.curves[1].count, 2);
    EXPECT_EQ(got.curves[2].y[1], 1.0f);
    EXPECT_EQ(got.curves[3].x[1], 0.0f);
    const Stereo out = p.processFixed(lv2test::testSignal(20000, kRate), 2048);
    for (float v : out.left) ASSERT_TRUE(std::isfinite(v));

    // Without urid:map there is no state to save or restore; nothing breaks.
    const LV2_Feature* none[] = {nullptr};
    CInstance bare(world_, kRate, none);
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare.saveProgram().empty());
    EXPECT_EQ(bare.restoreProgram(factoryPreset(1), kProgramChunkSize, 1),
              LV2_STATE_ERR_NO_FEATURE);
}

// What a host reads from the description through lilv: the latency by its
// property and by its designation, the bypass switch by its designation
// (appended after the latency, every earlier index unchanged), the stereo
// pairs, license, maintainer and version.
TEST_F(PluginHostTest, HostsFindTheLatencyTheBypassSwitchAndTheStereoPairs) {
    LilvWorld* w = world_.world();
    const LilvPlugin* plugin = world_.plugin();
    auto uri = [w](const char* text) { return lilv_new_uri(w, text); };
    LilvNode* reportsLatency = uri(LV2_CORE__reportsLatency);
    LilvNode* latencyDesignation = uri(LV2_CORE__latency);
    LilvNode* enabled = uri(LV2_CORE__enabled);
    LilvNode* input = uri(LV2_CORE__InputPort);
    LilvNode* output = uri(LV2_CORE__OutputPort);
    LilvNode* toggled = uri(LV2_CORE__toggled);
    LilvNode* group = uri(LV2_PORT_GROUPS__group);
    LilvNode* mainInput = uri(LV2_PORT_GROUPS__mainInput);
    LilvNode* mainOutput = uri(LV2_PORT_GROUPS__mainOutput);
    LilvNode* stereo = uri(LV2_PORT_GROUPS__StereoGroup);
    LilvNode* type = uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    LilvNode* designation = uri(LV2_CORE__designation);
    LilvNode* left = uri(LV2_PORT_GROUPS__left);
    LilvNode* right = uri(LV2_PORT_GROUPS__right);

    const std::uint32_t latency = world_.portIndex("latency");
    EXPECT_EQ(latency, 20u) << "the indices hosts and saved sessions know stay";
    EXPECT_TRUE(lilv_plugin_has_latency(plugin));
    EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin), latency);
    const LilvPort* latencyPort = lilv_plugin_get_port_by_index(plugin, latency);
    EXPECT_TRUE(lilv_port_has_property(plugin, latencyPort, reportsLatency));
    EXPECT_EQ(lilv_plugin_get_port_by_designation(plugin, output, latencyDesignation), latencyPort);

    const LilvPort* bypass = lilv_plugin_get_port_by_designation(plugin, input, enabled);
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(lilv_port_get_index(plugin, bypass), latency + 1);
    // After it the UI's two message ports, then two meter outputs per band.
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), latency + 4 + 2 * lv2port::kMeteredBands);
    EXPECT_EQ(world_.portIndex("control"), latency + 2);
    EXPECT_EQ(world_.portIndex("notify"), latency + 3);
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, bypass)), "enabled");
    EXPECT_TRUE(lilv_port_has_property(plugin, bypass, toggled));
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, bypass, &def, &min, &max);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(lilv_node_as_float(def), 1.0f) << "enabled unless the host bypasses";
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);

    LilvNodes* mainIns = lilv_plugin_get_value(plugin, mainInput);
    LilvNodes* mainOuts = lilv_plugin_get_value(plugin, mainOutput);
    ASSERT_EQ(lilv_nodes_size(mainIns), 1u);
    ASSERT_EQ(lilv_nodes_size(mainOuts), 1u);
    const LilvNode* groups[2] = {lilv_nodes_get_first(mainIns), lilv_nodes_get_first(mainOuts)};
    for (const LilvNode* g : groups)
        EXPECT_TRUE(lilv_world_ask(w, g, type, stereo)) << lilv_node_as_string(g);
    const struct {
        const char* symbol;
        int side;
        LilvNode* channel;
    } channels[] = {{"in_l", 0, left}, {"in_r", 0, right}, {"out_l", 1, left}, {"out_r", 1, right}};
    for (const auto& c : channels) {
        SCOPED_TRACE(c.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, world_.portIndex(c.symbol));
        LilvNode* portGroup = lilv_port_get(plugin, port, group);
        ASSERT_NE(portGroup, nullptr);
        EXPECT_TRUE(lilv_node_equals(portGroup, groups[c.side]));
        LilvNode* channel = lilv_port_get(plugin, port, designation);
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(lilv_node_equals(channel, c.channel));
        lilv_node_free(portGroup);
        lilv_node_free(channel);
    }
    lilv_nodes_free(mainIns);
    lilv_nodes_free(mainOuts);

    for (const char* property :
         {"http://usefulinc.com/ns/doap#license", "http://usefulinc.com/ns/doap#maintainer",
          LV2_CORE__minorVersion, LV2_CORE__microVersion}) {
        LilvNode* p = uri(property);
        LilvNodes* values = lilv_plugin_get_value(plugin, p);
        EXPECT_EQ(lilv_nodes_size(values), 1u) << property;
        lilv_nodes_free(values);
        lilv_node_free(p);
    }
    LilvNode* author = lilv_plugin_get_author_name(plugin);
    ASSERT_NE(author, nullptr);
    EXPECT_STREQ(lilv_node_as_string(author), "Compressor Demo developers");
    lilv_node_free(author);

    for (LilvNode* n : {reportsLatency, latencyDesignation, enabled, input, output, toggled, group,
                        mainInput, mainOutput, stereo, type, designation, left, right})
        lilv_node_free(n);
}

// Every band's meters are control outputs after the message ports, where the
// binary's layout has them, and follow the signal in that band: a tone lights
// its own band's level and leaves the far bands near the floor; bands the
// effect does not use read silence and no reduction.
TEST_F(PluginHostTest, EachBandsMeterPortsFollowTheSignalInThatBand) {
    const LilvPlugin* plugin = world_.plugin();
    LilvNode* output = lilv_new_uri(world_.world(), LV2_CORE__OutputPort);
    LilvNode* control = lilv_new_uri(world_.world(), LV2_CORE__ControlPort);
    const lv2port::PortLayout layout = lv2port::portLayout(kParamCurves);  // params 0 .. 14
    const std::vector<lv2port::ControlPort> meters = lv2port::readBandMeterPorts();
    ASSERT_EQ(meters.size(), std::size_t(2 * lv2port::kMeteredBands));
    for (int band = 0; band < lv2port::kMeteredBands; ++band) {
        for (bool reduction : {false, true}) {
            const lv2port::ControlPort& m = meters[std::size_t(2 * band + (reduction ? 1 : 0))];
            const std::string symbol =
                (reduction ? "BandReduction" : "BandLevel") + std::to_string(band + 1);
            SCOPED_TRACE(symbol);
            EXPECT_EQ(m.symbol, symbol);
            const std::uint32_t index = world_.portIndex(symbol.c_str());
            EXPECT_EQ(index, lv2port::bandMeterPortIndex(layout, band, reduction));
            EXPECT_EQ(index, 24u + 2u * std::uint32_t(band) + (reduction ? 1u : 0u));
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
            ASSERT_NE(port, nullptr);
            EXPECT_TRUE(lilv_port_is_a(plugin, port, output));
            EXPECT_TRUE(lilv_port_is_a(plugin, port, control));
        }
    }
    lilv_node_free(output);
    lilv_node_free(control);

    auto level = [](const CInstance& p, int band) {
        return p.get(("BandLevel" + std::to_string(band + 1)).c_str());
    };
    auto reduction = [](const CInstance& p, int band) {
        return p.get(("BandReduction" + std::to_string(band + 1)).c_str());
    };
    const struct {
        int bands;
        double frequency;
        int loud;  // the band the tone is in
    } cases[] = {{5, 60.0, 0}, {5, 2000.0, 2}, {5, 16000.0, 4}, {3, 60.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bands << " bands, " << c.frequency << " Hz");
        CInstance p(world_, kRate);
        ASSERT_TRUE(p.ok());
        p.connectAll();
        p.set("Bands", float(c.bands));
        p.set("Border1", 150.0f);
        p.set("Border2", 900.0f);
        p.set("Border3", 4000.0f);
        p.set("Border4", 11000.0f);
        p.activate();
        lilv_instance_run(p.lilv(), 0);
        for (int band = 0; band < lv2port::kMeteredBands; ++band)
            EXPECT_EQ(level(p, band), -90.0f) << "silence before the first block, band " << band;
        Stereo tone;
        const std::size_t frames = std::size_t(kRate / 2);
        tone.left.resize(frames);
        for (std::size_t i = 0; i < frames; ++i)
            tone.left[i] = float(0.5 * std::sin(2 * M_PI * c.frequency * double(i) / kRate));
        tone.right = tone.left;
        p.processFixed(tone, 512);
        // A -6 dBFS tone: its band near -6 dB, the far bands far below.
        EXPECT_GT(level(p, c.loud), -12.0f);
        EXPECT_LT(level(p, c.loud), 0.0f);
        for (int band = 0; band < c.bands; ++band) {
            EXPECT_GE(reduction(p, band), -24.0f) << band;
            EXPECT_LE(reduction(p, band), 60.0f) << band;
            if (std::abs(band - c.loud) >= 2) {
                EXPECT_LT(level(p, band), level(p, c.loud) - 30.0f) << "band " << band;
            }
        }
        for (int band = c.bands; band < lv2port::kMeteredBands; ++band) {
            EXPECT_EQ(level(p, band), -90.0f) << "unused band " << band;
            EXPECT_EQ(reduction(p, band), 0.0f) << "unused band " << band;
        }
    }
}

// The ports carry exactly what the effect publishes for its editor after the
// same blocks, reductions included: presets whose curves take off or add
// gain in band 1 read as the effect itself has it.
TEST_F(PluginHostTest, BandMeterPortsCarryWhatTheEffectPublishes) {
    const std::int32_t block = CEffectHost::blockFramesFor(kRate);
    Stereo tone;
    tone.left.resize(std::size_t(block) * 10);
    for (std::size_t i = 0; i < tone.left.size(); ++i)
        tone.left[i] = float(0.5 * std::sin(2 * M_PI * 60.0 * double(i) / kRate));
    tone.right = tone.left;
    for (int preset = 1; preset <= kFactoryPresetCount; ++preset) {
        SCOPED_TRACE(::testing::Message() << "preset " << preset);
        CInstance p(world_, kRate);
        ASSERT_TRUE(p.ok());
        p.connectAll();
        ASSERT_EQ(p.restoreProgram(factoryPreset(preset), kProgramChunkSize, p.chunkType()),
                  LV2_STATE_SUCCESS);
        CEffectHost host;
        ASSERT_TRUE(host.loadProgram(factoryPreset(preset), kProgramChunkSize));
        // The ports hold the preset's values, as a host loading it sets them.
        for (const lv2port::ControlPort& port : lv2port::readControlPorts())
            if (port.kind != lv2port::ControlKind::Meter)
                p.set(port.symbol.c_str(),
                      lv2port::effectToPort(port, host.parameterValue(port.parameter)));
        p.processFixed(tone, 512);

        host.prepare(kRate, block, 2);
        Stereo in = tone, out = tone;
        for (std::size_t at = 0; at < tone.frames(); at += std::size_t(block)) {
            float* inputs[2] = {&in.left[at], &in.right[at]};
            float* outputs[2] = {&out.left[at], &out.right[at]};
            host.process(inputs, outputs, block);
            host.takeMeter();
        }
        dsp::CBandMeterPublisher::Reading reading;
        ASSERT_TRUE(host.readBandMeters(reading));
        for (int band = 0; band < lv2port::kMeteredBands; ++band) {
            const bool used = band < reading.bands;
            const std::string n = std::to_string(band + 1);
            EXPECT_EQ(p.get(("BandLevel" + n).c_str()),
                      lv2port::bandLevelToPort(used ? reading.level[band] : 0.0f))
                << band;
            EXPECT_EQ(p.get(("BandReduction" + n).c_str()),
                      lv2port::bandGainToPort(used ? reading.gain[band] : 1.0f))
                << band;
        }
        EXPECT_GT(std::abs(p.get("BandReduction1")), 0.05f) << "the curves act on band 1";
    }
}

// The enabled port off plays the input delayed by the reported latency, as
// the demo's Bypass does: a switch either way crosses over within 10 ms, the
// outputs lying between the two sounds meanwhile, and the effect, which kept
// running, is back exactly.
TEST_F(PluginHostTest, TheEnabledPortBypassesTimeAlignedWithAShortCrossfade) {
    const std::uint32_t bypassAt = 30000, enableAt = 60000, block = 500;
    const std::size_t fade = std::size_t(0.010 * kRate) + 1;
    const Stereo in = lv2test::testSignal(90000, kRate);
    CInstance always(world_, kRate), switched(world_, kRate);
    for (CInstance* p : {&always, &switched}) {
        ASSERT_TRUE(p->ok());
        p->connectAll();
        busySettings(*p);
        p->activate();
    }
    const Stereo wet = always.processFixed(in, block);
    std::uint32_t done = 0;
    const Stereo out = switched.process(in, [&] {
        switched.set("enabled", done >= bypassAt && done < enableAt ? 0.0f : 1.0f);
        done += block;
        return block;
    });
    const std::int32_t latency = expectedLatency(kRate);
    auto dry = [&](const std::vector<float>& x, std::size_t i) {
        return i >= std::size_t(latency) ? x[i - std::size_t(latency)] : 0.0f;
    };
    const std::vector<float>* ins[2] = {&in.left, &in.right};
    const std::vector<float>* wets[2] = {&wet.left, &wet.right};
    const std::vector<float>* outs[2] = {&out.left, &out.right};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        for (std::size_t i = 0; i < in.frames(); ++i) {
            const float w = (*wets[c])[i], d = dry(*ins[c], i), o = (*outs[c])[i];
            const bool fadingOut = i >= bypassAt && i < bypassAt + fade;
            const bool fadingIn = i >= enableAt && i < enableAt + fade;
            if (fadingOut || fadingIn) {
                ASSERT_GE(o, std::min(w, d) - 1e-6f) << i;
                ASSERT_LE(o, std::max(w, d) + 1e-6f) << i;
            } else if (i >= bypassAt && i < enableAt) {
                ASSERT_EQ(o, d) << "bypassed: the input, delayed, at " << i;
            } else {
                ASSERT_EQ(o, w) << "enabled: the effect at " << i;
            }
        }
    }
    // A plugin that starts bypassed plays the delayed input from the first frame.
    CInstance bypassed(world_, kRate);
    bypassed.connectAll();
    bypassed.set("enabled", 0.0f);
    bypassed.activate();
    const Stereo quiet = bypassed.processFixed(in, 777);
    for (std::size_t i = 0; i < in.frames(); ++i) ASSERT_EQ(quiet.left[i], dry(in.left, i)) << i;
}

// Some hosts hand over feature entries they never filled: a null URI, a URI
// or an entry pointing at memory that is not there. They are skipped, the
// features after them still count, and a null extension URI finds nothing.
TEST_F(PluginHostTest, FeatureEntriesAHostLeftUnsetAreSkipped) {
    const long page = sysconf(_SC_PAGESIZE);
    void* nowhere = mmap(nullptr, std::size_t(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(nowhere, MAP_FAILED);
    int placeholder = 0;
    LV2_Feature unnamed{nullptr, &placeholder};
    LV2_Feature unreadableUri{static_cast<const char*>(nowhere), &placeholder};
    const auto* unreadableEntry = static_cast<const LV2_Feature*>(nowhere);
    const LV2_Feature* features[] = {
        &unnamed, &unreadableUri, unreadableEntry, world_.features()[0],
        &unnamed, &unreadableUri, nullptr};
    CInstance p(world_, kRate, features);
    ASSERT_TRUE(p.ok());
    p.connectAll();
    p.activate();
    EXPECT_EQ(p.saveProgram().size(), std::size_t(kProgramRecordSize)) << "urid:map was missed";
    EXPECT_EQ(lilv_instance_get_descriptor(p.lilv())->extension_data(nullptr), nullptr);
    const Stereo out = p.processFixed(lv2test::testSignal(4096, kRate), 512);
    for (float v : out.left) ASSERT_TRUE(std::isfinite(v));
    munmap(nowhere, std::size_t(page));
}

// A host with a worker gets the new band count built there, on its own
// thread; once built, the sound is that of a host without a worker.
TEST_F(PluginHostTest, BandCountChangesGoThroughTheWorker) {
    struct Worker {
        LilvInstance* instance = nullptr;
        std::vector<std::vector<std::uint8_t>> queue;
        void drain() {
            const auto* iface = static_cast<const LV2_Worker_Interface*>(
                lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
            for (auto& message : queue) {
                std::thread([&] {
                    iface->work(lilv_instance_get_handle(instance), nullptr, nullptr,
                                uint32_t(message.size()), message.data());
                }).join();
            }
            queue.clear();
        }
    } worker;
    LV2_Worker_Schedule schedule{&worker,
                                 [](LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
                                     auto* w = static_cast<Worker*>(h);
                                     const auto* b = static_cast<const std::uint8_t*>(data);
                                     w->queue.emplace_back(b, b + size);
                                     return LV2_WORKER_SUCCESS;
                                 }};
    LV2_Feature scheduleFeature{LV2_WORKER__schedule, &schedule};
    const LV2_Feature* features[] = {world_.features()[0], &scheduleFeature, nullptr};

    CInstance withWorker(world_, kRate, features);
    ASSERT_TRUE(withWorker.ok());
    worker.instance = withWorker.lilv();
    withWorker.connectAll();
    withWorker.activate();
    busySettings(withWorker);
    lilv_instance_run(withWorker.lilv(), 0);  // reads the controls, asks for the worker
    ASSERT_EQ(worker.queue.size(), 1u);
    EXPECT_EQ(chunkOf(withWorker.saveProgram()).units[1], 3.0f);  // not yet
    worker.drain();
    EXPECT_EQ(chunkOf(withWorker.saveProgram()).units[1], 5.0f);

    CInstance inline_(world_, kRate);
    inline_.connectAll();
    inline_.activate();
    busySettings(inline_);
    const Stereo in = lv2test::testSignal(std::size_t(kRate), kRate);
    EXPECT_EQ(withWorker.processFixed(in, 1764).left, inline_.processFixed(in, 1764).left);
    EXPECT_TRUE(worker.queue.empty());  // the same count again: no new work
}

}  // namespace

// The curves on the message ports: asked for, the plugin tells them; set, it
// takes them, tells them back, and keeps them in the saved state.
TEST_F(PluginHostTest, CurvesTravelAsPatchMessagesAndReachTheState) {
    CInstance plugin(world_, kRate);
    ASSERT_TRUE(plugin.ok());
    plugin.connectAll();
    plugin.activate();
    LV2_URID_Map map{&world_.urids(), [](LV2_URID_Map_Handle h, const char* uri) {
                         return static_cast<lv2test::CUridMap*>(h)->id(uri);
                     }};
    CurveMessageUris uris;
    uris.map(map);
    auto send = [&](bool set, const void* curves) {
        plugin.prepareMessages();
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map);
        lv2_atom_forge_set_buffer(&forge, plugin.messagesIn(), 8192);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
        lv2_atom_forge_frame_time(&forge, 0);
        if (set)
            forgeCurvesSet(forge, uris, curves);
        else
            forgeCurvesGet(forge, uris);
        lv2_atom_forge_pop(&forge, &frame);
        lilv_instance_run(plugin.lilv(), 64);
    };
    auto told = [&]() -> std::vector<std::uint8_t> {
        const LV2_Atom_Sequence* out = plugin.messagesOut();
        LV2_ATOM_SEQUENCE_FOREACH(out, event) {
            const void* curves = nullptr;
            if (readCurveMessage(uris, &event->body, event->body.size + sizeof(LV2_Atom),
                                 &curves) == CurveMessage::Set) {
                const auto* b = static_cast<const std::uint8_t*>(curves);
                return std::vector<std::uint8_t>(b, b + kCurveBlobSize);
            }
        }
        return {};
    };
    // Told once at the start (the curves are new to whoever listens), then
    // only when asked or changed.
    send(false, nullptr);
    CEffectHost reference;
    std::vector<std::uint8_t> flat(kCurveBlobSize);
    ASSERT_TRUE(reference.readCurves(flat.data()));
    EXPECT_EQ(told(), flat);
    send(false, nullptr);
    EXPECT_EQ(told(), flat);
    plugin.prepareMessages();
    lilv_instance_run(plugin.lilv(), 64);
    EXPECT_TRUE(told().empty());

    const auto* preset = reinterpret_cast<const std::uint8_t*>(factoryPreset(1)->curves);
    const std::vector<std::uint8_t> wanted(preset, preset + kCurveBlobSize);
    send(true, preset);
    EXPECT_EQ(told(), wanted);
    const std::vector<std::uint8_t> saved = plugin.saveProgram();
    ASSERT_EQ(saved.size(), std::size_t(kProgramRecordSize));
    EXPECT_EQ(0,
              std::memcmp(saved.data() + offsetof(ProgramChunk, curves), preset, kCurveBlobSize));

    // A restored state is told as well.
    const ProgramChunk* other = factoryPreset(2);
    plugin.prepareMessages();
    ASSERT_EQ(plugin.restoreProgram(other, sizeof *other, plugin.chunkType()), LV2_STATE_SUCCESS);
    lilv_instance_run(plugin.lilv(), 64);
    const auto* otherCurves = reinterpret_cast<const std::uint8_t*>(other->curves);
    EXPECT_EQ(told(), std::vector<std::uint8_t>(otherCurves, otherCurves + kCurveBlobSize));
}
