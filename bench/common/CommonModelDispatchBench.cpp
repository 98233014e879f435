/*
 * Times a single Notify on one of ten models that share a document. The handlers only bump a
 * counter, so the time is nearly all dispatch. Models and observers are set up once, before the
 * timed loop, and stay attached throughout.
 */
#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/application/KespDocument.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

using namespace kesp::ui::common;

namespace {

class CountingModel : public CommonModel {
public:
    explicit CountingModel(const std::shared_ptr<KespDocument>& document)
        : CommonModel(ModelMediaBin, document)
    {
    }
    long long received = 0;

protected:
    void OnBroadcastMessage(const Message&) override { ++received; }
};

class CountingObserver : public ModelObserverAdaptor<CountingModel> {
public:
    void OnMessage(const Message&) override { ++received; }
    long long received = 0;
};

// One field change delivered to 20 observers of its model and broadcast to 9 other models.
void BM_NotifyObserversAndBroadcast(benchmark::State& state)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    auto document = std::make_shared<KespDocument>();
    std::vector<std::shared_ptr<CountingModel>> models;
    for (int i = 0; i < 10; ++i)
        models.push_back(std::make_shared<CountingModel>(document));
    // Sized up front, so no observer changes its address after SetModel has attached it to the
    // model.
    std::vector<CountingObserver> observers(20);
    for (auto& observer : observers)
        observer.SetModel(models.front());

    for (auto _ : state) {
        FieldChangeMsg message;
        message.field = 2609;
        models.front()->Notify(message);
    }
    // One item is one Notify call with its whole fan-out, not one delivery.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NotifyObserversAndBroadcast);

} // namespace
