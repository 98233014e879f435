/*
 * Compares two ways for observers to take a property change: reading the sender's message by
 * reference, or storing a copy of it. Both cases call plain std::function observers in a loop,
 * without a model, so the gap between them is mainly the cost of copying and storing. The message
 * is built anew for each round of 50 calls, and that cost is part of both timings.
 */
#include "common/PropertyChangeMsg.h"

#include <benchmark/benchmark.h>

#include <boost/any.hpp>

#include <functional>
#include <memory>
#include <vector>

using namespace kesp::ui::common;

namespace {

constexpr int kMessages = 100000;
constexpr int kObservers = 50;

/// The delivery of a model: each observer gets the sender's message by reference.
void BM_PropertyChangeToObservers(benchmark::State& state)
{
    size_t seen = 0;
    std::vector<std::function<void(const Message&)>> observers;
    for (int i = 0; i < kObservers; ++i)
        observers.emplace_back([&seen](const Message& message) {
            // The type check has to come before the downcast. "transform.position" has 18
            // characters, so one pass over all messages adds 100,000 * 50 * 18 = 90,000,000 to
            // seen.
            if (message.Type() == MsgPropertyChange)
                seen += static_cast<const PropertyChangeMsg&>(message).property.size();
        });
    const boost::any object = std::make_shared<int>(0);
    const qvtl::QvID id;

    for (auto _ : state) {
        for (int m = 0; m < kMessages; ++m) {
            PropertyChangeMsg message;
            message.type = 1500;
            message.id = id;
            message.object = object;
            message.property = "transform.position";
            for (const auto& observer : observers)
                observer(message);
        }
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * kMessages * kObservers);
}
BENCHMARK(BM_PropertyChangeToObservers)->Unit(benchmark::kMillisecond);

/// The same delivery where every observer keeps a copy of the message, as a change collector does.
void BM_PropertyChangeToCopyingObservers(benchmark::State& state)
{
    std::vector<std::vector<PropertyChangeMsg>> kept(kObservers);
    std::vector<std::function<void(const Message&)>> observers;
    // The index is captured by value because each observer needs its own list; a reference would
    // dangle once the loop ends.
    for (int i = 0; i < kObservers; ++i)
        observers.emplace_back(
            [&kept, i](const Message& message) { kept[i].push_back(static_cast<const PropertyChangeMsg&>(message)); });
    const boost::any object = std::make_shared<int>(0);
    const qvtl::QvID id;

    for (auto _ : state) {
        for (int m = 0; m < kMessages; ++m) {
            PropertyChangeMsg message;
            message.type = 1500;
            message.id = id;
            message.object = object;
            message.property = "transform.position";
            for (const auto& observer : observers)
                observer(message);
        }
        state.PauseTiming();
        // One pass leaves 5,000,000 copies, dropped here off the clock. clear() keeps the
        // capacity, so only the first pass pays for growing the lists.
        for (auto& list : kept)
            list.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages * kObservers);
}
BENCHMARK(BM_PropertyChangeToCopyingObservers)->Unit(benchmark::kMillisecond);

} // namespace
