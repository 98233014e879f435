// One move of a star drag on a layer that already holds N masks (N = 5, 50, 500), with the mask
// tool's controls built for the layer, against one move of a layer drag on the same layer (one
// merged position edit pushed through the model) - goal: at most 2x the layer move, and a move
// that does not grow with the masks the drag leaves alone; the growth is printed.
#include "ViewerBench.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxies.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/masks/MaskShapeGenerator.h"
#include "viewer/tools/EditingToolModes.h"

#include "bench/support/GrowthTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace kesp::ui::viewer;
using Point2 = qvtl::matl::QvPoint<2, float>;
namespace common = kesp::ui::common;

namespace {

volatile int g_sink = 0;

struct LayerWithMasks : BenchLayerScene {
    explicit LayerWithMasks(int masks)
    {
        using namespace kesp::ledra;
        for (int i = 0; i < masks; ++i) {
            auto other = Mask::Create(layer->ID(), L"Mask");
            const float x = static_cast<float>(i % 40) * 20.0f - 400.0f, y = static_cast<float>(i / 40) * 20.0f;
            for (const Point2& p : {Point2{x, y}, Point2{x + 10, y}, Point2{x + 10, y + 10}, Point2{x, y + 10}})
                other->Path()->Points().PushBack(PathPoint::Create(other->Path()->ID(), p));
            other->Path()->SetClosed(true);
            layer->Masks().PushBack(other);
        }
        drawn = Mask::Create(layer->ID(), L"Star");
        layer->Masks().PushBack(drawn);
        Show();
        manager->SetControlTypes(MaskToolControlTypes(1));
        manager->CreateControlForObject(1500, boost::any(std::static_pointer_cast<AbstractLayer>(layer)), layer->ID());
        // The drawn mask alone selected, as the shape tool leaves it: its layer shows its controls.
        QHash<int, QList<qvtl::QvID>> selection;
        selection[1600] << drawn->ID();
        common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }

    std::shared_ptr<kesp::ledra::Mask> drawn;
};

void BM_StarDragOnALayerWithMasks(benchmark::State& state)
{
    bool met = true;
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({5, 50, 500}, [&](zdbench::GrowthRow& row) {
            LayerWithMasks scene(row.size);
            auto star = std::make_shared<MaskStarShapeGenerator>(scene.proxy);
            star->SetMask(scene.drawn);
            star->Params().points = 5;
            qvtl::matl::QvMatrix<4, 4, float> target;
            star->Initialize(false, target, 1800, 1000);
            star->Drag().pressPoint = {960, 540};
            float radius = 100.0f;
            star->Drag().currentPoint = {960 + radius, 540};
            star->Generate();
            row.measured = zdbench::MedianMs(31, [&] {
                radius += 0.5f;
                star->Drag().currentPoint = {960 + radius, 540};
                g_sink = g_sink + (star->Generate() ? 1 : 0);
            });
            // The layer drag's move: one merged position edit of the layer, posted to the controls.
            float x = 0.0f;
            const boost::any held = std::static_pointer_cast<kesp::ledra::AbstractLayer>(scene.layer);
            row.bare = zdbench::MedianMs(31, [&] {
                x += 0.5f;
                common::CommonModel::Push(scene.model,
                                          new common::MergePropertyCmd(scene.model, 1500, held, "position",
                                                                       QStringLiteral("Position"), 0,
                                                                       qvtl::matl::QvPoint<3, float>{x, 0.0f, 0.0f}));
            });
        });
        met =
            zdbench::PrintGrowth("One star drag move on a layer with N masks, against one layer drag move", rows, 2.0);
    }
    state.counters["goal_met"] = met ? 1 : 0;
}
BENCHMARK(BM_StarDragOnALayerWithMasks)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
