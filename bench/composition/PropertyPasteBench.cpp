// What pasting properties and duplicating same-named layers cost: 20 copied properties of 2, 20
// and 200 key frames each pasted onto the opacity rows of 20 layers, against pushing the same
// key-frame inserts directly in one transaction; and duplicating a tenth of the layers of shots
// of 10, 100 and 1,000 layers all named alike, against copying the same layers and pushing their
// inserts directly. Goals: at most 2 and 3 times the direct work.

#include "commands/InsertKeyFrameCmd.h"
#include "commands/InsertLayerCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/ModelManager.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/DuplicateUtilities.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include "bench/composition/ShotFixtures.h"
#include "bench/support/GrowthTable.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using zdbench::ElapsedMs;
using zdbench::Median;

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;

using PasteShot = zdbench::MaskedShotModel;

// Times an editor operation against the same commands pushed by hand, on one shot per size, and
// compares the medians of three runs each. The two sides share the shot and its undo stack. A
// single undo after each run, outside the timed span, puts the shot back, so the runs start alike
// only while the timed work lands on the stack as one step. In the paste benchmark this constant
// is both the number of layers and the number of copied properties, which gives each property one
// row to land on.
constexpr int kRows = 20;

void BM_PastePropertiesGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({2, 20, 200}, [&](zdbench::GrowthRow& row) {
            PasteShot shot(kRows);
            // The copied properties, named for rows 1 .. 20, keyed every 40 ms.
            const auto manager = PropertyManager::Create();
            for (int p = 0; p < kRows; ++p) {
                const std::string name = "opacity_x_" + std::to_string(p + 1);
                manager->CreateProperty(name, PropertyValue(50.0f), 0, nullptr);
                // Times start at 40 because the shot's layers already hold an opacity key at 0. At
                // the largest size the last key is at 40 * 200 = 8000 ms, still within the 250
                // frames at 25 fps (10,000 ms).
                for (int k = 0; k < row.size; ++k)
                    manager->KeyFrames(name).Add(KeyFrame::Create(40 * (k + 1), PropertyValue(float(k)), 0));
            }
            // The paste call takes no target rows as an argument; they are told to the model
            // through this selection, one opacity row per layer, so it has to be sent before the
            // first paste.
            QHash<int, QList<qvtl::QvID>> selection;
            for (const LayerPtr& layer : shot.composition->Layers())
                selection[TypePropertyRow].append(
                    shot.model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"))->ID());
            shot.Select(selection);
            // The paste pairs by the tree's numbers, as the paste command numbers it first.
            kesp::ui::composition::CompositionTools::RenumberTree(*shot.model);
            std::vector<double> pastes;
            for (int run = 0; run < 3; ++run) {
                // A fresh map for each run, so that the count checked below belongs to this paste
                // alone and does not add up over the runs.
                QHash<int, QList<qvtl::QvID>> created;
                const auto start = std::chrono::steady_clock::now();
                kesp::ui::composition::PasteUtilities::PasteProperties(shot.model, {manager}, created);
                pastes.push_back(ElapsedMs(start));
                // Checked after the clock is read, so the check costs the measurement nothing.
                // With 200 keys per property the paste must report 20 * 200 = 4000 new key frames;
                // fewer means that some row was passed over and the time would be for less work
                // than the direct side does.
                if (created.value(TypeKeyFrame).size() != kRows * row.size)
                    state.SkipWithError("the paste did not key every row");
                shot.Stack().undo();
            }
            std::vector<double> direct;
            for (int run = 0; run < 3; ++run) {
                const auto start = std::chrono::steady_clock::now();
                {
                    // The inner block ends the transaction before the elapsed time is read, so
                    // what its destructor does counts as part of the direct work. It also groups
                    // the inserts for the one undo that follows.
                    const CommandTransaction step(shot.model, QStringLiteral("Insert"));
                    for (const LayerPtr& layer : shot.composition->Layers()) {
                        // Same times and values as the copied keys, so both sides insert equally
                        // many key frames. A new key frame is made for every insert, within the
                        // timed span.
                        for (int k = 0; k < row.size; ++k)
                            CommonModel::Push(
                                shot.model,
                                new InsertKeyFrameCmd(shot.model, TypeAssetLayer, boost::any(layer), "opacity",
                                                      KeyFrame::Create(40 * (k + 1), PropertyValue(float(k)), 0),
                                                      nullptr, true));
                    }
                }
                direct.push_back(ElapsedMs(start));
                shot.Stack().undo();
            }
            // With three runs the median is the middle time, so one slow run, such as a first one
            // with cold caches, does not decide the result.
            row.measured = Median(pastes);
            row.bare = Median(direct);
        });
        zdbench::PrintGrowth("Pasting 20 properties of that many key frames against pushing the inserts directly", rows,
                             2.0);
    }
}
BENCHMARK(BM_PastePropertiesGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Picks its layers once and gives the same set to both sides. The fixture names every layer alike,
// so each duplicate meets as many equal names as the shot has layers, and a cost that rises with
// them shows up in the growth from 10 to 1,000.
void BM_DuplicateSameNamedLayersGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            PasteShot shot(row.size);
            std::set<LayerPtr> layers;
            // Every tenth layer starting at index 0: one layer of 10, ten of 100, and a hundred of
            // 1,000 (indexes 0, 10 .. 990). The set orders them by pointer, not by their place in
            // the shot.
            for (std::size_t i = 0; i < shot.composition->Layers().size(); i += 10)
                layers.insert(shot.composition->Layers().At(i));
            std::vector<double> duplicates;
            for (int run = 0; run < 3; ++run) {
                const auto start = std::chrono::steady_clock::now();
                kesp::ui::composition::DuplicateUtilities::DuplicateLayers(shot.model, layers);
                duplicates.push_back(ElapsedMs(start));
                shot.Stack().undo();
            }
            std::vector<double> direct;
            for (int run = 0; run < 3; ++run) {
                const auto start = std::chrono::steady_clock::now();
                {
                    const CommandTransaction step(shot.model, QStringLiteral("Insert"));
                    // The index goes up with each insert, so a hundred copies take places 0 to 99
                    // in the order the set gives them.
                    std::size_t at = 0;
                    for (const LayerPtr& layer : layers)
                        CommonModel::Push(
                            shot.model,
                            new InsertLayerCmd(shot.model, AbstractLayer::Copy(layer, 0), shot.composition, at++));
                }
                direct.push_back(ElapsedMs(start));
                shot.Stack().undo();
            }
            row.measured = Median(duplicates);
            row.bare = Median(direct);
        });
        zdbench::PrintGrowth("Duplicating a tenth of the same-named layers against copying and inserting them directly",
                             rows, 3.0);
    }
}
// One iteration is enough, since the body already repeats each side three times for every size;
// more would rebuild all the shots and print the table again.
BENCHMARK(BM_DuplicateSameNamedLayersGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
