// The time bar's message handler: 1,000 current-frame messages through it (the model read for
// each) against 1,000 direct SetPlayhead calls, and the same messages dispatched by the model.

#include "common/FieldChangeMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "timeline/TimebarGraphicsView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kesp::ui::common;

// Messages per benchmark iteration; each benchmark multiplies by it when reporting items, so the
// rates are per message.
constexpr int Messages = 1000;

// A fixed timeline of 1,000 frames at 25 fps in which only the playhead moves. The benchmarks
// write the playhead field directly, which notifies nobody, so each one decides how the view
// learns of the change.
class BarModel : public TimelineModel {
public:
    explicit BarModel(const std::shared_ptr<KespDocument>& document)
        : TimelineModel(ModelCompositeShot, document)
    {
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1000);
    }

    kesp::ledra::AudioVideoSettings Settings() const override { return settings; }
    int PlayheadFrame() const override { return playhead; }
    void SetPlayheadFrame(int frame, bool) override { playhead = frame; }
    int InPoint() const override { return 0; }
    void SetInPoint(int) override { }
    int OutPoint() const override { return 1000; }
    void SetOutPoint(int) override { }
    int PreviousEditPoint(int frame) const override { return frame; }
    int NextEditPoint(int frame) const override { return frame; }
    int TimeDisplayFormat() const override { return 1000; }
    void SetTimeDisplayFormat(int) override { }
    int ObjectPlayheadTime(const qvtl::QvID&) const override { return 0; }
    ObjectTimes ObjectTimeRange(const qvtl::QvID&) const override { return {}; }

    kesp::ledra::AudioVideoSettings settings;
    int playhead = 0;
};

// The view is declared after the document and the model, so it is destroyed before this struct
// lets go of them.
struct Bar {
    Bar()
    {
        model = std::make_shared<BarModel>(document);
        view.resize(800, view.height());
        view.SetModel(std::static_pointer_cast<TimelineModel>(model));
        // One message is filled here and reused for every send. No frame number is put in it, so
        // the new position has to come from the model.
        message.type = 1404;
        message.field = 2609;
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<BarModel> model;
    TimebarGraphicsView view;
    FieldChangeMsg message;
};

// Calls the view's handler itself, leaving out the model's dispatch.
void BM_PlayheadMessagesThroughTheHandler(benchmark::State& state)
{
    Bar bar;
    for (auto _ : state) {
        for (int i = 0; i < Messages; ++i) {
            // 37 shares no factor with 1000, so a pass visits each frame once: 0, 37, 74 and so
            // on, with 36 after 999. Two updates in a row never carry the same frame, even across
            // iterations, so none can be skipped as unchanged.
            bar.model->playhead = (i * 37) % 1000;
            bar.view.OnMessage(bar.message);
        }
    }
    state.SetItemsProcessed(state.iterations() * Messages);
}
BENCHMARK(BM_PlayheadMessagesThroughTheHandler)->Unit(benchmark::kMicrosecond);

// The baseline: the same frames in the same order, handed straight to the view without a message.
void BM_SetPlayheadDirectly(benchmark::State& state)
{
    Bar bar;
    for (auto _ : state) {
        for (int i = 0; i < Messages; ++i) {
            bar.model->playhead = (i * 37) % 1000;
            bar.view.SetPlayhead(bar.model->playhead);
        }
    }
    state.SetItemsProcessed(state.iterations() * Messages);
}
BENCHMARK(BM_SetPlayheadDirectly)->Unit(benchmark::kMicrosecond);

// Sends through the model instead of calling the view, so the difference from the handler
// benchmark is the cost of dispatch.
void BM_PlayheadMessagesDispatchedByTheModel(benchmark::State& state)
{
    Bar bar;
    for (auto _ : state) {
        for (int i = 0; i < Messages; ++i) {
            bar.model->playhead = (i * 37) % 1000;
            bar.model->Notify(bar.message);
        }
    }
    state.SetItemsProcessed(state.iterations() * Messages);
}
BENCHMARK(BM_PlayheadMessagesDispatchedByTheModel)->Unit(benchmark::kMicrosecond);

} // namespace
