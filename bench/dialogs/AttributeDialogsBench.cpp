// What the attribute dialogs cost (the remove dialog over the layers; the paste dialog of the
// first layer's attributes onto all of them), in the same run, over 2, 20 and 200 layers of 5 effects, 3
// masks and 9 changed properties each (17 rows a layer, most hidden as duplicates):
// - the dialog built and shown expanded, against a QStandardItemModel of the same checkable rows
//   behind a duplicate-filtering QSortFilterProxyModel in a shown QTreeView (goal: at most 3 times);
// - accepting it (everything checked), against pushing the same commands in one transaction
//   without the dialog (goal: at most 1.3 times).
// The growth from one size to the next is printed as the time per layer.

#include "commands/RemoveEffectInstanceCmd.h"
#include "commands/RemoveMaskCmd.h"
#include "commands/ResetPropertyValueCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "dialogs/PasteAttributesDialog.h"
#include "dialogs/RemoveAttributesDialog.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestPluginManager.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <set>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;

// The nine keys are shared by the shot, which changes their values, by the plain tree, which shows
// one row per key, and by the command baseline, which resets them. A key added here therefore
// changes the work on all sides; the group it lands in is chosen in BM_PlainTreeShown.
const char* const kKeys[] = {"opacity",   "anchorPoint", "position",  "scale",     "orientation",
                             "rotationX", "rotationY",   "rotationZ", "audioLevel"};

/// A shot of `count` asset layers, each with 5 blurs, 3 masks and its 9 attribute properties changed.
struct Shot {
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<ledra::testkit::TestPluginManager> plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    std::shared_ptr<ledra::CompositionAsset> shot;
    std::shared_ptr<ui::composition::CompositionModel> model;
    // Ordered by pointer, not by creation, so the walking order can differ from one run to the
    // next. The layers are built alike, which keeps the amount of work the same.
    std::set<LayerPtr> layers;

    explicit Shot(int count)
    {
        document->SetPluginManager(plugins);
        ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        auto project = ledra::Project::Create(settings);
        shot = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        for (int i = 0; i < count; ++i) {
            auto layer = ledra::AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 100, true, true);
            layer->SetAssetHadVideo(true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
            for (int e = 0; e < 5; ++e) {
                auto effect = ledra::EffectInstance::Create(*plugins, ledra::testkit::TestPluginManager::BlurID);
                // The names depend on the index within the layer only, so "Blur 0" to "Blur 4"
                // come back on each layer, as do the mask names below. That repetition is what
                // gives the duplicate hiding something to do.
                effect->SetName(L"Blur " + std::to_wstring(e));
                effect->SetParentID(layer->ID());
                layer->Dazezov().PushBack(effect);
            }
            for (int m = 0; m < 3; ++m)
                layer->Masks().PushBack(ledra::Mask::Create(layer->ID(), L"Mask " + std::to_wstring(m)));
            ledra::PropertyManager& p = *layer->Properties();
            for (const char* key : kKeys) {
                // The stored type picks the new value: a float moves up by one (100 becomes 101),
                // a 3D point becomes 1, 2, 3 and a scale becomes 150 on each axis. A property of
                // another type keeps its value, and the baseline's IsDefault test then decides
                // whether it gets a reset command.
                const ledra::PropertyValue value = p.StaticValue(key);
                if (const float* number = boost::get<float>(&value))
                    p.SetStaticValue(key, *number + 1.0f);
                else if (boost::get<qvtl::matl::QvPoint<3, float>>(&value))
                    p.SetStaticValue(key, qvtl::matl::QvPoint<3, float>{1, 2, 3});
                else if (boost::get<ledra::Scale3D>(&value))
                    p.SetStaticValue(key, ledra::Scale3D(150.0, 150.0, 150.0));
            }
            shot->Layers().PushBack(layer);
            layers.insert(layer);
        }
        document->SetProject(project);
        model = ui::composition::CompositionModel::Create(document, shot);
        model->Reset();
    }
};

/// The plain tree: the same texts as checkable rows, duplicates hidden by a proxy.
class DuplicateFilter : public QSortFilterProxyModel {
protected:
    // A top-level row without children is refused; otherwise the first source row with a given
    // text wins, whichever parent it sits under. With two layers, "Mask 0" comes at rows 0 and 3
    // of its group: row 0 is recorded and accepted, row 3 finds another index under its text and
    // is refused.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (!parent.isValid() && !sourceModel()->hasChildren(index))
            return false;
        const QString text = index.data().toString();
        const auto seen = m_seen.constFind(text);
        if (seen == m_seen.constEnd()) {
            m_seen.insert(text, QPersistentModelIndex(index));
            return true;
        }
        // The proxy may ask about the same row again, so the recorded row itself must still pass;
        // testing only for a known text would hide it the second time.
        return seen.value() == index;
    }

private:
    // Mutable because the const filter call fills it. Entries are not cleared, so a filter object
    // belongs to one source model; the benchmark makes a new one each iteration.
    mutable QMap<QString, QPersistentModelIndex> m_seen;
};

/// Builds, shows and drops the dialog made of `arguments` once per iteration.
template <class Dialog, class... Arguments>
void TimeShown(benchmark::State& state, const Arguments&... arguments)
{
    for (auto _ : state) {
        Dialog dialog(arguments..., nullptr);
        // The dialog lives on the stack, so Qt must not delete it when it closes.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        // Showing a widget leaves layout and paint events queued; handling them here puts that
        // work inside the measured time.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.Rows().size());
    }
    // The layer count is multiplied by the iterations, divided by the time and inverted, giving
    // seconds per layer: 20 layers at 2 ms an iteration give 0.0001, which is 100 us.
    state.counters["us/layer"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RemoveDialogShown(benchmark::State& state)
{
    // Built once, outside the timed loop, and reused: the dialogs are opened here but not
    // accepted.
    Shot shot(static_cast<int>(state.range(0)));
    TimeShown<RemoveAttributesDialog>(state, shot.model, shot.shot, shot.layers);
}
BENCHMARK(BM_RemoveDialogShown)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PasteDialogShown(benchmark::State& state)
{
    Shot shot(static_cast<int>(state.range(0)));
    // The first in pointer order, not necessarily the first created; any layer serves, since all
    // carry the same attributes.
    const LayerPtr source = *shot.layers.begin();
    TimeShown<PasteAttributesDialog>(state, shot.model, source, shot.layers);
}
BENCHMARK(BM_PasteDialogShown)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PlainTreeShown(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QStandardItemModel model;
        const char* groups[] = {"Behavior Dazezov", "Geometry Dazezov", "Video Dazezov",   "Masks",
                                "Video Transforms", "Audio Dazezov",    "Audio Properties"};
        // Only groups 2, 3, 4 and 6 receive rows below; 0, 1 and 5 stay childless, so the filter
        // hides them.
        QStandardItem* group[7];
        for (int g = 0; g < 7; ++g) {
            group[g] = new QStandardItem(QString::fromLatin1(groups[g]));
            group[g]->setCheckable(true);
            group[g]->setCheckState(Qt::Checked);
            model.appendRow(group[g]);
        }
        const auto add = [](QStandardItem* to, const QString& text) {
            auto* row = new QStandardItem(text);
            row->setCheckable(true);
            row->setCheckState(Qt::Checked);
            to->appendRow(row);
        };
        for (int i = 0; i < count; ++i) {
            for (int e = 0; e < 5; ++e)
                add(group[2], QStringLiteral("[Test Blur] Blur %1").arg(e));
            for (int m = 0; m < 3; ++m)
                add(group[3], QStringLiteral("Mask %1").arg(m));
            // Comparing as std::string compares the characters, not the pointers. "audioLevel"
            // goes to the audio group, the other eight keys to the video transforms.
            for (const char* key : kKeys)
                add(std::string(key) == "audioLevel" ? group[6] : group[4], QString::fromLatin1(key));
        }
        // Attached only once the rows are in, because the filter judges a group by the children it
        // has when asked. Model, proxy and view are declared in this order so that they are
        // destroyed in reverse, each before what it reads from.
        DuplicateFilter proxy;
        proxy.setSourceModel(&model);
        QTreeView view;
        view.setModel(&proxy);
        view.expandAll();
        view.show();
        QCoreApplication::processEvents();
        // Counts the top-level rows that pass: four groups at each size. Below them 17 rows
        // remain, out of 34 for 2 layers or 3,400 for 200.
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_PlainTreeShown)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_RemoveDialogAccepted(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Accepting alters the shot, so each iteration needs a fresh one, built with the timer
        // paused. Owning pointers let both objects be dropped at a chosen point instead of at the
        // end of the scope, where the timer runs.
        auto shot = std::make_unique<Shot>(static_cast<int>(state.range(0)));
        auto dialog = std::make_unique<RemoveAttributesDialog>(shot->model, shot->shot, shot->layers, nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        state.ResumeTiming();
        dialog->RemoveFromLayers();
        benchmark::DoNotOptimize(shot->document->CommandProcessor().UndoStack()->count());
        // Taking the dialog and the shot down is not part of accepting.
        state.PauseTiming();
        // The dialog goes first, since it was made over the shot's model and layers.
        dialog.reset();
        shot.reset();
        // The timer has to be running at the end of the body, because the next iteration starts by
        // pausing it.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveDialogAccepted)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_SameCommandsInOneTransaction(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto owned = std::make_unique<Shot>(static_cast<int>(state.range(0)));
        Shot& shot = *owned;
        state.ResumeTiming();
        const std::shared_ptr<CommonModel> model = shot.model;
        {
            // The inner block ends the transaction before the timer is paused, so closing it is
            // measured along with the pushes.
            CommandTransaction transaction(model, QStringLiteral("Remove Attribute(s)"));
            for (const LayerPtr& layer : shot.layers) {
                // Walks a copy, because the commands remove effects from the very list being read,
                // which could invalidate its iterators. The masks are copied for the same reason.
                for (const auto& effect :
                     std::vector<ledra::EffectInstancePtr>(layer->Dazezov().begin(), layer->Dazezov().end()))
                    CommonModel::Push(model, new RemoveEffectInstanceCmd(model, effect, layer, nullptr));
                for (const auto& mask : std::vector<ledra::MaskPtr>(layer->Masks().begin(), layer->Masks().end()))
                    CommonModel::Push(model, new RemoveMaskCmd(model, mask, layer, nullptr));
                // Only changed properties get a command. With all nine changed, a layer yields 5 +
                // 3 + 9 = 17 commands, or 3,400 for 200 layers.
                for (const char* key : kKeys)
                    if (!layer->Properties()->IsDefault(key))
                        CommonModel::Push(
                            model,
                            new ResetPropertyValueCmd(shot.model, std::weak_ptr<ledra::AbstractLayer>(layer), key));
            }
        }
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SameCommandsInOneTransaction)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
