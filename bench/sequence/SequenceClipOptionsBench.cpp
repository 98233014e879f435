// A blend mode chosen for N selected clips (20, 200 and 2,000 on ten video tracks) through the
// panel's handler, against the same field commands pushed in one transaction by hand (goal: at
// most 1.5 times).

#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"

#include "bench/sequence/SequenceBenchProject.h"
#include "bench/support/GrowthTable.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;
namespace common = kesp::ui::common;
using kesp::ui::sequence::SequenceActions;
using kesp::ui::sequence::SequenceModel;

// Spreads the clips over ten rows and divides the clip index in Clips, so a count must be a
// multiple of ten to fill the tracks evenly; 20, 200 and 2,000 all are.
constexpr int kTracks = 10;

struct Clips : zdbench::SequenceBenchProject {
    // The length follows the clips on one track, with ten frames to spare: 20 clips make two per
    // track and 20 * 10 / 10 + 10 = 30 frames. The base gets no audio tracks to add, since only
    // visual clips are placed.
    explicit Clips(int count)
        : SequenceBenchProject(count * 10 / kTracks + 10, kTracks, 0)
    {
        const auto sequence = project->Sequence();
        for (int i = 0; i < count; ++i) {
            // Fills column by column: clip 23 goes to track 3 at frames 20 to 29, after the two
            // clips already there.
            auto clip = MakeClip<AssetVisualObject>((i / kTracks) * 10, (i / kTracks) * 10 + 9);
            Place(*sequence->VideoTracks()[std::size_t(i % kTracks)], clip, true);
            clips.push_back(clip);
        }
        // The model is made only after every clip is placed, because Open() builds it over the
        // project as it stands at that moment.
        Open();
        model->Reset();
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& clip : clips)
            selection[common::TypeVisualClip].append(clip->ID());
        common::SelectionChangedMsg select(selection, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(select);
        actions = SequenceActions::Create(model, &panel, model->ID());
    }
    // The body runs before any member is destroyed, so this handle on the actions is dropped while
    // the panel and the model they were created with still exist.
    ~Clips() { actions.reset(); }

    std::vector<std::shared_ptr<AssetVisualObject>> clips;
    QWidget panel;
    std::shared_ptr<SequenceActions> actions;
};

void BM_ClipBlendModeGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({20, 200, 2000}, [](zdbench::GrowthRow& row) {
            Clips clips(row.size);
            bool multiply = true;
            // Each run changes every clip: the modes alternate.
            row.measured = zdbench::MedianMs(5, [&] {
                clips.actions->SetClipBlendMode(multiply ? Blend(9) : Blend(0));
                multiply = !multiply;
            });
            const auto self = std::static_pointer_cast<common::CommonModel>(clips.model);
            // The flag carries over from the measured block, so the first bare run asks for the
            // other mode than the one last chosen, and each run after it alternates again.
            row.bare = zdbench::MedianMs(5, [&] {
                // Lives to the end of the lambda, so the timing covers closing the transaction as
                // well as the pushes.
                const common::CommandTransaction step(self, QStringLiteral("Bare"));
                // The cast to the base pointer inside the command matters: boost::any keeps the
                // exact type it is given, and a pointer to the derived class would be stored as a
                // different type.
                for (const auto& clip : clips.clips)
                    common::CommonModel::Push(
                        self,
                        new common::SetFieldCmd(self, common::TypeVisualClip,
                                                boost::any(std::static_pointer_cast<AbstractSequenceObject>(clip)),
                                                common::FieldClipBlendMode, boost::any(multiply ? Blend(9) : Blend(0)),
                                                boost::any(), nullptr));
                multiply = !multiply;
            });
        });
        zdbench::PrintGrowth("A blend mode on N selected clips through the panel's handler, against the same "
                             "field commands pushed in one transaction",
                             rows, 1.5);
    }
}
// One iteration is enough, as a single pass already covers the three sizes and takes a median for
// each.
BENCHMARK(BM_ClipBlendModeGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
