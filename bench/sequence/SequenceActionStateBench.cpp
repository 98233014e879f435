// The sequence panel's action states over 1,000 clips on ten video tracks with N of them
// selected (10, 100 and 1,000): the full refresh against a bare pass that computes the nine
// selection sets once and sets 90 actions (goal: at most 3 times), and the timeline context
// menu (hide, updates, popup, close) against a bare menu of 50 actions hidden, half shown,
// popped up and closed (goal: at most 2 times).

#include "engines/ledra/sequence/SequenceAssetInstance.h"

#include "bench/sequence/SequenceBenchProject.h"

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/TimelineSelection.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceTools.h"

#include "bench/support/GrowthTable.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;
namespace common = kesp::ui::common;
using kesp::ui::sequence::SequenceActions;
using kesp::ui::sequence::SequenceTools;
namespace CompositionTools = kesp::ui::composition::CompositionTools;

// Clip i goes on track i % kTracks and starts at frame (i / kTracks) * 10, so clip 999 lies on
// track 9 from frame 990 to 999. The sequence is 1,010 frames long, which leaves room after the
// last clip.
constexpr int kClips = 1000;
constexpr int kTracks = 10;

// Builds the project, then the selection, then the actions, so the actions are created over a
// model that has already been told of its selected clips. With 10 selected that is one clip on
// each track, with 100 the first ten of each. The count must not exceed kClips, because it indexes
// the clip list directly.
struct Selected {
    explicit Selected(int selected)
        : bench(kClips * 10 / kTracks + 10, kTracks, 1)
    {
        std::vector<SequenceObjectPtr> clips;
        for (int i = 0; i < kClips; ++i) {
            auto clip = bench.MakeClip<AssetVisualObject>((i / kTracks) * 10, (i / kTracks) * 10 + 9);
            bench.Place(*bench.project->Sequence()->VideoTracks()[std::size_t(i % kTracks)], clip, true);
            clips.push_back(clip);
        }
        bench.Open();
        bench.model->Reset();
        QHash<int, QList<qvtl::QvID>> selection;
        for (int i = 0; i < selected; ++i)
            selection[common::TypeVisualClip].append(clips[std::size_t(i)]->ID());
        common::SelectionChangedMsg select(selection, 1000, qvtl::QvID::Null(), 0, 0);
        bench.model->Notify(select);
        actions = SequenceActions::Create(bench.model, &panel, bench.model->ID());
    }
    // Lets go of the actions while the panel and the model they were created with still exist.
    ~Selected() { actions.reset(); }

    zdbench::SequenceBenchProject bench;
    QWidget panel;
    std::shared_ptr<SequenceActions> actions;
};

/// Closes the next popup menu as soon as it is shown.
void CloseNextPopup()
{
    // The zero timer fires once an event loop runs again, which for a menu is the loop QMenu::exec
    // starts. It has to be queued before the menu is shown, since exec does not return until the
    // menu closes. Without an active popup the callback does nothing.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
}

// The body runs once and MedianMs does the repeating for each size, so the time Google Benchmark
// itself reports spans the set-up and the three sizes together. The figures to compare are the
// measured and bare values in the rows.
void BM_ActionStateGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [](zdbench::GrowthRow& row) {
            Selected selected(row.size);
            // Timed before the bare pass, because that pass overwrites the visible and enabled
            // states of the same actions.
            row.measured = zdbench::MedianMs(5, [&] { selected.actions->UpdateAll(); });
            QList<QAction*> targets = selected.panel.actions().mid(0, 90);
            const auto& model = *selected.bench.model;
            bool flip = false;
            row.bare = zdbench::MedianMs(5, [&] {
                // The single | computes all nine sets; with || the first non-empty one would end
                // the expression.
                const bool any = !SequenceTools::SelectedSequenceObjects(model).empty()
                    | !SequenceTools::SelectedVisualObjects(model).empty()
                    | !SequenceTools::SelectedAudioObjects(model).empty()
                    | !SequenceTools::SelectedTransitions(model).empty()
                    | !CompositionTools::SelectedEffectInstances(model).empty()
                    | !CompositionTools::SelectedMasks(model).empty()
                    | !CompositionTools::SelectedPropertyGroups(model).empty()
                    | !common::TimelineSelection::PropertyItems(model).empty()
                    | !common::TimelineSelection::KeyFrames(model).empty();
                // QAction ignores a setEnabled call that changes nothing, so the value alternates:
                // with clips selected `any` is true, the first pass disables the actions and the
                // next one enables them.
                flip = !flip;
                for (QAction* action : targets) {
                    action->setVisible(true);
                    action->setEnabled(any != flip);
                }
            });
        });
        zdbench::PrintGrowth("The full refresh of the sequence actions with N of 1,000 clips selected, against the "
                             "nine selection sets computed once and 90 actions set",
                             rows, 3.0);
    }
}
BENCHMARK(BM_ActionStateGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TimelineMenuGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [](zdbench::GrowthRow& row) {
            Selected selected(row.size);
            const auto track = selected.bench.project->Sequence()->VideoTracks().front();
            row.measured = zdbench::MedianMs(5, [&] {
                CloseNextPopup();
                selected.actions->ShowTimelineContextMenu(5, track, nullptr, nullptr, QPoint(50, 50));
            });
            // Declared after `selected`, so it is destroyed first and has left its parent panel
            // before the panel deletes its children.
            QMenu bare(&selected.panel);
            for (int i = 0; i < 50; ++i)
                bare.addAction(QStringLiteral("Entry %1").arg(i));
            row.bare = zdbench::MedianMs(5, [&] {
                const auto entries = bare.actions();
                for (QAction* entry : entries)
                    entry->setVisible(false);
                for (int i = 0; i < entries.size(); i += 2)
                    entries[i]->setVisible(true);
                CloseNextPopup();
                bare.exec(QPoint(50, 50));
                // Brings back the 25 entries at odd indices, so that the next pass again has 50
                // visible entries to hide.
                for (QAction* entry : entries)
                    entry->setVisible(true);
            });
        });
        zdbench::PrintGrowth("The timeline context menu with N of 1,000 clips selected, against a bare menu of 50 "
                             "actions hidden, half shown, popped up and closed",
                             rows, 2.0);
    }
}
BENCHMARK(BM_TimelineMenuGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
