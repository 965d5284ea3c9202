// Controls changed while a tone plays through the plugin in a lilv host: the
// band count (built by the worker when there is one), the mode and a border
// never leave a gap or a dip, with no worker, with a worker that answers
// between two runs, and with a worker thread that runs beside a host going
// faster than real time.
#include <gtest/gtest.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/lv2/lv2_test_host.h"

namespace {

using lv2test::CInstance;
using lv2test::CWorld;

constexpr double kRate = 44100.0;
constexpr std::uint32_t kHostBlock = 512;

enum class WorkerKind { kNone, kBetweenRuns, kThread };

// The host's side of the worker extension: messages are queued by
// schedule_work and handed to the plugin's work() either after the run that
// queued them or by a thread of their own, at once.
class CWorker {
public:
    explicit CWorker(WorkerKind kind) : kind_(kind) {
        schedule_.handle = this;
        schedule_.schedule_work = [](LV2_Worker_Schedule_Handle h, uint32_t size,
                                     const void* data) {
            static_cast<CWorker*>(h)->push(size, data);
            return LV2_WORKER_SUCCESS;
        };
        feature_ = {LV2_WORKER__schedule, &schedule_};
    }
    ~CWorker() { stop(); }
    // Ends the worker thread; call it before the instance goes away.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    const LV2_Feature* feature() { return &feature_; }

    void start(LilvInstance* instance) {
        instance_ = instance;
        iface_ = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
        if (kind_ == WorkerKind::kThread) thread_ = std::thread([this] { loop(); });
    }
    // After a run: the between-runs worker does its work now.
    void afterRun() {
        if (kind_ != WorkerKind::kBetweenRuns) return;
        std::deque<std::vector<std::uint8_t>> work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work.swap(queue_);
        }
        for (auto& m : work) doWork(m);
    }
    // Every message handed over has been worked on.
    bool idle() const { return done_.load() == pushed_.load(); }

private:
    void push(uint32_t size, const void* data) {
        const auto* b = static_cast<const std::uint8_t*>(data);
        pushed_.fetch_add(1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.emplace_back(b, b + size);
        }
        wake_.notify_all();
    }
    void doWork(std::vector<std::uint8_t>& m) {
        iface_->work(lilv_instance_get_handle(instance_), nullptr, nullptr, uint32_t(m.size()),
                     m.data());
        done_.fetch_add(1);
    }
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            std::vector<std::uint8_t> m = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            doWork(m);
            lock.lock();
        }
    }

    WorkerKind kind_;
    LV2_Worker_Schedule schedule_{};
    LV2_Feature feature_{};
    LilvInstance* instance_ = nullptr;
    const LV2_Worker_Interface* iface_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::vector<std::uint8_t>> queue_;
    bool stop_ = false;
    std::atomic<int> pushed_{0};
    std::atomic<int> done_{0};
    std::thread thread_;
};

struct Control {
    const char* symbol;
    float value;
};

float tone(std::size_t t) {
    return 0.25f * float(std::sin(2.0 * M_PI * 330.0 * double(t) / kRate));
}

// A 330 Hz tone through the plugin, `before` set from the start and `after`
// from frame `at` on; the left output and the latency the plugin reports.
// The host never waits for the worker: it runs on, faster than real time,
// until the worker is done and the change has had 1.5 s to be heard.
std::vector<float> run(CWorld& world, WorkerKind kind, const std::vector<Control>& before,
                       const std::vector<Control>& after, std::size_t at, std::size_t frames,
                       std::size_t& latency) {
    CWorker worker(kind);
    const LV2_Feature* features[] = {world.features()[0], world.features()[1],
                                     kind == WorkerKind::kNone ? nullptr : worker.feature(),
                                     nullptr};
    CInstance p(world, kRate, features);
    EXPECT_TRUE(p.ok());
    if (!p.ok()) return {};
    worker.start(p.lilv());
    p.connectAll();
    p.activate();
    for (const Control& c : before) p.set(c.symbol, c.value);
    lilv_instance_run(p.lilv(), 0);
    worker.afterRun();
    std::vector<float> out;
    out.reserve(frames);
    bool changed = false;
    std::size_t settled = 0;  // frames run since the worker was last seen busy
    for (std::size_t done = 0; done < frames || settled < 130 * kHostBlock; done += kHostBlock) {
        settled = worker.idle() ? settled + kHostBlock : 0;
        if (!changed && done >= at) {
            for (const Control& c : after) p.set(c.symbol, c.value);
            changed = true;
        }
        for (std::uint32_t i = 0; i < kHostBlock; ++i) {
            const float x = tone(done + i);
            p.audio(0)[i] = x;
            p.audio(1)[i] = x;
        }
        lilv_instance_run(p.lilv(), kHostBlock);
        worker.afterRun();
        out.insert(out.end(), p.audio(2), p.audio(2) + kHostBlock);
    }
    latency = std::size_t(p.get("latency"));
    worker.stop();
    return out;
}

double rmsDb(const std::vector<float>& x, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += double(x[i]) * x[i];
    return 10.0 * std::log10(sum / double(count) + 1e-30);
}

TEST(PluginChanges, ControlChangesLeaveNoGapWithOrWithoutAWorker) {
    CWorld world;
    ASSERT_NE(world.plugin(), nullptr) << "bundle not found";
    const struct {
        const char* name;
        std::vector<Control> before, after;
    } cases[] = {
        {"Bands 3 to 5", {{"Bands", 3}}, {{"Bands", 5}}},
        {"Bands 5 to 2", {{"Bands", 5}}, {{"Bands", 2}}},
        {"Type Classic", {{"Bands", 4}}, {{"Type", 0}}},
        {"Type Complex", {{"Bands", 2}, {"Type", 0}}, {{"Type", 1}}},
        {"Border2 and Bands", {{"Bands", 3}}, {{"Border2", 2000}, {"Bands", 4}}},
    };
    const struct {
        const char* name;
        WorkerKind kind;
    } workers[] = {{"no worker", WorkerKind::kNone},
                   {"worker between runs", WorkerKind::kBetweenRuns},
                   {"worker thread", WorkerKind::kThread}};
    const std::size_t at = 172 * kHostBlock, frames = 345 * kHostBlock;  // 2 s, 4 s
    for (const auto& w : workers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ": " + c.name);
            std::size_t latency = 0;
            const std::vector<float> out =
                run(world, w.kind, c.before, c.after, at, frames, latency);
            ASSERT_GE(out.size(), frames);
            // The curves are flat: every path gives the input delayed by the
            // latency, so anything else is a gap, a dip or unprocessed audio.
            double worst = 0.0;
            for (std::size_t i = at - 4096; i < out.size(); ++i)
                worst = std::max(worst, std::fabs(double(out[i]) - tone(i - latency)));
            EXPECT_LT(worst, 1e-4);
            std::size_t best = 0, zeros = 0;
            for (std::size_t i = at; i < out.size(); ++i) {
                zeros = out[i] == 0.0f ? zeros + 1 : 0;
                best = std::max(best, zeros);
            }
            EXPECT_LE(best, 1u);  // one exact zero is a zero crossing, more a gap
            const double before = rmsDb(out, at - 8192, 8192);
            const double after = rmsDb(out, out.size() - 8192, 8192);
            double quietest = 1e9;
            for (std::size_t i = at - 8192; i + 256 <= out.size(); i += 64)
                quietest = std::min(quietest, rmsDb(out, i, 256));
            EXPECT_GT(quietest, std::min(before, after) - 3.0);
        }
    }
}

}  // namespace
