// The band meters' hand-over under load, meant for ThreadSanitizer: the
// audio thread processes blocks and publishes after each while readers copy
// the readings as fast as they can, and a third thread changes the band
// count. Every reading a reader gets must be whole: written in one go, so
// all its values belong to the same publication.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "dsp/band_meter_publisher.h"
#include "dsp/dynamics_engine.h"
#include "tests/support/engine_test_support.h"

namespace {

using dsp::CBandMeterPublisher;
using enginetest::Buffers;
using enginetest::CTestParams;

TEST(BandMeterStress, ReadersOnlyEverSeeWholeReadings) {
    // A writer whose every value encodes the publication it belongs to.
    CBandMeterPublisher meters;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint32_t n = 1; n <= 200000; ++n) {
            CBandMeterPublisher::Reading r;
            r.bands = int(n % 5) + 1;
            for (int b = 0; b < CBandMeterPublisher::kMaxBands; ++b) {
                r.level[b] = float(n) + float(b) * 0.125f;
                r.gain[b] = -float(n);
            }
            meters.publish(r);
        }
        done = true;
    });
    std::vector<std::thread> readers;
    std::atomic<long> seen{0}, torn{0};
    for (int t = 0; t < 2; ++t) {
        readers.emplace_back([&] {
            uint32_t last = 0;
            while (!done) {
                CBandMeterPublisher::Reading r;
                if (!meters.read(r)) continue;
                ++seen;
                const float n = -r.gain[0];
                bool whole = r.sequence >= last && r.bands == int(uint32_t(n) % 5) + 1;
                for (int b = 0; b < CBandMeterPublisher::kMaxBands; ++b)
                    whole = whole && r.level[b] == n + float(b) * 0.125f && r.gain[b] == -n;
                if (!whole) ++torn;
                last = r.sequence;
            }
        });
    }
    writer.join();
    for (std::thread& r : readers) r.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(seen.load(), 0);
}

TEST(BandMeterStress, TheEnginePublishesWhileItsBandsAreRebuilt) {
    const int block = 256;
    dsp::CDynamicsEngine e(block, 2, 48000.0, 2);
    CTestParams p;
    e.resume();
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    e.applyParameters(&p);
    CBandMeterPublisher meters;
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 0; !done; ++i) {
            p.set(kParamBands, static_cast<float>(i % 5 + 1));
            e.rebuildBands(&p, dsp::EngineValue::kBandCount);
            std::this_thread::yield();
        }
    });
    std::atomic<long> readings{0};
    std::thread reader([&] {
        while (!done) {
            CBandMeterPublisher::Reading r;
            if (!meters.read(r)) continue;
            ++readings;
            ASSERT_GE(r.bands, 1);
            ASSERT_LE(r.bands, 5);
            for (int b = 0; b < r.bands; ++b) {
                ASSERT_TRUE(std::isfinite(r.level[b]) && r.level[b] >= 0.0f);
                ASSERT_TRUE(std::isfinite(r.gain[b]) && r.gain[b] > 0.0f);
            }
        }
    });
    Buffers in(2, block), out(2, block);
    long t = 0;
    for (int n = 0; n < 4000; ++n) {
        const double hz = 100.0 + double(n % 7) * 1500.0;
        for (int i = 0; i < block; ++i, ++t)
            for (int c = 0; c < 2; ++c)
                in.at(c, static_cast<std::size_t>(i)) =
                    0.5f * float(std::sin(2.0 * M_PI * hz * double(t) / 48000.0));
        if (p.suspendCount() == 0) e.applyParameters(&p);
        e.process(in.cp(), out.p(), block, 0);
        e.updateMeter(&p, &meters);
    }
    done = true;
    changer.join();
    reader.join();
    EXPECT_GT(readings.load(), 0);
}

}  // namespace
