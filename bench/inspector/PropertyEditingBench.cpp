// What the property editing service adds to an interactive edit: each step of a 1,000-step drag
// through SetValueAtFrame (the current value read and compared, then the merging command pushed)
// against pushing the same merging command directly.

#include "commands/MergePropertyCmd.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/PropertyEditing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QUndoStack>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kesp::ui::common;
using namespace kesp::ledra;

// Steps in one drag, and so in one iteration; the item counts below rely on it to give a rate per
// step.
constexpr int DragSteps = 1000;

/// One composite shot with one asset layer, and its model.
struct Shot {
    // Builds from the inside out: the composition is in the project and the layer in the
    // composition before the document gets the project. The model is created and reset last, over
    // a finished shot.
    Shot()
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(250);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 250, true, true);
        layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
        composition->Layers().PushBack(layer);
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        model->Reset();
    }

    /// Ends the drag (the mouse release closes the merging) and empties the undo stack.
    void EndDrag()
    {
        // `sendEvent` delivers at once, passing the application's event filters on the way, so the
        // release has been handled before the stack is cleared. The widget only serves as the
        // receiver and is never shown.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &release);
        // Clearing drops the commands without undoing them. The layer keeps the drag's last value,
        // 29.5 (999 % 97 = 29), and the next drag starts from there with 0.5.
        document->CommandProcessor().UndoStack()->clear();
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<AssetLayer> layer;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    // A widget needs a running `QApplication`, so a `Shot` must be made inside a benchmark and not
    // as a static object.
    QWidget widget;
};

// Neighbouring steps always differ (step 96 gives 96.5, step 97 gives 0.5 again), so no step
// repeats the value before it and can be passed over as unchanged.
float StepValue(int step) { return static_cast<float>(step % 97) + 0.5f; }

void BM_SetValueAtFrameDrag(benchmark::State& state)
{
    Shot shot;
    const std::shared_ptr<TimelineModel> model = shot.model;
    // Converted to a pointer to the base class, the same type that the command benchmark wraps, so
    // both name the layer alike.
    const PropertyEditing::PropertyOwner owner = std::shared_ptr<AbstractLayer>(shot.layer);
    const QString label = QStringLiteral("Opacity");
    for (auto _ : state) {
        for (int step = 0; step < DragSteps; ++step)
            PropertyEditing::SetValueAtFrame(model, owner, "opacity", 400, PropertyValue(StepValue(step)), label);
        // Ending the drag is kept out of the time, but must happen on each round, or the next drag
        // would go on from this one's undo stack.
        state.PauseTiming();
        shot.EndDrag();
        state.ResumeTiming();
    }
    // Gives a rate per step: an iteration of 5 ms is 5 µs a step.
    state.SetItemsProcessed(state.iterations() * DragSteps);
}
BENCHMARK(BM_SetValueAtFrameDrag)->Unit(benchmark::kMillisecond);

void BM_MergePropertyCmdDrag(benchmark::State& state)
{
    Shot shot;
    const std::shared_ptr<CommonModel> model = shot.model;
    // `boost::any` remembers the exact type put in. Reading it back as a layer base pointer works
    // only if it was stored as one, hence the conversion first.
    const boost::any object = std::shared_ptr<AbstractLayer>(shot.layer);
    const QString label = QStringLiteral("Opacity");
    for (auto _ : state) {
        // Same property, label, number 400 and values as in the service's benchmark, so the
        // difference between the two times is what the service adds.
        for (int step = 0; step < DragSteps; ++step)
            CommonModel::Push(model,
                              new MergePropertyCmd(model, TypeAssetLayer, object, "opacity", label, 400,
                                                   PropertyValue(StepValue(step))));
        state.PauseTiming();
        shot.EndDrag();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * DragSteps);
}
BENCHMARK(BM_MergePropertyCmdDrag)->Unit(benchmark::kMillisecond);

} // namespace
