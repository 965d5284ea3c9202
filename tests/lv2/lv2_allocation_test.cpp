// run() allocates nothing: for any block size, for every control a host may
// move (a new band count goes to the worker), for NaN and 0-frame runs.
// Global operator new is replaced in this executable to count (tests/support);
// the plugin binary's allocations land here as well.
#include <gtest/gtest.h>
#include <lv2/worker/worker.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>

#include "tests/lv2/lv2_test_host.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(PluginAllocation, RunAllocatesNothing) {
    lv2test::CWorld world;
    ASSERT_NE(world.plugin(), nullptr);

    // A worker that only remembers how often it was asked (no allocation).
    int scheduled = 0;
    LV2_Worker_Schedule schedule{&scheduled,
                                 [](LV2_Worker_Schedule_Handle h, uint32_t, const void*) {
                                     ++*static_cast<int*>(h);
                                     return LV2_WORKER_SUCCESS;
                                 }};
    LV2_Feature scheduleFeature{LV2_WORKER__schedule, &schedule};
    const LV2_Feature* features[] = {world.features()[0], &scheduleFeature, nullptr};

    testalloc::counting = true;
    lv2test::CInstance p(world, 44100.0, features);
    testalloc::counting = false;
    ASSERT_TRUE(p.ok());
    ASSERT_GT(testalloc::allocations.load(), 0)
        << "the counter does not see the plugin's allocations";
    p.connectAll();
    p.activate();
    lilv_instance_run(p.lilv(), 8192);

    const lv2test::Stereo in = lv2test::testSignal(lv2test::kMaxBlock, 44100.0);
    std::memcpy(p.audio(0), in.left.data(), lv2test::kMaxBlock * sizeof(float));
    std::memcpy(p.audio(1), in.right.data(), lv2test::kMaxBlock * sizeof(float));
    std::mt19937 random(3);
    std::uniform_int_distribution<int> frames(0, 8192), pick(0, 7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    testalloc::allocations = 0;
    testalloc::counting = true;
    for (int i = 0; i < 400; ++i) {
        switch (pick(random)) {
            case 0: p.set("Gain", -12.0f + 24.0f * unit(random)); break;
            case 1: p.set("BandGain3", std::numeric_limits<float>::quiet_NaN()); break;
            case 2: p.set("Border2", 200.0f + 4000.0f * unit(random)); break;
            case 3: p.set("Type", unit(random) > 0.5f ? 1.0f : 0.0f); break;
            case 4: p.set("Solo", unit(random)); break;
            case 5: p.set("ActBand", 5.0f * unit(random)); break;
            case 6: p.set("Bands", 1.0f + 4.0f * unit(random)); break;
            default: p.set("Limiter", unit(random)); break;
        }
        lilv_instance_run(p.lilv(), std::uint32_t(frames(random)));
    }
    testalloc::counting = false;
    EXPECT_EQ(testalloc::allocations.load(), 0);
    EXPECT_GT(scheduled, 0);
}

}  // namespace
