// What the timeline property tree costs as it follows its model, in a shown tree:
// - 1,000 property changes on the rows of 10 and of 100 shown layers: the handler must not walk
//   the tree, so the cost per message stays flat; the repaint flush after them is timed apart;
// - the view-to-model selection of 1,000 animated rows with 10 key frames each (the rows and their
//   key frames posted as one selection), against building the same selection from the
//   identifiers directly.

#include "common/DataUtilities.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelection>
#include <QItemSelectionModel>

#include "bench/support/GrowthTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ui::common;
using namespace kesp::ledra;

constexpr int Messages = 1000;

/// A composite shot of `layerCount` asset layers in its model, shown expanded in a timeline tree.
struct ShownShot {
    // Leaves a tree that is shown, expanded and painted. The row flags are set before the tree
    // gets the model, so it meets the rows already marked.
    explicit ShownShot(int layerCount)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(250);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        for (int i = 0; i < layerCount; ++i) {
            auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 250, true, true);
            layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
            composition->Layers().PushBack(layer);
            layers.push_back(layer);
        }
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        // Set before the reset, so that the mode already holds for whatever the reset sends.
        model->SetDispatchMode(CommonModel::DispatchLocal);
        model->Reset();
        // Every row shown in ordinary trees, as the group factories mark the rows they build.
        MarkShown(model->PropertyTreeModel().RootItem());
        tree = std::make_unique<TimelinePropertyTree>();
        tree->SetOptions(PropertyTree::OptionPersistentEditors);
        tree->SetModel(model);
        tree->resize(600, 800);
        tree->show();
        tree->expandAll();
        // Works off the events queued by showing and expanding; otherwise they would be charged to
        // the first measurement.
        QApplication::processEvents();
    }

    static void MarkShown(const std::shared_ptr<TreeItem>& row)
    {
        // Object rows get no flags themselves, but the walk still goes through them to the rows
        // below. Flags are added to those a row has, never replaced.
        for (const auto& child : row->Children()) {
            if (child->RowKindOf() != TreeItem::RowObject)
                child->SetItemFlags(child->ItemFlags() | TreeItem::ItemInTree | TreeItem::ItemInTimeline
                                    | TreeItem::ItemAnimatable);
            MarkShown(child);
        }
    }

    /// The property rows of a layer, in tree order.
    std::vector<std::shared_ptr<TreeItem>> PropertyRows(const std::shared_ptr<AssetLayer>& layer) const
    {
        std::vector<std::shared_ptr<TreeItem>> rows;
        // A `std::function`, because the walk has to call itself by name. It captures by reference
        // and must not outlive this call.
        std::function<void(const std::shared_ptr<TreeItem>&)> walk = [&](const std::shared_ptr<TreeItem>& row) {
            for (const auto& child : row->Children()) {
                // Both tests are needed: the kind leaves out groups, the owner leaves out property
                // rows of other objects nested below this layer.
                if (child->Kind() == 2111 && child->OwnerID() == layer->ID())
                    rows.push_back(child);
                // Goes down whether or not the row matched, so properties inside groups and below
                // other properties are found, each parent before its children.
                walk(child);
            }
        };
        // Starts at the layer's own row, which is not itself tested, only what lies below it.
        walk(model->Rows().FindByID(layer->ID()));
        return rows;
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::vector<std::shared_ptr<AssetLayer>> layers;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::unique_ptr<TimelinePropertyTree> tree;
};

void BM_PropertyMessagesOnShownLayers(benchmark::State& state)
{
    ShownShot shot(static_cast<int>(state.range(0)));
    // The messages are prepared once, so the timed loop holds nothing but `Notify`.
    std::vector<PropertyChangeMsg> messages;
    for (int i = 0; i < Messages; ++i) {
        // Deals the messages out in turn: each layer gets 100 of them with 10 layers and 10 with
        // 100. The number of messages stays the same, so the two runs differ only in the size of
        // the tree.
        const auto& layer = shot.layers[static_cast<std::size_t>(i) % shot.layers.size()];
        PropertyChangeMsg change;
        change.type = 1500;
        change.id = layer->ID();
        change.object = std::static_pointer_cast<AbstractLayer>(layer);
        // Both layer counts are even, so a layer always gets the same property: message 12 goes to
        // layer 2 of 10 with "position", as do messages 2 and 22.
        change.property = i % 2 ? "opacity" : "position";
        messages.push_back(change);
    }
    double flushSeconds = 0;
    for (auto _ : state) {
        for (PropertyChangeMsg& message : messages)
            shot.model->Notify(message);
        state.PauseTiming();
        // The repaints are run while the benchmark's clock stands still and timed by a clock of
        // their own. Running them every round also keeps them from piling up into a later one.
        QElapsedTimer flush;
        flush.start();
        QApplication::processEvents();
        flushSeconds += flush.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Messages);
    // Mean flush per iteration: 0.5 s in all over 100 iterations gives 5 ms.
    state.counters["flush_ms"] = benchmark::Counter(flushSeconds * 1e3 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PropertyMessagesOnShownLayers)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

/// 100 layers with 10 animated property rows each, 10 key frames on every one.
struct AnimatedShot : ShownShot {
    // The base constructor has already shown the tree, so the key frames are announced to a live
    // view. The selections are built last, once the rows no longer change.
    explicit AnimatedShot(int layerCount = 100)
        : ShownShot(layerCount)
    {
        for (const auto& layer : layers) {
            auto properties = PropertyRows(layer);
            // Cuts the list to ten but never lengthens it: 14 rows become 10, while 6 stay 6. A
            // plain `resize(10)` would pad a short list with null rows.
            properties.resize(std::min<std::size_t>(properties.size(), 10));
            for (const auto& row : properties) {
                for (int k = 0; k < 10; ++k) {
                    // Ten key frames at 0, 100, up to 900, all holding the property's static
                    // value, so the animation changes no value.
                    const KeyFramePtr keyFrame =
                        KeyFrame::Create(k * 100, layer->Properties()->StaticValue(row->PropertyKey()),
                                         KeyFrame::KeyFrameTemporalType(0));
                    // The key frame is put into the layer first and announced afterwards, so that
                    // whoever handles the message finds it there.
                    layer->Properties()->KeyFrames(row->PropertyKey()).Add(keyFrame);
                    InsertKeyFrameMsg insert;
                    insert.type = 1500;
                    insert.id = layer->ID();
                    insert.object = std::static_pointer_cast<AbstractLayer>(layer);
                    insert.property = row->PropertyKey();
                    insert.keyFrame = keyFrame;
                    model->Notify(insert);
                    keyFrames.push_back(keyFrame->ID());
                }
                rows.push_back(row);
            }
        }
        // Plain model indexes are good only until the model next changes, so the map is filled and
        // used up here, after the last insertion.
        std::map<QModelIndex, std::vector<int>> rowsByParent;
        for (const auto& row : rows) {
            const QModelIndex source = model->PropertyTreeModel().IndexFromItem(row);
            // The view's selection belongs to the proxy model. An index of the source model would
            // be foreign to it, so each one is mapped first.
            const QModelIndex proxy = tree->FilterProxyModel()->mapFromSource(source);
            // Adds a range of a single row each time, so 1,000 rows give 1,000 ranges.
            selection.select(proxy, proxy);
            rowsByParent[proxy.parent()].push_back(proxy.row());
        }
        // The same rows as a range selection gives them: one range per run of neighbours.
        const QAbstractItemModel& shown = *tree->model();
        for (auto& [parent, parentRows] : rowsByParent) {
            // Runs can be found only in ascending order; neighbours then differ by exactly one.
            std::sort(parentRows.begin(), parentRows.end());
            for (std::size_t i = 0; i < parentRows.size();) {
                std::size_t end = i + 1;
                // Moves `end` past the last row of the run. Rows 2, 3, 4, 7 give the range 2 to 4
                // with `end` at 3, then the range 7 to 7.
                while (end < parentRows.size() && parentRows[end] == parentRows[end - 1] + 1)
                    ++end;
                ranges.append(QItemSelectionRange(shown.index(parentRows[i], 0, parent),
                                                  shown.index(parentRows[end - 1], 0, parent)));
                i = end;
            }
        }
    }

    // The selected rows and the identifiers of their key frames, in the same order; the bare hash
    // is built from these two lists.
    std::vector<std::shared_ptr<TreeItem>> rows;
    std::vector<qvtl::QvID> keyFrames;
    QItemSelection selection;
    QItemSelection ranges;
};

void BM_ViewSelectionOfAnimatedRows(benchmark::State& state)
{
    AnimatedShot shot;
    for (auto _ : state) {
        // The selection model signals the change before `select` returns, so the work of
        // everything connected directly falls inside the time.
        shot.tree->selectionModel()->select(shot.selection,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        state.PauseTiming();
        // Without this the next round would select what is already selected. Nothing would change,
        // no signal would be sent, and the round would measure next to nothing.
        shot.tree->selectionModel()->clearSelection();
        state.ResumeTiming();
    }
    // The real counts are reported, because a layer with fewer than ten property rows gives fewer.
    state.counters["rows"] = static_cast<double>(shot.rows.size());
    state.counters["key_frames"] = static_cast<double>(shot.keyFrames.size());
}
BENCHMARK(BM_ViewSelectionOfAnimatedRows)->Unit(benchmark::kMillisecond);

/// The selection hash of the shot's rows and key frames, built directly.
void BuildBareSelectionHash(const AnimatedShot& shot)
{
    QHash<int, QList<qvtl::QvID>> hash;
    QList<qvtl::QvID>& rowIds = hash[2111];
    for (const auto& row : shot.rows)
        rowIds.append(row->ID());
    // `rowIds` must not be used from here on: adding a second key may move the hash's entries and
    // leave the earlier reference dangling.
    QList<qvtl::QvID>& keyFrameIds = hash[2300];
    for (const qvtl::QvID& id : shot.keyFrames)
        keyFrameIds.append(id);
    benchmark::DoNotOptimize(hash);
}

void BM_BareSelectionHashOfAnimatedRows(benchmark::State& state)
{
    AnimatedShot shot;
    for (auto _ : state)
        BuildBareSelectionHash(shot);
}
BENCHMARK(BM_BareSelectionHashOfAnimatedRows)->Unit(benchmark::kMillisecond);

// The view-to-model selection of 10, 100 and 1,000 animated rows (1, 10 and 100 layers), given
// as a range selection gives them (one range per run of neighbouring rows), against building the
// same selection hash directly, medians of five. Goal: at most three times.
void BM_SelectionOfAnimatedRowsGrowth(benchmark::State& state)
{
    // Runs as a single iteration and takes its own times. The figure the benchmark library prints
    // covers everything, the building of the shots included; the results are in the printed
    // tables.
    for (auto _ : state) {
        for (const bool asRanges : {true, false}) {
            std::vector<zdbench::GrowthRow> table;
            for (int layers : {1, 10, 100}) {
                // A fresh shot for each size and form, so no selection or cached state carries
                // over from the one before.
                AnimatedShot shot(layers);
                const QItemSelection& given = asRanges ? shot.ranges : shot.selection;
                zdbench::GrowthRow row;
                row.size = static_cast<int>(shot.rows.size());
                std::vector<double> times;
                for (int run = 0; run < 5; ++run) {
                    // Each run must start from an empty selection, and the clearing must not be
                    // timed. So the helper is asked for one run at a time and the median is taken
                    // below.
                    shot.tree->selectionModel()->clearSelection();
                    times.push_back(zdbench::MedianMs(1, [&] {
                        shot.tree->selectionModel()->select(
                            given, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    }));
                }
                std::sort(times.begin(), times.end());
                // The third of five sorted times: 4, 5, 6, 7, 9 gives 6, so one slow run does not
                // shift the result.
                row.measured = times[times.size() / 2];
                // Building the hash leaves nothing behind to reset, so the helper can do all five
                // runs itself.
                row.bare = zdbench::MedianMs(5, [&] { BuildBareSelectionHash(shot); });
                table.push_back(row);
            }
            // The goal of three is passed for the range form only; the form with one range per row
            // gets 0.0.
            zdbench::PrintGrowth(asRanges ? "Selecting animated rows in the view (as ranges), to the model, against "
                                            "the bare selection hash"
                                          : "The same rows given one range per row (Qt merges each with the others)",
                                 table, asRanges ? 3.0 : 0.0);
        }
    }
}
BENCHMARK(BM_SelectionOfAnimatedRowsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
