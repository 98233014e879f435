// The plane dialog's offer for a new plane: the size of the active timeline, a composite shot
// the project names active or else the editing sequence.

#include "common/AssetInfo.h"
#include "dialogs/AssetSettingsDialogs.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace kesp::ledra;

namespace {

// Only the size varies between callers; 100 frames at 25 per second make every timeline four
// seconds long, which has no part in the checks.
AudioVideoSettings Frame(int width, int height)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    settings.SetWidth(width);
    settings.SetHeight(height);
    return settings;
}

TEST(PlaneSettingsDialogOffer, ANewPlaneTakesTheSizeOfTheActiveShotOrElseOfTheSequence)
{
    enum class Active { Nothing, Sequence, Shot, GoneShot };
    struct Row {
        const char* what;
        Active active;
        int width;
        int height;
    };
    // The first and the last row expect the same size for different reasons: one has no metadata
    // at all, the other names an ID that no longer leads to a shot.
    const Row rows[] = {
        {"no active timeline", Active::Nothing, 1920, 1080},
        {"the editing sequence", Active::Sequence, 1920, 1080},
        {"the active composite shot", Active::Shot, 640, 360},
        {"an active shot that is gone", Active::GoneShot, 1920, 1080},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto project = Project::Create(Frame(1920, 1080));
        const auto shot = CompositionAsset::Create(L"Shot", Frame(640, 360));
        // The shot is added in every row, so a 1920 x 1080 result shows that its mere presence
        // does not decide the size.
        project->Assets().All().PushBack(shot);
        ProjectMetadata& metadata = project->Metadata();
        if (row.active != Active::Nothing) {
            // Shot and GoneShot store the same value under 11000 and differ only in the ID under
            // 11001. A freshly generated ID belongs to no asset, which stands for a removed shot.
            metadata.SetIntegerValue(project->ID(), 11000, row.active == Active::Sequence ? 1200 : 1404);
            metadata.SetQvIDValue(project->ID(), 11001,
                                  row.active == Active::Sequence   ? project->Sequence()->ID()
                                      : row.active == Active::Shot ? shot->ID()
                                                                   : qvtl::QvID::Generate());
        }
        // Confirms that the sequence took over the project's width, the source of the expected
        // fallback size.
        ASSERT_EQ(project->Sequence()->Settings().Width(), 1920);
        auto* dialog = new kesp::ui::media::PlaneSettingsDialog(project, nullptr, nullptr);
        // The dialog deletes itself once closed, so it is not touched after the click. What it
        // commits is collected in the vector outside it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        std::vector<kesp::ui::common::SolidAssetInfo> committed;
        QObject::connect(dialog, &kesp::ui::media::PlaneSettingsDialog::CommitData,
                         [&committed](const kesp::ui::common::SolidAssetInfo& info) { committed.push_back(info); });
        // click() runs the connected slots before it returns, so the committed data can be checked
        // on the next line without waiting for events.
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        ASSERT_EQ(committed.size(), 1u);
        EXPECT_EQ(committed.front().width, row.width);
        EXPECT_EQ(committed.front().height, row.height);
        EXPECT_EQ(committed.front().name, L"Plane");
    }
}

} // namespace
