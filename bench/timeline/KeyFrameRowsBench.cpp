// The key-frame rows' relayout of a composite shot whose layers are all expanded (every row
// shown, five key frames on every key-framed property) against a bare graphics view stacking as
// many rectangles with setPos and repainting, at three sizes ten times apart (layers: 5, 50,
// 500); and one drag step of 100 selected marks against the same 100 moves made directly.

#include "common/CommandProcessor.h"
#include "common/PropertyReference.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "timeline/TimelineKeyFrameEditor.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"
#include "timeline/TreeItemTimelineGraphicsView.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui;

/// A shot of `layers` asset layers, each "opacity" and "rotationZ" key-framed at five times, and
/// every row of the tree expanded.
struct Shot {
    // `document` and `rows` have initialisers of their own and are ready before this body runs.
    // The model is made once the project is filled and set on the document, and the rows are
    // expanded last because they come from the model's tree.
    explicit Shot(int layers)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1000);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        for (int i = 0; i < layers; ++i) {
            auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 1000, true, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            // Times 0, 4000, 8000, 12000 and 16000 on two properties make ten key frames a layer,
            // the figure behind the factors of ten in the benchmarks below.
            for (const char* name : {"opacity", "rotationZ"})
                for (int k = 0; k < 5; ++k)
                    layer->Properties()->KeyFrames(name).Add(
                        KeyFrame::Create(k * 4000, layer->Properties()->StaticValue(name), 1));
            shot->Layers().PushBack(layer);
            this->layers.push_back(layer);
        }
        document->SetProject(project);
        model = composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(common::CommonModel::DispatchBroadcast);
        model->Reset();
        // A named std::function, because the lambda has to call itself; it captures by reference,
        // so it must not outlive this constructor.
        std::function<void(const std::shared_ptr<common::TreeItem>&)> expand =
            [&](const std::shared_ptr<common::TreeItem>& item) {
                item->SetStateFlags(common::TreeItem::StateExpanded, true);
                // The group factory does not mark its rows for the layer timeline yet.
                item->SetItemFlags(item->ItemFlags() | common::TreeItem::ItemInTree);
                // The root item is counted along with all its descendants, so the count is at
                // least one.
                ++rows;
                for (const auto& child : item->Children())
                    expand(child);
            };
        expand(model->PropertyTreeModel().RootItem());
    }

    std::shared_ptr<common::KespDocument> document = std::make_shared<common::KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::vector<std::shared_ptr<AssetLayer>> layers;
    std::shared_ptr<composition::CompositionModel> model;
    int rows = 0;
};

void Show(QWidget& view)
{
    // The events are processed here so that the first resize and show are dealt with before a
    // benchmark's timed loop begins.
    view.resize(1600, 900);
    view.show();
    QApplication::processEvents();
}

void BM_KeyFrameRowsRelayout(benchmark::State& state)
{
    Shot shot(static_cast<int>(state.range(0)));
    common::TreeItemTimelineGraphicsView view;
    view.SetModel(shot.model);
    Show(view);
    view.SetRootItem(shot.model->PropertyTreeModel().RootItem());
    for (auto _ : state) {
        view.RelayoutRows();
        // repaint() paints at once and so falls inside the timing, whereas update() would only
        // queue a paint event for an event loop that does not run here.
        view.viewport()->repaint();
    }
    state.counters["rows"] = shot.rows;
    state.counters["marks"] = static_cast<double>(state.range(0)) * 10;
}
BENCHMARK(BM_KeyFrameRowsRelayout)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_BareRowsStackAndRepaint(benchmark::State& state)
{
    // Built for its row count alone, so that the bare scene stacks exactly as many rectangles as
    // the tree has items.
    const Shot shot(static_cast<int>(state.range(0)));
    QGraphicsScene scene;
    // Without an index the scene has no tree of item positions to keep up to date while the rows
    // move.
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    auto* content = scene.addRect(0, 0, 1000 * 40, 1, Qt::NoPen);
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::white);
    std::vector<QGraphicsRectItem*> rows;
    for (int i = 0; i < shot.rows; ++i) {
        rows.push_back(new QGraphicsRectItem(0, 0, 1000 * 40, 23, content));
        rows.back()->setBrush(QColor(52, 52, 52));
    }
    // Steps of seven, wrapped at the row count, spread the marks over the rows: with 50 rows, mark
    // 1 goes to row 7 and mark 8 to row 56 % 50 = 6.
    for (int i = 0; i < state.range(0) * 10; ++i) {
        auto* mark = new QGraphicsPixmapItem(pixmap, rows[(i * 7) % rows.size()]);
        mark->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        // The division and the multiplication by 40 cancel out, so mark 3 sits at 3 * 4000 =
        // 12000, within the row's width of 40000.
        mark->setPos((i % 5) * 4000 / 40.0 * 40, 7);
    }
    QGraphicsView view(&scene);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Show(view);
    for (auto _ : state) {
        double y = 0;
        for (QGraphicsRectItem* row : rows) {
            row->setPos(0, y);
            y += 23;
        }
        view.viewport()->repaint();
    }
    state.counters["rows"] = shot.rows;
}
BENCHMARK(BM_BareRowsStackAndRepaint)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

/// The first key frame of "opacity" of the first `count` / 5 layers (and "rotationZ"), as marks.
std::vector<common::TimelineKeyFrameGraphicsItem*> SelectedMarks(const Shot& shot,
                                                                 const common::TreeItemTimelineGraphicsView& view,
                                                                 int count)
{
    std::vector<common::TimelineKeyFrameGraphicsItem*> marks;
    // Takes all five key frames of one property before the next, so 100 marks come from the first
    // ten layers when each key has an item. Keys without an item are skipped, and the result is
    // shorter than `count` when the layers run out.
    for (const auto& layer : shot.layers) {
        for (const char* name : {"opacity", "rotationZ"}) {
            for (const KeyFramePtr& key : layer->Properties()->KeyFrames(name)) {
                if (static_cast<int>(marks.size()) == count)
                    return marks;
                if (auto* mark = view.KeyFrameItem(key))
                    marks.push_back(mark);
            }
        }
    }
    return marks;
}

void BM_DragStepOf100Marks(benchmark::State& state)
{
    Shot shot(20);
    common::TreeItemTimelineGraphicsView view;
    view.SetModel(shot.model);
    Show(view);
    view.SetRootItem(shot.model->PropertyTreeModel().RootItem());
    const auto marks = SelectedMarks(shot, view, 100);
    // The last mark collected leads the drag; back() needs the list to hold at least one.
    auto* primary = marks.back();
    const std::set<common::TimelineKeyFrameGraphicsItem*> selected(marks.begin(), marks.end());
    // The drag is opened before the loop and closed after it, so that every move in between
    // belongs to the same gesture.
    view.KeyFrameEditor()->BeginDrag(primary, selected, false);
    int step = 0;
    // The offset is measured from OldPosition(), not from the current x: step 0 asks for +40, step
    // 1 for +0 and step 2 for +40 again.
    for (auto _ : state) {
        // Back and forth by one frame, within one gesture: the steps merge into one entry.
        primary->setPos(primary->OldPosition().x() + ((step++ % 2) ? 0 : 40), primary->y());
    }
    view.KeyFrameEditor()->EndDrag();
    state.counters["marks"] = static_cast<double>(marks.size());
}
BENCHMARK(BM_DragStepOf100Marks)->Unit(benchmark::kMillisecond);

void BM_DirectMovesOf100Keys(benchmark::State& state)
{
    Shot shot(20);
    QGraphicsScene scene;
    QPixmap pixmap(9, 9);
    std::vector<std::pair<common::PropertyReference, KeyFramePtr>> keys;
    std::vector<QGraphicsPixmapItem*> items;
    for (const auto& layer : shot.layers) {
        for (const char* name : {"opacity", "rotationZ"}) {
            for (const KeyFramePtr& key : layer->Properties()->KeyFrames(name)) {
                // Leaves only the innermost loop. The outer loops go on, but each later list stops
                // here at its first key, so the total stays at 100. `keys` and `items` grow
                // together, which lets one index serve both.
                if (keys.size() == 100)
                    break;
                keys.emplace_back(common::PropertyReference(shot.project, common::TypeAssetLayer,
                                                            std::shared_ptr<AbstractLayer>(layer), name),
                                  key);
                items.push_back(scene.addPixmap(pixmap));
            }
        }
    }
    int step = 0;
    for (auto _ : state) {
        // Unlike the drag step, the change is relative to where the key is now: a key at 4000 goes
        // to 4040, then back to 4000. The signs must alternate, or the keys would wander further
        // with each iteration.
        const int delta = (step++ % 2) ? -40 : 40;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            keys[i].first.MoveKeyFrame(keys[i].second, keys[i].second->Time() + delta, *shot.model);
            items[i]->setPos(items[i]->x() + delta, 0);
        }
    }
    state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_DirectMovesOf100Keys)->Unit(benchmark::kMillisecond);

} // namespace
