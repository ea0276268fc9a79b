#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRSignal.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The layer's signal transport on the main loop: asynchronous signals posted to 60 subscribing components
// (throughput when a batch is posted and delivered, and the latency from a post on another thread to the
// last of the 60 handlers while the main loop waits for work), and one state change of the state machine
// reaching 15 components. The reference, in the same run, is the platform notification centre's plain
// synchronous post of a notification to the same number of observers: what delivery costs without the
// signal object, the hop through the main loop and the handler lookup.

namespace {

using Clock = std::chrono::steady_clock;

constexpr int mscSubscribers = 60;
constexpr int mscStateHandlers = 15;
constexpr int mscBatch = 1000;

class ZQRBenchTickSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRBenchTickSignal";
    explicit ZQRBenchTickSignal(Clock::time_point posted) : ZQRSignal(mscClassName), mPosted(posted) {}
    Clock::time_point mPosted;
};

// Counts what it hears; the last subscriber of a tick notes its latency.
class ZQRBenchComponent : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRBenchComponent";
    ZQRBenchComponent(ZQRMapView* mapView, const nlohmann::json& element)
        : ZQRComponent(mapView, element), mLast(element.value("last", false))
    {}
    std::string_view getClassName() const override { return mscClassName; }

    void handleBenchTick(const ZQRBenchTickSignal& signal)
    {
        ++msHandled;
        if (mLast)
            msLatency = Clock::now() - signal.mPosted;
    }
    void handleState(const ZQRStateSignal&) { ++msHandled; }

    static inline std::atomic<long> msHandled{0};
    static inline Clock::duration msLatency{};
    bool mLast;
};

void registerBenchClasses()
{
    static const bool registered = [] {
        ZQRComponentRegistry::shared()
            .add<ZQRBenchComponent>()
            .handles(&ZQRBenchComponent::handleBenchTick)
            .handles(&ZQRBenchComponent::handleState);
        return true;
    }();
    (void)registered;
}

// A machine whose components are `count` bench components handling `signal`, and that goes from map to
// route and back on "Go".
std::unique_ptr<ZQRStateMachine> makeMachine(ZQRMapView& view, int count, const std::string& signal)
{
    registerBenchClasses();
    nlohmann::json components = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        components.push_back({{"class", "ZQRBenchComponent"},
                              {"id", std::to_string(i)},
                              {"last", i == count - 1},
                              {"handles", {{{"signal", signal}}}}});
    nlohmann::json description = {{"machine",
                                   {{"initialState", "map"},
                                    {"transitions",
                                     {{"map", {{{"signal", "Go"}, {"newState", "route"}}}},
                                      {"route", {{{"signal", "Go"}, {"newState", "map"}}}}}}}},
                                  {"components", components}};
    return std::make_unique<ZQRStateMachine>(&view, description);
}

class ZQRGoSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRGoSignal";
    ZQRGoSignal() : ZQRSignal(mscClassName) {}
};

void asyncSignalsTo60(benchmark::State& state)
{
    ZQRMapView view{ZQRMapView::WithoutLoad{}};
    auto machine = makeMachine(view, mscSubscribers, "BenchTick");
    ZQRBenchComponent::msHandled = 0;
    for (auto _ : state) {
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < mscBatch; ++i)
            ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRBenchTickSignal>(now),
                                                                   &view);
        platform::RunLoop::main().runUntilIdle();
    }
    if (ZQRBenchComponent::msHandled != long(state.iterations()) * mscBatch * mscSubscribers)
        state.SkipWithError("handlers missed signals");
    state.SetItemsProcessed(state.iterations() * mscBatch);
}

// The reference: one notification posted synchronously to 60 observers of the platform centre.
void platformPostTo60(benchmark::State& state)
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    int owners[mscSubscribers];
    long handled = 0;
    int sender = 0;
    for (int& owner : owners)
        center.addObserver(&owner, "BenchPlain", &sender,
                           [&handled](const platform::Notification&) { ++handled; });
    for (auto _ : state) {
        for (int i = 0; i < mscBatch; ++i)
            center.post("BenchPlain", &sender);
    }
    for (int& owner : owners)
        center.removeObserver(&owner);
    if (handled != long(state.iterations()) * mscBatch * mscSubscribers)
        state.SkipWithError("observers missed notifications");
    state.SetItemsProcessed(state.iterations() * mscBatch);
}

// From a post on another thread to the last of the 60 handlers, while the main loop sleeps between signals.
void asyncLatencyFromAnotherThread(benchmark::State& state)
{
    ZQRMapView view{ZQRMapView::WithoutLoad{}};
    auto machine = makeMachine(view, mscSubscribers, "BenchTick");
    constexpr int mscRoundTrips = 2000;
    std::vector<double> microseconds;
    for (auto _ : state) {
        microseconds.clear();
        std::mutex mutex;
        std::condition_variable delivered;
        long seen = 0;
        std::atomic<bool> finished{false};
        ZQRBenchComponent::msHandled = 0;
        std::thread poster([&] {
            for (int i = 0; i < mscRoundTrips; ++i) {
                ZQRNotificationCenter::postAsyncNotificationWithSignal(
                    std::make_shared<ZQRBenchTickSignal>(Clock::now()), &view);
                // The next one only when this one has arrived: the loop is idle at each post.
                std::unique_lock<std::mutex> lock(mutex);
                delivered.wait(lock, [&] { return seen > i; });
            }
            finished = true;
            platform::RunLoop::main().post([] {});
        });
        platform::RunLoop::main().runUntil(
            [&] {
                if (ZQRBenchComponent::msHandled >= (seen + 1) * mscSubscribers) {
                    microseconds.push_back(
                        std::chrono::duration<double, std::micro>(ZQRBenchComponent::msLatency).count());
                    std::lock_guard<std::mutex> lock(mutex);
                    ++seen;
                    delivered.notify_one();
                }
                return finished.load();
            },
            std::chrono::seconds(60));
        poster.join();
    }
    std::sort(microseconds.begin(), microseconds.end());
    if (microseconds.empty())
        return;
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
    state.counters["max_us"] = microseconds.back();
}

// One state change: "Go" posted asynchronously, the machine's transition, its state signal to 15 handlers.
void stateChangeTo15(benchmark::State& state)
{
    ZQRMapView view{ZQRMapView::WithoutLoad{}};
    auto machine = makeMachine(view, mscStateHandlers, "State");
    ZQRBenchComponent::msHandled = 0;
    for (auto _ : state) {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRGoSignal>(), &view);
        platform::RunLoop::main().runUntilIdle();
    }
    if (ZQRBenchComponent::msHandled != long(state.iterations()) * mscStateHandlers)
        state.SkipWithError("handlers missed state changes");
    state.SetItemsProcessed(state.iterations());
}

// The reference for a state change: two plain notifications, the trigger to the machine's one observer and
// the state to 15.
void platformStateChangeTo15(benchmark::State& state)
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    int machine = 0;
    int owners[mscStateHandlers];
    int sender = 0;
    long handled = 0;
    center.addObserver(&machine, "BenchGo", &sender,
                       [&](const platform::Notification&) { center.post("BenchState", &sender); });
    for (int& owner : owners)
        center.addObserver(&owner, "BenchState", &sender,
                           [&handled](const platform::Notification&) { ++handled; });
    for (auto _ : state)
        center.post("BenchGo", &sender);
    center.removeObserver(&machine);
    for (int& owner : owners)
        center.removeObserver(&owner);
    state.SetItemsProcessed(state.iterations());
}

// The console table, then per-signal figures and the ratios to the plain posts. Each time is the best of its
// repetitions: on a shared machine the other processes only ever add time.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            // Every timed benchmark here reports in microseconds.
            const double microseconds = run.GetAdjustedRealTime();
            const auto known = mMicroseconds.find(name);
            if (known == mMicroseconds.end() || microseconds < known->second)
                mMicroseconds[name] = microseconds;
            for (const auto& [counter, value] : run.counters)
                mCounters[name + "." + counter] = value;
        }
    }

    void printComparison() const
    {
        const auto find = [](const std::map<std::string, double>& values, const std::string& name) {
            const auto found = values.find(name);
            return found == values.end() ? 0.0 : found->second;
        };
        // Nanoseconds per signal of a batch; microseconds per state change.
        const double async = find(mMicroseconds, "asyncSignalsTo60") * 1e3 / mscBatch;
        const double plain = find(mMicroseconds, "platformPostTo60") * 1e3 / mscBatch;
        const double state = find(mMicroseconds, "stateChangeTo15");
        const double plainState = find(mMicroseconds, "platformStateChangeTo15");
        std::printf(
            "\nasynchronous signal to %d components: %.0f ns per signal (%.1f ns per handler, %.2f M signals/s); "
            "plain platform post to %d observers: %.0f ns; signal / plain %.2f\n",
            mscSubscribers, async, async / mscSubscribers, async > 0 ? 1e3 / async : 0.0, mscSubscribers, plain,
            plain > 0 ? async / plain : 0.0);
        std::printf(
            "latency from a post on another thread to the last of %d handlers: median %.1f us, p99 %.1f us, "
            "max %.1f us\n",
            mscSubscribers, find(mCounters, "asyncLatencyFromAnotherThread.median_us"),
            find(mCounters, "asyncLatencyFromAnotherThread.p99_us"),
            find(mCounters, "asyncLatencyFromAnotherThread.max_us"));
        std::printf(
            "state change reaching %d components: %.2f us; plain platform posts (trigger, state): %.2f us; "
            "ratio %.2f\n",
            mscStateHandlers, state, plainState, plainState > 0 ? state / plainState : 0.0);
    }

private:
    std::map<std::string, double> mMicroseconds;
    std::map<std::string, double> mCounters;
};

} // namespace

BENCHMARK(asyncSignalsTo60)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(platformPostTo60)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(asyncLatencyFromAnotherThread)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1);
BENCHMARK(stateChangeTo15)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(platformStateChangeTo15)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}
